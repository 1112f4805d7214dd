// The play panel in the real window: pressed with real pointer events at the buttons' drawn
// places, it starts a game that the board then plays, takes back, resigns and returns to the
// menu, and it never lies over the board.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "app/game_root.h"
#include "app/play_panel.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "platform/render/mesh_data.h"
#include "session/cg_chess_piece_script.h"

namespace {

std::filesystem::path Shot(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("velmora_panel_" + name + "_" + std::to_string(::getpid()) + ".png");
}

class PlayPanelGl : public ::testing::Test {
 protected:
  void SetUp() override { InstallPrefs(PrefsStore::InMemory()); }
  void TearDown() override {
    // VELMORA_KEEP_SHOTS keeps the pictures to look at.
    if (std::getenv("VELMORA_KEEP_SHOTS")) return;
    for (const auto& p : _shots) std::filesystem::remove(p);
  }
  std::filesystem::path TakeShot(IWindowDriver& window, const std::string& name) {
    const auto path = Shot(name);
    std::string error;
    EXPECT_TRUE(window.Screenshot(path.string(), error)) << error;
    _shots.push_back(path);
    return path;
  }
  std::vector<std::filesystem::path> _shots;
};

// No part of the board as the camera shows it now lies under the panel: the squares' centres
// and corners (the outer ones extrapolated from the rows next to them) and the pieces standing
// on them.
void ExpectBoardUncovered(IWindowDriver& window, GameRoot& root, const PlayPanel& panel) {
  const auto rect = panel.PanelRect();
  ASSERT_TRUE(rect);
  platform::Vec2 centre[10][10];
  for (int r = 0; r < 8; ++r)
    for (int f = 0; f < 8; ++f) {
      const auto p = window.SquareScreenPosition(r * 8 + f);
      ASSERT_TRUE(p) << "square " << r * 8 + f << " off screen";
      centre[r + 1][f + 1] = {p->x, p->y};
    }
  for (int i = 1; i <= 8; ++i) {
    centre[0][i] = centre[1][i] * 2.0f - centre[2][i];
    centre[9][i] = centre[8][i] * 2.0f - centre[7][i];
  }
  for (int r = 0; r <= 9; ++r) {
    centre[r][0] = centre[r][1] * 2.0f - centre[r][2];
    centre[r][9] = centre[r][8] * 2.0f - centre[r][7];
  }
  auto outside = [&](platform::Vec2 p, const std::string& what) {
    EXPECT_FALSE(rect->Contains(p.x, p.y))
        << what << " at " << p.x << "," << p.y << " under the panel";
  };
  for (int r = 0; r <= 8; ++r)
    for (int f = 0; f <= 8; ++f) {
      const platform::Vec2 corner =
          (centre[r][f] + centre[r + 1][f] + centre[r][f + 1] + centre[r + 1][f + 1]) * 0.25f;
      outside(corner, "board corner " + std::to_string(r) + "/" + std::to_string(f));
    }
  for (int square = 0; square < 64; ++square) {
    outside(centre[square / 8 + 1][square % 8 + 1], "square " + std::to_string(square));
    outside(root.PieceScreenPoint(square), "piece on " + std::to_string(square));
  }
}

TEST_F(PlayPanelGl, ButtonsPlayAGameThroughTheWindowAndTheBoardStaysUncovered) {
  GameRootOptions options;
  options.startEngine = false;
  options.viewportWidth = 1600;
  options.viewportHeight = 900;
  GameRoot root(options);
  PlayPanel panel(root);
  WindowAppOptions wo;
  wo.width = 1600;
  wo.height = 900;
  wo.vsync = false;
  wo.drawUi = [&panel] { panel.Draw(); };
  const int rc = RunWindowed(root, wo, [&](IWindowDriver& window) {
    auto frames = [&](int n) {
      for (int i = 0; i < n; ++i) {
        root.Loop().Step();
        window.RenderFrame();
      }
    };
    // A click where the panel drew the button, as the mouse gives it.
    auto press = [&](const char* label) {
      const auto r = panel.ButtonRect(label);
      EXPECT_TRUE(r) << label << " is not shown";
      if (!r) return false;
      std::string error;
      const float x = r->x + r->width / 2, y = r->y + r->height / 2;
      EXPECT_TRUE(window.Drag(x, y, x, y, error)) << error;
      frames(3);
      return true;
    };
    frames(5);
    EXPECT_EQ(panel.CurrentPhase(), PlayPanel::Phase::Setup);
    EXPECT_FALSE(panel.ButtonRect("Continue")) << "no stored game";
    EXPECT_FALSE(panel.ButtonRect("Resign"));
    const auto setup = TakeShot(window, "setup");
    {
      // The panel is a dark panel with the gold title, at the left edge.
      std::string err;
      const platform::Image image = platform::LoadImage(setup.string(), err);
      const auto rect = panel.PanelRect();
      EXPECT_TRUE(rect);
      if (rect) {
        EXPECT_LT(rect->x + rect->width, 1600 * 0.3f);
        const platform::Vec4 inside =
            image.Get(static_cast<int>(rect->x + 6), static_cast<int>(rect->y + rect->height - 6));
        EXPECT_LT(inside.r + inside.g + inside.b, 0.6f);
        float goldest = -1;
        for (int y = static_cast<int>(rect->y); y < rect->y + 70; y += 2)
          for (int x = static_cast<int>(rect->x); x < rect->x + rect->width; x += 2) {
            const platform::Vec4 c = image.Get(x, y);
            goldest = std::max(goldest, c.r - c.b);
          }
        EXPECT_GT(goldest, 0.2f) << "the gold title";
      }
    }
    ExpectBoardUncovered(window, root, panel);

    // Pressing on the board beside the panel is the board's; on the panel it is the panel's.
    EXPECT_TRUE(press("Play as White"));
    EXPECT_EQ(panel.CurrentPhase(), PlayPanel::Phase::Playing);
    EXPECT_EQ(root.Board().FirstMoveInCurrentGame(), PieceColor::White);
    EXPECT_EQ(root.Menu().activeOpponent.Level, PlayPanel::kDefaultLevel);
    frames(60);  // the camera flies to the player's side
    ExpectBoardUncovered(window, root, panel);

    const auto e2 = window.SquareScreenPosition(52);
    const auto e4 = window.SquareScreenPosition(36);
    EXPECT_TRUE(e2 && e4);
    if (!e2 || !e4) return 1;
    std::string error;
    EXPECT_TRUE(window.Drag(e2->x, e2->y - 8, e4->x, e4->y, error)) << error;
    frames(40);
    cgChessPieceScript* pawn = root.Board()._getPieceOn("e4");
    EXPECT_TRUE(pawn && pawn->Code() == 1);
    EXPECT_EQ(root.Board().movesMade, 1);
    TakeShot(window, "playing");

    EXPECT_TRUE(press("Take back"));
    frames(10);
    EXPECT_EQ(root.Board().movesMade, 0);
    EXPECT_NE(root.Board()._getPieceOn("e2"), nullptr);

    EXPECT_TRUE(press("Resign"));
    EXPECT_EQ(panel.CurrentPhase(), PlayPanel::Phase::Playing) << "resigning asks once more";
    EXPECT_TRUE(press("Yes, resign"));
    EXPECT_EQ(panel.CurrentPhase(), PlayPanel::Phase::Finished);
    EXPECT_EQ(root.Board().EndReason(), "resignation");
    frames(30);
    TakeShot(window, "finished");

    EXPECT_TRUE(press("New game"));
    EXPECT_EQ(panel.CurrentPhase(), PlayPanel::Phase::Setup);
    EXPECT_TRUE(panel.ButtonRect("Play as Black"));

    // A small window: the panel still keeps to the edge, in each phase; a game left for the
    // menu comes back with Continue.
    EXPECT_TRUE(window.Resize(1024, 600, error)) << error;
    frames(60);
    ExpectBoardUncovered(window, root, panel);
    EXPECT_TRUE(press("Play as White"));
    frames(60);
    ExpectBoardUncovered(window, root, panel);
    const auto d2 = window.SquareScreenPosition(51);
    const auto d4 = window.SquareScreenPosition(35);
    EXPECT_TRUE(d2 && d4);
    if (!d2 || !d4) return 1;
    EXPECT_TRUE(window.Drag(d2->x, d2->y - 6, d4->x, d4->y, error)) << error;
    frames(40);
    EXPECT_EQ(root.Board().movesMade, 1);
    EXPECT_TRUE(press("New game"));
    EXPECT_EQ(panel.CurrentPhase(), PlayPanel::Phase::Setup);
    frames(60);
    EXPECT_TRUE(panel.ButtonRect("Continue"));
    ExpectBoardUncovered(window, root, panel);
    TakeShot(window, "small");
    EXPECT_TRUE(press("Continue"));
    EXPECT_EQ(panel.CurrentPhase(), PlayPanel::Phase::Playing);
    EXPECT_EQ(root.Board().movesMade, 1);
    EXPECT_NE(root.Board()._getPieceOn("d4"), nullptr);
    return 0;
  });
  EXPECT_EQ(rc, 0);
}

}  // namespace
