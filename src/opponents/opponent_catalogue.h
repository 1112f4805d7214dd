// The authored opponent catalogue (assets/opponents/catalogue.json), the measured ratings of the
// engine levels it is rated from (assets/opponents/ladder_ratings.tsv), and its persistence: the
// player's history with every opponent, stored under "AI".
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "opponents/opponent_data.h"
#include "platform/json_helpers.h"

class PrefsStore;

// Where the catalogue's files live under the assets folder.
inline constexpr std::string_view kCatalogueAsset = "opponents/catalogue.json";
inline constexpr std::string_view kLadderRatingsAsset = "opponents/ladder_ratings.tsv";

// The class shown with an opponent of `level`: the band of the ladder it plays in.
AiClassification ClassificationForLevel(int level);

// Level -> measured Elo, from the ladder's ratings file ("level<TAB>Elo..." lines, '#' comments).
JsonResult<std::map<int, int>> ParseLadderRatings(std::string_view text);

// Reads the authored catalogue. Enumerations are written by name; `Rating` and `Clasification`
// are not authored but follow from the level (a level the ratings do not cover is an error, as
// are unknown names, levels outside 0..25 and duplicate names).
JsonResult<AiDatas> ParseCatalogue(std::string_view text, const std::map<int, int>& ratings);

// Both files from the asset folders; an error names the file and what is wrong.
JsonResult<AiDatas> LoadCatalogue();

// The catalogue's persistence over the preference store.
class ScriptbleObjectSaver {
 public:
  ScriptbleObjectSaver(AiDatas& data, PrefsStore& store) : _data(data), _store(store) {}

  // Lays the stored history over the catalogue (run once, before anything reads it). A stored
  // record is matched to the authored entry of the same name: its fields win, the pictures stay
  // the catalogue's. Stored names the catalogue no longer has are dropped; authored entries
  // with no stored record keep their authored values. The list is read member by member: one
  // that does not read keeps the authored value, and the original is kept under "AI.bad" (see
  // KeepDamagedRecord). Returns how many records were restored.
  int Restore();
  // Writes the whole catalogue under "AI" (one write, so one transaction).
  bool Save();

  // The catalogue entry named `name`, or nullptr.
  OpponentData* Find(std::string_view name);

 private:
  AiDatas& _data;
  PrefsStore& _store;
};
