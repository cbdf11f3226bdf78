// The loaded scene: its root objects, the per-frame lists of enabled components, pending starts and
// deferred destroys, and the scene table with loading. One per process; main thread only.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"

namespace eng {

struct SceneInfo {
  int index = -1;
  std::string name;
  std::function<void()> build;  // makes the scene's objects
};

class World {
 public:
  static World& Get();

  // Roots in creation order (persistent ones included).
  const std::vector<Object*>& roots() const { return roots_; }

  // Scenes by index; LoadScene applies at the end of the frame, after the deferred destroys.
  // A second request in the same frame replaces the first.
  void RegisterScene(int index, std::string name, std::function<void()> build);
  void LoadScene(int index);
  void LoadSceneByName(std::string_view name);
  // Builds a scene now (start-up and tests): every non-persistent root is destroyed first.
  void LoadSceneImmediate(int index);
  int activeSceneIndex() const { return activeScene_; }
  std::string activeSceneName() const;
  bool sceneLoadPending() const { return pendingScene_ >= 0; }

  // First active object with this exact name, pre-order over the roots.
  Object* Find(std::string_view name) const;
  // First enabled component of type T on an active object.
  template <class T> T* FindObjectOfType() const;
  template <class T> std::vector<T*> FindObjectsOfType() const;
  // Calls fn for every object, pre-order (a snapshot: safe against changes made by fn).
  void ForEachObject(const std::function<void(Object*)>& fn, bool includeInactive = true) const;

  // Frame phases the loop drives.
  void RunPendingStarts();
  void RunFixedUpdates();
  void RunUpdates();
  void RunLateUpdates();
  // Deferred destroys, then a pending scene load.
  void EndOfFrame();
  void BroadcastApplicationPause(bool paused);
  void BroadcastApplicationQuit();
  // Destroys everything, persistent objects too (quit and tests).
  void Clear();

  size_t objectCount() const { return objectCount_; }

 private:
  friend class Object;
  friend class Component;
  friend class Transform;
  World() = default;
  void AddRoot(Object* o);
  void RemoveRoot(Object* o);
  void Register(Component* c);
  void Unregister(Component* c);
  void QueueStart(Component* c);
  void RunTick(int list, void (Component::*hook)());
  void Compact(int list);

  std::vector<Object*> roots_;
  std::vector<Component*> ticks_[3];  // fixed, update, late; nulls are removed after each run
  bool needsCompact_[3] = {false, false, false};
  int iterating_[3] = {0, 0, 0};
  std::vector<Ref<Component>> pendingStarts_;
  std::vector<Ref<Object>> destroyObjects_;
  std::vector<Ref<Component>> destroyComponents_;
  std::vector<SceneInfo> scenes_;
  int activeScene_ = -1;
  int pendingScene_ = -1;
  size_t objectCount_ = 0;
};

template <class T>
T* World::FindObjectOfType() const {
  T* found = nullptr;
  std::function<bool(Object*)> walk = [&](Object* o) {
    if (!o->activeInHierarchy()) return false;
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) { found = t; return true; }
    for (Transform* ch : o->transform()->children())
      if (walk(ch->gameObject())) return true;
    return false;
  };
  for (Object* r : roots_)
    if (walk(r)) break;
  return found;
}

template <class T>
std::vector<T*> World::FindObjectsOfType() const {
  std::vector<T*> out;
  std::function<void(Object*)> walk = [&](Object* o) {
    if (!o->activeInHierarchy()) return;
    for (const auto& c : o->components())
      if (auto* t = dynamic_cast<T*>(c.get()); t && c->enabled()) out.push_back(t);
    for (Transform* ch : o->transform()->children()) walk(ch->gameObject());
  };
  for (Object* r : roots_) walk(r);
  return out;
}

}  // namespace eng
