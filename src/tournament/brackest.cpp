/*
 * Prepares what two standings views show. BrackestModel sorts the participants by total and turns
 * each into a row of text cells. VisualBrackestModel keeps 31 linked places and colours a path
 * upward from each first-round place, as far as that participant has come. Its constructor builds
 * the links once, and Init then only fills and recolours the places.
 */
#include "tournament/brackest.h"

#include <algorithm>
#include <numeric>
#include <stdexcept>

#include <fmt/format.h>
#include <spdlog/spdlog.h>

#include "tournament/convertor.h"

namespace Tournament::Brackest {

namespace {
float Sum(const std::vector<float>& marks) {
  // The 0.0f start value matters: with an int 0, accumulate would add in int and lose every half
  // point.
  return std::accumulate(marks.begin(), marks.end(), 0.0f);
}
}  // namespace

std::string MarkText(float mark) {
  return fmt::format("{}", mark);
}

// Marks {1, 0.5} with three columns give the cells "1", "0.5", "-" and the total "1.5". Marks
// beyond `columns` are neither shown nor added, so the caller has to pass enough columns.
void BrackestPlayerView::SetData(const BrackestPlayerData& data, int columns,
                                 const std::string& playerName) {
  MarkCells.clear();
  NameLabel = data.Name;
  std::transform(NameLabel.begin(), NameLabel.end(), NameLabel.begin(),
                 [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  float total = 0;
  for (int i = 0; i < columns; ++i) {
    if (i < static_cast<int>(data.Marks.size())) {
      MarkCells.push_back(MarkText(data.Marks[static_cast<std::size_t>(i)]));
      total += data.Marks[static_cast<std::size_t>(i)];
    } else {
      MarkCells.push_back("-");
    }
  }
  TotalLabel = data.Marks.empty() ? "-" : MarkText(total);
  // Compares the name as given, not the upper-case label. An empty player name marks no row.
  Gold = !playerName.empty() && data.Name == playerName;
  Flag = data.Country;
  FlagShown = !data.Country.empty();
}

void BrackestModel::Init(const std::vector<BrackestPlayerData>& players, int rounds) {
  // Equal totals come in the reverse of the input order: sort the reversed input stably.
  std::vector<BrackestPlayerData> sorted(players.rbegin(), players.rend());
  // With A on 1, B on 2 and C on 1, the reversed input is C, B, A and the result is B, C, A. An
  // unstable sort could swap C and A.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const auto& a, const auto& b) { return Sum(a.Marks) > Sum(b.Marks); });
  // A negative round count becomes zero. Three rounds and a participant with four marks give four
  // columns, so SetData drops no mark.
  int columns = std::max(rounds, 0);
  for (const auto& p : players) columns = std::max(columns, static_cast<int>(p.Marks.size()));
  _headers.clear();
  _rows.clear();
  for (int i = 1; i <= columns; ++i) _headers.push_back(Utils::Convertor::ToRoman(i));
  // The callback is optional and is asked once per table; without it no row is gold.
  const std::string name = playerName ? playerName() : std::string();
  for (const auto& p : sorted) {
    BrackestPlayerView row;
    row.SetData(p, columns, name);
    _rows.push_back(std::move(row));
  }
}

void BrackestModel::SetButtonBack(BackButton type) {
  // Both are cleared first, so at most one button shows, and an invalid value leaves both hidden
  // when it throws.
  _backShown = false;
  _continueShown = false;
  switch (type) {
    case BackButton::Back:
      _backShown = true;
      return;
    case BackButton::Continue:
      _continueShown = true;
      return;
  }
  throw std::out_of_range("type");
}

namespace Visual {

Rgba SelectColor(TypeSelect type) {
  switch (type) {
    case TypeSelect::Player:
      return {0.83f, 0.71f, 0.44f, 1.0f};
    case TypeSelect::Bot:
      return {1, 1, 1, 1};
    case TypeSelect::None:
      return {0.5f, 0.5f, 0.5f, 1.0f};
  }
  return {0, 0, 0, 0};
}

void PlayerBrackestTree::SetIcon(const OpponentPicture& icon, const OpponentPicture& country) {
  _icon = icon;
  _flag = country;
  _flagShown = true;
}

// Differs from SetIcon only in hiding the flag. Neither touches the selection, so callers set that
// separately.
void PlayerBrackestTree::UnselectIcon(const OpponentPicture& icon, const OpponentPicture& country) {
  _icon = icon;
  _flag = country;
  _flagShown = false;
}

void PlayerBrackestTree::SelectPlayer(TypeSelect typeSelect) {
  _selected = typeSelect;
}

VisualBrackestModel::VisualBrackestModel() {
  // All places must exist before the next loop, which links each one to children further along the
  // array.
  for (auto& p : _places) p = std::make_unique<PlayerBrackestTree>();
  // Places are numbered like a binary heap: the parent of i is (i - 1) / 2 and its children are 2i
  // + 1 and 2i + 2. Place 14 gets children 29 and 30; for place 15 the test gives 32, so it and
  // all later places stay without children.
  for (int i = 0; i < 31; ++i) {
    PlayerBrackestTree* place = _places[static_cast<std::size_t>(i)].get();
    if (i > 0) place->_rootPlayer = _places[static_cast<std::size_t>((i - 1) / 2)].get();
    if (2 * i + 2 < 31) {
      place->_childPlayers = {_places[static_cast<std::size_t>(2 * i + 1)].get(),
                              _places[static_cast<std::size_t>(2 * i + 2)].get()};
    }
  }
  // The first round starts at place 15, so All[0] and All[1] are places 15 and 16, which share
  // parent 7.
  for (int b = 0; b < 16; ++b) _all[static_cast<std::size_t>(b)] = _places[15u + b].get();
}

// Stops at the top when asked for more levels than there are. From place 15, four levels pass 7, 3
// and 1 and end at 0.
PlayerBrackestTree* VisualBrackestModel::Above(PlayerBrackestTree* place, int levels) {
  for (int i = 0; i < levels && place && place->Root(); ++i) place = place->Root();
  return place;
}

void VisualBrackestModel::Init(const std::vector<BrackestEntry>& points, int round) {
  _players = points;
  _hasPlayers = true;
  UnselectAll(RootPlace());
  spdlog::info("round {}", round);
  _round = round;
  // Entry b belongs to first-round place b. Entries past the sixteenth are ignored, and with fewer
  // the remaining places keep their pictures.
  for (std::size_t b = 0; b < points.size() && b < _all.size(); ++b) {
    _all[b]->Points = points[b].Points;
    _all[b]->SetIcon(points[b].Icon, points[b].Country);
  }
  // The player's path follows `round`, not the entry's Points. Round 2 starts two levels above
  // place 15, so places 3, 7 and 15 show the player; round 0 draws no path.
  if (round >= 1 && round <= 4 && !points.empty())
    FindAndDrawPath(Above(_all[0], round), _all[0], TypeSelect::Player, points[0].Icon,
                    points[0].Country);
  // Bots are drawn after the player and in list order, and a later path overwrites an earlier one
  // where they share a place. The Points therefore have to agree with the pairings.
  for (std::size_t j = 1; j < points.size() && j < _all.size(); ++j) {
    const int won = _all[j]->Points;
    if (won >= 1 && won <= 4)
      FindAndDrawPath(Above(_all[j], won), _all[j], TypeSelect::Bot, points[j].Icon,
                      points[j].Country);
  }
}

// Depth-first search that leaves the places from `root` down to `x` in `arr`. A dead end is popped
// again, so a failed search leaves `arr` as it was. From place 3 to 16 it tries 15, drops it, and
// ends with 3, 7, 16.
bool VisualBrackestModel::FindPath(PlayerBrackestTree* root, std::vector<PlayerBrackestTree*>& arr,
                                  PlayerBrackestTree* x) {
  if (!root) return false;
  arr.push_back(root);
  if (root == x) return true;
  const auto& c = root->Childs();
  if ((c[0] || c[1]) && (FindPath(c[0], arr, x) || FindPath(c[1], arr, x))) return true;
  arr.pop_back();
  return false;
}

void VisualBrackestModel::FindAndDrawPath(PlayerBrackestTree* root, PlayerBrackestTree* goal,
                                         TypeSelect typeDraw, const OpponentPicture& face,
                                         const OpponentPicture& flag) {
  std::vector<PlayerBrackestTree*> path;
  // A goal that is not under `root` changes nothing.
  if (!FindPath(root, path, goal)) return;
  for (PlayerBrackestTree* p : path) {
    p->SelectPlayer(typeDraw);
    p->SetIcon(face, flag);
  }
}

void VisualBrackestModel::UnselectFindAndDrawPath(PlayerBrackestTree* root, PlayerBrackestTree* goal,
                                                 TypeSelect typeDraw, const OpponentPicture& face,
                                                 const OpponentPicture& flag) {
  std::vector<PlayerBrackestTree*> path;
  if (!FindPath(root, path, goal)) return;
  for (PlayerBrackestTree* p : path) {
    p->SelectPlayer(typeDraw);
    p->UnselectIcon(face, flag);
  }
}

// Resets the selection of the whole subtree but leaves pictures, flags and points alone. The null
// children of the first round end the recursion.
void VisualBrackestModel::UnselectAll(PlayerBrackestTree* root) {
  if (!root) return;
  root->SelectPlayer(TypeSelect::None);
  for (PlayerBrackestTree* c : root->Childs()) UnselectAll(c);
}

void VisualBrackestModel::Unselect() {
  if (!_hasPlayers) {
    spdlog::info("NONE RESET VIEW");
    return;
  }
  for (std::size_t j = 1; j < _players.size() && j < _all.size(); ++j) {
    spdlog::info("RESET VIEW");
    // Three levels up from the first round is place 1 or 2, so the top place is not touched.
    UnselectFindAndDrawPath(Above(_all[j], 3), _all[j], TypeSelect::None, _defaultImage, {});
  }
}

}  // namespace Visual
}  // namespace Tournament::Brackest
