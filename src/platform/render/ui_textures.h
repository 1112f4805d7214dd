// Pictures the screens show (portraits, flags): PNG/JPEG files turned into GL textures once
// and kept by path until the cache goes. Needs the window's GL context.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

#include "platform/render/gl_handle.h"

namespace platform {

class UiTextures {
 public:
  UiTextures() = default;
  UiTextures(const UiTextures&) = delete;
  UiTextures& operator=(const UiTextures&) = delete;

  // The texture of the file (0 when it cannot be read; that is remembered and logged once).
  std::uintptr_t Get(const std::string& path);

 private:
  // An empty handle for a file that cannot be read.
  std::unordered_map<std::string, GlTexture> _textures;
};

}  // namespace platform
