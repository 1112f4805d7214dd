#include "platform/render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/render/gl.h"

namespace platform {

// [SECTION] shaders
namespace {

// Every shader is written once in GLSL ES 3.00 terms; desktop GL gets the 3.30 header.
constexpr const char* kDesktopHeader = "#version 330 core\n";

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
  float s = texture(uShadowMap, vec3(p.xy + vec2(-t, -t), d));
  s += texture(uShadowMap, vec3(p.xy + vec2(t, -t), d));
  s += texture(uShadowMap, vec3(p.xy + vec2(-t, t), d));
  s += texture(uShadowMap, vec3(p.xy + vec2(t, t), d));
  return s * 0.25;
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
  vec3 fresnel = f0 + (1.0 - f0) * pow(1.0 - nv, 5.0) * (1.0 - rough);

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
  vec3 env = mix(uEnvHorizon, uEnvTop, clamp(r.y, 0.0, 1.0)) * (1.5 + uMetallic);
  color += env * fresnel * mix(1.0, 0.35, rough);
  float rim = pow(1.0 - nv, 3.0) * uRim;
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

constexpr const char* kDepthVertex = R"(
layout(location = 0) in vec3 aPosition;
uniform mat4 uModel;
uniform mat4 uLightViewProj;
void main() { gl_Position = uLightViewProj * uModel * vec4(aPosition, 1.0); }
)";

constexpr const char* kDepthFragment = R"(
precision mediump float;
out vec4 fragColor;
void main() { fragColor = vec4(1.0); }
)";

constexpr const char* kSkyVertex = R"(
out vec2 vNdc;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vNdc = p;
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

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

GLuint Compile(GLenum type, const char* body, std::string& error) {
  const char* sources[2] = {kDesktopHeader, body};
  GLuint shader = glCreateShader(type);
  glShaderSource(shader, 2, sources, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[2048] = {};
    glGetShaderInfoLog(shader, sizeof log, nullptr, log);
    error = std::string("shader compile failed: ") + log;
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

struct Renderer::Program {
  GLuint id = 0;
  std::map<std::string, GLint, std::less<>> locations;

  ~Program() {
    if (id) glDeleteProgram(id);
  }
  bool Build(const char* vertex, const char* fragment, std::string& error) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, error);
    if (!vs) return false;
    GLuint fs = Compile(GL_FRAGMENT_SHADER, fragment, error);
    if (!fs) {
      glDeleteShader(vs);
      return false;
    }
    id = glCreateProgram();
    glAttachShader(id, vs);
    glAttachShader(id, fs);
    glLinkProgram(id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(id, GL_LINK_STATUS, &ok);
    if (!ok) {
      char log[2048] = {};
      glGetProgramInfoLog(id, sizeof log, nullptr, log);
      error = std::string("shader link failed: ") + log;
      return false;
    }
    return true;
  }
  GLint Loc(std::string_view name) {
    auto it = locations.find(name);
    if (it != locations.end()) return it->second;
    GLint loc = glGetUniformLocation(id, std::string(name).c_str());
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
  GLuint vao = 0, vbo = 0, ibo = 0;
  GLsizei indexCount = 0;
  MeshData data;
  Vec3 center{0};

  ~GpuMesh() {
    if (ibo) glDeleteBuffers(1, &ibo);
    if (vbo) glDeleteBuffers(1, &vbo);
    if (vao) glDeleteVertexArrays(1, &vao);
  }
};

// [SECTION] registries
Renderer::Renderer() = default;

Renderer::~Renderer() {
  if (!_ready) return;
  _meshes.clear();
  if (!_textures.empty())
    glDeleteTextures(static_cast<GLsizei>(_textures.size()), _textures.data());
  if (_whiteTexture) glDeleteTextures(1, &_whiteTexture);
  if (_skyVao) glDeleteVertexArrays(1, &_skyVao);
  if (_shadowTex) glDeleteTextures(1, &_shadowTex);
  if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
  if (_msColor) glDeleteRenderbuffers(1, &_msColor);
  if (_msDepth) glDeleteRenderbuffers(1, &_msDepth);
  if (_msFbo) glDeleteFramebuffers(1, &_msFbo);
}

bool Renderer::Init(std::string& error) {
  _lit = std::make_unique<Program>();
  _depth = std::make_unique<Program>();
  _sky = std::make_unique<Program>();
  if (!_lit->Build(kLitVertex, kLitFragment, error)) return false;
  if (!_depth->Build(kDepthVertex, kDepthFragment, error)) return false;
  if (!_sky->Build(kSkyVertex, kSkyFragment, error)) return false;
  glGenVertexArrays(1, &_skyVao);
  const std::uint8_t white[4] = {255, 255, 255, 255};
  glGenTextures(1, &_whiteTexture);
  glBindTexture(GL_TEXTURE_2D, _whiteTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  _ready = true;
  return true;
}

int Renderer::AddMesh(const MeshData& mesh, std::string_view name) {
  auto gpu = std::make_unique<GpuMesh>();
  gpu->data = mesh;
  gpu->indexCount = static_cast<GLsizei>(mesh.indices.size());
  gpu->center = (mesh.BoundsMin() + mesh.BoundsMax()) * 0.5f;
  glGenVertexArrays(1, &gpu->vao);
  glBindVertexArray(gpu->vao);
  glGenBuffers(1, &gpu->vbo);
  glBindBuffer(GL_ARRAY_BUFFER, gpu->vbo);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.vertices.size() * sizeof(Vertex)),
               mesh.vertices.data(), GL_STATIC_DRAW);
  glGenBuffers(1, &gpu->ibo);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, gpu->ibo);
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
  const int id = static_cast<int>(_meshes.size());
  _meshes.push_back(std::move(gpu));
  if (!name.empty()) _meshNames[std::string(name)] = id;
  return id;
}

int Renderer::AddTexture(const Image& image, bool srgb, bool repeat, std::string_view name) {
  GLuint tex = 0;
  glGenTextures(1, &tex);
  glBindTexture(GL_TEXTURE_2D, tex);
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
  _textures.push_back(tex);
  if (!name.empty()) _textureNames[std::string(name)] = id;
  return id;
}

int Renderer::AddMaterial(const Material& material, std::string_view name) {
  const int id = static_cast<int>(_materials.size());
  _materials.push_back(material);
  if (!name.empty()) _materialNames[std::string(name)] = id;
  return id;
}

namespace {
int FindIn(const std::map<std::string, int, std::less<>>& names, std::string_view name) {
  auto it = names.find(name);
  return it == names.end() ? -1 : it->second;
}
}  // namespace

int Renderer::FindMesh(std::string_view name) const {
  return FindIn(_meshNames, name);
}
int Renderer::FindTexture(std::string_view name) const {
  return FindIn(_textureNames, name);
}
int Renderer::FindMaterial(std::string_view name) const {
  return FindIn(_materialNames, name);
}

Material* Renderer::GetMaterial(int id) {
  return id >= 0 && id < static_cast<int>(_materials.size()) ? &_materials[id] : nullptr;
}

const MeshData* Renderer::GetMeshData(int id) const {
  return id >= 0 && id < static_cast<int>(_meshes.size()) ? &_meshes[id]->data : nullptr;
}

void Renderer::SetOptions(const RenderOptions& options) {
  _options = options;
}

// [SECTION] frame
void Renderer::EnsureTargets(int width, int height) {
  int wanted = _options.msaaSamples > 1 ? _options.msaaSamples : 0;
  if (wanted) {
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    wanted = std::min(wanted, static_cast<int>(maxSamples));
    if (wanted < 2) wanted = 0;
  }
  if (width == _targetW && height == _targetH && wanted == _msaaActive) return;
  if (_msColor) glDeleteRenderbuffers(1, &_msColor);
  if (_msDepth) glDeleteRenderbuffers(1, &_msDepth);
  if (_msFbo) glDeleteFramebuffers(1, &_msFbo);
  _msColor = _msDepth = _msFbo = 0;
  _targetW = width;
  _targetH = height;
  _msaaActive = wanted;
  if (!wanted) return;
  glGenFramebuffers(1, &_msFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  glGenRenderbuffers(1, &_msColor);
  glBindRenderbuffer(GL_RENDERBUFFER, _msColor);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_RGBA8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, _msColor);
  glGenRenderbuffers(1, &_msDepth);
  glBindRenderbuffer(GL_RENDERBUFFER, _msDepth);
  glRenderbufferStorageMultisample(GL_RENDERBUFFER, wanted, GL_DEPTH24_STENCIL8, width, height);
  glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, _msDepth);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    // No multisampling here: draw straight into the window.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDeleteRenderbuffers(1, &_msColor);
    glDeleteRenderbuffers(1, &_msDepth);
    glDeleteFramebuffers(1, &_msFbo);
    _msColor = _msDepth = _msFbo = 0;
    _msaaActive = 0;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::EnsureShadowMap() {
  if (_shadowFbo && _shadowSize == _options.shadowMapSize) return;
  if (_shadowTex) glDeleteTextures(1, &_shadowTex);
  if (_shadowFbo) glDeleteFramebuffers(1, &_shadowFbo);
  _shadowSize = std::clamp(_options.shadowMapSize, 256, 8192);
  glGenTextures(1, &_shadowTex);
  glBindTexture(GL_TEXTURE_2D, _shadowTex);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, _shadowSize, _shadowSize, 0,
               GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glGenFramebuffers(1, &_shadowFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, _shadowTex, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void Renderer::DrawShadowPass(const std::vector<const DrawItem*>& casters, Mat4& lightViewProj) {
  EnsureShadowMap();
  const Vec3 dir = glm::normalize(_lighting.keyDirection);
  const float r = std::max(1.0f, _lighting.shadowRadius);
  const Vec3 center = _lighting.shadowCenter;
  const Vec3 up = std::abs(dir.y) > 0.95f ? Vec3(0, 0, 1) : Vec3(0, 1, 0);
  const Mat4 view = glm::lookAt(center + dir * (r * 2.0f), center, up);
  const Mat4 proj = glm::ortho(-r, r, -r, r, 0.1f, r * 4.0f);
  lightViewProj = proj * view;

  glBindFramebuffer(GL_FRAMEBUFFER, _shadowFbo);
  glViewport(0, 0, _shadowSize, _shadowSize);
  glClear(GL_DEPTH_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  // Front faces cull away most self-shadowing acne on closed meshes.
  glEnable(GL_CULL_FACE);
  glCullFace(GL_FRONT);
  glUseProgram(_depth->id);
  _depth->Set("uLightViewProj", lightViewProj);
  for (const DrawItem* item : casters) {
    const GpuMesh& mesh = *_meshes[item->mesh];
    _depth->Set("uModel", item->model);
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
  }
  glCullFace(GL_BACK);
  _stats.shadowPass = true;
}

void Renderer::DrawSky(const CameraView& camera) {
  glUseProgram(_sky->id);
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
  glBindVertexArray(_skyVao);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  ++_stats.drawCalls;
  glDepthMask(GL_TRUE);
  glDepthFunc(GL_LESS);
}

void Renderer::DrawItems(const std::vector<const DrawItem*>& items, const CameraView& camera,
                         const Mat4& lightViewProj, bool shadowsOn) {
  Program& p = *_lit;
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
                          ? _textures[m.texture]
                          : _whiteTexture);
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
    glBindVertexArray(mesh.vao);
    glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
    ++_stats.drawCalls;
    _stats.triangles += mesh.indexCount / 3;
  }
  (void)camera;
  (void)lightViewProj;
}

void Renderer::Render(const CameraView& camera, const std::vector<DrawItem>& items, int width,
                      int height) {
  _stats = {};
  if (!_ready || width <= 0 || height <= 0) return;
  auto valid = [&](const DrawItem& item) {
    return item.mesh >= 0 && item.mesh < static_cast<int>(_meshes.size()) && item.material >= 0 &&
           item.material < static_cast<int>(_materials.size()) && item.color.a > 0.001f;
  };
  std::vector<const DrawItem*> opaque, transparent, casters;
  opaque.reserve(items.size());
  for (const DrawItem& item : items) {
    if (!valid(item)) continue;
    const Material& m = _materials[item.material];
    const bool see = m.blend != BlendMode::Opaque || item.color.a < 0.999f;
    (see ? transparent : opaque).push_back(&item);
    if (item.castShadows && !m.unlit && _options.shadows) casters.push_back(&item);
  }
  auto worldCenter = [&](const DrawItem* item) {
    return Vec3(item->model * Vec4(_meshes[item->mesh]->center, 1.0f));
  };
  auto distance2 = [&](const DrawItem* item) {
    const Vec3 d = worldCenter(item) - camera.position;
    return glm::dot(d, d);
  };
  // Opaque by material (fewer state changes), then near to far inside a material so the depth
  // test rejects hidden pixels early.
  std::sort(opaque.begin(), opaque.end(), [&](const DrawItem* a, const DrawItem* b) {
    if (a->material != b->material) return a->material < b->material;
    return distance2(a) < distance2(b);
  });
  std::stable_sort(transparent.begin(), transparent.end(),
                   [&](const DrawItem* a, const DrawItem* b) {
                     if (a->sortingOrder != b->sortingOrder)
                       return a->sortingOrder < b->sortingOrder;
                     return distance2(a) > distance2(b);
                   });

  Mat4 lightViewProj(1.0f);
  const bool shadowsOn = _options.shadows && !casters.empty();
  if (shadowsOn) DrawShadowPass(casters, lightViewProj);

  EnsureTargets(width, height);
  glBindFramebuffer(GL_FRAMEBUFFER, _msFbo);
  glViewport(0, 0, width, height);
  glDepthMask(GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glDisable(GL_SCISSOR_TEST);

  Program& p = *_lit;
  glUseProgram(p.id);
  p.Set("uViewProj", camera.projection * camera.view);
  p.Set("uLightViewProj", lightViewProj);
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
  glBindTexture(GL_TEXTURE_2D, shadowsOn ? _shadowTex : 0);
  if (!shadowsOn) {
    // A sampler2DShadow must still see a depth texture; bind the map when it exists.
    if (_shadowTex) glBindTexture(GL_TEXTURE_2D, _shadowTex);
  }
  glActiveTexture(GL_TEXTURE0);

  DrawItems(opaque, camera, lightViewProj, shadowsOn);
  DrawSky(camera);
  glUseProgram(p.id);
  DrawItems(transparent, camera, lightViewProj, shadowsOn);

  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  glEnable(GL_CULL_FACE);
  glBindVertexArray(0);
  if (_msFbo) {
    glBindFramebuffer(GL_READ_FRAMEBUFFER, _msFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
  }
}

}  // namespace platform
