// PoolManager: the play scene's pool of everything spawnable, keyed by PoolName. It hands out a
// returned object or makes a new one from the name's template, names the object after its id,
// keeps a live count per name against the table's maximum, and tells the game through the hub when
// an object that is not an effect comes into play or goes back. Returned objects are deactivated,
// kept as inactive children of the manager's object and reused first-in first-out; the pool never
// destroys them.
//
// Lives of pooled objects: every reuse bumps the object's life (eng::Object::life), and delayed
// pushes are bound to the life they were asked in, so a late push never takes away an object that
// was pushed or popped again meanwhile. A push of an object that is already queued is ignored.
//
// The table rows (template and maximum live count per name, effects apart) are scene data: content
// code adds them to PoolTable before the play scene builds its PoolManager.
#pragma once

#include <array>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <memory_resource>
#include <unordered_set>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "game/framework/mono_singleton.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_name.h"

// One row of a pool table.
struct PoolNameAndNamePrefab {
  PoolName poolName = PoolName::None;
  const ObjectTemplate* poolRef = nullptr;  // what a new object is made from
  int poolSize = 0;                         // the maximum live count IsMaxPoolSize checks

  PoolNameAndNamePrefab() = default;
  PoolNameAndNamePrefab(PoolName poolName_, const ObjectTemplate* poolRef_, int poolSize_)
      : poolName(poolName_), poolRef(poolRef_), poolSize(poolSize_) {}
};

// One live counter.
struct PoolSize {
  PoolName poolName = PoolName::None;
  int poolSize = 0;  // the current live count
};

// The rows every PoolManager made afterwards starts from. Content registers one row per name it
// spawns; a negative maximum or an id outside the enumeration is refused (logged).
class PoolTable {
 public:
  // A row made from a builder: the template is named after the id and owned by the table.
  static bool AddEffect(PoolName id, ObjectTemplate::Builder build, int maxCount);
  static bool AddOther(PoolName id, ObjectTemplate::Builder build, int maxCount);
  // A row for a template someone else owns (it must outlive every PoolManager using it).
  static bool AddEffectRow(PoolNameAndNamePrefab row);
  static bool AddOtherRow(PoolNameAndNamePrefab row);

  static const std::vector<PoolNameAndNamePrefab>& EffectRows();
  static const std::vector<PoolNameAndNamePrefab>& OtherRows();
  static void ResetForTests();
};

class PoolManager : public MonoSingleton<PoolManager> {
 public:
  // Starts from PoolTable's rows.
  PoolManager();
  // Starts from these rows (tests, scenes with their own table).
  PoolManager(std::vector<PoolNameAndNamePrefab> effects, std::vector<PoolNameAndNamePrefab> others);
  std::string TypeName() const override { return "PoolManager"; }

  // ---- editor tables and what creation builds from them
  std::vector<PoolNameAndNamePrefab> effectPool;  // names listed here raise no hub events
  std::vector<PoolNameAndNamePrefab> otherPool;
  std::vector<PoolSize> poolSizes;                          // one live counter per combined row
  std::vector<PoolNameAndNamePrefab> poolNameAndNamePrefab;  // effect rows, then the others
  std::map<PoolName, std::deque<eng::Ref<eng::Object>>> pools;  // returned objects, oldest first

  // ---- popping. A name with no row and nothing queued gives nullptr (logged): nothing counted.

  eng::Object* PopPool(PoolName name, eng::Vector3 position, eng::Quaternion rotation);
  // A new object is made under the parent; the object ends under the parent.
  eng::Object* PopPool(PoolName name, eng::Transform* parent, eng::Vector3 position, eng::Quaternion rotation);
  eng::Object* SpawnObject(PoolName name, eng::Vector3 position, eng::Quaternion rotation) {
    return PopPool(name, position, rotation);
  }
  template <class T>
  T* PopPoolWithComponent(PoolName name, eng::Vector3 position, eng::Quaternion rotation) {
    eng::Object* o = PopPool(name, position, rotation);
    return o ? o->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* PopPoolWithComponent(PoolName name, eng::Transform* parent, eng::Vector3 position, eng::Quaternion rotation) {
    eng::Object* o = PopPool(name, parent, position, rotation);
    return o ? o->GetComponent<T>() : nullptr;
  }
  template <class T>
  T* SpawnObjectWithComponent(PoolName name, eng::Vector3 position, eng::Quaternion rotation) {
    return PopPoolWithComponent<T>(name, position, rotation);
  }
  template <class T>
  T* SpawnObjectWithComponetOnCustomParent(PoolName name, eng::Transform* parent, eng::Vector3 position,
                                           eng::Quaternion rotation) {
    return PopPoolWithComponent<T>(name, parent, position, rotation);
  }

  // ---- pushing

  // Back into the name's queue (deactivated, tweens on its transform killed). An absent object does
  // nothing; one already queued is ignored (logged).
  void PushPool(eng::Object* object, PoolName name);
  // With the id parsed from the object's name; a name that is no PoolName is logged (once per
  // name) and nothing is pushed.
  void PushPool(eng::Object* object);
  // PushPool after that many seconds of game time, unless the object was pushed or popped again
  // meanwhile, or this pool is gone.
  void PushToPushAfter(eng::Object* object, PoolName name, float seconds);
  // Waits the seconds, runs the callback (when present), waits 1 s more, then pushes; the same
  // staleness rules apply to the callback and to the push.
  void PushToPushAfter(eng::Object* object, PoolName name, float seconds, std::function<void()> callback);
  void RemoveObjectAfter(eng::Object* object, PoolName name, float seconds) { PushToPushAfter(object, name, seconds); }

  // ---- the table and the counters

  // ObjectNumber(name) >= GetPrefabMaxNumber(name): a name with no row is always full.
  bool IsMaxPoolSize(PoolName name) const;
  // The live count of the first counter of that name; 1 when there is none.
  int ObjectNumber(PoolName name) const;
  // The maximum of the first combined row of that name; 0 when there is none.
  int GetPrefabMaxNumber(PoolName name) const;
  const ObjectTemplate* GetPrefabByName(PoolName name) const;
  // Whether any effect row has that name.
  bool IsEffect(PoolName name) const;
  // Every counter of that name, up or down by one (no bounds).
  void PlusPool(PoolName name);
  void MinusPool(PoolName name);

  // Whether the object waits in one of the queues.
  bool IsQueued(const eng::Object* object) const;

  void UnloadAllResource() {}
  // Editor aid: appends to otherPool a row with the last row's id + 1, no template, maximum 20.
  void AddItemToPool();

 protected:
  void SingletonAwake() override;

 private:
  eng::Object* Take(PoolName name);
  eng::Object* Finish(eng::Object* o, PoolName name);
  static int Index(PoolName name);

  // Per id: the first combined row, and every counter, for lookups without a scan.
  std::array<int, kPoolNameCount> firstRow_{};
  std::array<std::vector<int>, kPoolNameCount> counters_;
  std::array<bool, kPoolNameCount> effect_{};
  // Instance ids of the objects waiting in a queue. Objects go in and out every frame; the set's
  // nodes are recycled from a pool of their own so that costs no heap allocation.
  std::pmr::unsynchronized_pool_resource queuedNodes_;
  std::pmr::unordered_set<int> queued_{&queuedNodes_};
};
