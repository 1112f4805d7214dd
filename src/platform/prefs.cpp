#include "platform/prefs.h"

#include <cctype>
#include <cstdio>
#include <ctime>
#include <limits>
#include <system_error>
#include <utility>

#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "platform/damaged_record.h"
#include "platform/log.h"
#include "platform/player_notices.h"

// Durability: every Set/Delete is its own committed SQLite transaction before
// the call returns. The game writes a handful of keys per move or menu action,
// never thousands per frame, so batching would buy nothing measurable while it
// would add a window in which a crash, a kill or a forgotten flush loses the
// saved game. With the write-ahead log and synchronous=FULL a commit is one
// append to the WAL and one fsync of it, so a move the game has shown as saved
// survives a power cut too (bench_platform measures what the sync costs a
// move). Save() checkpoints the log into the main file; the game calls it at
// pause and quit.

namespace {

enum Kind : int { kIntKind = 0, kFloatKind = 1, kStringKind = 2 };

// A prepared statement that finalises itself.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) : _db(db) {
    if (sqlite3_prepare_v2(db, sql, -1, &_stmt, nullptr) != SQLITE_OK) _stmt = nullptr;
  }
  ~Statement() { sqlite3_finalize(_stmt); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  explicit operator bool() const { return _stmt != nullptr; }
  sqlite3_stmt* get() const { return _stmt; }
  void BindText(int index, std::string_view text) {
    sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  // Runs a statement that returns no rows.
  int Run() { return _stmt ? sqlite3_step(_stmt) : sqlite3_errcode(_db); }

 private:
  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
};

std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// [SECTION] Opening: damage, a disk that takes no writes, another process

struct OpenResult {
  sqlite3* db = nullptr;
  int code = SQLITE_OK;
  std::string error;
  // SQLite found the file damaged, or it holds a database of another shape.
  bool damaged = false;
};

bool IsDamage(int code) {
  return code == SQLITE_CORRUPT || code == SQLITE_NOTADB;
}

// Passes the integrity check and has the table of the expected shape.
OpenResult CheckOpened(sqlite3* db, OpenResult result) {
  auto fail = [&](int code, std::string error, bool damaged) {
    result.code = code;
    result.error = std::move(error);
    result.damaged = damaged || IsDamage(code);
    sqlite3_close_v2(db);
    result.db = nullptr;
    return result;
  };
  {
    Statement check(db, "PRAGMA quick_check");
    const int rc = check.Run();
    if (rc != SQLITE_ROW) return fail(rc, sqlite3_errmsg(db), false);
    auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string_view(verdict) != "ok")
      return fail(SQLITE_CORRUPT, verdict ? verdict : "integrity check failed", true);
  }
  result.db = db;
  return result;
}

// Opens the database for reading and writing, checks that it is sound and creates the table.
OpenResult TryOpen(const std::filesystem::path& file, PrefsStore::Sync sync) {
  OpenResult result;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    result.code = code;
    result.error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    result.damaged = IsDamage(code);
    sqlite3_close_v2(db);
    result.db = nullptr;
    return result;
  };
  if (rc != SQLITE_OK) return fail(rc);
  sqlite3_busy_timeout(db, 2000);
  sqlite3_extended_result_codes(db, 0);
  {
    Statement wal(db, "PRAGMA journal_mode=WAL");
    rc = wal.Run();
    if (rc != SQLITE_ROW) return fail(rc);
  }
  result = CheckOpened(db, result);
  if (!result.db) return result;
  rc = sqlite3_exec(
      db, sync == PrefsStore::Sync::Full ? "PRAGMA synchronous=FULL" : "PRAGMA synchronous=NORMAL",
      nullptr, nullptr, nullptr);
  if (rc == SQLITE_OK)
    rc = sqlite3_exec(db,
                      "CREATE TABLE IF NOT EXISTS prefs("
                      "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                      nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  {
    // A sound database of some other shape is as unusable as a damaged one.
    Statement probe(db, "SELECT key, kind, value FROM prefs LIMIT 1");
    if (!probe) {
      fail(sqlite3_errcode(db));
      result.damaged = true;
      return result;
    }
  }
  return result;
}

// The file as a URI that SQLite opens without writing or locking anything, for a disk that
// cannot even take the shared-memory index a read needs.
std::string ImmutableUri(const std::filesystem::path& file) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string uri = "file:";
  for (unsigned char c : file.string()) {
    if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
      uri += static_cast<char>(c);
    } else {
      uri += '%';
      uri += kHex[c >> 4];
      uri += kHex[c & 15];
    }
  }
  return uri + "?immutable=1";
}

// Opens an existing database for reading only: as usual, or else without its index.
OpenResult TryOpenReadOnly(const std::filesystem::path& file) {
  OpenResult result;
  for (bool immutable : {false, true}) {
    sqlite3* db = nullptr;
    const std::string name = immutable ? ImmutableUri(file) : file.string();
    const int rc =
        sqlite3_open_v2(name.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI, nullptr);
    if (rc == SQLITE_OK) {
      sqlite3_busy_timeout(db, 2000);
      result = CheckOpened(db, OpenResult{});
      if (result.db || result.damaged) return result;
    } else {
      result.code = rc;
      result.error = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
      sqlite3_close_v2(db);
    }
  }
  return result;
}

// Moves `file` and its write-ahead log aside; returns the new name, or empty.
std::filesystem::path MoveAside(const std::filesystem::path& file) {
  std::error_code ec;
  std::filesystem::path aside = file;
  aside += ".broken-" + Timestamp();
  for (int n = 2; std::filesystem::exists(aside, ec); ++n) {
    aside = file;
    aside += ".broken-" + Timestamp() + "-" + std::to_string(n);
  }
  std::filesystem::rename(file, aside, ec);
  if (ec) return {};
  // The log may hold committed data, so it travels with the file; the shared
  // memory index is rebuilt from it and can go.
  std::filesystem::path wal = file, walAside = aside;
  wal += "-wal";
  walAside += "-wal";
  if (std::filesystem::exists(wal, ec)) std::filesystem::rename(wal, walAside, ec);
  std::filesystem::path shm = file;
  shm += "-shm";
  std::filesystem::remove(shm, ec);
  return aside;
}

void NoticeNoSaving(PlayerNotices* notices, const std::string& why) {
  if (notices) notices->PostOnce(NoticeKind::SavingFailed, "Your games cannot be saved: " + why);
}

// Why writes are refused while the disk does not take them.
std::string DiskReason(const std::string& error) {
  return "the disk is full or cannot be written (" + error +
         "); nothing is saved until there is space, and what was saved before is kept";
}

constexpr auto kReconnectEvery = std::chrono::seconds(5);

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
  return std::unique_ptr<PrefsStore>(new PrefsStore());
}

std::unique_ptr<PrefsStore> PrefsStore::Open(const std::filesystem::path& file,
                                             PlayerNotices* notices, Sync sync) {
  std::unique_ptr<PrefsStore> store(new PrefsStore());
  store->_notices = notices;
  store->_file = file;
  store->_sync = sync;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  store->_lock = DataFolderLock::TakeFile(lockFile);
  const bool inUse = store->_lock.GetState() == DataFolderLock::State::InUse;
  const auto status = std::filesystem::symlink_status(file, ec);
  const bool exists = std::filesystem::exists(status);

  OpenResult opened;
  if (inUse) {
    // Two games writing one store replace each other's saved game: this one only reads.
    spdlog::error("Preferences: another running game uses {}; this run saves nothing",
                  file.string());
    if (notices)
      notices->PostOnce(NoticeKind::DataFolderInUse, "Another Velmora is using this data folder");
    if (exists) opened = TryOpenReadOnly(file);
    if (opened.db) store->ReadRows(opened.db);
    sqlite3_close_v2(opened.db);
    store->RefuseWrites("another Velmora is using this data folder", false);
    return store;
  }

  opened = TryOpen(file, sync);
  // A path that is there but no regular file is no store either.
  const bool damaged =
      opened.damaged || (!opened.db && exists && !std::filesystem::is_regular_file(status));
  if (!opened.db && damaged) {
    store->_movedAside = MoveAside(file);
    if (store->_movedAside.empty()) {
      spdlog::error("Preferences: {} is damaged ({}) and cannot be moved aside", file.string(),
                    opened.error);
    } else {
      spdlog::error("Preferences: {} is damaged ({}); moved it to {} and started afresh",
                    file.string(), opened.error, store->_movedAside.string());
      if (notices)
        notices->Post(NoticeKind::StoreMovedAside,
                      "The saved settings and games were damaged; the old file was kept as " +
                          store->_movedAside.string() + " and the game starts afresh");
      opened = TryOpen(file, sync);
    }
  } else if (!opened.db && (opened.code == SQLITE_BUSY || opened.code == SQLITE_LOCKED)) {
    // Another process holding the file is no damage: leave it alone.
    spdlog::error("Preferences: {} is in use ({}); this run saves nothing", file.string(),
                  opened.error);
    OpenResult read = TryOpenReadOnly(file);
    if (read.db) store->ReadRows(read.db);
    sqlite3_close_v2(read.db);
    store->RefuseWrites("the data folder is in use", false);
    NoticeNoSaving(notices, store->_lastWriteError);
    return store;
  } else if (!opened.db && exists) {
    // A full disk, an I/O error or a folder without write permission: the file is sound as far
    // as anyone knows, so it is read and left alone, and tried again at later writes.
    spdlog::error(
        "Preferences: cannot write {} ({}); its values are read, nothing is saved "
        "until the disk takes writes again",
        file.string(), opened.error);
    OpenResult read = TryOpenReadOnly(file);
    if (read.db) {
      store->ReadRows(read.db);
      sqlite3_close_v2(read.db);
    } else {
      spdlog::error("Preferences: cannot read {} either ({})", file.string(), read.error);
    }
    store->RefuseWrites(DiskReason(opened.error), true);
    NoticeNoSaving(notices, store->_lastWriteError);
    return store;
  }
  if (!opened.db) {
    spdlog::error("Preferences: cannot create {} ({}); settings last only this run", file.string(),
                  opened.error);
    store->RefuseWrites(opened.error, true);
    NoticeNoSaving(notices, store->_lastWriteError);
    return store;
  }
  store->_db = opened.db;
  store->ReadRows(store->_db);
  return store;
}

void PrefsStore::ReadRows(sqlite3* db) {
  Statement select(db, "SELECT key, kind, value FROM prefs");
  while (select && sqlite3_step(select.get()) == SQLITE_ROW) {
    sqlite3_stmt* row = select.get();
    std::string key(reinterpret_cast<const char*>(sqlite3_column_text(row, 0)),
                    sqlite3_column_bytes(row, 0));
    const int kind = sqlite3_column_int(row, 1);
    const int stored = sqlite3_column_type(row, 2);
    const bool matches =
        (kind == kIntKind && stored == SQLITE_INTEGER) ||
        (kind == kFloatKind && (stored == SQLITE_FLOAT || stored == SQLITE_INTEGER)) ||
        (kind == kStringKind && stored == SQLITE_TEXT);
    if (!matches) {
      // The typed reading below would turn these bytes into a 0 or an empty text; they are kept
      // as they are, so that a reader can back them up.
      const auto* bytes = static_cast<const char*>(sqlite3_column_blob(row, 2));
      _raw.emplace(key, std::string(bytes ? bytes : "", sqlite3_column_bytes(row, 2)));
      spdlog::warn("Preferences: \"{}\" is stored with kind {} but holds a value of another type",
                   CutForLog(key), kind);
      continue;
    }
    switch (kind) {
      case kIntKind: {
        sqlite3_int64 v = sqlite3_column_int64(row, 2);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
          _values.emplace(std::move(key), static_cast<int>(v));
        else
          _raw.emplace(std::move(key), std::to_string(v));
        break;
      }
      case kFloatKind:
        _values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(row, 2)));
        break;
      case kStringKind: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        _values.emplace(std::move(key),
                        std::string(text ? text : "", sqlite3_column_bytes(row, 2)));
        break;
      }
      default:
        spdlog::warn("Preferences: ignoring key \"{}\" of unknown kind", CutForLog(key));
    }
  }
}

void PrefsStore::RefuseWrites(std::string reason, bool retry) {
  _lastWriteError = std::move(reason);
  _retryOpen = retry;
  _lastTry = std::chrono::steady_clock::now();
}

bool PrefsStore::Reconnect(bool now) {
  if (_db) return true;
  if (_file.empty() || !_retryOpen) return false;
  const auto time = std::chrono::steady_clock::now();
  if (!now && time - _lastTry < kReconnectEvery) return false;
  _lastTry = time;
  OpenResult opened = TryOpen(_file, _sync);
  if (!opened.db) return false;
  _db = opened.db;
  // What changed while the disk took nothing goes in one transaction, or not at all.
  const auto unwritten = _unwritten;
  const bool deleteAll = _unwrittenDeleteAll;
  bool ok = Exec("BEGIN IMMEDIATE") && Flush() && Exec("COMMIT");
  if (!ok) {
    sqlite3_exec(_db, "ROLLBACK", nullptr, nullptr, nullptr);
    _unwritten = unwritten;
    _unwrittenDeleteAll = deleteAll;
    sqlite3_close_v2(_db);
    _db = nullptr;
    return false;
  }
  spdlog::info("Preferences: {} takes writes again; {} changed keys written", _file.string(),
               unwritten.size());
  _retryOpen = false;
  _lastWriteError.clear();
  return true;
}

// [SECTION] Reading and writing

PrefsStore::~PrefsStore() {
  if (_db) sqlite3_close_v2(_db);
}

std::optional<std::string> PrefsStore::RawBytes(std::string_view key) const {
  if (auto raw = _raw.find(key); raw != _raw.end()) return raw->second;
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  if (const int* i = std::get_if<int>(&it->second)) return std::to_string(*i);
  if (const float* f = std::get_if<float>(&it->second)) {
    char text[32];
    std::snprintf(text, sizeof text, "%.9g", static_cast<double>(*f));
    return std::string(text);
  }
  return std::get<std::string>(it->second);
}

bool PrefsStore::HoldsString(std::string_view key) const {
  auto it = _values.find(key);
  return it != _values.end() && std::holds_alternative<std::string>(it->second);
}

int PrefsStore::GetInt(std::string_view key, int defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const int* v = std::get_if<int>(&it->second);
  return v ? *v : defaultValue;
}

float PrefsStore::GetFloat(std::string_view key, float defaultValue) const {
  auto it = _values.find(key);
  if (it == _values.end()) return defaultValue;
  const float* v = std::get_if<float>(&it->second);
  return v ? *v : defaultValue;
}

std::string PrefsStore::GetString(std::string_view key, std::string_view defaultValue) const {
  auto it = _values.find(key);
  if (it != _values.end()) {
    if (const auto* v = std::get_if<std::string>(&it->second)) return *v;
  }
  return std::string(defaultValue);
}

bool PrefsStore::SetInt(std::string_view key, int value) {
  return Write(key, value);
}

bool PrefsStore::SetFloat(std::string_view key, float value) {
  return Write(key, value);
}

bool PrefsStore::SetString(std::string_view key, std::string_view value) {
  return Write(key, std::string(value));
}

bool PrefsStore::HasKey(std::string_view key) const {
  return _values.find(key) != _values.end() || _raw.find(key) != _raw.end();
}

bool PrefsStore::Write(std::string_view key, Value value) {
  if (auto raw = _raw.find(key); raw != _raw.end()) {
    // A row whose value no typed getter could read is copied aside before it is replaced, for
    // every key, so that a reader without a backup of its own loses nothing either.
    std::string original = std::move(raw->second);
    _raw.erase(raw);
    const std::string copyKey = DamagedCopyKey(key);
    if (Write(copyKey, std::move(original)))
      spdlog::warn(
          "Preferences: \"{}\" held a value of another type; it is replaced, the "
          "original is kept under \"{}\"",
          CutForLog(key), CutForLog(copyKey));
  }
  auto it = _values.find(key);
  if (it != _values.end()) {
    it->second = std::move(value);
  } else {
    _values.emplace(std::string(key), std::move(value));
  }
  return Persist(key);
}

bool PrefsStore::WriteRow(std::string_view key) {
  auto it = _values.find(key);
  if (it == _values.end()) {
    // A row that no typed getter reads stays as it is until it is replaced or deleted.
    if (_raw.find(key) != _raw.end()) return true;
    Statement erase(_db, "DELETE FROM prefs WHERE key = ?1");
    if (erase) erase.BindText(1, key);
    return erase.Run() == SQLITE_DONE;
  }
  const Value& value = it->second;
  Statement insert(_db, "INSERT OR REPLACE INTO prefs(key, kind, value) VALUES(?1, ?2, ?3)");
  if (insert) {
    insert.BindText(1, key);
    sqlite3_bind_int(insert.get(), 2, static_cast<int>(value.index()));
    if (const int* i = std::get_if<int>(&value)) {
      sqlite3_bind_int64(insert.get(), 3, *i);
    } else if (const float* f = std::get_if<float>(&value)) {
      sqlite3_bind_double(insert.get(), 3, *f);
    } else {
      insert.BindText(3, std::get<std::string>(value));
    }
  }
  return insert.Run() == SQLITE_DONE;
}

bool PrefsStore::Persist(std::string_view key) {
  if (!_db && _file.empty()) return true;  // a store that lives in memory by design
  // Kept until it reaches the file, so that a write the disk refused is made when it takes
  // writes again.
  _unwritten.emplace(key);
  if (!_db) return Reconnect(false);
  const bool written = Flush() || (!_unwrittenDeleteAll && !_unwritten.contains(key));
  if (!written)
    spdlog::error("Preferences: cannot store \"{}\": {}", CutForLog(key), _lastWriteError);
  return written;
}

bool PrefsStore::Flush() {
  int failed = SQLITE_OK;
  auto note = [&] {
    if (failed == SQLITE_OK) failed = sqlite3_errcode(_db), _lastWriteError = sqlite3_errmsg(_db);
  };
  if (_unwrittenDeleteAll) {
    if (Exec("DELETE FROM prefs"))
      _unwrittenDeleteAll = false;
    else
      note();
  }
  for (auto next = _unwritten.begin(); next != _unwritten.end();) {
    if (WriteRow(*next)) {
      next = _unwritten.erase(next);
    } else {
      note();
      ++next;
    }
  }
  if (failed == SQLITE_OK) {
    _lastWriteError.clear();
    return true;
  }
  if (failed == SQLITE_IOERR || failed == SQLITE_FULL || failed == SQLITE_CANTOPEN) {
    _lastWriteError = DiskReason(_lastWriteError);
    NoticeNoSaving(_notices, _lastWriteError);
  }
  return false;
}

bool PrefsStore::DeleteKey(std::string_view key) {
  auto it = _values.find(key);
  if (it != _values.end()) _values.erase(it);
  if (auto raw = _raw.find(key); raw != _raw.end()) _raw.erase(raw);
  return Persist(key);
}

bool PrefsStore::DeleteAll() {
  _values.clear();
  _raw.clear();
  if (!_db && _file.empty()) return true;
  if (_db && Exec("DELETE FROM prefs")) {
    _unwritten.clear();
    return true;
  }
  _unwrittenDeleteAll = true;
  _unwritten.clear();
  return !_db && Reconnect(false);
}

bool PrefsStore::Save() {
  if (!_db && !_file.empty() && !Reconnect(true)) return false;
  if (_db && !Flush()) return false;
  return Exec("PRAGMA wal_checkpoint(TRUNCATE)");
}

bool PrefsStore::Exec(const char* sql) {
  if (!_db) return true;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
    spdlog::error("Preferences: {} failed: {}", sql, sqlite3_errmsg(_db));
    return false;
  }
  return true;
}
