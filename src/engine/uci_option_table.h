#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace kt {

// One option an engine announced with an "option name ... type ..." line.
struct UciOption {
  enum class Type { Check, Spin, Combo, Button, String };
  std::string name;
  Type type = Type::String;
  std::string defaultValue;
  long long min = 0;
  long long max = 0;
  std::vector<std::string> vars;
};

// A "setoption" line split into its parts; `hasValue` is false for buttons.
struct SetOptionLine {
  std::string name;
  std::string value;
  bool hasValue = false;
};

// Splits a line at runs of blanks, as UCI does.
std::vector<std::string> SplitTokens(const std::string& line);

// Reads an "option name ..." line; nullopt for any other line.
std::optional<UciOption> ParseOptionLine(const std::string& line);
// The "option name ..." line announcing `option`.
std::string FormatOptionLine(const UciOption& option);

// Reads "setoption name N [value V]"; the error text says what is wrong.
struct SetOptionResult {
  std::optional<SetOptionLine> line;
  std::string error;
};
SetOptionResult ParseSetOption(const std::string& line);

// Reads a whole decimal integer (optional sign, nothing else).
std::optional<long long> ParseInteger(const std::string& text);
// Reads "true"/"false" in any letter case.
std::optional<bool> ParseBool(const std::string& text);

// The options an engine announced, found by name regardless of case as UCI
// asks. Check returns the value to forward (normalised) or an error text.
class UciOptionTable {
 public:
  void Add(UciOption option);
  void Clear() { _options.clear(); }
  const UciOption* Find(const std::string& name) const;
  const std::vector<UciOption>& All() const { return _options; }

  struct Checked {
    std::string value;  // normalised value to forward
    std::string error;  // non-empty when the value must not be forwarded
  };
  static Checked CheckValue(const UciOption& option, const SetOptionLine& line);

 private:
  std::vector<UciOption> _options;
};

std::string ToLower(std::string text);

}  // namespace kt
