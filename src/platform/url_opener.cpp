/*
 * Hands an address to window.open in an Emscripten build and to an xdg-open child process
 * elsewhere, after IsOpenableUrl() has accepted it.
 */
#include "platform/url_opener.h"

#include <cstdlib>
#include <string_view>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <spawn.h>
#include <sys/wait.h>
#endif

#include <spdlog/spdlog.h>

extern char** environ;

bool IsOpenableUrl(const std::string& url) {
  const std::string_view u(url);
  if (!u.starts_with("http://") && !u.starts_with("https://") && !u.starts_with("file://"))
    return false;
  // Read as unsigned because UTF-8 bytes from 0x80 up would be negative in a signed char and count
  // as control characters.
  for (unsigned char c : u)
    if (c < 0x20 || c == 0x7f) return false;
  return true;
}

bool DesktopUrlOpener::Open(const std::string& url) {
  if (!IsOpenableUrl(url)) {
    spdlog::warn("url opener: refused an address that is not http, https or file");
    return false;
  }
  if (const char* test = std::getenv("VELMORA_TEST"); test && std::string_view(test) == "1") {
    spdlog::info("url opener: not opened under the test runner");
    return false;
  }
#ifdef __EMSCRIPTEN__
  // A new tab that cannot reach back into the game's page.
  EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, url.c_str());
  return true;
#else
  pid_t pid = 0;
  std::string program = "xdg-open";
  char* argv[] = {program.data(), const_cast<char*>(url.c_str()), nullptr};
  // Returns an error number rather than -1, hence the test against 0.
  if (posix_spawnp(&pid, "xdg-open", nullptr, nullptr, argv, environ) != 0) {
    spdlog::warn("url opener: xdg-open could not be started");
    return false;
  }
  // xdg-open hands the address over and ends quickly; it is reaped so no zombie stays.
  int status = 0;
  // Blocks until the child exits. WEXITSTATUS has meaning only after WIFEXITED, so the order of
  // these tests matters.
  if (waitpid(pid, &status, 0) < 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    spdlog::warn("url opener: xdg-open failed");
    return false;
  }
  return true;
#endif
}
