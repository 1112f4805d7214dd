// A GL texture that shows a profile picture (the portrait, a thumbnail, the camera's preview)
// in the interface. Owns its texture; uploads again only when the picture changed.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "platform/render/gl_handle.h"
#include "profile/rgba_image.h"

class ProfileTexture {
 public:
  ProfileTexture() = default;

  // Uploads `image` when `version` differs from the one shown (needs the GL context).
  void Show(const RgbaImage& image, int version) {
    Show(image.pixels.data(), image.width, image.height, version);
  }
  void Show(const std::uint8_t* rgba, int width, int height, int version);
  // For ImGui::Image: the texture name as an ImTextureID-sized integer; 0 when empty.
  std::uintptr_t Id() const { return _texture.Get(); }
  int Version() const { return _version; }
  int Width() const { return _width; }
  int Height() const { return _height; }

 private:
  platform::GlTexture _texture;
  int _version = -1;
  int _width = 0;
  int _height = 0;
};

// The pictures of the interface by key ("portrait", "preview", "thumb:<path>"). Thumbnails are
// dropped in bulk once there are many, so browsing folders does not fill the GPU.
class ProfileTextures {
 public:
  std::uintptr_t Get(const std::string& key, int width, int height, const std::uint8_t* rgba,
                     int version);

 private:
  std::map<std::string, ProfileTexture> _textures;
  int _thumbnails = 0;
};
