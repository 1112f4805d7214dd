// Every mesh, texture and material of the presentation as plain data, with the ids that scene
// Renderables use. The catalog is filled without GL; Sync() hands what is new to the renderer
// (which then holds the same ids), painting the textures on all cores first.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/render/mesh_data.h"
#include "platform/render/renderer.h"

namespace presentation {

class AssetCatalog {
 public:
  using ImageMaker = std::function<platform::Image()>;

  int AddMesh(std::string name, platform::MeshData mesh);
  // The image is painted at the next Sync (or by Image()).
  int AddTexture(std::string name, ImageMaker make, bool srgb = true);
  int AddMaterial(std::string name, const platform::Material& material);

  int FindMesh(std::string_view name) const;
  int FindMaterial(std::string_view name) const;
  const platform::MeshData& Mesh(int id) const { return _meshes.at(id).data; }
  const platform::Material& MaterialAt(int id) const { return _materials.at(id).material; }
  platform::Material& MaterialAt(int id) { return _materials.at(id).material; }
  const platform::Image& Image(int id);
  int MeshCount() const { return static_cast<int>(_meshes.size()); }
  int MaterialCount() const { return static_cast<int>(_materials.size()); }

  // Registers what the renderer does not have yet. The renderer must have been filled by this
  // catalog only (ids match one to one); fails otherwise.
  Result<Done> Sync(platform::Renderer& renderer);

 private:
  struct MeshEntry {
    std::string name;
    platform::MeshData data;
  };
  struct TextureEntry {
    std::string name;
    ImageMaker make;
    bool srgb = true;
    bool painted = false;
    platform::Image image;
  };
  struct MaterialEntry {
    std::string name;
    platform::Material material;
  };
  // A deque: references to meshes (a board model keeps one) stay valid as rooms add more.
  std::deque<MeshEntry> _meshes;
  std::vector<TextureEntry> _textures;
  std::vector<MaterialEntry> _materials;
  std::map<std::string, int, std::less<>> _meshNames, _textureNames, _materialNames;
  int _syncedMeshes = 0, _syncedTextures = 0, _syncedMaterials = 0;
};

}  // namespace presentation
