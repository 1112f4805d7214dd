// The windowed game: a move made by a real pointer drag in the window reaches the session, the
// script commands change the look, and screenshots show what they should.
#include <gtest/gtest.h>

#include <SDL.h>

#include <filesystem>

#include "app/game_root.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "platform/render/mesh_data.h"
#include "session/cg_chess_piece_script.h"

namespace {

std::filesystem::path TempPng(const std::string& name) {
  return std::filesystem::temp_directory_path() /
         ("velmora_" + name + "_" + std::to_string(::getpid()) + ".png");
}

platform::Vec4 PixelAt(const std::filesystem::path& png, float x, float y) {
  const platform::Image image = platform::LoadImage(png.string()).ValueOr({});
  EXPECT_FALSE(image.Empty());
  return image.Get(static_cast<int>(x), static_cast<int>(y));
}

TEST(WindowAppGl, DragPlaysAMoveAndTheLookFollowsTheScriptCommands) {
  // A player who has dismissed the first game's tutorial: nothing lies over the board.
  PlatformContext platform;
  platform.Prefs().SetInt("Tutorial", 1);
  GameRootOptions options;
  options.startEngine = false;
  options.viewportWidth = 960;
  options.viewportHeight = 600;
  GameRoot root(platform, options);
  WindowAppOptions wo;
  wo.width = 960;
  wo.height = 600;
  wo.vsync = false;
  const int rc = RunWindowed(root, wo, [&](IWindowDriver& window) {
    cgMenuScript& menu = root.Menu();
    menu.OpenMainPanel();
    menu.SetWhiteAndBlackColorPlayer();
    menu.Play(false);
    for (int i = 0; i < 3; ++i) {
      root.Loop().Step();
      window.RenderFrame();
    }
    const auto e2 = window.SquareScreenPosition(52);
    const auto e4 = window.SquareScreenPosition(36);
    EXPECT_TRUE(e2 && e4);
    if (!e2 || !e4) return 1;
    EXPECT_EQ(window.Drag(e2->x, e2->y - 8, e4->x, e4->y).error(), "");
    for (int i = 0; i < 40; ++i) {
      root.Loop().Step();
      window.RenderFrame();
    }
    cgChessPieceScript* pawn = root.Board()._getPieceOn("e4");
    EXPECT_NE(pawn, nullptr);
    if (pawn) {
      EXPECT_EQ(pawn->Code(), 1);
    }
    EXPECT_EQ(root.Board()._getPieceOn("e2"), nullptr);

    // A picked-up piece colours its targets over the board's own look: black's d7 pawn reaches
    // d6 (a light square), and b6 (light too) stays plain.
    const auto shot = TempPng("window");
    const auto d7 = window.SquareScreenPosition(11);
    const auto d6 = window.SquareScreenPosition(19);
    const auto b6 = window.SquareScreenPosition(17);
    EXPECT_TRUE(d7 && d6 && b6);
    if (d7 && d6 && b6) {
      SDL_WarpMouseInWindow(nullptr, static_cast<int>(d7->x), static_cast<int>(d7->y - 8));
      SDL_Event press{};
      press.type = SDL_MOUSEBUTTONDOWN;
      press.button.button = SDL_BUTTON_LEFT;
      press.button.state = SDL_PRESSED;
      press.button.x = static_cast<Sint32>(d7->x);
      press.button.y = static_cast<Sint32>(d7->y - 8);
      SDL_PushEvent(&press);
      window.RenderFrame();
      root.Loop().Step();
      EXPECT_EQ(window.Screenshot(shot.string()).error(), "");
      EXPECT_NE(root.Board().HeldPiece(), nullptr);
      const platform::Vec4 target = PixelAt(shot, d6->x, d6->y);
      const platform::Vec4 plain = PixelAt(shot, b6->x, b6->y);
      EXPECT_GT(glm::length(platform::Vec3(target) - platform::Vec3(plain)), 0.1f);
      EXPECT_LT(target.g, plain.g);
      SDL_Event release = press;
      release.type = SDL_MOUSEBUTTONUP;
      release.button.state = SDL_RELEASED;
      SDL_PushEvent(&release);
      window.RenderFrame();
      root.Loop().Step();
    }

    // 2D: the top view with the chess glyphs; an empty square stays plain.
    EXPECT_EQ(window.Customize("dimension", "2d").error(), "");
    EXPECT_EQ(window.Customize("pieces", "Glass").error(), "");
    const auto shot2d = TempPng("window2d");
    EXPECT_EQ(window.Screenshot(shot2d.string()).error(), "");
    const auto a8 = window.SquareScreenPosition(0);
    const auto d5 = window.SquareScreenPosition(27);
    EXPECT_TRUE(a8 && d5);
    if (a8 && d5) {
      const platform::Image image = platform::LoadImage(shot2d.string()).ValueOr({});
      // A glyph on a8 (a black rook) mixes dark body and light lines; d5 is one material.
      auto spread = [&](float cx, float cy) {
        float lo = 1, hi = 0;
        for (int dy = -12; dy <= 12; dy += 3)
          for (int dx = -12; dx <= 12; dx += 3) {
            const float v = image.Get(static_cast<int>(cx) + dx, static_cast<int>(cy) + dy).g;
            lo = std::min(lo, v);
            hi = std::max(hi, v);
          }
        return hi - lo;
      };
      EXPECT_GT(spread(a8->x, a8->y), 0.3f);
      EXPECT_LT(spread(d5->x, d5->y), 0.25f);
    }
    EXPECT_EQ(window.Customize("dimension", "3d").error(), "");

    // The session's draw effect slides the draw banner to the middle of the screen.
    root.Board().Effects().draw.Play();
    for (int i = 0; i < 70; ++i) {
      root.Loop().Step();
      window.RenderFrame();
    }
    EXPECT_EQ(window.Screenshot(shot.string()).error(), "");
    {
      const platform::Image image = platform::LoadImage(shot.string()).ValueOr({});
      // Around the middle at 40 % of the height: the banner's dark panel and gold letters.
      float darkest = 3, goldest = -1;
      for (int y = 200; y <= 280; y += 4)
        for (int x = 400; x <= 560; x += 4) {
          const platform::Vec4 c = image.Get(x, y);
          darkest = std::min(darkest, c.r + c.g + c.b);
          goldest = std::max(goldest, c.r - c.b);
        }
      EXPECT_LT(darkest, 0.5f);  // the board alone is no darker than about 1.1
      EXPECT_GT(goldest, 0.25f);
    }

    // Unknown names are refused with a reason.
    EXPECT_NE(window.Customize("room", "Kitchen").error().find("Kitchen"), std::string::npos);
    EXPECT_EQ(window.Customize("room", "ConcertHall").error(), "");
    EXPECT_EQ(window.Customize("camera", "black").error(), "");
    EXPECT_EQ(window.Resize(800, 500).error(), "");
    EXPECT_EQ(window.Screenshot(shot.string()).error(), "");
    EXPECT_EQ(platform::LoadImage(shot.string()).ValueOr({}).width, 800);
    // Lifecycle: minimised is the background, restored the foreground, closing quits.
    auto push = [&](Uint8 windowEvent) {
      SDL_Event e{};
      e.type = SDL_WINDOWEVENT;
      e.window.event = windowEvent;
      SDL_PushEvent(&e);
      window.RenderFrame();
    };
    push(SDL_WINDOWEVENT_MINIMIZED);
    EXPECT_TRUE(root.Loop().InBackground());
    push(SDL_WINDOWEVENT_RESTORED);
    EXPECT_FALSE(root.Loop().InBackground());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    window.RenderFrame();
    EXPECT_TRUE(root.Loop().QuitRequested());
    if (!std::getenv("VELMORA_KEEP_SHOTS")) {
      std::filesystem::remove(shot);
      std::filesystem::remove(shot2d);
    }
    return 0;
  });
  EXPECT_EQ(rc, 0);
  root.Shutdown();
}

}  // namespace
