#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Release settings: values that come with the installation, not with the code
// (engine path, analytics key, chat id and bot token of the log upload, service
// addresses). Read from a TOML file of plain `key = value` lines; an
// environment variable VELMORA_<KEY> (key upper-cased) overrides any key, also
// keys the file does not have. Overrides are never written back by Save().
//
// Secret values are never logged: print settings only through Redacted() or
// Describe().
class Settings {
 public:
  // Looks up an environment variable; the default reads the process environment.
  using EnvLookup = std::function<std::optional<std::string>(const std::string& name)>;

  // Reads `file` (a missing file is no error); the environment overrides come
  // from `env` (default: the process environment). A file that does not parse
  // as a whole is read line by line, so one bad line costs that setting only;
  // `error` (when given) then receives where and what is wrong and the keys
  // or line numbers that did not read (never a value; the game never writes the
  // file, so the original stays as it is). Tables and arrays are no settings.
  // A default-constructed Settings has no environment overrides.
  static Settings Load(const std::filesystem::path& file, std::string* error = nullptr,
                       const EnvLookup& env = {});

  std::optional<std::string> Get(std::string_view key) const;
  std::string GetOr(std::string_view key, std::string_view fallback = "") const;
  bool Has(std::string_view key) const { return Get(key).has_value(); }
  // Sets the file's value; an environment override still wins in Get.
  void Set(std::string_view key, std::string value);
  // The file's keys and the known keys that the environment sets, sorted.
  std::vector<std::string> Keys() const;

  // Writes the settings as TOML to `file`, creating its folder (0700) and the
  // file with mode 0600; an existing file is replaced atomically and ends up
  // 0600 too. Returns an error text, or nullopt on success.
  std::optional<std::string> Save(const std::filesystem::path& file) const;

  // The value fit for a log: secrets as "<set>" (or "<unset>"), others as they are.
  std::string Redacted(std::string_view key) const;
  // "key = value" lines of every setting, secrets redacted.
  std::string Describe() const;

  // analytics_key, telegram_chat_id, telegram_token, and any key whose name
  // contains "token", "secret", "password" or ends in "_key".
  static bool IsSecret(std::string_view key);
  // The keys every installation knows (listed by Keys() when only the
  // environment sets them).
  static const std::vector<std::string>& KnownKeys();
  // "VELMORA_" + upper-cased key.
  static std::string EnvName(std::string_view key);

 private:
  std::optional<std::string> FromEnv(std::string_view key) const;

  std::map<std::string, std::string, std::less<>> _values;
  EnvLookup _env;
};

// config.toml in DefaultConfigDir() (platform/paths.h).
std::filesystem::path DefaultConfigFile();

// Well-known keys.
namespace SettingKeys {
inline constexpr std::string_view kEnginePath = "engine_path";
inline constexpr std::string_view kAnalyticsKey = "analytics_key";
inline constexpr std::string_view kTelegramChatId = "telegram_chat_id";
inline constexpr std::string_view kTelegramToken = "telegram_token";
inline constexpr std::string_view kPackageId = "package_id";
// Service addresses; a service whose address is empty makes no request.
inline constexpr std::string_view kConnectivityUrl = "connectivity_url";
// The answer that proves the connectivity page came from the real server (default 204, no body).
inline constexpr std::string_view kConnectivityStatus = "connectivity_status";
inline constexpr std::string_view kConnectivityBody = "connectivity_body";
// The store page is store_url followed by package_id.
inline constexpr std::string_view kStoreUrl = "store_url";
inline constexpr std::string_view kAnalyticsUrl = "analytics_url";
inline constexpr std::string_view kCrashUrl = "crash_url";
// The bot API's base address (default the public one).
inline constexpr std::string_view kTelegramApiUrl = "telegram_api_url";
}  // namespace SettingKeys
