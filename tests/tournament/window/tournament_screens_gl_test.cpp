// The Swiss table and the knock-out tree drawn in a real window: their rows and places are on
// screen where the router says, the player's row in gold, the tree's places with portraits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>

#include "app/game_root.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "platform/render/mesh_data.h"

namespace {

std::filesystem::path TempPng(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("velmora_" + name + "_" + std::to_string(::getpid()) + ".png");
}

// Pixels in `rect` near the gold of the texts' colour tag.
int GoldPixels(const platform::Image& image, const ui::Rect& rect) {
  int gold = 0;
  for (int y = static_cast<int>(rect.y0); y < static_cast<int>(rect.y1); ++y)
    for (int x = static_cast<int>(rect.x0); x < static_cast<int>(rect.x1); ++x) {
      const platform::Vec4 p = image.Get(x, y);
      if (std::abs(p.r - 0xD7 / 255.0f) < 0.12f && std::abs(p.g - 0xBB / 255.0f) < 0.12f &&
          std::abs(p.b - 0x75 / 255.0f) < 0.15f)
        ++gold;
    }
  return gold;
}

// Pixels in `rect` of a strong colour other than gold: portraits among the panels' navy, grey,
// white and gold.
int ColourfulPixels(const platform::Image& image, const ui::Rect& rect) {
  int colourful = 0;
  for (int y = static_cast<int>(rect.y0); y < static_cast<int>(rect.y1); ++y)
    for (int x = static_cast<int>(rect.x0); x < static_cast<int>(rect.x1); ++x) {
      const platform::Vec4 p = image.Get(x, y);
      const float hi = std::max({p.r, p.g, p.b}), lo = std::min({p.r, p.g, p.b});
      const bool gold = std::abs(p.r - 0xD7 / 255.0f) < 0.12f &&
                        std::abs(p.g - 0xBB / 255.0f) < 0.12f &&
                        std::abs(p.b - 0x75 / 255.0f) < 0.15f;
      if (hi - lo > 0.25f && !gold) ++colourful;
    }
  return colourful;
}

void Frames(GameRoot& root, IWindowDriver& window, int n) {
  for (int i = 0; i < n; ++i) {
    root.Loop().Step();
    window.RenderFrame();
  }
}

// A 1600 x 900 window over `root`'s screens and keys.
WindowAppOptions Window(GameRoot& root) {
  WindowAppOptions wo;
  wo.width = 1600;
  wo.height = 900;
  wo.vsync = false;
  wo.drawUi = [&root] { root.DrawScreens(); };
  wo.onKey = [&root](const std::string& key) { return root.Router().Key(key); };
  return wo;
}

}  // namespace

TEST(TournamentScreensGl, TheSwissTableAndTheKnockOutTreeAreOnScreen) {
  PlatformContext platform;
  platform.Prefs().SetString("Name", "Hero");
  GameRootOptions options;
  options.startEngine = false;
  options.viewportWidth = 1600;
  options.viewportHeight = 900;
  GameRoot root(platform, options);
  const int rc = RunWindowed(root, Window(root), [&](IWindowDriver& window) {
    TournamentCareerModel& career = root.Tournament();
    // A regional level after two games: the player on 1.5.
    career.tournament = MakeTournament(TournamentSize::Regional, TournamentSkill::Easy);
    career.SetPlayers(5, 11);
    for (int game = 0; game < 2; ++game) {
      career.StartTournament();
      career.UpdateTournament(game == 0 ? 1.0f : 0.5f);
      career.LeaveBoard();
    }
    career.OpenBrackets(false);
    Frames(root, window, 4);
    const auto shot = TempPng("swiss");
    EXPECT_EQ(window.Screenshot(shot.string()).error(), "");
    const platform::Image image = platform::LoadImage(shot.string()).ValueOr({});
    EXPECT_FALSE(image.Empty());
    // Twelve rows, headed I to VI; the player's row carries the gold.
    int goldRows = 0;
    for (int row = 1; row <= 12; ++row) {
      const ui::Rect r = root.Router().DrawnRect("Brackest/Row" + std::to_string(row));
      EXPECT_FALSE(r.Empty()) << row;
      if (!r.Empty() && !image.Empty() && GoldPixels(image, r) > 20) ++goldRows;
    }
    EXPECT_EQ(goldRows, 1);
    EXPECT_FALSE(root.Router().DrawnRect("Brackest/_back").Empty());
    std::filesystem::remove(shot);

    // The knock-out level in its third round: the tree and its places.
    career.OpenInternational();
    for (int match = 0; match < 2; ++match) {
      career.StartTournament();
      career.WinPart();
      career.WinPart();
      career.LeaveBoard();
      career.CheckResults();
    }
    career.OpenBrackets(false);
    Frames(root, window, 4);
    const auto tree = TempPng("tree");
    EXPECT_EQ(window.Screenshot(tree.string()).error(), "");
    const platform::Image treeImage = platform::LoadImage(tree.string()).ValueOr({});
    const ui::Rect panel = root.Router().DrawnRect("VisualBrackest/Round");
    EXPECT_FALSE(panel.Empty());
    // The player's path (gold) is drawn between the title and the button.
    const ui::Rect back = root.Router().DrawnRect("VisualBrackest/_back");
    EXPECT_FALSE(back.Empty());
    if (!treeImage.Empty() && !panel.Empty() && !back.Empty()) {
      const ui::Rect area{0, panel.y1, static_cast<float>(treeImage.width), back.y0};
      EXPECT_GT(GoldPixels(treeImage, area), 200);
      // The places that hold someone show portraits: a tree of names alone has a few hundred
      // such pixels (antialiased edges), one with its pictures thousands.
      EXPECT_GT(ColourfulPixels(treeImage, area), 2000);
    }
    std::filesystem::remove(tree);
    return 0;
  });
  if (rc == 1) GTEST_SKIP() << "no window could be opened";
  EXPECT_EQ(rc, 0);
}

TEST(TournamentScreensGl, TheLocationStripScrollsItsCardsByClickDragAndKeys) {
  PlatformContext platform;
  GameRootOptions options;
  options.clock = platform::ClockMode::Virtual;
  options.startEngine = false;
  GameRoot root(platform, options);
  const int rc = RunWindowed(root, Window(root), [&](IWindowDriver& window) {
    TournamentCareerModel& career = root.Tournament();
    career.tournament = MakeTournament(TournamentSize::Local, TournamentSkill::Easy);
    career.SetPlayers(5, 3);
    career.OpenNational();
    root.ViewStateMachine().Fire(UIViewState::Tournament);
    Frames(root, window, 4);
    const auto& cards = career.scroll.LocationViews();
    auto rect = [&root](int i) {
      return root.Router().DrawnRect("Tournament/Location" + std::to_string(i));
    };
    // The national card stands in the middle, enlarged; its neighbours 457 design pixels off.
    const float px = 900.0f / 1080.0f;
    EXPECT_NEAR(rect(2).CenterX(), 800, 2);
    EXPECT_NEAR(rect(3).CenterX() - rect(2).CenterX(), 457 * px, 2);
    EXPECT_NEAR(rect(2).x1 - rect(2).x0, 1.1f * (rect(3).x1 - rect(3).x0), 2);
    EXPECT_TRUE(cards[1].CompleteShown());
    EXPECT_EQ(cards[2].ProgressText(), "0/8");

    // A click on the next card selects it and the strip glides to it.
    auto click = [&](const ui::Rect& r) {
      EXPECT_EQ(window.Click(r.CenterX(), r.CenterY()).error(), "");
    };
    click(rect(3));
    Frames(root, window, 30);
    EXPECT_EQ(career.scroll.SelectedIndex(), 3);
    EXPECT_NEAR(rect(3).CenterX(), 800, 2);
    // A drag of two cards to the right brings the regional card to the middle.
    const float y = rect(3).CenterY();
    EXPECT_EQ(window.Drag(400, y, 400 + 2 * 457 * px, y).error(), "");
    Frames(root, window, 30);
    EXPECT_EQ(career.scroll.SelectedIndex(), 1);
    EXPECT_NEAR(rect(1).CenterX(), 800, 2);
    // The arrow key steps on; the states are left as they were.
    root.Router().Key("Right");
    Frames(root, window, 30);
    EXPECT_EQ(career.scroll.SelectedIndex(), 2);
    EXPECT_TRUE(cards[1].CompleteShown());
    EXPECT_TRUE(cards[3].LockShown());
    // A card's standings button shows the current level's table.
    click(root.Router().DrawnRect("Tournament/_bracket1"));
    Frames(root, window, 4);
    const IPopup* popup = root.PopupStateMachine().CurrentState();
    EXPECT_TRUE(popup && popup->Type() == PopupType::Brackest);
    return 0;
  });
  if (rc == 1) GTEST_SKIP() << "no window could be opened";
  EXPECT_EQ(rc, 0);
}
