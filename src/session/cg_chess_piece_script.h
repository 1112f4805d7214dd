#pragma once

#include <functional>
#include <vector>

#include "platform/input.h"
#include "platform/scene.h"
#include "platform/tween.h"
#include "rules/piece_types.h"
#include "session/board_mode.h"

class cgSquareScript;

// One scene piece: what it is, where it stands, its look (one model child per kind and colour
// under threeDPieceHolder) and its press and release handlers.
class cgChessPieceScript : public platform::Component,
                           public platform::IPointerHandler,
                           public IScenePiece {
 public:
  using Handler = std::function<void(cgChessPieceScript*)>;

  Piece PieceData;
  Piece CashedPieceData;
  platform::SceneObject* threeDPieceHolder = nullptr;
  bool _selected = false;
  GameDimension _dimension = GameDimension::ThreeD;
  bool dead = false;
  // Input ignored (the controller is paused).
  bool Disable = false;
  bool _down = false;
  int _defaultOrderLayer = 0;

  // The tweens run on this set (the loop's); null places pieces at once.
  platform::Tweens* tweens = nullptr;

  cgSquareScript* Square() const;
  bool OnWhiteSquare() const;
  PieceColor Color() const { return PieceData.Color(); }
  int Code() const { return static_cast<int>(::Code(PieceData.Type)); }

  // Handlers are kept per owner so that one owner's set can be removed again.
  void SetCallbacks(const void* owner, Handler onDown, Handler onUp);
  void SetCallback(const void* owner, Handler onUp);
  void RemoveCallbacks(const void* owner);

  void SetType(int toType, bool promoted, bool white, GameDimension dimension);
  void SetType(int toType) { SetType(toType, false, true, GameDimension::ThreeD); }
  void StartAtSquare(cgSquareScript* startSquare);
  void moveToSquare(cgSquareScript* newSquare, bool effect);
  void Select() { _selected = true; }
  void Unselect() { _selected = false; }
  // The value captured pieces are ordered by (a rook counts 4.5).
  static float Value(PieceType piece);
  // Descending value: true when x goes before y.
  static bool Compare(const cgChessPieceScript* x, const cgChessPieceScript* y);

  void OnPointerDown(const platform::PointerEventData& event) override;
  void OnPointerUp(const platform::PointerEventData& event) override;

 private:
  struct Entry {
    const void* owner;
    Handler fn;
  };
  std::vector<Entry> _onDown, _onUp;
};
