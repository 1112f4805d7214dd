// A prepared SQLite statement that finalises itself. Every value is bound, never spliced into
// the SQL text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include <sqlite3.h>

namespace platform {

// Wraps one statement for its whole life; it must be destroyed before its database is closed.
// Parameter indexes start at 1, column indexes at 0.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, const std::string& sql) {
    // A failed prepare leaves null, which callers see as false from operator bool and as
    // SQLITE_ERROR from Step.
    if (sqlite3_prepare_v2(db, sql.c_str(), -1, &_stmt, nullptr) != SQLITE_OK) _stmt = nullptr;
  }
  ~SqliteStatement() { sqlite3_finalize(_stmt); }
  // A copy would finalise the same statement twice.
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  explicit operator bool() const { return _stmt != nullptr; }
  void Text(int index, std::string_view text) {
    // SQLITE_TRANSIENT makes SQLite copy the text, so the caller's buffer may go away before Step.
    sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  }
  void Int(int index, std::int64_t value) { sqlite3_bind_int64(_stmt, index, value); }
  void Real(int index, double value) { sqlite3_bind_double(_stmt, index, value); }
  int Step() { return _stmt ? sqlite3_step(_stmt) : SQLITE_ERROR; }
  // Ready to run again with new values.
  void Reset() { sqlite3_reset(_stmt); }
  std::string ColumnText(int column) const {
    auto* text = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, column));
    // NULL becomes an empty string; the byte count keeps text with embedded zero bytes whole.
    return text ? std::string(text, static_cast<size_t>(sqlite3_column_bytes(_stmt, column)))
                : std::string();
  }
  std::int64_t ColumnInt(int column) const { return sqlite3_column_int64(_stmt, column); }
  double ColumnReal(int column) const { return sqlite3_column_double(_stmt, column); }

 private:
  sqlite3_stmt* _stmt = nullptr;
};

}  // namespace platform
