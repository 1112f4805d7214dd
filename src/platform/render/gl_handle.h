// GL objects owned by move-only handles: the object is deleted with its handle, and a moved-from
// handle holds none, so no destructor lists names to free by hand. Needs the GL context the
// object was made in, as every GL call does.
#pragma once

#include <utility>

#include "platform/render/gl.h"

namespace platform {

template <class Deleter>
class GlHandle {
 public:
  GlHandle() = default;
  // Takes ownership of `id` (0: none).
  explicit GlHandle(GLuint id) : _id(id) {}
  ~GlHandle() { Reset(); }
  GlHandle(const GlHandle&) = delete;
  GlHandle& operator=(const GlHandle&) = delete;
  GlHandle(GlHandle&& other) noexcept : _id(std::exchange(other._id, 0)) {}
  GlHandle& operator=(GlHandle&& other) noexcept {
    if (this != &other) Reset(std::exchange(other._id, 0));
    return *this;
  }

  GLuint Get() const { return _id; }
  explicit operator bool() const { return _id != 0; }
  // Deletes the object held, then holds `id`.
  void Reset(GLuint id = 0) {
    if (_id) Deleter{}(_id);
    _id = id;
  }

 private:
  GLuint _id = 0;
};

struct GlTextureDeleter {
  void operator()(GLuint id) const { glDeleteTextures(1, &id); }
};
struct GlBufferDeleter {
  void operator()(GLuint id) const { glDeleteBuffers(1, &id); }
};
struct GlVertexArrayDeleter {
  void operator()(GLuint id) const { glDeleteVertexArrays(1, &id); }
};
struct GlProgramDeleter {
  void operator()(GLuint id) const { glDeleteProgram(id); }
};
struct GlShaderDeleter {
  void operator()(GLuint id) const { glDeleteShader(id); }
};

using GlTexture = GlHandle<GlTextureDeleter>;
using GlBuffer = GlHandle<GlBufferDeleter>;
using GlVertexArray = GlHandle<GlVertexArrayDeleter>;
using GlProgram = GlHandle<GlProgramDeleter>;
using GlShader = GlHandle<GlShaderDeleter>;

// A new texture, buffer or vertex array.
inline GlTexture MakeGlTexture() {
  GLuint id = 0;
  glGenTextures(1, &id);
  return GlTexture(id);
}
inline GlBuffer MakeGlBuffer() {
  GLuint id = 0;
  glGenBuffers(1, &id);
  return GlBuffer(id);
}
inline GlVertexArray MakeGlVertexArray() {
  GLuint id = 0;
  glGenVertexArrays(1, &id);
  return GlVertexArray(id);
}

}  // namespace platform
