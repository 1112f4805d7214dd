// Colliders, cameras and ray casts. A camera turns a screen position (pixels, origin top-left)
// into a world ray; Raycast finds the nearest collider the ray enters. Colliders of inactive
// objects and disabled colliders are skipped.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace platform {

// A half-line; `direction` has unit length.
struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, -1};
  Vec3 At(float distance) const { return origin + direction * distance; }
};

class Collider : public Component {
 public:
  // Distance along `ray` (world units) where it enters this collider, if it does within
  // `maxDistance`. A ray that starts inside the collider does not hit it.
  virtual std::optional<float> Intersect(const Ray& ray, float maxDistance) const = 0;
};

// A box in the object's local space (so it turns and scales with the object).
class BoxCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  Vec3 size{1, 1, 1};
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
};

// A sphere around a local centre; its radius scales with the largest axis of the world scale.
class SphereCollider : public Collider {
 public:
  Vec3 center{0, 0, 0};
  float radius = 0.5f;
  std::optional<float> Intersect(const Ray& ray, float maxDistance) const override;
};

struct RaycastHit {
  SceneObject* object = nullptr;
  Collider* collider = nullptr;
  Vec3 point{0, 0, 0};
  float distance = 0;
};

constexpr std::uint32_t kAllLayers = 0xffffffffu;
constexpr float kInfinity = std::numeric_limits<float>::infinity();

// The nearest hit along `ray`, colliders on objects whose layer bit is in `layerMask` only.
std::optional<RaycastHit> Raycast(const Scene& scene, const Ray& ray, float maxDistance = kInfinity,
                                  std::uint32_t layerMask = kAllLayers);
// Every hit, nearest first.
std::vector<RaycastHit> RaycastAll(const Scene& scene, const Ray& ray,
                                   float maxDistance = kInfinity,
                                   std::uint32_t layerMask = kAllLayers);

// A camera at its object's transform, looking along the object's -Z. The viewport is the
// screen size in pixels it draws to (the window sets it on every resize).
class Camera : public Component {
 public:
  enum class Projection { Perspective, Orthographic };

  Projection projection = Projection::Perspective;
  // Vertical field of view in degrees (perspective).
  float fieldOfView = 60;
  // Half the visible height in world units (orthographic).
  float orthographicSize = 5;
  float nearClip = 0.3f;
  float farClip = 1000;

  void SetViewport(float widthPixels, float heightPixels);
  Vec2 Viewport() const { return _viewport; }
  float Aspect() const { return _viewport.x / _viewport.y; }

  Mat4 ViewMatrix() const;
  // OpenGL clip space (depth -1..1).
  Mat4 ProjectionMatrix() const;
  Mat4 ViewProjectionMatrix() const { return ProjectionMatrix() * ViewMatrix(); }

  // The world ray through a screen position (pixels, origin top-left), starting on the near
  // plane.
  Ray ScreenPointToRay(const Vec2& screen) const;
  // Screen position (pixels, origin top-left) of a world point, and its distance in front of
  // the camera in z; null when the point is behind the camera.
  std::optional<Vec3> WorldToScreenPoint(const Vec3& world) const;

 private:
  Vec2 _viewport{1280, 720};
};

}  // namespace platform
