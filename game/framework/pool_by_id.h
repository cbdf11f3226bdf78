// PoolByID: pools objects that have no PoolName (bullets, beams, tool objects, interface tiles...),
// keyed by the template itself, so any template a component holds can be pooled without a table.
// An instance is free exactly while its own active flag is off, so anything that deactivates it
// returns it; the oldest free instance is reused first. Nothing is ever destroyed or limited. A
// play-scene singleton; every reuse bumps the instance's life, and a delayed push is bound to the
// life it was asked in.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "game/framework/mono_singleton.h"
#include "game/framework/object_template.h"

class PoolByID : public MonoSingleton<PoolByID> {
 public:
  std::string TypeName() const override { return "PoolByID"; }

  // Template instance id -> every instance made from it, in order of making.
  std::map<int, std::vector<eng::Ref<eng::Object>>> pools;
  // Templates found by path, looked up once.
  std::map<std::string, const ObjectTemplate*, std::less<>> poolPrefabs;

  // A free instance activated, or a new one.
  eng::Object* GetPrefab(const ObjectTemplate* prefab);
  // A free instance set to isActive, or a new one set to isActive.
  eng::Object* GetPrefab(const ObjectTemplate* prefab, bool isActive);
  // Placed at the position and rotation, then activated.
  eng::Object* GetPrefab(const ObjectTemplate* prefab, eng::Vector3 position, eng::Quaternion rotation);
  // Placed, put under the parent (none: the scene root), then activated.
  eng::Object* GetPrefab(const ObjectTemplate* prefab, eng::Vector3 position, eng::Quaternion rotation,
                         eng::Transform* parent);
  // Put under the parent, then activated.
  eng::Object* GetPrefab(const ObjectTemplate* prefab, eng::Transform* parent);
  // The template registered under this path (ObjectTemplate::Register); nullptr (logged) when none.
  eng::Object* GetPrefab(std::string_view path);

  template <class T>
  T* GetPrefab(const ObjectTemplate* prefab, eng::Transform* parent) {
    eng::Object* o = GetPrefab(prefab, parent);
    return o ? o->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* GetPrefab(const ObjectTemplate* prefab, eng::Vector3 position, eng::Quaternion rotation) {
    eng::Object* o = GetPrefab(prefab, position, rotation);
    return o ? o->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* GetPrefab(const ObjectTemplate* prefab) {
    eng::Object* o = GetPrefab(prefab);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Off its parent (to the scene root) and deactivated; it stays in its list.
  void PushToPool(eng::Object* object);
  // Deactivated; taken off its parent only when isParent is false.
  void PushToPool(eng::Object* object, bool isParent);
  // PushToPool after that many seconds of real time (it runs on during a pause), unless the
  // instance was freed or taken again meanwhile.
  void PushToPool(eng::Object* object, float seconds);

  // Instances made so far from this template.
  int InstanceCount(const ObjectTemplate* prefab) const;

 private:
  // The first free instance (its life bumped), or nullptr.
  eng::Object* FindFree(const ObjectTemplate* prefab);
  eng::Object* Made(const ObjectTemplate* prefab, eng::Object* o);
};
