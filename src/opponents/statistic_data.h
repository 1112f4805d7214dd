// The player's lifetime counters, kept as one JSON record in the preference store. There is
// no long-lived statistics object: every change loads the stored record, changes one counter
// and writes it back at once, so the stored text is always the truth.
//
//   StatisticData::Load(store).Update(StatisticMetrics::Win, {}, store);
//   StatisticData::Load(store).Update(StatisticMetrics::GameplayTime, gameDuration, store);
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "opponents/time_span.h"
#include "platform/json_helpers.h"
#include "platform/prefs.h"

// The preference key of the record, and where the original text of a record that did not read
// in full is kept.
inline constexpr std::string_view kStatisticKey = "temp";
inline constexpr std::string_view kStatisticBackupKey = "temp.bad";

// The counter an Update changes.
enum class StatisticMetrics : int {
  EnPassant = 0,
  Win = 1,
  Draw = 2,
  CheckToPlayer = 3,
  BotsPlayed = 4,
  CheckToBot = 5,
  Promotion = 6,
  GameplayTime = 7,
  Lose = 8,
};

struct StatisticData {
  // Moves after which the white king (the player's side against the computer) is in check.
  std::int32_t _checkToPlayers = 0;
  // En-passant captures made on the board.
  std::int32_t _nPassannts = 0;
  // Moves after which the black king is in check and the white king is not.
  std::int32_t _checkToBots = 0;
  std::int32_t _promotions = 0;
  std::int32_t _wins = 0;
  std::int32_t _draws = 0;
  std::int32_t _loses = 0;
  // Different opponents the player has started a game against.
  std::int32_t _bots = 0;
  // Total time spent in games, as FormatTimeSpan text.
  std::string GameplayTimesString;
  // Stored and carried along; nothing changes it.
  std::int32_t Time = 0;

  // The stored record, read member by member: a member that does not read (wrong type, a
  // number out of range, a playing time that is no duration) keeps its default (zeros, a
  // playing time of "00:00:00") and the others keep their stored values. When anything did not
  // read, the original bytes are kept under kStatisticBackupKey and the members are logged.
  static StatisticData Load(PrefsStore& store);

  // Changes one counter and saves the record. Counters stop at their largest value. `prop` is
  // used by GameplayTime only: it is added to the total (which restarts from `prop` when the
  // stored total does not read), at most up to ten million days.
  void Update(StatisticMetrics metrics, TimeSpan prop, PrefsStore& store);
  // Writes the record under "temp"; false when the store could not write it.
  bool Save(PrefsStore& store) const;

  // GameplayTimesString read as a duration; zero when it does not read.
  TimeSpan GamePlayTime() const;
  // Wins, draws and losses together.
  std::int64_t GamesPlayed() const;
  // "hh:mm:ss" of GamePlayTime with the total hours (25 hours read "25:00:00").
  std::string PlayingTimeLabel() const;
};

VELMORA_JSON_RECORD(StatisticData, _checkToPlayers, _nPassannts, _checkToBots, _promotions, _wins,
                    _draws, _loses, _bots, GameplayTimesString, Time)

// Reads the stored text of a record; never throws.
JsonResult<StatisticData> ParseStatisticData(std::string_view text);
