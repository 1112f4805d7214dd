// Geometry and pixels as plain data: what presentation builds and the renderer uploads. No GL
// here, so meshes and textures can be made and checked without a window.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/result.h"
#include "platform/math.h"

namespace platform {

struct Vertex {
  Vec3 position{0, 0, 0};
  Vec3 normal{0, 1, 0};
  Vec2 uv{0, 0};
};

// Triangles (three indices each, counter-clockwise seen from outside).
struct MeshData {
  std::vector<Vertex> vertices;
  std::vector<std::uint32_t> indices;

  // Adds `other` with its positions and normals transformed.
  void Append(const MeshData& other, const Mat4& transform = Mat4(1.0f));
  // Smallest and largest corner of the vertices (zero for an empty mesh).
  Vec3 BoundsMin() const;
  Vec3 BoundsMax() const;
  std::size_t TriangleCount() const { return indices.size() / 3; }
};

// A lighter copy of `mesh` for drawing it small: vertices closer than 1/`cells` of the mesh's
// largest extent (and facing the same way) merge into one, and the triangles they collapse
// go. The outline and the shading keep their shape at a few pixels per cell.
MeshData Coarsened(const MeshData& mesh, int cells);

// Eight bits per channel, RGBA, rows from the top.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;

  Image() = default;
  Image(int w, int h) : width(w), height(h), rgba(static_cast<std::size_t>(w) * h * 4, 0) {}
  bool Empty() const { return width <= 0 || height <= 0; }
  std::uint8_t* At(int x, int y) { return &rgba[(static_cast<std::size_t>(y) * width + x) * 4]; }
  const std::uint8_t* At(int x, int y) const {
    return &rgba[(static_cast<std::size_t>(y) * width + x) * 4];
  }
  // Colour with channels 0..1 (clamped); alpha 1 unless given.
  void Set(int x, int y, const Vec4& color);
  Vec4 Get(int x, int y) const;
  // Blends `color` over the pixel by its alpha.
  void Blend(int x, int y, const Vec4& color);
};

// Writes an image as PNG; an error that names the reason on failure.
Result<Done> SavePng(const Image& image, const std::string& path);
// Reads a PNG (or any format SDL2_image knows) into RGBA; fails with the reason.
Result<Image> LoadImage(const std::string& path);

}  // namespace platform
