/*
 * Generates triangle meshes from a few numbers or an outline and returns them by value, with no
 * state kept between calls. Boxes and planes are put together from AddQuad; spheres and cylinders
 * only describe a profile and leave the surface to Lathe; Extrude gets its two faces from
 * Triangulate and adds the walls itself. Triangles wind counter-clockwise as seen from the side
 * their normal faces, and vertices are duplicated wherever an edge must look hard. Lathe, Extrude
 * and Triangulate answer too few points with an empty result.
 */
#include "presentation/mesh_builder.h"

#include <cmath>
#include <numbers>

namespace presentation {

using platform::Vertex;

namespace {
constexpr float kPi = std::numbers::pi_v<float>;

// Appends the parallelogram spanned by the edges `u` and `v` from `origin`. Its four vertices are
// its own, so neighbouring quads keep separate normals. The caller need not order `u` and `v`,
// since the sign of their cross product against `normal` picks the index order.
void AddQuad(MeshData& m, const Vec3& origin, const Vec3& u, const Vec3& v, const Vec3& normal,
             float uvU, float uvV) {
  // Indices count from the vertices already present, so this must be read before the pushes.
  const auto base = static_cast<std::uint32_t>(m.vertices.size());
  m.vertices.push_back({origin, normal, {0, 0}});
  m.vertices.push_back({origin + u, normal, {uvU, 0}});
  m.vertices.push_back({origin + u + v, normal, {uvU, uvV}});
  m.vertices.push_back({origin + v, normal, {0, uvV}});
  // Wind counter-clockwise as seen from the side the normal points to.
  if (glm::dot(glm::cross(u, v), normal) >= 0)
    m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
  else
    m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
}
}  // namespace

MeshData Box(const Vec3& size, const Vec3& center, float uvPerUnit) {
  MeshData m;
  const Vec3 h = size * 0.5f;
  // With uvPerUnit 0.5 a side 4 long runs from 0 to 2, two repeats of a tiled texture; with 0 any
  // side runs from 0 to 1.
  auto uv = [&](float len) { return uvPerUnit > 0 ? len * uvPerUnit : 1.0f; };
  const Vec3 c = center;
  // +X, -X
  AddQuad(m, c + Vec3(h.x, -h.y, h.z), Vec3(0, 0, -size.z), Vec3(0, size.y, 0), Vec3(1, 0, 0),
          uv(size.z), uv(size.y));
  AddQuad(m, c + Vec3(-h.x, -h.y, -h.z), Vec3(0, 0, size.z), Vec3(0, size.y, 0), Vec3(-1, 0, 0),
          uv(size.z), uv(size.y));
  // +Y, -Y
  AddQuad(m, c + Vec3(-h.x, h.y, h.z), Vec3(size.x, 0, 0), Vec3(0, 0, -size.z), Vec3(0, 1, 0),
          uv(size.x), uv(size.z));
  AddQuad(m, c + Vec3(-h.x, -h.y, -h.z), Vec3(size.x, 0, 0), Vec3(0, 0, size.z), Vec3(0, -1, 0),
          uv(size.x), uv(size.z));
  // +Z, -Z
  AddQuad(m, c + Vec3(-h.x, -h.y, h.z), Vec3(size.x, 0, 0), Vec3(0, size.y, 0), Vec3(0, 0, 1),
          uv(size.x), uv(size.y));
  AddQuad(m, c + Vec3(h.x, -h.y, -h.z), Vec3(-size.x, 0, 0), Vec3(0, size.y, 0), Vec3(0, 0, -1),
          uv(size.x), uv(size.y));
  return m;
}

// Here `u` is +X and `v` is +Z, whose cross product points down, so AddQuad takes its reversed
// index order to make the plane face up.
MeshData PlaneXZ(float width, float depth, float uvPerUnit) {
  MeshData m;
  const float u = uvPerUnit > 0 ? width * uvPerUnit : 1, v = uvPerUnit > 0 ? depth * uvPerUnit : 1;
  AddQuad(m, Vec3(-width / 2, 0, -depth / 2), Vec3(width, 0, 0), Vec3(0, 0, depth), Vec3(0, 1, 0),
          u, v);
  return m;
}

MeshData PlaneXY(float width, float height) {
  MeshData m;
  AddQuad(m, Vec3(-width / 2, -height / 2, 0), Vec3(width, 0, 0), Vec3(0, height, 0), Vec3(0, 0, 1),
          1, 1);
  // Images have their first row at the top.
  for (auto& v : m.vertices) v.uv.y = 1 - v.uv.y;
  return m;
}

// The profile is a half circle from the bottom pole to the top, the order Lathe expects: 12 rings
// give 13 points, 15 degrees apart. Fewer than 2 rings leave no point off the axis, and 0 would
// divide by zero.
MeshData Sphere(float radius, int rings, int segments) {
  std::vector<Vec2> profile;
  for (int i = 0; i <= rings; ++i) {
    const float a = -kPi / 2 + kPi * static_cast<float>(i) / static_cast<float>(rings);
    profile.push_back(Vec2(std::cos(a) * radius, std::sin(a) * radius));
  }
  // The cosine of a rounded quarter turn is not exactly 0, so the poles are set on the axis by
  // hand to close the surface.
  profile.front().x = 0;
  profile.back().x = 0;
  return Lathe(profile, segments);
}

// Stands on y = 0 and reaches up to `height`, unlike Box, which is centred. The caps are just
// profile segments that run to the axis.
MeshData Cylinder(float radius, float height, int segments, bool caps) {
  std::vector<Vec2> profile;
  if (caps) profile.push_back({0, 0});
  profile.push_back({radius, 0});
  profile.push_back({radius, height});
  if (caps) profile.push_back({0, height});
  std::vector<int> creases;
  // Each point is a crease, so the caps keep straight up and down normals and don't blend with the
  // wall at the rims.
  for (int i = 0; i < static_cast<int>(profile.size()); ++i) creases.push_back(i);
  return Lathe(profile, segments, creases);
}

// Works in three steps: a normal for each profile segment, then a list of rows that decides which
// segments share vertices, then each row spun around Y and joined into strips.
MeshData Lathe(const std::vector<Vec2>& profile, int segments, const std::vector<int>& creases) {
  MeshData m;
  const int n = static_cast<int>(profile.size());
  if (n < 2 || segments < 3) return m;
  auto isCrease = [&](int i) {
    for (int c : creases)
      if (c == i) return true;
    return false;
  };
  // Profile normals in the (r, y) plane: per segment, then averaged at smooth points.
  std::vector<Vec2> segNormal(n - 1);
  for (int i = 0; i + 1 < n; ++i) {
    const Vec2 d = profile[i + 1] - profile[i];
    // Turns the segment's direction a quarter clockwise, which points outward when the profile
    // runs bottom up: a wall going straight up, (0, h), gives (h, 0). A profile listed top down
    // would face inward.
    const Vec2 nrm(d.y, -d.x);
    const float len = glm::length(nrm);
    segNormal[i] = len > 0 ? nrm / len : Vec2(1, 0);
  }
  // Each profile point gets one ring of vertices per adjoining segment at a crease, one shared
  // ring elsewhere; rows are (point, normal, v) triples.
  struct Row {
    Vec2 p;
    Vec2 n;
    float v;
  };
  std::vector<std::pair<int, int>> segRows(n - 1);  // row of the segment's lower and upper end
  std::vector<Row> rows;
  float total = 0;
  std::vector<float> along(n, 0);
  // Texture v follows the length along the profile, not the point index, so unevenly spaced points
  // don't stretch the image.
  for (int i = 1; i < n; ++i) along[i] = along[i - 1] + glm::length(profile[i] - profile[i - 1]);
  // If all points coincide the length is 0; dividing by 1 instead keeps v finite.
  total = along[n - 1] > 0 ? along[n - 1] : 1;
  int prevUpper = -1;
  for (int i = 0; i + 1 < n; ++i) {
    int lower;
    // At a smooth point the segment starts on the row the previous one ended with; a crease starts
    // a new row with this segment's own normal. A capped cylinder's 3 segments thus make 6 rows,
    // where a smooth profile of 4 points makes 4.
    if (i > 0 && !isCrease(i)) {
      lower = prevUpper;
    } else {
      rows.push_back({profile[i], segNormal[i], along[i] / total});
      lower = static_cast<int>(rows.size()) - 1;
    }
    Vec2 upperNormal = segNormal[i];
    if (i + 1 < n - 1 && !isCrease(i + 1)) {
      const Vec2 s = segNormal[i] + segNormal[i + 1];
      // Two segments that double back have opposite normals that sum to zero, which can't be
      // normalized.
      upperNormal = glm::length(s) > 0 ? glm::normalize(s) : segNormal[i];
    }
    rows.push_back({profile[i + 1], upperNormal, along[i + 1] / total});
    const int upper = static_cast<int>(rows.size()) - 1;
    segRows[i] = {lower, upper};
    prevUpper = upper;
  }
  for (const Row& row : rows) {
    // Runs one step past the last segment: the seam is stored twice, with u = 0 and u = 1, or the
    // final strip would squeeze the whole texture backwards.
    for (int s = 0; s <= segments; ++s) {
      const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
      const float c = std::cos(a), sn = std::sin(a);
      platform::Vertex v;
      v.position = Vec3(row.p.x * c, row.p.y, row.p.x * sn);
      v.normal = glm::normalize(Vec3(row.n.x * c, row.n.y, row.n.x * sn));
      v.uv = Vec2(static_cast<float>(s) / static_cast<float>(segments), row.v);
      m.vertices.push_back(v);
    }
  }
  // Vertices per row, seam copy included; with 24 segments row 2 starts at vertex 50.
  const auto stride = static_cast<std::uint32_t>(segments + 1);
  for (const auto& [lower, upper] : segRows) {
    if (profile.empty()) break;
    for (int s = 0; s < segments; ++s) {
      const auto a = static_cast<std::uint32_t>(lower) * stride + s;
      const auto b = static_cast<std::uint32_t>(upper) * stride + s;
      // Seen from outside (+r) with y up, (a, b, a+1) turns counter-clockwise.
      m.indices.insert(m.indices.end(), {a, b, a + 1, a + 1, b, b + 1});
    }
  }
  return m;
}

// Ear clipping: cuts off a convex corner whose triangle holds no other outline point, then starts
// again on the smaller polygon. A simple outline of n points gives n - 2 triangles, so 6 points
// give 4.
std::vector<std::uint32_t> Triangulate(const std::vector<Vec2>& outline) {
  std::vector<std::uint32_t> out;
  const int n = static_cast<int>(outline.size());
  if (n < 3) return out;
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2& a = outline[i];
    const Vec2& b = outline[(i + 1) % n];
    // Shoelace sum, twice the signed area; only its sign is used.
    area += a.x * b.y - b.x * a.y;
  }
  std::vector<int> idx(n);
  // A clockwise outline is walked backwards, so the convexity test below works for either winding
  // while the values still index the caller's outline.
  for (int i = 0; i < n; ++i) idx[i] = area > 0 ? i : n - 1 - i;
  auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  auto inside = [&](const Vec2& p, const Vec2& a, const Vec2& b, const Vec2& c) {
    return cross(a, b, p) >= 0 && cross(b, c, p) >= 0 && cross(c, a, p) >= 0;
  };
  int guard = 0;
  while (idx.size() > 3 && guard++ < 10000) {
    bool clipped = false;
    const int m = static_cast<int>(idx.size());
    for (int i = 0; i < m; ++i) {
      const int ia = idx[(i + m - 1) % m], ib = idx[i], ic = idx[(i + 1) % m];
      const Vec2 &a = outline[ia], &b = outline[ib], &c = outline[ic];
      // Skips reflex corners and nearly straight ones, whose triangle would have no area.
      if (cross(a, b, c) <= 1e-9f) continue;
      bool empty = true;
      for (int k = 0; k < m && empty; ++k) {
        const int ip = idx[k];
        // The ear's own corners lie on its border, which `inside` counts as in, so they would
        // block each ear.
        if (ip == ia || ip == ib || ip == ic) continue;
        if (inside(outline[ip], a, b, c)) empty = false;
      }
      if (!empty) continue;
      out.insert(out.end(), {static_cast<std::uint32_t>(ia), static_cast<std::uint32_t>(ib),
                             static_cast<std::uint32_t>(ic)});
      idx.erase(idx.begin() + i);
      clipped = true;
      break;
    }
    if (!clipped) break;  // degenerate outline: keep what was found
  }
  // After an early stop more than three points remain, and nothing is added for them.
  if (idx.size() == 3)
    out.insert(out.end(), {static_cast<std::uint32_t>(idx[0]), static_cast<std::uint32_t>(idx[1]),
                           static_cast<std::uint32_t>(idx[2])});
  return out;
}

MeshData Extrude(const std::vector<Vec2>& outline, float depth, float taper) {
  MeshData m;
  const int n = static_cast<int>(outline.size());
  if (n < 3) return m;
  float minY = outline[0].y, maxY = outline[0].y;
  for (const Vec2& p : outline) {
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  // With depth 2 and taper 0.25 the half thickness is 1 at the lowest point and 0.75 at the
  // highest. Faces and walls both use it, so their edges meet.
  auto half = [&](const Vec2& p) {
    const float t = maxY > minY ? (p.y - minY) / (maxY - minY) : 0;
    return depth * 0.5f * (1 - taper * t);
  };
  const std::vector<std::uint32_t> tris = Triangulate(outline);
  // Front (+Z) and back (-Z) faces.
  for (int side = 0; side < 2; ++side) {
    const float sign = side == 0 ? 1.0f : -1.0f;
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vec2& p : outline)
      m.vertices.push_back(
          {Vec3(p.x, p.y, sign * half(p)), Vec3(0, 0, sign), Vec2(p.x - minY, p.y - minY)});
    for (std::size_t t = 0; t + 2 < tris.size(); t += 3) {
      if (side == 0)
        m.indices.insert(m.indices.end(), {base + tris[t], base + tris[t + 1], base + tris[t + 2]});
      else
        m.indices.insert(m.indices.end(), {base + tris[t], base + tris[t + 2], base + tris[t + 1]});
    }
  }
  // The bulge tilts the faces: give them normals from the actual triangles.
  if (taper > 0) {
    // Sums the unnormalized cross products, so larger triangles weigh more. This has to run before
    // the walls are added, while the mesh holds only the two faces.
    std::vector<Vec3> acc(m.vertices.size(), Vec3(0));
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
      const Vec3 &a = m.vertices[m.indices[t]].position, &b = m.vertices[m.indices[t + 1]].position,
                 &c = m.vertices[m.indices[t + 2]].position;
      const Vec3 fn = glm::cross(b - a, c - a);
      for (int k = 0; k < 3; ++k) acc[m.indices[t + k]] += fn;
    }
    for (std::size_t i = 0; i < acc.size(); ++i)
      if (glm::length(acc[i]) > 0) m.vertices[i].normal = glm::normalize(acc[i]);
  }
  // Walls, one quad per outline edge, facing outward.
  float area = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2& a = outline[i];
    const Vec2& b = outline[(i + 1) % n];
    area += a.x * b.y - b.x * a.y;
  }
  // For a counter-clockwise outline (d.y, -d.x) points outward: a bottom edge along +X gives (0,
  // -1). Clockwise outlines need the sign turned.
  const float orient = area > 0 ? 1.0f : -1.0f;
  float run = 0;
  for (int i = 0; i < n; ++i) {
    const Vec2& a = outline[i];
    const Vec2& b = outline[(i + 1) % n];
    const Vec2 d = b - a;
    const float len = glm::length(d);
    // A repeated point, such as a closing copy of the first, has no direction to normalize.
    if (len <= 0) continue;
    const Vec3 normal = glm::normalize(Vec3(d.y, -d.x, 0) * orient);
    const auto base = static_cast<std::uint32_t>(m.vertices.size());
    m.vertices.push_back({Vec3(a, half(a)), normal, Vec2(run, 0)});
    m.vertices.push_back({Vec3(b, half(b)), normal, Vec2(run + len, 0)});
    m.vertices.push_back({Vec3(b, -half(b)), normal, Vec2(run + len, depth)});
    m.vertices.push_back({Vec3(a, -half(a)), normal, Vec2(run, depth)});
    run += len;
    // The corner order turns with the outline's winding, so the real face normal is compared with
    // the wanted one to choose the index order.
    const Vec3 faceN = glm::cross(m.vertices[base + 1].position - m.vertices[base].position,
                                  m.vertices[base + 2].position - m.vertices[base].position);
    if (glm::dot(faceN, normal) >= 0)
      m.indices.insert(m.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    else
      m.indices.insert(m.indices.end(), {base, base + 2, base + 1, base, base + 3, base + 2});
  }
  return m;
}

}  // namespace presentation
