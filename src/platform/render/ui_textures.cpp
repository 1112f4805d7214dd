/*
 * Looks a picture up by its path and, on the first request, decodes the file and uploads it as a
 * GL texture; later requests cost one map lookup.
 */
#include "platform/render/ui_textures.h"

#include <utility>

#include <spdlog/spdlog.h>

#include "platform/render/gl.h"
#include "platform/render/mesh_data.h"

namespace platform {

std::uintptr_t UiTextures::Get(const std::string& path) {
  auto it = _textures.find(path);
  if (it != _textures.end()) return it->second.Get();
  const Result<Image> read = LoadImage(path);
  GlTexture texture;
  if (read && !read->Empty()) {
    const Image& image = *read;
    texture = MakeGlTexture();
    glBindTexture(GL_TEXTURE_2D, texture.Get());
    // One level is uploaded, so the filter must not use mipmaps; GL's default minifying filter
    // would leave the texture incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.At(0, 0));
    glBindTexture(GL_TEXTURE_2D, 0);
  } else {
    spdlog::warn("picture {} cannot be shown: {}", path, read.error());
  }
  // Failures are stored too, as an empty handle, so asking again neither reads the file nor logs.
  return (_textures[path] = std::move(texture)).Get();
}

}  // namespace platform
