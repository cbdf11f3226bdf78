// ObjectCore: hub wiring, size steps, area hits, power dispatch, action words and the pause-time
// move by finger.
#include "game/sandbox/object_core.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"

using eng::Vector2;
using eng::Vector3;

// ---- creation and the hub ----

void ObjectCore::Awake() {
  // The scale read here is the base for each later size step, so it has to be taken before
  // anything resizes the object.
  Tag = gameObject()->tag();
  defaultScale = transform()->localScale();
}

// The bindings name the base methods, but a call through a pointer to a virtual member still
// reaches the override. A subclass that overrides InfluenceOfPower or OnReciveMessage is therefore
// heard without subscribing again, and a second Add would make it react twice.
void ObjectCore::OnEnable() {
  GameEvent::OnInfluenceOfPower.Add(eng::bind<&ObjectCore::InfluenceOfPower>(this));
  GameEvent::OnAOEDamage.Add(eng::bind<&ObjectCore::OnAOEDamage>(this));
  GameEvent::OnTitanAbilityChange.Add(eng::bind<&ObjectCore::OnTitanAbilityChange>(this));
  GameEvent::OnTouchBeganPauseState.Add(eng::bind<&ObjectCore::TouchBeganPauseState>(this));
  GameEvent::OnTouchMovePauseState.Add(eng::bind<&ObjectCore::OnTouchMovePauseStateMethod>(this));
  GameEvent::OnTouchEndPauseState.Add(eng::bind<&ObjectCore::OnTouchEndPauseState>(this));
  GameEvent::OnReciveMessage.Add(eng::bind<&ObjectCore::OnReciveMessage>(this));
}

// Mirrors OnEnable entry by entry. A broadcast added there needs its Remove here, or the hub keeps
// a handler for an object that is disabled.
void ObjectCore::OnDisable() {
  GameEvent::OnInfluenceOfPower.Remove(eng::bind<&ObjectCore::InfluenceOfPower>(this));
  GameEvent::OnAOEDamage.Remove(eng::bind<&ObjectCore::OnAOEDamage>(this));
  GameEvent::OnTitanAbilityChange.Remove(eng::bind<&ObjectCore::OnTitanAbilityChange>(this));
  GameEvent::OnTouchBeganPauseState.Remove(eng::bind<&ObjectCore::TouchBeganPauseState>(this));
  GameEvent::OnTouchMovePauseState.Remove(eng::bind<&ObjectCore::OnTouchMovePauseStateMethod>(this));
  GameEvent::OnTouchEndPauseState.Remove(eng::bind<&ObjectCore::OnTouchEndPauseState>(this));
  GameEvent::OnReciveMessage.Remove(eng::bind<&ObjectCore::OnReciveMessage>(this));
}

// ---- lifecycle ----

void ObjectCore::CharacterConnect(eng::Object*) { IsConnection = true; }
void ObjectCore::CharacterDisconnect(eng::Object*) { IsConnection = false; }

// Undoes what the previous life left behind. Id must be set here because RemoveObject later hands
// the object back under it.
void ObjectCore::Initialized(PoolName id, bool) {
  UtilityState = ::UtilityState::Normal;
  Id = id;
  // Scale and scaleIndex are reset together: step 1 has the factor 1.0, which is exactly
  // defaultScale.
  transform()->SetLocalScale(defaultScale);
  scaleIndex = 1;
  Actions.clear();
  // A pooled object misses the broadcasts made while it was parked, and may have been parked mid
  // move or while held: it starts its new life free of all three.
  PowerData = PowerOff;
  IsMoveOnPause = false;
  IsConnection = false;
  eng::Routines::Stop(moveRoutine);
  moveRoutine = {};
}

void ObjectCore::RemoveObject() {
  PoolManager* pool = PoolManager::Get();
  // Without a pool manager the object is left as it is, still active, and only the warning tells
  // of it.
  if (!pool) {
    eng::Log::Warning("[ObjectCore] RemoveObject: no pool manager for " + gameObject()->name());
    return;
  }
  pool->PushPool(gameObject(), Id);
}

bool ObjectCore::IsEnable() const { return gameObject() && gameObject()->activeInHierarchy(); }

// ---- size steps ----

float ObjectCore::GetScaleRate() const {
  // Avoids dividing by zero; an object with no width counts as unscaled.
  if (defaultScale.x == 0.0f) return 1.0f;
  // Only x is compared. A mirrored object still gives a positive rate: with a default x of -2 and
  // step 2, -2.8 / -2 = 1.4.
  return transform()->localScale().x / defaultScale.x;
}

void ObjectCore::ScaleUpObject() {
  if (scaleIndex >= 2) return;
  // The max lifts a negative index to 0 before the step, so the result is 1 or 2 and a valid index
  // into scaleLevel.
  scaleIndex = std::max(scaleIndex, 0) + 1;
  Vector3 p = transform()->position();
  // Only the step up moves the object, raising it 3 units before it grows; ScaleDownObject leaves
  // the position alone.
  transform()->SetPosition({p.x, p.y + 3.0f, p.z});
  // Multiplies defaultScale, not the current scale, so repeated steps do not compound: going 1, 2,
  // 1 ends at exactly the default size.
  transform()->SetLocalScale(defaultScale * scaleLevel[static_cast<size_t>(scaleIndex)]);
}

void ObjectCore::ScaleDownObject() {
  if (scaleIndex <= 0) return;
  // The min brings an index above 2 back into range first, so the result is 0 or 1.
  scaleIndex = std::min(scaleIndex, 2) - 1;
  transform()->SetLocalScale(defaultScale * scaleLevel[static_cast<size_t>(scaleIndex)]);
}

// ---- positions ----

eng::Transform* ObjectCore::Torso() const {
  // The cached reference is used while it still resolves. Otherwise the children are searched
  // again, and since a failed search stores null, an object without "body-1" is searched on each
  // call.
  if (eng::Object* t = torso_.Get()) return t->transform();
  eng::Object* found = gameObject()->FindDeep("body-1");
  torso_ = found;
  return found ? found->transform() : nullptr;
}

Vector3 ObjectCore::GetPosition() const {
  // Characters are measured at the torso, which can be away from the root. Area hits and
  // pause-time moves both rely on this point; with no torso found, the root position serves.
  if (Tag == "People") {
    if (eng::Transform* t = Torso()) return t->position();
  }
  return transform()->position();
}

eng::Object* ObjectCore::GetCenter() const {
  if (Tag == "People") {
    if (eng::Transform* t = Torso()) return t->gameObject();
  }
  return gameObject();
}

// ---- broadcasts ----

void ObjectCore::InfluenceOfPower(::PowerData power) { PowerData = power; }

void ObjectCore::OnTitanAbilityChange(TitanSkill ability, Vector3 center, eng::Object* mine) {
  switch (ability) {
    case TitanSkill::BlackHole: OnTitanBlackHole(center, mine); break;
    case TitanSkill::MapLaser: OnTitanMapLaser(center, mine); break;
    case TitanSkill::MapLaserHole: OnTitanMapLaserHole(center, mine); break;
    case TitanSkill::StunDown: OnTitanStunDown(center, mine); break;
  }
}

void ObjectCore::CaculateEffectAOE(ParticleType type, Vector3 center, float _damage) {
  switch (type) {
    case ParticleType::Fire: CaculateEffectAOEFire(type, center, _damage); break;
    case ParticleType::Ice: CaculateEffectAOEIce(type, center, _damage); break;
    case ParticleType::Lighting: CaculateEffectAOELighting(type, center, _damage); break;
    case ParticleType::BlackHole: CaculateEffectAOEBlackHole(type, center, _damage); break;
    case ParticleType::None:
    case ParticleType::Biohazard: break;
  }
}

// Distance is measured in the plane from GetPosition, so a character is hit according to where its
// torso is. The damage goes first to the effect hook of the type, then to CaculateDamageAOE
// together with the push.
void ObjectCore::OnAOEDamage(Vector3 center, float size, float damage, ParticleType type) {
  Vector3 p = GetPosition();
  Vector2 toCenter{center.x - p.x, center.y - p.y};
  float d = toCenter.magnitude();
  // Objects outside the radius are skipped, and so are those within 0.1 of the centre, which keeps
  // the divisions by d below well away from zero.
  if (!(size > d && d > 0.1f)) return;
  // The engine clamp tests the minimum first, so a negative damage gives 0 rather than UB.
  float dmg = eng::Mathf::Clamp(size / d * damage * 0.75f, 0.0f, damage);
  // Runs even when damage is 0, so a hit can carry an effect alone; the push and the damage hook
  // are then skipped.
  if (type != ParticleType::None) CaculateEffectAOE(type, center, dmg);
  if (damage != 0.0f) {
    // Dividing by d makes the push independent of distance: its length is 1.25 times the size,
    // with the size capped at 10. A size of 4 gives 5, and a size of 10 or more gives 12.5.
    Vector2 v = toCenter * (eng::Mathf::Clamp(size, 0.0f, 10.0f) / d * 1.25f);
    CaculateDamageAOE(v, dmg);
  }
}

// ---- powers ----

void ObjectCore::FixedUpdate() {
  // The usual case of no power leaves before the manager is looked up.
  if (PowerData.PowerType == ::PowerType::None) return;
  GameManager* gm = GameManager::Get();
  // Outside the Power state the record is kept, not cleared, so the power acts again once the
  // state returns.
  if (!gm || gm->State != Gameplay::Power) return;
  switch (PowerData.PowerType) {
    case ::PowerType::Wind: WindPower(); break;
    case ::PowerType::Gravity: GravityPower(); break;
    case ::PowerType::Lighting: LightingPower(); break;
    case ::PowerType::Fire: FirePower(); break;
    case ::PowerType::Ice: IcePower(); break;
    case ::PowerType::Water: WaterPower(); break;
    case ::PowerType::Laser: LaserPower(); break;
    case ::PowerType::None:
    case ::PowerType::Teleport:
    case ::PowerType::Acid: break;
  }
}

// Copying the empty record sets the type back to None, and FixedUpdate then returns at its first
// test.
void ObjectCore::DisablePower() { PowerData = PowerOff; }
// Lightning and the laser act once per broadcast.
void ObjectCore::LightingPower() { DisablePower(); }
void ObjectCore::LaserPower() { DisablePower(); }

// ---- action words ----

bool ObjectCore::HasAction(std::string_view action) const {
  return std::find(Actions.begin(), Actions.end(), action) != Actions.end();
}

// Calling this twice restores the set of words, so use it for switches and not to make sure that a
// word is on.
void ObjectCore::CheckingAction(const std::string& action) {
  auto it = std::find(Actions.begin(), Actions.end(), action);
  if (it != Actions.end())
    Actions.erase(it);
  else
    Actions.push_back(action);
}

// One-way counterpart of CheckingAction: an absent word stays absent instead of being added.
static void RemoveWord(std::vector<std::string>& actions, std::string_view word) {
  auto it = std::find(actions.begin(), actions.end(), word);
  if (it != actions.end()) actions.erase(it);
}

// The words are matched exactly, in the spelling used here, and an unknown word is ignored without
// a log entry.
void ObjectCore::SetActionIntoObject(const std::string& action) {
  if (action == "Active") OnActionActive();
  else if (action == "Walk") OnActionWalk();
  else if (action == "Flip") OnActionFlip();
  else if (action == "Frezze") OnActionFrezze();
  else if (action == "Aim") OnActionAim();
  else if (action == "Clean") OnActionClean();
  else if (action == "AutoAttack") OnActionAuto(3.0f);
  else if (action == "FolowCamera") CheckingAction("FolowCamera");
}

void ObjectCore::SetActionIntoObject(const std::string& action, const std::vector<float>& values) {
  // The handlers below read values[0], which would be out of bounds on an empty list.
  if (values.empty()) {
    eng::Log::Warning("[ObjectCore] SetActionIntoObject: no value for " + action);
    return;
  }
  if (action == "MakeWeightless") OnActionMakeWeightless(values[0]);
  else if (action == "Resize") OnActionResize(values[0]);
  else if (action == "AutoAttack") OnActionAuto(values[0]);
}

// Together with OnActionAuto this keeps one rule: AutoAttack is on only while Active is on. From
// an empty list, "AutoAttack" gives AutoAttack and Active; "Active" then removes both.
void ObjectCore::OnActionActive() {
  eng::Log::Info("OnActionActive");
  CheckingAction("Active");
  if (!HasAction("Active")) RemoveWord(Actions, "AutoAttack");
}

void ObjectCore::OnActionFrezze() { CheckingAction("Frezze"); }
void ObjectCore::OnActionAim() { CheckingAction("Aim"); }

// Sets the word by value instead of toggling it: 1 means normal and removes it, anything else
// turns it on. Sending 0.5 twice still leaves a single entry.
void ObjectCore::OnActionMakeWeightless(float value) {
  if (value != 1.0f) {
    if (!HasAction("MakeWeightless")) Actions.push_back("MakeWeightless");
  } else {
    RemoveWord(Actions, "MakeWeightless");
  }
}

void ObjectCore::OnActionResize(float value) {
  if (value != 1.0f) {
    if (!HasAction("Resize")) Actions.push_back("Resize");
  } else {
    RemoveWord(Actions, "Resize");
  }
}

// Switching AutoAttack on brings Active with it, but switching it off leaves Active on. The
// distance is unused at this level and is there for overrides.
void ObjectCore::OnActionAuto(float) {
  CheckingAction("AutoAttack");
  if (HasAction("AutoAttack") && !HasAction("Active")) Actions.push_back("Active");
}

void ObjectCore::OnExplodableMethod() {
  // Calling an empty std::function throws, so objects that set no handler are skipped.
  if (OnExplodable) OnExplodable();
}
void ObjectCore::OnExplodableResetMethod() {
  if (OnExplodableReset) OnExplodableReset();
}

void ObjectCore::SetSyringe(PoolName syringeId, eng::Color color, float dps) {
  switch (syringeId) {
    case PoolName::AcidSyringe: OnAcidSyringe(color, dps); break;
    case PoolName::DeadSyringe: OnDeadSyringe(color, dps); break;
    case PoolName::HeartSyringe: OnHeartSyringe(); break;
    case PoolName::ZombieSyringe: OnZombieSyringe(color); break;
    case PoolName::SupermanSyringe: OnSupermanSyringe(); break;
    default: break;
  }
}

// ---- pause-time moving ----

void ObjectCore::SetupBeganPauseState() {
  IsMoveOnPause = true;
  Vector3 p = GetPosition();
  BeganPosition = {p.x, p.y};
}

// Each enabled object hears the same touch and decides here whether it is the one meant: either
// the touched transform is its own, or it is a People part whose root carries this component.
void ObjectCore::TouchBeganPauseState(eng::Transform* trans) {
  if (!trans) return;
  if (IsOwnObject(trans)) {
    SetupBeganPauseState();
    // Clears the offset of an earlier move, so the object's own origin goes to the finger.
    BeganOffset = Vector3::zero();
    return;
  }
  if (!trans->gameObject()->CompareTag("People")) return;
  ObjectCore* c = trans->root()->gameObject()->GetComponent<ObjectCore>();
  if (!c || c->UtilityState == ::UtilityState::Broken) return;
  // Only the character that moves takes the offset that keeps its torso under the finger; every
  // other listener keeps its own (a gun's aim drop-back reads it later).
  if (c != this) return;
  SetupBeganPauseState();
  // Vector from torso to root. With the root at y 0 and the torso at y 1.5 the offset is -1.5, so
  // a finger at y 4 sends the root to 2.5 and the torso to 4.
  BeganOffset = transform()->position() - GetPosition();
}

void ObjectCore::OnTouchMovePauseStateMethod(Vector2 vec) {
  if (!IsMoveOnPause) return;
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  Vector3 w = cam->ScreenToWorldPoint({vec.x, vec.y, 0.0f});
  Vector2 point{w.x, w.y};
  if (BlockManager* block = BlockManager::Get()) point = block->ConvertPosition(point, 0.0f, 0.0f);
  Vector3 target = Vector3{point.x, point.y, 0.0f} + BeganOffset;
  Vector3 now = transform()->position();
  // Limits the step by real time: at 60 units per second, a frame of 1/60 s moves the object at
  // most 1 unit, so it trails a fast finger instead of jumping.
  transform()->SetPosition(Vector3::MoveTowards(now, target, kPauseMoveSpeed * eng::Time::unscaledDeltaTime()));
}

void ObjectCore::OnTouchEndPauseState(Vector2 vec) {
  if (!IsMoveOnPause) return;
  // Cleared before the manager check, so the move ends even when the drop place cannot be tested;
  // the object then stays where it was let go.
  IsMoveOnPause = false;
  GameManager* gm = GameManager::Get();
  if (!gm) return;
  std::vector<eng::RaycastHit2D> hits =
      gm->RaycastAllChecking({vec.x, vec.y, 0.0f}, eng::Physics2D::MaskExcept({kDropLayer}));
  bool taken = false;
  for (const eng::RaycastHit2D& hit : hits) {
    eng::Object* o = hit.gameObject();
    if (!o) continue;
    // A hit is ignored only if it has this object's tag and also belongs to its root, so the
    // object's own colliders do not block its drop. One hit of another kind is enough to send it
    // back.
    if (!o->CompareTag(Tag) || o->root() != gameObject()) {
      taken = true;
      break;
    }
  }
  if (taken) MoveTowardsTarget({BeganPosition.x, BeganPosition.y, 0.0f});
}

void ObjectCore::MoveTowardsTarget(Vector3 target) {
  // Two slides running at once would both write the position each frame.
  eng::Routines::Stop(moveRoutine);
  moveRoutine = eng::Routines::Start(this, SlideRoutine(target), eng::LifeToken::Of(this));
}

eng::Routine ObjectCore::SlideRoutine(Vector3 target) {
  // Taken once before the loop. Read again each frame, it would include the movement already made
  // and bend the timing.
  const Vector3 s = GetPosition();
  float elapsed = 0.0f;
  while (elapsed < kSlideSeconds) {
    // Both ends of the blend are GetPosition points, and the offset converts the result to the
    // root. From x 0 to x 3, a third of the way in (0.05 s) gives x 1.
    transform()->SetPosition(Vector3::Lerp(s, target, eng::Mathf::Clamp01(elapsed / kSlideSeconds)) + BeganOffset);
    elapsed += eng::Time::unscaledDeltaTime();
    co_await eng::NextFrame{};
  }
  // The loop stops at the first elapsed time of 0.15 s or more without drawing that point, so this
  // last write makes the object land exactly on the target.
  transform()->SetPosition(target + BeganOffset);
}

// ---- ObjectCollision ----

void ObjectCollision::Start() {
  // A core assigned beforehand is kept; the root is searched only when none is set.
  if (!core) core = gameObject()->root()->GetComponent<ObjectCore>();
}

void ObjectCollision::OnCollisionEnter2D(const eng::Collision2D& collision) {
  // If the root has no ObjectCore, or the reference no longer resolves, the contact is dropped.
  if (ObjectCore* c = core.Get()) c->OnContactEnterMethod(collision);
}
