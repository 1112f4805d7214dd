// SaverBoard on the game controller: games stored as they are played and continued on a fresh
// board (the abstract board and the scene pieces), the cases in which nothing is written, the
// playing time carried over, and damaged stored games.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/chess_utils_prefs.h"
#include "platform/frame_loop.h"
#include "platform/prefs.h"
#include "platform/scene.h"
#include "saved_game_test_games.h"
#include "session/cg_chess_board_script.h"
#include "session/saved_game.h"
#include "session/saved_game_store.h"
#include "session/saver_board.h"
#include "session/session_hooks.h"
#include "session/uci_provider.h"
#include "session/uci_transport.h"

namespace {

using namespace std::chrono_literals;
namespace g = saved_game_test;

// Takes the place of the menu: it notes each colour choice and passes it on to the board, so that
// a load which goes through the menu still sets up the board. The other menu actions do nothing.
class FakeMenu : public IMenuHooks {
 public:
  // Not owned. Build points it at each new board; a colour choice made before that would go
  // through a null pointer.
  cgChessBoardScript* board = nullptr;
  // One entry for each call, such as "white" or "black tournament", in the order the calls came.
  std::vector<std::string> colourCalls;

  void SetWhiteColorPlayer(bool toTournament, bool changeColor, bool) override {
    Choose(PieceColor::White, toTournament, changeColor);
  }
  void SetBlackColorPlayer(bool toTournament, bool changeColor) override {
    Choose(PieceColor::Black, toTournament, changeColor);
  }
  void RevertLastMove() override {}
  void RestartGame(bool) override {}
  void ResetBoard(bool, bool) override {}
  void ResetTournamentBoard(bool) override {}
  void OpenMainPanel() override {}
  void SetStateBackground(bool) override {}
  void SetAlreadyPlayed(bool) override {}
  void RestoreEngineOptions() override {}
  const MenuState& Flags() const override { return flags; }
  // Tests write these fields directly; the board sees the change at its next call of Flags(),
  // since that returns a reference.
  MenuState flags;

 private:
  void Choose(PieceColor color, bool toTournament, bool changeColor) {
    colourCalls.push_back(std::string(color == PieceColor::White ? "white" : "black") +
                          (toTournament ? " tournament" : ""));
    // Tournament and single games keep their first mover apart, so the choice has to reach the
    // matching setter.
    if (toTournament) {
      board->SetFirstMoveTournament(color);
    } else {
      board->SetFirstMoveGame(color);
    }
    // The first mover is set in either case, the player's own colour only when the caller asks for
    // it.
    if (changeColor) board->SetPieceColor_(color);
  }
};

// Remembers the last screen and popup it was given and answers queries from them. It starts on the
// gameplay screen without a popup, and a test can put a popup up by assigning the field.
class FakeUi : public ISessionUi {
 public:
  SessionScreen screen = SessionScreen::Gameplay;
  SessionPopup popup = SessionPopup::None;

  void ShowScreen(SessionScreen s) override { screen = s; }
  bool IsScreenShown(SessionScreen s) const override { return screen == s; }
  void ShowPopup(SessionPopup p) override { popup = p; }
  SessionPopup CurrentPopup() const override { return popup; }
  bool TutorialShowing() const override { return false; }
  void SetGameButtonsInteractable(bool) override {}
  bool UndoInteractable() const override { return true; }
  void SetUndoInteractable(bool) override {}
  GameDimension CurrentDimension() const override { return GameDimension::ThreeD; }
  void ShowNextRoundBanner() override {}
  void CloseZoom() override {}
  void HideDimensionHint() override {}
};

// Bound but not started: the colour the player chose counts for single games.
class FakeTournament : public NoTournament {
 public:
  // The tournament test sets this to true; the other tests leave it false.
  bool started = false;
  bool IsStarted() const override { return started; }
};

// Records the engine's input; the engine never answers.
class SilentEngine : public Uci::IUciTransport {
 public:
  // Keeps a reference to the caller's list, so the list must outlive the engine. Declaring the
  // list first gives that order.
  explicit SilentEngine(std::vector<std::string>& sent) : _sent(sent) {}
  void Start() override {}
  void Stop() override {}
  void Send(const std::string& line) override { _sent.push_back(line); }
  // An empty optional means that no line has arrived, so a request stays unanswered however many
  // frames run.
  std::optional<std::string> Poll() override { return std::nullopt; }

 private:
  std::vector<std::string>& _sent;
};

// Runs a real controller on a real preferences file and scene, with only the menu, screens,
// tournament and engine replaced. The usual path is NewGame, PlayMoves, then Continue, which loads
// what the moves stored.
class SaverBoardTest : public ::testing::Test {
 protected:
  void SetUp() override {
    _dir = std::filesystem::temp_directory_path() /
           ("velmora-saver-" + std::to_string(::getpid()) + "-" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Process ids come round again, so a folder left by an earlier run may bear the same name.
    // Removing it keeps old saved games out of this test.
    std::filesystem::remove_all(_dir);
    std::filesystem::create_directories(_dir);
    platform.UsePrefs(PrefsStore::Open(_dir / "prefs.sqlite3"));

    Build(nullptr);
  }
  // The board on the fake menu, screens and tournament, with `engine` or none (AIMode Natural).
  void Build(UciProvider* engine) {
    if (board) {
      // The scene object can be reached only through the board, so it is looked up first. The
      // board is then destroyed while its scene objects still exist, and the object goes last;
      // otherwise the old pieces would stay in the scene beside the new ones.
      platform::SceneObject* old = board->SquareHolder()->Parent();
      board.reset();
      old->Destroy();
    }
    SessionServices services;
    // The services are plain pointers. Menu, ui and tournament are members declared before the
    // board and so outlive it; an engine passed in must be kept alive by the caller until the next
    // Build.
    services.engine = engine;
    services.menu = &menu;
    services.ui = &ui;
    services.tournament = &tournament;
    board = std::make_unique<cgChessBoardScript>(platform, loop, scene, scene.CreateObject("Board"),
                                                 services);
    if (!engine) board->SetAIMode(AIMode::Natural);
    // The fake menu still points at the destroyed board until this line.
    menu.board = board.get();
  }
  void TearDown() override {
    board.reset();
    std::filesystem::remove_all(_dir);
  }

  // A new two-player game, as the menu starts one.
  void NewGame(PieceColor firstMove) {
    board->SetFirstMoveGame(firstMove);
    board->Init(false, std::make_shared<cgBoard>(), BoardMode::PlayerVsPlayer, firstMove, false,
                false);
    // Init is given the first mover, but the side to move is set separately: false means that
    // black is to move.
    if (firstMove == PieceColor::Black) {
      board->SetSideToMove(false);
    }
    board->Unpause();
  }

  // Plays coordinate moves through MakeMove as the player's gestures would; a fifth letter is
  // the promotion piece, chosen before the move so that no popup waits.
  void PlayMoves(const std::vector<std::string>& moves) {
    // Each move is looked up among the legal moves of the current position, so a list is valid
    // only when played in order from where the board stands.
    for (const std::string& text : moves) {
      uint8_t from = g::SquareOf(text.substr(0, 2));
      uint8_t to = g::SquareOf(text.substr(2, 2));
      cgMovePtr record;
      for (const cgMovePtr& m :
           board->AbstractBoard().findStrictLegalMoves(board->WhiteTurnToMove()))
        if (m->from == from && m->to == to) record = m;
      // A failed ASSERT leaves only this helper; the calling test goes on with the moves played so
      // far.
      ASSERT_TRUE(record) << text;
      if (text.size() == 5) {
        // The position of the letter is the piece code, and the leading '?' shifts the pawn to 1:
        // r is 2, n is 3, q is 5. "b7a8n" gives 3 for white, "b2a1q" gives -5 for black.
        int kind = static_cast<int>(std::string("?prnbqk").find(text[4]));
        // The sign comes from the pawn on its starting square, so this has to be read before
        // MakeMove empties that square.
        record->PromotedType = board->AbstractBoard().At(from) > 0 ? kind : -kind;
        record->queened = true;
      }
      board->MakeMove(record, true, false, false, false);
      // Gives work that the move leaves to the frame loop time to run before the next move is
      // looked up.
      loop.RunFrames(30);
    }
  }

  // The menu's continue: a fresh board with the pieces in the initial position, then the load.
  void Continue(bool isTournament = false) {
    // Undefined leaves the game mode as it was. The controller stays the same object, but its
    // abstract board is new, so the moves can come back only from the stored text.
    board->Init(isTournament, std::make_shared<cgBoard>(), BoardMode::Undefined, PieceColor::White,
                false, false);
    SaverBoard::LoadBoard(*board, isTournament);
    loop.RunFrames(30);
  }

  // Every square of the abstract board has the scene piece of its code, and no other.
  void ExpectSceneMatchesBoard() {
    // Checks both directions: an empty square must have no piece in the scene, an occupied one a
    // piece of the same signed code. This catches a captured pawn or a castled rook that was moved
    // on only one of the two boards.
    const cgBoard& abstract = board->AbstractBoard();
    for (int i = 0; i < kBoardSquares; ++i) {
      cgChessPieceScript* piece = board->_getPieceOn(abstract.SquareNames[i]);
      int code = abstract.At(i);
      if (code == 0) {
        EXPECT_EQ(piece, nullptr) << abstract.SquareNames[i];
      } else {
        // Stops the helper here, because the next line reads through the pointer.
        ASSERT_NE(piece, nullptr) << abstract.SquareNames[i];
        EXPECT_EQ(piece->Code(), code) << abstract.SquareNames[i];
      }
    }
  }

  platform::FrameLoop loop;
  PlatformContext platform;
  platform::Scene scene{"cgBoard"};
  FakeMenu menu;
  FakeUi ui;
  FakeTournament tournament;
  std::unique_ptr<cgChessBoardScript> board;

 private:
  std::filesystem::path _dir;
};

TEST_F(SaverBoardTest, ContinuedGameStandsWhereItWasLeft) {
  struct Case {
    const char* name;
    std::vector<std::string> moves;
    PieceColor firstMove;
  };
  // Without the final b2a1q eight moves remain, so it is black's turn again. The full list of nine
  // ends with white to move.
  std::vector<std::string> blackToMove(g::kBlackFirst.begin(), g::kBlackFirst.end() - 1);
  const Case cases[] = {
      {"en passant", g::kEnPassant, PieceColor::White},
      {"promotion to a knight", g::kKnightPromotion, PieceColor::White},
      {"white short, black long castling", g::kShortAndLong, PieceColor::White},
      {"white long, black short castling", g::kLongAndShort, PieceColor::White},
      {"black first, black promotes", g::kBlackFirst, PieceColor::Black},
      {"black first, black to move", blackToMove, PieceColor::Black},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewGame(c.firstMove);
    PlayMoves(c.moves);
    ASSERT_TRUE(platform.Prefs().HasKey("Boar 12d")) << "stored after every move";
    // A copy, because Continue replaces the abstract board that owns the original.
    const std::vector<int8_t> squares = *board->AbstractBoard().squares;
    const bool whiteToMove = board->WhiteTurnToMove();
    const size_t dead = board->DeadPieces().size();
    // Drops earlier choices, so the list checked below holds only what loading asked of the menu.
    menu.colourCalls.clear();

    Continue();
    EXPECT_EQ(*board->AbstractBoard().squares, squares);
    EXPECT_EQ(board->MovesMade(), static_cast<int32_t>(c.moves.size()));
    EXPECT_EQ(board->AbstractBoard().moves.size(), c.moves.size());
    EXPECT_EQ(board->WhiteTurnToMove(), whiteToMove);
    EXPECT_EQ(board->AbstractBoard().whiteTurnToMove(), whiteToMove);
    // In a two-player game the player's colour follows the side to move, not the side that began.
    EXPECT_EQ(board->PieceColor_(), whiteToMove ? PieceColor::White : PieceColor::Black);
    EXPECT_EQ(board->DeadPieces().size(), dead);
    // Exactly one call, and it names the first mover. In the nine-move game that black began, this
    // is "black" although white is to move and PieceColor_() is White.
    EXPECT_EQ(menu.colourCalls,
              std::vector<std::string>{c.firstMove == PieceColor::Black ? "black" : "white"});
    ExpectSceneMatchesBoard();
    // A sound text must not be treated as damaged, so no backup key may appear.
    EXPECT_FALSE(platform.Prefs().HasKey("Boar 12d.bad"));
  }
}

TEST_F(SaverBoardTest, NothingIsWrittenOutsideTheGame) {
  struct Case {
    const char* name;
    bool activeMenu, paused, customization, preCustomization;
    SessionPopup popup;
    bool tournament;
  };
  // Each row holds a single reason not to save, so a failure points at that reason. The last one
  // needs both the popup and a tournament game.
  const Case cases[] = {
      {"main menu open", true, false, false, false, SessionPopup::None, false},
      {"customisation open", false, false, true, false, SessionPopup::None, false},
      {"pre-game customisation open", false, false, false, true, SessionPopup::None, false},
      {"tournament game under the Swiss table", false, false, false, false,
       SessionPopup::SwissTable, true},
  };
  NewGame(PieceColor::White);
  // Otherwise playing the two moves would already store the game. From here on only the direct
  // calls of SaveBoard can write.
  board->SetSaveAfterEveryMove(false);
  PlayMoves({"e2e4", "e7e5"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both keys are cleared before each case, so a key found afterwards was written by this very
    // call.
    platform.Prefs().DeleteKey(SaverBoard::Board);
    platform.Prefs().DeleteKey(SaverBoard::TournamentBoard);
    menu.flags.ActiveMenu = c.activeMenu;
    menu.flags.IsPaused = c.paused;
    menu.flags.IsCustomization = c.customization;
    menu.flags.IsPreCustomization = c.preCustomization;
    // All flags and the popup are set anew for each case, so nothing carries over from the row
    // before.
    ui.popup = c.popup;
    SaverBoard::SaveBoard(*board, c.tournament);
    EXPECT_FALSE(platform.Prefs().HasKey(SaverBoard::KeyFor(c.tournament)));
  }

  // The paused menu (the pause screen's menu) does save.
  menu.flags.ActiveMenu = menu.flags.IsPaused = true;
  menu.flags.IsCustomization = menu.flags.IsPreCustomization = false;
  // The last case left the Swiss table open, which would itself prevent a tournament save.
  ui.popup = SessionPopup::None;
  SaverBoard::SaveBoard(*board, true);
  EXPECT_TRUE(platform.Prefs().HasKey(SaverBoard::TournamentBoard));
  EXPECT_FALSE(platform.Prefs().HasKey(SaverBoard::Board));

  // A finished game leaves no saved game behind.
  board->Loose();
  // The end of the game is reached only as the loop runs, so the check waits for it. Saving
  // earlier would still find a game in progress.
  ASSERT_TRUE(loop.RunUntil([&] { return board->IsGameOver(); }, 10));
  // Text planted under the key shows that saving a finished game removes the entry and does not
  // merely skip writing.
  platform.Prefs().SetString(SaverBoard::TournamentBoard, "left from before");
  SaverBoard::SaveBoard(*board, true);
  EXPECT_FALSE(platform.Prefs().HasKey(SaverBoard::TournamentBoard));
}

TEST_F(SaverBoardTest, PlayingTimeAddsUpOverSittings) {
  auto played = g::Play({"e2e4", "e7e5"});
  StoreSavedGame(platform.Prefs(), SaverBoard::Board,
                 MakeSaveData(played->moves, 1, true, {}, false, 1h + 2min + 3s));
  Continue();
  // 1 h 2 min 3 s is 3600 + 120 + 3 = 3723 seconds.
  EXPECT_DOUBLE_EQ(board->PlayedBefore().count(), 3723.0);

  loop.RunFor(10.0);
  SaverBoard::SaveBoard(*board, false);
  SavedGameLoad stored = ReadSavedGame(platform.Prefs().GetString(SaverBoard::Board));
  ASSERT_TRUE(stored.ok()) << stored.error;
  // The stored 1:02:03 and the 10 seconds run here give at least 1:02:13. The upper bound leaves
  // room for the frames that Continue runs, yet is tight enough to show earlier time counted
  // twice.
  EXPECT_GE(stored.data.DurationGame(), SaverBoard::TimeSpan(1h + 2min + 13s));
  EXPECT_LT(stored.data.DurationGame(), SaverBoard::TimeSpan(1h + 2min + 20s));
}

TEST_F(SaverBoardTest, DamagedGameContinuesFromItsSoundBeginning) {
  auto played = g::Play(g::kShortAndLong);
  std::string text = WriteSavedGame(MakeSaveData(played->moves, 1, true, {}, false, 0s));
  // Cut in the middle of the seventh move (white's castling).
  size_t seventh = 0;
  for (int i = 0; i < 7; ++i) seventh = text.find("{\"KilledPiece\"", seventh + 1);
  // The cut lies 30 characters into the seventh record, so exactly six moves stay readable.
  platform.Prefs().SetString(SaverBoard::Board, text.substr(0, seventh + 30));

  Continue();
  EXPECT_EQ(board->MovesMade(), 6);
  // The expected position comes from playing the first six moves on a separate rules board, not
  // from the loader.
  EXPECT_EQ(*board->AbstractBoard().squares,
            *g::Play({g::kShortAndLong.begin(), g::kShortAndLong.begin() + 6})->squares);
  ExpectSceneMatchesBoard();
  EXPECT_EQ(platform.Prefs().GetString("Boar 12d.bad"), text.substr(0, seventh + 30));

  // Nothing readable: the fresh game from the menu stays, and the key is gone.
  platform.Prefs().SetString(SaverBoard::Board, "not a game");
  Continue();
  EXPECT_EQ(board->MovesMade(), 0);
  EXPECT_EQ(*board->AbstractBoard().squares, cgBoard::defaultStartPosition);
  EXPECT_FALSE(platform.Prefs().HasKey(SaverBoard::Board));
  // There is one backup for the key: the second damaged text has replaced the cut game checked
  // above.
  EXPECT_EQ(platform.Prefs().GetString("Boar 12d.bad"), "not a game");
}

TEST_F(SaverBoardTest, TournamentGameUsesItsOwnKeyAndColour) {
  // Makes IsStarted() answer true. The set-up below follows NewGame, but with the tournament's
  // first mover and flag.
  tournament.started = true;
  board->SetFirstMoveTournament(PieceColor::Black);
  board->Init(true, std::make_shared<cgBoard>(), BoardMode::PlayerVsPlayer, PieceColor::Black,
              false, false);
  board->SetSideToMove(false);
  board->Unpause();
  // Black opens, so after three half-moves it is white's turn.
  PlayMoves({"e7e5", "e2e4", "g8f6"});
  ASSERT_TRUE(platform.Prefs().HasKey(SaverBoard::TournamentBoard));
  EXPECT_FALSE(platform.Prefs().HasKey(SaverBoard::Board));

  Continue(true);
  EXPECT_EQ(board->MovesMade(), 3);
  EXPECT_TRUE(board->WhiteTurnToMove());
  // Only the last entry is checked, as the list is not cleared in this test. It names the side
  // that began, not the one to move.
  EXPECT_EQ(menu.colourCalls.back(), "black tournament");
}

TEST_F(SaverBoardTest, EngineToMoveIsAskedOnceTheTutorialWasSeen) {
  // Declared before the engine, whose transport writes into this list by reference until it is
  // destroyed.
  std::vector<std::string> sent;
  UciProvider engine(std::make_unique<SilentEngine>(sent));
  Build(&engine);
  auto positionsSent = [&sent] {
    return std::count_if(sent.begin(), sent.end(), [](const std::string& line) {
      // Searching backwards from position 0 can match only at the start of the line, so this is a
      // prefix test.
      return line.rfind("position fen", 0) == 0;
    });
  };
  // The player (white) has moved; the engine is to reply.
  auto played = g::Play({"e2e4"});
  const std::string stored = WriteSavedGame(MakeSaveData(played->moves, 2, false, {}, false, 0s));

  for (bool tutorialSeen : {false, true}) {
    SCOPED_TRACE(tutorialSeen ? "tutorial seen" : "tutorial not seen yet");
    ChessUtils::SetBool(platform.Prefs(), "Tutorial", tutorialSeen);
    // Stored again for each pass, so both start from the same text whatever the load before did to
    // the key.
    platform.Prefs().SetString(SaverBoard::Board, stored);
    board->ResetThreadMove();
    // Taken after the reset and just before loading, so the difference counts only requests made
    // by Continue.
    const auto before = positionsSent();
    Continue();
    // Holds in both passes: the tutorial setting holds back the request to the engine, not the
    // restoring of the game.
    EXPECT_FALSE(board->WhiteTurnToMove());
    EXPECT_EQ(positionsSent() - before, tutorialSeen ? 1 : 0);
    EXPECT_FALSE(board->Effects().thinking.IsPlaying());
  }
  // The engine is local to this test, while the fixture's board lives until TearDown. Building a
  // board without it ends the use of the pointer before the engine is destroyed.
  Build(nullptr);
}

}  // namespace
