/*
 * Hands out instances of a template, reusing an inactive one before making another. A request
 * scans that template's list through FindFree; when nothing is free, the template is instantiated
 * and Made records the result. Pushing only deactivates: the list entry stays, and the inactive
 * flag alone makes the instance available again.
 */
#include "game/framework/pool_by_id.h"

#include "engine/core/life_token.h"
#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/framework/coroutine_utils.h"

// Indexing creates an empty list on a template's first request. The scan starts at the oldest
// entry: with [destroyed, active, inactive] the first is erased while i stays 0, the active one is
// stepped over and the last is returned.
eng::Object* PoolByID::FindFree(const ObjectTemplate* prefab) {
  auto& list = pools[prefab->GetInstanceID()];
  for (size_t i = 0; i < list.size();) {
    eng::Object* o = list[i].Get();
    if (!o) {
      // Destroyed by someone else: it can never be handed out again.
      list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
      continue;
    }
    if (!o->activeSelf() && !o->IsDestroying()) {
      // Bumped before it is handed out, so a delayed push asked for during the previous use no
      // longer matches and leaves the new user's object alone.
      o->BumpLife();
      return o;
    }
    ++i;
  }
  return nullptr;
}

eng::Object* PoolByID::Made(const ObjectTemplate* prefab, eng::Object* o) {
  o->set_name(eng::Replace(o->name(), "(Clone)", ""));
  pools[prefab->GetInstanceID()].emplace_back(o);
  return o;
}

eng::Object* PoolByID::GetPrefab(const ObjectTemplate* prefab) {
  if (!prefab) return nullptr;
  if (eng::Object* o = FindFree(prefab)) {
    o->SetActive(true);
    return o;
  }
  return Made(prefab, prefab->Instantiate());
}

eng::Object* PoolByID::GetPrefab(const ObjectTemplate* prefab, bool isActive) {
  if (!prefab) return nullptr;
  if (eng::Object* o = FindFree(prefab)) {
    o->SetActive(isActive);
    return o;
  }
  eng::Object* o = Made(prefab, prefab->Instantiate());
  // A new instance was already activated inside Instantiate, so its creation and enable hooks have
  // run even when isActive is false.
  o->SetActive(isActive);
  return o;
}

eng::Object* PoolByID::GetPrefab(const ObjectTemplate* prefab, eng::Vector3 position, eng::Quaternion rotation) {
  if (!prefab) return nullptr;
  if (eng::Object* o = FindFree(prefab)) {
    o->transform()->SetPositionAndRotation(position, rotation);
    o->SetActive(true);
    return o;
  }
  return Made(prefab, prefab->Instantiate(position, rotation));
}

eng::Object* PoolByID::GetPrefab(const ObjectTemplate* prefab, eng::Vector3 position, eng::Quaternion rotation,
                                 eng::Transform* parent) {
  if (!prefab) return nullptr;
  if (eng::Object* o = FindFree(prefab)) {
    o->transform()->SetPositionAndRotation(position, rotation);
    o->transform()->SetParent(parent);
    o->SetActive(true);
    return o;
  }
  return Made(prefab, prefab->Instantiate(position, rotation, parent));
}

eng::Object* PoolByID::GetPrefab(const ObjectTemplate* prefab, eng::Transform* parent) {
  if (!prefab) return nullptr;
  if (eng::Object* o = FindFree(prefab)) {
    o->transform()->SetParent(parent);
    o->SetActive(true);
    return o;
  }
  return Made(prefab, prefab->Instantiate(parent));
}

eng::Object* PoolByID::GetPrefab(std::string_view path) {
  auto it = poolPrefabs.find(path);
  if (it == poolPrefabs.end()) {
    const ObjectTemplate* t = ObjectTemplate::Find(path);
    if (!t) {
      eng::Log::Error("PoolByID: no template at " + std::string(path));
      return nullptr;
    }
    // Only hits are stored, so a path registered after a failed request is still found later. A
    // stored template stays in use here even if its path is registered again.
    it = poolPrefabs.emplace(std::string(path), t).first;
  }
  return GetPrefab(it->second);
}

void PoolByID::PushToPool(eng::Object* object) {
  if (!object) return;
  object->transform()->SetParent(nullptr);
  object->SetActive(false);
}

void PoolByID::PushToPool(eng::Object* object, bool isParent) {
  if (!object) return;
  object->SetActive(false);
  if (!isParent) object->transform()->SetParent(nullptr);
}

void PoolByID::PushToPool(eng::Object* object, float seconds) {
  if (!object) return;
  // The token remembers the present life; the lambda holds it by value and does not touch this
  // pool.
  eng::LifeToken life = eng::LifeToken::Of(object);
  CoroutineUtils::PlayCoroutine(
      [life] {
        eng::Object* o = life.object.Get();
        // Freed already (and perhaps taken again, which the token sees): not ours to push.
        if (!o || !life.valid() || !o->activeSelf()) return;
        o->transform()->SetParent(nullptr);
        o->SetActive(false);
      },
      seconds, life);
}

int PoolByID::InstanceCount(const ObjectTemplate* prefab) const {
  if (!prefab) return 0;
  // The size counts active and free instances, plus destroyed ones that FindFree has not yet
  // dropped.
  auto it = pools.find(prefab->GetInstanceID());
  return it == pools.end() ? 0 : static_cast<int>(it->second.size());
}
