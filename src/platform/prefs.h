#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <variant>

#include "platform/data_folder_lock.h"

struct sqlite3;
class PlayerNotices;

// The key-value preference store: int, float and string values under text keys,
// kept in one SQLite file. Reading a key with another type than it was stored
// with gives the caller's default, as does reading a missing key.
//
// Every Set/Delete is committed, and by default synced to the disk, before it
// returns (see prefs.cpp for why), so a write survives a kill and a power cut;
// Save() additionally checkpoints the write-ahead log into the main file.
class PrefsStore {
 public:
  // How a commit reaches the disk: Full syncs the write-ahead log at every
  // commit (the game's store); Normal leaves that to the checkpoint (for
  // measuring what the sync costs).
  enum class Sync { Full, Normal };

  // Opens or creates the store at `file`. Never fails:
  // - a file SQLite finds damaged (corrupt, not a database, a failed integrity
  //   check, tables of another shape) or a path that is no file is renamed
  //   aside with a timestamp and a fresh store is used; the player is told
  //   where the old file is;
  // - a file that cannot be opened for writing (a full disk, an I/O error, no
  //   permission) is left as it is: its values are read, nothing is written
  //   until the disk takes writes again (tried again at later writes), and the
  //   player is told that nothing can be saved until then;
  // - while another process holds the store, its values are read and nothing
  //   is written, and the player is told so;
  // - when no file can be made at all, the store lives in memory only.
  // The player is told through `notices` (none: the log only).
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file,
                                          PlayerNotices* notices = nullptr, Sync sync = Sync::Full);
  // A store kept in memory only (tests, and the fallback before one is installed).
  static std::unique_ptr<PrefsStore> InMemory();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // Setters return false when the value could not be written to the file (it is
  // still kept for this run and the failure is logged). A store made by
  // InMemory() takes every write. A row whose value no
  // getter can read (see RawBytes) is first copied, as text, to "<key>.bad".
  bool SetInt(std::string_view key, int value);
  bool SetFloat(std::string_view key, float value);
  bool SetString(std::string_view key, std::string_view value);

  bool HasKey(std::string_view key) const;
  // The stored bytes of `key` whatever their type: the text of a string, the decimal text of a
  // number, or the raw value of a row whose stored type does not match its kind (which the
  // typed getters cannot read). Nothing for a missing key. For backups of damaged values.
  std::optional<std::string> RawBytes(std::string_view key) const;
  // True when `key` is stored as a string that GetString reads.
  bool HoldsString(std::string_view key) const;
  // Why the last write failed; empty when it did not.
  const std::string& LastWriteError() const { return _lastWriteError; }
  bool DeleteKey(std::string_view key);
  bool DeleteAll();
  // Folds the write-ahead log into the database file; returns false on failure.
  bool Save();

  // The database file; empty for an in-memory store.
  const std::filesystem::path& File() const { return _file; }
  // Where a damaged database was moved at open; empty when nothing was moved.
  const std::filesystem::path& MovedAside() const { return _movedAside; }
  bool IsPersistent() const { return _db != nullptr; }
  // True when the store has a file but writes do not reach it (see Open); the
  // reason is in LastWriteError().
  bool WritesRefused() const { return !_db && !_file.empty(); }

 private:
  using Value = std::variant<int, float, std::string>;
  PrefsStore() = default;
  bool Write(std::string_view key, Value value);
  bool Exec(const char* sql);
  // Writes refused from now on, for `reason`; `retry`: the file is opened again at a later write.
  void RefuseWrites(std::string reason, bool retry);
  // While writes are refused for a reason that may pass, opens the file again (at most every
  // few seconds unless `now`) and writes what changed meanwhile; true when the file takes
  // writes.
  bool Reconnect(bool now);
  // Stores or removes the row of `key` as the memory holds it now.
  bool WriteRow(std::string_view key);
  // Writes `key` to the file; false (and kept for later) when the file does not take it.
  bool Persist(std::string_view key);
  // Writes what the file lacks (see _unwritten); false, with the reason, when it is refused.
  bool Flush();
  void ReadRows(sqlite3* db);

  sqlite3* _db = nullptr;
  std::filesystem::path _file;
  std::filesystem::path _movedAside;
  // Every key is read at open and kept here, so reads never touch the disk.
  std::map<std::string, Value, std::less<>> _values;
  // Rows whose value the typed map cannot hold as stored, by key: their original bytes.
  std::map<std::string, std::string, std::less<>> _raw;
  std::string _lastWriteError;
  Sync _sync = Sync::Full;
  // While writes are refused: the keys changed meanwhile, whether everything was deleted, and
  // whether and when the file is tried again.
  std::set<std::string, std::less<>> _unwritten;
  bool _unwrittenDeleteAll = false;
  bool _retryOpen = false;
  std::chrono::steady_clock::time_point _lastTry{};
  // Held while this store is open, so that a second running game on the same store is noticed.
  DataFolderLock _lock;
  PlayerNotices* _notices = nullptr;
};

// The store's file name inside the data folder.
inline constexpr std::string_view kPrefsFileName = "prefs.sqlite3";
