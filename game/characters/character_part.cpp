// CharacterPart and CharacterBalance: damage intake, state thresholds, powers and their ticks,
// syringes, blood, destruction, resets, effect clean-up and the pose lock.
#include "game/characters/character_part.h"

#include <algorithm>
#include <cmath>

#include "engine/core/enum_table.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "game/characters/pixel2d_caculate.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/object_explodable.h"
#include "game/sandbox/utility_core.h"

using eng::Color;
using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

namespace {

// Lower-cases ASCII letters and leaves other bytes alone. ClearEffect compares child names through
// it, so the marker created as "Point" matches the kept name "point".
std::string Lower(const std::string& s) {
  std::string r = s;
  for (char& c : r)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return r;
}

// The random jolt of a tick: a point inside the unit ball, times 10.
Vector3 RandomJolt() { return eng::Random::insideUnitSphere() * 10.0f; }

}  // namespace

// ---- small queries ----

float CharacterPart::ContactLoss(float damage, float collisionForce) {
  // The force is limited to 0 to 70 and the loss grows with its distance from 50. With damage 10,
  // force 0 costs 20, force 25 costs 10, force 50 costs nothing and force 70 or more costs 8.
  const float f = eng::Mathf::Clamp(collisionForce, 0.0f, 70.0f);
  return std::fabs(f - 50.0f) / 25.0f * damage;
}

// Expects a name already in lower case and matches it whole. ClearEffect leaves the children named
// here on the part, so a new permanent child needs its name in this list or it is offered to the
// pool.
bool CharacterPart::IsKeptChild(const std::string& n) {
  return n == "point" || n == "skeleton" || n == "raycast" || n == "tool" || n == "back" || n == "weapon" ||
         n == "weapon-connect" || n == "arm" || n == "left-leg-1 (1)";
}

bool CharacterPart::IsSuperman() {
  ::UtilityCore* root = Root();
  return root && root->IsSupermanSyringe;
}

bool CharacterPart::IsHeld() {
  ::UtilityCore* root = Root();
  return root && root->DragState == ::DragState::Selection;
}

// Delayed calls and tweens are tied to the root's object, or to the part's own when no root is
// found.
eng::LifeToken CharacterPart::RootLife() {
  ::UtilityCore* root = Root();
  return eng::LifeToken::Of(root ? root->gameObject() : gameObject());
}

Vector2 CharacterPart::GetPosition() const {
  Vector3 p = transform()->position();
  return {p.x, p.y};
}

// Takes the collision effect from entry 0 and the heal effect from entry 1. A missing entry
// becomes None, which the spawning methods treat as nothing to show.
void CharacterPart::SetupCharacter(const std::vector<PoolName>& effect) {
  collisionEffect = effect.size() > 0 ? effect[0] : PoolName::None;
  healEffect = effect.size() > 1 ? effect[1] : PoolName::None;
}

// ---- UtilityDamage ----

void CharacterPart::AddForce(Vector3 direction, float forceScale, float maxForce) {
  eng::Rigidbody2D* body = rb.Get();
  if (!body) body = GetComponent<eng::Rigidbody2D>();
  if (!body) return;
  body->AddForce(Vector2{direction.x, direction.y} * forceScale, eng::ForceMode2D::Impulse);
  // maxForce caps both the speed and the spin after the push. The speed cap keeps the direction: a
  // velocity of (6, 8) with maxForce 5 becomes (3, 4).
  Vector2 v = body->velocity();
  if (v.magnitude() > maxForce) body->set_velocity(v.normalized() * maxForce);
  body->set_angularVelocity(eng::Mathf::Clamp(body->angularVelocity(), -maxForce, maxForce));
}

void CharacterPart::AddParticle(ParticleType type, float dps) {
  // Recorded even when AddPower then refuses the power, because both CaculateDamage overloads pass
  // it to the painter on later hits.
  particleType = type;
  switch (type) {
    case ParticleType::Fire:
      AddPower(PowerType::Fire, dps);
      break;
    case ParticleType::Ice:
      AddPower(PowerType::Ice, dps);
      break;
    case ParticleType::Biohazard:
      eng::Log::Info("[CharacterPart] Add Particle Biohazard");
      AddPower(PowerType::Acid, dps);
      break;
    default:
      break;
  }
}

void CharacterPart::CaculateDamage(float damage, Vector3 collitionDirection, Vector3 collitionPostion,
                                   float collisionForce) {
  if (IsSuperman() || IsDestroyed()) return;
  // A NaN taken into _hp would make every threshold comparison false, so the part could no longer
  // be weakened or destroyed.
  if (!std::isfinite(damage) || !std::isfinite(collisionForce)) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "CharacterPart.damage", "[CharacterPart] damage that is not a number ignored");
    return;
  }
  const float loss = ContactLoss(damage, collisionForce);
  _hp -= loss;
  // The length of the hit direction goes on as the force magnitude, which sets how long the part
  // takes to shrink if this hit destroys it.
  CaculateHpAndSetState(collitionDirection.magnitude());
  // The marker is moved before the painter runs, since the painter is given the marker's position.
  SpawnPoint({collitionPostion.x, collitionPostion.y, 0.0f});
  if (IsIced()) return;
  // Truncated, then halved with integer division; bounded so a huge hit cannot overflow the cast.
  const int size = static_cast<int>(eng::Mathf::Clamp(loss, -1.0e6f, 1.0e6f)) / 2;
  if (Pixel2DCaculate* painter = pixel2d.Get())
    painter->InputDamage(size, point ? point->transform()->position() : collitionPostion, particleType, 2, 4);
  SpawnBleedingEffect(Vector3::zero());
}

// Takes the damage as it stands, without the curve of ContactLoss. The marker goes to the part's
// own position, the third argument is ignored and the painted size is fixed at 10.
void CharacterPart::CaculateDamage(float damage, Vector3 direction, Vector3 /*position*/) {
  if (IsSuperman() || IsDestroyed()) return;
  if (!std::isfinite(damage)) return;
  _hp -= damage;
  CaculateHpAndSetState(direction.magnitude());
  SpawnPoint(transform()->position());
  if (IsIced()) return;
  if (Pixel2DCaculate* painter = pixel2d.Get())
    painter->InputDamage(10, point ? point->transform()->position() : transform()->position(), particleType, 2, 4);
  SpawnBleedingEffect(Vector3::zero());
}

// An iced part shows the ice-breaking effect whatever its collision effect is, and the direction
// plays no part in that case. DestroyObject relies on this when it passes a zero vector.
void CharacterPart::CaculateEffect(Vector3 direction) {
  PoolManager* pool = PoolManager::Get();
  if (!pool) return;
  const Vector3 at = transform()->position();
  if (IsIced()) {
    if (eng::Object* fx = pool->PopPool(PoolName::IceBroker, at, eng::Quaternion::identity())) {
      fx->transform()->SetLocalScale({1.0f, 1.0f, 0.0f});
      fx->SetActive(true);
      pool->PushToPushAfter(fx, PoolName::IceBroker, 0.5f);
    }
    return;
  }
  if (collisionEffect == PoolName::None) return;
  // A zero direction looks nowhere: the identity (darts and traps at rest).
  const eng::Quaternion look = eng::Quaternion::LookRotation(-direction, Vector3::up());
  if (eng::Object* fx = pool->PopPool(collisionEffect, at, look)) {
    fx->transform()->SetLocalScale({0.35f, 0.35f, 0.35f});
    fx->SetActive(true);
    pool->PushToPushAfter(fx, collisionEffect, 1.0f);
  }
}

// ---- state ----

void CharacterPart::ReportState() {
  // One message buffer per part, refilled: a part reports on every hit it takes.
  stateReport_.resize(2);
  stateReport_[0] = eng::EnumName(position);
  stateReport_[1] = eng::EnumName(state);
  Report(stateReport_);
}

void CharacterPart::CaculateHpAndSetState(float forceMagnitude) {
  // A destroyed part is final until a reset: running the steps again would restart its
  // destruction and send stale reports.
  if (IsDestroyed()) return;
  // The upper limit also trims the doubled hit points of the zombie syringe, if they exceed
  // kMaxHp, at the next call.
  _hp = eng::Mathf::Clamp(_hp, 0.0f, kMaxHp);
  // The thresholds are tested one after the other, not as alternatives. A single hit that empties
  // the part therefore also weakens its balance and opens its joint before destroying it, and the
  // report at the end carries the last state reached.
  if (_hp < kNormalHp) {
    state = CharacterState::Normal;
    CaculateBalanceWithHP();
  }
  if (_hp < kDeadHp) DisableJoint();
  // DestroyObject refuses while the character is held. The part then stays short of Destroy with 0
  // hit points, and the next call that still finds it at 0 tries again.
  if (_hp <= 0.0f) DestroyObject(forceMagnitude);
  ReportState();
}

void CharacterPart::CaculateBalanceWithHP() {
  // The float argument picks the overload that scales the balancing force, here to half. The bool
  // overload used in DisableJoint switches balancing off instead.
  if (support == CharacterSupport::Balance)
    if (CharacterBalance* b = balance.Get()) b->SetBalance(0.5f);
}

// The hinge disabled here is also the mark by which SeatOnParent later recognises a limb that came
// off.
void CharacterPart::DisableJoint() {
  state = CharacterState::Dead;
  if (joint == CharacterJoint::Connect)
    if (eng::HingeJoint2D* j = joint2D.Get()) j->set_enabled(false);
  if (support == CharacterSupport::Balance)
    if (CharacterBalance* b = balance.Get()) b->SetBalance(false);
  if (IsIced())
    if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
}

void CharacterPart::Deactivate() { gameObject()->SetActive(false); }

void CharacterPart::DestroyObject(float forceMagnitude) {
  if (IsHeld() || IsDestroyed()) return;
  // Set before anything else is started, so that a further hit finds the part destroyed and cannot
  // begin a second destruction.
  state = CharacterState::Destroy;
  eng::LifeToken life = RootLife();
  DestroyObjectCorotine.Kill();
  if (IsIced()) {
    CaculateEffect(Vector3::zero());
    // Must come before the next line: ClearEffect kills DestroyObjectCorotine, so a deactivation
    // scheduled earlier would be cancelled.
    ClearEffect();
    DestroyObjectCorotine = CoroutineUtils::PlayCoroutine([this] { Deactivate(); }, 0.1f, life);
    return;
  }
  // The shrink takes a third of the force magnitude in seconds, but at least one. A magnitude of 9
  // gives 3 seconds, and a tick's magnitude of 1 gives 1 second.
  const float shrink = std::max(forceMagnitude / 3.0f, 1.0f);
  eng::Ref<CharacterPart> self = this;
  // Three stages follow: a wait of kDestroyDelay, the shrink to zero, then clean-up and
  // deactivation 0.1 seconds later. Each callback looks the part up again through a Ref, because
  // it may be gone by then.
  DestroyObjectCorotine = CoroutineUtils::PlayCoroutine(
      [self, shrink, life] {
        CharacterPart* p = self.Get();
        if (!p) return;
        eng::Tweens::KillAll(p->transform());
        eng::Tw::Scale(p->transform(), Vector3::zero(), shrink)
            .SetLife(life)
            .OnComplete([self, life] {
              CharacterPart* q = self.Get();
              if (!q) return;
              q->ClearEffect();
              // Stored after ClearEffect has killed the old handle, so that a reset or a heal can
              // still cancel this last stage.
              q->DestroyObjectCorotine = CoroutineUtils::PlayCoroutine([self] {
                if (CharacterPart* r = self.Get()) r->Deactivate();
              }, 0.1f, life);
            });
      },
      kDestroyDelay, life);
}

// ---- hit marker and blood ----

void CharacterPart::SpawnPoint(Vector3 worldPosition) {
  // The marker is looked up or created once and then reused. An existing child named "Point" is
  // adopted rather than doubled.
  if (!point) {
    eng::Object* p = gameObject()->FindChild("Point");
    if (!p) p = eng::Object::Create("Point", gameObject());
    point = p;
  }
  point->transform()->SetPosition(worldPosition);
}

// Returns null when there is no pool, no effect is set or the pool gives nothing, so callers must
// check before using the result. The effect is placed and scaled before it is activated.
eng::Object* CharacterPart::SpawnChildEffect(PoolName id, Vector3 localScale) {
  PoolManager* pool = PoolManager::Get();
  if (!pool || id == PoolName::None) return nullptr;
  eng::Object* fx = pool->PopPool(id, transform(), transform()->position(), eng::Quaternion::identity());
  if (!fx) return nullptr;
  if (fx->transform()->parent() != transform()) fx->transform()->SetParent(transform(), false);
  fx->transform()->SetLocalPosition(Vector3::zero());
  fx->transform()->SetLocalRotation(eng::Quaternion::identity());
  fx->transform()->SetLocalScale(localScale);
  fx->SetActive(true);
  return fx;
}

void CharacterPart::SpawnBleedingEffect(Vector3 localPosition) {
  // The part bleeds once until InitializedPart or CleanPart clears this flag. The titan effect
  // sets it only if the effect was really spawned, so a failed attempt is repeated on the next
  // hit.
  if (isCreatedBloodEffect) return;
  if (healEffect == PoolName::BloodTitan) {
    if (SpawnChildEffect(PoolName::BloodTitan, {0.2f, 0.2f, 0.0f})) isCreatedBloodEffect = true;
    return;
  }
  if (IsIced()) return;  // no blood, and the flag stays clear so a later hit still bleeds
  ::UtilityCore* root = Root();
  SpawnHealEffect(localPosition, root ? root->injuredColor : Color::red());
  isCreatedBloodEffect = true;
}

void CharacterPart::SpawnHealEffect(Vector3 localPosition, Color color) {
  eng::Object* fx = SpawnChildEffect(healEffect, {0.12f, 0.12f, 0.12f});
  if (!fx) return;
  // An effect with a handle gets its colour, place and size through it. Without one, the start
  // colour is written to every particle system below it, inactive ones included.
  if (EffectHandle* handle = fx->GetComponent<EffectHandle>()) {
    handle->SetColor(color);
    handle->SetObject(localPosition, 0.12f);
    handle->CaculateDirection();
    return;
  }
  fx->transform()->SetLocalPosition(localPosition);
  for (eng::ParticleSystem* ps : fx->GetComponentsInChildren<eng::ParticleSystem>(true)) ps->main.startColor = color;
}

// ---- powers ----

void CharacterPart::AddPower(PowerType type, float dps) {
  if (IsSuperman() || state == CharacterState::Dead || IsDestroyed()) return;
  const PowerType current = powerType;
  // Ice takes hold only on a part without a power. Because powerType changes before the tick
  // starts, a second dose of ice does not start a second tick.
  if (current == PowerType::None && type == PowerType::Ice) {
    powerType = PowerType::Ice;
    SpawnChildEffect(PoolName::TorchIceBlue, {0.2f, 0.2f, 0.0f});
    if (Pixel2DCaculate* painter = pixel2d.Get()) painter->InputIceEffect();
    IceEffectCorotine = eng::Routines::Start(this, DpsActive(PowerType::Ice, dps));
    return;
  }
  // Fire may replace lightning as well as fill an empty slot. A part already on fire falls through
  // to the end unchanged, so fire ticks do not stack.
  if (type == PowerType::Fire && (current == PowerType::None || current == PowerType::Lighting)) {
    powerType = PowerType::Fire;
    SpawnChildEffect(PoolName::TorchFireRed, {0.12f, 0.12f, 0.0f});
    FireEffectCorotine = eng::Routines::Start(this, DpsActive(PowerType::Fire, dps));
    return;
  }
  // Lightning costs its damage once and starts no tick. It marks a part without a power and leaves
  // an existing fire or ice in place.
  if (type == PowerType::Lighting) {
    if (current == PowerType::None) powerType = PowerType::Lighting;
    if (Pixel2DCaculate* painter = pixel2d.Get()) painter->InputFireEffect();
    _hp -= dps;
    CaculateHpAndSetState(1.0f);
    return;
  }
  // Fire on ice empties the part at once. powerType stays Ice, so DestroyObject takes its short
  // ice-breaking path instead of the slow shrink.
  if (current == PowerType::Ice && type == PowerType::Fire) {
    _hp = 0.0f;
    CaculateHpAndSetState(1.0f);
    return;
  }
  if (current == PowerType::None) powerType = type;
}

// Each round takes the loss, jolts a part that is still Strong or Normal, waits, and then passes
// the power on. Neighbours are thus reached one tick after this part, not together with it.
eng::Routine CharacterPart::DpsActive(PowerType type, float dps) {
  for (;;) {
    if (IsDestroyed()) co_return;
    _hp -= dps;
    CaculateHpAndSetState(1.0f);
    if (state == CharacterState::Strong || state == CharacterState::Normal) AddForce(RandomJolt(), 1.0f, 10.0f);
    if (!IsDestroyed() && type == PowerType::Fire)
      if (Pixel2DCaculate* painter = pixel2d.Get()) painter->InputFireEffect();
    co_await eng::WaitSeconds{kTickSeconds};
    // Copy: a neighbour's reaction may reach back into this list.
    std::vector<eng::Ref<CharacterPart>> near = connects;
    // Neighbours that already have this power are skipped, which keeps two connected parts from
    // restarting each other. The rules of AddPower apply to the rest, so a burning part can empty
    // an iced neighbour.
    for (const eng::Ref<CharacterPart>& r : near)
      if (CharacterPart* c = r.Get(); c && c->powerType != type) c->AddPower(type, dps);
  }
}

// ---- syringes ----

void CharacterPart::AddSyringe(PoolName type, Color color, float dps) {
  // Once the root carries the superman flag, no syringe gets through, the superman one included.
  // The clean-up in CaculateSupermanSyringe therefore happens only if the flag is set afterwards.
  if (IsSuperman()) return;
  switch (type) {
    case PoolName::AcidSyringe:
      CacculateAcidSyringe(color, dps);
      break;
    case PoolName::DeadSyringe:
      CaculateDeadSyringe(color);
      break;
    case PoolName::HeartSyringe:
      CaculateHeartSyringe();
      break;
    case PoolName::ZombieSyringe:
      _hp = 2.0f * hp;
      if (Pixel2DCaculate* painter = pixel2d.Get()) painter->InputZombieSyringe(color);
      break;
    case PoolName::SupermanSyringe:
      CaculateSupermanSyringe();
      break;
    default:
      break;
  }
}

void CharacterPart::StopTicks() {
  eng::Routines::Stop(IceEffectCorotine);
  eng::Routines::Stop(FireEffectCorotine);
  eng::Routines::Stop(AcidEffectCorotine);
  IceEffectCorotine = {};
  FireEffectCorotine = {};
  AcidEffectCorotine = {};
}

// Stops any running ice, fire or acid tick first, so that a repeated injection replaces the old
// loss per tick instead of adding to it.
void CharacterPart::CacculateAcidSyringe(Color color, float dps) {
  StopTicks();
  AcidEffectCorotine = eng::Routines::Start(this, DpsSyring(PoolName::AcidSyringe, color, dps));
}

// With 61 hit points dps is 60: the first tick leaves 1, and the second gives -59, which is
// clamped to 0.
void CharacterPart::CaculateDeadSyringe(Color color) {
  const float dps = _hp - 1.0f;  // the first tick leaves 1 hit point, the second destroys
  StopTicks();
  AcidEffectCorotine = eng::Routines::Start(this, DpsSyring(PoolName::DeadSyringe, color, dps));
}

// ClearEffect goes first because it cancels a pending destruction and the shrink tween. Left
// running, they would shrink and deactivate the part that CleanPart has just healed.
void CharacterPart::CaculateHeartSyringe() {
  ClearEffect();
  CleanPart();
}

void CharacterPart::CaculateSupermanSyringe() { ClearEffect(); }

eng::Routine CharacterPart::DpsSyring(PoolName /*type*/, Color color, float dps) {
  for (;;) {
    if (IsDestroyed()) co_return;
    _hp -= dps;
    // When this tick destroys the part _hp is 0 or less, so the shrink takes the minimum of 1
    // second. Unlike DpsActive, this loop does not spread to connected parts.
    CaculateHpAndSetState(_hp);
    if (state == CharacterState::Strong || state == CharacterState::Normal) AddForce(RandomJolt(), 1.0f, 10.0f);
    if (!IsDestroyed())
      if (Pixel2DCaculate* painter = pixel2d.Get()) painter->InputAcidEffect(color, 2, 4);
    co_await eng::WaitSeconds{kTickSeconds};
  }
}

// ---- flash and laser ----

void CharacterPart::LightingEffect() {
  if (IsSuperman()) return;
  eng::SpriteRenderer* renderer = sr.Get();
  if (!renderer) return;
  if (!skeleton) skeleton = gameObject()->FindChild("skeleton");
  // colorBrown holds the colour without its leading "#"; text that cannot be parsed gives black.
  // The renderer goes to this colour in 0.1 seconds, starts back to white at 0.25, and the
  // skeleton is hidden when that ends.
  const Color flash = Color::Parse("#" + colorBrown).value_or(Color::black()).WithAlpha(0.6f);
  eng::Ref<eng::SpriteRenderer> r = renderer;
  auto get = [r] { return r ? r->color : Color::white(); };
  auto set = [r](Color c) {
    if (r) r->color = c;
  };
  eng::LifeToken life = RootLife();
  eng::Tw::To<Color>(renderer, get, set, flash, 0.1f).SetLife(life);
  if (skeleton) skeleton->SetActive(true);
  eng::Ref<CharacterPart> self = this;
  CoroutineUtils::PlayCoroutine(
      [self, r, get, set, life] {
        if (!r) return;
        eng::Tw::To<Color>(r.Get(), get, set, Color::white(), 0.1f).SetLife(life).OnComplete([self] {
          if (CharacterPart* p = self.Get(); p && p->skeleton) p->skeleton->SetActive(false);
        });
      },
      0.25f, life);
}

void CharacterPart::LaserEffect() {
  if (IsSuperman() || IsDestroyed()) return;
  _hp = 0.0f;
  // The magnitude of 10 makes the shrink last about 3.3 seconds.
  CaculateHpAndSetState(10.0f);
  if (Pixel2DCaculate* painter = pixel2d.Get()) painter->InputDamage(10, transform()->position(), ParticleType::None, 2, 5);
}

// ---- resets ----

void CharacterPart::CacheComponents() {
  if (!UtilityCore) UtilityCore = Root();
  sr = GetComponent<eng::SpriteRenderer>();
  rb = GetComponent<eng::Rigidbody2D>();
  pixel2d = GetComponent<Pixel2DCaculate>();
  balance = GetComponent<CharacterBalance>();
  joint2D = GetComponent<eng::HingeJoint2D>();
  // This is the rest pose that InitializedPart restores and SeatOnParent measures from. It is
  // taken on the first reset only, since a later reading would record whatever pose the ragdoll
  // had fallen into.
  postition = transform()->localPosition();
  rotation = transform()->localRotation();
}

void CharacterPart::ReseatJoint() {
  // Parts without a connecting hinge have nothing to reseat. For the others the hinge is switched
  // off and on again by delayed calls, so it returns after the caller has finished placing the
  // part.
  if (joint != CharacterJoint::Connect || !joint2D) return;
  eng::Ref<eng::HingeJoint2D> j = joint2D;
  CoroutineUtils::PlayManyCoroutine(0.0f, 0.1f,
                                    {[j] {
                                       if (j) j->set_enabled(false);
                                     },
                                     [j] {
                                       if (j) j->set_enabled(true);
                                     }},
                                    RootLife());
}

void CharacterPart::InitializedPart() {
  if (!initializeForTheFirstFime) {
    CacheComponents();
    initializeForTheFirstFime = true;
  }
  // A new life starts with nothing pending from the last one.
  StopTicks();
  DestroyObjectCorotine.Kill();
  // Motor and constraints are put back directly rather than through OnActionFrezee, which is a
  // toggle and would freeze a part that was not frozen.
  IsFrezee = false;
  if (joint == CharacterJoint::Connect)
    if (eng::HingeJoint2D* j = joint2D.Get()) j->set_useMotor(false);
  eng::Rigidbody2D* body = rb.Get();
  if (body) body->set_constraints(eng::RigidbodyConstraints2D::None);
  isCreatedBloodEffect = false;
  state = CharacterState::Strong;
  _hp = hp;
  powerType = PowerType::None;
  particleType = ParticleType::None;
  if (body) {
    // A kinematic body is not moved by gravity or forces, so the part keeps its rest pose. This
    // method leaves it kinematic, whereas CleanPart returns it to dynamic after 0.1 seconds.
    body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    body->set_velocity(Vector2::zero());
    body->set_angularVelocity(0.0f);
    body->set_gravityScale(1.0f);
  }
  if (support == CharacterSupport::Balance)
    if (CharacterBalance* b = balance.Get()) b->InitializedBalance();
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  ReseatJoint();
  if (Pixel2DCaculate* painter = pixel2d.Get()) painter->InitializedPixel();
  // Restores the pose and then the full scale, which undoes the shrink of an earlier destruction.
  transform()->SetLocalPositionAndRotation(postition, rotation);
  transform()->SetLocalScale(Vector3::one());
}

void CharacterPart::CleanPart() {
  if (!initializeForTheFirstFime) {
    CacheComponents();
    initializeForTheFirstFime = true;
  }
  // Read before the state is reset below, because the scale is restored only for a part that had
  // been destroyed.
  const bool wasDestroyed = IsDestroyed();
  // Must run before ReseatJoint, which enables the hinge again: a disabled hinge is how a lost
  // limb is recognised.
  SeatOnParent();
  isCreatedBloodEffect = false;
  state = CharacterState::Strong;
  _hp = hp;
  powerType = PowerType::None;
  particleType = ParticleType::None;
  if (eng::Rigidbody2D* body = rb.Get()) {
    body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    eng::Ref<eng::Rigidbody2D> b = body;
    CoroutineUtils::PlayCoroutine(
        [b] {
          if (b) b->set_bodyType(eng::RigidbodyType2D::Dynamic);
        },
        0.1f, RootLife());
    body->set_velocity(Vector2::zero());
    body->set_angularVelocity(0.0f);
    body->set_gravityScale(1.0f);
  }
  if (support == CharacterSupport::Balance)
    if (CharacterBalance* b = balance.Get()) b->InitializedBalance();
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  // A healed part that had shrunk away must come back at its size (a zero scale is invisible
  // and has no collider).
  if (wasDestroyed) transform()->SetLocalScale(Vector3::one());
  ReseatJoint();
  if (Pixel2DCaculate* painter = pixel2d.Get()) painter->InitializedPixel();
}

void CharacterPart::SeatOnParent() {
  // A limb that fell off (its hinge switched off), or hangs from one that did, goes back on its
  // socket at its rest angle to its parent: re-joined where it lay, it would be carried off the
  // body at an angle no ragdoll has. Parents come first in the root's list, so a chain of lost
  // parts is seated from the body out.
  CharacterPart* parent = nullptr;
  if (eng::HingeJoint2D* j = joint2D.Get())
    if (eng::Rigidbody2D* pb = j->connectedBody()) parent = pb->GetComponent<CharacterPart>();
  const eng::HingeJoint2D* j = joint2D.Get();
  const bool lost = joint == CharacterJoint::Connect && j && !j->enabled();
  // The flag carries the decision down the chain. A forearm with an intact hinge is still moved
  // when its upper arm was seated in this pass, and that works only if the upper arm was handled
  // first.
  seatedThisClean = parent && (lost || parent->seatedThisClean);
  if (!seatedThisClean) return;
  // The rest offset is expressed in the parent's rest frame and then turned by the parent's
  // present rotation. With an unrotated rest pose and an offset of (0, -1), a parent now turned by
  // 90 degrees puts the part at (1, 0) from it. Both sets of local values must share one frame, so
  // the two parts need the same transform parent.
  const Quaternion parentRestInv = Quaternion::Inverse(parent->rotation);
  const Quaternion relRot = parentRestInv * rotation;
  const Vector3 relPos = parentRestInv * (postition - parent->postition);
  const eng::Transform* pt = parent->transform();
  transform()->SetLocalPositionAndRotation(pt->localPosition() + pt->localRotation() * relPos,
                                          pt->localRotation() * relRot);
}

void CharacterPart::ClearEffect() {
  // Ticks, tweens and the pending destruction all stop before the children are returned, so
  // nothing started earlier goes on changing the part afterwards.
  StopTicks();
  eng::Tweens::KillAll(transform());
  DestroyObjectCorotine.Kill();
  // A snapshot: returning a child takes it off this part.
  std::vector<eng::Ref<eng::Object>> children;
  for (eng::Transform* t : transform()->children()) children.emplace_back(t->gameObject());
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    eng::Object* child = it->Get();
    if (!child) continue;
    const std::string n = Lower(child->name());
    if (IsKeptChild(n)) continue;
    // Arrows are returned to the pool kept by id, not to the one that holds the effects.
    if (n == "arrow") {
      if (PoolByID* byId = PoolByID::Get()) byId->PushToPool(child);
      continue;
    }
    // Only pooled effects go back; anything else stays where it is (the pool logs a stray name
    // once and pushes nothing).
    if (PoolManager* pool = PoolManager::Get()) pool->PushPool(child);
  }
}

// ---- freeze ----

void CharacterPart::OnActionFrezee() {
  // Each call flips the pose lock. Locking turns the hinge motor on and freezes the body's
  // rotation, but leaves its position free; unlocking reverses both.
  IsFrezee = !IsFrezee;
  eng::Rigidbody2D* body = rb.Get();
  eng::HingeJoint2D* j = joint == CharacterJoint::Connect ? joint2D.Get() : nullptr;
  if (IsFrezee) {
    if (j) j->set_useMotor(true);
    if (body) body->set_constraints(eng::RigidbodyConstraints2D::FreezeRotation);
  } else {
    if (j) j->set_useMotor(false);
    if (body) body->set_constraints(eng::RigidbodyConstraints2D::None);
  }
}

void CharacterPart::CleanFrezee() {
  // The check matters because calling the toggle on an unlocked part would lock it.
  if (IsFrezee) OnActionFrezee();
}

// ---- balance ----

float CharacterBalance::ShortestDelta(float targetRotation, float current) {
  // Wraps the difference into the range above -180 up to 180, so the part turns the short way.
  // From 350 to 10 the difference of -340 becomes 20; from 10 to 350 it is 340 and becomes -20. A
  // body that has spun several turns is handled too.
  float x = targetRotation - current;
  x = x - std::floor(x / 360.0f) * 360.0f;
  if (x > 180.0f) x -= 360.0f;
  return x;
}

void CharacterBalance::Start() {
  if (!UtilityCore) UtilityCore = GetComponentInParent<::UtilityCore>();
  if (!rb) rb = GetComponent<eng::Rigidbody2D>();
}

void CharacterBalance::Update() {
  ::UtilityCore* root = UtilityCore.Get();
  eng::Rigidbody2D* body = rb.Get();
  if (!root || !body || !isBalance) return;
  // While the character is being dragged, balancing would pull against the drag.
  if (root->DragState == ::DragState::Selection) return;
  // The share of the remaining angle covered this frame, limited to 1 so that a long frame cannot
  // overshoot. With force 5, rate 0.5 and a frame of 0.02 seconds it is 0.05, so a part 20 degrees
  // off turns by 1 degree.
  const float t = eng::Mathf::Clamp(force * forceRate * eng::Time::deltaTime(), 0.0f, 1.0f);
  const float current = body->rotation();
  body->MoveRotation(current + ShortestDelta(targetRotation, current) * t);
}

void CharacterBalance::InitializedBalance() {
  // Undoes both ways damage weakens balance: the switch-off of a dead part and the halved rate of
  // a hurt one.
  isBalance = true;
  forceRate = 1.0f;
}

void CharacterBalance::SetBalance(bool _balance) { isBalance = _balance; }
void CharacterBalance::SetBalance(float _forceRate) { forceRate = _forceRate; }
