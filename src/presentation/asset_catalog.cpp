/*
 * Stores assets in the order they are added, so an id is the index in its container. Adding only
 * records data; Sync() continues from each _synced counter, passes new entries on in the same
 * order and checks that the renderer answers with the same index. A counter moves only after its
 * entry is accepted.
 */
#include "presentation/asset_catalog.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace presentation {

namespace {
int FindIn(const std::map<std::string, int, std::less<>>& names, std::string_view name) {
  auto it = names.find(name);
  return it == names.end() ? -1 : it->second;
}
}  // namespace

int AssetCatalog::AddMesh(std::string name, platform::MeshData mesh) {
  const int id = static_cast<int>(_meshes.size());
  // The name is used as the key before it is moved away below. Adding a name again points it at
  // the new id, while the old entry keeps its own.
  _meshNames[name] = id;
  _meshes.push_back({std::move(name), std::move(mesh)});
  return id;
}

int AssetCatalog::AddTexture(std::string name, ImageMaker make, bool srgb) {
  const int id = static_cast<int>(_textures.size());
  _textureNames[name] = id;
  _textures.push_back({std::move(name), std::move(make), srgb, false, {}});
  return id;
}

int AssetCatalog::AddMaterial(std::string name, const platform::Material& material) {
  const int id = static_cast<int>(_materials.size());
  _materialNames[name] = id;
  _materials.push_back({std::move(name), material});
  return id;
}

int AssetCatalog::FindMesh(std::string_view name) const {
  return FindIn(_meshNames, name);
}
int AssetCatalog::FindMaterial(std::string_view name) const {
  return FindIn(_materialNames, name);
}

// Paints on first use and keeps the result for Sync(). The reference points into a vector, so a
// later AddTexture() may invalidate it.
const platform::Image& AssetCatalog::Image(int id) {
  TextureEntry& t = _textures.at(id);
  if (!t.painted) {
    t.image = t.make ? t.make() : platform::Image(1, 1);
    t.painted = true;
  }
  return t.image;
}

Result<Done> AssetCatalog::Sync(platform::Renderer& renderer) {
  // Paint the new textures in parallel: they are independent and are most of the start-up.
  const int first = _syncedTextures, count = static_cast<int>(_textures.size()) - first;
  if (count > 0) {
    std::atomic<int> next{first};
    // hardware_concurrency() may return 0, which is raised to 1; three new textures use at most
    // three threads.
    const int workers =
        std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, std::min(count, 16));
    std::vector<std::thread> pool;
    for (int w = 0; w < workers; ++w)
      pool.emplace_back([&] {
        // The atomic increment gives each index to one worker, so no two write the same entry.
        // Makers run concurrently and must not add textures, which could move the vector's
        // storage.
        for (int i = next++; i < first + count; i = next++) {
          TextureEntry& t = _textures[i];
          if (t.painted) continue;
          t.image = t.make ? t.make() : platform::Image(1, 1);
          t.painted = true;
        }
      });
    for (auto& th : pool) th.join();
  }
  for (; _syncedMeshes < static_cast<int>(_meshes.size()); ++_syncedMeshes) {
    const auto& m = _meshes[_syncedMeshes];
    if (renderer.AddMesh(m.data, m.name) != _syncedMeshes) {
      return Result<Done>::Fail("the renderer holds meshes from elsewhere");
    }
  }
  for (; _syncedTextures < static_cast<int>(_textures.size()); ++_syncedTextures) {
    auto& t = _textures[_syncedTextures];
    if (renderer.AddTexture(t.image, t.srgb, true, t.name) != _syncedTextures) {
      return Result<Done>::Fail("the renderer holds textures from elsewhere");
    }
    // The pixels live on in the GL; free the copy.
    t.image = platform::Image();
    t.painted = false;
    t.make = nullptr;
  }
  for (; _syncedMaterials < static_cast<int>(_materials.size()); ++_syncedMaterials) {
    const auto& m = _materials[_syncedMaterials];
    if (renderer.AddMaterial(m.material, m.name) != _syncedMaterials) {
      return Result<Done>::Fail("the renderer holds materials from elsewhere");
    }
  }
  return Result<Done>::Ok({});
}

}  // namespace presentation
