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
struct GlFramebufferDeleter {
  void operator()(GLuint id) const { glDeleteFramebuffers(1, &id); }
};
struct GlRenderbufferDeleter {
  void operator()(GLuint id) const { glDeleteRenderbuffers(1, &id); }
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
using GlFramebuffer = GlHandle<GlFramebufferDeleter>;
using GlRenderbuffer = GlHandle<GlRenderbufferDeleter>;
using GlProgram = GlHandle<GlProgramDeleter>;
using GlShader = GlHandle<GlShaderDeleter>;

// A new object from one of the glGen* calls.
template <class Handle, class Gen>
Handle MakeGl(Gen gen) {
  GLuint id = 0;
  gen(1, &id);
  return Handle(id);
}
inline GlTexture MakeGlTexture() {
  return MakeGl<GlTexture>(glGenTextures);
}
inline GlBuffer MakeGlBuffer() {
  return MakeGl<GlBuffer>(glGenBuffers);
}
inline GlVertexArray MakeGlVertexArray() {
  return MakeGl<GlVertexArray>(glGenVertexArrays);
}
inline GlFramebuffer MakeGlFramebuffer() {
  return MakeGl<GlFramebuffer>(glGenFramebuffers);
}
inline GlRenderbuffer MakeGlRenderbuffer() {
  return MakeGl<GlRenderbuffer>(glGenRenderbuffers);
}

}  // namespace platform
