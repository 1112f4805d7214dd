#include "platform/prefs.h"

#include <fcntl.h>
#include <unistd.h>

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
// saved game. With the write-ahead log and synchronous=NORMAL a commit is one
// append to the WAL without an fsync, which keeps a write well inside a frame;
// a committed write survives the process being killed at any point. Save()
// checkpoints the log into the main file with a sync, which is what also
// survives a power cut; the game calls it at pause and quit.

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

struct OpenResult {
  sqlite3* db = nullptr;
  int code = SQLITE_OK;
  std::string error;
};

// Opens the database, checks that it is sound and creates the table.
OpenResult TryOpen(const std::filesystem::path& file) {
  OpenResult result;
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  auto fail = [&](int code) {
    result.code = code;
    result.error = db ? sqlite3_errmsg(db) : sqlite3_errstr(code);
    sqlite3_close_v2(db);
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
  {
    Statement check(db, "PRAGMA quick_check");
    rc = check.Run();
    if (rc != SQLITE_ROW) return fail(rc);
    auto* verdict = reinterpret_cast<const char*>(sqlite3_column_text(check.get(), 0));
    if (!verdict || std::string_view(verdict) != "ok") {
      result.code = SQLITE_CORRUPT;
      result.error = verdict ? verdict : "integrity check failed";
      sqlite3_close_v2(db);
      return result;
    }
  }
  rc = sqlite3_exec(db,
                    "PRAGMA synchronous=NORMAL;"
                    "CREATE TABLE IF NOT EXISTS prefs("
                    "key TEXT PRIMARY KEY NOT NULL, kind INTEGER NOT NULL, value)",
                    nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return fail(rc);
  {
    // A sound database of some other shape is as unusable as a damaged one.
    Statement probe(db, "SELECT key, kind, value FROM prefs LIMIT 1");
    if (!probe) return fail(sqlite3_errcode(db));
  }
  result.db = db;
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

// Takes a write lock on `file` + ".lock" for as long as the returned descriptor is open; the
// system drops it when the process ends, however it ends. Sets `inUse` when another process
// holds it.
int LockStore(const std::filesystem::path& file, bool& inUse) {
  inUse = false;
  std::filesystem::path lockFile = file;
  lockFile += ".lock";
  int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return -1;
  struct flock lock {};
  lock.l_type = F_WRLCK;
  lock.l_whence = SEEK_SET;
  if (fcntl(fd, F_SETLK, &lock) != 0) {
    inUse = errno == EACCES || errno == EAGAIN;
    ::close(fd);
    return -1;
  }
  return fd;
}

void NoticeNoSaving(const std::string& why) {
  Notices().PostOnce(NoticeKind::SavingFailed, "Your games cannot be saved: " + why);
}

}  // namespace

std::unique_ptr<PrefsStore> PrefsStore::InMemory() {
  return std::unique_ptr<PrefsStore>(new PrefsStore());
}

std::unique_ptr<PrefsStore> PrefsStore::Open(const std::filesystem::path& file) {
  std::unique_ptr<PrefsStore> store(new PrefsStore());
  store->_file = file;
  std::error_code ec;
  if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
  bool inUse = false;
  store->_lockFd = LockStore(file, inUse);
  if (inUse) {
    spdlog::error("Preferences: another running game uses {}", file.string());
    Notices().PostOnce(NoticeKind::DataFolderInUse, "Another Velmora is using this data folder");
  }

  OpenResult opened = TryOpen(file);
  if (!opened.db) {
    // Another process holding the file is no damage: leave it alone.
    if (opened.code == SQLITE_BUSY || opened.code == SQLITE_LOCKED) {
      spdlog::error("Preferences: {} is in use ({}); this run keeps its settings in memory",
                    file.string(), opened.error);
      NoticeNoSaving("the data folder is in use");
      return store;
    }
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) {
      spdlog::error("Preferences: cannot create {} ({}); settings last only this run",
                    file.string(), opened.error);
      NoticeNoSaving(opened.error);
      return store;
    }
    store->_movedAside = MoveAside(file);
    if (store->_movedAside.empty()) {
      spdlog::error("Preferences: cannot open {} ({}) and cannot move it aside", file.string(),
                    opened.error);
    } else {
      spdlog::error("Preferences: cannot open {} ({}); moved it to {} and started afresh",
                    file.string(), opened.error, store->_movedAside.string());
      opened = TryOpen(file);
    }
    if (!opened.db) {
      spdlog::error(
          "Preferences: no store file could be made at {} ({}); settings last only "
          "this run",
          file.string(), opened.error);
      NoticeNoSaving(opened.error);
      return store;
    }
  }
  store->_db = opened.db;

  Statement select(store->_db, "SELECT key, kind, value FROM prefs");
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
      store->_raw.emplace(key, std::string(bytes ? bytes : "", sqlite3_column_bytes(row, 2)));
      spdlog::warn("Preferences: \"{}\" is stored with kind {} but holds a value of another type",
                   CutForLog(key), kind);
      continue;
    }
    switch (kind) {
      case kIntKind: {
        sqlite3_int64 v = sqlite3_column_int64(row, 2);
        if (v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max())
          store->_values.emplace(std::move(key), static_cast<int>(v));
        else
          store->_raw.emplace(std::move(key), std::to_string(v));
        break;
      }
      case kFloatKind:
        store->_values.emplace(std::move(key), static_cast<float>(sqlite3_column_double(row, 2)));
        break;
      case kStringKind: {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(row, 2));
        store->_values.emplace(std::move(key),
                               std::string(text ? text : "", sqlite3_column_bytes(row, 2)));
        break;
      }
      default:
        spdlog::warn("Preferences: ignoring key \"{}\" of unknown kind", CutForLog(key));
    }
  }
  return store;
}

PrefsStore::~PrefsStore() {
  if (_db) sqlite3_close_v2(_db);
  if (_lockFd >= 0) ::close(_lockFd);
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
  bool ok = true;
  if (_db) {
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
    if (insert.Run() != SQLITE_DONE) {
      _lastWriteError = sqlite3_errmsg(_db);
      spdlog::error("Preferences: cannot store \"{}\": {}", CutForLog(key), _lastWriteError);
      ok = false;
    } else {
      _lastWriteError.clear();
    }
  }
  auto it = _values.find(key);
  if (it != _values.end()) {
    it->second = std::move(value);
  } else {
    _values.emplace(std::string(key), std::move(value));
  }
  return ok;
}

bool PrefsStore::DeleteKey(std::string_view key) {
  auto it = _values.find(key);
  if (it != _values.end()) _values.erase(it);
  if (auto raw = _raw.find(key); raw != _raw.end()) _raw.erase(raw);
  if (!_db) return true;
  Statement erase(_db, "DELETE FROM prefs WHERE key = ?1");
  if (erase) erase.BindText(1, key);
  if (erase.Run() != SQLITE_DONE) {
    spdlog::error("Preferences: cannot delete \"{}\": {}", key, sqlite3_errmsg(_db));
    return false;
  }
  return true;
}

bool PrefsStore::DeleteAll() {
  _values.clear();
  _raw.clear();
  return Exec("DELETE FROM prefs");
}

bool PrefsStore::Save() {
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

namespace {
std::unique_ptr<PrefsStore>& CurrentStore() {
  static std::unique_ptr<PrefsStore> store = PrefsStore::InMemory();
  return store;
}
}  // namespace

PrefsStore& Prefs() {
  return *CurrentStore();
}

std::unique_ptr<PrefsStore> InstallPrefs(std::unique_ptr<PrefsStore> store) {
  if (!store) store = PrefsStore::InMemory();
  return std::exchange(CurrentStore(), std::move(store));
}
