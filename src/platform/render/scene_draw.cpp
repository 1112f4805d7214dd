/*
 * Walks the object tree depth first, multiplying matrices on the way down, so a parent's items
 * precede its children's and siblings follow index order.
 */
#include "platform/render/scene_draw.h"

namespace platform {

void CollectDrawItems(const SceneObject& object, const Mat4& parentWorld,
                      std::vector<DrawItem>& out) {
  if (!object.ActiveSelf() || object.IsDestroyed()) return;
  const Mat4 world = parentWorld * object.LocalMatrix();
  object.ForEachComponent([&](Component& c) {
    auto* r = dynamic_cast<Renderable*>(&c);
    // A hidden or disabled Renderable drops only its own item; the object's children are still
    // visited.
    if (!r || !r->Enabled() || !r->visible) return;
    out.push_back({r->meshId, r->materialId, world, r->color, r->sortingOrder, r->castShadows});
  });
  for (std::size_t i = 0; i < object.ChildCount(); ++i)
    CollectDrawItems(*object.Child(i), world, out);
}

void CollectDrawItems(const Scene& scene, std::vector<DrawItem>& out) {
  // Roots start from the identity, so a root's local matrix is its world matrix.
  for (std::size_t i = 0; i < scene.RootCount(); ++i)
    CollectDrawItems(*scene.Root(i), Mat4(1.0f), out);
}

CameraView ViewOf(const Camera& camera) {
  CameraView view;
  view.view = camera.ViewMatrix();
  view.projection = camera.ProjectionMatrix();
  view.position = camera.Owner().Position();
  return view;
}

}  // namespace platform
