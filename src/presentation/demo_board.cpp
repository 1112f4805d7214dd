/*
 * Builds a chess board out of scene objects and lays pieces on it from a FEN placement field.
 * Building creates a fixed pool of 32 pieces, each holding every look switched off; placing only
 * names, moves, shows or hides members of that pool. Both steps take the look names from the same
 * helper, which is how placing finds what building made.
 */
#include "presentation/demo_board.h"

#include <cctype>
#include <string>

namespace presentation {

using platform::SceneObject;
using platform::Vec3;

namespace {
const char* kKinds[] = {"", "Pawn", "Rook", "Knight", "Bishop", "Queen", "King"};

// The sign of the code is the colour and its size the kind: -3 gives "BlackKnight". The code must
// lie within -6 to 6, since it indexes the name table unchecked.
std::string Look(int code) {
  return std::string(code > 0 ? "White" : "Black") + kKinds[code > 0 ? code : -code];
}

int CodeOf(char c) {
  const char lower = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const int kind = lower == 'p'   ? 1
                   : lower == 'r' ? 2
                   : lower == 'n' ? 3
                   : lower == 'b' ? 4
                   : lower == 'q' ? 5
                   : lower == 'k' ? 6
                                  : 0;
  return std::isupper(static_cast<unsigned char>(c)) ? kind : -kind;
}
}  // namespace

DemoBoard BuildDemoBoard(platform::Scene& scene) {
  DemoBoard b;
  b.root = &scene.CreateObject("Board");
  SceneObject& squares = scene.CreateObject("chessSquareHolder", b.root);
  b.pieceRoot = &scene.CreateObject("chessPieceHolder", b.root);
  for (int i = 0; i < 64; ++i) {
    const int row = i / 8, col = i % 8;
    const std::string name =
        std::string(1, static_cast<char>('a' + col)) + std::string(1, static_cast<char>('8' - row));
    SceneObject& s = scene.CreateObject(name, &squares);
    // Row 0 is rank 8. For example, i = 52 is row 6, column 4: the square is named "e2" and sits
    // at x 0.5, z 2.5.
    s.SetLocalPosition(Vec3(col - 3.5f, 0, row - 3.5f));
    s.AddComponent<platform::Renderable>();
    b.squares.push_back(&s);
  }
  for (int p = 0; p < 32; ++p) {
    SceneObject& piece = scene.CreateObject("Piece", b.pieceRoot);
    SceneObject& holder = piece.CreateChild("Models");
    for (int kind = 1; kind <= 6; ++kind)
      for (int sign : {1, -1})
        for (const char* suffix : {"", "2D"}) {
          SceneObject& look = holder.CreateChild(Look(sign * kind) + suffix);
          look.AddComponent<platform::Renderable>();
          look.SetActive(false);
        }
    b.pieces.push_back(&piece);
    b.holders.push_back(&holder);
  }
  return b;
}

bool PlaceDemoPieces(DemoBoard& board, std::string_view placement, bool twoD) {
  std::vector<std::pair<int, int>> found;  // square, code
  int row = 0, col = 0;
  // The whole field is parsed before a piece is touched, so a false return leaves the board as it
  // was.
  for (char c : placement) {
    if (c == '/') {
      ++row;
      col = 0;
    } else if (c >= '1' && c <= '8') {
      col += c - '0';
    } else if (CodeOf(c) != 0) {
      if (row > 7 || col > 7) return false;
      found.push_back({row * 8 + col, CodeOf(c)});
      ++col;
    } else {
      return false;
    }
  }
  if (row != 7 || found.size() > board.pieces.size()) return false;
  for (std::size_t i = 0; i < board.pieces.size(); ++i) {
    SceneObject* piece = board.pieces[i];
    if (i >= found.size()) {
      piece->SetActive(false);
      continue;
    }
    const auto [square, code] = found[i];
    piece->SetActive(true);
    piece->SetName(Look(code));
    piece->SetPosition(DemoSquarePosition(board, square));
    const std::string shown = Look(code) + (twoD ? "2D" : "");
    SceneObject* holder = board.holders[i];
    // Only the look with the matching name ends up active, which also switches off the one left
    // from an earlier placement.
    for (std::size_t k = 0; k < holder->ChildCount(); ++k)
      holder->Child(k)->SetActive(holder->Child(k)->Name() == shown);
  }
  return true;
}

Vec3 DemoSquarePosition(const DemoBoard& board, int square) {
  // The index must be 0 to 63 on a built board; operator[] does not check it.
  return board.squares[static_cast<std::size_t>(square)]->Position();
}

}  // namespace presentation
