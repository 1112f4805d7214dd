// A small scene graph without GL: named objects with active flags, local transforms,
// parents and children, and components. A Scene owns its root objects; every object owns
// its children. The renderer (platform/render) reads the graph and draws Renderable
// components; nothing here draws.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/math.h"
#include "platform/timers.h"

namespace platform {

class FrameLoop;
class Scene;
class SceneObject;
struct Time;

// Behaviour or data attached to one scene object. Subclasses override the hooks they need.
class Component {
 public:
  virtual ~Component() = default;

  SceneObject& Owner() const { return *_owner; }
  // A disabled component gets no Update/LateUpdate and no pointer events, and its collider is
  // skipped by ray casts.
  bool Enabled() const { return _enabled; }
  void SetEnabled(bool enabled) { _enabled = enabled; }
  // Enabled and on an object active in the hierarchy.
  bool IsActiveAndEnabled() const;

 protected:
  friend class SceneObject;
  friend class Scene;
  // Right after AddComponent (Owner() is set).
  virtual void OnAttach() {}
  // When the component or its object is destroyed, before it is freed.
  virtual void OnDestroy() {}
  // When the owner's activeInHierarchy changes.
  virtual void OnActiveChanged(bool /*activeInHierarchy*/) {}
  // Per frame, from Scene::Update / Scene::LateUpdate, while IsActiveAndEnabled().
  virtual void Update(const Time& /*time*/) {}
  virtual void LateUpdate(const Time& /*time*/) {}

 private:
  SceneObject* _owner = nullptr;
  bool _enabled = true;
  bool _removed = false;
};

// What the renderer draws for an object. The ids are the renderer's (a mesh and a material of
// its own registries); colour multiplies the material and its alpha fades the object;
// sortingOrder orders flat sprites (higher on top).
class Renderable : public Component {
 public:
  int meshId = -1;
  int materialId = -1;
  Vec4 color{1, 1, 1, 1};
  int sortingOrder = 0;
  bool visible = true;
  bool castShadows = true;
};

class SceneObject {
 public:
  ~SceneObject();
  SceneObject(const SceneObject&) = delete;
  SceneObject& operator=(const SceneObject&) = delete;

  const std::string& Name() const { return _name; }
  void SetName(std::string name) { _name = std::move(name); }
  // A ray-cast layer 0..31 (see the layer masks of platform/physics.h).
  int Layer() const { return _layer; }
  void SetLayer(int layer);

  // [Activity]
  bool ActiveSelf() const { return _activeSelf; }
  // Active itself and every ancestor active.
  bool ActiveInHierarchy() const;
  void SetActive(bool active);

  // [Transform] local values are relative to the parent.
  const Vec3& LocalPosition() const { return _localPosition; }
  void SetLocalPosition(const Vec3& position) { _localPosition = position; }
  const Quat& LocalRotation() const { return _localRotation; }
  Vec3 LocalEulerAngles() const;
  void SetLocalEulerAngles(const Vec3& degrees);
  const Vec3& LocalScale() const { return _localScale; }
  void SetLocalScale(const Vec3& scale) { _localScale = scale; }

  Vec3 Position() const;
  void SetPosition(const Vec3& position);
  Quat Rotation() const;
  void SetRotation(const Quat& rotation);
  Vec3 EulerAngles() const;
  void SetEulerAngles(const Vec3& degrees);
  // World scale, ignoring any skew of rotated, non-uniformly scaled parents.
  Vec3 LossyScale() const;

  Mat4 LocalMatrix() const;
  Mat4 WorldMatrix() const;
  Vec3 TransformPoint(const Vec3& local) const;
  Vec3 InverseTransformPoint(const Vec3& world) const;
  // World directions of local -Z, +X and +Y.
  Vec3 Forward() const;
  Vec3 Right() const;
  Vec3 Up() const;
  // Turns Forward() toward `target` (a world point).
  void LookAt(const Vec3& target, const Vec3& up = Vec3(0, 1, 0));

  // [Hierarchy]
  SceneObject* Parent() const { return _parent; }
  // Moves this object under `parent` (null: a root of its scene). With `keepWorld` the world
  // transform is kept, otherwise the local one. Refuses (false) a parent in another scene,
  // this object or one of its descendants.
  bool SetParent(SceneObject* parent, bool keepWorld = true);
  std::size_t ChildCount() const { return _children.size(); }
  SceneObject* Child(std::size_t index) const;
  SceneObject& CreateChild(std::string name);
  // A direct child by name, or a path of names "a/b/c" one level each; inactive objects
  // included. Null when not found.
  SceneObject* FindChild(std::string_view path) const;
  // The first descendant of that name, depth first.
  SceneObject* FindDescendant(std::string_view name) const;
  bool IsChildOf(const SceneObject& ancestor) const;
  // "root/child/this".
  std::string Path() const;

  // [Components]
  template <class T, class... Args>
  T& AddComponent(Args&&... args) {
    auto owned = std::make_unique<T>(std::forward<Args>(args)...);
    T& ref = *owned;
    Attach(std::move(owned));
    return ref;
  }
  // The first component of type T (or derived from it), or null.
  template <class T>
  T* GetComponent() const {
    for (const auto& c : _components)
      if (!c->_removed)
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    return nullptr;
  }
  template <class T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : _components)
      if (!c->_removed)
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    return out;
  }
  // Searches this object, then its descendants depth first.
  template <class T>
  T* GetComponentInChildren() const {
    if (T* t = GetComponent<T>()) return t;
    for (const auto& child : _children)
      if (T* t = child->GetComponentInChildren<T>()) return t;
    return nullptr;
  }
  // Searches this object, then its ancestors.
  template <class T>
  T* GetComponentInParent() const {
    for (const SceneObject* o = this; o; o = o->_parent)
      if (T* t = o->GetComponent<T>()) return t;
    return nullptr;
  }
  // Destroys the component (OnDestroy runs now; the memory is freed later, so a pointer held
  // by a running callback stays valid until the scene collects).
  void RemoveComponent(Component& component);
  void ForEachComponent(const std::function<void(Component&)>& fn) const;

  // [Lifetime]
  // Destroys this object and its subtree: it leaves the graph at once (no longer found, drawn
  // or hit) and OnDestroy runs for every component; the memory is freed by Scene::Collect()
  // (the scene collects at the end of every frame it is attached to and when it is destroyed).
  // Destroying twice does nothing.
  void Destroy();
  bool IsDestroyed() const { return _destroyed; }
  // Expires when the object is destroyed; lets others (tweens) drop references safely.
  std::weak_ptr<const void> AliveToken() const { return _alive; }

 private:
  friend class Scene;
  SceneObject(Scene& scene, std::string name);
  void Attach(std::unique_ptr<Component> component);
  void NotifyActive(bool wasActive);
  void MarkDestroyed();
  std::unique_ptr<SceneObject> Detach();
  std::vector<std::unique_ptr<SceneObject>>& Siblings();

  Scene* _scene;
  std::string _name;
  SceneObject* _parent = nullptr;
  std::vector<std::unique_ptr<SceneObject>> _children;
  std::vector<std::unique_ptr<Component>> _components;
  Vec3 _localPosition{0, 0, 0};
  Quat _localRotation{1, 0, 0, 0};
  Vec3 _localScale{1, 1, 1};
  int _layer = 0;
  bool _activeSelf = true;
  bool _destroyed = false;
  std::shared_ptr<const int> _alive = std::make_shared<const int>(0);
};

class Scene {
 public:
  explicit Scene(std::string name = {});
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  const std::string& Name() const { return _name; }
  // A new object, a root or a child of `parent` (which must belong to this scene).
  SceneObject& CreateObject(std::string name, SceneObject* parent = nullptr);
  std::size_t RootCount() const { return _roots.size(); }
  SceneObject* Root(std::size_t index) const;
  // A root by name, or a path "root/child/..." as SceneObject::FindChild.
  SceneObject* Find(std::string_view path) const;
  // The first object of that name anywhere, depth first over the roots in order.
  SceneObject* FindAnywhere(std::string_view name) const;
  // Every live object depth first (parents before children), inactive ones included. Objects
  // created or destroyed by `fn` during the walk may or may not be visited.
  void ForEachObject(const std::function<void(SceneObject&)>& fn) const;
  // Every live component of type T; with `includeInactive` false only active and enabled ones.
  template <class T>
  std::vector<T*> FindComponents(bool includeInactive = false) const {
    std::vector<T*> out;
    ForEachObject([&](SceneObject& o) {
      for (T* t : o.GetComponents<T>())
        if (includeInactive || t->IsActiveAndEnabled()) out.push_back(t);
    });
    return out;
  }
  // Destroys every object.
  void Clear();

  // Calls Update / LateUpdate of every active and enabled component.
  void Update(const Time& time);
  void LateUpdate(const Time& time);
  // Frees destroyed objects and removed components.
  void Collect();
  // Runs Update, LateUpdate and Collect (end of frame) in those phases of `loop` until the
  // handle is disposed or the scene is destroyed. Attaching again replaces the old attachment.
  Disposable AttachTo(FrameLoop& loop);

 private:
  friend class SceneObject;
  std::string _name;
  std::vector<std::unique_ptr<SceneObject>> _roots;
  std::vector<std::unique_ptr<SceneObject>> _destroyed;
  Disposable _attachment;
};

}  // namespace platform

// Receives the scene object of an element that was shown (a screen, a popup, a board model).
using ActiveObjectCallback = std::function<void(platform::SceneObject&)>;
