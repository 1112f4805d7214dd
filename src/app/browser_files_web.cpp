/*
 * Carries files between the page and the module's own file system. A pick waits in a map under a
 * number while the browser's dialog is open. The page answers with that number and a path, and the
 * waiting callback is posted to its frame loop instead of running inside the browser's event. On
 * the way out, each file of the download folder becomes a blob behind a temporary link that is
 * clicked and removed.
 */
#include <emscripten.h>

#include <map>
#include <system_error>

#include <spdlog/spdlog.h>

#include "app/browser_files.h"
#include "platform/frame_loop.h"

namespace {

constexpr const char* kUploads = "/uploads";
constexpr const char* kDownloads = "/downloads";

// The loop is held by bare pointer, so it has to outlive the open dialog.
struct Pick {
  platform::FrameLoop* loop;
  std::function<void(std::optional<std::filesystem::path>)> done;
};
std::map<int, Pick>& Picks() {
  static std::map<int, Pick> picks;
  return picks;
}
int gNextPick = 1;

// clang-format off
EM_JS(void, web_pick_file, (int token, const char* accept, const char* folder), {
  const input = document.getElementById("files");
  const dir = UTF8ToString(folder);
  input.accept = UTF8ToString(accept);
  input.value = "";
  const answer = function(path) {
    input.onchange = null;
    input.oncancel = null;
    // The length counts UTF-8 bytes plus the closing zero. The buffer lives only for the call, so
    // the receiver must copy the path before it returns.
    const size = lengthBytesUTF8(path) + 1;
    const text = _malloc(size);
    stringToUTF8(path, text, size);
    _velmora_file_picked(token, text);
    _free(text);
  };
  input.oncancel = function() { answer(""); };
  input.onchange = function() {
    const file = input.files && input.files[0];
    if (!file) { answer(""); return; }
    file.arrayBuffer().then(function(bytes) {
      // Only the file's own name, so a name cannot reach outside the folder.
      let name = file.name.split("/").join("_").split(String.fromCharCode(92)).join("_");
      // An empty name becomes "_", and ".." becomes "_..".
      if (name.startsWith(".") || !name) name = "_" + name;
      // mkdir throws when an earlier pick already made the folder, which is fine here.
      try { FS.mkdir(dir); } catch (e) {}
      FS.writeFile(dir + "/" + name, new Uint8Array(bytes));
      answer(dir + "/" + name);
    }, function(e) { console.error("velmora: the file could not be read: " + e); answer(""); });
  };
  input.click();
});

EM_JS(void, web_offer_downloads, (const char* folder), {
  const dir = UTF8ToString(folder);
  let names = [];
  try { names = FS.readdir(dir).filter(function(n) { return n !== "." && n !== ".."; }); } catch (e) { return; }
  names.forEach(function(name) {
    const path = dir + "/" + name;
    const blob = new Blob([FS.readFile(path)], {type: "application/octet-stream"});
    const link = document.createElement("a");
    link.href = URL.createObjectURL(blob);
    link.download = name;
    document.body.appendChild(link);
    link.click();
    link.remove();
    // The browser may still be reading the blob after the click, so its URL stays valid for a
    // minute.
    setTimeout(function() { URL.revokeObjectURL(link.href); }, 60000);
    // The blob holds its own copy of the bytes, so the file can go at once.
    FS.unlink(path);
  });
});
// clang-format on

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void velmora_file_picked(int token, const char* path) {
  auto it = Picks().find(token);
  // A number that is unknown or already answered is ignored.
  if (it == Picks().end()) return;
  Pick pick = std::move(it->second);
  Picks().erase(it);
  std::optional<std::filesystem::path> chosen;
  // An empty path stands for a cancelled or failed pick and reaches the callback as nullopt.
  if (path && *path) chosen = std::filesystem::path(path);
  pick.loop->Post([done = std::move(pick.done), chosen] { done(chosen); });
}

void PickBrowserFile(const std::string& extension, platform::FrameLoop& loop,
                     std::function<void(std::optional<std::filesystem::path>)> done) {
  const int token = gNextPick++;
  Picks()[token] = Pick{&loop, std::move(done)};
  web_pick_file(token, extension.c_str(), kUploads);
}

std::filesystem::path DownloadsFolder() {
  std::error_code ec;
  std::filesystem::create_directories(kDownloads, ec);
  if (ec) spdlog::warn("downloads: {}", ec.message());
  return kDownloads;
}

void OfferDownloads() {
  web_offer_downloads(kDownloads);
}
