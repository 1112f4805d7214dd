// Short notices for the player: failures the player must know of (the engine gave up its
// turn, games cannot be saved, a saved game came back damaged). Any layer posts; the screens
// show each new notice as a toast and script mode prints it as a line. Thread-safe.
#pragma once

#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

enum class NoticeKind {
  EngineFailed,      // the engine could not move (said so where no screen asks the player)
  SavingFailed,      // games cannot be saved from now on
  DataFolderInUse,   // another running game uses the data folder
  SavedGameDamaged,  // the saved game was restored in part or not at all
  StoreMovedAside,   // a damaged store was moved aside and a fresh one started
  EngineMissing,     // no engine program can run: the computer cannot play
  EngineUnrated      // the engine lacks what the levels need; their ratings do not hold
};

struct PlayerNotice {
  std::uint64_t id = 0;  // 1, 2, 3 ... in order of posting
  NoticeKind kind = NoticeKind::EngineFailed;
  std::string text;
};

class PlayerNotices {
 public:
  // Keeps the newest notices only; a reader that falls further behind misses the oldest.
  static constexpr std::size_t kKept = 64;

  void Post(NoticeKind kind, std::string text);
  // Posts unless the same kind and text was posted before in this run (a store that cannot
  // be written says so once, not after every move).
  void PostOnce(NoticeKind kind, std::string text);
  // The notices posted after `cursor` (an id; 0 for all kept), and moves `cursor` past them.
  // Each reader (the toast, the script) keeps its own cursor.
  std::vector<PlayerNotice> Since(std::uint64_t& cursor) const;
  // The id of the newest notice, 0 when none was posted: a new reader's starting cursor.
  std::uint64_t LastId() const;
  void Clear();

 private:
  mutable std::mutex _mutex;
  std::deque<PlayerNotice> _notices;
  std::vector<std::pair<NoticeKind, std::string>> _postedOnce;
  std::uint64_t _lastId = 0;
};
