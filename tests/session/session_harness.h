// A game session on the headless platform for tests: the controller with its scene, camera and
// pointer input on a virtual-clock loop, fake screens, menu and records, and an engine whose
// replies the test writes (or none).
#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/frame_loop.h"
#include "platform/input.h"
#include "platform/physics.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "rules/cg_notation.h"
#include "session/cg_chess_board_script.h"
#include "session/cg_game_over_script.h"
#include "session/promotion_view.h"
#include "session/review_board_view.h"
#include "session/session_hooks.h"
#include "session/uci_provider.h"

namespace session_test {

// An engine that answers each "go" with the move the test's function picks for the position
// line it was sent (the line after "position fen "); an empty pick gives no answer.
class ScriptedEngine : public Uci::IUciTransport {
 public:
  std::function<std::string(const std::string& position)> pick;
  std::vector<std::string> sent;
  std::vector<std::string> positions;

  void Start() override {}
  void Stop() override {}
  void Send(const std::string& line) override {
    sent.push_back(line);
    if (line.rfind("position fen ", 0) == 0) positions.push_back(line.substr(13));
    if (line.rfind("go", 0) == 0 && pick) {
      std::string move = pick(positions.empty() ? std::string() : positions.back());
      if (!move.empty()) _out.push_back("bestmove " + move);
    }
  }
  std::optional<std::string> Poll() override {
    if (_out.empty()) return std::nullopt;
    std::string line = _out.front();
    _out.pop_front();
    return line;
  }
  // Replies held back until Release() (an engine still thinking).
  void Hold(std::string move) { _held.push_back("bestmove " + move); }
  void Release() {
    for (auto& l : _held) _out.push_back(l);
    _held.clear();
  }
  std::size_t Requests() const {
    std::size_t n = 0;
    for (const auto& l : sent)
      if (l.rfind("go", 0) == 0) ++n;
    return n;
  }

 private:
  std::deque<std::string> _out;
  std::deque<std::string> _held;
};

class FakeUi : public ISessionUi {
 public:
  SessionScreen screen = SessionScreen::Gameplay;
  SessionPopup popup = SessionPopup::None;
  bool buttons = true;
  bool undo = true;
  bool tutorial = false;

  void ShowScreen(SessionScreen s) override { screen = s; }
  bool IsScreenShown(SessionScreen s) const override { return screen == s; }
  void ShowPopup(SessionPopup p) override { popup = p; }
  SessionPopup CurrentPopup() const override { return popup; }
  bool TutorialShowing() const override { return tutorial; }
  void SetGameButtonsInteractable(bool b) override { buttons = b; }
  bool UndoInteractable() const override { return undo; }
  void SetUndoInteractable(bool b) override { undo = b; }
  GameDimension CurrentDimension() const override { return GameDimension::ThreeD; }
  void ShowNextRoundBanner() override {}
  void CloseZoom() override {}
  void HideDimensionHint() override {}
  // What the player was told when the engine gave no move, and the way to try again.
  std::vector<std::string> engineFailures;
  std::function<void()> tryAgain;
  void ShowEngineFailure(const std::string& reason, std::function<void()> retry) override {
    engineFailures.push_back(reason);
    tryAgain = std::move(retry);
  }
};

class FakeRecords : public ISessionRecords {
 public:
  std::vector<Metric> counted;
  std::vector<std::string> events;
  std::vector<GameOutcome> opponent;
  double gameplay = 0;

  void Count(Metric m) override { counted.push_back(m); }
  void AddGameplayTime(double s) override { gameplay += s; }
  OpponentSummary ActiveOpponent() const override { return {}; }
  void RecordOpponentResult(GameOutcome o) override { opponent.push_back(o); }
  void GameComplete(bool tournament, const std::string& r) override {
    events.push_back((tournament ? "Tournament:" : "Regular:") + r);
  }
  int CountOf(Metric m) const {
    int n = 0;
    for (Metric x : counted) n += x == m;
    return n;
  }
};

class FakeSound : public ISoundPlayer {
 public:
  std::vector<SoundType> played;
  void PlaySound(SoundType s) override { played.push_back(s); }
  int CountOf(SoundType s) const {
    int n = 0;
    for (SoundType x : played) n += x == s;
    return n;
  }
};

// The menu's colour choice and take-back, as the real menu does them.
class FakeMenu : public IMenuHooks {
 public:
  cgChessBoardScript* board = nullptr;
  int restores = 0;

  void SetWhiteColorPlayer(bool, bool, bool) override {
    board->SetFirstMoveGame(PieceColor::White);
  }
  void SetBlackColorPlayer(bool, bool) override { board->SetFirstMoveGame(PieceColor::Black); }
  void RevertLastMove() override {
    const int count = board->WhiteTurnToMove() ? 2 : 1;
    for (int i = 0; i < count; ++i) LogicRevertMove();
  }
  void LogicRevertMove() {
    cgMovePtr record = board->AbstractBoard().revert();
    if (!record) return;
    std::swap(record->from, record->to);
    if (auto* c = const_cast<cgCastlingMove*>(record->AsCastling()))
      std::swap(c->secondFrom, c->secondTo);
    board->UndoMove(record, false, false);
  }
  void RestartGame(bool) override {}
  void ResetBoard(bool, bool) override {}
  void ResetTournamentBoard(bool) override {}
  void OpenMainPanel() override {}
  void SetStateBackground(bool) override {}
  void SetAlreadyPlayed(bool) override {}
  void RestoreEngineOptions() override { ++restores; }
  const MenuState& Flags() const override { return flags; }
  MenuState flags;
};

// Square index of a name such as "e2".
inline int Sq(const std::string& name) {
  return (8 - (name[1] - '0')) * 8 + (name[0] - 'a');
}

class SessionHarness {
 public:
  // withEngine: a scripted engine (replies from `engine.pick`), or `transport` when given;
  // otherwise AIMode Natural. A tournament or menu of the test's own replaces the fakes.
  explicit SessionHarness(bool withEngine = true,
                          std::unique_ptr<Uci::IUciTransport> transport = nullptr,
                          ITournamentHooks* ownTournament = nullptr, FakeMenu* ownMenu = nullptr) {
    auto& cameraObject = scene.CreateObject("Main Camera");
    cameraObject.SetPosition({0.0f, 11.0f, 7.5f});
    cameraObject.LookAt({0.0f, 0.0f, 0.5f});
    camera = &cameraObject.AddComponent<platform::Camera>();
    camera->fieldOfView = 50;
    camera->SetViewport(1280, 720);
    input.SetScene(&scene);
    input.SetCamera(camera);
    sceneSub = scene.AttachTo(loop);
    inputSub = input.AttachTo(loop);
    if (withEngine) {
      if (!transport) {
        auto scripted = std::make_unique<ScriptedEngine>();
        engineLines = scripted.get();
        transport = std::move(scripted);
      }
      UciProviderOptions options;
      // No opening book: every engine request reaches the engine.
      options.bookDirectory = "/nonexistent/velmora-books";
      options.notices = &platform.Notices();
      provider = std::make_unique<UciProvider>(std::move(transport), options);
      engineSub = loop.OnUpdate([this] { provider->Update(); });
    }
    promotion = std::make_unique<PromotionView>(scene.CreateObject("Promotion"));
    gameOver = std::make_unique<cgGameOverScript>(
        scene.CreateObject("GameOver"), sound,
        [this](const std::string& title, const std::string& text) {
          infos.emplace_back(title, text);
        });
    promotion->gameplayView = &ui;
    promotion->musicManager = &sound;
    FakeMenu& boardMenu = ownMenu ? *ownMenu : menu;
    SessionServices s;
    s.input = &input;
    s.camera = camera;
    s.engine = provider.get();
    s.menu = &boardMenu;
    s.tournament = ownTournament ? ownTournament : &tournament;
    s.ui = &ui;
    s.records = &records;
    s.musicManager = &sound;
    s.promotion = promotion.get();
    s.gameOver = gameOver.get();
    board =
        std::make_unique<cgChessBoardScript>(platform, loop, scene, scene.CreateObject("Board"), s);
    if (!withEngine) board->SetAIMode(AIMode::Natural);
    review = std::make_unique<ReviewBoardView>(scene.CreateObject("Review"), *board);
    menu.board = board.get();
    boardMenu.board = board.get();
    board->SetSaveAfterEveryMove(false);
    board->SetEngineMoveDelay(0.2f, 0.4f);
  }
  ~SessionHarness() {
    board.reset();
    engineSub.Dispose();
  }

  // A new game as the menu starts it: the player's colour, a board (null: the start position).
  void NewGame(BoardMode mode, PieceColor player, std::shared_ptr<cgBoard> custom = nullptr,
               bool tryMoveBot = true) {
    board->SetFirstMoveGame(player);
    board->Init(false, custom ? custom : std::make_shared<cgBoard>(), mode, player, tryMoveBot,
                false);
    board->Unpause();
    Run(0.05);
  }
  void NewGameFromFen(BoardMode mode, const std::string& fen) {
    auto parsed = cgBoard::FromFen(fen);
    if (!parsed) throw std::invalid_argument(fen + ": " + parsed.error());
    std::shared_ptr<cgBoard> b(std::move(*parsed));
    NewGame(mode, PieceColor::White, b, false);
  }

  void Run(double seconds) { loop.RunFor(seconds); }
  void Frames(int n) { loop.RunFrames(n); }

  platform::Vec2 ScreenOf(int square, float height) {
    const auto& name = board->AbstractBoard().SquareNames[static_cast<std::size_t>(square)];
    cgSquareScript* s = board->_getSquareOnName(name);
    auto p = camera->WorldToScreenPoint(s->Owner().Position() + platform::Vec3(0, height, 0));
    return {p->x, p->y};
  }
  // A press on the piece, a drag in steps and a release over the target square.
  void Drag(const std::string& from, const std::string& to, int steps = 6) {
    const platform::Vec2 a = ScreenOf(Sq(from), 0.35f);
    const platform::Vec2 b = ScreenOf(Sq(to), 0.0f);
    input.Press(a);
    loop.Step();
    for (int i = 1; i <= steps; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(steps);
      input.MoveTo(a + (b - a) * t);
      loop.Step();
    }
    input.Release(b);
    loop.Step();
  }
  // A press and release at one point (a piece when one stands there).
  void Tap(const std::string& square) {
    const bool piece = board->_getPieceOn(square) != nullptr;
    const platform::Vec2 p = ScreenOf(Sq(square), piece ? 0.35f : 0.0f);
    input.Press(p);
    loop.Step();
    input.Release(p);
    loop.Step();
  }
  // Plays a legal move for the side to move straight through MakeMove.
  cgMovePtr Play(const std::string& uci) {
    auto parsed = cgNotation::ParseCoordinateMove(board->AbstractBoard(), uci);
    if (!parsed) return nullptr;
    cgMovePtr m = *parsed;
    if (uci.size() == 5) m->queened = true;
    board->MakeMove(m, false, false, false, false);
    return m;
  }
  std::string Fen() { return board->AbstractBoard().GetFullFen(); }
  std::string Placement() { return board->AbstractBoard().GetFen(); }
  // Runs until the engine's reply was played or `seconds` of game time passed.
  bool WaitEngine(double seconds = 10) {
    const int before = board->MovesMade();
    return loop.RunUntil(
        [&] { return board->MovesMade() != before && board->QueuedEngineMoves() == 0; }, seconds);
  }

  platform::FrameLoop loop;
  // The preference store, console and notices of this session alone.
  PlatformContext platform;
  platform::Scene scene{"cgBoard"};
  platform::Camera* camera = nullptr;
  platform::PointerInput input;
  ScriptedEngine* engineLines = nullptr;
  std::unique_ptr<UciProvider> provider;
  FakeUi ui;
  FakeRecords records;
  FakeSound sound;
  NoTournament tournament;  // bound, not started: the chosen colour counts
  FakeMenu menu;
  std::unique_ptr<cgChessBoardScript> board;
  std::unique_ptr<PromotionView> promotion;
  std::unique_ptr<cgGameOverScript> gameOver;
  // The end screen's information popups: title and text.
  std::vector<std::pair<std::string, std::string>> infos;
  std::unique_ptr<ReviewBoardView> review;
  platform::Disposable sceneSub, inputSub, engineSub;
};

}  // namespace session_test
