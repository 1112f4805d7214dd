/*
 * Uploads pictures to GL textures and keeps them by key, skipping the upload while the version
 * number is unchanged. A changed picture therefore needs a new version, even when its size changes
 * too.
 */
#include "app/profile_texture.h"

#include "platform/render/gl.h"

void ProfileTexture::Show(const std::uint8_t* rgba, int width, int height, int version) {
  if (!rgba || width <= 0 || height <= 0) return;
  if (_texture && version == _version) return;
  if (!_texture) _texture = platform::MakeGlTexture();
  glBindTexture(GL_TEXTURE_2D, _texture.Get());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  glBindTexture(GL_TEXTURE_2D, 0);
  _version = version;
  _width = width;
  _height = height;
}

std::uintptr_t ProfileTextures::Get(const std::string& key, int width, int height,
                                    const std::uint8_t* rgba, int version) {
  if (!rgba || width <= 0 || height <= 0) return 0;
  const bool thumbnail = key.starts_with("thumb:");
  // The count rises only for a thumbnail key not yet held. The 301st new one drops the earlier
  // 300, and the count restarts at 1 for the picture about to be added.
  if (thumbnail && !_textures.count(key) && ++_thumbnails > 300) {
    std::erase_if(_textures, [](const auto& e) { return e.first.starts_with("thumb:"); });
    _thumbnails = 1;
  }
  ProfileTexture& t = _textures[key];
  t.Show(rgba, width, height, version);
  return t.Id();
}
