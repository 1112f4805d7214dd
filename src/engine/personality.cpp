#include "engine/personality.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdlib>

namespace kt {

namespace {

constexpr std::array<const char*, 8> kNames = {"Beginner",   "Default", "Defensive", "Positional",
                                               "Aggressive", "Active",  "Endgame",   "Human"};

// The whole personality mapping. A personality never overrides the engine by
// more than its margin, so it colours the play without changing its strength
// much; Default follows the engine exactly. Share and offset are measured (docs/ladder.md):
// the defender's trades and safe king are worth more than the search's centipawns show, so it
// gives away a little more, and so do the human's natural recaptures and developing moves; the
// beginner's checks and queen sorties cost more than they show, which tells most at a strong
// level, where every move counts, so it gives away a little less every move.
constexpr std::array<PersonalityStyle, 8> kPersonalityStyles = {{
    // margin capture gain check toward safety exch center devel advance kingAct recap queen noise
    // then the loss share and offset
    // Beginner: grabs material, gives checks and plays the queen a lot.
    {80, 1.0, 0.6, 1.0, 0.1, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.5, 0.8, 0.6, 1.0, -0.75},
    // Default: the engine's own choice.
    {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1.0, 0},
    // Defensive: castles, keeps pieces near its king, trades when it can.
    {30, 0.0, 0.0, 0.0, -0.2, 1.2, 1.0, 0.0, 0.3, -0.2, 0.0, 0.3, -0.3, 0.2, 1.06, 0},
    // Positional: development, the centre and a safe king among moves of like worth. It does
    // not shun captures and checks: passing over the tactics the search scores as equal cost it
    // more than the centipawns show, so it also gives away a little less every move.
    {30, 0.0, 0.0, 0.0, 0.0, 0.4, 0.0, 1.0, 0.8, 0.1, 0.0, 0.2, -0.3, 0.2, 1.0, -0.75},
    // Aggressive: captures, checks and moves toward the enemy king.
    {35, 0.8, 0.2, 1.2, 0.5, -0.3, -0.2, 0.2, 0.2, 0.3, 0.0, 0.0, 0.1, 0.2, 1.0, 0},
    // Active: pieces forward and into play, the centre, the initiative.
    {30, 0.2, 0.1, 0.5, 0.2, 0.0, -0.2, 0.6, 0.6, 0.5, 0.0, 0.0, 0.1, 0.2, 1.0, 0},
    // Endgame: simplifies, pushes pawns and brings the king out when it is safe.
    {30, 0.2, 0.1, 0.0, 0.0, 0.0, 1.0, 0.0, 0.0, 0.4, 1.0, 0.2, 0.0, 0.2, 1.0, 0},
    // Human: natural moves (recaptures, development) with a little spread.
    {40, 0.2, 0.1, 0.2, 0.0, 0.3, 0.2, 0.3, 0.6, 0.1, 0.0, 1.2, 0.0, 0.7, 1.03, 0},
}};

int PieceValue(int kind) {
  switch (kind) {
    case 1:
      return 1;
    case 2:
      return 5;
    case 3:
      return 3;
    case 4:
      return 3;
    case 5:
      return 9;
    default:
      return 0;
  }
}

int Distance(int a, int b) {
  return std::max(std::abs(SquareFile(a) - SquareFile(b)), std::abs(SquareRank(a) - SquareRank(b)));
}

int FindKing(const BoardState& s, bool white) {
  for (int sq = 0; sq < 64; ++sq)
    if (s.squares[sq] == (white ? 6 : -6)) return sq;
  return -1;
}

bool IsCentre(int sq) {
  int f = SquareFile(sq);
  int r = SquareRank(sq);
  return (f == 3 || f == 4) && (r == 3 || r == 4);
}

}  // namespace

std::optional<Personality> ParsePersonality(const std::string& name) {
  for (size_t i = 0; i < kNames.size(); ++i) {
    std::string a = kNames[i];
    if (a.size() != name.size()) continue;
    bool same = true;
    for (size_t j = 0; j < a.size(); ++j)
      same = same && std::tolower(static_cast<unsigned char>(a[j])) ==
                         std::tolower(static_cast<unsigned char>(name[j]));
    if (same) return static_cast<Personality>(i);
  }
  return std::nullopt;
}

const char* PersonalityName(Personality personality) {
  return kNames[static_cast<size_t>(personality)];
}

std::vector<std::string> PersonalityNames() {
  return {kNames.begin(), kNames.end()};
}

const PersonalityStyle& StyleOf(Personality personality) {
  return kPersonalityStyles[static_cast<size_t>(personality)];
}

double StyleValue(const PersonalityStyle& style, const ChessPosition& position,
                  const std::string& move, int lastMoveTo) {
  if (move.size() < 4) return 0;
  BoardState s = position.State();
  int from = ParseSquare(move.substr(0, 2));
  int to = ParseSquare(move.substr(2, 2));
  if (from < 0 || to < 0) return 0;
  int code = s.squares[from];
  int kind = std::abs(code);
  bool white = code > 0;
  int taken = std::abs(s.squares[to]);
  if (kind == 1 && to == s.enPassantSquare) taken = 1;
  int ownKing = FindKing(s, white);
  int enemyKing = FindKing(s, !white);
  int forward = white ? SquareRank(to) - SquareRank(from) : SquareRank(from) - SquareRank(to);
  int material = 0;
  for (int8_t c : s.squares) material += PieceValue(std::abs(c));
  bool fewPieces = material <= 26;

  double v = 0;
  if (taken) {
    v += style.capture + style.captureGain * PieceValue(taken);
    if (PieceValue(taken) == PieceValue(kind) && kind != 6) v += style.exchange;
    if (to == lastMoveTo) v += style.recapture;
  }
  ChessPosition after = position;
  if (after.Play(move) && after.InCheck()) v += style.check;
  if (enemyKing >= 0 && kind != 6)
    v += style.towardKing * (Distance(from, enemyKing) - Distance(to, enemyKing));
  if (kind == 6 && std::abs(SquareFile(to) - SquareFile(from)) == 2) {
    v += style.kingSafety * 2;
  } else if (kind == 6 && !fewPieces) {
    v -= style.kingSafety;
  } else if (kind == 1 && ownKing >= 0 && std::abs(SquareFile(from) - SquareFile(ownKing)) <= 1 &&
             Distance(from, ownKing) <= 2 && !fewPieces) {
    v -= style.kingSafety;
  } else if (ownKing >= 0 && kind != 6 && Distance(to, ownKing) < Distance(from, ownKing)) {
    v += style.kingSafety * 0.5;
  }
  if (IsCentre(to) && !IsCentre(from)) v += style.center;
  if ((kind == 3 || kind == 4) && SquareRank(from) == (white ? 0 : 7)) v += style.development;
  v += style.advance * forward * (kind == 1 ? 1.0 : 0.5);
  if (kind == 6 && fewPieces) {
    auto centreDistance = [](int sq) {
      return std::max(std::abs(2 * SquareFile(sq) - 7), std::abs(2 * SquareRank(sq) - 7));
    };
    v += style.kingActivity * (centreDistance(from) - centreDistance(to)) * 0.5;
  }
  if (kind == 5) v += style.queenMove;
  return v;
}

std::string ChooseByPersonality(Personality personality, const ChessPosition& position,
                                const std::vector<Candidate>& candidates,
                                const std::string& engineChoice, int lastMoveTo,
                                std::mt19937& random) {
  const PersonalityStyle& style = StyleOf(personality);
  if (style.marginCp <= 0 || candidates.empty()) return engineChoice;
  auto chosen = std::find_if(candidates.begin(), candidates.end(),
                             [&](const Candidate& c) { return c.move == engineChoice; });
  if (chosen == candidates.end()) return engineChoice;
  // Mates and lost mates are never traded for style.
  if (std::abs(chosen->score) >= 20000) return engineChoice;
  // The window lies evenly on both sides of the level's choice in what a move gives away. A
  // choice that gives away little has little room below it, so it gets as little above: else a
  // strong level, whose choice is mostly the engine's best, would only ever be moved to worse
  // moves and a personality would play weaker than Default. Moves this close to one another
  // count as equal whatever the level chose.
  constexpr int kEqualCp = 10;
  const int givenAway = std::max(0, candidates.front().score - chosen->score);
  const int window = std::min(style.marginCp, std::max(givenAway, kEqualCp));
  std::uniform_real_distribution<double> spread(0.0, 1.0);
  std::string best = engineChoice;
  double bestValue =
      StyleValue(style, position, engineChoice, lastMoveTo) + style.noise * spread(random);
  for (const Candidate& c : candidates) {
    // So a personality gives away on average what the level gives away: it changes how a
    // level plays, not how well.
    const int apart = std::abs(c.score - chosen->score);
    if (c.move == engineChoice || apart > window || std::abs(c.score) >= 20000) continue;
    if (!position.IsLegal(c.move)) continue;
    // A small charge per centipawn of difference keeps the choice near the given one.
    double value = StyleValue(style, position, c.move, lastMoveTo) + style.noise * spread(random) -
                   apart / 50.0;
    if (value > bestValue) {
      bestValue = value;
      best = c.move;
    }
  }
  return best;
}

}  // namespace kt
