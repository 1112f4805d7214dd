/*
 * Keeps a tree of objects with transforms and components, and runs the components' hooks. World
 * values are computed on demand by walking up the parents, so moving an object needs no update of
 * its subtree. Destruction has two steps: Destroy takes a subtree out of the graph and runs its
 * OnDestroy hooks, while Scene::Collect frees the memory later. Walks that call outside code
 * therefore copy raw pointers first and recheck the flags before each call, which holds as long as
 * nothing collects during the walk.
 */
#include "platform/scene.h"

#include <algorithm>
#include <cmath>

#include "platform/frame_loop.h"

namespace platform {

bool Component::IsActiveAndEnabled() const {
  return _enabled && !_removed && _owner && _owner->ActiveInHierarchy();
}

// [SECTION] SceneObject

SceneObject::SceneObject(Scene& scene, std::string name) : _scene(&scene), _name(std::move(name)) {}

SceneObject::~SceneObject() = default;

// Out-of-range layers are clamped, not refused: 40 becomes 31 and -1 becomes 0.
void SceneObject::SetLayer(int layer) {
  _layer = std::clamp(layer, 0, 31);
}

// A destroyed object counts as inactive, as does everything below it.
bool SceneObject::ActiveInHierarchy() const {
  for (const SceneObject* o = this; o; o = o->_parent)
    if (!o->_activeSelf || o->_destroyed) return false;
  return true;
}

void SceneObject::SetActive(bool active) {
  if (_activeSelf == active) return;
  // The old state has to be read before the flag changes, since NotifyActive compares the two.
  // Under an inactive parent both are false and no hook runs.
  const bool was = ActiveInHierarchy();
  _activeSelf = active;
  NotifyActive(was);
}

// Takes the hierarchy state from before a change and calls OnActiveChanged through the subtree if
// it differs now. A child switched off itself was inactive before and stays so, hence its whole
// branch is skipped.
void SceneObject::NotifyActive(bool wasActive) {
  const bool now = ActiveInHierarchy();
  if (now == wasActive) return;
  // Only the part of the subtree whose own flags are on changes state.
  std::function<void(SceneObject&)> walk = [&](SceneObject& o) {
    for (auto& c : o._components)
      if (!c->_removed) c->OnActiveChanged(now);
    // The children are copied because a hook may reparent or destroy one, which would change the
    // vector being walked.
    std::vector<SceneObject*> children;
    for (auto& child : o._children) children.push_back(child.get());
    for (SceneObject* child : children)
      if (child->_activeSelf && !child->_destroyed) walk(*child);
  };
  walk(*this);
}

Vec3 SceneObject::LocalEulerAngles() const {
  return EulerFromQuat(_localRotation);
}

void SceneObject::SetLocalEulerAngles(const Vec3& degrees) {
  _localRotation = QuatFromEuler(degrees);
}

Vec3 SceneObject::Position() const {
  return _parent ? _parent->TransformPoint(_localPosition) : _localPosition;
}

void SceneObject::SetPosition(const Vec3& position) {
  _localPosition = _parent ? _parent->InverseTransformPoint(position) : position;
}

Quat SceneObject::Rotation() const {
  return _parent ? glm::normalize(_parent->Rotation() * _localRotation) : _localRotation;
}

// Solves world = parent * local for the local rotation. Normalising keeps rounding errors from
// building up over repeated changes.
void SceneObject::SetRotation(const Quat& rotation) {
  _localRotation =
      glm::normalize(_parent ? glm::inverse(_parent->Rotation()) * rotation : rotation);
}

Vec3 SceneObject::EulerAngles() const {
  return EulerFromQuat(Rotation());
}

void SceneObject::SetEulerAngles(const Vec3& degrees) {
  SetRotation(QuatFromEuler(degrees));
}

// The length of each matrix column is the scale along that axis, so a mirrored axis of -2 reads as
// 2.
Vec3 SceneObject::LossyScale() const {
  const Mat4 m = WorldMatrix();
  return Vec3(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
}

Mat4 SceneObject::LocalMatrix() const {
  return ComposeTransform(_localPosition, _localRotation, _localScale);
}

// Nothing is cached: each call multiplies the matrices of all ancestors, so the cost grows with
// depth.
Mat4 SceneObject::WorldMatrix() const {
  return _parent ? _parent->WorldMatrix() * LocalMatrix() : LocalMatrix();
}

Vec3 SceneObject::TransformPoint(const Vec3& local) const {
  return Vec3(WorldMatrix() * Vec4(local, 1));
}

Vec3 SceneObject::InverseTransformPoint(const Vec3& world) const {
  return Vec3(glm::inverse(WorldMatrix()) * Vec4(world, 1));
}

Vec3 SceneObject::Forward() const {
  return Rotation() * Vec3(0, 0, -1);
}
Vec3 SceneObject::Right() const {
  return Rotation() * Vec3(1, 0, 0);
}
Vec3 SceneObject::Up() const {
  return Rotation() * Vec3(0, 1, 0);
}

void SceneObject::LookAt(const Vec3& target, const Vec3& up) {
  SetRotation(LookRotation(target - Position(), up));
}

std::vector<std::unique_ptr<SceneObject>>& SceneObject::Siblings() {
  return _parent ? _parent->_children : _scene->_roots;
}

// Takes ownership of this object out of its parent's list or the scene's roots. It finds that list
// through _parent, so callers must change _parent only afterwards.
std::unique_ptr<SceneObject> SceneObject::Detach() {
  auto& siblings = Siblings();
  auto it = std::find_if(siblings.begin(), siblings.end(),
                         [this](const auto& p) { return p.get() == this; });
  std::unique_ptr<SceneObject> self = std::move(*it);
  siblings.erase(it);
  return self;
}

// Moving to the current parent succeeds and changes nothing, not even the sibling order. The
// descendant check prevents a cycle, in which the upward walks would never end.
bool SceneObject::SetParent(SceneObject* parent, bool keepWorld) {
  if (_destroyed) return false;
  if (parent == _parent) return true;
  if (parent && (parent->_scene != _scene || parent == this || parent->IsChildOf(*this) ||
                 parent->_destroyed))
    return false;
  // World values and activity are read while the old parent is still in place; after the move they
  // would be computed from the new one.
  const Vec3 position = Position();
  const Quat rotation = Rotation();
  const Vec3 scale = LossyScale();
  const bool was = ActiveInHierarchy();

  std::unique_ptr<SceneObject> self = Detach();
  _parent = parent;
  Siblings().push_back(std::move(self));

  if (keepWorld) {
    SetPosition(position);
    SetRotation(rotation);
    if (parent) {
      // A world scale of 6 under a parent of scale 2 gives a local 3, or -3 if the old local scale
      // was negative. A parent scale of 0 cannot be divided by, so the world value is used as it
      // is.
      const Vec3 ps = parent->LossyScale();
      auto divide = [](float a, float b) { return b != 0 ? a / b : a; };
      // Signs of the old local scale are kept: LossyScale only knows magnitudes.
      _localScale = Vec3(std::copysign(divide(scale.x, ps.x), _localScale.x),
                         std::copysign(divide(scale.y, ps.y), _localScale.y),
                         std::copysign(divide(scale.z, ps.z), _localScale.z));
    } else {
      _localScale =
          Vec3(std::copysign(scale.x, _localScale.x), std::copysign(scale.y, _localScale.y),
               std::copysign(scale.z, _localScale.z));
    }
  }
  // Runs last, so hooks see the finished transform and the new parent.
  NotifyActive(was);
  return true;
}

SceneObject* SceneObject::Child(std::size_t index) const {
  return index < _children.size() ? _children[index].get() : nullptr;
}

SceneObject& SceneObject::CreateChild(std::string name) {
  return _scene->CreateObject(std::move(name), this);
}

namespace {
SceneObject* FindDirect(const SceneObject& parent, std::string_view name) {
  for (std::size_t i = 0; i < parent.ChildCount(); ++i)
    if (parent.Child(i)->Name() == name) return parent.Child(i);
  return nullptr;
}
}  // namespace

// For "a/b/c" the first round looks up "a" and goes on with "b/c". An empty name, as in "a//b" or
// "a/", gives null. Among siblings of the same name only the first is followed.
SceneObject* SceneObject::FindChild(std::string_view path) const {
  const SceneObject* current = this;
  while (true) {
    const std::size_t slash = path.find('/');
    const std::string_view head = path.substr(0, slash);
    if (head.empty()) return nullptr;
    SceneObject* next = FindDirect(*current, head);
    if (!next || slash == std::string_view::npos) return next;
    current = next;
    path.remove_prefix(slash + 1);
  }
}

SceneObject* SceneObject::FindDescendant(std::string_view name) const {
  for (const auto& child : _children) {
    if (child->_name == name) return child.get();
    if (SceneObject* found = child->FindDescendant(name)) return found;
  }
  return nullptr;
}

bool SceneObject::IsChildOf(const SceneObject& ancestor) const {
  for (const SceneObject* o = _parent; o; o = o->_parent)
    if (o == &ancestor) return true;
  return false;
}

std::string SceneObject::Path() const {
  return _parent ? _parent->Path() + "/" + _name : _name;
}

// The component is stored before OnAttach runs, so the hook can already find it through
// GetComponent.
void SceneObject::Attach(std::unique_ptr<Component> component) {
  Component& c = *component;
  c._owner = this;
  _components.push_back(std::move(component));
  c.OnAttach();
}

void SceneObject::RemoveComponent(Component& component) {
  if (component._owner != this || component._removed) return;
  // Marked before the hook, so a hook that removes the same component again returns at the check
  // above.
  component._removed = true;
  component.OnDestroy();
}

// Works on a copy, so `fn` may add or remove components: added ones are not visited, and ones
// removed before their turn are skipped.
void SceneObject::ForEachComponent(const std::function<void(Component&)>& fn) const {
  std::vector<Component*> components;
  for (const auto& c : _components) components.push_back(c.get());
  for (Component* c : components)
    if (!c->_removed) fn(*c);
}

// Flags come first, so hooks already see the object as destroyed and its alive token expired. An
// object's own components get OnDestroy before those of its children.
void SceneObject::MarkDestroyed() {
  _destroyed = true;
  _alive.reset();
  for (auto& c : _components) {
    if (c->_removed) continue;
    c->_removed = true;
    c->OnDestroy();
  }
  for (auto& child : _children) child->MarkDestroyed();
}

void SceneObject::Destroy() {
  if (_destroyed) return;
  // Detach needs the old _parent, so the link is cleared after it. The scene's list owns the
  // object before any hook runs, which keeps it in memory throughout. OnActiveChanged is not
  // called on this path.
  std::unique_ptr<SceneObject> self = Detach();
  _parent = nullptr;
  _scene->_destroyed.push_back(std::move(self));
  MarkDestroyed();
}

// [SECTION] Scene

Scene::Scene(std::string name) : _name(std::move(name)) {}

Scene::~Scene() {
  // The loop callbacks capture this scene, so they are disposed before anything is torn down.
  _attachment.Dispose();
  Clear();
  Collect();
}

SceneObject& Scene::CreateObject(std::string name, SceneObject* parent) {
  std::unique_ptr<SceneObject> object(new SceneObject(*this, std::move(name)));
  SceneObject& ref = *object;
  // A parent that is destroyed or belongs to another scene is ignored, and the object becomes a
  // root.
  if (parent && parent->_scene == this && !parent->_destroyed) {
    ref._parent = parent;
    parent->_children.push_back(std::move(object));
  } else {
    _roots.push_back(std::move(object));
  }
  return ref;
}

SceneObject* Scene::Root(std::size_t index) const {
  return index < _roots.size() ? _roots[index].get() : nullptr;
}

SceneObject* Scene::Find(std::string_view path) const {
  const std::size_t slash = path.find('/');
  const std::string_view head = path.substr(0, slash);
  if (head.empty()) return nullptr;
  for (const auto& root : _roots) {
    if (root->Name() != head) continue;
    if (slash == std::string_view::npos) return root.get();
    // The first root of that name decides the result; later roots of the same name are not tried.
    return root->FindChild(path.substr(slash + 1));
  }
  return nullptr;
}

SceneObject* Scene::FindAnywhere(std::string_view name) const {
  for (const auto& root : _roots) {
    if (root->Name() == name) return root.get();
    if (SceneObject* found = root->FindDescendant(name)) return found;
  }
  return nullptr;
}

void Scene::ForEachObject(const std::function<void(SceneObject&)>& fn) const {
  // Raw pointers are taken level by level: a destroyed object stays in memory until Collect,
  // so the walk survives callbacks that destroy or reparent objects.
  std::function<void(const std::vector<std::unique_ptr<SceneObject>>&)> walk =
      [&](const std::vector<std::unique_ptr<SceneObject>>& level) {
        std::vector<SceneObject*> objects;
        objects.reserve(level.size());
        for (const auto& o : level) objects.push_back(o.get());
        for (SceneObject* o : objects) {
          if (o->IsDestroyed()) continue;
          fn(*o);
          // Children are read after the callback, so those it has just added are visited too.
          if (!o->IsDestroyed()) walk(o->_children);
        }
      };
  walk(_roots);
}

void Scene::Clear() {
  // Destroy erases from _roots, so the loop runs over a copy. A root already destroyed by
  // another's hook is still in memory, and its second Destroy does nothing.
  std::vector<SceneObject*> roots;
  for (const auto& r : _roots) roots.push_back(r.get());
  for (SceneObject* r : roots) r->Destroy();
}

namespace {
// Lists components of active objects, disabled ones included; the callers check again just before
// each call. A component disabled by an earlier one is thus skipped in the same pass, and one
// added during the pass waits for the next.
std::vector<Component*> ActiveComponents(const Scene& scene) {
  std::vector<Component*> out;
  scene.ForEachObject([&](SceneObject& o) {
    if (!o.ActiveInHierarchy()) return;
    o.ForEachComponent([&](Component& c) { out.push_back(&c); });
  });
  return out;
}
}  // namespace

void Scene::Update(const Time& time) {
  for (Component* c : ActiveComponents(*this))
    if (c->IsActiveAndEnabled()) c->Update(time);
}

void Scene::LateUpdate(const Time& time) {
  for (Component* c : ActiveComponents(*this))
    if (c->IsActiveAndEnabled()) c->LateUpdate(time);
}

void Scene::Collect() {
  // Moved out first: a destructor may destroy other objects.
  while (!_destroyed.empty()) {
    auto batch = std::move(_destroyed);
    _destroyed.clear();
    batch.clear();
  }
  // Components removed from objects that still live are freed here; those of destroyed objects
  // went with their owners above.
  ForEachObject([](SceneObject& o) {
    std::erase_if(o._components, [](const auto& c) { return c->_removed; });
  });
}

Disposable Scene::AttachTo(FrameLoop& loop) {
  // The old attachment ends first, otherwise components would be updated twice per frame. The
  // three subscriptions are then bundled into one handle, so they end together.
  _attachment.Dispose();
  Disposable update = loop.OnUpdate([this, &loop] { Update(loop.GetTime()); });
  Disposable late = loop.OnLateUpdate([this, &loop] { LateUpdate(loop.GetTime()); });
  Disposable collect = loop.OnEndFrame([this] { Collect(); });
  _attachment = Disposable::Create([update, late, collect]() mutable {
    update.Dispose();
    late.Dispose();
    collect.Dispose();
  });
  return _attachment;
}

}  // namespace platform
