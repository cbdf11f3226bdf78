// The KillThem weapons: levels, round events, the turrets' aim and fire, the mine and the saws.
#include "game/items/mode2_weapons.h"

#include <charconv>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/framework/runtime_storage_data.h"
#include "game/framework/visual_helpers.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"

using eng::Vector3;

// ---- levels ----

namespace mode2 {

// Places round items under event control: each shows the look of its saved level when spawned,
// starts acting on the play event and rests on stop. Handlers are bound in OnEnable and removed in
// OnDisable, so a disabled item hears no round events. An upgrade text goes out to every listener,
// and each item parses it and ignores those meant for another id. A turret splits its work: Update
// finds the target, aims and fires, while FixedUpdate turns the body to the rotation. Saved levels
// count from 1, but SetLevelObject takes an index from 0.
int SavedLevel(PoolName id) {
  if (!RuntimeStorageData::Player) return 1;
  PlayerSerializable& player = *RuntimeStorageData::Player;
  if (const PlayerSerializable::ItemLevel* entry = player.GetItemData(id)) return entry->Level;
  // The first query for an item adds its entry to the record in memory, so the next query finds
  // it; nothing is written to storage here.
  player.ItemLevels.emplace_back(id, 1);
  return 1;
}

// Clamps at both ends, so a look is chosen even for a saved level outside the range: 0 gives index
// 0, 2 gives 1, and both 3 and 7 give 2.
int LookIndex(int level) {
  if (level < 1) return 0;
  return level < kLevelCount ? level - 1 : kLevelCount - 1;
}

// Writes level only on success, so a caller must not use its value after false.
bool ParseUpgrade(const std::string& info, PoolName id, int* level) {
  const size_t bar = info.find('|');
  if (bar == std::string::npos) return false;
  // The name is compared before the number is read, so texts for other items are dropped silently
  // and only a bad number for this item is logged.
  if (std::string_view(info).substr(0, bar) != PoolNameText(id)) return false;
  const std::string_view number = std::string_view(info).substr(bar + 1);
  int value = 0;
  const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), value);
  // from_chars stops at the first character it can't use without reporting an error, so the end
  // check is what rejects "2x"; an empty number fails through the error code.
  if (error != std::errc() || end != number.data() + number.size()) {
    eng::Log::Warning("[Mode2] unreadable upgrade \"" + info + "\"");
    return false;
  }
  *level = value;
  return true;
}

// An index outside the list hides every entry and returns nullptr, which callers take as "no look
// shown".
eng::Object* ShowLevel(const std::vector<eng::Ref<eng::Object>>& levels, int index) {
  eng::Object* shown = nullptr;
  for (size_t i = 0; i < levels.size(); ++i) {
    eng::Object* o = levels[i].Get();
    // An empty slot is skipped but still counts, so the indices of the later looks don't shift.
    if (!o) continue;
    const bool on = static_cast<int>(i) == index;
    o->SetActive(on);
    if (on) shown = o;
  }
  return shown;
}

}  // namespace mode2

namespace {

// The new look takes over the old one's mirroring.
void TakeOverSprite(eng::Ref<eng::Object>& spriteObject, eng::Object* shown) {
  // With no look shown, spriteObject keeps its former object.
  if (!shown) return;
  // The mirroring sits in the local rotation, so it is copied only when the object really changes.
  if (eng::Object* old = spriteObject.Get(); old && old != shown)
    shown->transform()->SetLocalRotation(old->transform()->localRotation());
  spriteObject = shown;
}

}  // namespace

// ---- turrets ----

template <class Gun>
void Mode2Turret<Gun>::Initialized(PoolName id, bool isReverse) {
  // Gun is a template parameter, so its members need this-> or Gun:: to be found.
  Gun::Initialized(id, isReverse);
  this->IsUsing = false;
  isTarget = false;
  target_ = nullptr;
  // A turret stands where it is put.
  if (eng::Rigidbody2D* body = this->rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Kinematic);
  if (eng::Object* zone = attackZone.Get()) zone->SetActive(true);
  SetLevelObject(mode2::LookIndex(mode2::SavedLevel(id)));
}

template <class Gun>
void Mode2Turret<Gun>::OnEnable() {
  Gun::OnEnable();
  GameEvent::OnMode2Play.Add(eng::bind<&Mode2Turret<Gun>::Play>(this));
  GameEvent::OnMode2Stop.Add(eng::bind<&Mode2Turret<Gun>::Stop>(this));
  GameEvent::OnMode2Upgrade.Add(eng::bind<&Mode2Turret<Gun>::Upgrade>(this));
}

// Each Remove must bind the same method and object as its Add in OnEnable.
template <class Gun>
void Mode2Turret<Gun>::OnDisable() {
  GameEvent::OnMode2Play.Remove(eng::bind<&Mode2Turret<Gun>::Play>(this));
  GameEvent::OnMode2Stop.Remove(eng::bind<&Mode2Turret<Gun>::Stop>(this));
  GameEvent::OnMode2Upgrade.Remove(eng::bind<&Mode2Turret<Gun>::Upgrade>(this));
  Gun::OnDisable();
}

template <class Gun>
void Mode2Turret<Gun>::Play() {
  this->IsUsing = true;
  if (eng::Object* zone = attackZone.Get()) zone->SetActive(false);
  if (eng::Object* test = testZone.Get()) {
    // The range is the flat distance to the test zone, measured once per round: a turret at (1, 1)
    // with the zone at (4, 5) gets 5. Without a test zone redZone keeps its value.
    const Vector3 a = this->transform()->position(), b = test->transform()->position();
    redZone = eng::Vector2{b.x - a.x, b.y - a.y}.magnitude();
  }
}

template <class Gun>
void Mode2Turret<Gun>::Stop() {
  this->IsUsing = false;
  isTarget = false;
  // A flame left burning after the round would hurt whoever walks in for ever.
  this->DisableShot();
}

template <class Gun>
void Mode2Turret<Gun>::Upgrade(std::string _info) {
  int level = 0;
  // The text carries a level and the looks are indexed from 0, so "|2" shows entry 1.
  if (mode2::ParseUpgrade(_info, this->Id, &level)) SetLevelObject(level - 1);
}

template <class Gun>
void Mode2Turret<Gun>::SetLevelObject(int level) {
  TakeOverSprite(this->spriteObject, mode2::ShowLevel(levelObjects, level));
}

template <class Gun>
void Mode2Turret<Gun>::Update() {
  if (!this->IsUsing) return;
  SpawnSystem* spawn = SpawnSystem::Get();
  const Vector3 at = this->transform()->position();
  eng::Object* target = spawn ? spawn->GetCharacterWithinDistance(at, redZone) : nullptr;
  ObjectCore* core = target ? target->GetComponent<ObjectCore>() : nullptr;
  target_ = target;
  // Covers a missing spawn system, nobody within redZone and an object without an ObjectCore.
  // Clearing isTarget also keeps FixedUpdate from turning the body.
  if (!core) {
    isTarget = false;
    if (StopsWithoutTarget()) this->DisableShot();
    return;
  }
  isTarget = true;
  const Vector3 aim = core->GetPosition();
  if (FacesTarget()) {
    // Flips only when the target is on the side the turret doesn't face; at an equal x neither
    // branch runs and the facing stays.
    if (aim.x < at.x && !this->isFlip)
      this->OnEnableFlip();
    else if (aim.x > at.x && this->isFlip)
      this->OnDisableFlip();
  }
  if (eng::Object* center = core->GetCenter()) this->CaculateRotation(center->transform());
  // The body turns at the next physics step; a shot due now leaves along the aim.
  if (this->delayOfFire + eng::Time::deltaTime() > this->rateOfFire) this->transform()->SetRotation(this->rotation);
  this->CaculateShotWithTime();
}

template <class Gun>
void Mode2Turret<Gun>::FixedUpdate() {
  if (!this->IsUsing || !isTarget) return;
  // Only the z angle matters, as the body turns in the 2D plane.
  if (eng::Rigidbody2D* body = this->rb.Get()) body->MoveRotation(this->rotation.eulerAngles().z);
}

// The member definitions live in this .cpp, so each gun class used with the template needs its own
// instantiation here or linking fails.
template class Mode2Turret<GunWeapon>;
template class Mode2Turret<BowWeapon>;
template class Mode2Turret<FlameThrower>;

// ---- the mine ----

void Mode2MineBoom::Initialized(PoolName id, bool isReverse) {
  BoomCore::Initialized(id, isReverse);
  // A mine that blew mid-round comes back from its pool unarmed.
  IsUsing = false;
  SetLevelObject(mode2::LookIndex(mode2::SavedLevel(id)));
}

void Mode2MineBoom::OnEnable() {
  BoomCore::OnEnable();
  GameEvent::OnMode2Play.Add(eng::bind<&Mode2MineBoom::Play>(this));
  GameEvent::OnMode2Stop.Add(eng::bind<&Mode2MineBoom::Stop>(this));
  GameEvent::OnMode2Upgrade.Add(eng::bind<&Mode2MineBoom::Upgrade>(this));
}

void Mode2MineBoom::OnDisable() {
  GameEvent::OnMode2Play.Remove(eng::bind<&Mode2MineBoom::Play>(this));
  GameEvent::OnMode2Stop.Remove(eng::bind<&Mode2MineBoom::Stop>(this));
  GameEvent::OnMode2Upgrade.Remove(eng::bind<&Mode2MineBoom::Upgrade>(this));
  BoomCore::OnDisable();
}

// The collision itself isn't examined, so a touch by anything sets off an armed mine. Before the
// round, or once broken, the touch does nothing.
void Mode2MineBoom::OnCollisionEnter2D(const eng::Collision2D&) {
  if (!IsUsing || IsBroken()) return;
  Blast(PoolName::RocketExplosionRed, 1.0f, DamageZone, ParticleType::None, Id);
}

void Mode2MineBoom::Upgrade(std::string _info) {
  int level = 0;
  if (mode2::ParseUpgrade(_info, Id, &level)) SetLevelObject(level - 1);
}

// Unlike the turrets and saws, the mine keeps no spriteObject up to date, so the returned look is
// dropped.
void Mode2MineBoom::SetLevelObject(int level) { mode2::ShowLevel(levelObjects, level); }

// ---- the saw blades ----

void Mode2SawBladeMelee::Initialized(PoolName id, bool isReverse) {
  MeleeWeapon::Initialized(id, isReverse);
  // A saw pooled mid-round comes back still.
  if (SmartRotation* s = spin.Get()) s->Stop();
  // It stays where it is put.
  if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Kinematic);
  SetLevelObject(mode2::LookIndex(mode2::SavedLevel(id)));
}

void Mode2SawBladeMelee::OnEnable() {
  MeleeWeapon::OnEnable();
  GameEvent::OnMode2Play.Add(eng::bind<&Mode2SawBladeMelee::Play>(this));
  GameEvent::OnMode2Stop.Add(eng::bind<&Mode2SawBladeMelee::Stop>(this));
  GameEvent::OnMode2Upgrade.Add(eng::bind<&Mode2SawBladeMelee::Upgrade>(this));
}

void Mode2SawBladeMelee::OnDisable() {
  GameEvent::OnMode2Play.Remove(eng::bind<&Mode2SawBladeMelee::Play>(this));
  GameEvent::OnMode2Stop.Remove(eng::bind<&Mode2SawBladeMelee::Stop>(this));
  GameEvent::OnMode2Upgrade.Remove(eng::bind<&Mode2SawBladeMelee::Upgrade>(this));
  MeleeWeapon::OnDisable();
}

// The saw has no round flag of its own; the state lives in the SmartRotation, which IsSpinning
// reads.
void Mode2SawBladeMelee::Play() {
  if (SmartRotation* s = spin.Get()) s->Init();
}

void Mode2SawBladeMelee::Stop() {
  if (SmartRotation* s = spin.Get()) s->Stop();
}

// A saw without a spin component reports false.
bool Mode2SawBladeMelee::IsSpinning() const {
  const SmartRotation* s = spin.Get();
  return s && s->IsActive;
}

void Mode2SawBladeMelee::Upgrade(std::string _info) {
  int level = 0;
  if (mode2::ParseUpgrade(_info, Id, &level)) SetLevelObject(level - 1);
}

void Mode2SawBladeMelee::SetLevelObject(int level) {
  // One index picks both look and collider, so levelObjects and cols must stay in the same order.
  TakeOverSprite(spriteObject, mode2::ShowLevel(levelObjects, level));
  // Only the collider of the shown look: none when no look is shown.
  for (size_t i = 0; i < cols.size(); ++i)
    if (eng::Collider2D* c = cols[i].Get()) c->set_enabled(static_cast<int>(i) == level);
}
