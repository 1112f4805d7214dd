/*
 * Exercises the scene graph: transforms through parents, lookup by name and type, activation, and
 * the lifetime of objects and components. Most tests call a Scene directly; the last two attach it
 * to a FrameLoop and drive it with Step. Call order is checked through Probe, a component that
 * appends each hook to a list of strings owned by the test. That list has to outlive the Scene,
 * because probes still write to it from their destructors, so the tests declare it first.
 */
#include "platform/scene.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/frame_loop.h"

using namespace platform;

namespace {

void ExpectNear(const Vec3& a, const Vec3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

// q and -q are the same rotation, so the dot product may be 1 or -1; its absolute value accepts
// both.
void ExpectSameRotation(const Quat& a, const Quat& b) {
  EXPECT_NEAR(std::abs(glm::dot(a, b)), 1.0f, 1e-4f);
}

// Records its hooks into a shared log.
class Probe : public Component {
 public:
  explicit Probe(std::vector<std::string>* log, std::string name = "probe")
      : _log(log), _name(std::move(name)) {}
  // Logged apart from ":destroy", so tests can tell the moment a component is taken out of use
  // from the moment its memory goes.
  ~Probe() override { _log->push_back(_name + ":freed"); }
  // Lets a test run code in the middle of an update pass, for example to destroy the object being
  // updated. Left empty, it is skipped.
  std::function<void()> onUpdate;

 protected:
  void OnAttach() override { _log->push_back(_name + ":attach"); }
  void OnDestroy() override { _log->push_back(_name + ":destroy"); }
  void OnActiveChanged(bool active) override { _log->push_back(_name + (active ? ":on" : ":off")); }
  void Update(const Time&) override {
    _log->push_back(_name + ":update");
    if (onUpdate) onUpdate();
  }
  void LateUpdate(const Time&) override { _log->push_back(_name + ":late"); }

 private:
  std::vector<std::string>* _log;
  std::string _name;
};

class Marker : public Component {};
// Exists to be found through a lookup for its base, Marker.
class SpecialMarker : public Marker {};

}  // namespace

TEST(EulerAngles, RoundTripAndAxisConventions) {
  const Vec3 cases[] = {{0, 0, 0},    {30, 0, 0},   {0, 45, 0},    {0, 0, 60},
                        {10, 20, 30}, {80, 170, 5}, {300, 90, 45}, {90, 30, 0}};
  // Compares rotations, not angles, since several triples can describe the same rotation. The last
  // case has a pitch of 90 degrees, where yaw and roll turn about the same axis and the angles are
  // not unique.
  for (const Vec3& e : cases) {
    const Quat q = QuatFromEuler(e);
    ExpectSameRotation(QuatFromEuler(EulerFromQuat(q)), q);
  }
  // A yaw of 90 degrees turns -Z (forward) to -X, and +X to -Z.
  ExpectNear(QuatFromEuler({0, 90, 0}) * Vec3(0, 0, -1), Vec3(-1, 0, 0));
  ExpectNear(QuatFromEuler({0, 90, 0}) * Vec3(1, 0, 0), Vec3(0, 0, -1));
  // Pitch is applied before yaw: pitched down, then turned.
  ExpectNear(QuatFromEuler({-90, 90, 0}) * Vec3(0, 0, -1), Vec3(0, -1, 0));
  // Angles come back in the range from 0 up to 360, so -90 reads as 270.
  ExpectNear(EulerFromQuat(QuatFromEuler({0, -90, 0})), Vec3(0, 270, 0));
}

TEST(SceneObject, WorldTransformFollowsTheParents) {
  Scene scene;
  SceneObject& parent = scene.CreateObject("parent");
  parent.SetLocalPosition(Vec3(1, 0, 0));
  parent.SetLocalEulerAngles(Vec3(0, 90, 0));
  parent.SetLocalScale(Vec3(2));
  SceneObject& child = parent.CreateChild("child");
  child.SetLocalPosition(Vec3(1, 0, 0));

  // Scale, then rotation, then translation: (1, 0, 0) doubles to (2, 0, 0), the yaw turns it to
  // (0, 0, -2), and the parent's position makes it (1, 0, -2).
  ExpectNear(child.Position(), Vec3(1, 0, -2));
  ExpectNear(child.TransformPoint(Vec3(0, 1, 0)), Vec3(1, 2, -2));
  ExpectNear(child.InverseTransformPoint(Vec3(1, 2, -2)), Vec3(0, 1, 0));
  ExpectNear(child.Forward(), Vec3(-1, 0, 0));
  ExpectNear(child.LossyScale(), Vec3(2));
  // glm matrices are indexed by column, and the fourth column holds the translation.
  ExpectNear(Vec3(child.WorldMatrix()[3]), Vec3(1, 0, -2));

  // Sets a world position, so the parent's scale, yaw and offset have to be undone to find the
  // local one.
  child.SetPosition(Vec3(5, 5, 5));
  ExpectNear(child.Position(), Vec3(5, 5, 5));
  child.SetRotation(QuatFromEuler({0, 0, 90}));
  ExpectSameRotation(child.Rotation(), QuatFromEuler({0, 0, 90}));

  // The target lies 10 units along +Z, so forward, which is local -Z, has to turn round to +Z.
  child.LookAt(Vec3(5, 5, 15));
  ExpectNear(child.Forward(), Vec3(0, 0, 1));
}

TEST(SceneObject, ReparentingKeepsTheWorldOrTheLocalTransform) {
  Scene scene;
  SceneObject& a = scene.CreateObject("a");
  a.SetLocalPosition(Vec3(0, 3, 0));
  a.SetLocalScale(Vec3(2));
  SceneObject& b = scene.CreateObject("b");
  b.SetLocalPosition(Vec3(4, 0, 0));
  b.SetLocalEulerAngles(Vec3(0, 30, 0));

  // Keeps the world transform by default. Under a parent at height 3 with scale 2, b's local
  // position becomes (4, -3, 0) / 2 = (2, -1.5, 0) and its local scale 0.5.
  ASSERT_TRUE(b.SetParent(&a));
  ExpectNear(b.Position(), Vec3(4, 0, 0));
  ExpectSameRotation(b.Rotation(), QuatFromEuler({0, 30, 0}));
  ExpectNear(b.LossyScale(), Vec3(1));
  EXPECT_EQ(scene.RootCount(), 1u);

  // Without keepWorld the local values stay and are read as world values, so b jumps to (2, -1.5,
  // 0). It joins the roots at the end, behind a.
  ASSERT_TRUE(b.SetParent(nullptr, /*keepWorld=*/false));
  ExpectNear(b.Position(), Vec3(2, -1.5f, 0));
  EXPECT_EQ(scene.Root(1), &b);

  // No cycles, no objects of other scenes.
  SceneObject& c = a.CreateChild("c");
  // A refused SetParent returns false and leaves the object where it was, as the null parent at
  // the end shows.
  EXPECT_FALSE(a.SetParent(&c));
  EXPECT_FALSE(a.SetParent(&a));
  Scene other;
  EXPECT_FALSE(a.SetParent(&other.CreateObject("x")));
  EXPECT_EQ(a.Parent(), nullptr);
}

TEST(SceneObject, FindsChildrenByNameAndPath) {
  Scene scene("cgBoard");
  SceneObject& board = scene.CreateObject("Board");
  SceneObject& squares = board.CreateChild("Squares");
  SceneObject& e4 = squares.CreateChild("e4");
  SceneObject& pieces = board.CreateChild("Pieces");
  SceneObject& hidden = pieces.CreateChild("e4");
  pieces.SetActive(false);

  EXPECT_EQ(board.FindChild("Squares"), &squares);
  EXPECT_EQ(board.FindChild("Squares/e4"), &e4);
  EXPECT_EQ(board.FindChild("Pieces/e4"), &hidden) << "inactive objects are found";
  EXPECT_EQ(board.FindChild("e4"), nullptr) << "not a direct child";
  EXPECT_EQ(board.FindDescendant("e4"), &e4) << "depth first, in order";
  EXPECT_EQ(scene.Find("Board/Pieces/e4"), &hidden);
  EXPECT_EQ(scene.FindAnywhere("e4"), &e4);
  // Empty parts match nothing, whether from an empty path, a lone, trailing or doubled slash. An
  // unknown name gives null as well.
  for (const char* missing : {"", "/", "Squares/", "Squares//e4", "Squares/e5", "Nope"})
    EXPECT_EQ(board.FindChild(missing), nullptr) << missing;
  EXPECT_EQ(e4.Path(), "Board/Squares/e4");

  // Lookups skip a destroyed object at once, without a Collect; the search then finds the second
  // e4, though it is inactive.
  e4.Destroy();
  EXPECT_EQ(board.FindChild("Squares/e4"), nullptr);
  EXPECT_EQ(scene.FindAnywhere("e4"), &hidden);
}

TEST(SceneObject, ActiveInHierarchyAndItsNotifications) {
  std::vector<std::string> log;
  Scene scene;
  SceneObject& root = scene.CreateObject("root");
  SceneObject& child = root.CreateChild("child");
  SceneObject& off = child.CreateChild("off");
  child.AddComponent<Probe>(&log, "child");
  off.AddComponent<Probe>(&log, "off");
  off.SetActive(false);
  // Drops the entries from attaching and from switching "off" off, so that only later changes
  // count.
  log.clear();

  root.SetActive(false);
  EXPECT_TRUE(child.ActiveSelf());
  EXPECT_FALSE(child.ActiveInHierarchy());
  root.SetActive(false);  // no change, no news
  root.SetActive(true);
  EXPECT_EQ(log, (std::vector<std::string>{"child:off", "child:on"}));

  log.clear();
  root.SetActive(false);
  // Changes its own flag but not its state in the hierarchy, so no entry is logged until the root
  // comes on. Then the parent's component is told before the child's.
  off.SetActive(true);  // still under an inactive root
  EXPECT_FALSE(off.ActiveInHierarchy());
  root.SetActive(true);
  EXPECT_TRUE(off.ActiveInHierarchy());
  EXPECT_EQ(log, (std::vector<std::string>{"child:off", "child:on", "off:on"}));
}

TEST(SceneObject, ComponentsByType) {
  std::vector<std::string> log;
  Scene scene;
  SceneObject& root = scene.CreateObject("root");
  SceneObject& child = root.CreateChild("child");
  auto& special = child.AddComponent<SpecialMarker>();
  auto& probe = child.AddComponent<Probe>(&log);
  root.AddComponent<Renderable>().meshId = 7;

  EXPECT_EQ(child.GetComponent<Marker>(), &special) << "found through its base";
  EXPECT_EQ(child.GetComponent<Renderable>(), nullptr);
  EXPECT_EQ(child.GetComponentInParent<Renderable>()->meshId, 7);
  EXPECT_EQ(root.GetComponentInChildren<Probe>(), &probe);
  EXPECT_EQ(child.GetComponents<Component>().size(), 2u);
  EXPECT_EQ(&probe.Owner(), &child);

  // Ends the component at once for lookups and calls OnDestroy, but the memory stays until
  // Collect.
  child.RemoveComponent(probe);
  EXPECT_EQ(child.GetComponent<Probe>(), nullptr);
  EXPECT_EQ(log, (std::vector<std::string>{"probe:attach", "probe:destroy"}));
  scene.Collect();
  EXPECT_EQ(log.back(), "probe:freed");
}

TEST(Scene, UpdatesActiveEnabledComponentsOnTheLoop) {
  std::vector<std::string> log;
  FrameLoop loop;
  Scene scene;
  SceneObject& a = scene.CreateObject("a");
  SceneObject& b = scene.CreateObject("b");
  a.AddComponent<Probe>(&log, "a");
  auto& pb = b.AddComponent<Probe>(&log, "b");
  Disposable attached = scene.AttachTo(loop);
  log.clear();

  loop.Step();
  // All updates come before the first late update, so LateUpdate can rely on every object having
  // moved on.
  EXPECT_EQ(log, (std::vector<std::string>{"a:update", "b:update", "a:late", "b:late"}));
  log.clear();
  // Disabling a component logs nothing; only the object's deactivation does. The step after it
  // adds no entry for either one.
  pb.SetEnabled(false);
  a.SetActive(false);
  loop.Step();
  EXPECT_EQ(log, (std::vector<std::string>{"a:off"}));
  attached.Dispose();
  // Active again, a would be updated if the scene were still attached.
  a.SetActive(true);
  log.clear();
  loop.Step();
  EXPECT_TRUE(log.empty());
}

TEST(Scene, DestroyDuringAnUpdateIsSafeAndFreesAtTheEndOfTheFrame) {
  std::vector<std::string> log;
  FrameLoop loop;
  {
    Scene scene;
    // The returned handle is dropped, yet the step below still updates the scene: letting go of it
    // does not detach, Dispose does.
    scene.AttachTo(loop);
    SceneObject& piece = scene.CreateObject("piece");
    SceneObject& model = piece.CreateChild("model");
    auto& self = piece.AddComponent<Probe>(&log, "piece");
    model.AddComponent<Probe>(&log, "model");
    SceneObject& later = scene.CreateObject("later");
    later.AddComponent<Probe>(&log, "later");
    // Expires on Destroy, before the memory is freed: the render hook already sees it gone while
    // the ":freed" entries come later.
    std::weak_ptr<const void> alive = piece.AliveToken();
    // Destroys the object whose component is running, twice, since the second call must do
    // nothing, and then one that is still waiting for its turn.
    self.onUpdate = [&] {
      piece.Destroy();
      piece.Destroy();
      later.Destroy();  // not yet updated this frame: skipped
    };
    log.clear();
    Disposable render =
        loop.OnRender([&] { log.push_back(alive.expired() ? "render:gone" : "render:alive"); });
    loop.Step();
    const std::vector<std::string> before(log.begin(), log.begin() + 5);
    EXPECT_EQ(before, (std::vector<std::string>{"piece:update", "piece:destroy", "model:destroy",
                                                "later:destroy", "render:gone"}));
    // Sorted first, because the order of freeing is not part of what is promised.
    std::vector<std::string> freed(log.begin() + 5, log.end());
    std::sort(freed.begin(), freed.end());
    EXPECT_EQ(freed, (std::vector<std::string>{"later:freed", "model:freed", "piece:freed"}));
    EXPECT_EQ(scene.RootCount(), 0u);
    SceneObject& kept = scene.CreateObject("kept");
    kept.AddComponent<Probe>(&log, "kept");
    // The render hook refers to locals of this block, and the loop outlives them and is stepped
    // once more.
    render.Dispose();
  }
  // The scene's destruction destroys what is left and detaches it from the loop.
  EXPECT_EQ(log.back(), "kept:freed");
  loop.Step();
}
