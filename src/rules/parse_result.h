#pragma once

#include <optional>
#include <string>
#include <utility>

// The outcome of reading outside text (FEN, coordinate move, SAN, PGN): a value, or an error
// that says what is wrong. Readers never throw.
template <typename T>
class cgParseResult {
 public:
  static cgParseResult Ok(T value) {
    cgParseResult r;
    r._value.emplace(std::move(value));
    return r;
  }
  static cgParseResult Fail(std::string error) {
    cgParseResult r;
    r._error = std::move(error);
    return r;
  }

  bool ok() const { return _value.has_value(); }
  explicit operator bool() const { return ok(); }
  T& value() { return *_value; }
  const T& value() const { return *_value; }
  T& operator*() { return *_value; }
  const T& operator*() const { return *_value; }
  T* operator->() { return &*_value; }
  const T* operator->() const { return &*_value; }
  // Empty when ok().
  const std::string& error() const { return _error; }

 private:
  std::optional<T> _value;
  std::string _error;
};
