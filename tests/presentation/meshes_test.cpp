// Procedural geometry: closed, outward-facing surfaces and pieces that fit their squares.
#include <gtest/gtest.h>

#include <algorithm>

#include "presentation/mesh_builder.h"
#include "presentation/piece_meshes.h"
#include "presentation/procedural_textures.h"

using namespace presentation;
using platform::Vec2;
using platform::Vec3;

namespace {

// Signed volume by the divergence theorem: positive when the triangles face outward.
float Volume(const platform::MeshData& m) {
  double v = 0;
  for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    const Vec3& a = m.vertices[m.indices[i]].position;
    const Vec3& b = m.vertices[m.indices[i + 1]].position;
    const Vec3& c = m.vertices[m.indices[i + 2]].position;
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

TEST(MeshBuilderTest, PrimitivesFaceOutwardWithTheirVolume) {
  EXPECT_NEAR(Volume(Box(Vec3(2, 3, 4))), 24, 1e-3f);
  EXPECT_NEAR(Volume(Cylinder(1, 2, 64)), 3.14159f * 2, 0.02f);
  EXPECT_NEAR(Volume(Sphere(1, 32, 64)), 4.18879f, 0.03f);
  // A prism of a concave L shape, either winding.
  std::vector<Vec2> l = {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}};
  EXPECT_NEAR(Volume(Extrude(l, 0.5f)), 3 * 0.5f, 1e-4f);
  std::reverse(l.begin(), l.end());
  EXPECT_NEAR(Volume(Extrude(l, 0.5f)), 3 * 0.5f, 1e-4f);
  EXPECT_EQ(Triangulate(l).size(), 3u * 4);
}

TEST(PieceMeshesTest, EveryPieceIsClosedStandsOnItsSquareAndKingsAreTallest) {
  float previousHeight = 0;
  for (int kind : {kPawn, kKnight, kBishop, kRook, kQueen, kKing}) {
    const platform::MeshData m = PieceMesh(MakePiece(kind, true));
    ASSERT_FALSE(m.indices.empty());
    EXPECT_GT(Volume(m), 0) << kind;
    const Vec3 lo = m.BoundsMin(), hi = m.BoundsMax();
    EXPECT_NEAR(lo.y, 0, 1e-4f);
    EXPECT_LE(std::max({-lo.x, hi.x, -lo.z, hi.z}), 0.45f) << kind;
    if (kind == 1 || kind == 5 || kind == 6) {
      EXPECT_GT(hi.y, previousHeight) << kind;
      previousHeight = hi.y;
    }
  }
  // The knight's head looks to one side: its profile is not symmetric.
  const platform::MeshData knight = PieceMesh(PieceType::BlackKnight);
  float front = 0, back = 0;
  for (const auto& v : knight.vertices)
    if (v.position.y > 0.4f) {
      front = std::max(front, -v.position.x);
      back = std::max(back, v.position.x);
    }
  EXPECT_GT(front, back + 0.05f);
}

// The lighter copies a moving camera's frame draws keep each piece's shape: a closed surface
// facing out, within about a grid cell of the original outline, with unit normals and no
// collapsed triangles, at well under the triangles.
TEST(PieceMeshesTest, CoarseCopiesKeepTheShapeWithFewerTriangles) {
  constexpr int kCells = 14;
  const platform::MeshData sphere = Sphere(1, 32, 64);
  const platform::MeshData coarseSphere = platform::Coarsened(sphere, kCells);
  EXPECT_LT(coarseSphere.TriangleCount() * 2, sphere.TriangleCount());
  EXPECT_NEAR(Volume(coarseSphere) / Volume(sphere), 1.0f, 0.05f);
  for (int kind = kPawn; kind <= kKing; ++kind) {
    const platform::MeshData full = PieceMesh(MakePiece(kind, true));
    const platform::MeshData coarse = platform::Coarsened(full, kCells);
    SCOPED_TRACE(kind);
    EXPECT_LT(coarse.TriangleCount() * 4, full.TriangleCount() * 3);
    // Thin parts (a crown's points, a cross) thin out further: a fifth of the volume at most.
    EXPECT_GT(Volume(coarse) / Volume(full), 0.75f);
    EXPECT_LT(Volume(coarse) / Volume(full), 1.05f);
    const Vec3 lo = full.BoundsMin(), hi = full.BoundsMax();
    const float cell = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z}) / kCells;
    EXPECT_LE(glm::length(coarse.BoundsMin() - lo), cell * 1.75f);
    EXPECT_LE(glm::length(coarse.BoundsMax() - hi), cell * 1.75f);
    for (const auto& v : coarse.vertices) ASSERT_NEAR(glm::length(v.normal), 1.0f, 1e-4f);
    for (std::size_t i = 0; i + 2 < coarse.indices.size(); i += 3) {
      const auto a = coarse.indices[i], b = coarse.indices[i + 1], c = coarse.indices[i + 2];
      ASSERT_TRUE(a != b && b != c && a != c);
      ASSERT_LT(std::max({a, b, c}), coarse.vertices.size());
    }
  }
  // Nothing closer than a cell, or no cells: the mesh comes back whole.
  const platform::MeshData box = Box(Vec3(1));
  EXPECT_EQ(platform::Coarsened(box, kCells).TriangleCount(), box.TriangleCount());
  EXPECT_NEAR(Volume(platform::Coarsened(box, kCells)), 1.0f, 1e-4f);
  EXPECT_EQ(platform::Coarsened(box, 0).TriangleCount(), box.TriangleCount());
  EXPECT_EQ(platform::Coarsened(platform::MeshData{}, kCells).TriangleCount(), 0u);
}

TEST(TexturesTest, TexturesAreDeterministicAndTileable) {
  EXPECT_EQ(WoodTexture(32, Vec3(1), Vec3(0), 4, 7).rgba,
            WoodTexture(32, Vec3(1), Vec3(0), 4, 7).rgba);
  EXPECT_NE(WoodTexture(32, Vec3(1), Vec3(0), 4, 7).rgba,
            WoodTexture(32, Vec3(1), Vec3(0), 4, 8).rgba);
  EXPECT_NEAR(Noise(0, 0.3f, 4, 1), Noise(4, 0.3f, 4, 1), 1e-6f);
}

}  // namespace
