/*
 * Checks the authored opponent catalogue, its text parser and the restoring of a player's history.
 * The first group loads the real catalogue through a fixture and tests rules that hold across its
 * entries. The second feeds hand-built JSON with a small level-to-rating table to the parser and
 * looks at the error text or the parsed fields. The third writes a stored list into an in-memory
 * prefs store, lets a saver restore it into a catalogue, and checks that history is matched by
 * name and not by position.
 */
#include "opponents/opponent_catalogue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>

#include "platform/paths.h"
#include "platform/prefs.h"

namespace {

// [SECTION] The authored catalogue

class AuthoredCatalogue : public ::testing::Test {
 protected:
  // A fatal assertion in SetUp makes GoogleTest skip the test body, so the result is dereferenced
  // only after a successful load.
  void SetUp() override {
    auto loaded = LoadCatalogue();
    ASSERT_TRUE(loaded) << loaded.error();
    catalogue = *loaded;
  }
  AiDatas catalogue;
};

TEST_F(AuthoredCatalogue, NamesAreUniqueAndEveryBookAndPersonalityIsUsedTwice) {
  ASSERT_GE(catalogue.Opponents.size(), 32u);
  std::set<std::string> names, countries, genders;
  // Counts are keyed by enumeration value. The checks below read them with operator[], which
  // creates a zero for a value no opponent uses, so a missing book fails as 0 instead of going
  // unnoticed.
  std::map<AiBook, int> books;
  std::map<AiPersonality, int> personalities;
  for (const OpponentData& o : catalogue.Opponents) {
    EXPECT_TRUE(names.insert(o.Name).second) << o.Name;
    countries.insert(o.CountryName);
    genders.insert(o.Gender);
    books[o.Book]++;
    personalities[o.Personality]++;
    // Two to four sentences.
    int sentences = static_cast<int>(std::count(o.Description.begin(), o.Description.end(), '.'));
    // The count is of full stops, not of real sentences: an abbreviation such as "St." adds one,
    // and a sentence ending in a question mark adds none.
    EXPECT_GE(sentences, 2) << o.Name;
    EXPECT_LE(sentences, 4) << o.Name;
  }
  EXPECT_GE(countries.size(), 20u);
  // Comparing whole sets demands that both words occur and that no other spelling does.
  EXPECT_EQ(genders, (std::set<std::string>{"Female", "Male"}));
  // The loop visits the values from 0 to Aggressive. An enumerator placed after Aggressive would
  // not be checked until this bound is moved; the same goes for Human below.
  for (int b = 0; b <= static_cast<int>(AiBook::Aggressive); ++b)
    EXPECT_GE(books[static_cast<AiBook>(b)], 2) << AiBookName(static_cast<AiBook>(b));
  for (int p = 0; p <= static_cast<int>(AiPersonality::Human); ++p)
    EXPECT_GE(personalities[static_cast<AiPersonality>(p)], 2)
        << AiPersonalityName(static_cast<AiPersonality>(p));
}

TEST_F(AuthoredCatalogue, RunsFromLevelZeroToFullStrengthWithRatingsRisingWithTheLevel) {
  EXPECT_EQ(catalogue.Opponents.front().Level, 0);
  EXPECT_EQ(catalogue.Opponents.back().Level, 25);
  EXPECT_GT(catalogue.Opponents.back().Rating, catalogue.Opponents.front().Rating + 1000);
  // Starts at 1 because each entry is compared with the one before it. Together the pairs prove
  // that the whole list is sorted by level.
  for (size_t i = 1; i < catalogue.Opponents.size(); ++i) {
    const OpponentData& a = catalogue.Opponents[i - 1];
    const OpponentData& b = catalogue.Opponents[i];
    EXPECT_LE(a.Level, b.Level) << b.Name;
    // Levels the measurement could not tell apart share one rating; none is rated below a
    // weaker level.
    if (b.Level > a.Level) {
      EXPECT_GE(b.Rating, a.Rating) << b.Name;
    } else {
      // The rating belongs to the level, so two opponents on the same level must show the same
      // number.
      EXPECT_EQ(b.Rating, a.Rating) << b.Name;
    }
    EXPECT_EQ(b.Clasification, ClassificationForLevel(b.Level)) << b.Name;
  }
}

TEST_F(AuthoredCatalogue, EveryPortraitAndFlagIsThere) {
  for (const OpponentData& o : catalogue.Opponents) {
    // Both paths are looked up separately, and the message names the opponent and the path, so one
    // run lists every picture that cannot be found.
    EXPECT_TRUE(FindAsset(o.Icon)) << o.Name << ": " << o.Icon;
    EXPECT_TRUE(FindAsset(o.Country)) << o.Name << ": " << o.Country;
  }
}

// [SECTION] Reading authored text

struct BadCatalogue {
  const char* label;
  const char* text;
  const char* error;  // a part of the error text
};

// One test body runs once for each row of the table; the row's label becomes the test's name.
class CatalogueErrors : public ::testing::TestWithParam<BadCatalogue> {};

TEST_P(CatalogueErrors, AreReportedWithTheOpponentsName) {
  // Only levels 0 and 1 have a rating here. A record on level 7 is inside the ladder but has no
  // rating, which is how that case is reached.
  auto parsed = ParseCatalogue(GetParam().text, {{0, 500}, {1, 600}});
  ASSERT_FALSE(parsed);
  EXPECT_NE(parsed.error().find(GetParam().error), std::string::npos) << parsed.error();
}

// Builds one opponent as JSON by joining adjacent string literals, so name and personality must be
// literals themselves. The level goes through the # operator and lands unquoted: RECORD("Ana", 7,
// "Active") contains "Level":7, a JSON number.
#define RECORD(name, level, personality)                                  \
  "{\"Name\":\"" name "\",\"Personality\":\"" personality                 \
  "\",\"Book\":\"Gambit\","                                               \
  "\"CountryName\":\"Chile\",\"Description\":\"x. y.\",\"Level\":" #level \
  ","                                                                     \
  "\"Country\":\"flags/cl.png\",\"Icon\":\"portraits/a.png\"}"

// Each row breaks one thing. The duplicate uses levels 0 and 1, which both have ratings, so only
// the name can be at fault. Level 26 has no rating either, yet the range message is the one
// expected.
INSTANTIATE_TEST_SUITE_P(
    Table, CatalogueErrors,
    ::testing::Values(
        BadCatalogue{
            "Duplicate",
            "{\"Opponents\":[" RECORD("Ana", 0, "Active") "," RECORD("Ana", 1, "Active") "]}",
            "\"Ana\": the name is used twice"},
        BadCatalogue{"UnknownPersonality", "{\"Opponents\":[" RECORD("Ana", 0, "Reckless") "]}",
                     "\"Ana\": \"Personality\" names nothing"},
        BadCatalogue{"LevelWithoutRating", "{\"Opponents\":[" RECORD("Ana", 7, "Active") "]}",
                     "no measured rating for level 7"},
        BadCatalogue{"LevelOutsideTheLadder", "{\"Opponents\":[" RECORD("Ana", 26, "Active") "]}",
                     "level outside 0..25"},
        BadCatalogue{"Malformed", "{\"Opponents\":[", "malformed"}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(CatalogueText, RatingAndClassFollowTheLevel) {
  // The record itself carries no rating or class. 640 can only come from the table passed as the
  // second argument, by way of level 1.
  auto parsed = ParseCatalogue("{\"Opponents\":[" RECORD("Ana", 1, "Active") "]}", {{1, 640}});
  ASSERT_TRUE(parsed) << parsed.error();
  EXPECT_EQ(parsed->Opponents[0].Rating, 640);
  EXPECT_EQ(parsed->Opponents[0].Personality, AiPersonality::Active);
  EXPECT_EQ(parsed->Opponents[0].Book, AiBook::Gambit);
  EXPECT_EQ(parsed->Opponents[0].Clasification, AiClassification::Beginner);
  // One line that does not start with a number makes the whole table unreadable, even though the
  // line before it is good.
  EXPECT_FALSE(ParseLadderRatings("0 500\nseven 3\n"));
  // Lines starting with # are skipped, tabs separate as well as spaces, and columns after the
  // second are ignored, so "0, 500, 40, 80" is read as level 0 with rating 500.
  EXPECT_EQ((*ParseLadderRatings("# level Elo\n0\t500\t40\t80\n25\t3100\n")).at(25), 3100);
}

// [SECTION] Restoring the player's history by name

OpponentData Authored(const std::string& name, int level) {
  // Rating and picture paths are computed from the arguments, so a test can predict them: level 2
  // gives 500 + 100 * 2 = 700, and "Ana" gives portraits/Ana.png.
  OpponentData d;
  d.Name = name;
  d.Level = level;
  d.Rating = 500 + 100 * level;
  d.Icon = "portraits/" + name + ".png";
  d.Country = "flags/" + name + ".png";
  return d;
}

OpponentData Beaten(const std::string& name, int level, int lose) {
  OpponentData d = Authored(name, level);
  d.Played = d.Loosed = true;
  d.Lose = lose;
  // These paths match no catalogue entry, so a restore that took pictures from the stored record
  // would be caught.
  d.Icon = "stale";
  d.Country = "stale";
  return d;
}

struct RestoreCase {
  const char* label;
  std::vector<OpponentData> stored;
  // Expected (name, Lose) of the catalogue [Ana, Ben, Cleo] after the restore.
  std::vector<std::pair<std::string, int>> expected;
};

class RestoreByName : public ::testing::TestWithParam<RestoreCase> {};

TEST_P(RestoreByName, EveryRecordGoesBackToTheOpponentOfItsName) {
  auto store = PrefsStore::InMemory();
  // Stored in the same JSON form and under the same key that the saver reads.
  store->SetString(kOpponentsKey, ToJsonText(HelperAiData(GetParam().stored)));
  AiDatas catalogue;
  catalogue.Opponents = {Authored("Ana", 0), Authored("Ben", 1), Authored("Cleo", 2)};
  // The saver works on the caller's catalogue: the checks after Restore read the result from this
  // local object.
  ScriptbleObjectSaver saver(catalogue, *store);
  saver.Restore();
  ASSERT_EQ(catalogue.Opponents.size(), GetParam().expected.size());
  for (size_t i = 0; i < catalogue.Opponents.size(); ++i) {
    const OpponentData& o = catalogue.Opponents[i];
    EXPECT_EQ(o.Name, GetParam().expected[i].first);
    EXPECT_EQ(o.Lose, GetParam().expected[i].second) << o.Name;
    // Every stored record in the table has Loosed set and a Lose above zero, so a zero here means
    // that no record matched and both fields stayed untouched.
    EXPECT_EQ(o.Loosed, GetParam().expected[i].second > 0) << o.Name;
    // Pictures always come from the catalogue entry of the same name.
    EXPECT_EQ(o.Icon, "portraits/" + o.Name + ".png");
    EXPECT_EQ(o.Country, "flags/" + o.Name + ".png");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, RestoreByName,
    ::testing::Values(
        RestoreCase{"SameOrder",
                    {Beaten("Ana", 0, 1), Beaten("Ben", 1, 2), Beaten("Cleo", 2, 3)},
                    {{"Ana", 1}, {"Ben", 2}, {"Cleo", 3}}},
        // The catalogue was reordered since the list was stored.
        RestoreCase{"Reordered",
                    {Beaten("Cleo", 2, 3), Beaten("Ana", 0, 1), Beaten("Ben", 1, 2)},
                    {{"Ana", 1}, {"Ben", 2}, {"Cleo", 3}}},
        // Dana was removed from the catalogue, Cleo was added after the list was stored.
        RestoreCase{"RemovedAndAdded",
                    {Beaten("Dana", 0, 9), Beaten("Ben", 1, 2)},
                    {{"Ana", 0}, {"Ben", 2}, {"Cleo", 0}}},
        RestoreCase{"NothingStored", {}, {{"Ana", 0}, {"Ben", 0}, {"Cleo", 0}}}),
    [](const auto& info) { return std::string(info.param.label); });

TEST(RestoreByNameText, AListFromAnotherVersionAndUnreadableText) {
  auto store = PrefsStore::InMemory();
  AiDatas catalogue;
  catalogue.Opponents = {Authored("Ana", 0), Authored("Ben", 1)};
  ScriptbleObjectSaver saver(catalogue, *store);
  // Another version: members it no longer has, one it did not have yet, the same name twice.
  store->SetString(kOpponentsKey,
                   R"({"Data":[{"Name":"Ben","Lose":4,"Loosed":true,"Level":1,"Mood":"calm"},
                               {"Name":"Ben","Lose":7},{"Name":"Ana","Played":true}],"Extra":1})");
  // Three stored records reach two opponents, so the result is 2. Of the two records for Ben the
  // first counts: Lose is 4, not 7.
  EXPECT_EQ(saver.Restore(), 2);
  EXPECT_EQ(catalogue.Opponents[1].Lose, 4);
  EXPECT_TRUE(catalogue.Opponents[0].Played);
  // Stored fields win for a matched record, the level included, as stored.
  EXPECT_EQ(catalogue.Opponents[0].Level, 0);
  // Text that does not read leaves the catalogue as it is.
  store->SetString(kOpponentsKey, "{\"Data\":[{\"Name\":3}]}");
  // A name that is not text makes the list unreadable. The result is 0, and Ben keeps the 4 losses
  // from the earlier restore.
  EXPECT_EQ(saver.Restore(), 0);
  EXPECT_EQ(catalogue.Opponents[1].Lose, 4);
}

TEST(RestoreByNameText, SaveThenRestoreKeepsTheHistory) {
  auto store = PrefsStore::InMemory();
  AiDatas catalogue;
  catalogue.Opponents = {Authored("Ana", 0), Authored("Ben", 1)};
  ScriptbleObjectSaver saver(catalogue, *store);
  // Creating a saver writes nothing; the key appears only after Save.
  EXPECT_FALSE(store->HasKey(kOpponentsKey));
  catalogue.Opponents[1].Loosed = true;
  catalogue.Opponents[1].Lose = 1;
  ASSERT_TRUE(saver.Save());
  AiDatas fresh;
  // The order is reversed on purpose. Ben was at index 1 when saved and is at index 0 here, so
  // matching by position would give his loss to Ana.
  fresh.Opponents = {Authored("Ben", 1), Authored("Ana", 0)};
  ScriptbleObjectSaver(fresh, *store).Restore();
  EXPECT_TRUE(fresh.Opponents[0].Loosed);
  EXPECT_EQ(fresh.Opponents[0].Lose, 1);
  EXPECT_FALSE(fresh.Opponents[1].Loosed);
}

}  // namespace
