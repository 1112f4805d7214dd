// A composition root without the engine on an in-memory store, and a way to play
// coordinate moves on its board as the session would.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "core/result.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"

class GameRootTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A player who has dismissed the first game's tutorial.
    platform.Prefs().SetInt("Tutorial", 1);
    GameRootOptions options;
    options.startEngine = false;
    options.analytics = &analytics;
    root = std::make_unique<GameRoot>(platform, options);
  }
  void Play(const char* uci) {
    cgChessBoardScript& board = root->Board();
    auto m = cgNotation::ParseCoordinateMove(board.AbstractBoard(), uci);
    ASSERT_TRUE(m) << uci;
    board.MakeMove(*m, false, false, false, false);
  }
  // What the game reported, in place of the real receiver.
  RecordingAnalytics analytics;
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

// A scene as a window keeps it, recorded: one room on the screen, the lock settings stored and
// the turns stopped.
struct RecordingScene : ui::HeadlessScene {
  void ShowRoom(int shown) override { room = shown; }
  std::optional<int> ShownRoom() const override { return room; }
  void SetRotationEnabled(bool on) override { lockSettings.push_back(on); }
  void StopRotation() override { ++stops; }

  std::optional<int> room;
  std::vector<bool> lockSettings;
  int stops = 0;
};

// Passes when the call succeeded; fails with its reason otherwise.
template <class T>
::testing::AssertionResult Succeeded(const Result<T>& result) {
  if (result) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << result.error();
}

// Runs a script on the root and returns what it printed (script mode ends the loop when done).
inline std::string RunScriptOn(GameRoot& root, const std::string& script) {
  std::ostringstream out;
  ScriptRunner runner(root, nullptr, out);
  auto parsed = ScriptRunner::Parse(script);
  EXPECT_TRUE(parsed) << parsed.error();
  if (parsed) runner.Run(*parsed);
  return out.str();
}
