#include "session/saved_game.h"

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <utility>

#include <nlohmann/json.hpp>

#include "rules/cg_board.h"

using nlohmann::ordered_json;

// [SECTION] Time spans

namespace {

constexpr int64_t kTicksPerSecond = 10'000'000;
constexpr int64_t kTicksPerMinute = 60 * kTicksPerSecond;
constexpr int64_t kTicksPerHour = 60 * kTicksPerMinute;
constexpr int64_t kTicksPerDay = 24 * kTicksPerHour;
constexpr int64_t kMaxStoredDays = 10'000'000;

std::string TwoDigits(uint64_t value) {
  std::string text = std::to_string(value);
  return text.size() < 2 ? "0" + text : text;
}

// Reads 1..maxDigits decimal digits at `pos`; false when there are none or too many.
bool ReadDigits(std::string_view text, size_t& pos, size_t maxDigits, uint64_t& value) {
  size_t start = pos;
  value = 0;
  while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
    if (pos - start == maxDigits) return false;
    value = value * 10 + static_cast<uint64_t>(text[pos] - '0');
    ++pos;
  }
  return pos > start;
}

}  // namespace

std::string FormatSavedTimeSpan(SaverBoard::TimeSpan span) {
  int64_t ticks = span.count();
  // Unsigned so that the most negative span has a magnitude too.
  uint64_t magnitude = ticks < 0 ? 0 - static_cast<uint64_t>(ticks) : static_cast<uint64_t>(ticks);
  uint64_t days = magnitude / kTicksPerDay;
  uint64_t rest = magnitude % kTicksPerDay;
  std::string text = ticks < 0 ? "-" : "";
  if (days > 0) text += std::to_string(days) + ".";
  text += TwoDigits(rest / kTicksPerHour) + ":";
  rest %= kTicksPerHour;
  text += TwoDigits(rest / kTicksPerMinute) + ":";
  rest %= kTicksPerMinute;
  text += TwoDigits(rest / kTicksPerSecond);
  rest %= kTicksPerSecond;
  if (rest > 0) {
    std::string fraction = std::to_string(rest);
    text += "." + std::string(7 - fraction.size(), '0') + fraction;
  }
  return text;
}

std::optional<SaverBoard::TimeSpan> ParseSavedTimeSpan(std::string_view text) {
  size_t pos = 0;
  bool negative = false;
  if (pos < text.size() && text[pos] == '-') {
    negative = true;
    ++pos;
  }
  uint64_t first = 0;
  if (!ReadDigits(text, pos, 8, first)) return std::nullopt;
  uint64_t days = 0, hours = 0, minutes = 0, seconds = 0, fraction = 0;
  if (pos < text.size() && text[pos] == '.') {
    days = first;
    ++pos;
    if (!ReadDigits(text, pos, 2, hours)) return std::nullopt;
  } else {
    if (first > 99) return std::nullopt;
    hours = first;
  }
  if (pos >= text.size() || text[pos] != ':') return std::nullopt;
  ++pos;
  if (!ReadDigits(text, pos, 2, minutes)) return std::nullopt;
  if (pos >= text.size() || text[pos] != ':') return std::nullopt;
  ++pos;
  if (!ReadDigits(text, pos, 2, seconds)) return std::nullopt;
  if (pos < text.size() && text[pos] == '.') {
    ++pos;
    size_t start = pos;
    if (!ReadDigits(text, pos, 7, fraction)) return std::nullopt;
    for (size_t digits = pos - start; digits < 7; ++digits) fraction *= 10;
  }
  if (pos != text.size() || hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  // At most ten million days, checked before the multiplication so it cannot overflow.
  if (days > static_cast<uint64_t>(kMaxStoredDays)) return std::nullopt;
  int64_t ticks = static_cast<int64_t>(days) * kTicksPerDay +
                  static_cast<int64_t>(hours) * kTicksPerHour +
                  static_cast<int64_t>(minutes) * kTicksPerMinute +
                  static_cast<int64_t>(seconds) * kTicksPerSecond + static_cast<int64_t>(fraction);
  if (ticks > kMaxStoredDays * kTicksPerDay) return std::nullopt;
  // A playing time is never negative; "-0" is zero.
  if (negative && ticks != 0) return std::nullopt;
  return SaverBoard::TimeSpan(ticks);
}

SaverBoard::TimeSpan SaverBoard::SaveData::DurationGame() const {
  return ParseSavedTimeSpan(_durationGameString).value_or(TimeSpan::zero());
}

// [SECTION] Writing

namespace {

// Nothing fills bestResponse, but a chain of replies (or one that points back at its own move)
// must not make the writer run away.
constexpr int kMaxResponseDepth = 8;

ordered_json MoveToJson(const cgSimpleMove& m, int depth) {
  ordered_json j = ordered_json::object();
  // Scene pieces are written as bare references; nothing reads them back.
  j["KilledPiece"] = m.KilledPiece ? ordered_json::object() : ordered_json(nullptr);
  j["CastlingPiece"] = m.CastlingPiece ? ordered_json::object() : ordered_json(nullptr);
  j["CastlingFrom"] = m.CastlingFrom;
  j["CastlingTo"] = m.CastlingTo;
  j["from"] = m.from;
  j["to"] = m.to;
  j["capturedType"] = m.capturedType;
  j["positionalVal"] = m.positionalVal;
  j["val"] = m.val;
  j["bestResponse"] = m.bestResponse && depth < kMaxResponseDepth
                          ? MoveToJson(*m.bestResponse, depth + 1)
                          : ordered_json(nullptr);
  j["MovingPieceType"] = m.MovingPieceType;
  j["PromotedType"] = m.PromotedType;
  j["queened"] = m.queened;
  j["enPassant"] = m.enPassant;
  j["attackingSquare"] = m.attackingSquare;
  j["numberMove"] = m.numberMove;
  j["fen"] = m.fen;
  j["castling"] = m.castling;
  return j;
}

}  // namespace

std::string WriteSavedGame(const SaverBoard::SaveData& data) {
  ordered_json j = ordered_json::object();
  // Before the moves, so that a text cut short still says where they start.
  if (!data.StartFen.empty()) j["StartFen"] = data.StartFen;
  ordered_json moves = ordered_json::array();
  for (const cgSimpleMove& m : data.Moves) moves.push_back(MoveToJson(m, 0));
  j["Moves"] = std::move(moves);
  j["Mode"] = data.Mode;
  j["MoveWhite"] = data.MoveWhite;
  j["TypesDeadFigures"] = data.TypesDeadFigures;
  j["FirstBoardMove"] = data.FirstBoardMove;
  j["BlackFirstMove"] = data.BlackFirstMove;
  j["_durationGameString"] = data._durationGameString;
  // A text that is not UTF-8 (the game writes none) gets replacement characters rather than
  // failing the whole save.
  return j.dump(-1, ' ', false, ordered_json::error_handler_t::replace);
}

namespace {

// A pawn standing on its last row: the move reached it and no piece has been chosen yet.
bool IsPendingPromotion(const cgSimpleMove& m) {
  return !m.queened && m.PromotedType == 0 && KindOf(m.MovingPieceType) == kPawn &&
         m.to < kBoardSquares && (m.to < 8 || m.to >= 56);
}

}  // namespace

SaverBoard::SaveData MakeSaveData(const std::vector<cgMovePtr>& moves, int mode,
                                  bool whiteTurnToMove, const std::vector<int>& deadFigures,
                                  bool blackFirstMove, SaverBoard::TimeSpan duration) {
  SaverBoard::SaveData data;
  size_t count = moves.size();
  if (count > 0 && moves.back() && IsPendingPromotion(*moves.back())) --count;
  data.Moves.reserve(count);
  for (size_t i = 0; i < count; ++i) {
    if (moves[i]) data.Moves.push_back(*moves[i]);
  }
  data.Mode = mode;
  data.MoveWhite = count == moves.size() ? whiteTurnToMove : !whiteTurnToMove;
  data.TypesDeadFigures.assign(deadFigures.begin(), deadFigures.end());
  data.FirstBoardMove = blackFirstMove;
  data.BlackFirstMove = blackFirstMove;
  data._durationGameString = FormatSavedTimeSpan(duration);
  return data;
}

std::string NonStandardStartFen(const cgBoard& board, bool blackFirstMove) {
  std::unique_ptr<cgBoard> start = board.duplicate();
  start->revertToStart();
  const std::string fen = start->GetFullFen();
  cgBoard standard;
  standard.setWhiteTurnToMove(!blackFirstMove);
  return fen == standard.GetFullFen() ? std::string() : fen;
}

// [SECTION] Reading

namespace {

// Builds the document as far as the text parses, so that a cut or damaged text still gives the
// members and moves that were complete before the fault.
class SalvagingReader final : public nlohmann::json_sax<ordered_json> {
 public:
  ordered_json root;
  bool started = false;
  bool failed = false;
  size_t errorPosition = 0;
  std::string errorMessage;

  bool null() override { return Put(ordered_json(nullptr)); }
  bool boolean(bool value) override { return Put(ordered_json(value)); }
  bool number_integer(number_integer_t value) override { return Put(ordered_json(value)); }
  bool number_unsigned(number_unsigned_t value) override { return Put(ordered_json(value)); }
  bool number_float(number_float_t value, const string_t&) override {
    return Put(ordered_json(value));
  }
  bool string(string_t& value) override { return Put(ordered_json(std::move(value))); }
  bool binary(binary_t& value) override { return Put(ordered_json::binary(std::move(value))); }
  bool start_object(std::size_t) override { return Open(ordered_json::object()); }
  bool start_array(std::size_t) override { return Open(ordered_json::array()); }
  bool key(string_t& name) override {
    _key = std::move(name);
    return true;
  }
  bool end_object() override { return Close(); }
  bool end_array() override { return Close(); }
  bool parse_error(std::size_t position, const std::string&,
                   const nlohmann::detail::exception& ex) override {
    failed = true;
    errorPosition = position;
    errorMessage = ex.what();
    return false;
  }

  // Drops every value that was still open when the text stopped, except the root and the
  // root's move list: a half-written move is no move, but the moves before it are sound.
  void PruneOpenValues() {
    for (size_t i = _open.size(); i-- > 1;) {
      ordered_json& parent = *_open[i - 1].value;
      if (i == 1 && parent.is_object() && _open[i].key == "Moves") continue;
      if (parent.is_array()) {
        parent.erase(parent.size() - 1);
      } else {
        parent.erase(_open[i].key);
      }
    }
    _open.clear();
  }

 private:
  struct OpenValue {
    ordered_json* value;
    std::string key;  // its member name when the parent is an object
  };

  // Only the innermost open container ever grows, so pointers to the open ones stay valid.
  ordered_json* Place(ordered_json value, std::string& placedKey) {
    if (_open.empty()) {
      root = std::move(value);
      started = true;
      return &root;
    }
    ordered_json& top = *_open.back().value;
    if (top.is_array()) {
      top.push_back(std::move(value));
      return &top.back();
    }
    placedKey = _key;
    ordered_json& slot = top[_key];
    slot = std::move(value);
    return &slot;
  }
  bool Put(ordered_json value) {
    std::string unused;
    Place(std::move(value), unused);
    return true;
  }
  bool Open(ordered_json container) {
    std::string key;
    ordered_json* placed = Place(std::move(container), key);
    _open.push_back({placed, std::move(key)});
    return true;
  }
  bool Close() {
    if (!_open.empty()) _open.pop_back();
    return true;
  }

  std::vector<OpenValue> _open;
  std::string _key;
};

std::string SquareText(int square) {
  if (square < 0 || square >= kBoardSquares) return "#" + std::to_string(square);
  std::string name;
  name += static_cast<char>('a' + square % 8);
  name += static_cast<char>('8' - square / 8);
  return name;
}

std::string MoveLabel(size_t index, const cgSimpleMove& m) {
  return "move " + std::to_string(index + 1) + " (" + SquareText(m.from) + SquareText(m.to) + ")";
}

std::optional<int64_t> IntegerOf(const ordered_json& value) {
  if (value.is_number_unsigned()) {
    uint64_t u = value.get<uint64_t>();
    if (u > static_cast<uint64_t>(std::numeric_limits<int64_t>::max())) return std::nullopt;
    return static_cast<int64_t>(u);
  }
  if (value.is_number_integer()) return value.get<int64_t>();
  return std::nullopt;
}

// Reads an integer member into `out` (a missing member keeps it). Gives an error text, or an
// empty one.
template <class T>
std::string ReadInteger(const ordered_json& object, const char* name, T& out) {
  auto it = object.find(name);
  if (it == object.end()) return {};
  std::optional<int64_t> value = IntegerOf(*it);
  if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max()) {
    return std::string("member ") + name + " is not a whole number from " +
           std::to_string(static_cast<int64_t>(std::numeric_limits<T>::min())) + " to " +
           std::to_string(static_cast<int64_t>(std::numeric_limits<T>::max()));
  }
  out = static_cast<T>(*value);
  return {};
}

std::string ReadBool(const ordered_json& object, const char* name, bool& out) {
  auto it = object.find(name);
  if (it == object.end()) return {};
  if (!it->is_boolean()) return std::string("member ") + name + " is not true or false";
  out = it->get<bool>();
  return {};
}

std::string ReadString(const ordered_json& object, const char* name, std::string& out) {
  auto it = object.find(name);
  if (it == object.end()) return {};
  if (!it->is_string()) return std::string("member ") + name + " is not a text";
  out = it->get<std::string>();
  return {};
}

// The plain record of one stored move; the scene references and bestResponse are not read.
std::string ReadMove(const ordered_json& j, cgSimpleMove& m) {
  if (!j.is_object()) return "it is not a move record";
  for (const std::string& error :
       {ReadInteger(j, "CastlingFrom", m.CastlingFrom), ReadInteger(j, "CastlingTo", m.CastlingTo),
        ReadInteger(j, "from", m.from), ReadInteger(j, "to", m.to),
        ReadInteger(j, "capturedType", m.capturedType),
        ReadInteger(j, "positionalVal", m.positionalVal), ReadInteger(j, "val", m.val),
        ReadInteger(j, "MovingPieceType", m.MovingPieceType),
        ReadInteger(j, "PromotedType", m.PromotedType), ReadBool(j, "queened", m.queened),
        ReadBool(j, "enPassant", m.enPassant), ReadInteger(j, "attackingSquare", m.attackingSquare),
        ReadInteger(j, "numberMove", m.numberMove), ReadString(j, "fen", m.fen),
        ReadString(j, "castling", m.castling)}) {
    if (!error.empty()) return error;
  }
  return {};
}

// The record a stored move is replayed with. A castling is known by its rook's destination,
// which is never 0; its start square is 0 for black's long castling.
cgMovePtr ReplayRecord(const cgSimpleMove& stored) {
  if (stored.enPassant) return stored.toEnPassant();
  if (stored.CastlingTo != 0) {
    // A castling captures nothing, whatever the stored record says.
    auto castling = stored.toCastling();
    castling->capturedType = 0;
    return castling;
  }
  return std::make_shared<cgSimpleMove>(stored);
}

// Why a stored move may not be played on `board` as it stands, or an empty text.
std::string CheckMove(cgBoard& board, const cgSimpleMove& m) {
  cgMovePtr legal;
  for (const cgMovePtr& candidate : board.findStrictLegalMoves(board.whiteTurnToMove())) {
    if (candidate->from == m.from && candidate->to == m.to) {
      legal = candidate;
      break;
    }
  }
  if (!legal) return "is not a legal move in its position";

  if (const cgCastlingMove* castling = legal->AsCastling()) {
    if (m.CastlingTo == 0) return "is a castling but holds no rook squares";
    if (castling->secondFrom != m.CastlingFrom || castling->secondTo != m.CastlingTo)
      return "moves the rook from " + SquareText(m.CastlingFrom) + " to " +
             SquareText(m.CastlingTo) + ", not as its castling does";
  } else if (m.CastlingTo != 0 || m.CastlingFrom != 0) {
    return "holds rook squares but is no castling";
  }

  if (const cgEnPassantMove* enPassant = legal->AsEnPassant()) {
    if (!m.enPassant) return "captures en passant but is not marked so";
    if (m.attackingSquare != enPassant->attackingSquare)
      return "removes the pawn on " + SquareText(m.attackingSquare) + " instead of " +
             SquareText(enPassant->attackingSquare);
  } else if (m.enPassant) {
    return "is marked en passant but is no en-passant capture";
  }

  int mover = board.At(m.from);
  bool promotes = KindOf(mover) == kPawn && (m.to < 8 || m.to >= 56);
  if (promotes) {
    if (!m.queened) return "reaches the last row without a promotion piece";
    int kind = KindOf(m.PromotedType);
    bool sameSide = m.PromotedType == 0 || (m.PromotedType > 0) == (mover > 0);
    if (!sameSide || (m.PromotedType != 0 && (kind < kRook || kind > kQueen)))
      return "promotes to the code " + std::to_string(m.PromotedType) + ", which a pawn of its " +
             "side cannot become";
  } else if (m.queened || m.PromotedType != 0) {
    return "is marked as a promotion but is none";
  }
  return {};
}

void AddProblem(std::string& error, const std::string& problem) {
  if (!error.empty()) error += "; ";
  error += problem;
}

}  // namespace

SavedGameLoad ReadSavedGame(std::string_view text) {
  SavedGameLoad result;
  SalvagingReader reader;
  try {
    ordered_json::sax_parse(text.begin(), text.end(), &reader);
  } catch (const std::exception& e) {
    reader.failed = true;
    reader.errorMessage = e.what();
  }
  std::string parseProblem;
  if (reader.failed) {
    reader.PruneOpenValues();
    // The parser stops past the last byte when the text ends in the middle of a value.
    parseProblem =
        reader.errorPosition >= text.size()
            ? "the text is cut short"
            : "the text is not well-formed JSON near byte " + std::to_string(reader.errorPosition);
  }

  const ordered_json& root = reader.root;
  auto movesIt = reader.started && root.is_object() ? root.find("Moves") : root.end();
  if (!reader.started || !root.is_object() || movesIt == root.end() || !movesIt->is_array()) {
    result.error = parseProblem.empty() ? "the text is not a saved game" : parseProblem;
    result.error += "; nothing was restored";
    return result;
  }

  SaverBoard::SaveData& data = result.data;
  std::optional<bool> blackFirst;
  {
    bool value = false;
    std::string headerProblem = ReadInteger(root, "Mode", data.Mode);
    if (headerProblem.empty() && (data.Mode < 0 || data.Mode > 4))
      headerProblem = "member Mode holds " + std::to_string(data.Mode) + ", which is no game mode";
    if (headerProblem.empty()) headerProblem = ReadBool(root, "BlackFirstMove", value);
    if (!headerProblem.empty()) {
      result.error = "the header is unreadable: " + headerProblem;
      if (!parseProblem.empty()) AddProblem(result.error, parseProblem);
      result.error += "; nothing was restored";
      return result;
    }
    if (root.contains("BlackFirstMove")) blackFirst = value;
  }
  result.headerRead = true;

  std::string problem = parseProblem;
  if (std::string durationProblem =
          ReadString(root, "_durationGameString", data._durationGameString);
      !durationProblem.empty() || !ParseSavedTimeSpan(data._durationGameString)) {
    AddProblem(problem, durationProblem.empty()
                            ? "the playing time \"" + data._durationGameString +
                                  "\" is no time span; it starts again from zero"
                            : durationProblem + "; the playing time starts again from zero");
    data._durationGameString = FormatSavedTimeSpan(SaverBoard::TimeSpan::zero());
  }

  const ordered_json& moves = *movesIt;
  result.storedMoves = moves.size();
  if (!blackFirst) {
    // A cut text loses the header behind the moves; the first move tells who began, since the
    // two sides' pieces start on different squares.
    // Only a first move that names a real move from a piece's start square says so; with no
    // such move white begins, as in every game.
    bool black = false;
    if (!moves.empty() && moves[0].is_object()) {
      cgSimpleMove first;
      if (ReadMove(moves[0], first).empty() && first.from < kBoardSquares &&
          first.to < kBoardSquares && first.from != first.to)
        black = cgBoard::defaultStartPosition[first.from] < 0;
    }
    blackFirst = black;
  }
  data.BlackFirstMove = data.FirstBoardMove = *blackFirst;

  std::unique_ptr<cgBoard> start = std::make_unique<cgBoard>();
  start->setWhiteTurnToMove(!*blackFirst);
  if (root.contains("StartFen")) {
    std::string fenProblem = ReadString(root, "StartFen", data.StartFen);
    if (fenProblem.empty()) {
      auto read = cgBoard::FromFen(data.StartFen);
      if (read)
        start = std::move(read.value());
      else
        fenProblem = "the start position \"" + data.StartFen + "\" does not read: " + read.error();
    }
    if (!fenProblem.empty()) {
      result.headerRead = false;
      result.error = fenProblem + "; nothing was restored";
      return result;
    }
  }
  cgBoard& board = *start;
  for (size_t i = 0; i < moves.size(); ++i) {
    cgSimpleMove stored;
    std::string moveProblem;
    if (std::string readProblem = ReadMove(moves[i], stored); !readProblem.empty()) {
      moveProblem = "move " + std::to_string(i + 1) + ": " + readProblem;
    } else if (std::string ruleProblem = CheckMove(board, stored); !ruleProblem.empty()) {
      moveProblem = MoveLabel(i, stored) + " " + ruleProblem;
    }
    if (!moveProblem.empty()) {
      AddProblem(problem, moveProblem + "; restored the " + std::to_string(i) + " moves before it");
      break;
    }
    board.move(ReplayRecord(stored));
    data.Moves.push_back(stored);
    result.replay.push_back(ReplayRecord(stored));
  }

  // What the restored moves say, rather than what the stored text claimed.
  data.MoveWhite = board.whiteTurnToMove();
  data.TypesDeadFigures.clear();
  for (const cgMovePtr& m : board.moves) {
    if (m->capturedType != 0 && !m->IsCastling()) data.TypesDeadFigures.push_back(m->capturedType);
  }
  result.error = problem;
  return result;
}
