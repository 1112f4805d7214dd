#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "rules/board_scene_hooks.h"
#include "rules/cg_move_set.h"
#include "rules/cg_simple_move.h"
#include "rules/parse_result.h"
#include "rules/piece_types.h"

class cgBoard;

// The bookkeeping that duplicate() carries over to the copy besides squares and history.
struct cgBoardDuplicateValues {
  uint8_t enPassantSquare = kIllegalCellIndex;
  uint8_t enPassantCapturesOn = kIllegalCellIndex;
  bool whiteTurnToMove = true;
  uint8_t whiteLeftRookMoves = 255, whiteRightRookMoves = 255;
  uint8_t blackLeftRookMoves = 255, blackRightRookMoves = 255;
  uint8_t whiteKingMoves = 0, blackKingMoves = 0;
  std::shared_ptr<const std::vector<uint8_t>> blackRooksStart, whiteRooksStart;
  uint8_t blackKingStart = 0, whiteKingStart = 0;
  std::shared_ptr<const std::vector<uint8_t>> whiteLeftCastleCrossSquares,
      whiteRightCastleCrossSquares, blackLeftCastleCrossSquares, blackRightCastleCrossSquares;
  uint8_t whiteKingLeftCastleTo = 0, whiteKingRightCastleTo = 0;
  uint8_t blackKingLeftCastleTo = 0, blackKingRightCastleTo = 0;
  uint8_t whiteRookLeftCastleTo = 0, whiteRookRightCastleTo = 0;
  uint8_t blackRookLeftCastleTo = 0, blackRookRightCastleTo = 0;
  // Start state of a board read from a FEN (used while the history is empty).
  uint8_t initialEnPassantSquare = kIllegalCellIndex;
  uint8_t initialEnPassantCapturesOn = kIllegalCellIndex;
  int initialHalfMoveClock = 0;
  int initialFullMoveNumber = 1;
};

using cgMoveSetTable = std::unordered_map<std::string, cgMoveSet>;

// The abstract position of one game: 64 piece codes (index 0 = a8 .. 63 = h1), the side to move,
// the history of moves made and the bookkeeping castling, en passant and promotion need.
// Nothing here knows the scene; promotion reaches it through IBoardSceneHooks.
class cgBoard {
 public:
  // The standard start position, 64 codes in index order.
  static const std::vector<int8_t> defaultStartPosition;

  // positions: 64 codes shared with the caller (not copied), or null for the start position.
  // The last argument is accepted for compatibility and ignored.
  explicit cgBoard(std::shared_ptr<std::vector<int8_t>> positions = nullptr, uint8_t boardWidth = 8,
                   uint8_t boardHeight = 8, bool castlingAllowed = true,
                   const cgMoveSetTable* allHypotheticalMoves = nullptr);
  // A board on a private copy of the 64 codes.
  explicit cgBoard(const std::vector<int8_t>& positions, bool castlingAllowed = true);
  cgBoard(const cgBoard&) = delete;
  cgBoard& operator=(const cgBoard&) = delete;
  cgBoard(cgBoard&&) = default;
  cgBoard& operator=(cgBoard&&) = default;

  // Reads a full six-field FEN; the board then behaves as if the game had been played to it.
  // Never throws; the error says what is wrong. Castling rights that the placement cannot have
  // are dropped with a warning (into `warnings` when given, else the rules log).
  static cgParseResult<std::unique_ptr<cgBoard>> FromFen(
      const std::string& fen, std::vector<std::string>* warnings = nullptr);
  // The same, with the dropped rights in one line ("FEN castling rights dropped: 'q' (...)"),
  // empty when none was.
  static cgParseResult<std::unique_ptr<cgBoard>> FromFen(const std::string& fen,
                                                         std::string* warning);

  // [SECTION] Construction and copies
  // An independent board with the same position, history and bookkeeping.
  std::unique_ptr<cgBoard> duplicate() const;
  // The copy step of duplicate(): stores the values as they are.
  void setDuplicateValues(const cgBoardDuplicateValues& values);
  // The values setDuplicateValues would need to reproduce this board.
  cgBoardDuplicateValues GetDuplicateValues() const;
  // Index of the first square with that exact name; 0 (a8) when there is none.
  uint8_t IndexFromCellName(const std::string& name) const;
  bool whiteTurnToMove() const { return _whiteTurnToMove; }
  void setWhiteTurnToMove(bool white) { _whiteTurnToMove = white; }
  // Squares as a log dump, then the en-passant square and four castling flags.
  std::string boardToNeatString() const;
  // Writes the trace of the last legality test to the log.
  void ShowLogs() const;
  const std::vector<std::string>& Logs() const { return _logs; }
  // Sets the kind the engine's pawns become (2-5: rook, knight, bishop, queen); other values, a
  // pawn among them, are logged and ignored.
  void ChangePromotedBotType(int type);
  int PromotionTypeEnemy() const { return _promotionTypeEnemy; }
  // Registers the "ChangePromotedBotType" console command for this board. Call it only for a board
  // that outlives the console (the session's live board).
  void RegisterConsoleCommands(
      const std::function<void(const std::string& name, const std::string& description,
                               std::function<void(int)> run)>& registrar);
  // Attaches the scene collaborators (not owned); null detaches them.
  void SetSceneHooks(IBoardSceneHooks* hooks) { _sceneHooks = hooks; }
  IBoardSceneHooks* SceneHooks() const { return _sceneHooks; }

  // [SECTION] Movement patterns
  // Rebuilds patterns, rule values, names, start squares, castling squares and rook counters.
  void _generateAllPossibleMoves(uint8_t boardWidth, uint8_t boardHeight);
  void generateHypotheticalMoves() { _generateAllPossibleMoves(boardWidth, boardHeight); }
  void _createRules(uint8_t width, uint8_t height);
  // The pattern of `piece` (a code) on a square; throws std::out_of_range for code 0.
  const cgMoveSet& _findMoveSetFor(int piece, uint8_t indexPosition) const;
  // Squares strictly between start and end, from start toward end (same row only).
  std::vector<uint8_t> _range(uint8_t start, uint8_t end) const;
  void _findCastlingSquares(uint8_t kingPos, uint8_t rookPos, std::vector<uint8_t>& crossingSquares,
                            uint8_t& kingDestination, uint8_t& rookDestination) const;
  const cgMoveSetTable& AllHypotheticalMoves() const { return *_allHypotheticalMoves; }

  // [SECTION] Legal moves and check
  // The legal moves of a side, highest ordering value first; a promotion is one record
  // (PromotedType 0). Never empty: with no legal move it holds the placeholder alone.
  std::vector<cgMovePtr> findLegalMoves(bool asWhite);
  // The legal moves of a side (empty when it has none).
  std::vector<cgMovePtr> findStrictLegalMoves(bool asWhite);
  // The move does not leave the mover's king attacked (castling: nor start on, cross or land on
  // an attacked square); the board is unchanged afterwards.
  bool verifyLegality(const cgMovePtr& testMove);
  // The side's king is attacked.
  bool isChecked(bool asWhite) const;
  // Plays testMove as a test and returns isChecked(isWhite); leaves the move on the board.
  bool VerifyIsChecked(const cgMovePtr& testMove, bool isWhite);
  // Candidate moves of one pattern's piece on the current squares (blocking, captures, pawn rules).
  std::vector<cgMovePtr> _removeIllegalMoves(const cgMoveSet& moveSet) const;
  // The whole ray of a slider's pattern that contains the square, edge to edge; empty optional
  // for other kinds or a square not in the pattern.
  std::optional<std::vector<uint8_t>> _getFullRayFor(const cgMoveSet& set,
                                                     uint8_t includesIndex) const;
  // The squares a slider crosses before reaching `to` in its pattern.
  std::vector<uint8_t> _getRayIn(const cgMoveSet& mset, uint8_t to) const;
  // Where a check by this move can be captured or blocked.
  std::vector<uint8_t> _getBlockAttackSquares(const cgSimpleMove& forMove) const;
  // The side to move is mated / stalemated.
  bool IsCheckmate();
  bool IsStalemate();

  // [SECTION] Castling rights
  // Rights from the counters, also requiring the king on e1/e8 and the rook on its corner.
  bool LongCastlingRights(bool white) const;
  bool ShortCastlingRights(bool white) const;
  // Rights from the counters and the rook on its corner; debug writes the counters to the log.
  bool longCastlingRights(bool white, bool debug) const;
  bool shortCastlingRights(bool white, bool debug) const;
  // The standard castling's king and rook stand on their start squares.
  bool CheckCastlingPositions(bool white, bool longCastling) const;
  // A copy of one of the four standard castling records.
  std::shared_ptr<cgCastlingMove> GetCastling(bool asWhite, bool longCastling) const;

  // [SECTION] Making and reverting moves
  // Applies a move record and appends it to the history; isPromotion is set when the promotion
  // popup was opened. A placeholder or off-board record is recorded and changes nothing.
  void move(const cgMovePtr& m, bool& isPromotion, bool isCheckingBoard, bool isMovePlayer,
            bool review);
  // Plays a move as a legality test would (no scene steps).
  void move(const cgMovePtr& m) {
    bool promotion = false;
    move(m, promotion, true, false, false);
  }
  // Undoes the last move; returns its record, or null when there is none.
  cgMovePtr revert();
  // Undoes every move.
  cgBoard& revertToStart();
  // Toggles the side to move when the record's target is a square of the board.
  void UndoMove(const cgSimpleMove& move, bool isCheckingBoard);

  // [SECTION] Positions as text
  // The FEN placement field, with its trailing "/".
  std::string GetFen() const;
  // All six FEN fields; the en-passant field names a square only when a capture there is legal.
  std::string GetFullFen() const;
  // The FEN castling field ("KQkq" subset, or "-").
  std::string CastlingField() const;
  // The square an en-passant capture may land on now, or kIllegalCellIndex.
  uint8_t EnPassantTarget() const;
  // Half-moves since the last capture or pawn move, counting the FEN's clock.
  int HalfMoveClock() const;
  // The FEN full-move number of the current position.
  int FullMoveNumber() const;
  // Number of half-moves made before the first record of `moves` (from the FEN's clocks).
  int InitialPly() const;

  // [SECTION] Fields
  std::shared_ptr<std::vector<int8_t>> squares;
  std::vector<cgMovePtr> moves;
  bool whiteHasCastled = false;
  bool blackHasCastled = false;
  uint8_t illegalCellIndex = kIllegalCellIndex;
  uint8_t boardWidth = 8;
  uint8_t boardHeight = 8;
  bool castlingAllowed = true;
  std::vector<std::string> SquareNames;
  cgCastlingMove longWhite{kE1, kC1, 30, kA1, kD1};
  cgCastlingMove longBlack{kE8, kC8, 30, kA8, kD8};
  cgCastlingMove shortWhite{kE1, kG1, 30, kH1, kF1};
  cgCastlingMove shortBlack{kE8, kG8, 30, kH8, kF8};

  int8_t At(int index) const { return (*squares)[static_cast<size_t>(index)]; }

 private:
  friend struct cgBoardInspector;
  friend class cgBoardInternals;

  // Moves the side may make right now, as records, unsorted.
  void _legalRecords(bool asWhite, std::vector<cgMovePtr>& out) const;
  // Recomputes the en-passant pair from the last move (or the FEN's start state).
  void _updateEnPassant();
  bool _isSquareAttacked(uint8_t square, bool byWhite) const;

  std::vector<std::string> _logs;
  IBoardSceneHooks* _sceneHooks = nullptr;
  int8_t _promotionTypeEnemy = 5;
  uint8_t _enPassantSquare = kIllegalCellIndex;
  uint8_t _enPassantCapturesOn = kIllegalCellIndex;
  bool _whiteTurnToMove = true;
  uint8_t _whiteLeftRookMoves = 255, _whiteRightRookMoves = 255;
  uint8_t _blackLeftRookMoves = 255, _blackRightRookMoves = 255;
  uint8_t _whiteKingMoves = 0, _blackKingMoves = 0;
  std::shared_ptr<const std::vector<uint8_t>> _blackRooksStart, _whiteRooksStart;
  uint8_t _blackKingStart = 0, _whiteKingStart = 0;
  std::shared_ptr<const std::vector<uint8_t>> _whiteLeftCastleCrossSquares,
      _whiteRightCastleCrossSquares, _blackLeftCastleCrossSquares, _blackRightCastleCrossSquares;
  uint8_t _whiteKingLeftCastleTo = 0, _whiteKingRightCastleTo = 0;
  uint8_t _blackKingLeftCastleTo = 0, _blackKingRightCastleTo = 0;
  uint8_t _whiteRookLeftCastleTo = 0, _whiteRookRightCastleTo = 0;
  uint8_t _blackRookLeftCastleTo = 0, _blackRookRightCastleTo = 0;
  uint8_t _whitePromotionBelow = 8;
  uint8_t _blackPromotionAbove = 56;
  uint8_t _pawnDoubleMoveDistance = 16;
  uint8_t _halfwaySquare = 32;
  // Patterns depend only on the size, so boards of one size share one table.
  std::shared_ptr<const cgMoveSetTable> _allHypotheticalMoves;
  uint8_t _initialEnPassantSquare = kIllegalCellIndex;
  uint8_t _initialEnPassantCapturesOn = kIllegalCellIndex;
  int _initialHalfMoveClock = 0;
  int _initialFullMoveNumber = 1;
  // Half-move clock after each record of `moves`, kept beside the history by move and revert.
  std::vector<uint16_t> _halfMoveClocks;
};
