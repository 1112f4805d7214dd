// Procedural geometry: primitives, lathed profiles and extruded outlines, built as MeshData.
#pragma once

#include <vector>

#include "platform/render/mesh_data.h"

namespace presentation {

using platform::MeshData;
using platform::Vec2;
using platform::Vec3;

// An axis-aligned box centred on `center`; texture coordinates span each face (times
// `uvPerUnit` when > 0, so tiled materials keep their scale).
MeshData Box(const Vec3& size, const Vec3& center = Vec3(0), float uvPerUnit = 0);
// A flat rectangle in the XZ plane facing +Y (u along +X, v along +Z).
MeshData PlaneXZ(float width, float depth, float uvPerUnit = 0);
// A rectangle in the XY plane facing +Z.
MeshData PlaneXY(float width, float height);
MeshData Sphere(float radius, int rings = 12, int segments = 16);
MeshData Cylinder(float radius, float height, int segments = 24, bool caps = true);
// A surface of revolution around +Y from a profile of (radius, height) points listed from the
// bottom up; a point with radius 0 closes the surface there. Normals are smooth along the
// profile except at points marked in `creases` (indices into `profile`).
MeshData Lathe(const std::vector<Vec2>& profile, int segments,
               const std::vector<int>& creases = {});
// A prism from a simple polygon outline in the XY plane (any winding), `depth` thick along Z
// and centred on z = 0, with the front and back faces triangulated by ear clipping. With
// `taper` > 0 the faces bulge: the half thickness shrinks toward the outline's top by that
// fraction, which rounds the shape without more geometry.
MeshData Extrude(const std::vector<Vec2>& outline, float depth, float taper = 0);
// Triangulates a simple polygon (indices into `outline`, counter-clockwise triangles).
std::vector<std::uint32_t> Triangulate(const std::vector<Vec2>& outline);

}  // namespace presentation
