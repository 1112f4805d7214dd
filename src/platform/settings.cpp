/*
 * Keeps settings as key and text pairs, read from a TOML file, overlaid by environment variables
 * and written back on request. Load parses the whole file first and goes line by line only after a
 * parse error; both ways fill the same _values map. Lookups ask the environment first and _values
 * second, and the listing and log output build on those lookups. Save reads _values alone, which
 * keeps overrides out of the file.
 */
#include "platform/settings.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <toml++/toml.h>

#include "platform/paths.h"

#include "platform/log.h"

namespace fs = std::filesystem;

namespace {

// A variable that is set but empty yields an empty string, not nullopt, so it still overrides the
// file's value.
std::optional<std::string> ProcessEnv(const std::string& name) {
  const char* value = std::getenv(name.c_str());
  if (!value) return std::nullopt;
  return std::string(value);
}

// A TOML value as settings text; tables and arrays have none.
std::optional<std::string> AsText(const toml::node& node) {
  if (auto s = node.value<std::string>(); s && node.is_string()) return *s;
  if (node.is_integer()) return std::to_string(node.as_integer()->get());
  if (node.is_boolean()) return node.as_boolean()->get() ? "true" : "false";
  if (node.is_floating_point()) {
    std::ostringstream out;
    out << node.as_floating_point()->get();
    return out.str();
  }
  // Dates and times end here as well, so a key holding one is skipped.
  return std::nullopt;
}

// write() may take only part of the data: if it accepts 600 of 1000 bytes, the next pass sends the
// other 400. A call interrupted by a signal is simply repeated. On false, errno still holds the
// cause, which Save reports.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Takes the top-level values of `table`; tables and arrays are not settings.
void TakeValues(const toml::table& table, std::map<std::string, std::string, std::less<>>& values) {
  for (const auto& [key, node] : table) {
    // A later value replaces an earlier one. TOML rejects a duplicate key in a whole file, but in
    // the line-by-line reading each line parses alone, so the last one wins.
    if (auto text = AsText(node)) values[std::string(key.str())] = *text;
  }
}

// A file that does not parse as a whole, read one `key = value` line at a time. A line that does
// not parse on its own is named by its number and, when it has one, its key. Lines after a table
// header belong to that table, which settings never read.
void SalvageLines(const std::string& text, std::map<std::string, std::string, std::less<>>& values,
                  std::vector<std::string>& bad) {
  std::istringstream in(text);
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const auto start = line.find_first_not_of(" \t\r");
    if (start == std::string::npos || line[start] == '#') continue;
    if (line[start] == '[') return;
    try {
      TakeValues(toml::parse(line), values);
      continue;
    } catch (const toml::parse_error&) {
    }
    std::string name = "line " + std::to_string(number);
    const auto keyEnd = line.find_first_of(" \t=", start);
    // Without a blank or "=" after the first word there is no telling key from value, so the key
    // stays empty and the line is named by number only.
    const std::string key = line.substr(start, keyEnd == std::string::npos ? 0 : keyEnd - start);
    const bool bare = !key.empty() && std::all_of(key.begin(), key.end(), [](unsigned char c) {
      return std::isalnum(c) || c == '_' || c == '-';
    });
    if (bare) name += " (" + key + ")";
    bad.push_back(name);
  }
}

}  // namespace

Settings Settings::Load(const fs::path& file, std::string* error, const EnvLookup& env) {
  Settings settings;
  std::error_code ec;
  if (!file.empty() && fs::exists(file, ec)) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream content;
    content << in.rdbuf();
    const std::string text = content.str();
    try {
      // The parse throws before TakeValues runs, so the salvage below starts with an empty map.
      TakeValues(toml::parse(text, file.string()), settings._values);
    } catch (const toml::parse_error& e) {
      std::vector<std::string> bad;
      SalvageLines(text, settings._values, bad);
      // Place and kind of the syntax error and the keys that did not read only: the
      // offending line may hold a secret, so it is not quoted.
      if (error) {
        const auto& where = e.source().begin;
        std::string names;
        for (const std::string& n : bad) names += (names.empty() ? "" : ", ") + n;
        *error = file.string() + ":" + std::to_string(where.line) + ":" +
                 std::to_string(where.column) + ": " + std::string(e.description()) +
                 "; not read: " + CutForLog(names.empty() ? "none" : names) +
                 "; the settings that read are used";
      }
    }
  }
  // Load always leaves a lookup in place; only a default-constructed Settings has an empty _env,
  // which FromEnv checks before calling it.
  settings._env = env ? env : EnvLookup(ProcessEnv);
  return settings;
}

std::optional<std::string> Settings::FromEnv(std::string_view key) const {
  if (!_env) return std::nullopt;
  return _env(EnvName(key));
}

std::optional<std::string> Settings::Get(std::string_view key) const {
  if (auto value = FromEnv(key)) return value;
  auto it = _values.find(key);
  if (it == _values.end()) return std::nullopt;
  return it->second;
}

std::string Settings::GetOr(std::string_view key, std::string_view fallback) const {
  auto value = Get(key);
  return value ? *value : std::string(fallback);
}

// Changes memory only; the file stays as it is until Save is called.
void Settings::Set(std::string_view key, std::string value) {
  _values[std::string(key)] = std::move(value);
}

std::vector<std::string> Settings::Keys() const {
  std::vector<std::string> keys;
  for (const auto& [key, value] : _values) keys.push_back(key);
  // The lookup works by name and cannot list variables, so an override for a key that is neither
  // in the file nor known works in Get but does not appear here.
  for (const auto& key : KnownKeys()) {
    if (!_values.contains(key) && FromEnv(key)) keys.push_back(key);
  }
  // The map's keys are already in order, but those found through the environment were appended
  // after them.
  std::sort(keys.begin(), keys.end());
  return keys;
}

std::optional<std::string> Settings::Save(const fs::path& file) const {
  std::error_code ec;
  fs::path dir = file.parent_path();
  if (!dir.empty() && !fs::exists(dir, ec)) {
    fs::create_directories(dir, ec);
    if (ec) return "cannot create " + dir.string() + ": " + ec.message();
    // Reached only for a folder created just now; an existing one keeps its mode.
    fs::permissions(dir, fs::perms::owner_all, fs::perm_options::replace, ec);
  }
  toml::table table;
  // Every value is written as a TOML string: 204 read as an integer is saved as a quoted "204",
  // and AsText gives the same text on the next Load.
  for (const auto& [key, value] : _values) table.insert_or_assign(key, value);
  std::ostringstream text;
  text << table << '\n';

  // Written beside the target and renamed over it, so a reader never sees half
  // a file; the mode is set at creation, so the secrets are never readable by
  // others, not even for a moment.
  fs::path temp = file;
  // The process id keeps two processes that save at once from writing to the same temporary file.
  temp += ".tmp-" + std::to_string(getpid());
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return "cannot write " + temp.string() + ": " + std::strerror(errno);
  // The mode given to open() counts only when the file is created, so fchmod also covers a
  // leftover file of that name. fsync comes before the rename so that the new name does not point
  // at data still waiting to be written.
  bool ok = ::fchmod(fd, 0600) == 0 && WriteAll(fd, text.str()) && ::fsync(fd) == 0;
  // Saved here because close() may overwrite errno before the message is built.
  int savedErrno = errno;
  ::close(fd);
  if (!ok) {
    fs::remove(temp, ec);
    return "cannot write " + temp.string() + ": " + std::strerror(savedErrno);
  }
  fs::rename(temp, file, ec);
  if (ec) {
    fs::remove(temp, ec);
    return "cannot replace " + file.string() + ": " + ec.message();
  }
  return std::nullopt;
}

std::string Settings::Redacted(std::string_view key) const {
  auto value = Get(key);
  // Tests only whether a value exists, so an empty secret also shows as "<set>".
  if (IsSecret(key)) return value ? "<set>" : "<unset>";
  return value ? *value : "<unset>";
}

std::string Settings::Describe() const {
  std::string text;
  for (const auto& key : Keys()) {
    if (!text.empty()) text += '\n';
    text += key + " = " + Redacted(key);
  }
  return text;
}

// Works on a lower-cased copy, so "Bot_Token" counts too. The chat id is compared by name because
// none of the patterns match it; "analytics_key" is caught by its "_key" ending, while "keyboard"
// is not secret.
bool Settings::IsSecret(std::string_view key) {
  std::string lower(key);
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  auto has = [&lower](std::string_view part) { return lower.find(part) != std::string::npos; };
  return lower == SettingKeys::kTelegramChatId || has("token") || has("secret") ||
         has("password") || (lower.size() >= 4 && lower.ends_with("_key")) || lower == "key";
}

const std::vector<std::string>& Settings::KnownKeys() {
  static const std::vector<std::string> keys = {
      std::string(SettingKeys::kEnginePath),         std::string(SettingKeys::kAnalyticsKey),
      std::string(SettingKeys::kTelegramChatId),     std::string(SettingKeys::kTelegramToken),
      std::string(SettingKeys::kPackageId),          std::string(SettingKeys::kConnectivityUrl),
      std::string(SettingKeys::kConnectivityStatus), std::string(SettingKeys::kConnectivityBody),
      std::string(SettingKeys::kStoreUrl),           std::string(SettingKeys::kAnalyticsUrl),
      std::string(SettingKeys::kCrashUrl),           std::string(SettingKeys::kTelegramApiUrl),
  };
  return keys;
}

// "engine_path" becomes "VELMORA_ENGINE_PATH". The cast to unsigned char is needed because toupper
// is undefined for negative char values.
std::string Settings::EnvName(std::string_view key) {
  std::string name = "VELMORA_";
  for (char c : key) name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return name;
}

fs::path DefaultConfigFile() {
  return DefaultConfigDir() / "config.toml";
}
