// The nine rooms the board can stand in. Each is a scene object tree (floor, walls, a table
// under the board, props) with its own light and sky, built in code.
#pragma once

#include <functional>

#include "platform/render/renderer.h"
#include "platform/scene.h"
#include "presentation/asset_catalog.h"
#include "presentation/customization_types.h"

namespace presentation {

// The colours the room gives reflective surfaces.
struct ReflectionProbe {
  platform::Vec3 top{0.3f, 0.3f, 0.3f};
  platform::Vec3 horizon{0.4f, 0.35f, 0.3f};
};

class Environment : public platform::Component {
 public:
  TypeEnvironment Type = TypeEnvironment::Room;
  // The room's sky and light.
  platform::Lighting HDR;
  ReflectionProbe reflectionProbe;
  // Where Fire puts the sky: the scene's sky (the renderer's lighting).
  std::function<void(const platform::Lighting&)> skySink;
  // Builds the room's content; run once, at the first Fire (rooms nobody visits cost nothing).
  std::function<void(Environment&)> builder;

  // Shows the room, makes its sky the scene's, calls `callback` with the room's object and
  // returns it.
  platform::SceneObject& Fire(const std::function<void(platform::SceneObject&)>& callback = {});
  void Close();
};

// Heights shared by the rooms: the board's top is y = 0 and it stands on a table.
inline constexpr float kTableTop = -0.36f;
inline constexpr float kFloor = -14.0f;

// Builds the room's objects under `root` (registering its meshes and materials in `catalog`)
// and returns its light.
platform::Lighting BuildRoom(TypeEnvironment type, AssetCatalog& catalog, platform::Scene& scene,
                             platform::SceneObject& root);

}  // namespace presentation
