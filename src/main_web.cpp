// Velmora Chess in a browser: the page has mounted the data folder (kept in the browser's
// IndexedDB) and loaded it before this runs, and holds the lock that keeps a second tab out.
// The game then runs on the page's frames; every database commit is written back to the
// browser's storage on the next frame.
#include <emscripten.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string_view>

#include <SDL_mixer.h>
#include <spdlog/spdlog.h>
#include <sqlite3.h>

#include "app/game_root.h"
#include "app/player_profile.h"
#include "app/startup_loader.h"
#include "app/ui/router.h"
#include "app/window_app.h"
#include "platform/log.h"
#include "platform/paths.h"
#include "platform/platform_context.h"
#include "platform/settings.h"
#include "session/cg_chess_board_script.h"
#include "session/game_session.h"
#include "session/game_library.h"
#include "session/played_game.h"

namespace {

// Where the page mounts the browser's storage, and where it put the assets.
constexpr const char* kDataDir = "/data";
constexpr const char* kAssetsDir = "/assets";

std::atomic<bool> gCommitted{false};
GameRoot* gRoot = nullptr;

// Text handed to the page; it frees it.
char* ToPage(const std::string& text) {
  char* out = static_cast<char*>(std::malloc(text.size() + 1));
  std::memcpy(out, text.c_str(), text.size() + 1);
  return out;
}

int OnCommit(void*) {
  gCommitted = true;
  return 0;  // the commit goes ahead
}

// Every connection the game opens marks its commits, so none is left out of the storage.
int WatchCommits(sqlite3* db, char**, const sqlite3_api_routines*) {
  sqlite3_commit_hook(db, OnCommit, nullptr);
  return SQLITE_OK;
}

}  // namespace

// What the page's checks ask the game, as the script mode names it: "screen" and "popup" (their
// names), "moves" (the game's moves in coordinates), "music" (the clip the mixer plays, empty for none)
// "text:TEXT" ("yes" when a visible label shows TEXT), "square:NAME" (where the centre of
// the square, "e2", is drawn: "x y" in page pixels) and "camera" (the camera's position in
// the room, "x y z") and "profile" (the name, first-open mark and portrait size, as the script
// mode prints them).
extern "C" EMSCRIPTEN_KEEPALIVE char* velmora_query(const char* what) {
  if (!gRoot) return ToPage("");
  ui::Router& router = gRoot->Router();
  const std::string_view ask(what);
  if (ask == "screen") return ToPage(UIViewStateName(router.CurrentScreen()));
  if (ask == "popup")
    return ToPage(router.QuestionShown() ? "Warning" : PopupTypeName(router.CurrentPopup()));
  if (ask == "moves") {
    cgChessBoardScript& board = gRoot->Board();
    return ToPage(PlayedGame::Of(board).CoordinateMoves(board.AbstractBoard()));
  }
  // The mixer's own stream: a clip still downloading counts as playing for the game.
  if (ask == "music") return ToPage(Mix_PlayingMusic() ? gRoot->Sound().PlayingMusicClip() : "");
  if (ask.starts_with("square:")) {
    const int square = SquareOfName(ask.substr(7));
    if (square < 0) return ToPage("");
    const platform::Vec2 p = gRoot->SquareScreenPoint(square);
    std::ostringstream out;
    out << p.x << ' ' << p.y;
    return ToPage(out.str());
  }
  if (ask == "profile") return ToPage(gRoot->Profile().Summary());
  if (ask == "camera") {
    const platform::Vec3 p = gRoot->MainCamera().Owner().Position();
    std::ostringstream out;
    out << p.x << ' ' << p.y << ' ' << p.z;
    return ToPage(out.str());
  }
  if (ask.starts_with("text:")) {
    const std::string_view text = ask.substr(5);
    for (const ui::Widget& w : router.VisibleWidgets())
      if (w.label.find(text) != std::string::npos || w.value.find(text) != std::string::npos)
        return ToPage("yes");
    return ToPage("no");
  }
  return ToPage("");
}

// Where a widget was drawn in the last frame, "x0 y0 x1 y1" in page pixels; empty when it was
// not drawn, so a check clicks it as a player would.
extern "C" EMSCRIPTEN_KEEPALIVE char* velmora_widget(const char* id) {
  if (!gRoot) return ToPage("");
  const ui::Rect r = gRoot->Router().DrawnRect(id);
  if (r.Empty()) return ToPage("");
  std::ostringstream out;
  out << r.x0 << ' ' << r.y0 << ' ' << r.x1 << ' ' << r.y1;
  return ToPage(out.str());
}

int main() {
  setenv("VELMORA_ASSETS", kAssetsDir, 1);
  sqlite3_auto_extension(reinterpret_cast<void (*)()>(WatchCommits));
  const std::filesystem::path data = kDataDir;
  if (auto problem = CheckDataDir(data)) {
    EM_ASM({ Module.velmoraFailed(UTF8ToString($0)); }, problem->c_str());
    return 1;
  }
  LogOptions logOptions;
  logOptions.dataDir = data;
  logOptions.toStderr = true;
  if (std::string error = InitLog(logOptions); !error.empty()) spdlog::error("log: {}", error);
  std::string settingsError;
  Settings settings = Settings::Load(DefaultConfigFile(), &settingsError);
  if (!settingsError.empty()) spdlog::error("settings: {}", settingsError);
  // The page lives as long as the tab: the game is never torn down.
  auto* context = new PlatformContext(data, std::move(settings));

  GameRootOptions options;
  options.dataDir = data;
  options.stateDir = data;
  options.libraryFile = data / GameLibrary::kFileName;
  options.audioDevice = true;
  options.clock = platform::ClockMode::Real;
  auto* root = new GameRoot(*context, options);
  gRoot = root;
  new StartupLoader(root->Loop(), root->Router());
  static platform::Disposable sync = root->Loop().OnUpdate([] {
    if (gCommitted.exchange(false)) EM_ASM({ Module.velmoraSync(); });
  });
  if (RunWindowed(*root, GameWindowOptions(*root)) != 0) {
    EM_ASM({ Module.velmoraFailed("no WebGL 2 canvas could be opened"); });
    return 1;
  }
  return 0;
}
