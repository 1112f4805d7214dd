/*
 * Switches the board model, the piece set and the room, and brings the camera and listeners in
 * line with each choice. Every type registers a pair of actions with one of three machines, one
 * that fires its object and one that closes it. The setters fire a machine first and then do the
 * follow-up work, because CurrentBoard and CurrentRoom read the machine's state. The actions
 * capture `this`, so the object must stay at its address.
 */
#include "presentation/customization.h"

namespace presentation {

Customization::Customization(CustomizationObjects objects, platform::SceneObject& board,
                             CameraRotate* camera, ICustomizationHost& host)
    : _objects(objects), _board(board), _cameraRotate(camera), _host(host) {
  for (int i = 0; i < kTypeBoardCount; ++i) {
    const auto type = static_cast<TypeBoard>(i);
    // The arrays are indexed by enum value, so their order must match the enum's. The actions use
    // the pointers unchecked, so each must be set before its type is fired.
    BoardType* model = _objects.boards[static_cast<std::size_t>(i)];
    _boardMachine.Add(type, {[this, model] {
                               model->Fire([this, model](platform::SceneObject&) {
                                 // Fire computed the extent first.
                                 LeftDownPoint = model->LeftDownPoint;
                                 RightUpperPoint = model->RightUpperPoint;
                               });
                               LeftDownPoint = model->LeftDownPoint;
                               RightUpperPoint = model->RightUpperPoint;
                               // Raised after Fire returns, when the model is shown and both
                               // corners are up to date.
                               OnBoundsChanged.Raise(LeftDownPoint, RightUpperPoint);
                             },
                             [model] { model->Close(); }});
    FiguresType* set = _objects.sets[static_cast<std::size_t>(i)];
    // Dimension and colour are read when the action runs, so callers must set both fields before
    // firing.
    _figuresMachine.Add(
        type, {[this, set] { set->Fire(_fireDimension, _fireColor); }, [set] { set->Close(); }});
  }
  for (int i = 0; i < kTypeEnvironmentCount; ++i) {
    Environment* room = _objects.rooms[static_cast<std::size_t>(i)];
    _environmentMachine.Add(static_cast<TypeEnvironment>(i),
                            {[room] { room->Fire(); }, [room] { room->Close(); }});
  }
}

void Customization::SetBoardType(TypeBoard type) {
  _boardMachine.Fire(type);
  if (InCustomization() && _cameraRotate) _cameraRotate->SetDistance(_cameraRotate->distanceMax);
  Twist(FirstMove());
}

void Customization::SetFiguresType(TypeBoard type) {
  Twist(PieceColor::White);
  _fireDimension = Dimension::ThreeD;
  _fireColor = PieceColor::White;
  _figuresMachine.Fire(type);
  CurrentFigure = type;
  _host.ForgetPieceMaterials();
  const PieceColor first = FirstMove();
  Twist(first);
  // Without `ignore`, choosing another set from the same side leaves the camera alone.
  if (InCustomization() && _cameraRotate)
    _cameraRotate->RotateTo(first == PieceColor::Black ? CameraState::White : CameraState::Black);
}

// Leaves CurrentFigure unchanged, so it still names the set chosen through SetFiguresType.
void Customization::SetFigureTypeWith(TypeBoard type, Dimension dimension) {
  _fireDimension = dimension;
  _fireColor = FirstMove();
  _figuresMachine.Fire(type);
}

void Customization::SetEnvironment(TypeEnvironment type, bool isTournament) {
  _environmentMachine.Fire(type);
  if (!isTournament) OnSingleGameRoom.Raise(type);
  if (Environment* room = CurrentRoom()) OnReflectionProbe.Raise(room->reflectionProbe);
  if (InCustomization() && _cameraRotate) {
    // The Custom view keeps the distance set here, while the White and Black views would reset it.
    _cameraRotate->SetDistance(_cameraRotate->distanceMax);
    _cameraRotate->RotateTo(CameraState::Custom, true, false);
  }
  // The first two choices come from loading the saved selections at start; they must not
  // restart the music.
  if (!_firstOpen) {
    _firstOpen = true;
    return;
  }
  if (!_secondOpen) {
    _secondOpen = true;
    return;
  }
  _host.PlayRoomMusic(type);
}

void Customization::SetBoardHeight(float y) {
  platform::Vec3 p = _board.Position();
  p.y = y;
  _board.SetPosition(p);
  // `ignore` is true so that the view is applied again even when the camera is already in that
  // state.
  if (_cameraRotate)
    _cameraRotate->RotateTo(InCustomization() ? CameraState::Custom : CameraState::Precustom, true);
}

BoardType* Customization::CurrentBoard() const {
  // Before the first choice there is no current type to index with, so callers must expect null.
  if (!_boardMachine.HasFired()) return nullptr;
  return _objects.boards[static_cast<std::size_t>(_boardMachine.Current())];
}

Environment* Customization::CurrentRoom() const {
  if (!_environmentMachine.HasFired()) return nullptr;
  return _objects.rooms[static_cast<std::size_t>(_environmentMachine.Current())];
}

std::optional<TypeEnvironment> Customization::CurrentRoomType() const {
  if (!_environmentMachine.HasFired()) return std::nullopt;
  return _environmentMachine.Current();
}

}  // namespace presentation
