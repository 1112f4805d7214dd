#include <emscripten.h>

#include <system_error>

#include "platform/audio/page_files.h"

namespace platform {
namespace {

// The page's answer (velmora-page.js): 1 while the file downloads, 2 once it is written, 3
// when it cannot be had.
// clang-format off
EM_JS(int, web_fetch_file, (const char* file), {
  return Module.velmoraFetch ? Module.velmoraFetch(UTF8ToString(file)) : 3;
});
// clang-format on

}  // namespace

bool PageFileArriving(const std::filesystem::path& file) {
  std::error_code ec;
  if (std::filesystem::exists(file, ec)) return false;
  return web_fetch_file(file.c_str()) == 1;
}

}  // namespace platform
