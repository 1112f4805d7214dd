// Turns the scene graph into the renderer's input: every visible Renderable on an active
// object becomes a draw item at its world transform; a Camera component becomes a view.
#pragma once

#include <vector>

#include "platform/physics.h"
#include "platform/render/renderer.h"
#include "platform/scene.h"

namespace platform {

// Appends the draw items of `scene` to `out` (inactive subtrees are skipped whole).
void CollectDrawItems(const Scene& scene, std::vector<DrawItem>& out);
// Appends the draw items of one subtree.
void CollectDrawItems(const SceneObject& root, const Mat4& parentWorld, std::vector<DrawItem>& out);
CameraView ViewOf(const Camera& camera);

}  // namespace platform
