// The window as a user meets it: keys and clicks reach the user interface and the game's key
// hook, a quick key tap is not lost, a slider follows a drag, the console takes the keyboard
// when it opens, the camera turns by a share of the window, an idle window draws nothing, and a
// game as black reads the same in the window, headless, and on the drawn board.
#include <gtest/gtest.h>

#include <SDL.h>
#include <imgui.h>

#include <map>
#include <sstream>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/ui/screens/gameplay_view.h"
#include "app/window_app.h"
#include "platform/console.h"
#include "platform/prefs.h"
#include "presentation/camera_rotate.h"
#include "presentation/environment.h"
#include "session/cg_chess_piece_script.h"
#include "session/cg_square_script.h"

namespace {

GameRootOptions NoEngine() {
  GameRootOptions options;
  options.startEngine = false;
  options.viewportWidth = 960;
  options.viewportHeight = 600;
  return options;
}

WindowAppOptions SmallWindow() {
  WindowAppOptions wo;
  wo.width = 960;
  wo.height = 600;
  wo.vsync = false;
  wo.msaa = 0;
  return wo;
}

void Frames(GameRoot& root, IWindowDriver& window, int n) {
  for (int i = 0; i < n; ++i) {
    root.Loop().Step();
    window.RenderFrame();
  }
}

TEST(WindowInputGl, KeysClicksTextAndSlidersReachTheUserInterface) {
  PlatformContext platform;
  GameRoot root(platform, NoEngine());
  WindowAppOptions wo = SmallWindow();
  std::vector<std::string> keys;
  int enterPresses = 0, clicks = 0, slider = 0, frames = 0;
  char text[64] = "";
  bool textField = false;
  wo.onKey = [&](const std::string& name) {
    keys.push_back(name);
    return name == "Escape";
  };
  wo.drawUi = [&] {
    ++frames;
    ImGui::SetNextWindowPos(ImVec2(20, 20));
    ImGui::SetNextWindowSize(ImVec2(400, 220));
    ImGui::Begin("probe", nullptr, ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove);
    if (ImGui::IsKeyPressed(ImGui::GetKeyIndex(ImGuiKey_Enter), false)) ++enterPresses;
    ImGui::SetCursorPos(ImVec2(10, 10));
    if (ImGui::Button("press", ImVec2(120, 40))) ++clicks;
    ImGui::SetCursorPos(ImVec2(10, 70));
    ImGui::SetNextItemWidth(300);
    ImGui::SliderInt("##s", &slider, 0, 100);
    if (textField) {
      ImGui::SetCursorPos(ImVec2(10, 130));
      if (!ImGui::IsAnyItemActive()) ImGui::SetKeyboardFocusHere();
      ImGui::InputText("##t", text, sizeof text);
    }
    ImGui::End();
  };
  const int rc = RunWindowed(root, wo, [&](IWindowDriver& window) {
    Frames(root, window, 3);
    // A click on the button, by events at window pixels.
    EXPECT_EQ(window.Click(20 + 10 + 60, 20 + 10 + 20).error(), "");
    Frames(root, window, 2);
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(window.Click(5000, 10));

    // The slider follows a drag from its left end to three quarters of its track.
    EXPECT_EQ(window.Drag(20 + 10 + 4, 20 + 70 + 10, 20 + 10 + 225, 20 + 70 + 10).error(), "");
    Frames(root, window, 2);
    EXPECT_GT(slider, 65);
    EXPECT_LT(slider, 85);

    // Keys: the game's hook hears them while no text field has the keyboard.
    EXPECT_EQ(window.Key("Escape").error(), "");
    EXPECT_EQ(window.Key("Home").error(), "");
    EXPECT_EQ(window.Key("A").error(), "");
    EXPECT_FALSE(window.Key("NoSuchKey"));
    EXPECT_EQ(keys, (std::vector<std::string>{"Escape", "Home", "A"}));
    EXPECT_GE(enterPresses, 0);

    // A quick tap: down and up in the same batch of events still counts as one press.
    const int before = enterPresses;
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.keysym.sym = SDLK_RETURN;
      e.key.keysym.scancode = SDL_SCANCODE_RETURN;
      SDL_PushEvent(&e);
    }
    Frames(root, window, 3);
    EXPECT_EQ(enterPresses, before + 1);

    // Typed text goes to the focused field, and the hook stays out of it.
    textField = true;
    Frames(root, window, 3);
    keys.clear();
    EXPECT_EQ(window.TypeText("e4 Nf3").error(), "");
    EXPECT_EQ(window.Key("B").error(), "");
    Frames(root, window, 2);
    EXPECT_EQ(std::string(text), "e4 Nf3");
    EXPECT_TRUE(keys.empty()) << keys.front();
    textField = false;
    Frames(root, window, 2);

    // The console opens with its command line focused: typed text and Return run a command.
    bool ran = false;
    auto probe = platform.Console().Register("probe", "test command",
                                             [&](const ConsoleArgs&) { ran = true; });
    EXPECT_EQ(window.Key("F1").error(), "");
    Frames(root, window, 2);
    EXPECT_EQ(window.TypeText("probe").error(), "");
    EXPECT_EQ(window.Key("Return").error(), "");
    Frames(root, window, 2);
    EXPECT_TRUE(ran);
    EXPECT_EQ(window.Key("F1").error(), "");
    probe.Dispose();

    // Left alone, the window draws next to nothing; input brings frames back. (The screens
    // are built now and then to see whether they changed; only the frames shown count.)
    Frames(root, window, 5);
    std::uint64_t shown = window.FramesShown();
    window.Idle(1.0);
    EXPECT_LE(window.FramesShown() - shown, 3u) << "frames drawn in a second with nothing moving";
    shown = window.FramesShown();
    frames = 0;
    EXPECT_EQ(window.Click(600, 500).error(), "");
    EXPECT_GE(frames, 3);
    EXPECT_GE(window.FramesShown() - shown, 3u);
    return 0;
  });
  EXPECT_EQ(rc, 0);
  root.Shutdown();
}

TEST(WindowInputGl, ARightDragTurnsTheViewByAShareOfTheWindowShowsTheZoomAndHomeResetsIt) {
  PlatformContext platform;
  GameRoot root(platform, NoEngine());
  const int rc = RunWindowed(root, SmallWindow(), [&](IWindowDriver& window) {
    root.Menu().OpenMainPanel();
    root.Menu().SetWhiteAndBlackColorPlayer();
    // A game on one device, with no catalogue opponent (whose start sets the camera preset).
    root.Menu().activeOpponent = OpponentData();
    root.Menu().Play(false);
    Frames(root, window, 30);
    auto* camera = root.MainCamera().Owner().GetComponent<presentation::CameraRotate>();
    EXPECT_NE(camera, nullptr);
    if (!camera) return 1;
    const float tilt = camera->tiltAngle;
    const float look = camera->lookAngle;
    auto push = [&](Uint32 type, int x, int y) {
      SDL_Event e{};
      e.type = type;
      if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = SDL_BUTTON_RMASK;
      } else {
        e.button.button = SDL_BUTTON_RIGHT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.x = x;
        e.button.y = y;
      }
      SDL_PushEvent(&e);
      window.RenderFrame();
      root.Loop().Step();
    };
    // 240 pixels down in a 600-pixel window: a good turn, far from looking straight down.
    push(SDL_MOUSEBUTTONDOWN, 700, 150);
    for (int y = 150; y <= 390; y += 30) push(SDL_MOUSEMOTION, 700, y);
    push(SDL_MOUSEBUTTONUP, 700, 390);
    // The zoom buttons came up with the turn.
    auto* gameplay = root.Router().ScreenAs<ui::GameplayView>(UIViewState::Gameplay);
    EXPECT_TRUE(gameplay && gameplay->ZoomInteractable());
    Frames(root, window, 30);
    EXPECT_TRUE(gameplay && gameplay->ZoomAlpha() > 0.99f);
    EXPECT_GT(std::abs(camera->tiltAngle - tilt), 10.0f);
    EXPECT_LT(std::abs(camera->tiltAngle - tilt), 45.0f);
    EXPECT_GE(camera->tiltAngle, camera->tiltMin);
    EXPECT_LE(camera->tiltAngle, camera->tiltMax);
    EXPECT_EQ(window.Key("Home").error(), "");
    Frames(root, window, 60);
    EXPECT_NEAR(camera->tiltAngle, tilt, 1.0f);
    EXPECT_NEAR(camera->lookAngle, look, 1.0f);
    // Three seconds after the camera came to rest they fade out and take no presses.
    Frames(root, window, 5 * 60);
    EXPECT_TRUE(gameplay && !gameplay->ZoomInteractable() && gameplay->ZoomAlpha() < 0.01f);
    // A visit to the customisation leaves the player's camera lock as it was (unlocked).
    root.Menu().OpenCustomizationPanel();
    Frames(root, window, 5);
    root.Menu().OpenMainPanel();
    Frames(root, window, 5);
    EXPECT_FALSE(platform.Prefs().HasKey("EnableRotation"));
    EXPECT_FALSE(platform.Prefs().HasKey("CameraPresets"));
    EXPECT_TRUE(camera->EnableRotation());
    return 0;
  });
  EXPECT_EQ(rc, 0);
  root.Shutdown();
}

// Names of the drawn edge labels (the board models' letter and digit rows shown now).
std::vector<std::string> ShownLabels(GameRoot& root) {
  std::vector<std::string> out;
  root.BoardScene().ForEachObject([&](platform::SceneObject& o) {
    const std::string& n = o.Name();
    if ((n.find("Letters") != std::string::npos || n.find("Digit") != std::string::npos) &&
        o.ActiveInHierarchy())
      out.push_back(n);
  });
  std::sort(out.begin(), out.end());
  return out;
}

bool RoomShown(GameRoot& root) {
  bool shown = false;
  root.BoardScene().ForEachObject([&](platform::SceneObject& o) {
    if (o.GetComponent<presentation::Environment>() && o.ActiveInHierarchy()) shown = true;
  });
  return shown;
}

TEST(WindowInputGl, TheTopViewReadsFromThePlayersSideOverAPlainBackdrop) {
  PlatformContext platform;
  GameRoot root(platform, NoEngine());
  const int rc = RunWindowed(root, SmallWindow(), [&](IWindowDriver& window) {
    root.Menu().OpenMainPanel();
    root.Menu().SetWhiteAndBlackColorPlayer();
    root.Menu().Play(false);
    Frames(root, window, 5);
    EXPECT_EQ(window.Customize("camera", "white").error(), "");
    EXPECT_EQ(window.Customize("camera", "2d").error(), "");
    const std::vector<std::string> white = ShownLabels(root);
    EXPECT_FALSE(white.empty());
    EXPECT_FALSE(RoomShown(root)) << "the top view has its own backdrop";
    // Looking from black's side first must not leave black's labels in the white top view.
    EXPECT_EQ(window.Customize("camera", "black").error(), "");
    EXPECT_TRUE(RoomShown(root));
    EXPECT_NE(ShownLabels(root), white);
    EXPECT_EQ(window.Customize("camera", "2d").error(), "");
    EXPECT_EQ(ShownLabels(root), white);
    EXPECT_EQ(window.Customize("dimension", "2d").error(), "");
    EXPECT_FALSE(RoomShown(root));
    EXPECT_EQ(ShownLabels(root), white);
    EXPECT_EQ(window.Customize("dimension", "3d").error(), "");
    EXPECT_TRUE(RoomShown(root));
    return 0;
  });
  EXPECT_EQ(rc, 0);
  root.Shutdown();
}

TEST(WindowInputGl, AShownSuggestionDoesNotStayLitBehindTheMenu) {
  PlatformContext platform;
  GameRoot root(platform, NoEngine());
  const int rc = RunWindowed(root, SmallWindow(), [&](IWindowDriver& window) {
    root.Menu().OpenMainPanel();
    root.Menu().SetWhiteAndBlackColorPlayer();
    root.Menu().Play(false);
    Frames(root, window, 5);
    root.Board()._suggestMove(cgSimpleMove(52, 36, 0));  // e2e4
    cgSquareScript* e4 = root.Board()._getSquareOnName("e4");
    EXPECT_NE(e4->CurrentColor(), e4->startColor);
    root.Menu().OpenMainPanel();
    Frames(root, window, 3);
    EXPECT_EQ(e4->CurrentColor(), e4->startColor);
    EXPECT_TRUE(root.Board().LastSuggestion()) << "the suggestion itself is kept";
    return 0;
  });
  EXPECT_EQ(rc, 0);
  root.Shutdown();
}

// Runs a script and returns its output.
std::string RunScript(GameRoot& root, IWindowDriver* window, const std::string& text) {
  std::ostringstream out;
  auto parsed = ScriptRunner::Parse(text);
  EXPECT_TRUE(parsed) << parsed.error();
  if (!parsed) return {};
  ScriptRunner runner(root, window, out);
  EXPECT_EQ(runner.Run(*parsed), ScriptRunner::kOk) << out.str();
  return out.str();
}

std::string PgnMoves(const std::string& output) {
  std::istringstream in(output);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("| 1.", 0) == 0) return line.substr(2);
  return {};
}

// Which square of the board as drawn (a8 .. h1, white's layout) each piece stands on, read
// from the pieces' places in the scene alone.
std::map<std::string, const cgChessPieceScript*> Occupancy(GameRoot& root) {
  std::map<std::string, const cgChessPieceScript*> out;
  // The drawn squares: the scene squares' places as laid out for white (index order a8..h1).
  const auto squares = root.Board().getSquares();
  const platform::Vec3 a8 = squares[0]->Owner().Position();
  const platform::Vec3 h1 = squares[63]->Owner().Position();
  for (const cgChessPieceScript* piece : root.Board().LivePieces()) {
    const platform::Vec3 p = piece->Owner().Position();
    // a8..h1 map to 0..7 on each axis, whichever way the squares are placed now.
    const platform::Vec3 lo = glm::min(a8, h1), hi = glm::max(a8, h1);
    const float fx = (p.x - lo.x) / (hi.x - lo.x) * 7.0f;
    const float fz = (p.z - lo.z) / (hi.z - lo.z) * 7.0f;
    const int file = static_cast<int>(std::lround(fx));
    const int row = static_cast<int>(std::lround(fz));
    // In white's layout a8 has the smallest x and the smallest z (the far side).
    const std::string name{static_cast<char>('a' + file), static_cast<char>('8' - row)};
    out[name] = piece;
  }
  return out;
}

// The placement field of a FEN as square -> piece letter.
std::map<std::string, char> Placement(const std::string& fen) {
  std::map<std::string, char> out;
  int row = 0, file = 0;
  for (char c : fen) {
    if (c == ' ') break;
    if (c == '/') {
      ++row;
      file = 0;
    } else if (c >= '1' && c <= '8') {
      file += c - '0';
    } else {
      out[std::string{static_cast<char>('a' + file), static_cast<char>('8' - row)}] = c;
      ++file;
    }
  }
  return out;
}

TEST(WindowInputGl, AGameAsBlackReadsTheSameInTheWindowHeadlessAndOnTheDrawnBoard) {
  // Two players with black's pieces at the bottom: the script names the squares on the
  // screen, and the game is ordinary chess from White's first move.
  const std::string script =
      "new-game black pvp\n"
      "move e2e4\nmove e7e5\nmove g1f3\nmove b8c6\nmove f1c4\nmove g8f6\nmove e1g1\n"
      "move f8c5\nmove d2d3\nmove e8g8\nprint pgn\nprint moves\nprint fen\n";
  PlatformContext platform;
  std::string headless;
  {
    GameRoot root(platform, NoEngine());
    headless = RunScript(root, nullptr, script);
    root.Shutdown();
  }
  PlatformContext windowPlatform;
  GameRoot root(windowPlatform, NoEngine());
  std::string windowed;
  std::map<std::string, const cgChessPieceScript*> drawn;
  const int rc = RunWindowed(root, SmallWindow(), [&](IWindowDriver& window) {
    windowed = RunScript(root, &window, script);
    drawn = Occupancy(root);
    return 0;
  });
  EXPECT_EQ(rc, 0);
  root.Shutdown();

  EXPECT_EQ(PgnMoves(headless), "1. e4 e5 2. Nf3 Nc6 3. Bc4 Nf6 4. O-O Bc5 5. d3 O-O *");
  EXPECT_EQ(PgnMoves(windowed), PgnMoves(headless));
  EXPECT_NE(windowed.find("moves e2e4 e7e5 g1f3 b8c6 f1c4 g8f6 e1g1 f8c5 d2d3 e8g8"),
            std::string::npos)
      << windowed;
  const std::string fenTag = "fen r1bq1rk1/pppp1ppp/2n2n2/2b1p3/2B1P3/3P1N2/PPP2PPP/RNBQ1RK1 w";
  const std::size_t at = windowed.find(fenTag);
  ASSERT_NE(at, std::string::npos) << windowed;
  // The drawn board: every piece on the square the game says, by its place in the scene.
  const std::map<std::string, char> expected = Placement(windowed.substr(at + 4));
  ASSERT_EQ(drawn.size(), expected.size());
  for (const auto& [square, piece] : drawn) {
    auto it = expected.find(square);
    ASSERT_NE(it, expected.end()) << "a piece is drawn on " << square;
    EXPECT_EQ(KindOf(piece->Code()),
              KindOf(std::string(" prnbqk").find(static_cast<char>(std::tolower(it->second)))))
        << square;
  }
}

TEST(WindowInputGl, TappingAPieceAndThenASquareMovesItEvenWhereThePieceCoversTheSquare) {
  // Seen from the player's side a standing piece covers part of the square in front of it on the
  // screen: d3's middle lies on the lifted d2 pawn. Each pair of taps is one move.
  PlatformContext platform;
  GameRoot root(platform, NoEngine());
  std::string out;
  const int rc = RunWindowed(root, SmallWindow(), [&](IWindowDriver& window) {
    out = RunScript(root, &window,
                    "new-game white pvp\n"
                    "tap d2\ntap d3\n"  // a pawn one step, its target behind its own head
                    "tap e7\ntap e5\n"
                    "tap g1\ntap f3\n"  // a knight
                    "tap d8\ntap h4\n"  // a queen behind her pawn
                    "tap c1\ntap g5\n"  // a bishop through the square the pawn left
                    "print pgn\n");
    return 0;
  });
  EXPECT_EQ(rc, 0);
  root.Shutdown();
  EXPECT_EQ(PgnMoves(out), "1. d3 e5 2. Nf3 Qh4 3. Bg5 *") << out;
}

}  // namespace
