// Builds the game's opening books from one Polyglot source book: the source is
// walked from the start position, and each book keeps the lines that fit its
// style. Every book must come out non-empty and different from the others.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/chess_position.h"
#include "engine/polyglot_book.h"

namespace {

constexpr int kMaxPly = 20;

// One position of the walked tree.
struct Node {
  uint64_t key = 0;
  int ply = 0;
  int parent = -1;
  // The move that led here from the parent (empty for the start).
  std::string move;
  int movedKind = 0;
  int capturedKind = 0;
  int fromSquare = -1;
  bool whiteMoved = false;
  double weightShare = 1;  // the move's weight over the best weight in the parent
  bool onlyMove = true;
  int materialWhite = 0, materialBlack = 0;
};

// One book move: from `from` (a node) with `entry`, leading to `to`.
struct Edge {
  int from = 0;
  int to = 0;
  kt::BookEntry entry;
  int movedKind = 0;
  int fromSquare = -1;
  double share = 1;   // the weight over the best weight in the position
  bool top = false;   // the source's favourite in the position
  bool only = false;  // the source's one move in the position
};

int Value(int kind) {
  static constexpr int kValues[7] = {0, 1, 5, 3, 3, 9, 0};
  return kValues[std::abs(kind)];
}

void Material(const kt::BoardState& s, int& white, int& black) {
  white = black = 0;
  for (int8_t c : s.squares) (c > 0 ? white : black) += Value(c);
}

struct Tree {
  std::vector<Node> nodes;
  std::vector<Edge> edges;
};

// Breadth first, so every position keeps its shortest line.
Tree Walk(const kt::PolyglotBook& source) {
  Tree tree;
  std::unordered_map<uint64_t, int> seen;
  std::deque<std::pair<int, kt::ChessPosition>> queue;
  kt::ChessPosition start = kt::ChessPosition::Start();
  Node root;
  root.key = kt::PolyglotKey(start.State());
  Material(start.State(), root.materialWhite, root.materialBlack);
  tree.nodes.push_back(root);
  seen[root.key] = 0;
  queue.emplace_back(0, start);
  while (!queue.empty()) {
    auto [index, position] = std::move(queue.front());
    queue.pop_front();
    if (tree.nodes[index].ply >= kMaxPly) continue;
    kt::BoardState state = position.State();
    std::vector<kt::BookEntry> entries = source.Find(tree.nodes[index].key);
    std::vector<std::string> legal = position.LegalMoves();
    int best = 0;
    for (const kt::BookEntry& e : entries) best = std::max<int>(best, e.weight);
    for (const kt::BookEntry& e : entries) {
      if (e.weight == 0) continue;
      std::string move = kt::DecodeBookMove(e.move, state);
      if (std::find(legal.begin(), legal.end(), move) == legal.end()) continue;
      kt::ChessPosition next = position;
      next.Play(move);
      kt::BoardState after = next.State();
      uint64_t key = kt::PolyglotKey(after);
      auto found = seen.find(key);
      int child;
      if (found != seen.end()) {
        child = found->second;
      } else {
        Node n;
        n.key = key;
        n.ply = tree.nodes[index].ply + 1;
        n.parent = index;
        n.move = move;
        n.fromSquare = kt::ParseSquare(move.substr(0, 2));
        n.movedKind = std::abs(state.squares[n.fromSquare]);
        int to = kt::ParseSquare(move.substr(2, 2));
        n.capturedKind = std::abs(state.squares[to]);
        if (n.movedKind == 1 && to == state.enPassantSquare) n.capturedKind = 1;
        n.whiteMoved = state.whiteToMove;
        n.weightShare = best ? static_cast<double>(e.weight) / best : 1;
        n.onlyMove = entries.size() == 1;
        Material(after, n.materialWhite, n.materialBlack);
        child = static_cast<int>(tree.nodes.size());
        tree.nodes.push_back(n);
        seen[key] = child;
        queue.emplace_back(child, std::move(next));
      }
      int from = kt::ParseSquare(move.substr(0, 2));
      tree.edges.push_back({index, child, e, std::abs(state.squares[from]), from,
                            best ? static_cast<double>(e.weight) / best : 1, e.weight == best,
                            entries.size() == 1});
    }
  }
  return tree;
}

// The line from the start to a node, start excluded.
std::vector<const Node*> LineTo(const Tree& tree, int index) {
  std::vector<const Node*> line;
  for (int i = index; i > 0; i = tree.nodes[i].parent) line.push_back(&tree.nodes[i]);
  std::reverse(line.begin(), line.end());
  return line;
}

// A style: which moves a line may contain, and which lines it wants.
struct Style {
  std::string name;
  int maxPly;
  // Every move of a kept line must pass; gets the moved-to node and the line ending in it.
  std::function<bool(const Node&, const std::vector<const Node*>&)> allowed;
  // A kept line must pass this somewhere along it (by default every line does).
  std::function<bool(const std::vector<const Node*>&)> wanted;
  // Which moves of a kept position go into the book, and the factor on their weight.
  std::function<bool(const Edge&)> emit = [](const Edge&) { return true; };
  std::function<int(const Edge&)> boost = [](const Edge&) { return 1; };
  // Weights evened out (square root), so a favourite line does not repeat game after game.
  bool flatten = false;
};

bool Starts(const std::vector<const Node*>& line, std::initializer_list<const char*> moves) {
  size_t i = 0;
  for (const char* m : moves) {
    if (i >= line.size()) return true;  // a shorter line may still become one
    if (line[i]->move != m) return false;
    ++i;
  }
  return true;
}

bool FirstIn(const std::vector<const Node*>& line, size_t at, std::set<std::string> moves) {
  return line.size() <= at || moves.count(line[at]->move) > 0;
}

std::vector<Style> Styles() {
  auto any = [](const std::vector<const Node*>&) { return true; };
  std::vector<Style> styles;
  // A few plies of the main lines only.
  styles.push_back(
      {"begginer", 10, [](const Node& n, const auto&) { return n.weightShare >= 0.15; }, any});
  styles.back().flatten = true;
  // Open and closed games: 1.e4 e5 and 1.d4 d5.
  styles.push_back({"classical", 16,
                    [](const Node& n, const auto& line) {
                      return n.weightShare >= 0.03 &&
                             (Starts(line, {"e2e4", "e7e5"}) || Starts(line, {"d2d4", "d7d5"}));
                    },
                    any});
  styles.back().flatten = true;
  // Queen's pawn, English and Reti main lines, no early open play.
  styles.push_back({"positional", 14,
                    [](const Node& n, const auto& line) {
                      return n.weightShare >= 0.15 && FirstIn(line, 0, {"d2d4", "c2c4", "g1f3"}) &&
                             FirstIn(line, 1, {"d7d5", "g8f6", "e7e6", "c7c6"});
                    },
                    any});
  // Lines where one side is a pawn or more down for three plies in a row early on.
  styles.push_back({"gambit", 16, [](const Node&, const auto&) { return true; },
                    [](const std::vector<const Node*>& line) {
                      int run = 0;
                      int side = 0;
                      for (size_t i = 0; i < line.size() && i < 14; ++i) {
                        int diff = line[i]->materialWhite - line[i]->materialBlack;
                        int s = diff >= 1 ? 1 : diff <= -1 ? -1 : 0;
                        run = (s != 0 && s == side) ? run + 1 : (s != 0 ? 1 : 0);
                        side = s;
                        if (run >= 3) return true;
                      }
                      return false;
                    }});
  // The whole source.
  styles.push_back({"balanced", kMaxPly, [](const Node&, const auto&) { return true; }, any});
  // Flank openings for white, flank defences for black.
  styles.push_back({"winger", 14,
                    [](const Node& n, const auto& line) {
                      static const std::set<std::string> white = {"c2c4", "g2g3", "b2b3", "b2b4"};
                      static const std::set<std::string> black = {"c7c5", "g7g6", "b7b6", "c7c6"};
                      return n.weightShare >= 0.02 &&
                             (line.empty() || white.count(line[0]->move) ||
                              (line.size() < 2 || black.count(line[1]->move)));
                    },
                    any});
  styles.back().flatten = true;
  // Sidelines: where there is a choice, only moves the source plays far less than its favourite.
  styles.push_back({"offbeat", 14, [](const Node&, const auto&) { return true; }, any,
                    [](const Edge& e) { return e.only || e.share < 0.5; }});
  styles.back().flatten = true;
  // Lines with an early queen move.
  styles.push_back({"quick_queen", 14, [](const Node&, const auto&) { return true; },
                    [](const std::vector<const Node*>& line) {
                      for (size_t i = 0; i < line.size() && i < 8; ++i)
                        if (line[i]->movedKind == 5) return true;
                      return false;
                    },
                    [](const Edge&) { return true; },
                    [](const Edge& e) { return e.movedKind == 5 ? 8 : 1; }});
  // Lines with an early f-pawn advance.
  styles.push_back({"f-pawner", 14, [](const Node&, const auto&) { return true; },
                    [](const std::vector<const Node*>& line) {
                      for (size_t i = 0; i < line.size() && i < 8; ++i)
                        if (line[i]->movedKind == 1 && kt::SquareFile(line[i]->fromSquare) == 5)
                          return true;
                      return false;
                    },
                    [](const Edge&) { return true; },
                    [](const Edge& e) {
                      return e.movedKind == 1 && kt::SquareFile(e.fromSquare) == 5 ? 8 : 1;
                    }});
  // 1.d4 Nf6 without ...d5.
  styles.push_back(
      {"indian", 16,
       [](const Node& n, const auto& line) {
         return Starts(line, {"d2d4", "g8f6"}) && n.move != "d7d5" && n.weightShare >= 0.02;
       },
       any});
  styles.back().flatten = true;
  // Open games after 1.e4 with early exchanges.
  styles.push_back({"aggressive", 16,
                    [](const Node& n, const auto& line) {
                      return n.weightShare >= 0.01 && FirstIn(line, 0, {"e2e4"});
                    },
                    [](const std::vector<const Node*>& line) {
                      int captures = 0;
                      for (size_t i = 0; i < line.size() && i < 12; ++i)
                        if (line[i]->capturedKind) ++captures;
                      return captures >= 2;
                    }});
  styles.back().flatten = true;
  return styles;
}

std::vector<kt::BookEntry> Select(const Tree& tree, const Style& style) {
  size_t n = tree.nodes.size();
  // allowedLine: every move from the start to the node passes the style.
  std::vector<char> allowedLine(n, 0);
  allowedLine[0] = 1;
  for (size_t i = 1; i < n; ++i) {
    const Node& node = tree.nodes[i];
    if (node.ply > style.maxPly || !allowedLine[node.parent]) continue;
    std::vector<const Node*> line = LineTo(tree, static_cast<int>(i));
    allowedLine[i] = style.allowed(node, line) ? 1 : 0;
  }
  // accepted: the line to the node, or a line through it, is one the style wants.
  std::vector<char> accepted(n, 0);
  for (size_t i = n; i-- > 0;) {
    if (!allowedLine[i]) continue;
    if (!accepted[i] && style.wanted(LineTo(tree, static_cast<int>(i)))) accepted[i] = 1;
    if (accepted[i] && i > 0) accepted[tree.nodes[i].parent] = 1;
  }
  std::vector<kt::BookEntry> out;
  std::set<std::pair<uint64_t, uint16_t>> taken;
  for (const Edge& e : tree.edges) {
    if (!allowedLine[e.from] || !accepted[e.to] || tree.nodes[e.from].ply >= style.maxPly) continue;
    // A transposed edge is kept when the node's own line passes the style.
    if (!allowedLine[e.to]) continue;
    if (!style.emit(e) || !taken.insert({e.entry.key, e.entry.move}).second) continue;
    kt::BookEntry entry = e.entry;
    int weight = entry.weight * style.boost(e);
    if (style.flatten)
      weight = static_cast<int>(std::lround(std::sqrt(static_cast<double>(weight)) * 64));
    entry.weight = static_cast<uint16_t>(std::clamp(weight, 1, 65535));
    out.push_back(entry);
  }
  return out;
}

}  // namespace

int main(int argc, char** argv) {
  std::string source = "/usr/share/games/gnuchess/book.bin";
  std::string outDir = "books";
  for (int i = 1; i + 1 < argc; i += 2) {
    std::string arg = argv[i];
    if (arg == "--source")
      source = argv[i + 1];
    else if (arg == "--out")
      outDir = argv[i + 1];
    else {
      std::cerr << "usage: velmora-make-books [--source BOOK.bin] [--out DIR]\n";
      return 2;
    }
  }
  kt::PolyglotBook book;
  if (auto loaded = book.Load(source); !loaded) {
    std::cerr << "velmora-make-books: " << loaded.error() << "\n";
    return 1;
  }
  Tree tree = Walk(book);
  std::filesystem::create_directories(outDir);
  std::map<std::vector<std::pair<uint64_t, uint16_t>>, std::string> contents;
  int failures = 0;
  for (const Style& style : Styles()) {
    std::vector<kt::BookEntry> entries =
        style.name == "balanced" ? book.Entries() : Select(tree, style);
    std::vector<std::pair<uint64_t, uint16_t>> signature;
    for (const kt::BookEntry& e : entries) signature.emplace_back(e.key, e.move);
    std::sort(signature.begin(), signature.end());
    std::string path = outDir + "/" + style.name;
    if (entries.empty()) {
      std::cerr << "velmora-make-books: book " << style.name << " came out empty\n";
      ++failures;
    } else if (auto [it, added] = contents.emplace(signature, style.name); !added) {
      std::cerr << "velmora-make-books: book " << style.name << " equals " << it->second << "\n";
      ++failures;
    }
    if (auto written = kt::PolyglotBook::Write(path, entries); !written) {
      std::cerr << "velmora-make-books: " << written.error() << "\n";
      ++failures;
      continue;
    }
    std::cout << style.name << ": " << entries.size() << " entries\n";
  }
  return failures ? 1 : 0;
}
