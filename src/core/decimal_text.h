// Reading a decimal number written as text ("0.25", "-3", "1e-3"): the whole text or nothing,
// independent of the locale.
#pragma once

#include <charconv>
#include <optional>
#include <string_view>
#include <system_error>

#ifdef __EMSCRIPTEN__
#include <locale>
#include <sstream>
#include <string>
#endif

template <typename T>
std::optional<T> ParseDecimal(std::string_view text) {
  T value = 0;
#ifdef __EMSCRIPTEN__
  // The browser build's C++ library reads no floating point with from_chars.
  if (text.empty() || text.front() == ' ' || text.front() == '+') return std::nullopt;
  std::istringstream in{std::string(text)};
  in.imbue(std::locale::classic());
  in >> value;
  if (in.fail() || in.peek() != std::char_traits<char>::eof()) return std::nullopt;
#else
  const char* end = text.data() + text.size();
  auto [ptr, ec] = std::from_chars(text.data(), end, value);
  if (ec != std::errc() || ptr != end) return std::nullopt;
#endif
  return value;
}
