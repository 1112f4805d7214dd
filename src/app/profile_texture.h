// A GL texture that shows a profile picture (the portrait, a thumbnail, the camera's preview)
// in the interface. Owns its texture; uploads again only when the picture changed.
#pragma once

#include <cstdint>

#include "profile/rgba_image.h"

class ProfileTexture {
 public:
  ProfileTexture() = default;
  ~ProfileTexture();
  ProfileTexture(const ProfileTexture&) = delete;
  ProfileTexture& operator=(const ProfileTexture&) = delete;
  ProfileTexture(ProfileTexture&& other) noexcept;
  ProfileTexture& operator=(ProfileTexture&& other) noexcept;

  // Uploads `image` when `version` differs from the one shown (needs the GL context).
  void Show(const RgbaImage& image, int version);
  // For ImGui::Image: the texture name as an ImTextureID-sized integer; 0 when empty.
  std::uintptr_t Id() const { return _texture; }
  int Width() const { return _width; }
  int Height() const { return _height; }

 private:
  void Release();
  unsigned int _texture = 0;
  int _version = -1;
  int _width = 0;
  int _height = 0;
};
