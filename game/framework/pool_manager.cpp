/*
 * Keeps named pools of objects, described by table rows that give a name its template and maximum.
 * Rows are collected process-wide, copied when a manager is constructed and indexed by
 * SingletonAwake, which must run before lookups and counters are used. A pop takes the
 * longest-waiting object from the name's queue or instantiates the template, then counts it as
 * out; a push parks it under the manager, queues it and counts it back. The maximum is only
 * reported, through IsMaxPoolSize; popping does not consult it. Delayed pushes are coroutines that
 * check the object's life again before acting.
 */
#include "game/framework/pool_manager.h"

#include <memory>

#include "engine/core/life_token.h"
#include "engine/core/log.h"
#include "engine/core/tween.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_events.h"

// ---------------------------------------------------------------- PoolTable

namespace {

struct Rows {
  std::vector<PoolNameAndNamePrefab> effects;
  std::vector<PoolNameAndNamePrefab> others;
  std::vector<std::unique_ptr<ObjectTemplate>> templates;  // made from builders; kept for the run
};

// Built on first use, so rows can be added even from static initialisers that run before main.
Rows& TableRows() {
  static Rows r;
  return r;
}

// A bad id or a negative maximum rejects the row. A missing template is only a warning: the row is
// kept, and PopPool logs an error once it has nothing to instantiate. A maximum of 0 is accepted.
bool ValidRow(const PoolNameAndNamePrefab& row, bool hasTemplate) {
  int id = static_cast<int>(row.poolName);
  if (id < 0 || id >= kPoolNameCount) {
    eng::Log::Error("Pool table: id " + std::to_string(id) + " is not a PoolName");
    return false;
  }
  if (row.poolSize < 0) {
    eng::Log::Error("Pool table: " + PoolNameText(row.poolName) + " has a negative maximum " +
                    std::to_string(row.poolSize));
    return false;
  }
  if (!hasTemplate) eng::Log::Warning("Pool table: " + PoolNameText(row.poolName) + " has no template");
  return true;
}

// The vector owns the template through a pointer, so the returned address stays good when the
// vector grows and rows can be copied freely.
const ObjectTemplate* MakeTemplate(PoolName id, ObjectTemplate::Builder build) {
  auto t = std::make_unique<ObjectTemplate>(PoolNameText(id), std::move(build));
  const ObjectTemplate* raw = t.get();
  TableRows().templates.push_back(std::move(t));
  return raw;
}

}  // namespace

bool PoolTable::AddEffectRow(PoolNameAndNamePrefab row) {
  if (!ValidRow(row, row.poolRef != nullptr)) return false;
  TableRows().effects.push_back(row);
  return true;
}

bool PoolTable::AddOtherRow(PoolNameAndNamePrefab row) {
  if (!ValidRow(row, row.poolRef != nullptr)) return false;
  TableRows().others.push_back(row);
  return true;
}

bool PoolTable::AddEffect(PoolName id, ObjectTemplate::Builder build, int maxCount) {
  PoolNameAndNamePrefab row(id, nullptr, maxCount);
  if (!ValidRow(row, static_cast<bool>(build))) return false;
  // Made only after the checks, so a rejected row leaves no template behind. An empty builder
  // passes them with a warning and still yields a template, one that makes bare objects.
  row.poolRef = MakeTemplate(id, std::move(build));
  TableRows().effects.push_back(row);
  return true;
}

bool PoolTable::AddOther(PoolName id, ObjectTemplate::Builder build, int maxCount) {
  PoolNameAndNamePrefab row(id, nullptr, maxCount);
  if (!ValidRow(row, static_cast<bool>(build))) return false;
  row.poolRef = MakeTemplate(id, std::move(build));
  TableRows().others.push_back(row);
  return true;
}

const std::vector<PoolNameAndNamePrefab>& PoolTable::EffectRows() { return TableRows().effects; }
const std::vector<PoolNameAndNamePrefab>& PoolTable::OtherRows() { return TableRows().others; }

void PoolTable::ResetForTests() {
  // The templates stay alive: a pool of a scene being torn down may still read them.
  TableRows().effects.clear();
  TableRows().others.clear();
}

// ---------------------------------------------------------------- PoolManager

PoolManager::PoolManager() : PoolManager(PoolTable::EffectRows(), PoolTable::OtherRows()) {}

// The manager owns its own lists: rows added to the table after construction do not reach it.
PoolManager::PoolManager(std::vector<PoolNameAndNamePrefab> effects, std::vector<PoolNameAndNamePrefab> others)
    : effectPool(std::move(effects)), otherPool(std::move(others)) {}

// Turns a name into a subscript for the fixed per-name arrays. The -1 must be tested before the
// cast to size_t, where it would become a huge index.
int PoolManager::Index(PoolName name) {
  int i = static_cast<int>(name);
  return (i >= 0 && i < kPoolNameCount) ? i : -1;
}

// Rebuilds the lookups from both lists, effects first. With effects [A, B] and others [A], the
// merged rows are 0, 1 and 2: A's first row is 0, so the effect row supplies its template and
// maximum, its counters are rows 0 and 2, and A counts as an effect. Names outside the range keep
// a row but get no lookup.
void PoolManager::SingletonAwake() {
  pools.clear();
  queued_.clear();
  poolNameAndNamePrefab.clear();
  poolNameAndNamePrefab.reserve(effectPool.size() + otherPool.size());
  poolNameAndNamePrefab.insert(poolNameAndNamePrefab.end(), effectPool.begin(), effectPool.end());
  poolNameAndNamePrefab.insert(poolNameAndNamePrefab.end(), otherPool.begin(), otherPool.end());
  poolSizes.assign(poolNameAndNamePrefab.size(), PoolSize{});
  firstRow_.fill(-1);
  effect_.fill(false);
  for (auto& c : counters_) c.clear();
  for (size_t i = 0; i < poolNameAndNamePrefab.size(); ++i) {
    PoolName n = poolNameAndNamePrefab[i].poolName;
    poolSizes[i] = PoolSize{n, 0};
    int k = Index(n);
    if (k < 0) continue;
    if (firstRow_[static_cast<size_t>(k)] < 0) firstRow_[static_cast<size_t>(k)] = static_cast<int>(i);
    counters_[static_cast<size_t>(k)].push_back(static_cast<int>(i));
  }
  for (const auto& row : effectPool)
    if (int k = Index(row.poolName); k >= 0) effect_[static_cast<size_t>(k)] = true;
}

// ---- table and counters

const ObjectTemplate* PoolManager::GetPrefabByName(PoolName name) const {
  int k = Index(name);
  if (k < 0 || firstRow_[static_cast<size_t>(k)] < 0) return nullptr;
  return poolNameAndNamePrefab[static_cast<size_t>(firstRow_[static_cast<size_t>(k)])].poolRef;
}

int PoolManager::GetPrefabMaxNumber(PoolName name) const {
  int k = Index(name);
  if (k < 0 || firstRow_[static_cast<size_t>(k)] < 0) return 0;
  return poolNameAndNamePrefab[static_cast<size_t>(firstRow_[static_cast<size_t>(k)])].poolSize;
}

// A name without a row reports 1 here and a maximum of 0, so IsMaxPoolSize says it is full (1 >=
// 0). With a maximum of 3, two objects out give 2 >= 3, not full, and the third fills it.
int PoolManager::ObjectNumber(PoolName name) const {
  int k = Index(name);
  if (k < 0 || counters_[static_cast<size_t>(k)].empty()) return 1;
  return poolSizes[static_cast<size_t>(counters_[static_cast<size_t>(k)].front())].poolSize;
}

bool PoolManager::IsMaxPoolSize(PoolName name) const { return ObjectNumber(name) >= GetPrefabMaxNumber(name); }

bool PoolManager::IsEffect(PoolName name) const {
  int k = Index(name);
  return k >= 0 && effect_[static_cast<size_t>(k)];
}

// Duplicate rows of a name move together, which is why ObjectNumber can read just the first of
// them.
void PoolManager::PlusPool(PoolName name) {
  int k = Index(name);
  if (k < 0) return;
  for (int i : counters_[static_cast<size_t>(k)]) ++poolSizes[static_cast<size_t>(i)].poolSize;
}

void PoolManager::MinusPool(PoolName name) {
  int k = Index(name);
  if (k < 0) return;
  for (int i : counters_[static_cast<size_t>(k)]) --poolSizes[static_cast<size_t>(i)].poolSize;
}

bool PoolManager::IsQueued(const eng::Object* object) const {
  return object && queued_.count(object->GetInstanceID()) > 0;
}

void PoolManager::AddItemToPool() {
  if (otherPool.empty()) {
    eng::Log::Error("AddItemToPool: otherPool has no row to follow");
    return;
  }
  // A last row with id 7 gives a new row with id 8, no template and a maximum of 20. The lookups
  // are built from a copy, so they take in the row only when SingletonAwake runs after this.
  int next = static_cast<int>(otherPool.back().poolName) + 1;
  otherPool.emplace_back(static_cast<PoolName>(next), nullptr, 20);
}

// ---- popping

eng::Object* PoolManager::Take(PoolName name) {
  auto it = pools.find(name);
  if (it == pools.end()) return nullptr;
  auto& queue = it->second;
  while (!queue.empty()) {
    eng::Ref<eng::Object> ref = queue.front();
    queue.pop_front();
    eng::Object* o = ref.Get();
    if (!o) continue;  // destroyed by someone else while it waited
    // Unmarked before the IsDestroying test, so an object skipped there does not stay listed as
    // queued.
    queued_.erase(o->GetInstanceID());
    if (o->IsDestroying()) continue;
    return o;
  }
  return nullptr;
}

namespace {
// Pool names spelled once: objects are renamed on every reuse, and a fresh string each time would
// cost a heap allocation for every long name.
const std::string& CachedPoolName(PoolName name) {
  // Map nodes do not move, so a returned reference stays valid while more names are added.
  static std::map<PoolName, std::string> names;
  auto it = names.find(name);
  if (it == names.end()) it = names.emplace(name, PoolNameText(name)).first;
  return it->second;
}
}  // namespace

// The object takes the pool's name, which is what PushPool without a name parses to find the pool.
// The count rises before the event, so listeners see this object included.
eng::Object* PoolManager::Finish(eng::Object* o, PoolName name) {
  PlusPool(name);
  const std::string& text = CachedPoolName(name);
  if (o->name() != text) o->set_name(text);
  if (!IsEffect(name)) PoolEvents::OnCreateObject.Raise(o);
  return o;
}

eng::Object* PoolManager::PopPool(PoolName name, eng::Vector3 position, eng::Quaternion rotation) {
  eng::Object* o = Take(name);
  if (o) {
    // A new life: work left over from the previous one is void from here on.
    o->BumpLife();
    o->SetActive(true);
    o->transform()->SetParent(nullptr);
    o->transform()->SetPositionAndRotation(position, rotation);
  } else {
    const ObjectTemplate* t = GetPrefabByName(name);
    if (!t) {
      eng::Log::Error("PopPool: " + PoolNameText(name) + " has no template in the pool table");
      return nullptr;
    }
    // No life bump is needed: a new object has no earlier use whose delayed work could reach it.
    o = t->Instantiate(position, rotation);
  }
  return Finish(o, name);
}

eng::Object* PoolManager::PopPool(PoolName name, eng::Transform* parent, eng::Vector3 position,
                                  eng::Quaternion rotation) {
  eng::Object* o = Take(name);
  if (o) {
    // The life changes before activation, so a token taken by a hook during SetActive already
    // belongs to the new use.
    o->BumpLife();
    o->SetActive(true);
    o->transform()->SetParent(parent);
    o->transform()->SetPositionAndRotation(position, rotation);
  } else {
    const ObjectTemplate* t = GetPrefabByName(name);
    if (!t) {
      eng::Log::Error("PopPool: " + PoolNameText(name) + " has no template in the pool table");
      return nullptr;
    }
    o = t->Instantiate(position, rotation, parent);
  }
  return Finish(o, name);
}

// ---- pushing

void PoolManager::PushPool(eng::Object* object, PoolName name) {
  if (!object) return;
  // Without this test an object pushed twice would sit in the queue twice, be handed to two users
  // and be subtracted from the count twice.
  if (IsQueued(object)) {
    eng::Log::Warning("PushPool: " + object->name() + " is already in the pool; the second push is ignored");
    return;
  }
  object->transform()->SetParent(transform());
  auto& queue = pools[name];
  // An object that arrives inactive skips the tween kill and the deactivation, but is still queued
  // and counted.
  if (object->activeSelf()) {
    eng::Tweens::KillAll(object->transform());
    object->SetActive(false);
  }
  // Queue, set and count are all updated before the event, so a listener that asks IsQueued or
  // ObjectNumber gets the state after the push.
  queue.emplace_back(object);
  queued_.insert(object->GetInstanceID());
  MinusPool(name);
  if (!IsEffect(name)) PoolEvents::OnRemoveObject.Raise(object);
}

void PoolManager::PushPool(eng::Object* object) {
  if (!object) return;
  auto id = ParsePoolName(object->name());
  if (!id) {
    // The key contains the object's name, so each unknown name is reported once however often it
    // is pushed.
    eng::Log::LogOnce(eng::LogLevel::Error, "PushPool name " + object->name(),
                      "PushPool: " + object->name() + " is not a PoolName; nothing is pushed");
    return;
  }
  PushPool(object, *id);
}

namespace {

// Still the life it was asked in, not waiting in a queue, and its pool still there.
bool StillDue(const eng::Ref<PoolManager>& pool, const eng::LifeToken& life) {
  PoolManager* p = pool.Get();
  eng::Object* o = life.object.Get();
  return p && o && life.valid() && !p->IsQueued(o);
}

// Parameters are taken by value because the coroutine outlives the call that started it;
// references could dangle by the time the wait ends.
eng::Routine PushAfter(eng::Ref<PoolManager> pool, eng::LifeToken life, PoolName name, float seconds) {
  co_await WaitForSecondCache::GetWFSCache(seconds);
  if (StillDue(pool, life)) pool.Get()->PushPool(life.object.Get(), name);
}

eng::Routine PushAfterWithCallback(eng::Ref<PoolManager> pool, eng::LifeToken life, PoolName name, float seconds,
                                   std::function<void()> callback) {
  co_await WaitForSecondCache::GetWFSCache(seconds);
  // If the object was pushed, reused or destroyed during the wait, the callback is dropped
  // together with the push.
  if (!StillDue(pool, life)) co_return;
  if (callback) callback();
  co_await WaitForSecondCache::WAIT_TIME_ONE;
  // Checked again because the callback or the second wait may have ended this use. The push thus
  // comes one WAIT_TIME_ONE later than the seconds asked for.
  if (StillDue(pool, life)) pool.Get()->PushPool(life.object.Get(), name);
}

}  // namespace

void PoolManager::PushToPushAfter(eng::Object* object, PoolName name, float seconds) {
  if (!object) return;
  eng::LifeToken life = eng::LifeToken::Of(object);
  // The routine holds the manager through a Ref, so it does nothing if the manager is gone by
  // then. Two delayed pushes for the same life are harmless: the second finds the object queued,
  // or in a newer life, and stops.
  CoroutineHandler::StartStaticCoroutine(PushAfter(eng::Ref<PoolManager>(this), life, name, seconds), life);
}

void PoolManager::PushToPushAfter(eng::Object* object, PoolName name, float seconds, std::function<void()> callback) {
  if (!object) return;
  // Taken now, not when the wait ends, so the callback and the push stay tied to the use that
  // asked for them.
  eng::LifeToken life = eng::LifeToken::Of(object);
  CoroutineHandler::StartStaticCoroutine(
      PushAfterWithCallback(eng::Ref<PoolManager>(this), life, name, seconds, std::move(callback)), life);
}
