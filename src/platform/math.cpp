#include "platform/math.h"

#include <cmath>

namespace platform {

Quat QuatFromEuler(const Vec3& degrees) {
  const Vec3 r = glm::radians(degrees);
  const Quat qx = glm::angleAxis(r.x, Vec3(1, 0, 0));
  const Quat qy = glm::angleAxis(r.y, Vec3(0, 1, 0));
  const Quat qz = glm::angleAxis(r.z, Vec3(0, 0, 1));
  return glm::normalize(qy * qx * qz);
}

namespace {
float Wrap360(float degrees) {
  float d = std::fmod(degrees, 360.0f);
  if (d < 0) d += 360.0f;
  // fmod of a tiny negative value can round to exactly 360.
  return d >= 360.0f ? 0.0f : d;
}
}  // namespace

Vec3 EulerFromQuat(const Quat& rotation) {
  // glm matrices are column-major: m[column][row].
  const glm::mat3 m = glm::mat3_cast(glm::normalize(rotation));
  const float r12 = m[2][1];
  float x, y, z;
  if (std::abs(r12) > 0.99999f) {
    // Looking straight up or down: yaw and roll turn about the same axis, so roll is 0.
    x = r12 < 0 ? glm::half_pi<float>() : -glm::half_pi<float>();
    y = std::atan2(-m[0][2], m[0][0]);
    z = 0;
  } else {
    x = std::asin(-r12);
    y = std::atan2(m[2][0], m[2][2]);
    z = std::atan2(m[0][1], m[1][1]);
  }
  return Vec3(Wrap360(glm::degrees(x)), Wrap360(glm::degrees(y)), Wrap360(glm::degrees(z)));
}

Quat LookRotation(const Vec3& direction, const Vec3& up) {
  const float length = glm::length(direction);
  if (length < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 forward = direction / length;
  Vec3 u = up;
  // quatLookAt needs an up that is not parallel to the view direction.
  if (std::abs(glm::dot(glm::normalize(u), forward)) > 0.9999f)
    u = std::abs(forward.z) < 0.9f ? Vec3(0, 0, 1) : Vec3(1, 0, 0);
  return glm::normalize(glm::quatLookAtRH(forward, u));
}

Mat4 ComposeTransform(const Vec3& position, const Quat& rotation, const Vec3& scale) {
  Mat4 m = glm::mat4_cast(rotation);
  m[0] *= scale.x;
  m[1] *= scale.y;
  m[2] *= scale.z;
  m[3] = Vec4(position, 1);
  return m;
}

}  // namespace platform
