/*
 * Keeps a piece's record, its scene object and its pointer handlers in step. SetType chooses the
 * visible model, while StartAtSquare and moveToSquare set both the recorded square and the
 * position. A press sets _down and runs the down handlers; a release counts only after such a
 * press and runs the up handlers. In 2D the press also raises the sprite, and the release puts
 * back the order that SetType stored.
 */
#include "session/cg_chess_piece_script.h"

#include <algorithm>

#include "platform/physics.h"
#include "session/cg_square_script.h"

cgSquareScript* cgChessPieceScript::Square() const {
  return dynamic_cast<cgSquareScript*>(PieceData.Square);
}

bool cgChessPieceScript::OnWhiteSquare() const {
  const cgSquareScript* square = Square();
  return square && square->SquareColor == SquareColor::White;
}

// Entries are appended without a search, so registering the same owner twice makes its handlers
// run twice.
void cgChessPieceScript::SetCallbacks(const void* owner, Handler onDown, Handler onUp) {
  _onDown.push_back({owner, std::move(onDown)});
  _onUp.push_back({owner, std::move(onUp)});
}

void cgChessPieceScript::SetCallback(const void* owner, Handler onUp) {
  _onUp.push_back({owner, std::move(onUp)});
}

// The owner pointer is only compared, and all its entries go from both lists.
void cgChessPieceScript::RemoveCallbacks(const void* owner) {
  auto byOwner = [owner](const Entry& e) { return e.owner == owner; };
  std::erase_if(_onDown, byOwner);
  std::erase_if(_onUp, byOwner);
}

void cgChessPieceScript::SetType(int toType, bool promoted, bool white, GameDimension dimension) {
  // The code is negated only for a promotion that is not white: toType 5 with promoted true and
  // white false gives -5, while -1 with promoted false stays -1.
  const bool whiteSide = white || !promoted;
  const int code = whiteSide ? toType : -toType;
  const std::string look = PieceTypeName(static_cast<PieceType>(code));
  const std::string suffix = dimension == GameDimension::TwoD ? "2D" : "";
  platform::SceneObject& self = Owner();
  for (std::size_t i = 0; i < self.ChildCount(); ++i) {
    platform::SceneObject* child = self.Child(i);
    if (!child || !child->ActiveSelf()) continue;
    for (std::size_t j = 0; j < child->ChildCount(); ++j) {
      platform::SceneObject* model = child->Child(j);
      // Within each active child, models with another name are switched off, so the old look goes
      // as the new one appears.
      if (model) model->SetActive(model->Name() == look + suffix);
    }
  }
  self.SetName(look);
  PieceData.Type = static_cast<PieceType>(code);
  _dimension = dimension;
  if (dimension == GameDimension::TwoD) {
    if (auto* sprite = self.GetComponentInChildren<platform::Renderable>())
      _defaultOrderLayer = sprite->sortingOrder;
  }
}

void cgChessPieceScript::StartAtSquare(cgSquareScript* startSquare) {
  PieceData.Square = startSquare;
  dead = false;
  // A tween still running would carry the piece away from its start square.
  if (tweens) tweens->KillTarget(&Owner(), false);
  if (startSquare) Owner().SetPosition(startSquare->Owner().Position());
}

// A null square takes the piece off the board in its record but leaves the scene object where it
// is.
void cgChessPieceScript::moveToSquare(cgSquareScript* newSquare, bool effect) {
  if (newSquare) {
    const platform::Vec3 target = newSquare->Owner().Position();
    if (effect && tweens) {
      tweens->KillTarget(&Owner(), true);
      // Read after the kill, so the path starts from where that left the piece. The first leg
      // changes only the height, and the second goes to the target.
      platform::Vec3 lift = Owner().Position();
      lift.y = target.y;
      platform::SceneObject* self = &Owner();
      platform::Tweens* set = tweens;
      tweens->Move(*self, lift, 0.1f).OnComplete([self, set, target] {
        set->Move(*self, target, 0.2f);
      });
    } else {
      Owner().SetPosition(target);
    }
  }
  // Set at once, without waiting for the tween, so Square() already gives the new square during
  // the animation.
  PieceData.Square = newSquare;
  _selected = false;
}

float cgChessPieceScript::Value(PieceType piece) {
  const int kind = KindOf(piece);
  // Apart from the rook, the kind's own number is the value, so renumbering the kinds would change
  // the order.
  return kind == kRook ? 4.5f : static_cast<float>(kind);
}

bool cgChessPieceScript::Compare(const cgChessPieceScript* x, const cgChessPieceScript* y) {
  return Value(x->PieceData.Type) > Value(y->PieceData.Type);
}

void cgChessPieceScript::OnPointerDown(const platform::PointerEventData& /*event*/) {
  if (Disable || dead) return;
  _down = true;
  // Handlers may remove themselves; run over a copy.
  auto handlers = _onDown;
  for (auto& h : handlers) h.fn(this);
  if (_dimension == GameDimension::TwoD) {
    if (auto* sprite = Owner().GetComponentInChildren<platform::Renderable>())
      sprite->sortingOrder = 15;
  }
}

void cgChessPieceScript::OnPointerUp(const platform::PointerEventData& /*event*/) {
  if (Disable) return;
  if (_onUp.empty() || dead || !_down) return;
  // Cleared before the handlers run, so one press cannot fire them twice.
  _down = false;
  auto handlers = _onUp;
  for (auto& h : handlers) h.fn(this);
  if (_dimension == GameDimension::TwoD) {
    if (auto* sprite = Owner().GetComponentInChildren<platform::Renderable>())
      sprite->sortingOrder = _defaultOrderLayer;
  }
}
