#include "app/profile_texture.h"

#include <utility>

#include "platform/render/gl.h"

ProfileTexture::~ProfileTexture() {
  Release();
}

ProfileTexture::ProfileTexture(ProfileTexture&& other) noexcept
    : _texture(std::exchange(other._texture, 0)),
      _version(std::exchange(other._version, -1)),
      _width(other._width),
      _height(other._height) {}

ProfileTexture& ProfileTexture::operator=(ProfileTexture&& other) noexcept {
  if (this != &other) {
    Release();
    _texture = std::exchange(other._texture, 0);
    _version = std::exchange(other._version, -1);
    _width = other._width;
    _height = other._height;
  }
  return *this;
}

void ProfileTexture::Release() {
  if (_texture) glDeleteTextures(1, &_texture);
  _texture = 0;
  _version = -1;
}

void ProfileTexture::Show(const RgbaImage& image, int version) {
  if (image.Empty()) return;
  if (_texture && version == _version) return;
  if (!_texture) glGenTextures(1, &_texture);
  glBindTexture(GL_TEXTURE_2D, _texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               image.pixels.data());
  glBindTexture(GL_TEXTURE_2D, 0);
  _version = version;
  _width = image.width;
  _height = image.height;
}
