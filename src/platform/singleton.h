// One scene component of a kind for the whole run: found in the scene or created there on the
// first ask, kept when scenes change, and never made again once it has been destroyed at quit.
// A second one that wakes up after the first destroys its own object. Main loop only; the
// lock guards the find-or-create step against re-entry.
//
//   class InternetReachability : public platform::Singleton<InternetReachability> { ... };
//   InternetReachability* r = InternetReachability::Instance(scene);
#pragma once

#include <spdlog/spdlog.h>

#include <mutex>
#include <string>
#include <typeinfo>

#include "platform/scene.h"

namespace platform {

namespace singleton_detail {
// A readable name for a component type (demangled when the platform can).
std::string TypeName(const std::type_info& type);
}  // namespace singleton_detail

template <class T>
class Singleton : public Component {
 public:
  // The one T: null after it was destroyed at quit.
  static T* Instance(Scene& scene) {
    const std::string name = singleton_detail::TypeName(typeid(T));
    if (applicationIsQuitting) {
      spdlog::warn(
          "[Singleton] Instance '{}' already destroyed on application quit. Won't create "
          "again - returning null.",
          name);
      return nullptr;
    }
    std::lock_guard<std::mutex> guard(lock);
    if (!instance) {
      const std::vector<T*> found = scene.FindComponents<T>(true);
      instance = found.empty() ? nullptr : found.front();
      if (found.size() > 1) {
        spdlog::error(
            "[Singleton] Something went really wrong  - there should never be more than "
            "1 singleton! Reopenning the scene might fix it.");
        return instance;
      }
      if (!instance) {
        std::string shortName = name;
        if (const auto colon = shortName.rfind(':'); colon != std::string::npos)
          shortName = shortName.substr(colon + 1);
        SceneObject& object = scene.CreateObject(shortName);
        instance = &object.AddComponent<T>();
        object.SetName("(singleton) " + name);
        spdlog::info(
            "[Singleton] An instance of {} is needed in the scene, so '{}' was created "
            "with DontDestroyOnLoad.",
            name, object.Name());
      } else {
        spdlog::info("[Singleton] Using instance already created: {}", instance->Owner().Name());
      }
    }
    return instance;
  }
  static bool HasInstance() { return instance != nullptr; }
  static bool IsDestroyed() { return instance == nullptr; }
  // For tests: a fresh run.
  static void ResetForTests() {
    instance = nullptr;
    applicationIsQuitting = false;
  }

 protected:
  void OnAttach() override {
    if (!instance) {
      instance = static_cast<T*>(this);
    } else if (instance != this) {
      Owner().Destroy();
    }
  }
  void OnDestroy() override {
    if (instance == this) {
      instance = nullptr;
      applicationIsQuitting = true;
    }
  }

 private:
  static inline T* instance = nullptr;
  static inline std::mutex lock;
  static inline bool applicationIsQuitting = false;
};

}  // namespace platform
