/*
 * Builds, simplifies and measures triangle meshes, and edits, loads and saves RGBA images, all in
 * ordinary memory. Append joins meshes under a transform, while Coarsened uses the bounds to lay a
 * grid over a mesh and merges the vertices that share a cell and a facing. Image pixels are bytes
 * with straight alpha; Set, Get and Blend convert them to and from floats, and the PNG functions
 * pass them through SDL surfaces.
 */
#include "platform/render/mesh_data.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <unordered_map>

namespace platform {

// `other` must be a different mesh, since the loops read it while this one grows.
void MeshData::Append(const MeshData& other, const Mat4& transform) {
  // Taken before any vertex is added: with 4 vertices here, index 0 of `other` becomes 4.
  const auto base = static_cast<std::uint32_t>(vertices.size());
  // The inverse transpose keeps normals perpendicular under uneven scaling: stretching x by 2
  // turns (1, 1, 0) into (0.5, 1, 0) before it is normalised.
  const glm::mat3 normalMatrix = glm::transpose(glm::inverse(glm::mat3(transform)));
  vertices.reserve(vertices.size() + other.vertices.size());
  for (const Vertex& v : other.vertices) {
    Vertex t = v;
    t.position = Vec3(transform * Vec4(v.position, 1.0f));
    const Vec3 n = normalMatrix * v.normal;
    const float len = glm::length(n);
    // A normal of no length points up instead of dividing by zero.
    t.normal = len > 0 ? n / len : Vec3(0, 1, 0);
    vertices.push_back(t);
  }
  // A mirroring transform flips the winding; keep the faces pointing out.
  const bool flip = glm::determinant(glm::mat3(transform)) < 0;
  for (std::size_t i = 0; i + 2 < other.indices.size(); i += 3) {
    indices.push_back(base + other.indices[i]);
    indices.push_back(base + other.indices[flip ? i + 2 : i + 1]);
    indices.push_back(base + other.indices[flip ? i + 1 : i + 2]);
  }
}

Vec3 MeshData::BoundsMin() const {
  if (vertices.empty()) return Vec3(0);
  Vec3 m(std::numeric_limits<float>::max());
  for (const Vertex& v : vertices) m = glm::min(m, v.position);
  return m;
}

Vec3 MeshData::BoundsMax() const {
  if (vertices.empty()) return Vec3(0);
  // lowest(), not min(), which is the smallest positive float and would be wrong for a mesh lying
  // wholly below zero.
  Vec3 m(std::numeric_limits<float>::lowest());
  for (const Vertex& v : vertices) m = glm::max(m, v.position);
  return m;
}

// Returns the mesh unchanged when there is nothing to divide: no vertices, no cells or no extent.
MeshData Coarsened(const MeshData& mesh, int cells) {
  if (mesh.vertices.empty() || cells < 1) return mesh;
  const Vec3 lo = mesh.BoundsMin(), hi = mesh.BoundsMax();
  const float extent = std::max({hi.x - lo.x, hi.y - lo.y, hi.z - lo.z});
  if (extent <= 0) return mesh;
  const float cell = extent / static_cast<float>(cells);
  // Surfaces facing apart (the two sides of a thin wall, a crease) stay apart: the key holds
  // the normal's main axis and sign as well as the cell.
  auto key = [&](const Vertex& v) {
    const Vec3 c = glm::floor((v.position - lo) / cell);
    const Vec3 a = glm::abs(v.normal);
    const int axis = a.x >= a.y && a.x >= a.z ? 0 : a.y >= a.z ? 1 : 2;
    // 0 to 5: a normal of (0, -1, 0) has axis 1 and a negative sign, giving 3.
    const int facing = axis * 2 + (v.normal[axis] < 0 ? 1 : 0);
    const auto q = [](float f) { return static_cast<std::uint64_t>(f) & 0xFFFFF; };
    // The facing takes the low 3 bits and z, y and x take 20 bits each above it, so the fields do
    // not overlap.
    return (q(c.x) << 43) | (q(c.y) << 23) | (q(c.z) << 3) | static_cast<std::uint64_t>(facing);
  };
  // Each cluster becomes the one of its vertices nearest its centre: a point of the surface
  // (a centre would sink into a curved one) with its own texture place (an average would
  // smear across a seam), and the cluster's mean normal.
  struct Cluster {
    Vec3 position{0}, normal{0};
    int count = 0;
    std::size_t nearest = 0;
    float distance = std::numeric_limits<float>::max();
  };
  std::unordered_map<std::uint64_t, std::uint32_t> index;
  std::vector<Cluster> clusters;
  std::vector<std::uint32_t> remap(mesh.vertices.size());
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    const Vertex& v = mesh.vertices[i];
    // The number offered is that of the next cluster; it is used only for a new key, and the
    // emplace_back below keeps the two in step.
    auto [it, added] = index.try_emplace(key(v), static_cast<std::uint32_t>(clusters.size()));
    if (added) clusters.emplace_back();
    Cluster& c = clusters[it->second];
    c.position += v.position;
    c.normal += v.normal;
    ++c.count;
    remap[i] = it->second;
  }
  // A second pass, because a cluster's mean position is known only once its vertices are all
  // summed. On equal distances the earlier vertex stays.
  for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
    Cluster& c = clusters[remap[i]];
    const float d =
        glm::length(mesh.vertices[i].position - c.position / static_cast<float>(c.count));
    if (d < c.distance) {
      c.distance = d;
      c.nearest = i;
    }
  }
  MeshData out;
  out.vertices.reserve(clusters.size());
  for (const Cluster& c : clusters) {
    Vertex v = mesh.vertices[c.nearest];
    const float len = glm::length(c.normal);
    // Normals that sum to nearly nothing leave the chosen vertex its own normal.
    if (len > 1e-6f) v.normal = c.normal / len;
    out.vertices.push_back(v);
  }
  for (std::size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const std::uint32_t a = remap[mesh.indices[i]], b = remap[mesh.indices[i + 1]],
                        c = remap[mesh.indices[i + 2]];
    // Two corners in one cluster leave a triangle without area.
    if (a == b || b == c || a == c) continue;
    out.indices.insert(out.indices.end(), {a, b, c});
  }
  return out;
}

namespace {
std::uint8_t ToByte(float v) {
  // Clamped before the cast, then rounded to nearest: 0.5 gives 127.5 + 0.5 = 128.
  return static_cast<std::uint8_t>(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f);
}
}  // namespace

void Image::Set(int x, int y, const Vec4& color) {
  // Pixels outside are ignored, so a shape may run over the edge.
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  std::uint8_t* p = At(x, y);
  p[0] = ToByte(color.r);
  p[1] = ToByte(color.g);
  p[2] = ToByte(color.b);
  p[3] = ToByte(color.a);
}

// Coordinates outside read the nearest edge pixel: x = -3 reads column 0. The image needs at least
// one pixel.
Vec4 Image::Get(int x, int y) const {
  x = std::clamp(x, 0, width - 1);
  y = std::clamp(y, 0, height - 1);
  const std::uint8_t* p = At(x, y);
  return Vec4(p[0], p[1], p[2], p[3]) / 255.0f;
}

void Image::Blend(int x, int y, const Vec4& color) {
  if (x < 0 || y < 0 || x >= width || y >= height) return;
  const Vec4 under = Get(x, y);
  const float a = std::clamp(color.a, 0.0f, 1.0f);
  const float outA = a + under.a * (1 - a);
  // Dividing by outA returns to straight alpha: a colour at alpha 0.5 over a fully transparent
  // pixel keeps its rgb and gets alpha 0.5.
  Vec3 rgb = outA > 0 ? (Vec3(color) * a + Vec3(under) * under.a * (1 - a)) / outA : Vec3(0);
  Set(x, y, Vec4(rgb, outA));
}

Result<Done> SavePng(const Image& image, const std::string& path) {
  using R = Result<Done>;
  if (image.Empty()) return R::Fail("empty image");
  // The surface borrows the image's pixels without copying them, so freeing it leaves them alone.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.rgba.data()), image.width,
                                         image.height, 32, image.width * 4, SDL_PIXELFORMAT_RGBA32);
  if (!surface) return R::Fail(SDL_GetError());
  const int rc = IMG_SavePNG(surface, path.c_str());
  SDL_FreeSurface(surface);
  if (rc != 0) return R::Fail(std::string("cannot write ") + path + ": " + IMG_GetError());
  return R::Ok({});
}

Result<Image> LoadImage(const std::string& path) {
  SDL_Surface* loaded = IMG_Load(path.c_str());
  if (!loaded)
    return Result<Image>::Fail(std::string("cannot read ") + path + ": " + IMG_GetError());
  SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
  // Freed before the result is checked, so the failure path does not leak it.
  SDL_FreeSurface(loaded);
  if (!rgba) return Result<Image>::Fail(SDL_GetError());
  Image image(rgba->w, rgba->h);
  // Row by row, because a surface's pitch may exceed width * 4 while Image rows are packed.
  for (int y = 0; y < rgba->h; ++y)
    std::copy_n(static_cast<const std::uint8_t*>(rgba->pixels) + y * rgba->pitch, rgba->w * 4,
                image.At(0, y));
  SDL_FreeSurface(rgba);
  return Result<Image>::Ok(std::move(image));
}

}  // namespace platform
