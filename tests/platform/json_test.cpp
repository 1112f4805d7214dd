/*
 * Checks the conversion between C++ records and JSON text. Records declared with the macro write
 * their members in the listed order and read leniently: unknown members are skipped and missing
 * ones keep their starting values. A hand-written conversion may be stricter. Reading returns a
 * result that holds either the value or an error text, so bad input must not surface as an
 * exception.
 */
#include "platform/json_helpers.h"

#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace jsontest {

struct Result {
  int score = 0;
  std::string opponent;
};
// The order of the names here is the order of the members in the written text.
VELMORA_JSON_RECORD(Result, score, opponent)

struct Career {
  // The defaults differ from zero and empty, so a test can tell a kept default from a member that
  // was wiped.
  std::string Name = "nobody";
  int Level = 1;
  float Rating = 1200.5f;
  bool IsRated = false;
  std::vector<Result> results;
  std::vector<int> order{3, 1, 2};
};
VELMORA_JSON_RECORD(Career, Name, Level, Rating, IsRated, results, order)

// A record with a hand-written conversion for the plain document type only.
struct Legacy {
  int value = 0;
};
// Both functions are found by argument-dependent lookup and must stay in Legacy's namespace.
void to_json(nlohmann::json& j, const Legacy& r) {
  j = nlohmann::json{{"value", r.value}};
}
void from_json(const nlohmann::json& j, Legacy& r) {
  // at() throws when the member is missing, which is why "{}" fails for this type although a macro
  // record would accept it.
  j.at("value").get_to(r.value);
}

}  // namespace jsontest

namespace {

using jsontest::Career;
using jsontest::Legacy;
using jsontest::Result;

TEST(JsonRecords, RoundTripKeepsFieldsAndTheirOrder) {
  Career career;
  career.Name = "Zoë \"Z\"";
  career.Level = 4;
  // This value has an exact binary form, so it prints without stray digits and compares equal
  // after the round trip.
  career.Rating = 2250.25f;
  career.IsRated = true;
  career.results = {{1, "Boris"}, {0, "Anna"}};
  const std::string text = ToJsonText(career);
  EXPECT_EQ(text, R"({"Name":"Zoë \"Z\"","Level":4,"Rating":2250.25,"IsRated":true,)"
                  R"("results":[{"score":1,"opponent":"Boris"},{"score":0,"opponent":"Anna"}],)"
                  R"("order":[3,1,2]})");

  auto back = FromJsonText<Career>(text);
  ASSERT_TRUE(back) << back.error();
  EXPECT_EQ(back->Name, career.Name);
  EXPECT_EQ(back->Level, 4);
  EXPECT_EQ(back->Rating, 2250.25f);
  EXPECT_TRUE(back->IsRated);
  ASSERT_EQ(back->results.size(), 2u);
  EXPECT_EQ(back->results[1].opponent, "Anna");
}

TEST(JsonRecords, UnknownMembersAreIgnoredAndMissingOnesKeepDefaults) {
  auto read = FromJsonText<Career>(
      R"({"Level": 3, "extra": {"deep": [1, 2]}, "results": [{"score": 5, "note": "x"}]})");
  ASSERT_TRUE(read) << read.error();
  EXPECT_EQ(read->Level, 3);
  EXPECT_EQ(read->Name, "nobody");
  EXPECT_EQ(read->Rating, 1200.5f);
  EXPECT_EQ(read->order, (std::vector<int>{3, 1, 2}));
  ASSERT_EQ(read->results.size(), 1u);
  EXPECT_EQ(read->results[0].score, 5);
  EXPECT_EQ(read->results[0].opponent, "");

  // Starting values given by the caller are kept for missing members too.
  Career start;
  start.Name = "kept";
  // The text names only Level, so it becomes 2 while Name stays as set in start.
  auto merged = FromJsonText<Career>(R"({"Level": 2})", start);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged->Name, "kept");
  EXPECT_EQ(merged->Level, 2);
}

TEST(JsonRecords, BadTextGivesAnErrorValueNotAnException) {
  // The first five are broken syntax. "[1, 2]", "null" and "42" are valid JSON but not objects,
  // the next four have a member of the wrong type, and 1e999 is too large for a double.
  const char* cases[] = {
      "",
      "{",
      "{\"Level\": 3,}",
      "not json",
      "{\"Level\": 3} trailing",
      "[1, 2]",
      "null",
      "42",
      R"({"Level": "three"})",
      R"({"Name": null})",
      R"({"results": {"score": 1}})",
      R"({"results": [{"score": "high"}]})",
      R"({"Level": 1e999})",
  };
  for (const char* text : cases) {
    // Declared outside the macro so that the result can still be examined after the no-throw
    // check.
    JsonResult<Career> read;
    EXPECT_NO_THROW(read = FromJsonText<Career>(text)) << text;
    EXPECT_FALSE(read.ok()) << text;
    EXPECT_FALSE(read.error().empty()) << text;
    EXPECT_EQ(read.ValueOr(Career{}).Name, "nobody");
  }
}

TEST(JsonRecords, HandWrittenConversionsAndContainersWork) {
  EXPECT_EQ(ToJsonText(Legacy{7}), R"({"value":7})");
  auto legacy = FromJsonText<Legacy>(R"({"value": 9, "other": 1})");
  ASSERT_TRUE(legacy);
  EXPECT_EQ(legacy->value, 9);
  EXPECT_FALSE(FromJsonText<Legacy>("{}"));  // its own reader demands the member

  // Each element starts from its own defaults: the second one has no score, so it is written back
  // as 0 below.
  auto list = FromJsonText<std::vector<Result>>(R"([{"score": 1}, {"opponent": "Eve"}])");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 2u);
  EXPECT_EQ((*list)[1].opponent, "Eve");
  EXPECT_EQ(ToJsonText(*list, 2),
            "[\n  {\n    \"score\": 1,\n    \"opponent\": \"\"\n  },\n"
            "  {\n    \"score\": 0,\n    \"opponent\": \"Eve\"\n  }\n]");
}

TEST(JsonRecords, ParseJsonTextKeepsMemberOrder) {
  auto doc = ParseJsonText(R"({"z": 1, "a": 2, "m": 3})");
  ASSERT_TRUE(doc);
  // The library's plain document type would sort these members as a, m, z, so the parser has to
  // use the type that keeps insertion order.
  EXPECT_EQ(doc->dump(), R"({"z":1,"a":2,"m":3})");
  EXPECT_FALSE(ParseJsonText("{\"z\":"));
}

}  // namespace
