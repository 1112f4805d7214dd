// Vector, quaternion and matrix vocabulary of the scene, physics and tweens.
// Coordinates are right-handed with +Y up; a camera looks along its local -Z
// (the OpenGL convention), and SceneObject::Forward() is local -Z as well.
// Euler angles are in degrees and applied Z first, then X, then Y, so that a
// yaw around Y turns the whole pitched and rolled frame.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/type_ptr.hpp>

namespace platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Rotation from Euler angles in degrees (Z, then X, then Y).
Quat QuatFromEuler(const Vec3& degrees);
// Euler angles in degrees of a rotation, each in [0, 360); QuatFromEuler of the result gives
// the same rotation.
Vec3 EulerFromQuat(const Quat& rotation);
// Rotation that turns local -Z toward `direction` with local +Y as close to `up` as possible.
Quat LookRotation(const Vec3& direction, const Vec3& up = Vec3(0, 1, 0));
// Translation * rotation * scale.
Mat4 ComposeTransform(const Vec3& position, const Quat& rotation, const Vec3& scale);

}  // namespace platform
