// SpawnSystem: registry, cool-down, spawning by touch, remove mode and the nearest-object queries.
#include "game/sandbox/spawn_system.h"

#include "game/sandbox/tool_system.h"

#include <algorithm>
#include <limits>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/object_core.h"
#include "game/framework/sound_manager.h"

using eng::Vector2;
using eng::Vector3;

void SpawnSystem::OnEnable() {
  GameEvent::OnCreateObject.Add(eng::bind<&SpawnSystem::OnCreateObject>(this));
  GameEvent::OnRemoveObject.Add(eng::bind<&SpawnSystem::OnRemoveObject>(this));
  GameEvent::OnTouchPBegan.Add(eng::bind<&SpawnSystem::OnTouchPBegan>(this));
  GameEvent::OnTouchBegan.Add(eng::bind<&SpawnSystem::OnTouchBegan>(this));
  GameEvent::OnItemSelected.Add(eng::bind<&SpawnSystem::OnItemSelected>(this));
}

// Mirrors OnEnable entry for entry. A handler added there needs its removal here, or a disabled
// spawner would go on hearing that event.
void SpawnSystem::OnDisable() {
  GameEvent::OnCreateObject.Remove(eng::bind<&SpawnSystem::OnCreateObject>(this));
  GameEvent::OnRemoveObject.Remove(eng::bind<&SpawnSystem::OnRemoveObject>(this));
  GameEvent::OnTouchPBegan.Remove(eng::bind<&SpawnSystem::OnTouchPBegan>(this));
  GameEvent::OnTouchBegan.Remove(eng::bind<&SpawnSystem::OnTouchBegan>(this));
  GameEvent::OnItemSelected.Remove(eng::bind<&SpawnSystem::OnItemSelected>(this));
}

// ---- registry ----

void SpawnSystem::OnCreateObject(eng::Object* go) {
  if (!go) return;
  // Characters are counted up here but counted down in OnRemoveCharacter, not in OnRemoveObject.
  // The count and the list can therefore change at different moments when a character goes.
  if (go->CompareTag("People")) ++NumberOfCharacter;
  lstObject.emplace_back(go);
}

void SpawnSystem::OnRemoveObject(eng::Object* obj) {
  auto it = std::find_if(lstObject.begin(), lstObject.end(),
                         [obj](const eng::Ref<eng::Object>& r) { return r.Get() == obj; });
  // An object that isn't listed is ignored, so a second report of the same removal does no harm.
  if (it != lstObject.end()) lstObject.erase(it);
}

void SpawnSystem::OnRemoveCharacter(eng::Object* go) {
  if (go && go->CompareTag("People")) --NumberOfCharacter;
  // Only the floor: uncapped titans may take the count past the sandbox cap, and a ceiling would
  // make it drift below the truth.
  NumberOfCharacter = std::max(NumberOfCharacter, 0);
}

int SpawnSystem::NumberOfObject() const {
  int n = 0;
  for (const eng::Ref<eng::Object>& r : lstObject)
    if (const eng::Object* o = r.Get(); o && !o->CompareTag("People")) ++n;
  return n;
}

void SpawnSystem::ClearAllObject() {
  // A removal may take other entries with it, so walk a copy and skip what has already gone back.
  const std::vector<eng::Ref<eng::Object>> snapshot = lstObject;
  // Newest first. The copy holds references rather than raw pointers, so an object destroyed by an
  // earlier removal reads as null here.
  for (auto it = snapshot.rbegin(); it != snapshot.rend(); ++it) {
    eng::Object* o = it->Get();
    if (!o || !o->activeSelf() || o->IsDestroying()) continue;
    if (ObjectCore* core = o->GetComponent<ObjectCore>()) {
      // The registry entry isn't erased on this path; the list shrinks when the removal is
      // announced through OnRemoveObject.
      core->RemoveObject();
    } else {
      // Nothing will report its removal: it leaves the registry as it is destroyed.
      OnRemoveObject(o);
      eng::Object::Destroy(o);
    }
  }
  // Entries whose objects were destroyed elsewhere are dropped too.
  std::erase_if(lstObject, [](const eng::Ref<eng::Object>& r) { return !r; });
}

// ---- cool-down and spawning ----

void SpawnSystem::Update() {
  TimeSpawn += eng::Time::deltaTime();
  // Once set, the flag stays until a spawn by touch uses it up. The comparison is strict: at
  // exactly 0.5 seconds the spawner still waits for the next frame.
  if (TimeSpawn > NumberTimeSpawn) IsSpawn = true;
}

void SpawnSystem::OnItemSelected(PoolName item) { ItemSelect = item; }

// Searching backwards from position 0 can match only at the very start, which makes this a prefix
// test: "TitanClockMan" passes, while a name with "Titan" further in does not.
bool SpawnSystem::IsTitan(PoolName id) { return PoolNameText(id).rfind("Titan", 0) == 0; }

// Four single ids plus the whole numeric run from Zonic to ShinKnucle. The run depends on the
// order of the enum: an id inserted between those two becomes capped without any change here.
bool SpawnSystem::IsCappedCharacter(PoolName id) {
  const int v = static_cast<int>(id);
  return id == PoolName::Character || id == PoolName::Zombie || id == PoolName::Robot ||
         id == PoolName::TitanClockMan ||
         (v >= static_cast<int>(PoolName::Zonic) && v <= static_cast<int>(PoolName::ShinKnucle));
}

// Each mode has its own limits. Default asks the pool of the chosen item first and then the
// character cap, while KillThem looks only at how many non-character objects are listed. With
// MaxNumberOfObject at 5, the fifth may still be placed because 4 < 5, and the sixth is refused.
// Without a GameManager nothing may spawn.
bool SpawnSystem::IsSpawnObjectWithGameMode() const {
  GameManager* gm = GameManager::Get();
  if (!gm) return false;
  switch (gm->Mode) {
    case GameMode::Default: {
      PoolManager* pool = PoolManager::Get();
      if (!pool || pool->IsMaxPoolSize(ItemSelect)) return false;
      if (IsCappedCharacter(ItemSelect) && NumberOfCharacter >= MaxNumberOfCharacter) return false;
      return true;
    }
    case GameMode::KillThem:
      return NumberOfObject() < MaxNumberOfObject;
  }
  return false;
}

// The checks run before the cool-down is touched, so a tap that is blocked by a collider, over a
// limit or too early doesn't restart the wait.
void SpawnSystem::OnTouchPBegan(Vector2 touchPosition) {
  GameManager* gm = GameManager::Get();
  if (!gm) return;
  if (gm->State != Gameplay::Spawn || ItemSelect == PoolName::None) return;
  // The query skips the layers it is given, so the complement tests exactly the blocking layers.
  if (gm->IsLayerMask({touchPosition.x, touchPosition.y, 0.0f}, ~IngoreLayerMask)) return;
  if (!IsSpawnObjectWithGameMode()) return;
  if (!IsSpawn) return;
  TimeSpawn = 0.0f;
  IsSpawn = false;
  if (SoundManager* sound = SoundManager::Current()) sound->PlaySound(Sound::Spawned, 1.0f);
  // The tutorial toast hears the drop on its own ("drop_item").
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  Vector3 w = cam->ScreenToWorldPoint({touchPosition.x, touchPosition.y, 0.0f});
  Spawn({w.x, w.y, 0.0f});
}

void SpawnSystem::Spawn(Vector3 position) {
  Vector3 point = position;
  // A tap at y = 1 places the item at 0.5. The shift comes before the clamps, so a tap near the
  // floor can't end up below the lowest allowed line.
  point.y -= kBelowFinger;
  // A zoomed-out view shows ground beyond the walls and below the floor, and sky above the
  // ceiling: a tap there puts the item just inside, where it can be played with, instead of
  // outside (or inside the ground) to fall for ever.
  // The floor's own line is low enough: items may stand on it, as characters do.
  if (const BlockManager* arena = BlockManager::Existing()) {
    // Only x is taken from the arena's conversion. Height is clamped separately because its lower
    // bound is the arena minimum less offSet.
    point.x = arena->ConvertPosition({point.x, point.y}, 0.0f, 0.0f).x;
    point.y = std::clamp(point.y, arena->GetYMin() - arena->offSet, arena->GetYMax());
  }
  // Applied after the arena clamp so that it has the last word: a titan tapped at y = -2 drops to
  // -2.5 and is then raised to -2.2.
  if (IsTitan(ItemSelect) && point.y < kTitanFloorY) point.y = kTitanFloorY;
  SpawnWithId(point, ItemSelect);
}

// Enforces neither the cool-down nor the mode limits, which belong to the touch path. Callers must
// handle nullptr, which also comes back when there is no pool manager or the object has no
// ObjectCore.
ObjectCore* SpawnSystem::SpawnWithId(Vector3 position, PoolName id) {
  PoolManager* pool = PoolManager::Get();
  if (!pool) {
    eng::Log::Warning("[SpawnSystem] SpawnWithId: no pool manager");
    return nullptr;
  }
  eng::Object* o = pool->PopPool(id, position, eng::Quaternion::identity());
  if (!o) return nullptr;
  ObjectCore* core = o->GetComponent<ObjectCore>();
  if (!core) {
    eng::Log::Warning("[SpawnSystem] SpawnWithId: " + o->name() + " has no ObjectCore");
    return nullptr;
  }
  core->Initialized(id, IsReverse);
  // Set after Initialized, so a reversed object ends at exactly 180 degrees whatever rotation
  // initialising left.
  if (IsReverse) o->transform()->SetRotation(eng::Quaternion::Euler(0.0f, 0.0f, 180.0f));
  return core;
}

// ---- remove mode ----

void SpawnSystem::OnTouchBegan(eng::RaycastHit2D hit) {
  GameManager* gm = GameManager::Get();
  if (!gm || gm->State != Gameplay::Remove || !hit.collider) return;
  eng::Object* obj = hit.collider->gameObject();
  // In KillThem a tap in remove mode can't take away a character.
  if (gm->Mode == GameMode::KillThem && obj->CompareTag("People")) return;
  if (obj->CompareTag("Tool")) {
    // The touched collider may sit on a child, such as a tool's end or its line trigger, while the
    // ToolCore is looked for on the root.
    ToolCore* tool = obj->root()->GetComponent<ToolCore>();
    if (tool)
      tool->RemoveObject();
    else
      eng::Log::Warning("[SpawnSystem] the tapped tool has no ToolCore");
    return;
  }
  // Climbing the parents lets a tap on one body part remove the whole object it belongs to.
  if (ObjectCore* core = obj->GetComponentInParent<ObjectCore>()) core->RemoveObject();
}

// ---- queries ----

ObjectCore* SpawnSystem::Live(const eng::Ref<eng::Object>& entry) {
  // Being listed isn't enough for the queries: an entry may be destroyed, inactive through a
  // parent, or Broken but not yet unregistered. Each of these gives nullptr and is passed over.
  eng::Object* o = entry.Get();
  if (!o || !o->activeInHierarchy()) return nullptr;
  ObjectCore* core = o->GetComponent<ObjectCore>();
  if (!core || core->UtilityState == ::UtilityState::Broken) return nullptr;
  return core;
}

// One pass over the registry, with the limit serving as the first best distance. With a limit of 3
// and candidates at 3, 2 and 2, the first fails, the second wins and the third doesn't replace it.
// The filter sees only live candidates, so it needn't test for Broken or inactive objects.
eng::Object* SpawnSystem::Nearest(Vector3 center, float outOfDistance,
                                  const std::function<bool(const ObjectCore&)>& accept) const {
  eng::Object* best = nullptr;
  float bestDistance = outOfDistance;
  for (const eng::Ref<eng::Object>& entry : lstObject) {
    ObjectCore* core = Live(entry);
    if (!core || !accept(*core)) continue;
    Vector3 p = core->GetPosition();
    float d = Vector2::Distance({center.x, center.y}, {p.x, p.y});
    if (d < bestDistance) {
      bestDistance = d;
      best = core->gameObject();
    }
  }
  return best;
}

// Any finite distance is smaller than infinity, so the unlimited queries can share Nearest.
static constexpr float kNoLimit = std::numeric_limits<float>::infinity();

static bool IsPeople(const ObjectCore& c) { return c.IsTag("People"); }

// The first live character in registry order, not the nearest one.
eng::Object* SpawnSystem::GetCharacter() const {
  for (const eng::Ref<eng::Object>& entry : lstObject)
    if (ObjectCore* core = Live(entry); core && IsPeople(*core)) return core->gameObject();
  return nullptr;
}

// Refills and returns one shared buffer, so the next call overwrites what an earlier caller still
// refers to. The entries are raw pointers: use them at once and don't keep them.
const std::vector<eng::Object*>& SpawnSystem::GetAllCharacter() {
  lstCharacter.clear();
  for (const eng::Ref<eng::Object>& entry : lstObject)
    if (ObjectCore* core = Live(entry); core && IsPeople(*core)) lstCharacter.push_back(core->gameObject());
  return lstCharacter;
}

eng::Object* SpawnSystem::GetNearestCharacter(Vector3 center) const { return Nearest(center, kNoLimit, IsPeople); }

// The exclusion compares the object that carries the ObjectCore, so pass that one; passing a child
// body part would leave its owner among the candidates.
eng::Object* SpawnSystem::GetNearestCharacter(const eng::Object* mine, Vector3 center) const {
  return Nearest(center, kNoLimit, [mine](const ObjectCore& c) { return IsPeople(c) && c.gameObject() != mine; });
}

eng::Object* SpawnSystem::GetCharacterWithinDistance(Vector3 center, float outOfDistance) const {
  return Nearest(center, outOfDistance, IsPeople);
}

eng::Object* SpawnSystem::GetCharacterWithinDistance(const eng::Object* mine, Vector3 center,
                                                     float outOfDistance) const {
  return Nearest(center, outOfDistance,
                 [mine](const ObjectCore& c) { return IsPeople(c) && c.gameObject() != mine; });
}

eng::Object* SpawnSystem::GetWeaponWithinDistance(Vector3 center, float outOfDistance) const {
  return Nearest(center, outOfDistance, [](const ObjectCore& c) {
    if (c.IsConnection) return false;
    // A "Weapon" is decided here and never reaches the "Melee" test below, which needs the tag
    // alone.
    if (c.IsTag("Weapon")) return c.GetComponent<PickupWeapon>() != nullptr;
    return c.IsTag("Melee");
  });
}

eng::Object* SpawnSystem::GetJetpackWithinDistance(Vector3 center, float outOfDistance) const {
  // The id picks the jetpack out of the other machines. CanUsingMachine isn't asked here.
  return Nearest(center, outOfDistance, [](const ObjectCore& c) {
    return !c.IsConnection && c.IsTag("Machine") && c.Id == PoolName::JetPack;
  });
}

eng::Object* SpawnSystem::GetMachineCanUsingWithinDistance(Vector3 center, float outOfDistance) const {
  return Nearest(center, outOfDistance, [](const ObjectCore& c) {
    if (c.IsConnection || !c.IsTag("Machine")) return false;
    const UsableMachine* machine = c.GetComponent<UsableMachine>();
    return machine && machine->CanUsingMachine();
  });
}

// A unit vector in the plane. With no live character the target stays at the origin, so from (3,
// 4) the result is (-0.6, -0.8).
Vector2 SpawnSystem::GetDirectionToTheNearestCharacter(Vector3 center) const {
  Vector2 from{center.x, center.y};
  Vector2 to = Vector2::zero();
  if (eng::Object* target = GetNearestCharacter(center)) {
    ObjectCore* core = target->GetComponent<ObjectCore>();
    Vector3 p = core ? core->GetPosition() : target->transform()->position();
    to = {p.x, p.y};
  }
  Vector2 d = to - from;
  // normalized() gives zero at 1e-5 or less.
  return d.normalized();
}
