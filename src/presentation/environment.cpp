/*
 * Shows and hides an environment, and furnishes rooms from code: a room builder registers
 * textures, materials and meshes with the asset catalog, places objects under one root and returns
 * the Lighting that goes with them. BuildRoom picks the builder and hands it a RoomKit, the
 * toolbox holding the name prefix, catalog, scene and root. A material must be registered before
 * the objects that use it, because placing takes its id. Geometry and light positions are written
 * separately, so a lamp that moves needs its point light moved as well.
 */
#include "presentation/environment.h"

#include <cmath>
#include <numbers>
#include <string>

#include "presentation/mesh_builder.h"
#include "presentation/procedural_textures.h"

namespace presentation {

using platform::Lighting;
using platform::Mat4;
using platform::Material;
using platform::PointLight;
using platform::SceneObject;
using platform::Vec2;
using platform::Vec3;
using platform::Vec4;

platform::SceneObject& Environment::Fire(
    const std::function<void(platform::SceneObject&)>& callback) {
  // The builder is moved out and cleared before it runs, so it runs at most once, and a nested
  // Fire from inside it would not start it again. The explicit nullptr is needed because moving
  // alone does not promise to leave an empty callable behind.
  if (builder) {
    auto build = std::move(builder);
    builder = nullptr;
    build(*this);
  }
  // Activation follows the build, so a first Fire switches the owner on only after the builder has
  // returned. The callback comes last and gets an owner that is already active. Both the sink and
  // the callback may be empty.
  Owner().SetActive(true);
  if (skySink) skySink(HDR);
  if (callback) callback(Owner());
  return Owner();
}

void Environment::Close() {
  // Only switches the owner off. The builder stays cleared, so the next Fire switches the owner on
  // again without another build.
  Owner().SetActive(false);
}

// [SECTION] building blocks
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// sRGB colour to linear (materials are lit in linear space).
Vec3 Lin(float r, float g, float b) {
  // A plain 2.2 power is used in place of the exact sRGB curve: 0.5 becomes about 0.218, while 0
  // and 1 stay as they are. Channels must not be negative, as pow would then return NaN.
  return Vec3(std::pow(r, 2.2f), std::pow(g, 2.2f), std::pow(b, 2.2f));
}

// Toolbox for one room. It keeps references to the catalog, scene and root, so it must not outlive
// them; BuildRoom makes it as a local for a single build. The furniture methods all end in Put,
// which makes every object a child of the root, so positions are given in the root's space.
class RoomKit {
 public:
  RoomKit(std::string prefix, AssetCatalog& catalog, platform::Scene& scene, SceneObject& root)
      : _prefix(std::move(prefix)), _catalog(catalog), _scene(scene), _root(root) {}

  // Takes a function that makes the image rather than the image itself. Makers that depend on a
  // room variant capture their flag by value, so they stay valid however long the catalog keeps
  // them.
  int Texture(const std::string& name, AssetCatalog::ImageMaker make) {
    return _catalog.AddTexture(_prefix + name, std::move(make));
  }
  int Mat(const std::string& name, Vec3 color, int texture = -1, float roughness = 0.7f,
          float metallic = 0, Vec2 uvScale = Vec2(1)) {
    Material m;
    m.baseColor = Vec4(color, 1);
    m.texture = texture;
    m.roughness = roughness;
    m.metallic = metallic;
    m.uvScale = uvScale;
    return _catalog.AddMaterial(_prefix + name, m);
  }
  // An unlit material for screens, bulbs and ceiling panels. No light is created with it; light
  // that should come from such a fitting has to be listed in Lighting::points.
  int Glow(const std::string& name, Vec3 color) {
    Material m;
    m.baseColor = Vec4(color, 1);
    m.unlit = true;
    return _catalog.AddMaterial(_prefix + name, m);
  }
  int Mesh(const std::string& name, platform::MeshData data) {
    // The running number keeps repeated names apart, so the four "TableLeg" meshes of one table
    // get four different names. The count belongs to the kit and covers all its meshes, so
    // inserting a piece of furniture renumbers the ones built after it.
    return _catalog.AddMesh(_prefix + name + std::to_string(_meshes++), std::move(data));
  }
  // Every object of a room is made here, and none of them casts shadows. The yaw is in degrees.
  // The returned reference lets a caller adjust the object afterwards, as Chair does with its
  // back.
  SceneObject& Put(const std::string& name, int mesh, int material, const Vec3& position,
                   float yawDeg = 0) {
    SceneObject& o = _scene.CreateObject(name, &_root);
    o.SetLocalPosition(position);
    if (yawDeg != 0) o.SetLocalEulerAngles(Vec3(0, yawDeg, 0));
    auto& r = o.AddComponent<platform::Renderable>();
    r.meshId = mesh;
    r.materialId = material;
    r.castShadows = false;
    return o;
  }
  // A box of `size` whose bottom centre is at `base`.
  SceneObject& Block(const std::string& name, const Vec3& size, const Vec3& base, int material,
                     float uvPerUnit = 0, float yawDeg = 0) {
    // The box centre is lifted by half the height, so the object's origin lies on its underside
    // and blocks stack by adding heights: one that is 7 high at kFloor carries the next at kFloor
    // + 7. The yaw turns the box about its own vertical centre line.
    return Put(name, Mesh(name, Box(size, Vec3(0, size.y / 2, 0), uvPerUnit)), material, base,
               yawDeg);
  }

  // Floor, four walls and a ceiling around the table.
  void Shell(int floor, int walls, int ceiling, float halfX = 40, float halfZ = 38,
             float height = 50) {
    // The slab lies below kFloor, so its top face is exactly at kFloor, where the furniture
    // stands. Walls are centred on the half extents and 0.5 thick: with halfZ 38 the inner face is
    // at 37.75, so pictures hung at 37.6 stay 0.15 clear of it.
    Block("Floor", Vec3(halfX * 2, 0.5f, halfZ * 2), Vec3(0, kFloor - 0.5f, 0), floor, 0.05f);
    const float y = kFloor;
    Block("WallFar", Vec3(halfX * 2, height, 0.5f), Vec3(0, y, -halfZ), walls, 0.04f);
    Block("WallNear", Vec3(halfX * 2, height, 0.5f), Vec3(0, y, halfZ), walls, 0.04f);
    Block("WallLeft", Vec3(0.5f, height, halfZ * 2), Vec3(-halfX, y, 0), walls, 0.04f);
    Block("WallRight", Vec3(0.5f, height, halfZ * 2), Vec3(halfX, y, 0), walls, 0.04f);
    // A negative id means no ceiling. Otherwise the slab's underside is at kFloor + height, just
    // where the walls end.
    if (ceiling >= 0)
      Block("Ceiling", Vec3(halfX * 2, 0.5f, halfZ * 2), Vec3(0, y + height, 0), ceiling, 0.05f);
  }
  // A square table under the board with four legs.
  void Table(int top, int legs, float half = 6.8f, bool round = false) {
    // For a round table, half is the radius. The stem's length is what remains between the floor
    // and the underside of the 0.7 thick top, so it follows kTableTop and kFloor if they change.
    // The foot is a wide disc around the stem's lower end.
    if (round) {
      Put("TableTop", Mesh("TableTop", Cylinder(half, 0.7f, 48)), top,
          Vec3(0, kTableTop - 0.7f, 0));
      Put("TableStem", Mesh("TableStem", Cylinder(0.9f, kTableTop - 0.7f - kFloor, 16)), legs,
          Vec3(0, kFloor, 0));
      Put("TableFoot", Mesh("TableFoot", Cylinder(4.5f, 0.5f, 32)), legs, Vec3(0, kFloor, 0));
      return;
    }
    Block("TableTop", Vec3(half * 2, 0.8f, half * 2), Vec3(0, kTableTop - 0.8f, 0), top, 0.08f);
    const float legH = kTableTop - 0.8f - kFloor;
    for (int i = 0; i < 4; ++i) {
      // i runs through the corners: 0 is (-1, -1), 1 is (1, -1), 2 is (-1, 1) and 3 is (1, 1).
      // With half at 6.8 a leg is centred 5.8 out, so its outer face is at 6.3, half a unit inside
      // the edge of the top.
      const float sx = i % 2 ? 1.0f : -1.0f, sz = i / 2 ? 1.0f : -1.0f;
      Block("TableLeg", Vec3(1.0f, legH, 1.0f), Vec3(sx * (half - 1), kFloor, sz * (half - 1)),
            legs);
    }
    // The apron fills the 1.6 units under the top, from kTableTop - 2.4 to kTableTop - 0.8. Its
    // width of half * 2 - 1 puts its sides flush with the outer faces of the legs.
    Block("TableApron", Vec3(half * 2 - 1, 1.6f, half * 2 - 1), Vec3(0, kTableTop - 2.4f, 0), legs);
  }
  // A flat picture hung on a wall facing +z (far wall) or -z (near wall).
  void Picture(const std::string& name, int material, const Vec3& center, float w, float h,
               bool facingNear) {
    platform::MeshData quad = PlaneXY(w, h);
    // The quad is placed by its centre, unlike a Block, and faces +z when not turned. So
    // facingNear goes with the far wall; on the near wall the half turn makes the picture look
    // back into the room.
    Put(name, Mesh(name, std::move(quad)), material, center, facingNear ? 0.0f : 180.0f);
  }
  // base is the floor point under the middle of the seat. Yaw 0 puts the back on the +z side, so a
  // sitter faces -z; 180 reverses that.
  void Chair(int material, const Vec3& base, float yaw) {
    Block("ChairSeat", Vec3(7, 1, 7), base + Vec3(0, 8, 0), material, 0, yaw);
    SceneObject& back = Block("ChairBack", Vec3(7, 9, 1), base + Vec3(0, 9, 0), material, 0, yaw);
    // Block first sets the back over the middle of the seat; this moves it 3 units along the
    // turned z axis. Yaw 0 adds (0, 0, 3) and 180 adds about (0, 0, -3). As the back is 1 thick,
    // its rear face then meets the seat's edge at 3.5.
    back.SetLocalPosition(base + Vec3(0, 9, 0) +
                          Vec3(std::sin(yaw * kPi / 180) * 3, 0, std::cos(yaw * kPi / 180) * 3));
    // The legs take no yaw. Their square layout looks the same after quarter turns, which covers
    // the 0 and 180 that the rooms pass; another angle would turn the seat but not the legs.
    for (int i = 0; i < 4; ++i) {
      const float sx = i % 2 ? 3.0f : -3.0f, sz = i / 2 ? 3.0f : -3.0f;
      Block("ChairLeg", Vec3(0.6f, 8, 0.6f), base + Vec3(sx, 0, sz), material);
    }
  }
  void Plant(const Vec3& base, int pot, int leaves) {
    Put("Pot", Mesh("Pot", Lathe({{0, 0}, {2.2f, 0}, {3, 5}, {0, 5}}, 20, {1, 2, 3})), pot, base);
    // The lower ball has radius 4.5 and its centre at 9, so it reaches down to 4.5 and dips below
    // the pot's rim at 5. That closes the gap without a stem. The upper ball overlaps the lower
    // one in the same way.
    Put("Leaves", Mesh("Leaves", Sphere(4.5f, 8, 12)), leaves, base + Vec3(0, 9, 0));
    Put("Leaves", Mesh("Leaves", Sphere(3.2f, 8, 12)), leaves, base + Vec3(1.5f, 13, 1));
  }
  void Lamp(const Vec3& at, int shade, int bulb, float drop) {
    Put("LampCord", Mesh("LampCord", Cylinder(0.1f, drop, 6, false)), shade, at);
    Put("LampShade",
        Mesh("LampShade", Lathe({{0, 0.2f}, {3.2f, 0}, {0.6f, 3}, {0, 3}}, 24, {1, 2})), shade,
        at - Vec3(0, 3, 0));
    Put("LampBulb", Mesh("LampBulb", Sphere(0.9f, 6, 10)), bulb, at - Vec3(0, 2.6f, 0));
  }

  SceneObject& Root() { return _root; }

 private:
  std::string _prefix;
  AssetCatalog& _catalog;
  platform::Scene& _scene;
  SceneObject& _root;
  int _meshes = 0;
};

Lighting BaseLight() {
  Lighting l;
  // Shadows are kept to a region round the origin, where the table stands; the radius of 7.5 takes
  // in the default table's half width of 6.8. Every room starts from these values and sets its own
  // colours and key direction.
  l.shadowCenter = Vec3(0, 0, 0);
  l.shadowRadius = 7.5f;
  return l;
}

// [SECTION] the rooms

Lighting BuildHomeRoom(RoomKit& k) {
  const int floor = k.Mat("floor", Vec3(1), k.Texture("planks", [] {
    return PlanksTexture(512, Vec3(0.62f, 0.43f, 0.27f), Vec3(0.4f, 0.25f, 0.14f), 8, 11);
  }));
  const int walls = k.Mat("walls", Vec3(1), k.Texture("wallpaper", [] {
    return StripedWallpaper(256, Vec3(0.78f, 0.7f, 0.55f), Vec3(0.72f, 0.62f, 0.48f), 6, 3);
  }));
  const int ceiling = k.Mat("ceiling", Lin(0.85f, 0.82f, 0.78f));
  k.Shell(floor, walls, ceiling);
  const int wood = k.Mat("table", Vec3(1),
                         k.Texture("tablewood",
                                   [] {
                                     return WoodTexture(256, Vec3(0.55f, 0.34f, 0.2f),
                                                        Vec3(0.33f, 0.18f, 0.1f), 7, 21);
                                   }),
                         0.45f);
  k.Table(wood, wood);
  const int rug = k.Mat(
      "rug", Vec3(1),
      k.Texture(
          "rug",
          [] { return CarpetTexture(256, Vec3(0.45f, 0.12f, 0.1f), Vec3(0.8f, 0.62f, 0.35f), 5); }),
      0.95f);
  // The rug is a slab 0.1 thick resting on the floor, so its upper face does not coincide with the
  // floor's and flicker against it.
  k.Block("Rug", Vec3(36, 0.1f, 28), Vec3(0, kFloor, 0), rug);
  // A sofa against the far wall, a picture over it, a floor lamp and a window.
  const int fabric = k.Mat("sofa", Lin(0.32f, 0.38f, 0.3f), -1, 0.9f);
  // The seat is 7 high, so the back starts at 7. The arms are centred on the seat's ends (17 is
  // half of 34) and therefore overlap it without leaving a seam.
  k.Block("SofaSeat", Vec3(34, 7, 10), Vec3(0, kFloor, -31), fabric);
  k.Block("SofaBack", Vec3(34, 9, 3), Vec3(0, kFloor + 7, -35), fabric);
  k.Block("SofaArmL", Vec3(3, 10, 10), Vec3(-17, kFloor, -31), fabric);
  k.Block("SofaArmR", Vec3(3, 10, 10), Vec3(17, kFloor, -31), fabric);
  const int painting =
      k.Mat("painting", Vec3(1), k.Texture("painting", [] { return PaintingTexture(256, 160, 4); }),
            0.6f);
  // The heights of the painting and the windows count from the root's origin, not from kFloor like
  // the furniture. A change of kFloor would move the sofa but leave them where they are.
  k.Picture("Painting", painting, Vec3(0, 14, -37.6f), 24, 15, true);
  const int window = k.Glow("window", Lin(0.95f, 0.92f, 0.85f));
  const int windowTex = k.Mat("windowpane", Vec3(1.4f), k.Texture("window", [] {
    return WindowTexture(256, Vec3(0.62f, 0.72f, 0.85f), Vec3(0.9f, 0.88f, 0.84f), 3, 8);
  }));
  k.Picture("Window", windowTex, Vec3(-25, 12, 37.6f), 18, 22, false);
  k.Picture("Window", windowTex, Vec3(25, 12, 37.6f), 18, 22, false);
  const int brass = k.Mat("brass", Lin(0.8f, 0.6f, 0.3f), -1, 0.3f, 1);
  const int shade = k.Mat("shade", Lin(0.95f, 0.85f, 0.65f), -1, 0.9f);
  // The pole is 30 high and the shade starts at 27, so the shade covers the upper part of the
  // pole. The point light at the end of this function repeats the same x and z at kFloor + 26,
  // just under the shade.
  k.Put("LampPole", k.Mesh("LampPole", Cylinder(0.4f, 30, 8)), brass, Vec3(30, kFloor, -30));
  k.Put("LampShade", k.Mesh("LampShade", Lathe({{3, 0}, {5, 0}, {3.5f, 6}, {2, 6}}, 20)), shade,
        Vec3(30, kFloor + 27, -30));
  (void)window;
  const int books =
      k.Mat("books", Vec3(1), k.Texture("books", [] { return BookshelfTexture(256, 2); }));
  k.Block("Bookcase", Vec3(16, 30, 5), Vec3(-30, kFloor, 34), books, 0.05f);
  k.Plant(Vec3(-33, kFloor, -31), k.Mat("pot", Lin(0.7f, 0.4f, 0.3f), -1, 0.8f),
          k.Mat("leaves", Lin(0.22f, 0.4f, 0.18f), -1, 0.8f));

  Lighting l = BaseLight();
  // The vector points up toward the light, not along its rays. It is stored as written and is not
  // of unit length: this one measures about 1.15.
  l.keyDirection = Vec3(-0.35f, 1, 0.45f);
  l.keyColor = Vec3(2.4f, 2.1f, 1.7f);
  l.fillColor = Vec3(0.25f, 0.28f, 0.35f);
  l.ambientSky = Vec3(0.42f, 0.36f, 0.3f);
  l.ambientGround = Vec3(0.2f, 0.14f, 0.1f);
  l.skyTop = Vec3(0.45f, 0.38f, 0.3f);
  l.skyHorizon = Vec3(0.6f, 0.5f, 0.38f);
  l.skyBottom = Vec3(0.2f, 0.14f, 0.1f);
  l.points = {{Vec3(30, kFloor + 26, -30), Vec3(8, 6, 3.5f), 45}};
  return l;
}

// grand selects the larger variant: a tiled floor, a shell 80 high instead of 50, taller shelves,
// columns and extra lights. Both variants use the same short material names, so only the prefix
// given by BuildRoom can tell them apart in the catalog.
Lighting BuildLibrary(RoomKit& k, bool grand) {
  const int floor = grand
                        ? k.Mat("floor", Vec3(1),
                                k.Texture("marble",
                                          [] {
                                            return TilesTexture(256, Vec3(0.85f, 0.82f, 0.76f),
                                                                Vec3(0.25f, 0.22f, 0.2f), 4, 5);
                                          }),
                                0.35f)
                        : k.Mat("floor", Vec3(1),
                                k.Texture("planks",
                                          [] {
                                            return PlanksTexture(512, Vec3(0.38f, 0.22f, 0.12f),
                                                                 Vec3(0.22f, 0.12f, 0.06f), 10, 31);
                                          }),
                                0.5f);
  const int walls = k.Mat("walls", Lin(0.35f, 0.2f, 0.12f), -1, 0.7f);
  const int ceiling = k.Mat("ceiling", Lin(0.3f, 0.2f, 0.14f));
  const float height = grand ? 80.0f : 50.0f;
  k.Shell(floor, walls, ceiling, 40, 38, height);
  const int shelves =
      k.Mat("shelves", Vec3(1),
            k.Texture("books", [grand] { return BookshelfTexture(512, grand ? 77 : 13); }), 0.8f);
  // Shelves along every wall, floor to (almost) ceiling.
  const float sh = grand ? 60.0f : 40.0f;
  // x takes -30, -10, 10 and 30, all exact in float, so the <= test includes the last one. Cases
  // 19.5 wide at a spacing of 20 leave gaps of 0.5 and span -39.75 to 39.75, just filling the
  // space between the side walls' inner faces.
  for (float x = -30; x <= 30; x += 20) {
    k.Block("ShelfFar", Vec3(19.5f, sh, 4), Vec3(x, kFloor, -35.5f), shelves, 0.05f);
    k.Block("ShelfNear", Vec3(19.5f, sh, 4), Vec3(x, kFloor, 35.5f), shelves, 0.05f, 180);
  }
  // The side cases are turned a quarter, so their width of 24.5 runs along z. Three of them at a
  // spacing of 25 cover -37.25 to 37.25, which stays inside the end walls.
  for (float z = -25; z <= 25; z += 25) {
    k.Block("ShelfLeft", Vec3(24.5f, sh, 4), Vec3(-37.5f, kFloor, z), shelves, 0.05f, 90);
    k.Block("ShelfRight", Vec3(24.5f, sh, 4), Vec3(37.5f, kFloor, z), shelves, 0.05f, -90);
  }
  const int oak = k.Mat(
      "table", Vec3(1),
      k.Texture(
          "tablewood",
          [] { return WoodTexture(256, Vec3(0.36f, 0.2f, 0.1f), Vec3(0.2f, 0.1f, 0.05f), 9, 41); }),
      0.35f);
  k.Table(oak, oak, 7);
  const int leather = k.Mat("leather", Lin(0.1f, 0.25f, 0.16f), -1, 0.5f);
  // The sheet is 0.05 thick and sunk 0.04 into the table, so 0.01 stands out. That is enough to
  // keep its face from coinciding with the table top.
  k.Block("Blotter", Vec3(12.4f, 0.05f, 12.4f), Vec3(0, kTableTop - 0.04f, 0), leather);
  const int brass = k.Mat("brass", Lin(0.85f, 0.65f, 0.3f), -1, 0.25f, 1);
  const int green = k.Mat("lampglass", Lin(0.1f, 0.5f, 0.25f), -1, 0.2f);
  // A banker's lamp on a side table by the far shelves.
  k.Block("SideTable", Vec3(10, 14, 6), Vec3(-24, kFloor, -30), oak, 0.08f);
  // The side table is 14 high, so the lamp's base starts there. The base is 6.5 high and the shade
  // begins at 20, half a unit below the base's end, so the two parts overlap. The point light at
  // kFloor + 19 shares their x and z.
  k.Put("LampBase", k.Mesh("LampBase", Cylinder(0.8f, 6.5f, 12)), brass,
        Vec3(-24, kFloor + 14, -30));
  k.Put("LampShade",
        k.Mesh("LampShade", Lathe({{0.4f, 0}, {3.2f, 0.3f}, {2.9f, 2.0f}, {0.3f, 2.3f}}, 18)),
        green, Vec3(-24, kFloor + 20, -30));
  if (grand) {
    const int column = k.Mat("column", Lin(0.8f, 0.76f, 0.7f), -1, 0.4f);
    // One column toward each corner, made as tall as the shell so that it reaches the ceiling
    // whatever height is chosen above.
    for (float x : {-22.0f, 22.0f})
      for (float z : {-22.0f, 22.0f})
        k.Put("Column", k.Mesh("Column", Cylinder(2.2f, height, 20)), column, Vec3(x, kFloor, z));
    const int bulb = k.Glow("bulb", Vec3(1.0f, 0.85f, 0.6f));
    k.Lamp(Vec3(0, kFloor + height, -18), brass, bulb, 28);
    k.Lamp(Vec3(0, kFloor + height, 18), brass, bulb, 28);
  }
  Lighting l = BaseLight();
  l.keyDirection = Vec3(0.3f, 1, -0.25f);
  l.keyColor = grand ? Vec3(2.2f, 1.9f, 1.45f) : Vec3(2.0f, 1.7f, 1.2f);
  l.fillColor = Vec3(0.15f, 0.16f, 0.2f);
  l.ambientSky = Vec3(0.28f, 0.22f, 0.16f);
  l.ambientGround = Vec3(0.12f, 0.08f, 0.05f);
  l.skyTop = Vec3(0.25f, 0.17f, 0.1f);
  l.skyHorizon = Vec3(0.45f, 0.3f, 0.16f);
  l.skyBottom = Vec3(0.1f, 0.06f, 0.03f);
  l.points = {{Vec3(-24, kFloor + 19, -30), Vec3(5.0f, 4.6f, 2.4f), 24}};
  // The list was just assigned with the side table's light as its one entry. The larger variant
  // appends to it, so the assignment has to come first or it would wipe these two.
  if (grand) {
    l.points.push_back({Vec3(0, kFloor + 50, -18), Vec3(9, 7, 4.5f), 60});
    l.points.push_back({Vec3(0, kFloor + 50, 18), Vec3(9, 7, 4.5f), 60});
  }
  l.fogColor = Vec3(0.12f, 0.08f, 0.05f);
  l.fogDensity = 0.006f;
  return l;
}

Lighting BuildOffice(RoomKit& k, bool loft) {
  // Both are left unset here, and each branch must assign them before Shell reads them. A further
  // variant has to do the same.
  int floor, walls;
  if (loft) {
    floor = k.Mat(
        "floor", Vec3(1),
        k.Texture("concrete", [] { return ConcreteTexture(256, Vec3(0.55f, 0.54f, 0.52f), 19); }),
        0.6f);
    walls = k.Mat("walls", Vec3(1),
                  k.Texture("bricks",
                            [] {
                              return BricksTexture(256, Vec3(0.55f, 0.28f, 0.18f),
                                                   Vec3(0.7f, 0.66f, 0.6f), 23);
                            }),
                  0.85f, 0, Vec2(1));
  } else {
    floor = k.Mat("floor", Vec3(1),
                  k.Texture("carpet",
                            [] {
                              return TilesTexture(256, Vec3(0.32f, 0.34f, 0.38f),
                                                  Vec3(0.28f, 0.3f, 0.34f), 4, 29);
                            }),
                  0.95f);
    walls = k.Mat("walls", Lin(0.72f, 0.74f, 0.76f), -1, 0.8f);
  }
  const int ceiling = k.Mat("ceiling", loft ? Lin(0.3f, 0.3f, 0.32f) : Lin(0.9f, 0.9f, 0.9f));
  k.Shell(floor, walls, ceiling, 40, 38, loft ? 70.0f : 48.0f);
  const int window = k.Mat("window", Vec3(1.6f), k.Texture("window", [loft] {
    return WindowTexture(256, Vec3(0.55f, 0.7f, 0.9f), loft ? Vec3(0.1f, 0.1f, 0.1f) : Vec3(0.85f),
                         loft ? 4 : 2, loft ? 3 : 7);
  }));
  // Windows 17 wide at a spacing of 20 leave 3 units of wall between them. The loft's are 34 high
  // and centred at 22, so they run from 5 to 39; the plain office's run from 1 to 23.
  for (float x : {-20.0f, 0.0f, 20.0f}) {
    k.Picture("WindowFar", window, Vec3(x, loft ? 22.0f : 12.0f, -37.6f), 17, loft ? 34.0f : 22.0f,
              true);
    k.Picture("WindowNear", window, Vec3(x, loft ? 22.0f : 12.0f, 37.6f), 17, loft ? 34.0f : 22.0f,
              false);
  }
  const int desk = k.Mat("table", Vec3(1),
                         k.Texture("tablewood",
                                   [loft] {
                                     return loft ? WoodTexture(256, Vec3(0.7f, 0.55f, 0.38f),
                                                               Vec3(0.5f, 0.36f, 0.22f), 5, 51)
                                                 : WoodTexture(256, Vec3(0.85f, 0.8f, 0.72f),
                                                               Vec3(0.7f, 0.64f, 0.56f), 4, 52);
                                   }),
                         0.5f);
  const int steel = k.Mat("steel", Lin(0.35f, 0.36f, 0.38f), -1, 0.35f, 1);
  k.Table(desk, steel);
  // A monitor and a plant on a side desk, shelves with binders.
  k.Block("SideDesk", Vec3(26, 1, 10), Vec3(-20, kFloor + 13, -31), desk);
  // The legs are 13 high, just up to the underside of the desk top, and stand half a unit in from
  // its ends: the top spans x -33 to -7, and the legs, 1 wide, are centred at -32 and -8.
  k.Block("SideDeskLegL", Vec3(1, 13, 9), Vec3(-32, kFloor, -31), steel);
  k.Block("SideDeskLegR", Vec3(1, 13, 9), Vec3(-8, kFloor, -31), steel);
  const int screen = k.Glow("screen", Lin(0.3f, 0.45f, 0.6f));
  const int black = k.Mat("plasticblack", Lin(0.05f, 0.05f, 0.06f), -1, 0.4f);
  k.Block("Monitor", Vec3(12, 7.5f, 0.8f), Vec3(-20, kFloor + 17, -33), black);
  // The case runs from 17 to 24.5 above the floor, so its middle is close to 20.8. Its front face
  // is at z -32.6 and the screen at -32.5, just ahead of it; any further back and the case would
  // hide the screen.
  k.Picture("MonitorScreen", screen, Vec3(-20, kFloor + 20.8f, -32.5f), 11, 6.5f, true);
  k.Block("MonitorStand", Vec3(1, 3, 1), Vec3(-20, kFloor + 14, -33), black);
  k.Plant(Vec3(30, kFloor, -30), k.Mat("pot", Lin(0.9f, 0.9f, 0.88f), -1, 0.4f),
          k.Mat("leaves", Lin(0.18f, 0.42f, 0.2f), -1, 0.8f));
  if (loft) {
    const int beam = k.Mat("beam", Lin(0.12f, 0.12f, 0.13f), -1, 0.5f, 1);
    // Five beams, at z -30, -15, 0, 15 and 30. Each is 80 long, twice the half extent given to
    // Shell, so it reaches from wall to wall. They sit at 62, below the loft's ceiling at 70.
    for (float z = -30; z <= 30; z += 15)
      k.Block("Beam", Vec3(80, 2.5f, 1.5f), Vec3(0, kFloor + 62, z), beam);
    const int bulb = k.Glow("bulb", Vec3(1.0f, 0.8f, 0.5f));
    for (float x : {-12.0f, 12.0f}) k.Lamp(Vec3(x, kFloor + 62, -8), beam, bulb, 38);
    const int sofa = k.Mat("sofa", Lin(0.45f, 0.3f, 0.18f), -1, 0.55f);
    k.Block("Sofa", Vec3(30, 7, 10), Vec3(12, kFloor, 31), sofa);
    k.Block("SofaBack", Vec3(30, 8, 3), Vec3(12, kFloor + 7, 35), sofa);
  } else {
    const int binder =
        k.Mat("binders", Vec3(1), k.Texture("binders", [] { return BookshelfTexture(256, 99); }));
    k.Block("Cabinet", Vec3(18, 22, 5), Vec3(25, kFloor, 34.5f), binder, 0.05f);
    const int panel = k.Glow("ceilinglight", Vec3(1.0f, 1.0f, 0.95f));
    // The panels end at 47.7, which is 0.3 short of the ceiling at 48, so no faces coincide. The
    // height is tied to the one passed to Shell above and has to change with it.
    for (float x : {-15.0f, 15.0f})
      k.Block("CeilingLight", Vec3(12, 0.3f, 6), Vec3(x, kFloor + 47.4f, 0), panel);
  }
  Lighting l = BaseLight();
  l.keyDirection = loft ? Vec3(0.2f, 1, -0.6f) : Vec3(0.25f, 1, -0.4f);
  l.keyColor = loft ? Vec3(2.3f, 2.2f, 2.0f) : Vec3(2.2f, 2.25f, 2.3f);
  l.fillColor = Vec3(0.3f, 0.35f, 0.45f);
  l.ambientSky = loft ? Vec3(0.38f, 0.38f, 0.4f) : Vec3(0.48f, 0.5f, 0.55f);
  l.ambientGround = Vec3(0.14f, 0.14f, 0.15f);
  l.skyTop = Vec3(0.45f, 0.55f, 0.7f);
  l.skyHorizon = Vec3(0.7f, 0.72f, 0.75f);
  l.skyBottom = Vec3(0.2f, 0.2f, 0.22f);
  // Only the loft sets point lights. The plain office leaves the list as BaseLight returned it and
  // relies on the key, fill and ambient values.
  if (loft)
    l.points = {{Vec3(-12, kFloor + 20, -8), Vec3(5, 3.6f, 1.8f), 30},
                {Vec3(12, kFloor + 20, -8), Vec3(5, 3.6f, 1.8f), 30}};
  return l;
}

Lighting BuildCaffe(RoomKit& k) {
  const int floor = k.Mat("floor", Vec3(1),
                          k.Texture("tiles",
                                    [] {
                                      return TilesTexture(256, Vec3(0.82f, 0.78f, 0.7f),
                                                          Vec3(0.2f, 0.17f, 0.15f), 6, 61);
                                    }),
                          0.4f);
  const int walls = k.Mat("walls", Vec3(1),
                          k.Texture("wallpaper",
                                    [] {
                                      return StripedWallpaper(256, Vec3(0.55f, 0.32f, 0.22f),
                                                              Vec3(0.48f, 0.27f, 0.18f), 10, 62);
                                    }),
                          0.8f);
  const int ceiling = k.Mat("ceiling", Lin(0.25f, 0.16f, 0.1f));
  k.Shell(floor, walls, ceiling);
  const int marble = k.Mat("table", Vec3(1),
                           k.Texture("marble",
                                     [] {
                                       return MarbleTexture(256, Vec3(0.88f, 0.86f, 0.82f),
                                                            Vec3(0.45f, 0.42f, 0.4f), 63);
                                     }),
                           0.25f);
  const int iron = k.Mat("iron", Lin(0.08f, 0.08f, 0.08f), -1, 0.4f, 1);
  const int walnut = k.Mat("table", Vec3(1),
                           k.Texture("tablewood",
                                     [] {
                                       return WoodTexture(256, Vec3(0.32f, 0.18f, 0.1f),
                                                          Vec3(0.18f, 0.09f, 0.05f), 8, 65);
                                     }),
                           0.4f);
  // The last argument asks for the round table, so 7.6 is a radius here, and the iron goes to the
  // stem and foot instead of four legs and an apron.
  k.Table(walnut, iron, 7.6f, true);
  // The counter, cups, little tables and warm pendant lamps.
  const int counter = k.Mat("counter", Vec3(1),
                            k.Texture("counterwood",
                                      [] {
                                        return WoodTexture(256, Vec3(0.4f, 0.22f, 0.12f),
                                                           Vec3(0.25f, 0.12f, 0.06f), 12, 64);
                                      }),
                            0.4f);
  k.Block("Counter", Vec3(50, 17, 7), Vec3(0, kFloor, -32), counter, 0.06f);
  // The slab adds 1 to the counter's height of 17 and overhangs it by half a unit on every side.
  // Things that stand on the counter therefore start at kFloor + 18, as the machine and the cups
  // do.
  k.Block("CounterTop", Vec3(51, 1, 8), Vec3(0, kFloor + 17, -32), marble);
  const int chrome = k.Mat("chrome", Lin(0.9f, 0.9f, 0.92f), -1, 0.15f, 1);
  k.Block("Espresso", Vec3(9, 8, 5), Vec3(-12, kFloor + 18, -33), chrome);
  const int shelf = k.Mat("bottles", Vec3(1),
                          k.Texture("bottles", [] { return BookshelfTexture(256, 66); }), 0.3f);
  k.Block("BackShelf", Vec3(40, 18, 2), Vec3(0, kFloor + 22, -36.5f), shelf, 0.05f);
  const int cup = k.Mat("cup", Lin(0.95f, 0.95f, 0.92f), -1, 0.2f);
  // The profile climbs the outside to the rim at 1.8, steps inward and runs down to 0.2 on the
  // axis, which makes the cup hollow with a thin bottom. Mesh is called inside the loop, so each
  // cup registers a mesh of its own.
  for (float x : {0.0f, 4.0f, 8.0f})
    k.Put("Cup",
          k.Mesh("Cup", Lathe({{0, 0}, {0.9f, 0}, {1.1f, 1.8f}, {0.95f, 1.8f}, {0, 0.2f}}, 16)),
          cup, Vec3(x, kFloor + 18, -30));
  for (float x : {-28.0f, 28.0f}) {
    // The top starts at 13, exactly where the stem of that height ends. Both values have to change
    // together.
    k.Put("SmallTable", k.Mesh("SmallTable", Cylinder(5, 0.6f, 32)), marble,
          Vec3(x, kFloor + 13, 10));
    k.Put("SmallTableStem", k.Mesh("SmallTableStem", Cylinder(0.5f, 13, 10)), iron,
          Vec3(x, kFloor, 10));
  }
  const int bulb = k.Glow("bulb", Vec3(1.0f, 0.75f, 0.45f));
  for (float x : {-18.0f, 0.0f, 18.0f}) k.Lamp(Vec3(x, kFloor + 50, -24), iron, bulb, 20);
  k.Plant(Vec3(34, kFloor, 32), k.Mat("pot", Lin(0.5f, 0.3f, 0.2f), -1, 0.8f),
          k.Mat("leaves", Lin(0.2f, 0.38f, 0.15f), -1, 0.8f));
  Lighting l = BaseLight();
  l.keyDirection = Vec3(-0.2f, 1, -0.35f);
  l.keyColor = Vec3(2.3f, 1.75f, 1.15f);
  l.fillColor = Vec3(0.2f, 0.16f, 0.14f);
  l.ambientSky = Vec3(0.36f, 0.25f, 0.16f);
  l.ambientGround = Vec3(0.16f, 0.1f, 0.06f);
  l.skyTop = Vec3(0.3f, 0.18f, 0.1f);
  l.skyHorizon = Vec3(0.55f, 0.34f, 0.18f);
  l.skyBottom = Vec3(0.12f, 0.07f, 0.04f);
  for (float x : {-18.0f, 0.0f, 18.0f})
    l.points.push_back({Vec3(x, kFloor + 26, -24), Vec3(7, 4.5f, 2), 32});
  // A weaker light close to the table: its colour peaks at 1.6, against 7 for the three above. Its
  // height counts from the root's origin, not from kFloor.
  l.points.push_back({Vec3(0, 12, 6), Vec3(1.6f, 1.1f, 0.6f), 20});
  return l;
}

// One builder serves two halls. With conference set it makes the lower, carpeted room with chairs
// and a screen; otherwise it makes the stage with rows of seats. The dark ceiling, the table and
// its metal legs are shared, so a change to those shows in both.
Lighting BuildConcertHall(RoomKit& k, bool conference) {
  const int floor = conference
                        ? k.Mat("floor", Vec3(1),
                                k.Texture("carpet",
                                          [] {
                                            return CarpetTexture(256, Vec3(0.12f, 0.16f, 0.32f),
                                                                 Vec3(0.3f, 0.35f, 0.55f), 71);
                                          }),
                                0.95f)
                        : k.Mat("floor", Vec3(1),
                                k.Texture("stage",
                                          [] {
                                            return PlanksTexture(512, Vec3(0.35f, 0.2f, 0.1f),
                                                                 Vec3(0.2f, 0.1f, 0.05f), 12, 72);
                                          }),
                                0.45f);
  const int walls =
      conference ? k.Mat("walls", Vec3(1),
                         k.Texture("panels",
                                   [] {
                                     return StripedWallpaper(256, Vec3(0.5f, 0.42f, 0.32f),
                                                             Vec3(0.44f, 0.36f, 0.27f), 4, 73);
                                   }),
                         0.6f)
                 : k.Mat("walls", Vec3(1),
                         k.Texture("curtain",
                                   [] {
                                     return StripedWallpaper(256, Vec3(0.45f, 0.04f, 0.05f),
                                                             Vec3(0.3f, 0.02f, 0.03f), 16, 74);
                                   }),
                         0.9f);
  const int ceiling = k.Mat("ceiling", Lin(0.05f, 0.05f, 0.06f));
  // The concert hall is twice as high as the conference room and 5 wider and deeper on each side.
  // Objects near a wall depend on these extents: the screen at z -39.6 fits a half depth of 40,
  // and the last seat row, centred at 42 and 5 deep, ends at 44.5, just short of the wall face at
  // 44.75.
  k.Shell(floor, walls, ceiling, conference ? 45.0f : 50.0f, conference ? 40.0f : 45.0f,
          conference ? 45.0f : 90.0f);
  // The variable's name fits only the concert hall; for a conference it holds a nearly white
  // cloth.
  const int black = k.Mat(
      "tablecloth", conference ? Lin(0.85f, 0.85f, 0.82f) : Lin(0.05f, 0.05f, 0.05f), -1, 0.8f);
  const int legs = k.Mat("legs", Lin(0.1f, 0.1f, 0.1f), -1, 0.4f, 1);
  k.Table(black, legs, 7);
  const int seat =
      k.Mat("seats", conference ? Lin(0.15f, 0.15f, 0.18f) : Lin(0.5f, 0.05f, 0.06f), -1, 0.8f);
  if (conference) {
    // A long table with chairs, a projection screen, flags.
    const int screen = k.Glow("screen", Lin(0.55f, 0.65f, 0.8f));
    k.Picture("Screen", screen, Vec3(0, 16, -39.6f), 44, 24, true);
    k.Block("Podium", Vec3(8, 16, 5), Vec3(30, kFloor, -30),
            k.Mat("podium", Lin(0.35f, 0.22f, 0.12f), -1, 0.5f));
    // Each row has six chairs, at x -30 to 30 in steps of 12. The near rows stand at z 22 and 32
    // with yaw 0, the far ones at -22 and -30 with yaw 180, so all the backs point away from the
    // table.
    for (int row = 0; row < 2; ++row)
      for (float x = -30; x <= 30; x += 12) {
        k.Chair(seat, Vec3(x, kFloor, 22.0f + row * 10), 0);
        k.Chair(seat, Vec3(x, kFloor, -22.0f - row * 8), 180);
      }
    const int panel = k.Glow("ceilinglight", Vec3(1.0f, 1.0f, 0.96f));
    for (float x : {-20.0f, 0.0f, 20.0f})
      k.Block("CeilingLight", Vec3(10, 0.3f, 10), Vec3(x, kFloor + 44.5f, 0), panel);
  } else {
    // Rows of red seats rising toward the back, a piano and spotlights over the stage.
    for (int row = 0; row < 4; ++row)
      for (float x = -36; x <= 36; x += 8)
        k.Block("Seat", Vec3(6.5f, 8, 5), Vec3(x, kFloor + row * 3.5f, 24.0f + row * 6), seat);
    const int piano = k.Mat("piano", Lin(0.02f, 0.02f, 0.02f), -1, 0.12f);
    // The body starts at 6, the height of the leg block under it. Both parts repeat the same x, z
    // and yaw of 20; if only one is changed, the legs no longer line up with the body.
    k.Block("Piano", Vec3(14, 10, 20), Vec3(-24, kFloor + 6, -26), piano, 0, 20);
    k.Block("PianoLegs", Vec3(12, 6, 16), Vec3(-24, kFloor, -26), legs, 0, 20);
    const int stand = k.Mat("stand", Lin(0.6f, 0.55f, 0.45f), -1, 0.3f, 1);
    for (float x : {10.0f, 18.0f, 26.0f})
      k.Put("MusicStand", k.Mesh("MusicStand", Cylinder(0.3f, 16, 6)), stand, Vec3(x, kFloor, -28));
    // These cylinders only look bright. The stage light itself is the key light set further down,
    // so moving them changes nothing in the lighting.
    const int spot = k.Glow("spot", Vec3(1.0f, 0.95f, 0.8f));
    for (float x : {-20.0f, 0.0f, 20.0f})
      k.Put("Spot", k.Mesh("Spot", Cylinder(1.5f, 3, 12)), spot, Vec3(x, kFloor + 70, 10));
  }
  Lighting l = BaseLight();
  // Fog is set only in the concert branch; a conference keeps the fog values that BaseLight
  // returned. The concert hall has the strongest key colour and the lowest ambient of all the
  // rooms, so raising its ambient values quickly weakens the contrast.
  if (conference) {
    l.keyDirection = Vec3(0.1f, 1, 0.2f);
    l.keyColor = Vec3(2.1f, 2.15f, 2.2f);
    l.fillColor = Vec3(0.3f, 0.33f, 0.4f);
    l.ambientSky = Vec3(0.42f, 0.44f, 0.5f);
    l.ambientGround = Vec3(0.1f, 0.11f, 0.16f);
    l.skyTop = Vec3(0.2f, 0.25f, 0.35f);
    l.skyHorizon = Vec3(0.5f, 0.52f, 0.58f);
    l.skyBottom = Vec3(0.08f, 0.08f, 0.12f);
    l.points = {{Vec3(0, 16, -34), Vec3(2.5f, 3, 4), 30}};
  } else {
    // One strong, warm stage light from above; the hall stays dark.
    l.keyDirection = Vec3(0.05f, 1, 0.35f);
    l.keyColor = Vec3(3.4f, 3.0f, 2.4f);
    l.fillColor = Vec3(0.1f, 0.05f, 0.08f);
    l.ambientSky = Vec3(0.12f, 0.08f, 0.08f);
    l.ambientGround = Vec3(0.05f, 0.02f, 0.02f);
    l.skyTop = Vec3(0.05f, 0.03f, 0.05f);
    l.skyHorizon = Vec3(0.25f, 0.08f, 0.08f);
    l.skyBottom = Vec3(0.02f, 0.01f, 0.01f);
    l.points = {{Vec3(-20, 12, -20), Vec3(6, 2, 1.5f), 40},
                {Vec3(20, 12, -20), Vec3(6, 2, 1.5f), 40},
                {Vec3(0, 30, 30), Vec3(3, 1, 0.8f), 40}};
    l.fogColor = Vec3(0.06f, 0.03f, 0.03f);
    l.fogDensity = 0.01f;
  }
  return l;
}

Lighting BuildClassRoom(RoomKit& k) {
  const int floor = k.Mat("floor", Vec3(1),
                          k.Texture("lino",
                                    [] {
                                      return TilesTexture(256, Vec3(0.7f, 0.66f, 0.55f),
                                                          Vec3(0.62f, 0.58f, 0.48f), 4, 81);
                                    }),
                          0.6f);
  const int walls = k.Mat("walls", Lin(0.66f, 0.76f, 0.62f), -1, 0.85f);
  const int ceiling = k.Mat("ceiling", Lin(0.92f, 0.92f, 0.9f));
  k.Shell(floor, walls, ceiling);
  const int board =
      k.Mat("chalkboard", Vec3(1),
            k.Texture("chalkboard", [] { return ChalkboardTexture(512, 256, 82); }), 0.9f);
  // Centred at 14 and 24 high, the board runs from 2 to 26. It hangs on the far wall, the side
  // that the chairs below are turned to.
  k.Picture("Chalkboard", board, Vec3(0, 14, -37.6f), 50, 24, true);
  const int desk = k.Mat("table", Vec3(1),
                         k.Texture("deskwood",
                                   [] {
                                     return WoodTexture(256, Vec3(0.72f, 0.56f, 0.36f),
                                                        Vec3(0.55f, 0.4f, 0.24f), 6, 83);
                                   }),
                         0.55f);
  const int metal = k.Mat("frame", Lin(0.2f, 0.35f, 0.5f), -1, 0.4f, 0.6f);
  k.Table(desk, metal);
  for (int row = 0; row < 2; ++row)
    for (float x : {-30.0f, 30.0f}) {
      // z is -10 for the first row and 12 for the second. A desk is 9 deep and ends at z + 4.5,
      // which is where the 7 deep seat begins when its chair is centred at z + 8. Yaw 0 keeps the
      // chair's back on the +z side, away from the desk.
      const float z = -10.0f + row * 22;
      k.Block("Desk", Vec3(14, 0.8f, 9), Vec3(x, kFloor + 12, z), desk);
      k.Block("DeskLegs", Vec3(12, 12, 7), Vec3(x, kFloor, z), metal);
      k.Chair(metal, Vec3(x, kFloor, z + 8), 0);
    }
  const int window = k.Mat("window", Vec3(1.6f), k.Texture("window", [] {
    return WindowTexture(256, Vec3(0.6f, 0.75f, 0.9f), Vec3(0.92f, 0.92f, 0.9f), 3, 84);
  }));
  for (float x : {-22.0f, 0.0f, 22.0f})
    k.Picture("Window", window, Vec3(x, 12, 37.6f), 16, 22, false);
  const int globe = k.Mat("globe", Lin(0.2f, 0.4f, 0.65f), -1, 0.3f);
  // The globe stands on the first-row desk at x 30, whose top is at 12.8, and has to follow that
  // desk if it moves. The stand ends at 14.2 while the ball, of radius 2.2 and centred at 16.2,
  // reaches down to 14, so the two overlap slightly and show no gap.
  k.Put("Globe", k.Mesh("Globe", Sphere(2.2f, 12, 16)), globe, Vec3(30, kFloor + 16.2f, -10));
  k.Put("GlobeStand", k.Mesh("GlobeStand", Cylinder(0.9f, 1.4f, 12)), metal,
        Vec3(30, kFloor + 12.8f, -10));
  const int panel = k.Glow("ceilinglight", Vec3(1.0f, 1.0f, 0.97f));
  // The panels end at 49.7, just under the ceiling at 50, which is Shell's default height. Passing
  // another height to Shell means changing this number too.
  for (float x : {-18.0f, 18.0f})
    k.Block("CeilingLight", Vec3(20, 0.3f, 4), Vec3(x, kFloor + 49.4f, 0), panel);
  Lighting l = BaseLight();
  l.keyDirection = Vec3(0.3f, 1, 0.5f);
  l.keyColor = Vec3(2.2f, 2.2f, 2.1f);
  l.fillColor = Vec3(0.3f, 0.34f, 0.4f);
  l.ambientSky = Vec3(0.5f, 0.52f, 0.5f);
  l.ambientGround = Vec3(0.18f, 0.17f, 0.14f);
  l.skyTop = Vec3(0.55f, 0.65f, 0.8f);
  l.skyHorizon = Vec3(0.75f, 0.78f, 0.75f);
  l.skyBottom = Vec3(0.25f, 0.24f, 0.2f);
  return l;
}

}  // namespace

// Furnishes root and returns the light values; applying them is left to the caller. Nothing here
// checks for earlier furniture, so a second call with the same root would place another set on top
// of the first.
Lighting BuildRoom(TypeEnvironment type, AssetCatalog& catalog, platform::Scene& scene,
                   SceneObject& root) {
  // The prefix lets every room use short names such as "floor" in one catalog, and the type's name
  // in it is what separates two variants that share a builder. The kit ends with this call, while
  // the objects and catalog entries it made stay.
  RoomKit kit("room/" + std::string(TypeEnvironmentName(type)) + "/", catalog, scene, root);
  // There is no default label, so a compiler that checks enum switches can warn when a new type
  // has no case.
  switch (type) {
    case TypeEnvironment::Room:
      return BuildHomeRoom(kit);
    case TypeEnvironment::Library:
      return BuildLibrary(kit, false);
    case TypeEnvironment::SecondLibrary:
      return BuildLibrary(kit, true);
    case TypeEnvironment::Office:
      return BuildOffice(kit, false);
    case TypeEnvironment::LoftOffice:
      return BuildOffice(kit, true);
    case TypeEnvironment::Caffe:
      return BuildCaffe(kit);
    case TypeEnvironment::ConcertHall:
      return BuildConcertHall(kit, false);
    case TypeEnvironment::ClassRoom:
      return BuildClassRoom(kit);
    case TypeEnvironment::ConferenceHall:
      return BuildConcertHall(kit, true);
  }
  // Reached only for a value without a case: nothing is placed under root, and the caller gets the
  // bare base light.
  return BaseLight();
}

}  // namespace presentation
