// The move list, the library screen and the engine review headless, through the widgets and
// keys a player uses.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "app/game_root.h"
#include "app/keyboard_play.h"
#include "app/play_actions.h"
#include "app/ui/router.h"
#include "app/ui/screens/game_review_view.h"
#include "app/ui/screens/library_view.h"
#include "app/ui/screens/move_list_panel.h"
#include "app/ui/ui_services.h"
#include "app/ui/warning.h"
#include "platform/prefs.h"
#include "rules/cg_notation.h"
#include "session/played_game.h"
#include "session/player_toggles.h"
#include "session/saver_board.h"

namespace {

namespace fs = std::filesystem;

// Holds a whole game root with no window. The helpers run the loop after an action, so that a test
// sees the screen and board as they stand once the action has taken effect.
class LibraryScreensTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Both values are set before the root is built on this platform, so they hold from its first
    // frame.
    platform.Prefs().SetInt("Tutorial", 1);
    platform.Prefs().SetInt("FirstOpen", 1);
    GameRootOptions options;
    // Keeps the root from starting an engine, so a game against it gets no reply during these
    // tests. The analysis of a finished game still runs with this setting.
    options.startEngine = false;
    root = std::make_unique<GameRoot>(platform, options);
    root->Loop().RunFrames(3);
  }
  // A game on one device, played by moves through the drag path (the script runner would end
  // the loop when done).
  void NewGame(PieceColor colour = PieceColor::White) {
    play::NewGameChoice choice;
    choice.colour = colour;
    // With two players on one device, the test can make the moves of both sides.
    choice.playerVsPlayer = true;
    play::StartGame(*root, choice);
    root->Loop().RunFor(0.5);
  }
  // Takes moves as four characters, the start square and then the target. Squares count from a8 =
  // 0 along the rows to h1 = 63: "e2" is ('8' - '2') * 8 + 4 = 52 and "e4" is 36. A failed ASSERT
  // leaves this helper but not the test that called it.
  void Moves(std::initializer_list<const char*> moves) {
    auto square = [](const char* s) { return ('8' - s[1]) * 8 + (s[0] - 'a'); };
    for (const char* m : moves) {
      ASSERT_TRUE(root->Keyboard().PlaySquares(square(m), square(m + 2))) << m;
      root->Loop().RunFor(0.2);
    }
  }
  // Presses a widget by its "Screen/name" id and then runs the loop, so that a change of screen is
  // done before the next line looks at it.
  void Press(const std::string& id) {
    auto pressed = root->Router().Press(id);
    ASSERT_TRUE(pressed) << pressed.error();
    root->Loop().RunFor(0.2);
  }
  // Gives a copy of the widget as it is now, or nothing when it is not visible. A label or value
  // that may have changed has to be looked up again.
  std::optional<ui::Widget> Find(const std::string& id) {
    for (const ui::Widget& w : root->Router().VisibleWidgets())
      if (w.id == id) return w;
    return std::nullopt;
  }
  // The screen can be used through this while another one is shown: some tests open a library game
  // on it straight from elsewhere.
  ui::GameReviewView& Review() {
    return *root->Router().ScreenAs<ui::GameReviewView>(UIViewState::GameReview);
  }
  // The analysis needs real time, so the loop is stepped with a short sleep between steps: 3000
  // rounds of 5 ms allow at least 15 seconds. The loop must go on turning meanwhile, and running
  // out of rounds fails with the screen's own error text.
  void WaitForReview() {
    for (int i = 0; i < 3000 && Review().Analysing(); ++i) {
      root->Loop().Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_FALSE(Review().Analysing()) << Review().Error();
  }
  // Declared before the root, so it is destroyed after it: the root is built on this platform.
  PlatformContext platform;
  std::unique_ptr<GameRoot> root;
};

TEST_F(LibraryScreensTest, TheMoveListFollowsTheGameAndOpensTheReviewAtAMove) {
  NewGame();
  // Three half-moves make two rows, the second with white's move alone, so the current row is 1.
  Moves({"e2e4", "e7e5", "d1h5"});
  auto list = ui::BuildMoveList(root->Session(), &root->Review());
  ASSERT_EQ(list.rows, (std::vector<std::string>{"1. e4 e5", "2. Qh5"}));
  EXPECT_EQ(list.CurrentRow(), 1);
  auto widget = Find("Gameplay/MoveList");
  ASSERT_TRUE(widget) << "the move list is on the gameplay screen";
  Moves({"b8c6", "f1c4", "g8f6", "h5f7"});
  // Time for the finished game to bring up its result screen.
  root->Loop().RunFor(3);
  EXPECT_EQ(root->Router().CurrentScreen(), UIViewState::GameOver);
  // The first row's last move: the review shows the board after 1... e5.
  ui::ReviewAtPly(root->UiServices(), 2);
  EXPECT_EQ(root->Router().CurrentScreen(), UIViewState::ReviewBoard);
  // The number of moves held by the board tells which ply of the game is shown.
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 2u);
  list = ui::BuildMoveList(root->Session(), &root->Review());
  // The list still covers the seven half-moves of the game while the board is back at ply 2. Only
  // the current row follows the board.
  EXPECT_EQ(list.totalPlies, 7);
  EXPECT_EQ(list.CurrentRow(), 0);
  // Arrow keys step through the review.
  EXPECT_TRUE(root->Router().Key("Right"));
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 3u);
  EXPECT_TRUE(root->Router().Key("Left"));
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 2u);

  // The review has the list too, and each move of a pair opens the review at that very move.
  ASSERT_EQ(list.cells.size(), 4u);
  // The list's rows count from 0, so cells[1] is move 2. Seven half-moves leave black's cell in
  // the fourth row empty.
  EXPECT_EQ(list.cells[1].caption, "2.");
  EXPECT_EQ(list.cells[1].cells, (std::vector<std::string>{"Qh5", "Nc6"}));
  EXPECT_EQ(list.cells[3].cells, (std::vector<std::string>{"Qxf7#", ""}));
  // A cell is named "row,side", with 0 for white and 1 for black. In a game begun by white its ply
  // is row * 2 + side + 1: "2,1" gives 2 * 2 + 1 + 1 = 6. The order jumps back and forth, so a
  // press cannot pass by merely stepping on by one.
  const struct {
    const char* cell;
    size_t ply;
  } presses[] = {{"1,0", 3}, {"0,1", 2}, {"0,0", 1}, {"3,0", 7}, {"2,1", 6}};
  for (const auto& p : presses) {
    auto set = root->Router().Set("ReviewBoard/MoveList", p.cell);
    ASSERT_TRUE(set) << p.cell << ": " << set.error();
    root->Loop().RunFrames(2);
    EXPECT_EQ(root->Board().AbstractBoard().moves.size(), p.ply) << p.cell;
    // A built list is a snapshot, so it is made anew after the press. Its current cell, turned
    // back into a ply, must give the ply just opened.
    list = ui::BuildMoveList(root->Session(), &root->Review());
    EXPECT_EQ(list.PlyAt(list.CurrentRow(), list.CurrentCell()), static_cast<int>(p.ply));
  }
  EXPECT_FALSE(root->Router().Set("ReviewBoard/MoveList", "3,1")) << "no move there";

  // Hidden by its toggle.
  toggles::Set(root->Platform().Prefs(), toggles::kMoveList, false);
  // The toggle is checked on a fresh game, reached by way of the menu.
  root->Router().Views().Fire(UIViewState::Menu);
  NewGame();
  EXPECT_FALSE(Find("Gameplay/MoveList"));
}

TEST_F(LibraryScreensTest, KeysOnTheGameplayScreenTypeAndPlayMoves) {
  NewGame();
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::Gameplay);
  // Typed text is added to what is there already: "N" and then "f3" make "Nf3".
  EXPECT_TRUE(root->Router().Key("Text N"));
  EXPECT_TRUE(root->Router().Key("Text f3"));
  auto typed = Find("Gameplay/TypedMove");
  ASSERT_TRUE(typed);
  EXPECT_EQ(typed->label, "Nf3");
  EXPECT_TRUE(root->Router().Key("Return"));
  root->Loop().RunFrames(3);
  EXPECT_EQ(root->Board().MovesMade(), 1);
  // It is black's turn and black's own pawn stands on e7, so the king cannot go there. The refused
  // text stays in the field, which gives the first Escape below something to clear.
  EXPECT_TRUE(root->Router().Key("Text Ke7"));
  EXPECT_TRUE(root->Router().Key("Return"));
  ASSERT_TRUE(Find("Gameplay/TypedMessage"));
  EXPECT_EQ(Find("Gameplay/TypedMessage")->label, "Not legal here: Ke7");
  EXPECT_TRUE(root->Router().Key("Escape")) << "Escape clears the typing first";
  EXPECT_FALSE(Find("Gameplay/TypedMove"));
  // With nothing left to clear, the same key now opens the pause screen.
  EXPECT_TRUE(root->Router().Key("Escape"));
  EXPECT_EQ(root->Router().CurrentScreen(), UIViewState::Pause);
}

TEST_F(LibraryScreensTest, TheLibraryListsFiltersExportsAndDeletesWithTheQuestion) {
  NewGame();
  // The shortest mate: black wins in four half-moves, which the row counts as 2 moves. The player
  // has white, so the game falls under lost and not under won.
  Moves({"f2f3", "e7e5", "g2g4", "d8h4"});
  root->Loop().RunFor(3);
  root->Router().Views().Fire(UIViewState::Menu);
  // Two moves and then the menu: this game has no result, so the library must still hold one game
  // afterwards.
  NewGame();
  Moves({"e2e3", "f7f6"});
  root->Router().Views().Fire(UIViewState::Menu);
  Press("Menu/_library");
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::Library);
  auto* library = root->Router().ScreenAs<ui::LibraryView>(UIViewState::Library);
  ASSERT_EQ(library->Games().size(), 1u) << "the unfinished game is not kept";
  EXPECT_NE(ui::LibraryView::RowText(library->Games()[0]).find("0-1 (checkmate)  2 moves"),
            std::string::npos)
      << ui::LibraryView::RowText(library->Games()[0]);
  library->SetResultFilter(1);  // won
  EXPECT_TRUE(library->Games().empty());
  library->SetResultFilter(2);  // lost
  // The filter for lost games stays on from here, and the one game passes it, so row 0 below is
  // that game.
  ASSERT_EQ(library->Games().size(), 1u);

  // The process id keeps the folders of test runs side by side apart.
  const fs::path dir = fs::temp_directory_path() / ("velmora-lib-" + std::to_string(getpid()));
  fs::create_directories(dir);
  library->Choose(0);
  library->ExportAll(dir);
  std::ifstream in(dir / "velmora-games.pgn");
  std::stringstream text;
  text << in.rdbuf();
  EXPECT_NE(text.str().find("1. f3 e5 2. g4 Qh4# 0-1"), std::string::npos) << text.str();
  fs::remove_all(dir);

  Press("Library/Delete");
  ASSERT_TRUE(root->Router().QuestionShown());
  // The first round answers the question with no and must leave the game in place. The second
  // answers yes, and both the stored count and the list on the screen must drop to none.
  Press("Warning/SecondAnswer");  // keep
  EXPECT_EQ(root->Library().Count(), 1);
  library->Choose(0);
  Press("Library/Delete");
  Press("Warning/FirstAnswer");
  EXPECT_EQ(root->Library().Count(), 0);
  EXPECT_TRUE(library->Games().empty());
}

// The review with the real engine in its own process: progress, classes, storage, reopening.
TEST_F(LibraryScreensTest, TheEngineReviewIsMadeStoredAndReopenedAtOnce) {
  NewGame();
  Moves({"e2e4", "e7e5", "d1h5", "b8c6", "f1c4", "g8f6", "h5f7"});
  root->Loop().RunFor(3);
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::GameOver);
  Press("GameOver/AnalyseGame");
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::GameReview);
  // Checked before the loop is run until the analysis ends, since the cancel button belongs to the
  // time it is running.
  EXPECT_TRUE(Review().Analysing());
  EXPECT_TRUE(Find("GameReview/Cancel"));
  WaitForReview();
  ASSERT_TRUE(Review().Review()) << Review().Error();
  // Refers into the review held by the screen, so it is last used before a library game is opened
  // on that screen further down.
  const GameReview& review = *Review().Review();
  ASSERT_EQ(review.moves.size(), 7u);
  // Moves count from 0, so index 5 is the sixth half-move, black's third move. The comparison
  // relies on the verdicts being ordered from mild to grave: a blunder passes as well as a
  // mistake.
  EXPECT_GE(review.moves[5].verdict, MoveClass::Mistake) << "6... Nf6 allows mate";
  EXPECT_TRUE(Find("GameReview/Graph"));
  EXPECT_TRUE(Find("GameReview/Marks"));
  EXPECT_FALSE(root->Library().List().front().analysis.empty()) << "stored with the game";
  // The better move is written in SAN, as the played one.
  ASSERT_FALSE(review.moves[5].better.empty());
  // Sets up the standard position and plays the five half-moves before Nf6. SAN depends on the
  // position a move is made in, so the better move, stored as coordinates, has to be written from
  // exactly this board.
  auto before = cgBoard::FromFen(cgBoard().GetFullFen());
  for (const char* m : {"e2e4", "e7e5", "d1h5", "b8c6", "f1c4"})
    before.value()->move(*cgNotation::ParseCoordinateMove(*before.value(), m));
  const std::string betterSan = cgNotation::ToSan(
      *before.value(), **cgNotation::ParseCoordinateMove(*before.value(), review.moves[5].better));
  Review().GoTo(5);
  // At ply 5 the board stands just before Nf6, and the value names that coming move. The engine's
  // better move is not fixed here: whatever it chose is put into the expected text.
  EXPECT_EQ(Find("GameReview/Marks")->value, "3... Nf6??  blunder, better " + betterSan);
  // Goes to the end of the game, so that one step back below lands on ply 6.
  Review().GoTo(7);

  // Stepping moves the finished game on the board.
  Press("GameReview/Previous");
  EXPECT_EQ(Review().Ply(), 6);
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 6u);
  EXPECT_TRUE(root->Router().Key("Left"));
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 5u);
  Press("GameReview/Back");
  EXPECT_EQ(root->Router().CurrentScreen(), UIViewState::GameOver);
  // Leaving the review gives the board its last position back: seven half-moves again, though five
  // were shown.
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 7u);

  ASSERT_TRUE(Review().OpenLibraryGame(root->Library().List().front().id, UIViewState::Library));
  // Asked without running the loop in between, so a new analysis would still be seen running here.
  EXPECT_FALSE(Review().Analysing()) << "the stored review opens at once";
  ASSERT_TRUE(Review().Review());
}

// A game played as black is reviewed on the board too: it holds the game mirrored.
TEST_F(LibraryScreensTest, TheReviewOfAGameAsBlackStepsTheBoard) {
  // Fool's mate again, but with the player on black.
  NewGame(PieceColor::Black);
  for (const char* san : {"f3", "e5", "g4", "Qh4#"}) {  // typed: they name the screen's squares
    ASSERT_TRUE(root->Router().Key(std::string("Text ") + san));
    ASSERT_TRUE(root->Router().Key("Return"));
    root->Loop().RunFor(0.2);
  }
  root->Loop().RunFor(3);
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::GameOver);
  Press("GameOver/AnalyseGame");
  // The analysis is stopped at once, as stepping through the moves does not need its result.
  Review().Cancel();
  Review().GoTo(2);
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 2u);
  // The two positions can be compared as text because PlayedGame turns the board's mirrored game
  // back into the one that was played.
  EXPECT_EQ(PlayedGame::Of(root->Board()).Board(root->Board().AbstractBoard())->GetFullFen(),
            Review().FenAt(2));
  Press("GameReview/Back");
  // Back at the result screen, the board holds the four half-moves of the whole game again.
  EXPECT_EQ(root->Board().AbstractBoard().moves.size(), 4u);
}

// An imported game is set up on the board as the review steps through it, and a new game is
// played on from one of its positions, with black to move: the player takes black, the game is
// stored to be continued from there and kept in the library with its start position.
TEST_F(LibraryScreensTest, AGameIsPlayedOnFromAPositionOfAnImportedGame) {
  // Neither side is named "Me", so this is a game of two others.
  const PgnImportReport report = root->Library().ImportPgnText(
      "[White \"A\"]\n[Black \"B\"]\n[Result \"*\"]\n\n1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *\n", "Me");
  ASSERT_EQ(report.imported, 1);
  root->Router().Views().Fire(UIViewState::Menu);
  Press("Menu/_library");
  auto* library = root->Router().ScreenAs<ui::LibraryView>(UIViewState::Library);
  library->Choose(0);
  ASSERT_TRUE(library->OpenSelected());
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::GameReview);
  Review().Cancel();
  // The position of the game that is being played, whichever side is at the bottom. The same text
  // can therefore be expected from the review, from the new game begun as black and from the
  // continued one.
  auto shown = [this] {
    return PlayedGame::Of(root->Board()).Board(root->Board().AbstractBoard())->GetFullFen();
  };
  EXPECT_EQ(shown(), Review().FenAt(6)) << "the board shows the game's last position";
  // The position after 1. e4 e5 2. Nf3. Its last three fields say no en passant square, one
  // half-move since a pawn move or capture, and move number 2, from which the new game goes on
  // counting.
  const std::string fen = "rnbqkbnr/pppp1ppp/8/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R b KQkq - 1 2";
  Review().GoTo(3);
  ASSERT_EQ(Review().FenAt(3), fen);
  EXPECT_EQ(shown(), fen);

  Press("GameReview/PlayFromHere");
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::NewGame);
  Press("NewGame/_continue");
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::PreGameCustomize);
  // Follows from the "b" in the position, before any colour has been chosen on this screen.
  EXPECT_EQ(root->Board().FirstMoveGame(), PieceColor::Black) << "the side to move";
  Press("PreGameCustomize/Play");
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::Gameplay);
  // Its position is all the game holds yet: a crash before the first move must not lose it.
  EXPECT_TRUE(play::HasStoredGame(*root));
  // The tutorial is dismissed before the move is typed.
  play::DismissTutorial(*root);
  EXPECT_EQ(shown(), fen);
  EXPECT_TRUE(root->Board().playerCanMove());
  EXPECT_TRUE(root->Router().Key("Text Nc6"));
  EXPECT_TRUE(root->Router().Key("Return"));
  root->Loop().RunFor(0.5);
  // One move made: black's own. No engine answers for white, so the position stays as it is for
  // the checks below.
  ASSERT_EQ(root->Board().MovesMade(), 1);
  // Nc6 is no capture or pawn move, so the half-move count goes from 1 to 2. Black has moved, so
  // the move number goes from 2 to 3.
  const std::string after = "r1bqkbnr/pppp1ppp/2n5/4p3/4P3/5N2/PPPP1PPP/RNBQKB1R w KQkq - 2 3";
  EXPECT_EQ(shown(), after);
  // The list of a game begun by black, written as the player on black sees it.
  auto list = ui::BuildMoveList(root->Session(), &root->Review());
  EXPECT_EQ(list.rows, (std::vector<std::string>{"2... Nc6"}));
  ASSERT_EQ(list.cells.size(), 1u);
  // White's cell is empty, as the game begins with black's half of move 2. The first ply therefore
  // sits in the black cell: PlyAt(0, 1) is 1 here, where a game begun by white would give 2.
  EXPECT_EQ(list.cells[0].cells, (std::vector<std::string>{"", "Nc6"}));
  EXPECT_EQ(list.CurrentCell(), 1);
  EXPECT_EQ(list.PlyAt(0, 1), 1);

  // Continued after a trip to the menu, the game goes on from where it was.
  play::OpenMainMenu(*root);
  ASSERT_TRUE(play::ContinueGame(*root));
  root->Loop().RunFor(0.5);
  EXPECT_EQ(shown(), after);
  EXPECT_EQ(root->Board().MovesMade(), 1);

  // The player has black, so resigning gives white the win, 1-0.
  ASSERT_TRUE(play::Resign(*root));
  root->Loop().RunFor(3);
  // The library now holds the imported game as well, and the one just finished comes first.
  const LibraryGame game = root->Library().List().front();
  EXPECT_EQ(game.playerColor, "black");
  EXPECT_EQ(game.result, "1-0");
  // PGN gives a start other than the standard one by these two tags together. The moves are then
  // numbered on from that position.
  EXPECT_NE(game.pgn.find("[SetUp \"1\"]"), std::string::npos) << game.pgn;
  EXPECT_NE(game.pgn.find("[FEN \"" + fen + "\"]"), std::string::npos) << game.pgn;
  EXPECT_NE(game.pgn.find("2... Nc6"), std::string::npos) << game.pgn;
}

// With white to move the player may still take black: the other side then moves first. A
// position where the game is over cannot be played on.
TEST_F(LibraryScreensTest, APositionIsPlayedWithTheChosenSideOrRefusedWhenOver) {
  root->Library().ImportPgnText("[Result \"0-1\"]\n\n1. f3 e5 2. g4 Qh4# 0-1\n", "Me");
  ASSERT_TRUE(Review().OpenLibraryGame(root->Library().List().front().id, UIViewState::Library));
  Review().Cancel();
  // A library game opens at its last position, here the mate. The menu is then asked directly with
  // the same position, and must refuse it too, as it must a text that is no position at all.
  EXPECT_FALSE(Review().PlayFromHere()) << "checkmate: nothing to play";
  EXPECT_FALSE(root->Menu().PlayFromPosition(Review().FenAt(4)));
  EXPECT_FALSE(root->Menu().PlayFromPosition("not a position"));
  // After 1. f3 e5 it is white's turn and the game is still open.
  Review().GoTo(2);
  ASSERT_TRUE(Review().PlayFromHere());
  Press("NewGame/_continue");
  // Black is chosen against the side to move, so the board is mirrored while the position itself
  // must stay the same as in the review.
  Press("PreGameCustomize/PlayBlack");
  Press("PreGameCustomize/Play");
  ASSERT_EQ(root->Router().CurrentScreen(), UIViewState::Gameplay);
  cgChessBoardScript& board = root->Board();
  EXPECT_EQ(PlayedGame::Of(board).Board(board.AbstractBoard())->GetFullFen(), Review().FenAt(2));
  EXPECT_TRUE(PlayedGame::Of(board).Mirrored());
  EXPECT_FALSE(board.playerCanMove()) << "white, the engine, moves first";

  // The main menu's next game starts from the standard position again.
  play::NewGameChoice choice;
  play::StartGame(*root, choice);
  // The position from the review must not linger: it is cleared, and the board equals a newly made
  // one.
  EXPECT_TRUE(root->Menu().StartPosition().empty());
  EXPECT_EQ(board.AbstractBoard().GetFen(), cgBoard().GetFen());
}

// Export and import go through the file chooser, which opens in the Documents folder and lists
// the folders and .pgn files only; a path typed by hand still imports.
TEST_F(LibraryScreensTest, ExportAndImportGoThroughTheFileChooser) {
  // A folder of the test's own stands in for Documents, so the entries the chooser lists are
  // known.
  const fs::path documents =
      fs::temp_directory_path() / ("velmora-documents-" + std::to_string(getpid()));
  fs::create_directories(documents / "games");
  std::ofstream(documents / "notes.txt") << "not a game";
  const char* before = std::getenv("XDG_DOCUMENTS_DIR");
  // The text is copied because setenv below may change what getenv's pointer refers to. Later the
  // pointer only tells whether the variable was set at all.
  const std::string kept = before ? before : "";
  setenv("XDG_DOCUMENTS_DIR", documents.c_str(), 1);
  NewGame();
  Moves({"f2f3", "e7e5", "g2g4", "d8h4"});
  root->Loop().RunFor(3);
  root->Router().Views().Fire(UIViewState::Menu);
  Press("Menu/_library");
  auto* library = root->Router().ScreenAs<ui::LibraryView>(UIViewState::Library);
  library->Choose(0);

  Press("Library/Export");
  ASSERT_EQ(root->Router().CurrentPopup(), PopupType::FileChooser);
  EXPECT_EQ(Find("FileChooser/Title")->label, "EXPORT GAME");
  EXPECT_EQ(Find("FileChooser/_folder")->label, documents.string());
  // Folders are listed in square brackets.
  EXPECT_EQ(Find("FileChooser/_entry0")->label, "[games]");
  EXPECT_FALSE(Find("FileChooser/_entry1")) << "notes.txt is not listed";
  Press("FileChooser/_saveHere");
  EXPECT_EQ(root->Router().CurrentPopup(), PopupType::None);
  std::vector<fs::path> saved;
  // The file name is made by the program, so the folder is searched for it. The search does not go
  // down into games/.
  for (const auto& e : fs::directory_iterator(documents))
    if (e.path().extension() == ".pgn") saved.push_back(e.path());
  ASSERT_EQ(saved.size(), 1u) << library->Status();
  EXPECT_EQ(library->Status(), "Saved to " + saved[0].string());

  Press("Library/ExportAll");
  // The folder is still the first entry, with the game saved above after it.
  Press("FileChooser/_entry0");  // into games/
  Press("FileChooser/_saveHere");
  EXPECT_TRUE(fs::exists(documents / "games" / "velmora-games.pgn")) << library->Status();

  Press("Library/ChooseImport");
  // The chooser starts in Documents again and not in games/, where the last export went. The label
  // is checked at both ends only, as a long name is shortened in between.
  const std::string shown = Find("FileChooser/_entry1")->label;
  EXPECT_EQ(shown.substr(0, 8), "velmora-");
  EXPECT_EQ(shown.substr(shown.size() - 12), "Player-2.pgn") << "a long name keeps its end";
  Press("FileChooser/_entry1");
  EXPECT_EQ(root->Router().CurrentPopup(), PopupType::None);
  library->WaitForImport();
  // The game comes back from its own export and is known as the same one, so an export has to keep
  // what the library compares games by.
  EXPECT_EQ(library->Status(), "0 games imported, 1 skipped (1 already in the library)");
  EXPECT_EQ(root->Library().Count(), 1);

  Press("Library/ChooseImport");
  Press("FileChooser/_cancel");
  EXPECT_EQ(root->Router().CurrentPopup(), PopupType::None);
  EXPECT_EQ(root->Library().Count(), 1);

  // The file with all games holds just that one game, so this import adds nothing either.
  auto typed = root->Router().Set("Library/ImportPath",
                                  (documents / "games" / "velmora-games.pgn").string());
  ASSERT_TRUE(typed) << typed.error();
  Press("Library/Import");
  library->WaitForImport();
  EXPECT_EQ(root->Library().Count(), 1) << "the one game exported before is there already";

  // The environment belongs to the whole process, so later tests would see the change. A variable
  // that was not set is removed, as an empty one is not the same.
  if (before)
    setenv("XDG_DOCUMENTS_DIR", kept.c_str(), 1);
  else
    unsetenv("XDG_DOCUMENTS_DIR");
  fs::remove_all(documents);
}

// [SECTION] The library across imports: dates as the files wrote them, the selection on the game
// that was selected, and games already there skipped and counted.

std::string Game(const std::string& event, const std::string& date, const char* moves = "1. e4 *") {
  // Seven lines to a game, the moves on the sixth. The blank line at the end keeps the games apart
  // when they are joined into one text.
  return "[Event \"" + event + "\"]\n[Date \"" + date + "\"]\n[White \"W\"]\n[Black \"B\"]\n\n" +
         moves + "\n\n";
}

// The Event serves as the name of a game in these cases. It is read from the stored PGN, and "?"
// stands for a text that cannot be read or has no such tag.
std::string EventOf(const LibraryGame& game) {
  auto read = cgNotation::ReadPgn(game.pgn);
  if (read)
    for (const auto& [tag, value] : read->tags)
      if (tag == "Event") return value;
  return "?";
}

// One run of the two-import test. The name becomes part of the test's name, so it may hold
// letters, digits and underscores only and has to be unique.
struct LibraryCase {
  const char* name;
  std::string first;   // imported first
  std::string select;  // the Event of the game selected before the second import
  std::string second;
  std::string status;  // after the second import
  // The rows, top first, as "Event date".
  std::vector<std::string> rows;
};

const LibraryCase kCases[] = {
    {"partial_dates_sort_earliest_and_show_as_written",
     Game("P", "1858.??.??") + Game("F", "1858.07.12") + Game("U", "????.??.??") +
         Game("M", "1858.07.??"),
     "F",
     Game("N", "2020.01.01"),
     "1 games imported",
     {"N 2020.01.01", "F 1858.07.12", "M 1858.07.??", "P 1858.??.??", "U ????.??.??"}},
    {"reimport_skips_the_games_already_there",
     Game("A", "2001.01.01") + Game("B", "2000.01.01"),
     "B",
     Game("A", "2001.01.01") + Game("B", "2000.01.01") + Game("C", "1999.01.01"),
     "1 games imported, 2 skipped (2 already in the library)",
     {"A 2001.01.01", "B 2000.01.01", "C 1999.01.01"}},
    {"same_tags_other_moves_is_another_game",
     Game("A", "2001.01.01", "1. e4 *"),
     "A",
     Game("A", "2001.01.01", "1. d4 *") + Game("A", "2001.01.01", "1. e4 *"),
     "1 games imported, 1 skipped (1 already in the library)",
     {"A 2001.01.01", "A 2001.01.01"}},
    {"selection_stays_on_its_game_when_rows_move_down",
     Game("A", "2000.01.01") + Game("B", "1990.01.01"),
     "B",
     Game("C", "2010.01.01") + Game("D", "2005.01.01") + Game("E", "1980.01.01"),
     "3 games imported",
     {"C 2010.01.01", "D 2005.01.01", "A 2000.01.01", "B 1990.01.01", "E 1980.01.01"}},
    {"a_broken_game_is_named_with_its_line",
     Game("A", "2000.01.01"),
     "A",
     Game("B", "2001.01.01") + Game("C", "2002.01.01", "1. e4 e5 2. Ke3 *"),
     "1 games imported, 1 skipped (line 13 (game 2): 'Ke3' is not a legal move here)",
     {"B 2001.01.01", "A 2000.01.01"}},
};

// The base fixture is already a gtest Test, so WithParamInterface adds the parameter alone.
// TestWithParam would bring in a second Test base.
class LibraryImport : public LibraryScreensTest, public ::testing::WithParamInterface<LibraryCase> {
 protected:
  void SetUp() override {
    // The base builds the root that the next lines use, so it has to come first.
    LibraryScreensTest::SetUp();
    root->Router().Views().Fire(UIViewState::Library);
    root->Loop().RunFrames(2);
    dir = fs::temp_directory_path() / ("velmora-import-" + std::to_string(std::random_device{}()));
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  ui::LibraryView& View() {
    return *root->Router().ScreenAs<ui::LibraryView>(UIViewState::Library);
  }
  // The stream is a temporary, closed at the end of its statement, so the file is complete when
  // the import reads it. The wait at the end makes the status and the rows final for the caller.
  void Import(const std::string& text, const std::string& name) {
    const fs::path file = dir / name;
    std::ofstream(file, std::ios::binary) << text;
    View().Import(file.string());
    root->Loop().RunFrames(2);
    View().WaitForImport();
  }
  fs::path dir;
};

TEST_P(LibraryImport, DatesSelectionAndGamesAlreadyThere) {
  const LibraryCase& c = GetParam();
  Import(c.first, "first.pgn");
  // Stays -1 when no row has the Event, and the test then stops with the import's status as its
  // message.
  int chosen = -1;
  for (size_t i = 0; i < View().Games().size(); ++i)
    if (EventOf(View().Games()[i]) == c.select) chosen = static_cast<int>(i);
  ASSERT_GE(chosen, 0) << View().Status();
  View().Choose(chosen);
  // The row number is of no use after the second import, as newer games come in above. The id
  // still names the same game.
  const std::int64_t selectedId = View().Games()[static_cast<size_t>(chosen)].id;

  Import(c.second, "second.pgn");
  EXPECT_EQ(View().Status(), c.status);
  std::vector<std::string> rows;
  for (const LibraryGame& g : View().Games()) rows.push_back(EventOf(g) + " " + g.ShownDate());
  EXPECT_EQ(rows, c.rows);
  ASSERT_GE(View().Selected(), 0);
  EXPECT_EQ(View().Games()[static_cast<size_t>(View().Selected())].id, selectedId);
  // The row shows the date as written, with no time added.
  const std::string row = ui::LibraryView::RowText(View().Games()[0]);
  // rfind from position 0 can match only at the start of the row. substr(2) cuts the Event letter
  // and the space, so "C 2010.01.01" leaves the date, and the two spaces after it show that no
  // time follows.
  EXPECT_EQ(row.rfind(c.rows[0].substr(2) + "  ", 0), 0u) << row;
}

INSTANTIATE_TEST_SUITE_P(Library, LibraryImport, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A long import runs while frames go on: the bar shows, the cancel button stops it with the
// stored batches kept and counted.
TEST_F(LibraryImport, AnImportRunsBesideTheFramesAndCancelKeepsWhatIsStored) {
  std::string text;
  // Each game has its own number as Event, so they are 20000 different games and none is skipped.
  for (int i = 0; i < 20000; ++i)
    text += Game(std::to_string(i), "2000.01.01", "1. e4 e5 2. Nf3 Nc6 3. Bb5 a6 *");
  const fs::path file = dir / "many.pgn";
  std::ofstream(file, std::ios::binary) << text;
  View().Import(file.string());
  // The import must still be going when the call returns. The bar is looked for and the cancel
  // button pressed without waiting for it.
  ASSERT_TRUE(View().ImportRunning());
  bool barShown = false;
  for (const ui::Widget& w : root->Router().VisibleWidgets())
    barShown = barShown || w.id == "Library/ImportProgress";
  EXPECT_TRUE(barShown);
  auto pressed = root->Router().Press("Library/CancelImport");
  ASSERT_TRUE(pressed) << pressed.error();
  root->Loop().RunFrames(2);
  // Cancelling is a request: the import is waited for before the count is read, so that the number
  // no longer changes.
  View().WaitForImport();
  EXPECT_FALSE(View().ImportRunning());
  const int stored = root->Library().Count();
  // The exact count depends on how far the import came, so the status and the list are held
  // against what the library really stores.
  EXPECT_LT(stored, 20000);
  EXPECT_EQ(View().Status(), "Import cancelled: " + std::to_string(stored) + " games imported");
  EXPECT_EQ(static_cast<int>(View().Games().size()), stored);
}

}  // namespace
