/*
 * Turns UCI "option" and "setoption" lines into records, writes options back as lines, and checks
 * a requested value against what its option allows. Lines are cut at blanks and the pieces between
 * keywords are joined again, so names and values may hold several words. An option that was parsed
 * and added to the table is later found by name, and CheckValue then compares a parsed setoption
 * line with it. Failures are reported as nullopt or as error text.
 */
#include "engine/uci_option_table.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace kt {

std::string ToLower(std::string text) {
  // tolower is undefined for negative values, which a plain char may hold for bytes above 127,
  // hence the cast.
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::vector<std::string> SplitTokens(const std::string& line) {
  std::vector<std::string> tokens;
  size_t i = 0;
  while (i < line.size()) {
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    size_t start = i;
    while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) ++i;
    // Trailing blanks leave an empty slice at the end of the line, which must not become a token.
    if (i > start) tokens.push_back(line.substr(start, i - start));
  }
  return tokens;
}

namespace {

// Joins the tokens from `from` up to but not including `to` with single blanks, so runs of blanks
// in the line collapse. A `to` past the end is cut to the token count.
std::string Join(const std::vector<std::string>& tokens, size_t from, size_t to) {
  std::string out;
  for (size_t i = from; i < to && i < tokens.size(); ++i) {
    if (!out.empty()) out += ' ';
    out += tokens[i];
  }
  return out;
}

bool IsOptionKeyword(const std::string& token) {
  return token == "type" || token == "default" || token == "min" || token == "max" ||
         token == "var";
}

}  // namespace

std::optional<long long> ParseInteger(const std::string& text) {
  if (text.empty()) return std::nullopt;
  const char* begin = text.data();
  const char* end = text.data() + text.size();
  // from_chars reads a minus sign but no plus, so "+16" has its sign stepped over first.
  if (*begin == '+') ++begin;
  long long value = 0;
  auto [ptr, ec] = std::from_chars(begin, end, value);
  // A number too large for long long sets the error code, and "12x" stops before the "x"; both are
  // refused.
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

std::optional<bool> ParseBool(const std::string& text) {
  std::string lower = ToLower(text);
  if (lower == "true") return true;
  if (lower == "false") return false;
  return std::nullopt;
}

std::optional<UciOption> ParseOptionLine(const std::string& line) {
  std::vector<std::string> t = SplitTokens(line);
  if (t.size() < 5 || t[0] != "option" || t[1] != "name") return std::nullopt;
  size_t typeAt = std::find(t.begin() + 2, t.end(), "type") - t.begin();
  // When "type" is absent, find gives the token count, so the first test covers both a missing
  // "type" and one with nothing after it. An index of 2 means that the name is empty.
  if (typeAt + 1 >= t.size() || typeAt == 2) return std::nullopt;
  UciOption option;
  option.name = Join(t, 2, typeAt);
  const std::string& type = t[typeAt + 1];
  if (type == "check")
    option.type = UciOption::Type::Check;
  else if (type == "spin")
    option.type = UciOption::Type::Spin;
  else if (type == "combo")
    option.type = UciOption::Type::Combo;
  else if (type == "button")
    option.type = UciOption::Type::Button;
  else if (type == "string")
    option.type = UciOption::Type::String;
  else
    return std::nullopt;
  // Each pass takes one keyword and the words up to the next: in "default 16 min 1" the first pass
  // reads "16" and stops at "min". An unknown word is skipped together with what follows it, up to
  // the next keyword.
  for (size_t i = typeAt + 2; i < t.size();) {
    const std::string& key = t[i];
    size_t end = i + 1;
    while (end < t.size() && !IsOptionKeyword(t[end])) ++end;
    std::string value = Join(t, i + 1, end);
    if (key == "default") {
      // UCI spells an empty string as "<empty>"; FormatOptionLine turns it back for string
      // options.
      option.defaultValue = value == "<empty>" ? "" : value;
    } else if (key == "min") {
      // A bound that is not a whole number counts as 0.
      option.min = ParseInteger(value).value_or(0);
    } else if (key == "max") {
      option.max = ParseInteger(value).value_or(0);
    } else if (key == "var") {
      option.vars.push_back(value);
    }
    i = end;
  }
  return option;
}

std::string FormatOptionLine(const UciOption& option) {
  std::string line = "option name " + option.name + " type ";
  switch (option.type) {
    case UciOption::Type::Check:
      return line + "check default " + option.defaultValue;
    case UciOption::Type::Spin:
      return line + "spin default " + option.defaultValue + " min " + std::to_string(option.min) +
             " max " + std::to_string(option.max);
    case UciOption::Type::Combo:
      line += "combo default " + option.defaultValue;
      for (const std::string& v : option.vars) line += " var " + v;
      return line;
    case UciOption::Type::Button:
      return line + "button";
    case UciOption::Type::String:
      return line + "string default " +
             (option.defaultValue.empty() ? "<empty>" : option.defaultValue);
  }
  return line;
}

SetOptionResult ParseSetOption(const std::string& line) {
  std::vector<std::string> t = SplitTokens(line);
  if (t.size() < 3 || t[0] != "setoption" || t[1] != "name")
    return {std::nullopt, "setoption needs 'name <option>'"};
  size_t valueAt = std::find(t.begin() + 2, t.end(), "value") - t.begin();
  SetOptionLine parsed;
  // Without "value" the index is the token count, so all remaining words form the name.
  parsed.name = Join(t, 2, valueAt);
  if (parsed.name.empty()) return {std::nullopt, "setoption has an empty option name"};
  if (valueAt < t.size()) {
    parsed.hasValue = true;
    // Keep the value's own spacing: a path may hold several blanks in a row.
    size_t pos = line.find(" value ");
    // A line ending in "value" has no blank after the word, so nothing is found and the value
    // stays empty while hasValue is true.
    if (pos != std::string::npos) {
      // 7 is the length of " value " with both its blanks.
      std::string rest = line.substr(pos + 7);
      size_t a = rest.find_first_not_of(" \t");
      size_t b = rest.find_last_not_of(" \t\r\n");
      parsed.value = a == std::string::npos ? "" : rest.substr(a, b - a + 1);
    }
  }
  return {parsed, ""};
}

// A repeated name, in any letter case, replaces the earlier option in its place, so the order of
// the list is kept.
void UciOptionTable::Add(UciOption option) {
  for (UciOption& existing : _options) {
    if (ToLower(existing.name) == ToLower(option.name)) {
      existing = std::move(option);
      return;
    }
  }
  _options.push_back(std::move(option));
}

// The pointer leads into the table's own vector: a later Add or Clear may leave it dangling.
const UciOption* UciOptionTable::Find(const std::string& name) const {
  std::string wanted = ToLower(name);
  for (const UciOption& option : _options)
    if (ToLower(option.name) == wanted) return &option;
  return nullptr;
}

// Success is judged by an empty error, not by the value, since a button or an empty string option
// has an empty value too.
UciOptionTable::Checked UciOptionTable::CheckValue(const UciOption& option,
                                                   const SetOptionLine& line) {
  if (option.type == UciOption::Type::Button) {
    if (line.hasValue) return {"", "option '" + option.name + "' is a button and takes no value"};
    return {"", ""};
  }
  if (!line.hasValue) return {"", "option '" + option.name + "' needs a value"};
  switch (option.type) {
    case UciOption::Type::Check: {
      std::optional<bool> b = ParseBool(line.value);
      if (!b)
        return {"", "option '" + option.name + "' needs true or false, not '" + line.value + "'"};
      return {*b ? "true" : "false", ""};
    }
    case UciOption::Type::Spin: {
      std::optional<long long> n = ParseInteger(line.value);
      if (!n)
        return {"", "option '" + option.name + "' needs a whole number, not '" + line.value + "'"};
      // Both bounds are allowed values.
      if (*n < option.min || *n > option.max)
        return {"", "option '" + option.name + "' must be from " + std::to_string(option.min) +
                        " to " + std::to_string(option.max) + ", not " + line.value};
      // Printing the parsed number drops a plus sign and leading zeros: "+016" is forwarded as
      // "16".
      return {std::to_string(*n), ""};
    }
    case UciOption::Type::Combo: {
      // The match ignores case, but the announced spelling is what gets forwarded.
      for (const std::string& v : option.vars)
        if (ToLower(v) == ToLower(line.value)) return {v, ""};
      return {"", "option '" + option.name + "' has no choice '" + line.value + "'"};
    }
    case UciOption::Type::String:
      // UCI commands are single lines, so a line break inside the value would start a second
      // command.
      if (line.value.find_first_of("\r\n") != std::string::npos)
        return {"", "option '" + option.name + "' value holds a line break"};
      return {line.value, ""};
    case UciOption::Type::Button:
      break;
  }
  return {"", ""};
}

}  // namespace kt
