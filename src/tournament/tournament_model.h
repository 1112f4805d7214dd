// The tournament career's vocabulary: the five levels, the six difficulties, one level in
// progress with its field and standings, and its stored form under "TournamentKEY".
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/looks.h"
#include "opponents/opponent_data.h"

class PrefsStore;

// The level of a career; the integer value is stored. Levels always follow in this order.
enum class TournamentSize : int {
  Local = 0,
  Regional = 1,
  National = 2,
  International = 3,
  WorldChampionship = 4,
};

// The difficulty of a whole career; the integer value is stored, the name shown.
enum class TournamentSkill : int {
  Beginner = 0,
  Easy = 1,
  Intermediate = 2,
  Advanced = 3,
  Expert = 4,
  Master = 5,
};

// Enumerator names, or the decimal value when no enumerator matches.
std::string TournamentSizeName(TournamentSize size);
std::string TournamentSkillName(TournamentSkill skill);
// "Beginner" ... "Master" (exact case) to the difficulty.
std::optional<TournamentSkill> ParseTournamentSkill(std::string_view name);

// "LOCAL TOURNAMENT" ... "WORLD TOURNAMENT": the result screens' titles.
std::string TournamentTitle(TournamentSize size);
// The room a level is played in, and its name ("Caffe" ...).
TypeEnvironment TournamentRoom(TournamentSize size);
std::string_view TournamentRoomName(TournamentSize size);
// Computer players in a level's field: 3, 11, 19, 15 and 1.
int TournamentFieldSize(TournamentSize size);

// The sum of a point list. Every entry is 0, 0.5 or 1, so sums compare exactly.
float Total(const std::vector<float>& points);

// One level in progress.
struct BaseTournament {
  TournamentSize Location = TournamentSize::Local;
  TournamentSkill Skill = TournamentSkill::Beginner;
  // The computer players; their point lists and IsPlayerEnemy carry the standings.
  std::vector<OpponentData> Players;
  // The player's results, one per game (at the knock-out level only the current match's).
  std::vector<float> Point;
  // Games played (Swiss levels, championship) or matches won (knock-out level).
  std::int32_t CurrentRound = 0;
  std::int32_t Rounds = 0;
  // The field index of the first pairing; advances after every game or won match.
  std::int32_t CurrentPlayer = 0;
  // A result has been recorded and the match not yet judged since. Stored with the career so
  // that a match decided just before the program ended is judged before another game is set up.
  bool IsMatchEnded = false;

  // "Location : Local; Players : A, B, C; Rounds : 3;"
  std::string ToString() const;
};

struct LocalTournament : BaseTournament {
  LocalTournament();
};
struct RegionalTorunament : BaseTournament {
  explicit RegionalTorunament(TournamentSkill skill);
};
struct NationalTournament : BaseTournament {
  explicit NationalTournament(TournamentSkill skill);
};
struct InternationalTournament : BaseTournament {
  explicit InternationalTournament(TournamentSkill skill);
};
struct WorldWideTournament : BaseTournament {
  explicit WorldWideTournament(TournamentSkill skill);
};

// A fresh level of the given kind.
BaseTournament MakeTournament(TournamentSize size, TournamentSkill skill);

// Members "Location", "Skill", "Players", "Point", "CurrentRound", "Rounds", "CurrentPlayer" and
// "IsMatchEnded"; levels and difficulties as integers. A missing member keeps its default; a
// level or difficulty out of range is an error.
void to_json(nlohmann::ordered_json& json, const BaseTournament& t);
void to_json(nlohmann::json& json, const BaseTournament& t);
void from_json(const nlohmann::json& json, BaseTournament& t);

// The stored text of a career; the empty string for none.
std::string TournamentToText(const std::optional<BaseTournament>& tournament);
// Stored text read back: empty text is no career and no error; text that does not parse is no
// career with the error.
struct TournamentLoad {
  std::optional<BaseTournament> tournament;
  std::string error;
};
TournamentLoad TournamentFromText(std::string_view text);

// Reads stored career text member by member: a member that does not read keeps its default (that
// of a fresh level of the stored kind; for a player, the value of the `catalogue` record of the
// player's name) and is named in badMembers ("Players[3].Level"). Never throws.
LenientRead<BaseTournament> ReadTournamentText(std::string_view text,
                                               const std::vector<OpponentData>& catalogue);
// The career stored under `key`, read with ReadTournamentText. A missing key or empty text is no
// career and no error; when the read is not clean the original is kept under "<key>.bad" and the
// damage logged (see KeepDamagedRecord); text that does not read at all is no career, with the
// error.
TournamentLoad LoadStoredTournament(PrefsStore& store, std::string_view key,
                                    const std::vector<OpponentData>& catalogue);
