#include "platform/render/renderer.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstring>

#include "platform/render/gl.h"
#include "platform/render/gl_handle.h"

namespace platform {

// [SECTION] shaders
namespace {

// Every shader is written once in GLSL ES 3.00 terms; desktop GL gets the 3.30 header.
#ifdef __EMSCRIPTEN__
constexpr const char* kDesktopHeader = "#version 300 es\n";
#else
constexpr const char* kDesktopHeader = "#version 330 core\n";
#endif

// The attribute locations must match the ones Buffers::Upload sets. The normal keeps whatever
// length the model matrix gives it, so the fragment shader normalises it. vShadow is the same
// point in the light's clip space, ready to be compared with the depths the shadow pass wrote.
constexpr const char* kLitVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUv;
uniform mat4 uModel;
uniform mat4 uViewProj;
uniform mat4 uLightViewProj;
uniform vec2 uUvScale;
out vec3 vWorld;
out vec3 vNormal;
out vec2 vUv;
out vec4 vShadow;
void main() {
  vec4 world = uModel * vec4(aPosition, 1.0);
  vWorld = world.xyz;
  vNormal = mat3(uModel) * aNormal;
  vUv = aUv * uUvScale;
  vShadow = uLightViewProj * world;
  gl_Position = uViewProj * world;
}
)";

// Light is summed in linear space, then tone mapped and gamma-encoded here, because the targets
// are plain RGBA8. Roughness becomes a highlight exponent: 0.5 gives 2 / 0.0625 - 2 = 30, while
// 1.0 gives 0 and is raised to 2. Points outside the shadow map count as lit. A point light fades
// with the square of what is left of its range, held in w: halfway out it has 0.5 * 0.5 = 0.25 of
// its strength. The slope-dependent bias keeps a surface from shadowing itself.
constexpr const char* kLitFragment = R"(
precision highp float;
precision highp sampler2DShadow;
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vShadow;
out vec4 fragColor;
uniform vec4 uColor;
uniform sampler2D uAlbedo;
uniform sampler2DShadow uShadowMap;
uniform float uMetallic;
uniform float uRoughness;
uniform float uRim;
uniform vec3 uEmissive;
uniform float uUnlit;
uniform float uShadowOn;
uniform float uTransparent;
uniform vec3 uCameraPos;
uniform vec3 uKeyDir;
uniform vec3 uKeyColor;
uniform vec3 uFillDir;
uniform vec3 uFillColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
uniform vec3 uEnvTop;
uniform vec3 uEnvHorizon;
uniform vec4 uPointPos[4];
uniform vec3 uPointColor[4];
uniform int uPointCount;
uniform float uExposure;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uShadowTexel;

vec3 ToneMap(vec3 c) {
  c *= uExposure;
  // A filmic curve keeps metal highlights from clipping to white.
  c = (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);
  return pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2));
}

float Shadow(vec3 n) {
  if (uShadowOn < 0.5) return 1.0;
  vec3 p = vShadow.xyz / vShadow.w * 0.5 + 0.5;
  if (p.x <= 0.0 || p.x >= 1.0 || p.y <= 0.0 || p.y >= 1.0 || p.z >= 1.0) return 1.0;
  float bias = 0.0015 + 0.002 * (1.0 - clamp(dot(n, uKeyDir), 0.0, 1.0));
  float d = p.z - bias;
  float t = uShadowTexel * 1.5;
#ifdef COARSE
  // A frame drawn at a fraction of the size: two of the four taps, across the diagonal.
  float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), d));
  s += texture(uShadowMap, vec3(p.xy + vec2(t, t), d));
  return s * 0.5;
#else
  float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), d));
  s += texture(uShadowMap, vec3(p.xy + vec2(t, -t), d));
  s += texture(uShadowMap, vec3(p.xy + vec2(-t, t), d));
  s += texture(uShadowMap, vec3(p.xy + vec2(t, t), d));
  return s * 0.25;
#endif
}

vec3 Specular(vec3 n, vec3 v, vec3 l, vec3 f0, float shininess, vec3 light) {
  vec3 h = normalize(l + v);
  float nh = max(dot(n, h), 0.0);
  float nl = max(dot(n, l), 0.0);
  return f0 * light * nl * pow(nh, shininess) * (shininess + 8.0) / 25.0;
}

void main() {
  vec4 albedo = texture(uAlbedo, vUv) * uColor;
  if (uUnlit > 0.5) {
    fragColor = vec4(pow(clamp(albedo.rgb + uEmissive, 0.0, 1.0), vec3(1.0 / 2.2)), albedo.a);
    return;
  }
  vec3 n = normalize(vNormal);
  vec3 v = normalize(uCameraPos - vWorld);
  if (dot(n, v) < 0.0 && uTransparent > 0.5) n = -n;
  float rough = clamp(uRoughness, 0.04, 1.0);
  float shininess = clamp(2.0 / (rough * rough * rough * rough) - 2.0, 2.0, 2048.0);
  vec3 f0 = mix(vec3(0.04), albedo.rgb, uMetallic);
  vec3 diffuse = albedo.rgb * (1.0 - uMetallic);
  float nv = clamp(dot(n, v), 0.0, 1.0);
  // Whole powers as products: a software rasteriser's pow is a logarithm and an exponential.
  float grazing = 1.0 - nv;
  float grazing2 = grazing * grazing;
  vec3 fresnel = f0 + (1.0 - f0) * (grazing2 * grazing2 * grazing) * (1.0 - rough);

  float shadow = Shadow(n);
  vec3 color = vec3(0.0);
  float keyNl = max(dot(n, uKeyDir), 0.0);
  color += diffuse * uKeyColor * keyNl * shadow;
  color += Specular(n, v, uKeyDir, f0, shininess, uKeyColor) * shadow;
  color += diffuse * uFillColor * max(dot(n, uFillDir), 0.0);
  for (int i = 0; i < 4; ++i) {
    if (i >= uPointCount) break;
    vec3 d = uPointPos[i].xyz - vWorld;
    float dist = length(d);
    vec3 l = d / max(dist, 0.0001);
    float fall = clamp(1.0 - dist / uPointPos[i].w, 0.0, 1.0);
    vec3 light = uPointColor[i] * fall * fall;
    color += diffuse * light * max(dot(n, l), 0.0);
    color += Specular(n, v, l, f0, shininess, light);
  }
  // Ambient from a hemisphere, and the room's colours as the reflected environment.
  vec3 ambient = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  color += diffuse * ambient * mix(0.6, 1.0, shadow);
  vec3 r = reflect(-v, n);
  // Above the horizon the room's sky colours, below it the darker floor: metals read by that contrast.
  vec3 env = r.y >= 0.0 ? mix(uEnvHorizon, uEnvTop, r.y)
                        : mix(uEnvHorizon, uAmbientGround, clamp(-r.y * 2.5, 0.0, 1.0));
  env *= 1.2 + 0.5 * uMetallic;
  // See-through surfaces reflect by their own opacity (dark glass stays dark).
  color += env * fresnel * mix(1.0, 0.35, rough) * mix(1.0, albedo.a, uTransparent);
  float rim = grazing2 * grazing * uRim;
  color += (uEnvHorizon + uKeyColor * 0.25) * rim;
  color += uEmissive;
  float alpha = albedo.a;
  if (uTransparent > 0.5) alpha = clamp(alpha + rim * 0.6 + (fresnel.r - f0.r) * 0.5, 0.0, 1.0);
  if (uFogDensity > 0.0) {
    float fog = 1.0 - exp(-uFogDensity * length(uCameraPos - vWorld));
    color = mix(color, uFogColor, fog);
  }
  fragColor = vec4(ToneMap(color), alpha);
}
)";

// The position goes through the same matrices as vShadow in the lit shader; if the two products
// differed, shadows would come loose from their casters.
constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

// The colour goes nowhere, since the shadow framebuffer has no draw buffer; the depth written by
// the fixed pipeline is the result.
constexpr const char* kDepthFragment = R"(
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

// One triangle made from gl_VertexID covers the screen without a vertex buffer: ids 0, 1 and 2
// give (-1, -1), (3, -1) and (-1, 3). Depth 1 puts it on the far plane, behind all that is already
// drawn.
constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The view direction is the difference between the pixel's points on the far and near planes, so
// the camera position isn't needed. The tone curve and gamma repeat ToneMap of the lit shader and
// have to change together with it, or sky and objects would answer differently to the exposure.
constexpr const char* kSkyFragment = R"(
precision highp float;
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uBottom;
uniform vec3 uSunDir;
uniform vec3 uSunColor;
uniform float uExposure;
void main() {
  vec4 far = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec4 near = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec3 dir = normalize(far.xyz / far.w - near.xyz / near.w);
  float y = dir.y;
  vec3 c = y > 0.0 ? mix(uHorizon, uTop, pow(y, 0.6)) : mix(uHorizon, uBottom, pow(-y, 0.4));
  c += uSunColor * 0.08 * pow(max(dot(dir, uSunDir), 0.0), 24.0);
  c *= uExposure;
  c = (c * (2.51 * c + 0.03)) / (c * (2.43 * c + 0.59) + 0.14);
  fragColor = vec4(pow(clamp(c, 0.0, 1.0), vec3(1.0 / 2.2)), 1.0);
}
)";

// A compiled shader, or why it did not compile.
Result<GlShader> Compile(GLenum type, const char* defines, const char* body) {
  const char* sources[3] = {kDesktopHeader, defines, body};
  GlShader shader(glCreateShader(type));
  glShaderSource(shader.Get(), 3, sources, nullptr);
  glCompileShader(shader.Get());
  GLint ok = 0;
  glGetShaderiv(shader.Get(), GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader.Get(), sizeof log, nullptr, log);
    return Result<GlShader>::Fail(std::string("shader compile failed: ") + log);
  }
  return Result<GlShader>::Ok(std::move(shader));
}

}  // namespace

struct Renderer::Program {
  GlProgram id;
  std::map<std::string, GLint, std::less<>> locations;

  Result<Done> Build(const char* vertex, const char* fragment, const char* defines = "") {
    // The shaders go with their handles once linked (or when one fails).
    const Result<GlShader> vs = Compile(GL_VERTEX_SHADER, defines, vertex);
    if (!vs) return Result<Done>::Fail(vs.error());
    const Result<GlShader> fs = Compile(GL_FRAGMENT_SHADER, defines, fragment);
    if (!fs) return Result<Done>::Fail(fs.error());
    id.Reset(glCreateProgram());
    glAttachShader(id.Get(), vs->Get());
    glAttachShader(id.Get(), fs->Get());
    glLinkProgram(id.Get());
    GLint ok = 0;
    glGetProgramiv(id.Get(), GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(id.Get(), sizeof log, nullptr, log);
      return Result<Done>::Fail(std::string("shader link failed: ") + log);
    }
    return Result<Done>::Ok({});
  }
  GLint Loc(std::string_view name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint loc = glGetUniformLocation(id.Get(), std::string(name).c_str());
    locations.emplace(std::string(name), loc);
    return loc;
  }
  void Set(std::string_view name, float v) { glUniform1f(Loc(name), v); }
  void Set(std::string_view name, int v) { glUniform1i(Loc(name), v); }
  void Set(std::string_view name, const Vec2& v) { glUniform2fv(Loc(name), 1, &v.x); }
  void Set(std::string_view name, const Vec3& v) { glUniform3fv(Loc(name), 1, &v.x); }
  void Set(std::string_view name, const Vec4& v) { glUniform4fv(Loc(name), 1, &v.x); }
  void Set(std::string_view name, const Mat4& m) {
    glUniformMatrix4fv(Loc(name), 1, GL_FALSE, glm::value_ptr(m));
  }
};

struct Renderer::GpuMesh {
  struct Buffers {
    GlVertexArray vao;
    GlBuffer vbo, ibo;
    GLsizei indexCount = 0;

    void Upload(const MeshData& mesh);
  };
  Buffers full;
  // A lighter copy for coarse frames, where a dense mesh's triangles shrink below a pixel and
  // a software rasteriser pays for each; the full one when the mesh is light already.
  Buffers coarse;
  // Kept on the processor's side for GetMeshData; drawing uses the buffers.
  MeshData data;
  // Middle of the bounds, which Render moves by the model matrix to sort items by distance.
  Vec3 center{0};
  Vec3 boundsMin{0}, boundsMax{0};

  const Buffers& For(bool coarseFrame) const { return coarseFrame && coarse.vao ? coarse : full; }
};

void Renderer::GpuMesh::Buffers::Upload(const MeshData& mesh) {
  indexCount = static_cast<GLsizei>(mesh.indices.size());
  vao = MakeGlVertexArray();
  glBindVertexArray(vao.Get());
  vbo = MakeGlBuffer();
  glBindBuffer(GL_ARRAY_BUFFER, vbo.Get());
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  ibo = MakeGlBuffer();
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ibo.Get());
  glBufferData(GL_ELEMENT_ARRAY_BUFFER,
               static_cast<GLsizeiptr>(mesh.indices.size() * sizeof(std::uint32_t)),
               mesh.indices.data(), GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, normal)));
  glEnableVertexAttribArray(2);
  glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                        reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glBindVertexArray(0);
}

namespace {
// The coarsest a moving camera's frame gets (a quarter of the size each way).
constexpr int kMaxLowDivisor = 4;
// A resting camera's sharp frame on a software rasteriser comes in this many bands.
constexpr int kSharpenBands = 4;
// Meshes above this many triangles get a coarse copy, merged on a grid of this many cells
// across their largest extent.
constexpr std::size_t kCoarseAbove = 300;
constexpr int kCoarseCells = 14;

// The GL's renderer string names a rasteriser on the processor (Mesa's, SwiftShader).
bool IsSoftwareRasteriser(std::string_view name) {
  std::string lower(name);
  // The lambda takes an unsigned char because tolower is undefined for negative values other than
  // EOF, which a plain char can hold.
  std::transform(lower.begin(), lower.end(), lower.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  for (const char* word : {"llvmpipe", "softpipe", "swiftshader", "software"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

// Binds the window as the target of a copy. A browser clears a canvas it has shown at the first
// draw or clear into it afterwards, and a copy does not count as one: the frame copied in would
// be wiped by the first thing the user interface draws over it. A clear first takes that turn.
void BindWindowForCopy() {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
#ifdef __EMSCRIPTEN__
  glClear(GL_COLOR_BUFFER_BIT);
#endif
}

}  // namespace

// [SECTION] registries
Renderer::Renderer() = default;

Renderer::~Renderer() = default;

bool Renderer::MakeTarget(Target& t, int samples, int width, int height) {
  t.fbo = MakeGlFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo.Get());
  t.color = MakeGlRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, t.color.Get());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color.Get());
  t.depth = MakeGlRenderbuffer();
  glBindRenderbuffer(GL_RENDERBUFFER, t.depth.Get());
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                            t.depth.Get());
  const bool ok = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

Result<Done> Renderer::Init() {
  _lit = std::make_unique<Program>();
  _litCoarse = std::make_unique<Program>();
  _depth = std::make_unique<Program>();
  _sky = std::make_unique<Program>();
  Result<Done> built = _lit->Build(kLitVertex, kLitFragment);
  if (built) built = _litCoarse->Build(kLitVertex, kLitFragment, "#define COARSE\n");
  if (built) built = _depth->Build(kDepthVertex, kDepthFragment);
  if (built) built = _sky->Build(kSkyVertex, kSkyFragment);
  if (!built) return built;
  _skyVao = MakeGlVertexArray();
  const std::uint8_t white[4] = {255, 255, 255, 255};
  _whiteTexture = MakeGlTexture();
  glBindTexture(GL_TEXTURE_2D, _whiteTexture.Get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  // On a software rasteriser a move starts at the coarsest frame, where it ends up anyway,
  // instead of reaching it through a few slow frames.
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  _softwareRasteriser = name && IsSoftwareRasteriser(name);
  if (_softwareRasteriser) _lowDivisor = kMaxLowDivisor;
  _ready = true;
  return Result<Done>::Ok({});
}

// Uploads the mesh and keeps a copy of its data. The id is its position in the list, which only
// grows while the renderer lives, so ids stay good. Adding a second mesh under a name makes the
// name find the new one, while the old id still works.
int Renderer::AddMesh(const MeshData& mesh, std::string_view name) {
  auto gpu = std::make_unique<GpuMesh>();
  gpu->data = mesh;
  gpu->boundsMin = mesh.BoundsMin();
  gpu->boundsMax = mesh.BoundsMax();
  gpu->center = (gpu->boundsMin + gpu->boundsMax) * 0.5f;
  gpu->full.Upload(mesh);
  if (mesh.TriangleCount() > kCoarseAbove) {
    const MeshData coarse = Coarsened(mesh, kCoarseCells);
    // The coarse copy is kept only if it has less than three quarters of the triangles: for a mesh
    // of 1000, a copy with 749 is uploaded (2996 < 3000) and one with 750 is not.
    if (coarse.TriangleCount() * 4 < mesh.TriangleCount() * 3) gpu->coarse.Upload(coarse);
  }
  const int id = static_cast<int>(_meshes.size());
  _meshes.push_back(std::move(gpu));
  if (!name.empty()) _meshNames[std::string(name)] = id;
  return id;
}

int Renderer::AddTexture(const Image& image, bool srgb, bool repeat, std::string_view name) {
  GlTexture tex = MakeGlTexture();
  glBindTexture(GL_TEXTURE_2D, tex.Get());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, srgb ? GL_SRGB8_ALPHA8 : GL_RGBA8, image.width, image.height, 0,
               GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
  glGenerateMipmap(GL_TEXTURE_2D);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  const GLint wrap = repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
  const int id = static_cast<int>(_textures.size());
  _textures.push_back(std::move(tex));
  if (!name.empty()) _textureNames[std::string(name)] = id;
  return id;
}

// The texture id inside the material isn't checked here; DrawItems uses the white texture for one
// that is out of range.
int Renderer::AddMaterial(const Material& material, std::string_view name) {
  const int id = static_cast<int>(_materials.size());
  _materials.push_back(material);
  if (!name.empty()) _materialNames[std::string(name)] = id;
  return id;
}

namespace {
// Gives -1 for an unknown name. Render skips items with a negative mesh or material, so a failed
// lookup passed on draws nothing.
int FindIn(const std::map<std::string, int, std::less<>>& names, std::string_view name) {
  auto it = names.find(name);
  return it == names.end() ? -1 : it->second;
}
}  // namespace

int Renderer::FindMesh(std::string_view name) const {
  return FindIn(_meshNames, name);
}
int Renderer::FindMaterial(std::string_view name) const {
  return FindIn(_materialNames, name);
}

void Renderer::EnsureTargets(int width, int height) {
  int wanted = _options.msaaSamples > 1 ? _options.msaaSamples : 0;
  if (wanted) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    wanted = std::min(wanted, static_cast<int>(maxSamples));
    if (wanted < 2) wanted = 0;
  }
  if (width == _targetW && height == _targetH && wanted == _msaaActive && _frame.fbo) return;
  _ms = {};
  _frame = {};
  _targetW = width;
  _targetH = height;
  _msaaActive = wanted;
  _valid = false;
  // The finished frame is kept between frames, so a frame only redraws what changed.
  MakeTarget(_frame, 0, width, height);
  if (!wanted) return;
  if (!MakeTarget(_ms, wanted, width, height)) {
    _ms = {};
    _msaaActive = 0;
  }
}

void Renderer::EnsureShadowMap() {
  if (_shadowFbo && _shadowSize == _options.shadowMapSize) return;
  _shadowTex.Reset();
  _shadowFbo.Reset();
  _shadowSize = std::clamp(_options.shadowMapSize, 256, 8192);
  _shadowTex = MakeGlTexture();
  glBindTexture(GL_TEXTURE_2D, _shadowTex.Get());
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _shadowSize, _shadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  _shadowFbo = MakeGlFramebuffer();
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo.Get());
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTex.Get(), 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {

// Folds one value into a running hash. The old hash is shifted into the sum, so the order of the
// values matters: swapping two of them normally gives another result.
std::uint64_t Mix64(std::uint64_t h, std::uint64_t v) {
  h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2);
  return h;
}

// Hashes the bits rather than the values. 0.0 and -0.0 therefore count as different, which costs
// at most a needless redraw. memcpy reads the bits without breaking the aliasing rules.
std::uint64_t HashFloats(std::uint64_t h, const float* f, int n) {
  for (int i = 0; i < n; ++i) {
    std::uint32_t bits;
    std::memcpy(&bits, &f[i], sizeof bits);
    h = Mix64(h, bits);
  }
  return h;
}

// Has to cover whatever in an item affects the picture: a DrawItem field that is left out could
// change without anything being redrawn. The material enters by its id alone, so edits to the
// material itself don't show here; GetMaterial drops the kept frame for that reason.
std::uint64_t HashItem(const DrawItem& item) {
  std::uint64_t h = Mix64(0, static_cast<std::uint64_t>(item.mesh));
  h = Mix64(h, static_cast<std::uint64_t>(item.material));
  h = Mix64(h, static_cast<std::uint64_t>(static_cast<std::uint32_t>(item.sortingOrder)));
  h = Mix64(h, item.castShadows ? 1 : 0);
  h = HashFloats(h, glm::value_ptr(item.model), 16);
  return HashFloats(h, &item.color.x, 4);
}

}  // namespace

// Combines the camera and the items in their given order. Lighting, options and window size aren't
// part of it, so equal keys mean equal pictures only while those stay the same.
std::uint64_t Renderer::FrameKey(const CameraView& camera, const std::vector<DrawItem>& items) {
  std::uint64_t h = HashFloats(0, glm::value_ptr(camera.view), 16);
  h = HashFloats(h, glm::value_ptr(camera.projection), 16);
  for (const DrawItem& item : items) h = Mix64(h, HashItem(item));
  return h;
}

// A box-shaped view from the light, which keyDirection points towards. With a radius of 5 the eye
// stands 10 units from the centre, the box is 10 wide and 10 high, and depth runs from 0.1 to 20,
// so the centre lies about midway.
Mat4 Renderer::LightViewProj() const {
  const Vec3 dir = glm::normalize(_lighting.keyDirection);
  const float r = std::max(1.0f, _lighting.shadowRadius);
  const Vec3 center = _lighting.shadowCenter;
  // lookAt breaks down when the view runs along the up vector, so another axis serves once the
  // light is within about 18 degrees of vertical.
  const Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAt(center + dir * (r * 2.0f), center, up);
  const Mat4 proj = glm::ortho(-r, r, -r, r, 0.1f, r * 4.0f);
  return proj * view;
}

void Renderer::DrawShadowPass(const std::vector<const DrawItem*>& casters) {
  const bool fresh = !_shadowTex || _shadowSize != _options.shadowMapSize;
  EnsureShadowMap();
  _lightViewProj = LightViewProj();
  const int size = _shadowSize;
  // The same bookkeeping as the frame: only the map area of casters that changed is redrawn.
  std::vector<Drawn> now;
  now.reserve(casters.size());
  for (const DrawItem* item : casters)
    now.push_back({HashItem(*item), ScreenRect(*item, _lightViewProj, size, size, false)});
  Rect dirty{0, 0, size, size};
  if (!fresh && _shadowValid) {
    dirty = ChangedArea(_lastCasters, now);
  }
  _lastCasters = now;
  _shadowValid = true;
  if (dirty.x1 <= dirty.x0 || dirty.y1 <= dirty.y0) return;

  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo.Get());
  glViewport(0, 0, size, size);
  glEnable(GL_SCISSOR_TEST);
  glScissor(dirty.x0, dirty.y0, dirty.x1 - dirty.x0, dirty.y1 - dirty.y0);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_BLEND);
  // Front faces cull away most self-shadowing acne on closed meshes.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glUseProgram(_depth->id.Get());
  _depth->Set("uLightViewProj", _lightViewProj);
  for (std::size_t i = 0; i < casters.size(); ++i) {
    const Rect& r = now[i].rect;
    if (r.x1 <= dirty.x0 || r.x0 >= dirty.x1 || r.y1 <= dirty.y0 || r.y0 >= dirty.y1) continue;
    const DrawItem* item = casters[i];
    const GpuMesh& mesh = *_meshes[item->mesh];
    _depth->Set("uModel", item->model);
    glFrontFace(glm::determinant(glm::mat3(item->model)) < 0 ? GL_CW : GL_CCW);
    glBindVertexArray(mesh.full.vao.Get());
    glDrawElements(GL_TRIANGLES, mesh.full.indexCount, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
  }
  glDisable(GL_SCISSOR_TEST);
  glCullFace(GL_BACK);
  glFrontFace(GL_CCW);
  _stats.shadowPass = true;
}

// Returns one rectangle around all items that went or came, or an empty one if there are none. The
// hashes are compared as sets, so a new order of the same items is no change. A moved item has a
// new hash and counts twice: from (10, 10)-(20, 20) to (30, 10)-(40, 20) gives (10, 10)-(40, 20),
// which clears the old place and draws the new one.
Renderer::Rect Renderer::ChangedArea(const std::vector<Drawn>& before,
                                     const std::vector<Drawn>& after) {
  Rect dirty{0, 0, 0, 0};
  auto grow = [&](const Rect& r) {
    // Items off the screen have empty rectangles; taken into the minimum and maximum they would
    // stretch the area for nothing.
    if (r.x1 <= r.x0 || r.y1 <= r.y0) return;
    if (dirty.x1 <= dirty.x0 || dirty.y1 <= dirty.y0) {
      dirty = r;
      return;
    }
    dirty.x0 = std::min(dirty.x0, r.x0);
    dirty.y0 = std::min(dirty.y0, r.y0);
    dirty.x1 = std::max(dirty.x1, r.x1);
    dirty.y1 = std::max(dirty.y1, r.y1);
  };
  std::vector<std::uint64_t> a, b;
  for (const Drawn& d : before) a.push_back(d.hash);
  for (const Drawn& d : after) b.push_back(d.hash);
  // set_difference and binary_search both need sorted input.
  std::sort(a.begin(), a.end());
  std::sort(b.begin(), b.end());
  std::vector<std::uint64_t> gone, added;
  std::set_difference(a.begin(), a.end(), b.begin(), b.end(), std::back_inserter(gone));
  std::set_difference(b.begin(), b.end(), a.begin(), a.end(), std::back_inserter(added));
  for (const Drawn& d : before)
    if (std::binary_search(gone.begin(), gone.end(), d.hash)) grow(d.rect);
  for (const Drawn& d : after)
    if (std::binary_search(added.begin(), added.end(), d.hash)) grow(d.rect);
  return dirty;
}

void Renderer::DrawSky(const CameraView& camera) {
  glUseProgram(_sky->id.Get());
  _sky->Set("uInvViewProj", glm::inverse(camera.projection * camera.view));
  _sky->Set("uTop", _lighting.skyTop);
  _sky->Set("uHorizon", _lighting.skyHorizon);
  _sky->Set("uBottom", _lighting.skyBottom);
  _sky->Set("uSunDir", glm::normalize(_lighting.keyDirection));
  _sky->Set("uSunColor", _lighting.keyColor);
  _sky->Set("uExposure", _lighting.exposure);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(_skyVao.Get());
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++_stats.drawCalls;
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void Renderer::DrawItems(Program& p, const std::vector<const DrawItem*>& items, bool shadowsOn,
                         bool coarse) {
  int lastTexture = -2;
  int lastMaterial = -1;
  for (const DrawItem* item : items) {
    const Material& m = _materials[item->material];
    const GpuMesh& mesh = *_meshes[item->mesh];
    if (item->material != lastMaterial) {
      lastMaterial = item->material;
      if (m.texture != lastTexture) {
        lastTexture = m.texture;
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D,
                      m.texture >= 0 && m.texture < static_cast<int>(_textures.size())
                          ? _textures[m.texture].Get()
                          : _whiteTexture.Get());
      }
      p.Set("uMetallic", m.metallic);
      p.Set("uRoughness", m.roughness);
      p.Set("uRim", m.rim);
      p.Set("uEmissive", m.emissive);
      p.Set("uUnlit", m.unlit ? 1.0f : 0.0f);
      p.Set("uTransparent", m.blend != BlendMode::Opaque ? 1.0f : 0.0f);
      p.Set("uShadowOn", shadowsOn && m.receiveShadows ? 1.0f : 0.0f);
      p.Set("uUvScale", m.uvScale);
      if (m.twoSided || m.blend != BlendMode::Opaque)
        glDisable(GL_CULL_FACE);
      else
        glEnable(GL_CULL_FACE);
      if (m.blend == BlendMode::Opaque) {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
      } else {
        glEnable(GL_BLEND);
        glDepthMask(GL_FALSE);
        if (m.blend == BlendMode::Additive)
          glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        else
          glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
      }
    }
    p.Set("uColor", m.baseColor * item->color);
    p.Set("uModel", item->model);
    // A mirrored object turns its triangles around.
    glFrontFace(glm::determinant(glm::mat3(item->model)) < 0 ? GL_CW : GL_CCW);
    const GpuMesh::Buffers& buffers = mesh.For(coarse);
    glBindVertexArray(buffers.vao.Get());
    glDrawElements(GL_TRIANGLES, buffers.indexCount, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
    _stats.triangles += buffers.indexCount / 3;
  }
}

// Finds the pixels an item may touch by projecting the eight corners of its bounds, and with
// `withShadow` also the points where their shadows land. It may be too large but must not be too
// small, or remains of the old picture would stay. Rows count from the bottom, as GL has them.
Renderer::Rect Renderer::ScreenRect(const DrawItem& item, const Mat4& viewProj, int width,
                                    int height, bool withShadow) const {
  const GpuMesh& mesh = *_meshes[item.mesh];
  const Rect all{0, 0, width, height};
  Vec3 corners[16];
  int n = 0;
  // The three low bits of i choose the maximum or minimum per axis: i = 5 is binary 101, so
  // maximum x, minimum y, maximum z.
  for (int i = 0; i < 8; ++i)
    corners[n++] = Vec3(item.model * Vec4(i & 1 ? mesh.boundsMax.x : mesh.boundsMin.x,
                                          i & 2 ? mesh.boundsMax.y : mesh.boundsMin.y,
                                          i & 4 ? mesh.boundsMax.z : mesh.boundsMin.z, 1.0f));
  if (withShadow) {
    // Where the shadow of the box falls on the board and the table below it.
    const Vec3 l = glm::normalize(_lighting.keyDirection);
    // A low light throws very long shadows, and dividing by a small l.y would send the points far
    // away; the full area is used instead.
    if (l.y < 0.2f) return all;
    const float floorY = _lighting.shadowCenter.y - 0.6f;
    for (int i = 0; i < 8; ++i) {
      const Vec3 p = corners[i];
      // Slides the corner away from the light down to floorY: with p.y 2 above the floor and l.y
      // 0.5 it goes 4 units along -l and so drops by 2. A corner below the floor stays where it
      // is.
      corners[n++] = p - l * std::max(0.0f, (p.y - floorY) / l.y);
    }
  }
  float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
  for (int i = 0; i < n; ++i) {
    const Vec4 clip = viewProj * Vec4(corners[i], 1.0f);
    // A corner beside or behind the camera has no usable projection, and dividing by its w would
    // flip or blow up the rectangle.
    if (clip.w <= 1e-4f) return all;
    const float x = (clip.x / clip.w * 0.5f + 0.5f) * static_cast<float>(width);
    const float y = (clip.y / clip.w * 0.5f + 0.5f) * static_cast<float>(height);
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  // Rounded outwards with two pixels to spare, so that smoothed edges fall inside.
  Rect r{static_cast<int>(std::floor(x0)) - 2, static_cast<int>(std::floor(y0)) - 2,
         static_cast<int>(std::ceil(x1)) + 2, static_cast<int>(std::ceil(y1)) + 2};
  // Cutting to the target can leave x1 <= x0 or y1 <= y0 for an item outside it; callers take that
  // as empty.
  r.x0 = std::max(r.x0, 0);
  r.y0 = std::max(r.y0, 0);
  r.x1 = std::min(r.x1, width);
  r.y1 = std::min(r.y1, height);
  return r;
}

// The next Render then draws the full frame sharply, even if camera and items are unchanged. The
// shadow map is kept.
void Renderer::Invalidate() {
  _valid = false;
}

// Light colours reach all lit pixels and the light's direction shapes the shadow map, so both are
// redrawn. Clearing _shadowKey asks for a new shadow pass, and _shadowValid makes that pass cover
// the full map.
void Renderer::SetLighting(const Lighting& lighting) {
  _lighting = lighting;
  _valid = false;
  _shadowKey = 0;
  _shadowValid = false;
}

// New target and shadow map sizes take effect in the next Render, through the Ensure methods.
void Renderer::SetOptions(const RenderOptions& options) {
  _options = options;
  _valid = false;
  _shadowKey = 0;
  _shadowValid = false;
}

// Chooses between four kinds of frame. A moved camera gets a coarse one; a dropped or first frame
// is drawn in full; changed items under a resting camera have their area redrawn; and when nothing
// changed, an area still owed its sharp version is drawn. That last step happens in later calls,
// so Render has to go on being called after movement ends.
void Renderer::Render(const CameraView& camera, const std::vector<DrawItem>& items, int width,
                      int height) {
  _stats = {};
  if (!_ready || width <= 0 || height <= 0) return;
  EnsureTargets(width, height);
  const Mat4 viewProj = camera.projection * camera.view;

  // [What changed] items are compared by content; a change redraws the screen area the item
  // covered before and covers now (with its shadow), everything else is kept.
  struct Entry {
    // Points into the caller's vector, so its distance from items.data() is the item's index,
    // which `key` uses below.
    const DrawItem* item;
    std::uint64_t hash;
    bool transparent;
    bool caster;
  };
  std::vector<Entry> entries;
  entries.reserve(items.size());
  std::uint64_t casterKey = 0;
  for (const DrawItem& item : items) {
    // Drops items with unknown ids and those too faint to see. The later passes index meshes and
    // materials without checking and rely on this.
    if (item.mesh < 0 || item.mesh >= static_cast<int>(_meshes.size()) || item.material < 0 ||
        item.material >= static_cast<int>(_materials.size()) || item.color.a <= 0.001f)
      continue;
    const Material& m = _materials[item.material];
    const bool caster = item.castShadows && !m.unlit && _options.shadows;
    const std::uint64_t h = HashItem(item);
    entries.push_back({&item, h, m.blend != BlendMode::Opaque || item.color.a < 0.999f, caster});
    // Order-independent: the shadow map depends on the set of casters only.
    if (caster) casterKey += h * 0x2545F4914F6CDD1Dull + 1;
  }
  // Compared bit for bit. When the kept frame was dropped, this and cameraMoving are both false,
  // which leads to a full sharp frame and not to a coarse one.
  const bool sameCamera = _valid && std::memcmp(&_lastViewProj, &viewProj, sizeof viewProj) == 0;
  // The camera moved since a valid frame of the same size: a frame of a flight or an orbit.
  const bool cameraMoving = _valid && !sameCamera;
  std::vector<Drawn> now;
  now.reserve(entries.size());
  for (const Entry& e : entries)
    now.push_back(
        {e.hash, ScreenRect(*e.item, viewProj, width, height, e.caster && _options.shadows)});
  Rect dirty = sameCamera ? ChangedArea(_lastDrawn, now) : Rect{0, 0, width, height};
  // While things move, small changes are drawn without multisampling (on a software renderer
  // it costs several times the drawing); the first still frame redraws them smoothed.
  bool multisample = true;
  const auto empty = [](const Rect& r) { return r.x1 <= r.x0 || r.y1 <= r.y0; };
  const auto unite = [&](Rect a, const Rect& b) {
    // An empty rectangle must not take part: {0, 0, 0, 0} joined with (50, 50)-(60, 60) would
    // otherwise give (0, 0)-(60, 60).
    if (empty(a)) return b;
    if (empty(b)) return a;
    return Rect{std::min(a.x0, b.x0), std::min(a.y0, b.y0), std::max(a.x1, b.x1),
                std::max(a.y1, b.y1)};
  };
  if (!cameraMoving && _coarseShown) {
    // The window shows the last coarse frame and the kept one is older: the coarse frame is
    // kept instead, so what is sharpened a band at a time, or redrawn where something moves,
    // joins the picture on the screen.
    if (sameCamera) KeepLowResolution(width, height);
    // If the kept frame was dropped there is nothing to save, since all of it is redrawn now; the
    // low target may then also belong to another window size.
    _coarseShown = false;
  }
  bool lowResolution = false;
  if (cameraMoving) {
    // While the camera moves every pixel changes; draw a coarse frame and sharpen once it
    // rests.
    lowResolution = true;
    multisample = false;
    _unrefined = Rect{0, 0, width, height};
  } else if (!sameCamera) {
    _unrefined = {};
  } else if (!empty(dirty) && _msaaActive) {
    // The quick drawing leaves a debt: its area joins _unrefined and is drawn with multisampling
    // once nothing changes.
    multisample = false;
    _unrefined = unite(_unrefined, dirty);
  } else if (empty(dirty) && !empty(_unrefined)) {
    dirty = _unrefined;
    _unrefined = {};
    // A software rasteriser takes a third of a second for a sharp frame of a large window:
    // it is drawn a band at a time from the top, and a drag that starts meanwhile is answered
    // after a band, not after the whole frame.
    const int band = (height + kSharpenBands - 1) / kSharpenBands;
    // Rows count from the bottom, so the top band ends at y1. At a height of 1080 a band is 270
    // rows: the first call draws 810 to 1080 and leaves 0 to 810, and the fourth finds exactly 270
    // rows left and finishes them.
    if (_softwareRasteriser && dirty.y1 - dirty.y0 > band) {
      _unrefined = dirty;
      dirty.y0 = dirty.y1 - band;
      _unrefined.y1 = dirty.y0;
    }
  }
  // `now` is used up here; from now on _lastDrawn[i] is the rectangle of entries[i].
  _lastDrawn = std::move(now);
  _lastViewProj = viewProj;
  _valid = true;
  const bool anything = dirty.x1 > dirty.x0 && dirty.y1 > dirty.y0;
  _stats.redrawnPixels = anything ? (dirty.x1 - dirty.x0) * (dirty.y1 - dirty.y0) : 0;

  if (anything) {
    std::vector<const DrawItem*> opaque, transparent, casters;
    std::vector<float> depth(items.size(), 0);
    auto key = [&](const DrawItem* item) {
      return depth[static_cast<std::size_t>(item - items.data())];
    };
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const Entry& e = entries[i];
      // Casters are collected before the test against the dirty area, because an item outside it
      // can still throw a shadow into it and the map has to hold them all.
      if (e.caster) casters.push_back(e.item);
      // Only what reaches the redrawn area is drawn.
      const Rect& r = _lastDrawn[i].rect;
      if (r.x1 <= dirty.x0 || r.x0 >= dirty.x1 || r.y1 <= dirty.y0 || r.y0 >= dirty.y1) continue;
      const Vec3 c =
          Vec3(e.item->model * Vec4(_meshes[e.item->mesh]->center, 1.0f)) - camera.position;
      // The squared distance sorts the same as the distance and saves the root.
      depth[static_cast<std::size_t>(e.item - items.data())] = glm::dot(c, c);
      (e.transparent ? transparent : opaque).push_back(e.item);
    }
    // Opaque by material (fewer state changes), near to far inside a material so the depth
    // test rejects hidden pixels early; transparent by sorting order, then far to near. A
    // moving camera's frame goes near to far across materials: its cost is the pixels shaded
    // (a third fewer in a room), not the state changes.
    std::sort(opaque.begin(), opaque.end(), [&](const DrawItem* a, const DrawItem* b) {
      if (!cameraMoving && a->material != b->material) return a->material < b->material;
      return key(a) < key(b);
    });
    // Stable, so transparent items with equal order and distance keep the caller's order and don't
    // swap from frame to frame.
    std::stable_sort(transparent.begin(), transparent.end(),
                     [&](const DrawItem* a, const DrawItem* b) {
                       if (a->sortingOrder != b->sortingOrder)
                         return a->sortingOrder < b->sortingOrder;
                       return key(a) > key(b);
                     });

    const bool shadowsOn = _options.shadows && !casters.empty();
    // Without casters the map and its key are left alone, so if the same casters return unchanged
    // the old map still serves.
    if (shadowsOn && (casterKey != _shadowKey || !_shadowTex)) {
      DrawShadowPass(casters);
      _shadowKey = casterKey;
    }
    if (lowResolution) {
      DrawLowResolution(camera, opaque, transparent, shadowsOn, width, height);
      // The coarse frame is on the window already; Present would cover it with the older kept one.
      return;
    }
    DrawScene(camera, opaque, transparent, shadowsOn, dirty, width, height, multisample);
    if (!_lowPrepared) PrepareLowResolution(camera, opaque, transparent, shadowsOn, width, height);
  }
  Present(dirty, anything, width, height);
}

void Renderer::EnsurePatch(int width, int height) {
  // Grown in steps, so a piece gliding across the board reuses one target.
  const int w = ((width + 127) / 128) * 128, h = ((height + 127) / 128) * 128;
  if (_patch.fbo && w <= _patchW && h <= _patchH && _patchSamples == _msaaActive) return;
  _patch = {};
  _patchResolve = {};
  _patchW = std::max(w, _patchW);
  _patchH = std::max(h, _patchH);
  _patchSamples = _msaaActive;
  MakeTarget(_patch, _msaaActive, _patchW, _patchH);
  if (_msaaActive) MakeTarget(_patchResolve, 0, _patchW, _patchH);
}

void Renderer::EnsureLowTarget(int width, int height) {
  const int lw = std::max(1, width / _lowDivisor), lh = std::max(1, height / _lowDivisor);
  if (_low.fbo && _lowW == lw && _lowH == lh) return;
  _low = {};
  MakeTarget(_low, 0, lw, lh);
  _lowW = lw;
  _lowH = lh;
}

void Renderer::PrepareLowResolution(const CameraView& camera,
                                    const std::vector<const DrawItem*>& opaque,
                                    const std::vector<const DrawItem*>& transparent, bool shadowsOn,
                                    int width, int height) {
  // A software rasteriser builds its code for each kind of drawing when first used, a tenth
  // of a second for the coarse frame's: one pixel of it drawn with the first full frame
  // spares the first frame of a move that wait. It is no part of the frame's figures.
  const FrameStats frame = _stats;
  EnsureLowTarget(width, height);
  _drawTarget = _low.fbo.Get();
  DrawScene(camera, opaque, transparent, shadowsOn, Rect{0, 0, 1, 1}, _lowW, _lowH, false);
  _drawTarget = 0;
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _low.fbo.Get());
  BindWindowForCopy();
  glBlitFramebuffer(0, 0, 1, 1, 0, 0, 2, 2, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  _stats = frame;
  _lowPrepared = true;
}

void Renderer::DrawLowResolution(const CameraView& camera,
                                 const std::vector<const DrawItem*>& opaque,
                                 const std::vector<const DrawItem*>& transparent, bool shadowsOn,
                                 int width, int height) {
  // Frames of a flight faster than 30 a second on a slow (software) renderer: the time between
  // moving frames picks how coarse the next one is; the first still frame is sharp again.
  const double now =
      std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  if (_lastMovingFrame >= 0 && now - _lastMovingFrame < 0.5) {
    const double interval = now - _lastMovingFrame;
    // Finer only when the finer frame, dearer by its pixels, would still come faster than 40
    // a second: no back and forth between two sizes at the edge.
    const double d = _lowDivisor, finer = interval * (d * d) / ((d - 1) * (d - 1));
    if (interval > 1.0 / 30 && _lowDivisor < kMaxLowDivisor)
      ++_lowDivisor;
    else if (_lowDivisor > 2 && finer < 1.0 / 40)
      --_lowDivisor;
  }
  _lastMovingFrame = now;
  EnsureLowTarget(width, height);
  const int lw = _lowW, lh = _lowH;
  _drawTarget = _low.fbo.Get();
  DrawScene(camera, opaque, transparent, shadowsOn, Rect{0, 0, lw, lh}, lw, lh, false);
  _drawTarget = 0;
  // Straight to the window: the kept frame is redrawn in full once the camera rests, so one
  // full-size copy per moving frame is saved.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _low.fbo.Get());
  BindWindowForCopy();
  glBlitFramebuffer(0, 0, lw, lh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
  _coarseShown = true;
}

void Renderer::KeepLowResolution(int width, int height) {
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _low.fbo.Get());
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _frame.fbo.Get());
  glBlitFramebuffer(0, 0, _lowW, _lowH, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::DrawScene(const CameraView& fullCamera, const std::vector<const DrawItem*>& opaque,
                         const std::vector<const DrawItem*>& transparent, bool shadowsOn,
                         const Rect& dirty, int width, int height, bool multisample) {
  const int dw = dirty.x1 - dirty.x0, dh = dirty.y1 - dirty.y0;
  // A small change is drawn into a target of its own size through a projection narrowed to
  // its rectangle: the cost of a frame follows the area that changed, not the window.
  const bool patch =
      !_drawTarget && static_cast<long>(dw) * dh * 3 < static_cast<long>(width) * height;
  CameraView camera = fullCamera;
  if (patch) {
    EnsurePatch(dw, dh);
    const float nx0 = 2.0f * dirty.x0 / width - 1, nx1 = 2.0f * dirty.x1 / width - 1;
    const float ny0 = 2.0f * dirty.y0 / height - 1, ny1 = 2.0f * dirty.y1 / height - 1;
    Mat4 narrow(1.0f);
    narrow = glm::scale(narrow, Vec3(2.0f / (nx1 - nx0), 2.0f / (ny1 - ny0), 1.0f));
    narrow = glm::translate(narrow, Vec3(-(nx0 + nx1) / 2, -(ny0 + ny1) / 2, 0.0f));
    camera.projection = narrow * fullCamera.projection;
    glBindFramebuffer(GL_FRAMEBUFFER,
                      multisample || !_msaaActive ? _patch.fbo.Get() : _patchResolve.fbo.Get());
    glViewport(0, 0, dw, dh);
    glDisable(GL_SCISSOR_TEST);
  } else {
    glBindFramebuffer(GL_FRAMEBUFFER, _drawTarget     ? _drawTarget
                                      : _ms.fbo.Get() ? _ms.fbo.Get()
                                                      : _frame.fbo.Get());
    glViewport(0, 0, width, height);
    glEnable(GL_SCISSOR_TEST);
    glScissor(dirty.x0, dirty.y0, dw, dh);
  }
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);

  // The frame of a moving camera is drawn coarse: lighter meshes and two shadow taps.
  const bool coarse = _drawTarget != 0;
  Program& p = coarse ? *_litCoarse : *_lit;
  glUseProgram(p.id.Get());
  p.Set("uViewProj", camera.projection * camera.view);
  p.Set("uLightViewProj", _lightViewProj);
  p.Set("uCameraPos", camera.position);
  p.Set("uKeyDir", glm::normalize(_lighting.keyDirection));
  p.Set("uKeyColor", _lighting.keyColor);
  p.Set("uFillDir", glm::normalize(_lighting.fillDirection));
  p.Set("uFillColor", _lighting.fillColor);
  p.Set("uAmbientSky", _lighting.ambientSky);
  p.Set("uAmbientGround", _lighting.ambientGround);
  p.Set("uEnvTop", _lighting.skyTop);
  p.Set("uEnvHorizon", _lighting.skyHorizon);
  p.Set("uExposure", _lighting.exposure);
  p.Set("uFogColor", _lighting.fogColor);
  p.Set("uFogDensity", _lighting.fogDensity);
  p.Set("uShadowTexel", 1.0f / static_cast<float>(std::max(1, _shadowSize)));
  const int points = std::min(kMaxPointLights, static_cast<int>(_lighting.points.size()));
  Vec4 pointPos[kMaxPointLights] = {};
  Vec3 pointColor[kMaxPointLights] = {};
  for (int i = 0; i < points; ++i) {
    pointPos[i] = Vec4(_lighting.points[i].position, std::max(0.01f, _lighting.points[i].range));
    pointColor[i] = _lighting.points[i].color;
  }
  glUniform4fv(p.Loc("uPointPos"), kMaxPointLights, &pointPos[0].x);
  glUniform3fv(p.Loc("uPointColor"), kMaxPointLights, &pointColor[0].x);
  p.Set("uPointCount", points);
  p.Set("uAlbedo", 0);
  p.Set("uShadowMap", 1);
  glActiveTexture(GL_TEXTURE1);
  glBindTexture(GL_TEXTURE_2D, _shadowTex.Get());
  glActiveTexture(GL_TEXTURE0);

  DrawItems(p, opaque, shadowsOn, coarse);
  DrawSky(camera);
  glUseProgram(p.id.Get());
  DrawItems(p, transparent, shadowsOn, coarse);

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glBindVertexArray(0);
  glDisable(GL_SCISSOR_TEST);
  if (patch) {
    GLuint source = multisample || !_msaaActive ? _patch.fbo.Get() : _patchResolve.fbo.Get();
    if (_msaaActive && multisample) {
      // A multisampled resolve keeps its rectangle (OpenGL ES); the copy then moves it.
      glBindFramebuffer(GL_READ_FRAMEBUFFER, _patch.fbo.Get());
      glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _patchResolve.fbo.Get());
      glBlitFramebuffer(0, 0, dw, dh, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
      source = _patchResolve.fbo.Get();
    }
    glBindFramebuffer(GL_READ_FRAMEBUFFER, source);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _frame.fbo.Get());
    glBlitFramebuffer(0, 0, dw, dh, dirty.x0, dirty.y0, dirty.x1, dirty.y1, GL_COLOR_BUFFER_BIT,
                      GL_NEAREST);
    // The full-size targets no longer match the kept frame here: the next full redraw renews
    // them, and partial ones only ever go through the patch.
  } else if (_ms.fbo.Get() && !_drawTarget) {
    // Resolve only the redrawn area into the kept frame.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _ms.fbo.Get());
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, _frame.fbo.Get());
    glBlitFramebuffer(dirty.x0, dirty.y0, dirty.x1, dirty.y1, dirty.x0, dirty.y0, dirty.x1,
                      dirty.y1, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  }
}

void Renderer::Present(const Rect& /*dirty*/, bool /*redrawn*/, int width, int height) {
  // The window's back buffer holds nothing after a swap: copy the whole kept frame.
  glDisable(GL_SCISSOR_TEST);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, _frame.fbo.Get());
  BindWindowForCopy();
  glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, width, height);
}

}  // namespace platform
