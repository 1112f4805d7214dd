// The customisation controller: the choices of board model, piece set and room reach the scene
// through three machines that show one element and hide the others. It hands the board's extent
// to the game session, points the camera, and keeps the room of single games apart from the
// rooms of tournaments.
#pragma once

#include <array>
#include <functional>
#include <map>

#include "platform/event.h"

#include "presentation/camera_rotate.h"
#include "presentation/customization_types.h"
#include "presentation/standard_assets.h"

namespace presentation {

// Shows one element of a kind and hides all the others (others first, so elements that share
// scene objects end up showing the chosen one).
template <class Kind>
class CustomizationMachine {
 public:
  struct Element {
    std::function<void()> fire;
    std::function<void()> close;
  };
  void Add(Kind kind, Element element) { _elements[kind] = std::move(element); }
  void Fire(Kind kind) {
    for (auto& [k, e] : _elements)
      if (k != kind && e.close) e.close();
    auto it = _elements.find(kind);
    if (it != _elements.end() && it->second.fire) it->second.fire();
    _current = kind;
    _fired = true;
  }
  bool HasFired() const { return _fired; }
  Kind Current() const { return _current; }

 private:
  std::map<Kind, Element> _elements;
  Kind _current{};
  bool _fired = false;
};

// What the controller needs from the game session, the menu and the music.
class ICustomizationHost {
 public:
  virtual ~ICustomizationHost() = default;
  // The side the board is shown for.
  virtual PieceColor FirstMoveColor() const = 0;
  // Turns the session's pieces to show `color` first (not stored as the player's choice).
  virtual void TwistColorTo(PieceColor color) = 0;
  // Clears the session's cached-material flag.
  virtual void ForgetPieceMaterials() = 0;
  // The customisation screen is open.
  virtual bool InCustomization() const = 0;
  virtual void PlayRoomMusic(TypeEnvironment room) = 0;
};

class Customization {
 public:
  // `host` outlives the controller.
  Customization(CustomizationObjects objects, platform::SceneObject& board, CameraRotate* camera,
                ICustomizationHost& host);

  // A room chosen for single games (the menu keeps it); the scene's reflection probe of the
  // room shown; the board's extent after a board model is shown.
  platform::Event<TypeEnvironment> OnSingleGameRoom;
  platform::Event<const ReflectionProbe&> OnReflectionProbe;
  platform::Event<const platform::Vec3& /*leftDown*/, const platform::Vec3& /*rightUpper*/>
      OnBoundsChanged;

  TypeBoard CurrentFigure = TypeBoard::Glass;
  platform::Vec3 RightUpperPoint{0, 0, 0};
  platform::Vec3 LeftDownPoint{0, 0, 0};

  void SetGlassBoard() { SetBoardType(TypeBoard::Glass); }
  void SetMetalBoard() { SetBoardType(TypeBoard::Metal); }
  void SetWoodBoard() { SetBoardType(TypeBoard::Wood); }
  void SetSecondWoodBoard() { SetBoardType(TypeBoard::SecondWood); }
  void SetPlasticBoard() { SetBoardType(TypeBoard::Plastic); }
  void SetGlassFigures() { SetFiguresType(TypeBoard::Glass); }
  void SetMetalFigures() { SetFiguresType(TypeBoard::Metal); }
  void SetWoodFigures() { SetFiguresType(TypeBoard::Wood); }
  void SetSecondWoodFigures() { SetFiguresType(TypeBoard::SecondWood); }
  void SetPlasticFigures() { SetFiguresType(TypeBoard::Plastic); }
  void SetRoomEnvironment() { SetEnvironment(TypeEnvironment::Room, false); }
  void SetLibraryEnvironment() { SetEnvironment(TypeEnvironment::Library, false); }
  void SetSecondLibraryEnvironment(bool isTournament = false) {
    SetEnvironment(TypeEnvironment::SecondLibrary, isTournament);
  }
  void SetOfficeEnvironment() { SetEnvironment(TypeEnvironment::Office, false); }
  void SetLoftOfficeEnvironment() { SetEnvironment(TypeEnvironment::LoftOffice, false); }
  void SetCaffeEnvironment(bool isTournament = false) {
    SetEnvironment(TypeEnvironment::Caffe, isTournament);
  }
  void SetConcertHallEnvironment(bool isTournament = false) {
    SetEnvironment(TypeEnvironment::ConcertHall, isTournament);
  }
  void SetClassRoomEnvironment(bool isTournament = false) {
    SetEnvironment(TypeEnvironment::ClassRoom, isTournament);
  }
  void SetConferenceHallEnvironment(bool isTournament = false) {
    SetEnvironment(TypeEnvironment::ConferenceHall, isTournament);
  }

  void SetBoardType(TypeBoard type);
  void SetFiguresType(TypeBoard type);
  void SetEnvironment(TypeEnvironment type, bool isTournament);
  void SetFigureTypeWith(TypeBoard type, Dimension dimension);
  void SetBoardHeight(float y);

  // The shown board model (null before the first choice) and room.
  BoardType* CurrentBoard() const;
  Environment* CurrentRoom() const;
  std::optional<TypeEnvironment> CurrentRoomType() const;
  const CustomizationObjects& Objects() const { return _objects; }

 private:
  PieceColor FirstMove() const { return _host.FirstMoveColor(); }
  void Twist(PieceColor color) { _host.TwistColorTo(color); }
  bool InCustomization() const { return _host.InCustomization(); }

  CustomizationObjects _objects;
  platform::SceneObject& _board;
  CameraRotate* _cameraRotate;
  ICustomizationHost& _host;
  CustomizationMachine<TypeBoard> _boardMachine;
  CustomizationMachine<TypeBoard> _figuresMachine;
  CustomizationMachine<TypeEnvironment> _environmentMachine;
  // Dimension and colour of the next piece-set fire.
  Dimension _fireDimension = Dimension::ThreeD;
  PieceColor _fireColor = PieceColor::White;
  bool _firstOpen = false;
  bool _secondOpen = false;
};

}  // namespace presentation
