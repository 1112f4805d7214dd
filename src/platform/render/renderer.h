// The GL renderer: registries of meshes, textures and materials (referred to by integer ids,
// as Renderable components do), and a frame drawn from a list of draw items under one room's
// lighting: a sky backdrop, a shadow map for the key light, lit opaque surfaces, then
// transparent ones back to front, then flat sprites by sorting order.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/render/gl_handle.h"
#include "platform/render/mesh_data.h"

namespace platform {

enum class BlendMode { Opaque, Transparent, Additive };

struct Material {
  // Linear colour; alpha is the opacity of transparent materials.
  Vec4 baseColor{1, 1, 1, 1};
  // Albedo texture id (sRGB), or -1.
  int texture = -1;
  float metallic = 0;
  float roughness = 0.6f;
  // A Fresnel rim added at grazing angles (glass).
  float rim = 0;
  Vec3 emissive{0, 0, 0};
  BlendMode blend = BlendMode::Opaque;
  // Drawn with its colour as it is (labels, sprites, glows).
  bool unlit = false;
  bool twoSided = false;
  bool receiveShadows = true;
  // Multiplies the mesh's texture coordinates (tiling floors and walls).
  Vec2 uvScale{1, 1};
};

struct PointLight {
  Vec3 position{0, 3, 0};
  // Linear colour times intensity.
  Vec3 color{1, 1, 1};
  float range = 8;
};

// A room's light and sky.
struct Lighting {
  // Direction toward the key light (normalised by the renderer).
  Vec3 keyDirection{-0.4f, 1.0f, 0.3f};
  Vec3 keyColor{2.6f, 2.35f, 2.0f};
  Vec3 fillDirection{0.6f, 0.5f, -0.6f};
  Vec3 fillColor{0.25f, 0.3f, 0.4f};
  // Ambient light from above and below.
  Vec3 ambientSky{0.35f, 0.33f, 0.32f};
  Vec3 ambientGround{0.15f, 0.12f, 0.1f};
  // The backdrop: a vertical gradient with a glow toward the key light.
  Vec3 skyTop{0.08f, 0.1f, 0.16f};
  Vec3 skyHorizon{0.35f, 0.3f, 0.28f};
  Vec3 skyBottom{0.05f, 0.04f, 0.04f};
  std::vector<PointLight> points;  // up to kMaxPointLights are used
  float exposure = 1.0f;
  Vec3 fogColor{0.2f, 0.18f, 0.16f};
  float fogDensity = 0.0f;
  // The region the shadow map covers (a sphere around the board).
  Vec3 shadowCenter{0, 0, 0};
  float shadowRadius = 9;
};

constexpr int kMaxPointLights = 4;

struct DrawItem {
  int mesh = -1;
  int material = -1;
  Mat4 model{1.0f};
  Vec4 color{1, 1, 1, 1};
  int sortingOrder = 0;
  bool castShadows = true;
};

struct CameraView {
  Mat4 view{1.0f};
  Mat4 projection{1.0f};
  Vec3 position{0, 0, 0};
};

struct RenderOptions {
  bool shadows = true;
  int shadowMapSize = 1024;
  // Multisample count of the frame (0 or 1 = none); lowered to what the GL offers.
  int msaaSamples = 4;
};

struct FrameStats {
  int drawCalls = 0;
  int triangles = 0;
  bool shadowPass = false;
  // Pixels of the area redrawn (0 when nothing changed).
  int redrawnPixels = 0;
};

class Renderer {
 public:
  Renderer();
  ~Renderer();
  Renderer(const Renderer&) = delete;
  Renderer& operator=(const Renderer&) = delete;

  // Compiles the shaders on the current GL context; fails with the compiler's complaint.
  Result<Done> Init();
  bool Ready() const { return _ready; }

  // [Registries] ids are stable for the renderer's life. A name makes an entry findable.
  int AddMesh(const MeshData& mesh, std::string_view name = {});
  int AddTexture(const Image& image, bool srgb = true, bool repeat = true,
                 std::string_view name = {});
  int AddMaterial(const Material& material, std::string_view name = {});
  int FindMesh(std::string_view name) const;
  int FindMaterial(std::string_view name) const;
  int MeshCount() const { return static_cast<int>(_meshes.size()); }

  void SetOptions(const RenderOptions& options);
  const RenderOptions& Options() const { return _options; }
  void SetLighting(const Lighting& lighting);
  const Lighting& GetLighting() const { return _lighting; }

  // Draws one frame into the default framebuffer of `width` x `height` pixels. The finished
  // frame is kept: the next frame redraws only the screen area of what changed (an item added,
  // removed, moved or recoloured, with its shadow), and all of it when the camera, the light
  // or the options change.
  void Render(const CameraView& camera, const std::vector<DrawItem>& items, int width, int height);
  const FrameStats& LastStats() const { return _stats; }
  // A key of what a frame would show: the camera and every item (materials and light aside).
  // Equal keys in a row mean nothing moved.
  static std::uint64_t FrameKey(const CameraView& camera, const std::vector<DrawItem>& items);
  // The last frame left an area drawn roughly while things moved; one more frame smooths it.
  bool NeedsRefinement() const {
    return _unrefined.x1 > _unrefined.x0 && _unrefined.y1 > _unrefined.y0;
  }
  // The next frame redraws everything.
  void Invalidate();
  // The multisample count in use (0 when none).
  int MsaaSamples() const { return _msaaActive; }

 private:
  struct GpuMesh;
  struct Program;
  struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  struct Drawn {
    std::uint64_t hash;
    Rect rect;
  };
  Rect ScreenRect(const DrawItem& item, const Mat4& viewProj, int width, int height,
                  bool withShadow) const;
  void DrawScene(const CameraView& camera, const std::vector<const DrawItem*>& opaque,
                 const std::vector<const DrawItem*>& transparent, bool shadowsOn, const Rect& dirty,
                 int width, int height, bool multisample);
  void Present(const Rect& dirty, bool redrawn, int width, int height);
  void EnsurePatch(int width, int height);
  void EnsureLowTarget(int width, int height);
  // The last coarse frame, scaled up, becomes the kept frame.
  void KeepLowResolution(int width, int height);
  void PrepareLowResolution(const CameraView& camera, const std::vector<const DrawItem*>& opaque,
                            const std::vector<const DrawItem*>& transparent, bool shadowsOn,
                            int width, int height);
  void DrawLowResolution(const CameraView& camera, const std::vector<const DrawItem*>& opaque,
                         const std::vector<const DrawItem*>& transparent, bool shadowsOn, int width,
                         int height);
  void EnsureTargets(int width, int height);
  void EnsureShadowMap();
  void DrawShadowPass(const std::vector<const DrawItem*>& casters);
  Mat4 LightViewProj() const;
  static Rect ChangedArea(const std::vector<Drawn>& before, const std::vector<Drawn>& after);
  void DrawSky(const CameraView& camera);
  void DrawItems(Program& program, const std::vector<const DrawItem*>& items, bool shadowsOn,
                 bool coarse);

  bool _ready = false;
  RenderOptions _options;
  Lighting _lighting;
  FrameStats _stats;
  std::vector<std::unique_ptr<GpuMesh>> _meshes;
  std::vector<GlTexture> _textures;
  std::vector<Material> _materials;
  std::map<std::string, int, std::less<>> _meshNames, _textureNames, _materialNames;
  std::unique_ptr<Program> _lit, _litCoarse, _depth, _sky;
  GlVertexArray _skyVao;
  GlTexture _whiteTexture;
  GlFramebuffer _shadowFbo;
  GlTexture _shadowTex;
  int _shadowSize = 0;
  // A framebuffer with its colour and depth-stencil render buffers.
  struct Target {
    GlFramebuffer fbo;
    GlRenderbuffer color, depth;
  };
  // Replaces `t` with new buffers of the size; false when the framebuffer is not complete.
  static bool MakeTarget(Target& t, int samples, int width, int height);
  Target _ms, _frame, _patch, _patchResolve, _low;
  int _patchW = 0, _patchH = 0, _patchSamples = -1;
  int _lowW = 0, _lowH = 0;
  // A moving camera's frame is drawn at 1/_lowDivisor of the size in each direction: 2, and
  // up to 4 while the frames of a flight come slower than they should (a software rasteriser
  // starts at 4).
  int _lowDivisor = 2;
  double _lastMovingFrame = -1;
  // The coarse frame's drawing was done once (see PrepareLowResolution).
  bool _lowPrepared = false;
  // The window shows a coarse frame the kept frame does not hold.
  bool _coarseShown = false;
  bool _softwareRasteriser = false;
  // When set, the full-frame path draws here (the half-resolution frame of a moving camera).
  std::uint32_t _drawTarget = 0;
  // Area drawn without multisampling while it moved, smoothed once it rests.
  Rect _unrefined;
  int _targetW = 0, _targetH = 0, _msaaActive = 0;
  bool _valid = false;
  Mat4 _lastViewProj{0.0f};
  std::vector<Drawn> _lastDrawn;
  std::uint64_t _shadowKey = 0;
  Mat4 _lightViewProj{1.0f};
  std::vector<Drawn> _lastCasters;
  bool _shadowValid = false;
};

}  // namespace platform
