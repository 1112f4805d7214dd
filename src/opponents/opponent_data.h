// A computer opponent: what the player sees, the engine settings it plays with, and the
// player's history against it. The catalogue keeps these records in gallery order and stores
// the whole list as JSON under "AI".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/json_helpers.h"

// Opening books; the engine bridge turns one into a file name.
enum class AiBook : int {
  Begginer = 0,
  Classical = 1,
  Positional = 2,
  Gambit = 3,
  Balanced = 4,
  Winger = 5,
  Offbeat = 6,
  QuickQueen = 7,
  Fpawner = 8,
  Indian = 9,
  Aggressive = 10,
};

// Engine personalities; the engine bridge sends the name as the engine's option.
enum class AiPersonality : int {
  Beginner = 0,
  Default = 1,
  Defensive = 2,
  Positional = 3,
  Aggressive = 4,
  Active = 5,
  Endgame = 6,
  Human = 7,
};

// The class label shown with an opponent.
enum class AiClassification : int {
  Adaptive = 0,
  Beginner = 1,
  Intermediate = 2,
  Advanced = 3,
  Master = 4,
};

// Enumerator names ("QuickQueen"), or the decimal value when no enumerator matches.
std::string AiBookName(AiBook book);
std::string AiPersonalityName(AiPersonality personality);
std::string AiClassificationName(AiClassification classification);

// A picture asset (flag or portrait) by its name in the assets folder; empty: none. Pictures
// belong to the authored catalogue: they are written with a record but never read back.
using OpponentPicture = std::string;

struct OpponentData {
  // Display name; tournament players are matched back to the catalogue by it.
  std::string Name;
  AiClassification Clasification = AiClassification::Adaptive;
  AiPersonality Personality = AiPersonality::Beginner;
  AiBook Book = AiBook::Begginer;
  std::string CountryName;
  std::string Description;
  // "Male" picks the male win sound; anything else the female one.
  std::string Gender = "Male";
  std::string Adapt = "OFF";
  // Engine skill on the engine's 0..25 scale.
  std::int32_t Level = 0;
  std::int32_t Rating = 0;
  OpponentPicture Country;
  OpponentPicture Icon;
  // The player has started a game against this opponent from the gallery.
  bool Played = false;
  // The player has beaten this opponent outside tournaments.
  bool Loosed = false;
  // Tournament copies: one 1 per knock-out round won.
  std::vector<float> InternationalPoint;
  // Tournament copies: 1 win, 0.5 draw, 0 loss, one entry per game of the current tournament.
  std::vector<float> TournamentPoints;
  // Counted from the opponent's side, outside tournaments: Lose = games the player won,
  // Win = games the player lost.
  std::int32_t Lose = 0;
  std::int32_t Win = 0;
  std::int32_t Draw = 0;
  // Tournament copies: already met (Swiss) or knocked out (knock-out) by the player.
  bool IsPlayerEnemy = false;

  OpponentData() = default;
  // A tournament player; everything not given keeps its initial value.
  OpponentData(std::string name, AiPersonality personality, AiBook book, std::int32_t level,
               OpponentPicture icon, OpponentPicture country, std::string gender);

  // Every field but the pictures.
  OpponentData Copy() const;
  // Every field, with the pictures given.
  OpponentData Copy(OpponentPicture country, OpponentPicture icon) const;
};

// Members named as the fields, enumerations as integers. Reading ignores the pictures and
// unknown members; a member that is missing, or an enumeration value that names nothing,
// keeps the field's value; a member of the wrong type is an error.
void to_json(nlohmann::json& json, const OpponentData& data);
void to_json(nlohmann::ordered_json& json, const OpponentData& data);
void from_json(const nlohmann::json& json, OpponentData& data);
void from_json(const nlohmann::ordered_json& json, OpponentData& data);

// The stored form of the catalogue: {"Data": [opponent, ...]}.
struct HelperAiData {
  std::vector<OpponentData> Data;

  HelperAiData() = default;
  explicit HelperAiData(std::vector<OpponentData> data) : Data(std::move(data)) {}
};
VELMORA_JSON_RECORD(HelperAiData, Data)

// The catalogue in gallery order.
struct AiDatas {
  std::vector<OpponentData> Opponents;

  // Forgets the player's history with every opponent (Played, Loosed, Lose, Win, Draw).
  void ResetPlayers();
};

// The preference key of the stored catalogue.
inline constexpr std::string_view kOpponentsKey = "AI";

// Reads stored catalogue text; never throws.
JsonResult<HelperAiData> ParseHelperAiData(std::string_view text);
// Reads a stored list of opponents member by member, appending to `out`. An entry whose Name
// matches a record of `base` starts from that record, so a member that does not read keeps the
// record's value (pictures included); any other entry starts from the initial values. A member
// of the wrong type, out of its field's range or naming no enumerator is named in `bad`
// ("Data[2].Level", `where` being "Data"); an entry that is no object is left out and named.
void ReadOpponentList(const nlohmann::json& list, const std::vector<OpponentData>& base,
                      std::string_view where, std::vector<OpponentData>& out,
                      std::vector<std::string>& bad);
// Reads stored catalogue text with ReadOpponentList. For the stored catalogue ("AI"), whose
// original a caller backs up when the read was not clean. Never throws.
LenientRead<HelperAiData> ReadHelperAiData(std::string_view text,
                                           const std::vector<OpponentData>& base = {});
