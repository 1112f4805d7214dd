/*
 * Keeps one GL texture name per path, loading on first request, with 0 marking a picture that
 * failed to load.
 */
#include "platform/render/ui_textures.h"

#include <spdlog/spdlog.h>

#include "platform/render/gl.h"
#include "platform/render/mesh_data.h"

namespace platform {

UiTextures::~UiTextures() {
  for (auto& [path, id] : _textures)
    if (id) glDeleteTextures(1, &id);
}

std::uintptr_t UiTextures::Get(const std::string& path) {
  auto it = _textures.find(path);
  // A stored 0 returns here too, so a failed file is not read again until Forget drops its entry.
  if (it != _textures.end()) return it->second;
  std::string error;
  Image image = LoadImage(path, error);
  unsigned id = 0;
  if (!image.Empty()) {
    glGenTextures(1, &id);
    glBindTexture(GL_TEXTURE_2D, id);
    // Only level 0 is uploaded, while GL's default minifying filter expects mipmaps; without this
    // the texture would be incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 image.At(0, 0));
    glBindTexture(GL_TEXTURE_2D, 0);
  } else {
    spdlog::warn("picture {} cannot be shown: {}", path, error);
  }
  _textures[path] = id;
  return id;
}

void UiTextures::Forget(const std::string& path) {
  auto it = _textures.find(path);
  if (it == _textures.end()) return;
  if (it->second) glDeleteTextures(1, &it->second);
  // With the entry gone, the next Get reads the file again.
  _textures.erase(it);
}

}  // namespace platform
