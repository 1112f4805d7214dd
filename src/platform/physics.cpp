/*
 * Answers ray queries against scene colliders and converts between screen pixels and world space.
 * RaycastAll normalises the ray, filters objects by layer and activity, asks each enabled collider
 * for its entry distance and sorts the hits; Raycast takes the first of them. Camera builds its
 * matrices from the owner's transform on every call, so nothing needs refreshing after a move.
 */
#include "platform/physics.h"

#include <algorithm>
#include <cmath>

namespace platform {

// [SECTION] Colliders

std::optional<float> BoxCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Mat4 world = Owner().WorldMatrix();
  // A box flattened to nothing on some axis cannot be hit (and has no inverse).
  if (std::abs(glm::determinant(world)) < 1e-12f) return std::nullopt;
  const Mat4 inverse = glm::inverse(world);
  // The local ray keeps the world parameter: world point = world * (o + t d) = origin + t dir.
  const Vec3 o = Vec3(inverse * Vec4(ray.origin, 1));
  // The direction has w = 0, so translation leaves it alone. It is not normalised again, as that
  // would change t from world to local units.
  const Vec3 d = Vec3(inverse * Vec4(ray.direction, 0));
  const Vec3 lo = center - size * 0.5f;
  const Vec3 hi = center + size * 0.5f;
  // Each axis narrows the range of t in which the ray is between that axis's two faces. For a unit
  // box at the origin and a ray from z = 5 along -Z, t1 = 5.5 and t2 = 4.5 are swapped, and the
  // entry is 4.5.
  float tmin = -kInfinity;
  float tmax = kInfinity;
  for (int axis = 0; axis < 3; ++axis) {
    // A ray parallel to these faces would divide by zero; it misses unless it already runs between
    // them.
    if (std::abs(d[axis]) < 1e-12f) {
      if (o[axis] < lo[axis] || o[axis] > hi[axis]) return std::nullopt;
      continue;
    }
    float t1 = (lo[axis] - o[axis]) / d[axis];
    float t2 = (hi[axis] - o[axis]) / d[axis];
    if (t1 > t2) std::swap(t1, t2);
    tmin = std::max(tmin, t1);
    tmax = std::min(tmax, t2);
    if (tmin > tmax) return std::nullopt;
  }
  // A negative entry means the ray starts inside the box or has passed it.
  if (tmin < 0 || tmin > maxDistance) return std::nullopt;
  return tmin;
}

std::optional<float> SphereCollider::Intersect(const Ray& ray, float maxDistance) const {
  const Vec3 c = Owner().TransformPoint(center);
  const Vec3 s = Owner().LossyScale();
  const float r = radius * std::max({s.x, s.y, s.z});
  if (r <= 0) return std::nullopt;
  const Vec3 l = ray.origin - c;
  const float b = glm::dot(l, ray.direction);
  const float outside = glm::dot(l, l) - r * r;
  if (outside <= 0) return std::nullopt;
  // With a unit direction the quadratic's leading term is 1. Starting 5 units from the centre of a
  // sphere of radius 0.5 and aiming at it, b = -5, outside = 24.75, disc = 0.25 and t = 4.5.
  const float disc = b * b - outside;
  if (disc < 0) return std::nullopt;
  const float t = -b - std::sqrt(disc);
  if (t < 0 || t > maxDistance) return std::nullopt;
  return t;
}

// [SECTION] Ray casts

std::vector<RaycastHit> RaycastAll(const Scene& scene, const Ray& ray, float maxDistance,
                                   std::uint32_t layerMask) {
  std::vector<RaycastHit> hits;
  const float length = glm::length(ray.direction);
  // Written as a negation so that a NaN length is rejected along with zero.
  if (!(length > 0)) return hits;
  const Ray unit{ray.origin, ray.direction / length};
  scene.ForEachObject([&](SceneObject& object) {
    if (!(layerMask & (1u << object.Layer())) || !object.ActiveInHierarchy()) return;
    for (Collider* collider : object.GetComponents<Collider>()) {
      if (!collider->Enabled()) continue;
      if (auto t = collider->Intersect(unit, maxDistance))
        hits.push_back(RaycastHit{&object, collider, unit.At(*t), *t});
    }
  });
  // Stable, so hits at equal distance stay in the order the scene visited them.
  std::stable_sort(hits.begin(), hits.end(), [](const RaycastHit& a, const RaycastHit& b) {
    return a.distance < b.distance;
  });
  return hits;
}

std::optional<RaycastHit> Raycast(const Scene& scene, const Ray& ray, float maxDistance,
                                  std::uint32_t layerMask) {
  auto hits = RaycastAll(scene, ray, maxDistance, layerMask);
  if (hits.empty()) return std::nullopt;
  return hits.front();
}

// [SECTION] Camera

void Camera::SetViewport(float widthPixels, float heightPixels) {
  // A minimised window reports 0 x 0; keep the last usable size.
  if (widthPixels >= 1 && heightPixels >= 1) _viewport = Vec2(widthPixels, heightPixels);
}

Mat4 Camera::ViewMatrix() const {
  // The owner's scale is left out, so scaling the object does not distort the view.
  return glm::inverse(ComposeTransform(Owner().Position(), Owner().Rotation(), Vec3(1)));
}

Mat4 Camera::ProjectionMatrix() const {
  const float aspect = Aspect();
  if (projection == Projection::Orthographic) {
    const float h = orthographicSize;
    return glm::ortho(-h * aspect, h * aspect, -h, h, nearClip, farClip);
  }
  return glm::perspective(glm::radians(fieldOfView), aspect, nearClip, farClip);
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
  // Pixel y grows downward and NDC y upward, hence the flip: at 1280 x 720, (0, 0) becomes (-1, 1)
  // and (640, 360) becomes (0, 0).
  const Vec2 ndc(2 * screen.x / _viewport.x - 1, 1 - 2 * screen.y / _viewport.y);
  const Mat4 inverse = glm::inverse(ViewProjectionMatrix());
  Vec4 nearPoint = inverse * Vec4(ndc, -1, 1);
  Vec4 farPoint = inverse * Vec4(ndc, 1, 1);
  nearPoint /= nearPoint.w;
  farPoint /= farPoint.w;
  return Ray{Vec3(nearPoint), glm::normalize(Vec3(farPoint - nearPoint))};
}

std::optional<Vec3> Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec4 view = ViewMatrix() * Vec4(world, 1);
  // Tested before the divide: in perspective, w is zero on the camera plane and negative behind
  // it, which would mirror the point.
  if (view.z >= 0) return std::nullopt;
  const Vec4 clip = ProjectionMatrix() * view;
  const Vec3 ndc = Vec3(clip) / clip.w;
  return Vec3((ndc.x + 1) * 0.5f * _viewport.x, (1 - ndc.y) * 0.5f * _viewport.y, -view.z);
}

}  // namespace platform
