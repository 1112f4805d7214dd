// An engine that fails on its turn, through the real engine library and the question popup: the
// player is told what failed and goes on, in a single game and in a tournament game.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <thread>

#include "app/game_root.h"
#include "app/play_actions.h"
#include "app/tournament_actions.h"
#include "app/ui/router.h"
#include "platform/player_notices.h"
#include "platform/prefs.h"
#include "session/played_game.h"
#include "session/saver_board.h"

namespace {

using namespace std::chrono_literals;

struct FailingEngine {
  const char* name;
  // A fake of tests/engine/fakes, or a path where no program is.
  std::string engine;
  // What the question must say.
  const char* said;
};

void PrintTo(const FailingEngine& c, std::ostream* os) {
  *os << c.name;
}

// Keeps an environment variable as it was.
class EnvGuard {
 public:
  explicit EnvGuard(const char* name) : _name(name) {
    if (const char* v = std::getenv(name)) _value = v;
  }
  ~EnvGuard() {
    if (_value)
      setenv(_name, _value->c_str(), 1);
    else
      unsetenv(_name);
  }

 private:
  const char* _name;
  std::optional<std::string> _value;
};

class EngineFailureTest : public ::testing::TestWithParam<std::tuple<FailingEngine, bool>> {
 protected:
  void SetUp() override {
    platform.Prefs().SetInt("Tutorial", 1);
    platform.Prefs().SetInt("TutorialTournament", 1);
    platform.Prefs().SetInt("FirstOpen", 1);
    // No opening book in front of the engine: every request reaches it.
    _assets =
        std::filesystem::temp_directory_path() / ("velmora_no_books_" + std::to_string(::getpid()));
    std::filesystem::create_directories(_assets / "books");
    setenv("VELMORA_ASSETS", _assets.c_str(), 1);
    setenv("VELMORA_ENGINE_SEARCH_LIMIT", "5", 1);
    GameRootOptions options;
    options.enginePath = std::get<0>(GetParam()).engine;
    root = std::make_unique<GameRoot>(platform, options);
  }
  void TearDown() override {
    root.reset();
    std::filesystem::remove_all(_assets);
  }
  // Frames in real time until `done` holds.
  bool Until(const std::function<bool()>& done, std::chrono::seconds limit = 60s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      root->Loop().Step();
      std::this_thread::sleep_for(2ms);
    }
    return done();
  }
  bool Press(const std::string& id) {
    auto pressed = root->Router().Press(id);
    EXPECT_TRUE(pressed) << id << ": " << pressed.error();
    root->Loop().RunFrames(3);
    return static_cast<bool>(pressed);
  }
  // The player's move by the squares on the screen, dragged as a hand does; true when played.
  bool PlayerMoves(const std::string& uci) {
    cgChessBoardScript& board = root->Board();
    const int before = board.MovesMade();
    auto square = [&](std::size_t at) { return SquareOfName(uci.substr(at, 2)); };
    const platform::Vec2 a = root->PieceScreenPoint(square(0));
    const platform::Vec2 b = root->SquareScreenPoint(square(2));
    platform::PointerInput& input = root->Input();
    input.Press(a);
    root->Loop().Step();
    for (int i = 1; i <= 6; ++i) {
      input.MoveTo(a + (b - a) * (static_cast<float>(i) / 6));
      root->Loop().Step();
    }
    input.Release(b);
    root->Loop().RunFrames(3);
    return board.MovesMade() == before + 1;
  }

  EnvGuard _engineEnv{"VELMORA_ENGINE"};
  EnvGuard _assetsEnv{"VELMORA_ASSETS"};
  EnvGuard _limitEnv{"VELMORA_ENGINE_SEARCH_LIMIT"};
  std::filesystem::path _assets;
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

TEST_P(EngineFailureTest, TheQuestionSaysWhatFailedAndThePlayerGoesOn) {
  const auto& [engine, tournament] = GetParam();
  ui::Router& router = root->Router();
  cgChessBoardScript& board = root->Board();
  if (tournament) {
    const Result<Done> started = play::StartTournamentGame(*root);
    ASSERT_TRUE(started) << started.error();
  } else {
    play::StartGame(*root, {});
  }
  // The player's move is accepted when the player has the first move; the engine is asked.
  if (board.WhiteTurnToMove()) {
    const bool black = board.FirstMoveInCurrentGame() == PieceColor::Black;
    ASSERT_TRUE(PlayerMoves(black ? "e7e5" : "e2e4"));
  }
  const int played = board.MovesMade();
  ASSERT_TRUE(Until([&] { return router.QuestionShown(); })) << "no question";
  Warning& question = router.Question();
  EXPECT_EQ(question.Title, "Warning");
  EXPECT_NE(question.Text.find(engine.said), std::string::npos) << question.Text;
  EXPECT_EQ(question.AnswerButton(0).Label(), "Try again");
  EXPECT_EQ(board.MovesMade(), played);
  EXPECT_FALSE(board.EngineRequestPending());

  // Trying again asks the engine once more; it fails again and the question is back.
  ASSERT_TRUE(Press("Warning/FirstAnswer"));
  ASSERT_TRUE(Until([&] { return router.QuestionShown(); })) << "the question must come back";
  EXPECT_NE(router.Question().Text.find(engine.said), std::string::npos);

  const std::string second = router.Question().AnswerButton(1).Label();
  if (tournament) {
    EXPECT_EQ(second, "Leave the game");
    ASSERT_TRUE(Press("Warning/SecondAnswer"));
    EXPECT_EQ(router.CurrentScreen(), UIViewState::Menu);
    EXPECT_FALSE(root->Tournament().IsStarted());
    EXPECT_TRUE(platform.Prefs().HasKey(SaverBoard::TournamentBoard)) << "kept to continue later";
  } else if (played > 0) {
    EXPECT_EQ(second, "Take back");
    ASSERT_TRUE(Press("Warning/SecondAnswer"));
    EXPECT_EQ(board.MovesMade(), played - 1);
    // The player moves again, and that move is accepted.
    EXPECT_TRUE(PlayerMoves("d2d4"));
  } else {
    EXPECT_EQ(second, "Leave the game");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, EngineFailureTest,
    ::testing::Combine(
        ::testing::Values(
            FailingEngine{"IllegalMove", std::string(VELMORA_FAKE_ENGINES) + "/illegal_reply.sh",
                          "is not legal"},
            FailingEngine{"DiesAtGo", std::string(VELMORA_FAKE_ENGINES) + "/exit_at_go.sh",
                          "stopped"},
            FailingEngine{"Missing", "/nonexistent", "No chess engine was found at /nonexistent."}),
        ::testing::Bool()),
    [](const auto& info) {
      return std::string(std::get<0>(info.param).name) +
             (std::get<1>(info.param) ? "InATournament" : "InAFreeGame");
    });

}  // namespace
