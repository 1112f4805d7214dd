// The standings popups of a level: the Swiss table (one row per participant, one column per
// game, sorted by total) and the knock-out tree of sixteen places. These hold what is shown; the
// UI draws them.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "opponents/opponent_data.h"

namespace Tournament::Brackest {

// One row of the Swiss table as given: a participant and its results in game order.
struct BrackestPlayerData {
  std::string Name;
  std::vector<float> Marks;
  OpponentPicture Country;

  BrackestPlayerData() = default;
  BrackestPlayerData(std::string name, std::vector<float> marks, OpponentPicture country)
      : Name(std::move(name)), Marks(std::move(marks)), Country(std::move(country)) {}
};

// A mark as shown: 1, 0.5, 0.
std::string MarkText(float mark);

// One row as shown.
struct BrackestPlayerView {
  std::string NameLabel;
  std::vector<std::string> MarkCells;
  std::string TotalLabel;
  // The row of the player (name in the "#D7BB75" gold).
  bool Gold = false;
  OpponentPicture Flag;
  bool FlagShown = false;

  // Fills the row with `columns` mark cells ("-" for a game not played); the total is the sum
  // of the marks shown, "-" for none. `playerName` marks the player's row.
  void SetData(const BrackestPlayerData& data, int columns, const std::string& playerName);
};

class BrackestModel {
 public:
  enum class BackButton { Continue = 0, Back = 1 };

  // Builds the table: rows by total, highest first, equal totals in the reverse of their input
  // order; one column per round, and more when a participant has played more games than the
  // level has rounds, so that every game is shown.
  void Init(const std::vector<BrackestPlayerData>& players, int rounds);
  // Shows the back or the continue button; any other value is std::out_of_range ("type").
  void SetButtonBack(BackButton type);

  const std::vector<std::string>& Headers() const { return _headers; }
  const std::vector<BrackestPlayerView>& Rows() const { return _rows; }
  bool BackShown() const { return _backShown; }
  bool ContinueShown() const { return _continueShown; }

  // The player's name for the gold row.
  std::function<std::string()> playerName;

 private:
  std::vector<std::string> _headers;
  std::vector<BrackestPlayerView> _rows;
  bool _backShown = false;
  bool _continueShown = false;
};

namespace Visual {

enum class TypeSelect { Player = 0, Bot = 1, None = 2 };

struct Rgba {
  float r, g, b, a;
  bool operator==(const Rgba&) const = default;
};
// Player gold, bot white, none grey; any other value transparent black.
Rgba SelectColor(TypeSelect type);

// One place of the tree.
class PlayerBrackestTree {
 public:
  int Points = 0;

  PlayerBrackestTree* Root() const { return _rootPlayer; }
  const std::array<PlayerBrackestTree*, 2>& Childs() const { return _childPlayers; }

  void SetIcon(const OpponentPicture& icon, const OpponentPicture& country);
  void UnselectIcon(const OpponentPicture& icon, const OpponentPicture& country);
  void SelectPlayer(TypeSelect typeSelect);

  const OpponentPicture& Icon() const { return _icon; }
  const OpponentPicture& Flag() const { return _flag; }
  bool FlagShown() const { return _flagShown; }
  TypeSelect Selected() const { return _selected; }
  Rgba Color() const { return SelectColor(_selected); }

 private:
  friend class VisualBrackestModel;
  OpponentPicture _icon;
  OpponentPicture _flag;
  bool _flagShown = false;
  TypeSelect _selected = TypeSelect::None;
  std::array<PlayerBrackestTree*, 2> _childPlayers{nullptr, nullptr};
  PlayerBrackestTree* _rootPlayer = nullptr;
};

// One entry of the list Init takes.
struct BrackestEntry {
  int Points = 0;
  OpponentPicture Icon;
  OpponentPicture Country;
};

// The tree of sixteen: 31 places, the final at the top. All[0] is the player's place; the two
// places under every place are neighbours in All, so the tree shows who met whom when All is
// filled in pairing order.
class VisualBrackestModel {
 public:
  VisualBrackestModel();

  void Init(const std::vector<BrackestEntry>& points, int round);
  static bool FindPath(PlayerBrackestTree* root, std::vector<PlayerBrackestTree*>& arr,
                       PlayerBrackestTree* x);
  void FindAndDrawPath(PlayerBrackestTree* root, PlayerBrackestTree* goal, TypeSelect typeDraw,
                       const OpponentPicture& face, const OpponentPicture& flag);
  void UnselectFindAndDrawPath(PlayerBrackestTree* root, PlayerBrackestTree* goal,
                               TypeSelect typeDraw, const OpponentPicture& face,
                               const OpponentPicture& flag);
  static void UnselectAll(PlayerBrackestTree* root);
  // Clears the computer players' paths (after a career or the knock-out level ends).
  void Unselect();

  PlayerBrackestTree* RootPlace() { return _places[0].get(); }
  // The first-round places in bracket order.
  const std::array<PlayerBrackestTree*, 16>& All() const { return _all; }
  // Every place, top first, row by row (0 the final; 1-2; 3-6; 7-14; 15-30 the first round).
  PlayerBrackestTree& Place(int i) { return *_places[static_cast<std::size_t>(i)]; }
  int Round() const { return _round; }

  OpponentPicture _defaultImage;

 private:
  static PlayerBrackestTree* Above(PlayerBrackestTree* place, int levels);

  std::array<std::unique_ptr<PlayerBrackestTree>, 31> _places;
  std::array<PlayerBrackestTree*, 16> _all{};
  std::vector<BrackestEntry> _players;
  bool _hasPlayers = false;
  int _round = 0;
};

}  // namespace Visual
}  // namespace Tournament::Brackest
