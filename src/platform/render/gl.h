// The GL entry points. The code sticks to what OpenGL ES 3.0 offers (a desktop 3.3 core
// context runs it unchanged), so the same renderer can target a GLES build.
#pragma once

#ifdef __EMSCRIPTEN__
// The browser: WebGL 2, which is OpenGL ES 3.0.
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/gl.h>
#include <GL/glext.h>
#endif
