// The career clock: the total playing time of the tournament games of one career. It runs only
// while a tournament game is on the gameplay screen.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

class PrefsStore;

class TournamentTotalGameTimer {
 public:
  static constexpr std::string_view Key = "TournamentTotalGameTime";
  // Where an unreadable stored clock is kept for a look by hand.
  static constexpr std::string_view UnreadableKey = "TournamentTotalGameTime.unreadable";

  // The clock is kept in `store`.
  explicit TournamentTotalGameTimer(PrefsStore& store) : _store(store) {}

  // Reads the stored clock: whole seconds, or the older date-and-time form
  // "yyyy.MM.dd.HH.mm.ss" whose time of day was the playing time (also "HH:mm:ss"). Text that is
  // neither is logged as an error, kept aside under UnreadableKey, and the clock starts at zero.
  std::int64_t Load();
  void Save();
  // Zero, stored.
  void Clear();
  // One second more, unless paused.
  void Tick();
  void Pause() { _isPaused = true; }
  void Play() { _isPaused = false; }
  bool IsPaused() const { return _isPaused; }

  std::int64_t Seconds() const { return _seconds; }
  void SetSeconds(std::int64_t seconds) { _seconds = seconds; }
  // "HH:mm:ss"; the hours run past 23 on long careers.
  std::string GetTime() const;
  int Hours() const { return static_cast<int>(_seconds / 3600); }
  int Minutes() const { return static_cast<int>(_seconds / 60 % 60); }
  int SecondsOfMinute() const { return static_cast<int>(_seconds % 60); }

  // Parses stored text; none when it is unreadable.
  static std::optional<std::int64_t> Parse(std::string_view text);

 private:
  PrefsStore& Store() const { return _store; }

  PrefsStore& _store;
  std::int64_t _seconds = 0;
  bool _isPaused = false;
};
