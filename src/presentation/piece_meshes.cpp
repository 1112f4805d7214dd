/*
 * Builds the six chess pieces and the flat sprite square in code. A piece starts as a profile of
 * Foot plus its own points, which Lathe turns into a solid; parts such as the battlements, the
 * cross and the knight's head are appended afterwards. Crease numbers are positions in the whole
 * profile, counted from 0 with Foot's points first, so adding or removing a point shifts the later
 * ones.
 */
#include "presentation/piece_meshes.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "presentation/mesh_builder.h"
#include "rules/piece_types.h"

namespace presentation {

namespace {

using platform::Mat4;
constexpr float kPi = std::numbers::pi_v<float>;

// The common foot: a wide plinth with a bead and a cove.
std::vector<Vec2> Foot(float r) {
  // Callers count on exactly seven points: their own first point has index 7. Creases 1 and 2 of
  // each piece are the plinth's two outer corners.
  return {{0, 0},
          {r, 0},
          {r, 0.045f},
          {r - 0.02f, 0.065f},
          {r - 0.01f, 0.085f},
          {r - 0.045f, 0.11f},
          {r - 0.09f, 0.135f}};
}

// Appends steps + 1 points, both ends included; 90 degrees is the top of the circle.
void Arc(std::vector<Vec2>& p, Vec2 center, float radius, float fromDeg, float toDeg, int steps) {
  for (int i = 0; i <= steps; ++i) {
    const float a = (fromDeg + (toDeg - fromDeg) * static_cast<float>(i) / steps) * kPi / 180;
    p.push_back(center + Vec2(std::cos(a), std::sin(a)) * radius);
  }
}

std::vector<int> Creases(std::initializer_list<int> c) {
  return c;
}

MeshData Pawn() {
  auto p = Foot(0.30f);
  p.insert(p.end(), {{0.15f, 0.17f},
                     {0.11f, 0.24f},
                     {0.09f, 0.32f},
                     {0.16f, 0.335f},
                     {0.165f, 0.355f},
                     {0.10f, 0.375f}});
  Arc(p, {0, 0.47f}, 0.115f, -55, 90, 10);
  // The cosine of 90 degrees may come out as a tiny non-zero float, while Lathe closes the surface
  // at radius 0.
  p.back().x = 0;
  return Lathe(p, 28, Creases({1, 2, 9, 11, 12}));
}

MeshData Rook() {
  auto p = Foot(0.31f);
  p.insert(p.end(), {{0.19f, 0.17f},
                     {0.17f, 0.26f},
                     {0.16f, 0.48f},
                     {0.21f, 0.52f},
                     {0.22f, 0.62f},
                     {0.15f, 0.62f},
                     {0.15f, 0.585f},
                     {0, 0.585f}});
  MeshData m = Lathe(p, 28, Creases({1, 2, 10, 12, 13, 14}));
  // Crenellations around the rim.
  for (int i = 0; i < 6; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 6;
    Mat4 t = glm::rotate(Mat4(1.0f), a, Vec3(0, 1, 0));
    // Each box spans radius 0.15 to 0.22, the width of the rim, and starts at height 0.6175, just
    // under the rim's 0.62, so no gap shows.
    m.Append(Box(Vec3(0.07f, 0.075f, 0.11f), Vec3(0.185f, 0.655f, 0)), t);
  }
  return m;
}

MeshData Bishop() {
  auto p = Foot(0.30f);
  p.insert(p.end(), {{0.15f, 0.17f},
                     {0.11f, 0.27f},
                     {0.085f, 0.44f},
                     {0.15f, 0.465f},
                     {0.155f, 0.49f},
                     {0.08f, 0.515f}});
  // The mitre: an egg with a pointed top.
  p.insert(p.end(), {{0.11f, 0.56f},
                     {0.125f, 0.62f},
                     {0.115f, 0.68f},
                     {0.085f, 0.735f},
                     {0.04f, 0.775f},
                     {0.025f, 0.785f}});
  Arc(p, {0, 0.815f}, 0.035f, -45, 90, 6);
  p.back().x = 0;
  // Crease 18 is the mitre's last point, where the ball begins, and keeps the two from blending.
  MeshData m = Lathe(p, 28, Creases({1, 2, 9, 11, 18}));
  return m;
}

MeshData Queen() {
  auto p = Foot(0.33f);
  p.insert(p.end(), {{0.17f, 0.18f},
                     {0.12f, 0.30f},
                     {0.09f, 0.52f},
                     {0.17f, 0.55f},
                     {0.175f, 0.575f},
                     {0.10f, 0.60f},
                     {0.12f, 0.68f},
                     {0.18f, 0.80f},
                     {0.15f, 0.80f},
                     {0.10f, 0.785f},
                     {0, 0.80f}});
  MeshData m = Lathe(p, 32, Creases({1, 2, 9, 11, 12, 14, 15}));
  for (int i = 0; i < 8; ++i) {
    const float a = 2 * kPi * static_cast<float>(i) / 8;
    // The beads reach down to 0.785, below the rim's 0.80, so they sit partly sunk in it.
    m.Append(Sphere(0.03f, 6, 8),
             glm::translate(Mat4(1.0f), Vec3(std::cos(a) * 0.17f, 0.815f, std::sin(a) * 0.17f)));
  }
  m.Append(Sphere(0.05f, 8, 12), glm::translate(Mat4(1.0f), Vec3(0, 0.86f, 0)));
  return m;
}

MeshData King() {
  auto p = Foot(0.33f);
  p.insert(p.end(), {{0.17f, 0.18f},
                     {0.125f, 0.31f},
                     {0.095f, 0.56f},
                     {0.18f, 0.59f},
                     {0.185f, 0.615f},
                     {0.11f, 0.64f},
                     {0.13f, 0.72f},
                     {0.17f, 0.80f},
                     {0.16f, 0.83f},
                     {0.06f, 0.86f},
                     {0, 0.865f}});
  MeshData m = Lathe(p, 32, Creases({1, 2, 9, 11, 12, 14, 15}));
  // The upright runs from 0.85 to 1.05; its lower end is sunk in the cap, which peaks at 0.865.
  m.Append(Box(Vec3(0.05f, 0.2f, 0.05f), Vec3(0, 0.95f, 0)));
  m.Append(Box(Vec3(0.15f, 0.05f, 0.05f), Vec3(0, 0.98f, 0)));
  return m;
}

MeshData Knight() {
  auto p = Foot(0.31f);
  p.push_back({0.2f, 0.15f});
  p.push_back({0, 0.15f});
  MeshData m = Lathe(p, 28, Creases({1, 2, 7, 8}));
  // The horse's head and neck in profile (facing -X), rounded by the bulging extrusion.
  const std::vector<Vec2> head = {
      {0.17f, 0.13f},   {0.205f, 0.30f},  {0.19f, 0.45f},   {0.15f, 0.58f},   {0.10f, 0.68f},
      {0.055f, 0.735f}, {0.065f, 0.815f}, {0.015f, 0.765f}, {-0.02f, 0.80f},  {-0.04f, 0.73f},
      {-0.12f, 0.665f}, {-0.20f, 0.585f}, {-0.265f, 0.51f}, {-0.30f, 0.455f}, {-0.295f, 0.41f},
      {-0.25f, 0.385f}, {-0.20f, 0.39f},  {-0.14f, 0.42f},  {-0.085f, 0.40f}, {-0.06f, 0.33f},
      {-0.12f, 0.24f},  {-0.17f, 0.13f}};
  // The outline starts at 0.13, below the base's flat top at 0.15, so the neck is sunk in. The
  // half thickness shrinks from 0.12 to 0.12 x (1 - 0.35) = 0.078 at the top.
  m.Append(Extrude(head, 0.24f, 0.35f));
  // A mane ridge along the back of the neck.
  const std::vector<Vec2> mane = {{0.21f, 0.28f}, {0.235f, 0.40f}, {0.20f, 0.55f}, {0.13f, 0.67f},
                                  {0.11f, 0.64f}, {0.17f, 0.53f},  {0.19f, 0.42f}, {0.18f, 0.30f}};
  m.Append(Extrude(mane, 0.09f, 0.2f));
  // Eyes.
  for (float z : {0.085f, -0.085f})
    m.Append(Sphere(0.022f, 5, 8), glm::translate(Mat4(1.0f), Vec3(-0.13f, 0.62f, z)));
  return m;
}

}  // namespace

MeshData PieceMesh(PieceType piece) {
  switch (KindOf(piece)) {
    case kRook:
      return Rook();
    case kKnight:
      return Knight();
    case kBishop:
      return Bishop();
    case kQueen:
      return Queen();
    case kKing:
      return King();
    // Pawns come here, and so does a value that matches no other case, so the caller gets a mesh
    // either way.
    default:
      return Pawn();
  }
}

MeshData SpriteQuad(float size) {
  // PlaneXZ takes no height, so the lift is written into the vertices.
  MeshData m = PlaneXZ(size, size);
  // Just above the squares, so the depth test keeps it over them.
  for (auto& v : m.vertices) v.position.y = 0.03f;
  return m;
}

}  // namespace presentation
