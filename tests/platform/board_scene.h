// A board of 64 unit squares on the XZ plane, as a game lays one out: square 0 is a8 (far
// left from white's side), 63 is h1; white sits at +Z, toward the default camera.
#pragma once

#include <array>
#include <string>

#include "platform/physics.h"
#include "platform/scene.h"

namespace testboard {

inline platform::Vec3 SquareCenter(int square) {
  const int file = square % 8;
  const int row = square / 8;  // 0 = rank 8
  return platform::Vec3(-3.5f + static_cast<float>(file), 0, -3.5f + static_cast<float>(row));
}

inline std::string SquareName(int square) {
  return std::string(1, static_cast<char>('a' + square % 8)) +
         std::string(1, static_cast<char>('8' - square / 8));
}

struct BoardScene {
  platform::Scene scene{"cgBoard"};
  platform::SceneObject* board = nullptr;
  std::array<platform::SceneObject*, 64> squares{};
  platform::SceneObject* cameraObject = nullptr;
  platform::Camera* camera = nullptr;

  BoardScene() {
    board = &scene.CreateObject("Board");
    for (int i = 0; i < 64; ++i) {
      platform::SceneObject& sq = board->CreateChild(SquareName(i));
      sq.SetLocalPosition(SquareCenter(i));
      auto& box = sq.AddComponent<platform::BoxCollider>();
      box.size = platform::Vec3(1, 0.1f, 1);
      box.center = platform::Vec3(0, -0.05f, 0);
      squares[static_cast<std::size_t>(i)] = &sq;
    }
    cameraObject = &scene.CreateObject("Main Camera");
    camera = &cameraObject->AddComponent<platform::Camera>();
    camera->SetViewport(1280, 720);
    UsePlayerView();
  }

  // Behind and above white, as a player looks at the board.
  void UsePlayerView() {
    camera->projection = platform::Camera::Projection::Perspective;
    camera->fieldOfView = 60;
    cameraObject->SetPosition(platform::Vec3(0, 9, 8.5f));
    cameraObject->LookAt(platform::Vec3(0, 0, 0.5f));
  }

  // Straight down with an orthographic projection (the flat board view).
  void UseTopView() {
    camera->projection = platform::Camera::Projection::Orthographic;
    camera->orthographicSize = 4.5f;
    cameraObject->SetPosition(platform::Vec3(0, 20, 0));
    cameraObject->LookAt(platform::Vec3(0, 0, 0), platform::Vec3(0, 0, -1));
  }

  platform::Vec2 ScreenOf(const platform::Vec3& world) const {
    auto p = camera->WorldToScreenPoint(world);
    return p ? platform::Vec2(p->x, p->y) : platform::Vec2(-1, -1);
  }
  platform::Vec2 ScreenOfSquare(int square) const { return ScreenOf(SquareCenter(square)); }
};

}  // namespace testboard
