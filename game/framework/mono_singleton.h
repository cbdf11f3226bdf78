// The two singleton bases of the game's managers, each generic over its own subclass T:
// MonoSingleton for managers that live as long as their scene, MonoSingletonGlobal for managers
// that live as long as the application (kept across scene loads). Each closed T has its own
// registration and its own shutting-down flag.
//
// Subclasses put their creation, destruction and quit work in SingletonAwake, SingletonDestroy and
// SingletonQuit, not in Awake / OnDestroy / OnApplicationQuit, which the bases own: a duplicate
// destroys its whole object from inside its own creation hook, so the subclass's creation step
// must not run after that (it never does).
#pragma once

#include <cxxabi.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"

namespace singleton_detail {

// The forget-functions of every singleton type that has registered an instance, so one call can
// reset them all between tests.
inline std::vector<void (*)()>& Resets() {
  static std::vector<void (*)()> resets;
  return resets;
}

// The class name of T without namespaces, for the singleton messages.
template <class T>
std::string TypeNameOf() {
  int status = 0;
  char* d = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : typeid(T).name();
  std::free(d);
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

// The shared algorithm of both bases; Global selects the kept-across-loads rule.
template <class T, bool Global>
class SingletonBase : public eng::Component {
 public:
  // The registered instance: found in the loaded scene or made as a temporary one when there is
  // none; nullptr before the game runs and once the application has begun to quit.
  static T* Instance() {
    if (T* t = m_Instance.Get()) return t;
    if (!eng::Engine::Get().isPlaying() || shuttingDown) return nullptr;
    if (T* found = eng::World::Get().FindObjectOfType<T>()) {
      m_Instance = found;
      return found;
    }
    std::string type = TypeNameOf<T>();
    eng::Log::Warning("No instance of " + type + ", a temporary one is created.");
    eng::Object* o = eng::Object::Create("Temp Instance of " + type);
    T* made = o->AddComponent<T>();
    // Its creation hook registered it (and, for an application singleton, kept it across loads).
    (void)made;
    return m_Instance.Get();
  }

  // The registered instance, or the one in the loaded scene; never makes a temporary one, so a
  // caller whose target is absent (a partial scene) does nothing.
  static T* Existing() {
    if (T* t = m_Instance.Get()) return t;
    if (shuttingDown) return nullptr;
    if (T* found = eng::World::Get().FindObjectOfType<T>()) {
      m_Instance = found;
      return found;
    }
    return nullptr;
  }

  // Test hook: forgets the registration and the quit flag of this T.
  static void ResetSingletonForTests() {
    m_Instance.Reset();
    shuttingDown = false;
  }

  void Awake() final {
    if (!Register()) return;  // this object is gone
    SingletonAwake();
  }
  void OnDestroy() final {
    if (m_Instance.Get() == static_cast<T*>(this)) m_Instance.Reset();
    SingletonDestroy();
  }
  void OnApplicationQuit() final {
    SingletonQuit();
    m_Instance.Reset();
    shuttingDown = true;
  }

 protected:
  // Creation work of the subclass, after a successful registration.
  virtual void SingletonAwake() {}
  // Destruction work of the subclass, after the registration was cleared.
  virtual void SingletonDestroy() {}
  // Quit work of the subclass, before the registration is cleared for good.
  virtual void SingletonQuit() {}

  static inline eng::Ref<T> m_Instance;
  static inline bool shuttingDown = false;

 private:
  // False when this instance was a duplicate and its object has been destroyed.
  bool Register() {
    static const bool listed = (Resets().push_back(&ResetSingletonForTests), true);
    (void)listed;
    T* self = static_cast<T*>(this);
    T* current = m_Instance.Get();
    if (!current) {
      m_Instance = self;
    } else if (current != self) {
      eng::Log::Error("Another instance of " + TypeNameOf<T>() + " is already exist! Destroying self...");
      eng::Object::DestroyImmediate(gameObject());
      return false;
    }
    if constexpr (Global) eng::Object::KeepAcrossLoads(gameObject());
    return true;
  }
};

}  // namespace singleton_detail

// Test hook: forgets the registration and quit flag of every singleton type.
inline void ResetSingletonsForTests() {
  for (void (*reset)() : singleton_detail::Resets()) reset();
}

// A manager that lives as long as its scene.
template <class T>
class MonoSingleton : public singleton_detail::SingletonBase<T, false> {
 public:
  static T* Get() { return singleton_detail::SingletonBase<T, false>::Instance(); }
};

// A manager that lives as long as the application: the kept instance survives scene loads, and a
// copy brought in by a reloaded scene removes itself.
template <class T>
class MonoSingletonGlobal : public singleton_detail::SingletonBase<T, true> {};
