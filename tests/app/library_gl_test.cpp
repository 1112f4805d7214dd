// The move list and the library in a real window: a click on white's or black's move of a pair
// reviews that very move, and a library row shows the opponent's portrait from the catalogue.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <set>
#include <sstream>

#include "app/game_root.h"
#include "app/keyboard_play.h"
#include "app/play_actions.h"
#include "app/script_runner.h"
#include "app/ui/theme.h"
#include "app/window_app.h"
#include "opponents/opponents_scroller.h"
#include "platform/prefs.h"
#include "platform/render/mesh_data.h"
#include "session/game_library.h"

namespace {

class LibraryGl : public ::testing::Test {
 protected:
  void SetUp() override {
    platform.Prefs().SetInt("Tutorial", 1);
    platform.Prefs().SetInt("FirstOpen", 1);
    GameRootOptions options;
    options.clock = platform::ClockMode::Virtual;
    options.startEngine = false;
    root = std::make_unique<GameRoot>(platform, options);
    windowOptions.width = 1600;
    windowOptions.height = 900;
    windowOptions.drawUi = [this] { root->DrawScreens(); };
  }
  int Run(const std::string& script, const std::function<void(IWindowDriver&)>& then) {
    std::ostringstream out;
    const int status = RunWindowed(*root, windowOptions, [&](IWindowDriver& window) {
      ScriptRunner runner(*root, &window, out);
      auto parsed = ScriptRunner::Parse(script);
      EXPECT_TRUE(parsed) << parsed.error();
      const int result = parsed ? runner.Run(*parsed) : 2;
      if (result == 0) then(window);
      return result;
    });
    EXPECT_EQ(status, 0) << out.str();
    return status;
  }
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
  WindowAppOptions windowOptions;
};

TEST_F(LibraryGl, EachMoveOfAPairIsClickedOnItsOwn) {
  play::NewGameChoice choice;
  choice.playerVsPlayer = true;
  play::StartGame(*root, choice);
  root->Loop().RunFor(0.5);
  auto square = [](const char* s) { return ('8' - s[1]) * 8 + (s[0] - 'a'); };
  for (const char* m : {"f2f3", "e7e5", "g2g4", "d8h4"}) {
    ASSERT_TRUE(root->Keyboard().PlaySquares(square(m), square(m + 2))) << m;
    root->Loop().RunFor(0.2);
  }
  auto shownPlies = [this] { return root->Board().AbstractBoard().moves.size(); };
  std::size_t black = 0, white = 0;
  Run("wait 3\nexpect screen GameOver\npress GameOver/ReviewGame\nexpect screen ReviewBoard\n",
      [&](IWindowDriver& window) {
        const ui::Rect list = root->Router().DrawnRect("ReviewBoard/MoveList");
        ASSERT_FALSE(list.Empty());
        auto click = [&](float x, float y) {
          EXPECT_EQ(window.Click(x, y).error(), "");
          for (int i = 0; i < 3; ++i) window.RenderFrame();
          return shownPlies();
        };
        // Down the right half of the list until the first row's black move (1... e5) is hit,
        // then white's move (1. f3) beside it.
        const float blackX = list.x0 + (list.x1 - list.x0) * 0.8f;
        const float whiteX = list.x0 + (list.x1 - list.x0) * 0.42f;
        for (float y = list.y0 + 3; y < list.y0 + 60 && black != 2; y += 3) {
          black = click(blackX, y);
          if (black == 2) white = click(whiteX, y);
        }
      });
  EXPECT_EQ(black, 2u) << "1... e5 reviewed";
  EXPECT_EQ(white, 1u) << "1. f3 reviewed";
}

TEST_F(LibraryGl, ARowShowsTheOpponentsPortrait) {
  ASSERT_GT(root->Gallery().CountOpponents(), 0);
  const std::string name = root->Gallery().Cards().front().Data->Name;
  LibraryGame game = LibraryGameFromPgn(
      "[White \"Me\"]\n[Black \"" + name + "\"]\n[Result \"*\"]\n\n1. e4 *\n", "Me");
  game.opponent = name;
  ASSERT_TRUE(root->Library().Add(game));
  const auto shot = std::filesystem::temp_directory_path() /
                    ("velmora_library_" + std::to_string(::getpid()) + ".png");
  ui::Rect rows;
  Run("wait 2\npress Menu/_library\nexpect screen Library\nwait 1\nscreenshot " + shot.string() +
          "\n",
      [&](IWindowDriver&) { rows = root->Router().DrawnRect("Library/Games"); });
  ASSERT_FALSE(rows.Empty());
  const platform::Image image = platform::LoadImage(shot.string()).ValueOr({});
  ASSERT_FALSE(image.Empty());
  // The portrait stands at the start of the first row: many colours, where a missing picture
  // would leave one flat square.
  std::set<int> colours;
  const int x0 = static_cast<int>(rows.x0), y0 = static_cast<int>(rows.y0);
  for (int y = y0; y < std::min(image.height, y0 + 60); ++y)
    for (int x = x0; x < std::min(image.width, x0 + 60); ++x) {
      const std::uint8_t* p = image.At(x, y);
      colours.insert((p[0] / 16) << 8 | (p[1] / 16) << 4 | (p[2] / 16));
    }
  EXPECT_GT(colours.size(), 40u) << "no portrait in the row";
  if (!std::getenv("VELMORA_KEEP_SHOTS")) std::filesystem::remove(shot);
}

// A game of the library is set up on the 3D board as its review steps: the picture of its last
// position and of its start differ where the pieces stand.
TEST_F(LibraryGl, ALibraryReviewMovesThePiecesOnTheBoard) {
  ASSERT_EQ(
      root->Library()
          .ImportPgnText("[Result \"*\"]\n\n1. e4 d5 2. exd5 Qxd5 3. Nc3 Qa5 4. d4 Nf6 *\n", "Me")
          .imported,
      1);
  const auto dir = std::filesystem::temp_directory_path();
  const auto last = dir / ("velmora_libreview_last_" + std::to_string(::getpid()) + ".png");
  const auto start = dir / ("velmora_libreview_start_" + std::to_string(::getpid()) + ".png");
  Run("wait 2\npress Menu/_library\nset Library/Games 0\npress Library/Open\n"
      "expect screen GameReview\nwait 2\nscreenshot " +
          last.string() + "\nset GameReview/Move 0\nwait 1\nscreenshot " + start.string() + "\n",
      [](IWindowDriver&) {});
  const platform::Image a = platform::LoadImage(last.string()).ValueOr({});
  const platform::Image b = platform::LoadImage(start.string()).ValueOr({});
  ASSERT_FALSE(a.Empty() || b.Empty());
  ASSERT_EQ(a.width, b.width);
  // Right of the review's panel, where the board stands.
  int changed = 0;
  for (int y = a.height / 5; y < a.height; ++y)
    for (int x = a.width * 3 / 10; x < a.width * 85 / 100; ++x) {
      const std::uint8_t* p = a.At(x, y);
      const std::uint8_t* q = b.At(x, y);
      changed += std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 60;
    }
  EXPECT_GT(changed, 2000) << "the board did not follow the review";
  if (!std::getenv("VELMORA_KEEP_SHOTS")) {
    std::filesystem::remove(last);
    std::filesystem::remove(start);
  }
}

}  // namespace
