// Textures painted in code: wood grain, marble, brushed metal, plastic, and the surfaces of the
// rooms. Deterministic (a fixed seed per call), so screenshots are stable between runs.
#pragma once

#include <cstdint>

#include "platform/render/mesh_data.h"

namespace presentation {

using platform::Image;
using platform::Vec3;

// Smooth value noise in [0, 1], tileable with period `period` in both directions.
float Noise(float x, float y, int period, std::uint32_t seed);
// Fractal sum of `octaves` noise layers in [0, 1].
float Fbm(float x, float y, int octaves, int period, std::uint32_t seed);

// Colours are sRGB, 0..1.
Image WoodTexture(int size, const Vec3& light, const Vec3& dark, float rings, std::uint32_t seed);
Image MarbleTexture(int size, const Vec3& base, const Vec3& vein, std::uint32_t seed);
Image BrushedMetalTexture(int size, const Vec3& base, std::uint32_t seed);
Image PlasticTexture(int size, const Vec3& base, std::uint32_t seed);
// Floor boards running along u; `boards` across the texture.
Image PlanksTexture(int size, const Vec3& light, const Vec3& dark, int boards, std::uint32_t seed);
Image TilesTexture(int size, const Vec3& a, const Vec3& b, int tiles, std::uint32_t seed);
Image CarpetTexture(int size, const Vec3& base, const Vec3& pattern, std::uint32_t seed);
Image StripedWallpaper(int size, const Vec3& a, const Vec3& b, int stripes, std::uint32_t seed);
Image BricksTexture(int size, const Vec3& brick, const Vec3& mortar, std::uint32_t seed);
Image ConcreteTexture(int size, const Vec3& base, std::uint32_t seed);
// Shelves of book spines in many colours.
Image BookshelfTexture(int size, std::uint32_t seed);
// A chalkboard with a few lines of "writing".
Image ChalkboardTexture(int width, int height, std::uint32_t seed);
// A window: sky and far buildings behind a frame of `panes` x `panes`.
Image WindowTexture(int size, const Vec3& sky, const Vec3& frame, int panes, std::uint32_t seed);
// A soft round spot (glows, shadows under props), white with alpha.
Image RadialGlow(int size, float hardness);
// A framed picture of hills and sky.
Image PaintingTexture(int width, int height, std::uint32_t seed);

}  // namespace presentation
