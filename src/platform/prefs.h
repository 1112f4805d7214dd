#pragma once

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

struct sqlite3;

// The key-value preference store: int, float and string values under text keys,
// kept in one SQLite file. Reading a key with another type than it was stored
// with gives the caller's default, as does reading a missing key.
//
// Every Set/Delete is committed before it returns (see prefs.cpp for why), so a
// process that dies right after a write keeps it; Save() additionally
// checkpoints the write-ahead log into the main file.
class PrefsStore {
 public:
  // Opens or creates the store at `file`. A file that cannot be opened or is
  // corrupt is renamed aside with a timestamp, an error line is logged, and a
  // fresh store is used; when not even a fresh file works, the store lives in
  // memory only and the player is told games cannot be saved. When another
  // process has the same store open, the player is told so. Never fails.
  static std::unique_ptr<PrefsStore> Open(const std::filesystem::path& file);
  // A store kept in memory only (tests, and the fallback before one is installed).
  static std::unique_ptr<PrefsStore> InMemory();

  ~PrefsStore();
  PrefsStore(const PrefsStore&) = delete;
  PrefsStore& operator=(const PrefsStore&) = delete;

  int GetInt(std::string_view key, int defaultValue = 0) const;
  float GetFloat(std::string_view key, float defaultValue = 0.0f) const;
  std::string GetString(std::string_view key, std::string_view defaultValue = "") const;
  // Setters return false when the value could not be written to the file (it is
  // still kept for this run and the failure is logged). A store that lives in
  // memory only (IsPersistent() false) takes every write. A row whose value no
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

 private:
  using Value = std::variant<int, float, std::string>;
  PrefsStore() = default;
  bool Write(std::string_view key, Value value);
  bool Exec(const char* sql);

  sqlite3* _db = nullptr;
  std::filesystem::path _file;
  std::filesystem::path _movedAside;
  // Every key is read at open and kept here, so reads never touch the disk.
  std::map<std::string, Value, std::less<>> _values;
  // Rows whose value the typed map cannot hold as stored, by key: their original bytes.
  std::map<std::string, std::string, std::less<>> _raw;
  std::string _lastWriteError;
  // Held while this store is open, so that a second running game on the same data folder is
  // noticed; -1 when none.
  int _lockFd = -1;
};

// The process-wide store. Until the composition root installs one this is an
// in-memory store, so early code never crashes on a missing store.
PrefsStore& Prefs();
// Installs `store` as the process-wide store and returns the previous one.
std::unique_ptr<PrefsStore> InstallPrefs(std::unique_ptr<PrefsStore> store);

// The store's file name inside the data folder.
inline constexpr std::string_view kPrefsFileName = "prefs.sqlite3";
