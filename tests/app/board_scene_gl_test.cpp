// The board in a real window against the game's record. For a game played as white, one played
// as black, an imported game and a game from a position, every step a player takes (review
// steps, the engine review's slider, play from here, the 2D/3D switch, take-back) leaves on the
// 64 squares exactly the pieces of the record's position, drawn in the piece set shown and in
// the colours of the game.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/game_root.h"
#include "app/script_runner.h"
#include "app/ui/router.h"
#include "app/ui/screens/game_review_view.h"
#include "app/window_app.h"
#include "platform/prefs.h"
#include "presentation/environment.h"
#include "presentation/figures_type.h"
#include "session/cg_chess_board_script.h"
#include "session/cg_square_script.h"
#include "session/played_game.h"

namespace {

using presentation::FiguresType;

// A FEN placement as 64 letters, a8 first, '.' for an empty square.
std::string Squares(const std::string& fen) {
  std::string out;
  for (char c : fen.substr(0, fen.find(' '))) {
    if (c == '/') continue;
    for (int empty = c >= '1' && c <= '8' ? c - '0' : 0; empty > 0; --empty) out += '.';
    if (c < '1' || c > '8') out += c;
  }
  return out;
}

// The letter of the look a piece shows: its kind from the model's mesh (or the sprite's name in
// 2D), its colour from the set's light or dark material; '?' for a look that is no piece of the
// set, '*' for a piece showing two looks at once.
char LookOf(const platform::SceneObject& holder, const FiguresType& set) {
  static const char kLetters[] = " prnbqk";
  char letter = 0;
  for (std::size_t i = 0; i < holder.ChildCount(); ++i) {
    const platform::SceneObject* model = holder.Child(i);
    const auto* look = model->GetComponent<platform::Renderable>();
    if (!model->ActiveSelf() || !look || !look->visible) continue;
    if (letter) return '*';
    letter = '?';
    if (model->Name().find("2D") != std::string::npos) {
      for (const presentation::SwitchPiece& sprite : set.cashedPieces2D) {
        if (sprite.Texture != look->materialId) continue;
        for (int kind = 1; kind <= 6; ++kind)
          if (sprite.Name.find(PieceTypeName(MakePiece(kind, true)).substr(5)) != std::string::npos)
            letter = sprite.Name.rfind("White", 0) == 0
                         ? static_cast<char>(std::toupper(kLetters[kind]))
                         : kLetters[kind];
      }
      continue;
    }
    for (int kind = 1; kind <= 6; ++kind) {
      if (look->meshId != set.meshes[kind]) continue;
      if (look->materialId == set.whiteMaterial)
        letter = static_cast<char>(std::toupper(kLetters[kind]));
      else if (look->materialId == set.blackMaterial)
        letter = kLetters[kind];
    }
  }
  return letter ? letter : '.';
}

// What the scene shows on the squares, a8 first as the player sees the board: every piece
// drawn within a third of a square of a square's centre stands on it.
std::string SceneSquares(GameRoot& root, const FiguresType& set) {
  cgChessBoardScript& board = root.Board();
  const PlayedGame played = PlayedGame::Of(board);
  const std::vector<cgSquareScript*> squares = board.getSquares();
  std::string out(64, '.');
  for (cgChessPieceScript* piece : root.BoardScene().FindComponents<cgChessPieceScript>(true)) {
    if (!piece->Owner().ActiveInHierarchy()) continue;
    const platform::Vec3 at = piece->Owner().Position();
    for (std::size_t i = 0; i < squares.size(); ++i) {
      platform::Vec3 d = squares[i]->Owner().Position() - at;
      d.y = 0;
      if (glm::length(d) > 0.33f) continue;
      char& shown = out[static_cast<std::size_t>(played.Square(static_cast<int>(i)))];
      const char look = LookOf(*piece->threeDPieceHolder, set);
      shown = shown == '.' ? look : '#';  // two pieces on one square
    }
  }
  return out;
}

// The position the record holds: the engine review's own position while it is open, else the
// session's game as played on the screen.
std::string RecordSquares(GameRoot& root) {
  if (IView* view = root.Router().Views().CurrentState();
      view && view->Type() == UIViewState::GameReview) {
    auto* review = root.Router().ScreenAs<ui::GameReviewView>(UIViewState::GameReview);
    return Squares(review->FenAt(review->Ply()));
  }
  cgChessBoardScript& board = root.Board();
  return Squares(PlayedGame::Of(board).Fen(board.AbstractBoard().GetFullFen()));
}

std::string Picture(const std::string& squares) {
  std::string out;
  for (std::size_t row = 0; row < 8; ++row) {
    out += '\n';
    out.append(squares, row * 8, 8);
  }
  return out;
}

const char* kOperaGame = R"([Event "Paris"]
[White "Paul Morphy"]
[Black "Duke Karl / Count Isouard"]
[Result "1-0"]

1.e4 e5 2.Nf3 d6 3.d4 Bg4 4.dxe5 Bxf3 5.Qxf3 dxe5 6.Bc4 Nf6 7.Qb3 Qe7 8.Nc3 c6 9.Bg5 b5
10.Nxb5 cxb5 11.Bxb5+ Nbd7 12.O-O-O Rd8 13.Rxd7 Rxd7 14.Rd1 Qe6 15.Bxd7+ Nxd7 16.Qb8+ Nxb8
17.Rd8# 1-0
)";

// After the end of a game: the review's steps, then the engine review's slider and a new game
// from its position, switched to 2D and back.
const char* kAfterTheGame =
    "resign\nreview\nreview-prev\nreview-prev\nreview-prev\nreview-next\npress ReviewBoard/Back\n"
    // The review's panel changes when the engine is done: its buttons are pressed after that.
    "press GameOver/AnalyseGame\nexpect text Evaluation over within 120\nset GameReview/Move 3\n"
    "set GameReview/Move 8\nset GameReview/Move 5\npress GameReview/PlayFromHere\n"
    "press NewGame/_continue\npress PreGameCustomize/Play\npress Gameplay/_dimension3D\n"
    "press Gameplay/_dimension2D\n";

// A player past the first game's tutorial, on the virtual clock, without the engine.
std::unique_ptr<GameRoot> NewRoot(PlatformContext& platform) {
  platform.Prefs().SetInt("Tutorial", 1);
  platform.Prefs().SetInt("FirstOpen", 1);
  GameRootOptions options;
  options.clock = platform::ClockMode::Virtual;
  options.startEngine = false;
  return std::make_unique<GameRoot>(platform, options);
}

// Runs `script` in a window; `check` looks at the game after every command (false fails it).
int RunInWindow(GameRoot& root, const std::string& script,
                const std::function<bool(const ScriptCommand&)>& check, std::ostream& out) {
  auto parsed = ScriptRunner::Parse(script);
  EXPECT_TRUE(parsed) << parsed.error();
  if (!parsed) return ScriptRunner::kMalformed;
  WindowAppOptions windowOptions;
  windowOptions.width = 1280;
  windowOptions.height = 720;
  windowOptions.drawUi = [&root] { root.DrawScreens(); };
  return RunWindowed(root, windowOptions, [&](IWindowDriver& window) {
    ScriptRunner runner(root, &window, out);
    runner.afterCommand = check;
    return runner.Run(*parsed);
  });
}

struct Source {
  const char* name;
  // A game from this position is asked for first, as the engine review's button does.
  const char* fen;
  // Script lines; the scene is compared with the record after every line.
  std::string script;
};

class BoardSceneGl : public testing::TestWithParam<Source> {};

TEST_P(BoardSceneGl, TheSceneShowsTheRecordAfterEveryStep) {
  PlatformContext platform;
  std::unique_ptr<GameRoot> made = NewRoot(platform);
  GameRoot& root = *made;
  root.Library().ImportPgnText(kOperaGame, "Player");
  // The glass set (the set of the wrong looks seen); after every step the pieces get time to
  // glide and the camera to fly.
  std::string script = "pieces Glass\nwait 0.5\n";
  // The line of each step's own wait, and the step.
  std::map<int, std::string> checks;
  int lines = 2;
  std::istringstream in(GetParam().script);
  for (std::string line; std::getline(in, line);) {
    if (line.empty()) continue;
    script += line + "\nwait 0.8\n";
    lines += 2;
    checks[lines] = line;
  }
  std::ostringstream out;
  const FiguresType* glass = nullptr;
  const int status = RunInWindow(
      root, script,
      [&](const ScriptCommand& c) {
        if (!glass)
          for (FiguresType* set : root.BoardScene().FindComponents<FiguresType>(true))
            if (set->Type == presentation::TypeBoard::Glass) glass = set;
        if (!glass) return false;
        if (c.line == 2) return !*GetParam().fen || root.Menu().PlayFromPosition(GetParam().fen);
        if (!checks.contains(c.line)) return true;
        const std::string& step = checks[c.line];
        // The menus before a game show the board only as a backdrop.
        IView* view = root.Router().Views().CurrentState();
        const UIViewState shown = view ? view->Type() : UIViewState::Menu;
        if (shown != UIViewState::Gameplay && shown != UIViewState::ReviewBoard &&
            shown != UIViewState::GameOver && shown != UIViewState::GameReview)
          return true;
        const std::string record = RecordSquares(root);
        const std::string scene = SceneSquares(root, *glass);
        EXPECT_EQ(scene, record) << "after \"" << step << "\": the scene" << Picture(scene)
                                 << "\nthe record" << Picture(record);
        return scene == record;
      },
      out);
  EXPECT_EQ(status, 0) << out.str();
}

INSTANTIATE_TEST_SUITE_P(
    Sources, BoardSceneGl,
    testing::Values(
        // Captures and castling as white, then everything after the game.
        Source{"PlayedAsWhite", "",
               std::string("new-game white pvp\nmove e2e4\nmove e7e5\nmove g1f3\nmove b8c6\n"
                           "move f1b5\nmove a7a6\nmove b5c6\nmove d7c6\nmove e1g1\n"
                           "press Gameplay/_dimension3D\npress Gameplay/_dimension2D\nundo\n") +
                   kAfterTheGame},
        // Black at the bottom: the board mirrored and the colours exchanged.
        Source{"PlayedAsBlack", "",
               std::string("new-game black pvp\nmove e2e4\nmove d7d5\nmove e4d5\nmove d8d5\n"
                           "move b1c3\nmove d5a5\nmove d2d4\nmove c8f5\nmove c1d2\nmove b8c6\n"
                           "move d1e2\nmove e8c8\npress Gameplay/_dimension3D\nundo\n"
                           "press Gameplay/_dimension2D\n") +
                   kAfterTheGame},
        // The library's game set up on the board, stepped back, and played on from there.
        Source{"ImportedGame", "",
               "press Menu/_library\nset Library/Games 0\npress Library/Open\n"
               "expect text Evaluation over within 120\npress GameReview/Previous\npress GameReview/Previous\n"
               "press GameReview/Previous\npress GameReview/Previous\nset GameReview/Move 1\n"
               "set GameReview/Move 20\npress GameReview/PlayFromHere\npress NewGame/_continue\n"
               "press PreGameCustomize/Play\npress Gameplay/_dimension3D\n"
               "press Gameplay/_dimension2D\nmove a2a3\nundo\n"},
        // A white rook on a8, the board's first square: the colours do not follow the piece order.
        Source{"FromPositionAsWhite", "R4bk1/5ppp/8/8/8/8/5PPP/6K1 w - - 0 30",
               "wait 0.5\npress NewGame/_continue\n"
               "press PreGameCustomize/Play\nmove h2h3\npress Gameplay/_dimension3D\n"
               "press Gameplay/_dimension2D\nundo\n"},
        // Black to move: black at the bottom, with a black rook on a1.
        Source{"FromPositionAsBlack", "4k3/8/8/8/8/8/8/r2QK3 b - - 0 40",
               "wait 0.5\npress NewGame/_continue\n"
               "press PreGameCustomize/Play\nmove a1d1\npress Gameplay/_dimension3D\n"
               "press Gameplay/_dimension2D\nundo\n"}),
    [](const testing::TestParamInfo<Source>& info) { return std::string(info.param.name); });

// The top view is the game's: the pause screen and the menus stand over the 3D board in its
// room, and the game comes back in 2D.
TEST(BoardSceneGlMenus, MenusOverATwoDGameShowTheBoardIn3DInItsRoom) {
  PlatformContext platform;
  std::unique_ptr<GameRoot> made = NewRoot(platform);
  GameRoot& root = *made;
  // The line of each wait and whether the board is then seen from above.
  const std::map<int, bool> topView = {{4, true}, {6, false}, {8, true}, {12, false}};
  const std::string script =
      "new-game black pvp\nwait 0.5\npress Gameplay/_dimension3D\nwait 0.8\n"
      "press Gameplay/Pause\nwait 0.8\npress Pause/Continue\nwait 0.8\n"
      "press Gameplay/Pause\nwait 0.5\npress Pause/OpenMenu\nwait 0.8\n";
  std::ostringstream out;
  const int status = RunInWindow(
      root, script,
      [&](const ScriptCommand& c) {
        const auto it = topView.find(c.line);
        if (it == topView.end()) return true;
        const bool flat = it->second;
        int flatLooks = 0, solidLooks = 0;
        for (cgChessPieceScript* piece : root.Board().LivePieces())
          for (std::size_t i = 0; i < piece->threeDPieceHolder->ChildCount(); ++i) {
            const platform::SceneObject* look = piece->threeDPieceHolder->Child(i);
            if (!look->ActiveSelf()) continue;
            ++(look->Name().find("2D") != std::string::npos ? flatLooks : solidLooks);
          }
        int rooms = 0;
        for (presentation::Environment* room :
             root.BoardScene().FindComponents<presentation::Environment>(true))
          rooms += room->Owner().ActiveInHierarchy();
        const bool orthographic =
            root.MainCamera().projection == platform::Camera::Projection::Orthographic;
        EXPECT_EQ(flatLooks, flat ? 32 : 0) << "line " << c.line;
        EXPECT_EQ(solidLooks, flat ? 0 : 32) << "line " << c.line;
        EXPECT_EQ(rooms, flat ? 0 : 1) << "line " << c.line;
        EXPECT_EQ(orthographic, flat) << "line " << c.line;
        return flatLooks == (flat ? 32 : 0) && rooms == (flat ? 0 : 1) && orthographic == flat;
      },
      out);
  EXPECT_EQ(status, 0) << out.str();
}

}  // namespace
