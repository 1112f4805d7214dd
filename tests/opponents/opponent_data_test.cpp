/*
 * Checks how opponent records are turned into JSON and back, how they are copied, and how the
 * enumerations are named. Most tests start from one fully filled record, send it through the
 * writer, the reader or a copy, and compare the result field by field without the pictures. Two
 * ways of reading are covered: the strict one turns a member of the wrong type into an error for
 * the whole text, while the lenient one drops the bad member, notes its path and keeps the rest.
 */
#include "opponents/opponent_data.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/json_helpers.h"

namespace {

// The values differ from those of a fresh record, for example "Female" and "ON" against "Male" and
// "OFF", so a member lost on the way shows up as a difference. The quotes and the line break in
// the description need escaping in JSON.
OpponentData FullRecord() {
  OpponentData d;
  d.Name = "Mira Solberg";
  d.Clasification = AiClassification::Master;
  d.Personality = AiPersonality::Endgame;
  d.Book = AiBook::Indian;
  d.CountryName = "Norway";
  d.Description = "Patient \"endgame\" player.\nLoves rook endings.";
  d.Gender = "Female";
  d.Adapt = "ON";
  d.Level = 17;
  d.Rating = 2240;
  d.Country = "flags/no.png";
  d.Icon = "portraits/mira.png";
  d.Played = true;
  d.Loosed = true;
  d.InternationalPoint = {1.0f, 1.0f};
  d.TournamentPoints = {1.0f, 0.5f, 0.0f};
  d.Lose = 3;
  d.Win = 4;
  d.Draw = 5;
  d.IsPlayerEnemy = true;
  return d;
}

// Icon and Country are left out because callers check them separately. A field added to
// OpponentData has to be added here too, or the round trip and copy tests will not notice when it
// gets lost.
void ExpectSameExceptPictures(const OpponentData& a, const OpponentData& b) {
  EXPECT_EQ(a.Name, b.Name);
  EXPECT_EQ(a.Clasification, b.Clasification);
  EXPECT_EQ(a.Personality, b.Personality);
  EXPECT_EQ(a.Book, b.Book);
  EXPECT_EQ(a.CountryName, b.CountryName);
  EXPECT_EQ(a.Description, b.Description);
  EXPECT_EQ(a.Gender, b.Gender);
  EXPECT_EQ(a.Adapt, b.Adapt);
  EXPECT_EQ(a.Level, b.Level);
  EXPECT_EQ(a.Rating, b.Rating);
  EXPECT_EQ(a.Played, b.Played);
  EXPECT_EQ(a.Loosed, b.Loosed);
  EXPECT_EQ(a.InternationalPoint, b.InternationalPoint);
  EXPECT_EQ(a.TournamentPoints, b.TournamentPoints);
  EXPECT_EQ(a.Lose, b.Lose);
  EXPECT_EQ(a.Win, b.Win);
  EXPECT_EQ(a.Draw, b.Draw);
  EXPECT_EQ(a.IsPlayerEnemy, b.IsPlayerEnemy);
}

TEST(OpponentDataJson, RoundTripsEveryFieldButThePictures) {
  // The second, untouched record checks that empty lists, empty texts and initial values also come
  // back unchanged.
  const HelperAiData stored(std::vector<OpponentData>{FullRecord(), OpponentData()});
  const std::string text = ToJsonText(stored);
  const auto read = ParseHelperAiData(text);
  ASSERT_TRUE(read) << read.error();
  ASSERT_EQ(read->Data.size(), 2u);
  ExpectSameExceptPictures(read->Data[0], stored.Data[0]);
  ExpectSameExceptPictures(read->Data[1], stored.Data[1]);
  // Pictures are the authored catalogue's; a stored one means nothing in a later run.
  EXPECT_EQ(read->Data[0].Icon, "");
  EXPECT_EQ(read->Data[0].Country, "");
}

TEST(OpponentDataJson, StoredMembersAreNamedAndOrderedAsTheFields) {
  // ordered_json keeps the members in the order of the text. The plain nlohmann::json type sorts
  // them by name, which would make the order check below meaningless.
  const auto json = nlohmann::ordered_json::parse(ToJsonText(HelperAiData({FullRecord()})));
  ASSERT_EQ(json.size(), 1u);
  const auto& opponent = json.at("Data").at(0);
  std::string names;
  for (const auto& [name, value] : opponent.items()) names += name + " ";
  EXPECT_EQ(names,
            "Name Clasification Personality Book CountryName Description Gender Adapt Level Rating "
            "Country Icon Played Loosed InternationalPoint TournamentPoints Lose Win Draw "
            "IsPlayerEnemy ");
  // Enumerations are stored as numbers: Master is 4, Endgame 6 and Indian 9. Renumbering them
  // would change the meaning of lists already stored.
  EXPECT_EQ(opponent["Clasification"], 4);
  EXPECT_EQ(opponent["Personality"], 6);
  EXPECT_EQ(opponent["Book"], 9);
  EXPECT_EQ(opponent["Loosed"], true);
  EXPECT_EQ(opponent["TournamentPoints"], nlohmann::ordered_json::parse("[1.0,0.5,0.0]"));
}

TEST(OpponentDataJson, MissingAndUnknownMembersAndOddEnumerations) {
  // Mixes the cases in one record: Mood and Version are unknown and skipped, 42 and -1 are numbers
  // outside their enumerations, and Clasification 2 is valid and must still be taken.
  const auto read = ParseHelperAiData(
      R"({"Data":[{"Name":"Ada","Level":5,"Mood":"sunny","Book":42,"Personality":-1,"Clasification":2}],
          "Version":3})");
  ASSERT_TRUE(read) << read.error();
  const OpponentData& d = read->Data.at(0);
  EXPECT_EQ(d.Name, "Ada");
  EXPECT_EQ(d.Level, 5);
  EXPECT_EQ(d.Clasification, AiClassification::Intermediate);
  // Values that name no book or personality keep the initial ones.
  EXPECT_EQ(d.Book, AiBook::Begginer);
  EXPECT_EQ(d.Personality, AiPersonality::Beginner);
  // From here on the members are absent from the text, so these are the initial values of a new
  // record.
  EXPECT_EQ(d.Gender, "Male");
  EXPECT_EQ(d.Adapt, "OFF");
  EXPECT_TRUE(d.TournamentPoints.empty());
  EXPECT_FALSE(d.Played);
}

TEST(OpponentDataJson, MalformedTextIsAnErrorNotAnException) {
  // The texts fail at different depths: no complete JSON, a list where an object is needed, a Data
  // that is no list, an element that is no object, and members of the wrong type. A book given by
  // name is among them, since only its number is accepted.
  for (const char* text : {"", "{\"Data\":[", "[]", R"({"Data":{}})", R"({"Data":[3]})",
                           R"({"Data":[{"Level":"high"}]})", R"({"Data":[{"Book":"Indian"}]})",
                           R"({"Data":[{"TournamentPoints":1}]})"}) {
    SCOPED_TRACE(text);
    // Declared outside the macro so that the value assigned inside it can still be examined
    // afterwards.
    JsonResult<HelperAiData> read;
    ASSERT_NO_THROW(read = ParseHelperAiData(text));
    EXPECT_FALSE(read);
    EXPECT_FALSE(read.error().empty());
  }
  EXPECT_TRUE(ParseHelperAiData("{}"));  // no list at all reads as an empty one
}

TEST(OpponentData, TournamentPlayerAndCopies) {
  // The icon comes before the country here, while Copy below takes the country first. Both are
  // plain strings, so the compiler does not notice a swap.
  const OpponentData player("Ivo", AiPersonality::Aggressive, AiBook::Gambit, 12, "icons/ivo.png",
                            "flags/hr.png", "Male");
  EXPECT_EQ(player.Name, "Ivo");
  EXPECT_EQ(player.Personality, AiPersonality::Aggressive);
  EXPECT_EQ(player.Book, AiBook::Gambit);
  EXPECT_EQ(player.Level, 12);
  EXPECT_EQ(player.Icon, "icons/ivo.png");
  EXPECT_EQ(player.Country, "flags/hr.png");
  EXPECT_EQ(player.Adapt, "OFF");
  EXPECT_EQ(player.Rating, 0);
  // The constructor does not derive the class from level 12; the field keeps its initial value, as
  // the rating does.
  EXPECT_EQ(player.Clasification, AiClassification::Adaptive);

  const OpponentData full = FullRecord();
  const OpponentData bare = full.Copy();
  ExpectSameExceptPictures(bare, full);
  EXPECT_EQ(bare.Icon, "");
  EXPECT_EQ(bare.Country, "");
  // Country first, then icon. The two paths differ from those of the original, so the checks can
  // tell which argument went where.
  const OpponentData pictured = full.Copy("flags/se.png", "portraits/other.png");
  ExpectSameExceptPictures(pictured, full);
  EXPECT_EQ(pictured.Country, "flags/se.png");
  EXPECT_EQ(pictured.Icon, "portraits/other.png");
}

// A tournament copy's points are its own: scoring the copy leaves the original as it was.
TEST(OpponentData, ACopyHasItsOwnPointLists) {
  // Each kind of copy has a different list changed, one by adding and one by clearing, and then
  // both lists of the original are compared with their first contents.
  OpponentData original = FullRecord();
  OpponentData copy = original.Copy();
  OpponentData pictured = original.Copy("flags/se.png", "portraits/other.png");
  copy.TournamentPoints.push_back(1.0f);
  pictured.InternationalPoint.clear();
  EXPECT_EQ(original.TournamentPoints, (std::vector<float>{1.0f, 0.5f, 0.0f}));
  EXPECT_EQ(original.InternationalPoint, (std::vector<float>{1.0f, 1.0f}));
}

TEST(AiDatas, ResetPlayersForgetsOnlyThePlayersHistory) {
  AiDatas catalogue;
  catalogue.Opponents = {FullRecord(), FullRecord()};
  catalogue.ResetPlayers();
  for (const auto& d : catalogue.Opponents) {
    EXPECT_FALSE(d.Played);
    EXPECT_FALSE(d.Loosed);
    // The record started with 3 + 4 + 5 = 12 games. The sum is enough because the counts are never
    // negative here.
    EXPECT_EQ(d.Lose + d.Win + d.Draw, 0);
    EXPECT_EQ(d.Name, "Mira Solberg");
    // Tournament points are not part of the history that is reset, so all three stay.
    EXPECT_EQ(d.TournamentPoints.size(), 3u);
  }
}

TEST(OpponentEnumerations, NamesAndUnknownValues) {
  EXPECT_EQ(AiBookName(AiBook::QuickQueen), "QuickQueen");
  EXPECT_EQ(AiBookName(AiBook::Aggressive), "Aggressive");
  EXPECT_EQ(AiPersonalityName(AiPersonality::Human), "Human");
  EXPECT_EQ(AiClassificationName(AiClassification::Master), "Master");
  // A value without a name is shown as its number, so a message about a damaged record still says
  // what was found.
  EXPECT_EQ(AiBookName(static_cast<AiBook>(11)), "11");
  EXPECT_EQ(AiPersonalityName(static_cast<AiPersonality>(-1)), "-1");
}

}  // namespace

// Four elements go in and three records come out. The bare 7 is dropped as a whole, while the
// elements with bad members keep their good ones: Bo loses Level and Book but still has his 3
// wins.
TEST(OpponentCatalogueText, OneBadMemberCostsThatMemberOnly) {
  const char* text =
      R"({"Data":[{"Name":"Ada","Level":5,"Win":2},)"
      R"({"Name":"Bo","Level":"high","Book":"x","Win":3},7,{"Name":"Cy","Book":11,"Lose":4294967296}]})";
  LenientRead<HelperAiData> read = ReadHelperAiData(text);
  EXPECT_TRUE(read.error.empty());
  // The paths use positions in the text, not in the result. Cy is Data[3] here but value.Data[2]
  // below, because Data[2] was dropped. 4294967296 is 2^32, too large for a 32-bit number, so Lose
  // is reported and stays 0.
  EXPECT_EQ(read.badMembers, (std::vector<std::string>{"Data[1].Book", "Data[1].Level", "Data[2]",
                                                       "Data[3].Book", "Data[3].Lose"}));
  ASSERT_EQ(read.value.Data.size(), 3u);
  EXPECT_EQ(read.value.Data[0].Level, 5);
  EXPECT_EQ(read.value.Data[1].Name, "Bo");
  EXPECT_EQ(read.value.Data[1].Level, 0);
  EXPECT_EQ(read.value.Data[1].Win, 3);
  EXPECT_EQ(read.value.Data[2].Name, "Cy");
  EXPECT_EQ(read.value.Data[2].Lose, 0);
  // With a list at the top level there is nothing to keep, so even the lenient reader reports an
  // error for the whole text.
  EXPECT_FALSE(ReadHelperAiData("[1]").error.empty());
}
