/*
 * Builds the platform's shared services, either wholly in memory or on a data folder, and calls
 * the console's RegisterHelp in both cases.
 */
#include "platform/platform_context.h"

#include <ctime>

namespace {

std::int64_t SystemNow() {
  return static_cast<std::int64_t>(std::time(nullptr));
}

}  // namespace

PlatformContext::PlatformContext() : _prefs(PrefsStore::InMemory()), _clock(SystemNow) {
  _console.RegisterHelp();
}

PlatformContext::PlatformContext(std::filesystem::path dataDir, Settings settings)
    : _settings(std::move(settings)),
      _dataDir(std::move(dataDir)),
      _prefs(PrefsStore::Open(_dataDir / kPrefsFileName, &_notices)),
      _clock(SystemNow) {
  _console.RegisterHelp();
}

void PlatformContext::UsePrefs(std::unique_ptr<PrefsStore> store) {
  // A null store becomes an in-memory one, because Prefs() dereferences the pointer.
  _prefs = store ? std::move(store) : PrefsStore::InMemory();
}
