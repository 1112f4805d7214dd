// The outcome of a call that can fail: a value, or a text that says what went wrong. The one
// result type of every layer (standard library only); readers, loaders and commands return it
// instead of a bool beside an error string.
#pragma once

#include <optional>
#include <string>
#include <utility>

template <class T>
class Result {
 public:
  static Result Ok(T value) {
    Result r;
    r._value.emplace(std::move(value));
    return r;
  }
  static Result Fail(std::string error) {
    Result r;
    r._error = error.empty() ? std::string("unknown error") : std::move(error);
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
  T ValueOr(T fallback) const { return _value ? *_value : std::move(fallback); }
  // Empty when ok().
  const std::string& error() const { return _error; }

 private:
  std::optional<T> _value;
  std::string _error;
};

// For calls that give nothing back but may fail.
struct Done {};
