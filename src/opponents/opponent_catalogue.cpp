/*
 * Builds the opponent list from two asset texts and later lays the player's saved history over it.
 * Loading parses the ratings first, because each opponent's rating is looked up by level while the
 * list is read. The parse functions return errors as values: exceptions from JSON access or the
 * enumeration lookup are caught inside them and become text that names the opponent where it is
 * known. The saver refers to a list and a store owned elsewhere, so both must outlive it. Restore
 * has to come before Save, which would otherwise replace the stored history with authored values.
 */
#include "opponents/opponent_catalogue.h"

#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include <spdlog/spdlog.h>

#include "platform/damaged_record.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/prefs.h"

namespace {

// Compares the text with the name of each value from 0 to `count` - 1, so spelling and case must
// match exactly. `count` has to grow with the enumeration, or the names past it are refused. Both
// failures throw, and ParseCatalogue puts the opponent's name in front of the message.
template <class Enum>
Enum EnumByName(const nlohmann::json& record, const char* member, std::string (*nameOf)(Enum),
                int count) {
  auto it = record.find(member);
  if (it == record.end() || !it->is_string())
    throw std::invalid_argument(std::string("\"") + member + "\" is missing or not a name");
  for (int v = 0; v < count; ++v)
    if (nameOf(static_cast<Enum>(v)) == it->get<std::string>()) return static_cast<Enum>(v);
  throw std::invalid_argument(std::string("\"") + member + "\" names nothing: \"" +
                              it->get<std::string>() + "\"");
}

std::optional<std::string> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

// The upper bounds are inclusive: 6 is Beginner, 7 Intermediate, 19 Advanced and 20 Master. The
// range is not checked here; ParseCatalogue refuses levels outside 0..25 before it calls this.
AiClassification ClassificationForLevel(int level) {
  if (level <= 6) return AiClassification::Beginner;
  if (level <= 13) return AiClassification::Intermediate;
  if (level <= 19) return AiClassification::Advanced;
  return AiClassification::Master;
}

JsonResult<std::map<int, int>> ParseLadderRatings(std::string_view text) {
  std::map<int, int> ratings;
  std::istringstream in{std::string(text)};
  std::string line;
  int number = 0;
  while (std::getline(in, line)) {
    // Counted before the skip below, so the number in an error matches the file with its comments
    // and empty lines.
    ++number;
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    int level = -1, elo = 0;
    // Takes the first two fields and ignores the rest: "7 1450 30" gives level 7 and Elo 1450.
    if (!(fields >> level >> elo) || level < 0 || level > 25)
      return JsonResult<std::map<int, int>>::Fail("line " + std::to_string(number) +
                                                  " is not \"level Elo\"");
    // A level listed twice keeps its last Elo.
    ratings[level] = elo;
  }
  return JsonResult<std::map<int, int>>::Ok(std::move(ratings));
}

JsonResult<AiDatas> ParseCatalogue(std::string_view text, const std::map<int, int>& ratings) {
  // With exceptions turned off, malformed text comes back as a discarded value instead of a throw.
  auto parsed = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
  if (parsed.is_discarded()) return JsonResult<AiDatas>::Fail("malformed JSON text");
  AiDatas catalogue;
  std::set<std::string> names;
  try {
    const auto& list = parsed.at("Opponents");
    if (!list.is_array()) return JsonResult<AiDatas>::Fail("\"Opponents\" is not a list");
    for (const auto& record : list) {
      OpponentData d;
      // Read outside the inner try because `where` needs it; a missing name is reported by the
      // outer catch, without an opponent.
      d.Name = record.at("Name").get<std::string>();
      const std::string where = "opponent \"" + d.Name + "\": ";
      try {
        d.Personality = EnumByName<AiPersonality>(record, "Personality", AiPersonalityName, 8);
        d.Book = EnumByName<AiBook>(record, "Book", AiBookName, 11);
        d.CountryName = record.at("CountryName").get<std::string>();
        d.Description = record.at("Description").get<std::string>();
        // Gender and Adapt may be absent and then keep their defaults, but a value of the wrong
        // type still throws.
        d.Gender = record.value("Gender", d.Gender);
        d.Adapt = record.value("Adapt", d.Adapt);
        d.Level = record.at("Level").get<std::int32_t>();
        d.Country = record.at("Country").get<std::string>();
        d.Icon = record.at("Icon").get<std::string>();
      } catch (const std::exception& e) {
        return JsonResult<AiDatas>::Fail(where + e.what());
      }
      if (d.Name.empty()) return JsonResult<AiDatas>::Fail("an opponent has no name");
      if (!names.insert(d.Name).second)
        return JsonResult<AiDatas>::Fail(where + "the name is used twice");
      if (d.Level < 0 || d.Level > 25)
        return JsonResult<AiDatas>::Fail(where + "level outside 0..25");
      auto rating = ratings.find(d.Level);
      if (rating == ratings.end())
        return JsonResult<AiDatas>::Fail(where + "no measured rating for level " +
                                         std::to_string(d.Level));
      // With the ratings line "7 1450", an opponent of level 7 gets Rating 1450 and the class
      // Intermediate.
      d.Rating = rating->second;
      d.Clasification = ClassificationForLevel(d.Level);
      catalogue.Opponents.push_back(std::move(d));
    }
  } catch (const std::exception& e) {
    return JsonResult<AiDatas>::Fail(e.what());
  }
  return JsonResult<AiDatas>::Ok(std::move(catalogue));
}

JsonResult<AiDatas> LoadCatalogue() {
  auto ratingsPath = FindAsset(kLadderRatingsAsset);
  auto cataloguePath = FindAsset(kCatalogueAsset);
  if (!ratingsPath || !cataloguePath)
    return JsonResult<AiDatas>::Fail("the opponent catalogue is not among the assets");
  auto ratingsText = ReadFile(*ratingsPath);
  auto catalogueText = ReadFile(*cataloguePath);
  if (!ratingsText || !catalogueText)
    return JsonResult<AiDatas>::Fail("the opponent catalogue's files cannot be read");
  auto ratings = ParseLadderRatings(*ratingsText);
  if (!ratings) return JsonResult<AiDatas>::Fail(ratingsPath->string() + ": " + ratings.error());
  auto catalogue = ParseCatalogue(*catalogueText, *ratings);
  if (!catalogue)
    return JsonResult<AiDatas>::Fail(cataloguePath->string() + ": " + catalogue.error());
  return catalogue;
}

// The pointer leads into the catalogue's own vector, so adding or removing opponents can leave it
// dangling.
OpponentData* ScriptbleObjectSaver::Find(std::string_view name) {
  for (OpponentData& d : _data.Opponents)
    if (d.Name == name) return &d;
  return nullptr;
}

int ScriptbleObjectSaver::Restore() {
  if (!_store.HasKey(kOpponentsKey)) return 0;
  const std::string text = _store.RawBytes(kOpponentsKey).value_or("");
  // Members start from the authored entry of the record's name, so one that does not read keeps
  // the authored value.
  LenientRead<HelperAiData> stored = ReadHelperAiData(text, _data.Opponents);
  KeepDamagedRecord(_store, kOpponentsKey, "the opponent catalogue", text, stored,
                    stored.error.empty()
                        ? "what reads is restored, the rest keeps its authored values"
                        : "the catalogue stays as authored");
  int restored = 0;
  std::set<std::string> seen;
  // Apart from the pictures, the whole stored record replaces the entry, Level and Rating
  // included, so a later authored change to those does not show for a name that has a record.
  for (const OpponentData& record : stored.value.Data) {
    OpponentData* entry = Find(record.Name);
    // A name stored twice (an older list) keeps its first record.
    if (!entry || !seen.insert(record.Name).second) {
      if (!entry)
        spdlog::info("Stored opponent \"{}\" is no longer in the catalogue",
                     CutForLog(record.Name));
      continue;
    }
    *entry = record.Copy(entry->Country, entry->Icon);
    ++restored;
  }
  return restored;
}

bool ScriptbleObjectSaver::Save() {
  return _store.SetString(kOpponentsKey, ToJsonText(HelperAiData(_data.Opponents)));
}
