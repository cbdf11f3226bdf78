// Beams, flame, gravity gun and the laser-sighted rifle.
#include "game/items/beam_guns.h"

#include <cmath>

#include "engine/core/life_token.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/sound_manager.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/screen_interfaces.h"
#include "game/sandbox/utility_collision.h"

using eng::Physics2D;
using eng::Vector2;
using eng::Vector3;

namespace {

Vector2 Flat(Vector3 v) { return {v.x, v.y}; }

// The line's end point along its local up, z 0.
void SetLineEnd(eng::VolumetricLine* line, Vector3 end) {
  // A null line is accepted, so the delayed callbacks below can pass whatever their Ref still
  // yields.
  if (!line) return;
  line->SetEndPos(end);
  line->UpdateLine();
}

void PlaySound(int shot) {
  // A negative shot means no sound, and without a current SoundManager the call does nothing.
  if (SoundManager* sound = SoundManager::Current(); sound && shot >= 0) sound->PlaySound(static_cast<Sound>(shot), 1.0f);
}

}  // namespace

// Looks on the hit object first, then on its direct parent and no higher. Callers must handle
// null, which is the result for a null object or when neither carries a router.
UtilityCollision* RouterOf(eng::Object* hitObject) {
  if (!hitObject) return nullptr;
  if (UtilityCollision* r = hitObject->GetComponent<UtilityCollision>()) return r;
  eng::Object* parent = hitObject->parent();
  return parent ? parent->GetComponent<UtilityCollision>() : nullptr;
}

// ---- beams ----

void BeamWeapon::Initialized(PoolName id, bool isReverse) {
  WeaponCore::Initialized(id, isReverse);
  // A line that is already assigned is kept. Otherwise it is looked up on the projectile child,
  // and a gun with neither still works, because the line helpers accept null.
  if (!volumetricLine)
    if (eng::Object* b = bulletObject.Get()) volumetricLine = b->GetComponent<eng::VolumetricLine>();
  // A pooled gun may come back while its last beam is still being drawn. The tween has to end
  // before the line is collapsed, or it would stretch the line out again.
  eng::Tweens::KillAll(volumetricLine.Get());
  SetLineEnd(volumetricLine.Get(), Vector3::zero());
}

void BeamWeapon::ResetParticles() { PlaySound(shot); }

Vector2 BeamWeapon::LineOrigin() const {
  const eng::VolumetricLine* line = volumetricLine.Get();
  // Without a line the gun's own transform serves as the origin, and LineAxis falls back the same
  // way, so origin and direction come from the same object.
  return Flat(line ? line->transform()->position() : transform()->position());
}

Vector3 BeamWeapon::LineAxis(bool right) const {
  const eng::VolumetricLine* line = volumetricLine.Get();
  const eng::Transform* t = line ? line->transform() : transform();
  return right ? t->right() : t->up();
}

void BeamWeapon::DrawLine(float length, float rest) {
  eng::VolumetricLine* line = volumetricLine.Get();
  if (!line) return;
  eng::Ref<eng::VolumetricLine> ref(line);
  // The line is the tween's target, which is how a new shot finds and ends the previous one.
  // Collapsing it afterwards matters too, since the tween reads its start value from endPos.y.
  eng::Tweens::KillAll(line);
  SetLineEnd(line, Vector3::zero());
  // For length 7 and rest 0.05, y grows from 0 to 7 in 0.3 seconds and then drops to 0.05. The
  // callbacks hold a Ref instead of the raw pointer because the line can be gone before they run,
  // and the life token ties the tween to this gun.
  eng::Tw::To<float>(
      line, [ref] { eng::VolumetricLine* l = ref.Get(); return l ? l->endPos.y : 0.0f; },
      [ref](float y) { SetLineEnd(ref.Get(), {0.0f, y, 0.0f}); }, length, kDrawSeconds)
      .SetLife(eng::LifeToken::Of(this))
      .OnComplete([ref, rest] { SetLineEnd(ref.Get(), {0.0f, rest, 0.0f}); });
}

void GaintWeapon::Shot() {
  Vector2 from = LineOrigin();
  Vector3 axis = LineAxis(false);
  eng::RaycastHit2D hit = Physics2D::Raycast(from, Flat(axis), raycastDistance, layerMask);
  // A miss draws the full 25 units. A hit at distance 6 draws 7, so the beam's tip ends inside the
  // target and not on its edge.
  float length = kMissLength;
  if (hit.collider) {
    length = Vector2::Distance(from, hit.point) + 1.0f;
    // The size step goes to the ObjectCore on the root, so hitting one part of a jointed object
    // resizes the object as a whole. A root without that component is left alone, though the beam
    // is still drawn to it.
    if (ObjectCore* core = hit.collider->gameObject()->root()->GetComponent<ObjectCore>()) Resize(*core);
  }
  DrawLine(length, 0.05f);
}

void SonicWeapon::Shot() {
  Vector3 axis = LineAxis(false);
  for (const eng::RaycastHit2D& hit : Physics2D::RaycastAll(LineOrigin(), Flat(axis), raycastDistance, layerMask)) {
    eng::Object* o = hit.collider ? hit.collider->gameObject() : nullptr;
    if (!o || !o->CompareTag("People")) continue;
    // The router is called for each collider hit, so one character with several parts on the ray
    // gets several calls. Parts without a router are passed over.
    if (UtilityCollision* router = RouterOf(o))
      router->BulletLineHandle(WeaponDamage, axis, hit.point, kForce, DamageType::Damage, ParticleType::None);
  }
  DrawLine(kMissLength, kRest);
}

void TeslaWeapon::Shot() {
  Vector3 axis = LineAxis(false);
  for (const eng::RaycastHit2D& hit : Physics2D::RaycastAll(LineOrigin(), Flat(axis), raycastDistance, layerMask)) {
    eng::Object* o = hit.collider ? hit.collider->gameObject() : nullptr;
    // There is no tag test here, unlike in SonicWeapon: having a router is enough to be hit. A
    // null object needs no check of its own, because RouterOf returns null for it.
    if (UtilityCollision* router = RouterOf(o))
      router->BulletLineHandle(WeaponDamage, axis, hit.point, kForce, DamageType::AreaDamage, particleType);
  }
  DrawLine(kMissLength, kRest);
}

void OpticBlastWeapon::Shot() {
  Vector3 axis = LineAxis(true);
  eng::Object* holder = CharacterTransform.Get();
  // The beam starts at its wearer, so hits that share the holder's root are skipped below. With no
  // holder the root is null and nothing is excluded.
  const eng::Object* holderRoot = holder ? holder->root() : nullptr;
  for (const eng::RaycastHit2D& hit : Physics2D::RaycastAll(LineOrigin(), Flat(axis), raycastDistance, layerMask)) {
    eng::Object* o = hit.collider ? hit.collider->gameObject() : nullptr;
    if (!o || (holderRoot && o->root() == holderRoot)) continue;
    if (UtilityCollision* router = RouterOf(o))
      router->BulletLineHandle(WeaponDamage, axis, hit.point, kForce, DamageType::Damage, particleType);
  }
  eng::VolumetricLine* line = volumetricLine.Get();
  if (!line) return;
  // This beam runs along the line's right axis, so its end lies on local x. DrawLine extends along
  // y and can't be used; the line appears at full length at once and collapses after kShowSeconds.
  SetLineEnd(line, {raycastDistance, 0.0f, 0.0f});
  eng::Ref<eng::VolumetricLine> ref(line);
  CoroutineUtils::PlayCoroutine([ref] { SetLineEnd(ref.Get(), Vector3::zero()); }, kShowSeconds,
                                eng::LifeToken::Of(this));
}

// ---- flame ----

void FlameCollision::Show() {
  // The die-out clock is reset here and not in Hide, so calling Hide again while the flame dies
  // out doesn't prolong it.
  time = 0.0f;
  isShow = true;
  if (eng::Object* p = particleObject.Get()) p->SetActive(true);
  // The object may have been switched off at the end of an earlier die-out, and it has to be
  // active for Update to cast the ray.
  gameObject()->SetActive(true);
  for (auto& r : particles)
    if (eng::ParticleSystem* ps = r.Get()) {
      ps->main.loop = true;
      ps->Play();
    }
}

void FlameCollision::Hide() {
  isShow = false;
  // Only looping is turned off, so the particles can finish their cycle while Update counts down
  // to switching the object off. Reporting stops at once, because isShow is already false.
  for (auto& r : particles)
    if (eng::ParticleSystem* ps = r.Get()) ps->main.loop = false;
}

void FlameCollision::Update() {
  if (!isShow) {
    time += eng::Time::deltaTime();
    if (time > kDieOutSeconds) gameObject()->SetActive(false);
    return;
  }
  Vector3 axis = transform()->right().normalized();
  Vector3 at = transform()->position();
  // Comparing roots excludes everything in the hierarchy the flame hangs under, not just the flame
  // itself.
  const eng::Object* ownRoot = gameObject()->root();
  for (const eng::RaycastHit2D& hit :
       Physics2D::RaycastAll(Flat(at), Flat(axis), kReach, Physics2D::MaskExcept({0, 1, 2, 3, 4, 5, 6}))) {
    eng::Object* o = hit.collider ? hit.collider->gameObject() : nullptr;
    if (!o || o->root() == ownRoot) continue;
    OnTriggerObject.Raise(o->transform());
  }
}

void FlameThrower::OnEnable() {
  WeaponCore::OnEnable();
  // Added on enable and removed in OnDisable as a pair. If the removal were missing, a gun reused
  // from the pool could handle each report more than once.
  if (::FlameCollision* f = flameCollision.Get()) f->OnTriggerObject.Add(eng::bind<&FlameThrower::OnTriggerObject>(this));
}

void FlameThrower::OnDisable() {
  if (::FlameCollision* f = flameCollision.Get())
    f->OnTriggerObject.Remove(eng::bind<&FlameThrower::OnTriggerObject>(this));
  aimFlame_.Kill();
  WeaponCore::OnDisable();
}

void FlameThrower::Initialized(PoolName id, bool isReverse) {
  WeaponCore::Initialized(id, isReverse);
  IsFlame = false;
  aimFlame_.Kill();
  // Hide clears isShow before the flame object is switched off, so the flame doesn't resume
  // reporting if that object is activated again without Show.
  if (::FlameCollision* f = flameCollision.Get()) f->Hide();
  if (eng::Object* flame = bulletObject.Get()) {
    flame->SetActive(false);
    // Initialized runs again on reuse, so the list is emptied first to avoid duplicate entries.
    effects.clear();
    for (eng::ParticleSystem* ps : flame->GetComponentsInChildren<eng::ParticleSystem>(true)) effects.emplace_back(ps);
  }
}

void FlameThrower::CaculateWeaponShot(Vector2 screenPosition) {
  CaculateRotation(screenPosition);
  Shot();
}

void FlameThrower::Shot() {
  ::FlameCollision* f = flameCollision.Get();
  if (!f) return;
  if (IsUsing) {
    // Shot is called repeatedly while the gun is in use. IsFlame makes the first call start the
    // flame and the later ones return, so the particles aren't restarted each time.
    if (IsFlame) return;
    IsFlame = true;
    f->Show();
    return;
  }
  f->Show();
  // An "Aim" tap burns for one rate of fire; a holder's fire keeps the flame going on its own.
  if (IsConnection) return;
  // Another tap restarts the countdown instead of adding a second one. With a rateOfFire of 0.5,
  // taps at 0 and 0.3 seconds burn until 0.8.
  aimFlame_.Kill();
  eng::Ref<FlameThrower> self(this);
  aimFlame_ = CoroutineUtils::PlayCoroutine(
      [self] {
        // The state is checked again when the time is up: if the gun has since come into use or
        // been connected, the flame is no longer the tap's to end.
        if (FlameThrower* t = self.Get(); t && !t->IsUsing && !t->IsConnection) t->DisableShot();
      },
      rateOfFire, eng::LifeToken::Of(this));
}

void FlameThrower::DisableShot() {
  // Without this reset the next Shot in use would take the flame for lit and return early.
  IsFlame = false;
  if (::FlameCollision* f = flameCollision.Get()) f->Hide();
}

void FlameThrower::OnTriggerObject(eng::Transform* hit) {
  if (!hit) return;
  eng::Object* o = hit->gameObject();
  if (!o || !o->CompareTag("People")) return;
  UtilityCollision* router = RouterOf(o);
  if (!router) return;
  Vector3 d = hit->position() - transform()->position();
  // The push points from the gun to the part that was hit. Depth is dropped before normalizing so
  // that it can't shorten the push in the plane: (3, 4) becomes (0.6, 0.8).
  d.z = 0.0f;
  router->BulletLineHandle(WeaponDamage, d.normalized(), Flat(hit->position()), kForce, DamageType::AreaDamage,
                           particleType);
}

// ---- gravity gun ----

void GravityGun::Initialized(PoolName id, bool isReverse) {
  WeaponCore::Initialized(id, isReverse);
  if (!volumetricLine)
    if (eng::Object* b = bulletObject.Get()) volumetricLine = b->GetComponent<eng::VolumetricLine>();
  SetLineEnd(volumetricLine.Get(), Vector3::zero());
  target = nullptr;
  targetRB = nullptr;
}

bool GravityGun::IsHolding() const {
  const eng::Object* o = target.Get();
  // A live reference isn't enough, because a pooled object can be put away and handed out again as
  // something new. If it was grabbed in life 4 and is now in life 5, the grip no longer counts as
  // holding it.
  return o && o->activeInHierarchy() && o->life() == targetLife_ && targetRB;
}

void GravityGun::CaculateWeaponShot(Vector2 screenPosition) {
  if (TutorialScreen* tutorial = InScene<TutorialScreen>()) tutorial->CheckingTutoralPhase("item_shot");
  CaculateRotation(screenPosition);
  if (target) {
    // While something is held, further calls only turn the gun. After a stale target is let go,
    // the same call carries on and may grab a new one.
    if (IsHolding()) return;
    DisableShot();  // what it held went back to its pool: let go
  }
  eng::Object* from = spawnRaycast.Get();
  if (!from) return;
  Vector3 origin = from->transform()->position();
  eng::RaycastHit2D hit =
      Physics2D::Raycast(Flat(origin), Flat(from->transform()->right()), kRayLength, ~layerMask);
  if (!hit.collider) return;
  eng::Object* o = hit.collider->gameObject();
  eng::Log::Debug("[GravityGun] ray hit tag " + o->tag());
  if (!o->CompareTag("People") && !o->CompareTag("Object")) return;
  eng::Rigidbody2D* body = hit.rigidbody ? hit.rigidbody : hit.collider->attachedRigidbody();
  if (!body) return;  // nothing to carry
  SetLineEnd(volumetricLine.Get(), {0.0f, Vector2::Distance(Flat(origin), hit.point), 0.0f});
  target = o;
  targetLife_ = o->life();
  targetRB = body;
  if (eng::Object* grip = targetRaycast.Get()) {
    // The grip has to move to the hit point before the offset is taken. With the object at (5, 2)
    // and the hit at (4.5, 2.5), the offset is (0.5, -0.5), which keeps the object from jumping to
    // the grip when carried.
    grip->transform()->SetPosition({hit.point.x, hit.point.y, 0.0f});
    offset = o->transform()->position() - grip->transform()->position();
  }
}

void GravityGun::FixedUpdate() {
  WeaponCore::FixedUpdate();
  if (!target) return;
  // Checked at each physics step as well, so an object that was pooled or deactivated is released
  // even when no new aim arrives.
  if (!IsHolding()) {
    DisableShot();
    return;
  }
  eng::Object* grip = targetRaycast.Get();
  if (!grip) return;
  // If the grip has moved to (6, 3) and the offset is (0.5, -0.5), the body is moved to (6.5,
  // 2.5). The offset isn't turned with the gun.
  Vector3 p = grip->transform()->position() + offset;
  targetRB->MovePosition({p.x, p.y});
}

void GravityGun::DisableShot() {
  SetLineEnd(volumetricLine.Get(), Vector3::zero());
  target = nullptr;
  targetRB = nullptr;
}

// ---- laser-sighted rifle ----

void JavalinWeapon::Initialized(PoolName id, bool isReverse) {
  WeaponCore::Initialized(id, isReverse);
  CollapseLine();
}

void JavalinWeapon::CollapseLine() {
  eng::LineRenderer* line = targetLine.Get();
  eng::Object* from = spawnRaycast.Get();
  if (!line || !from) return;
  Vector3 p = from->transform()->position();
  // Both points are put on the sight point, which leaves a line of no length. The count is set
  // first so that both indices exist.
  line->set_positionCount(2);
  line->SetPosition(0, p);
  line->SetPosition(1, p);
}

void JavalinWeapon::CaculateWeaponShot(Vector2 screenPosition) {
  if (TutorialScreen* tutorial = InScene<TutorialScreen>()) tutorial->CheckingTutoralPhase("item_shot");
  CaculateRotation(screenPosition);
  // The body turns at the next physics step; sight and shot follow the aim now.
  transform()->SetRotation(rotation);
  eng::Object* from = spawnRaycast.Get();
  eng::LineRenderer* line = targetLine.Get();
  if (!from) return;
  Vector3 origin = from->transform()->position();
  eng::RaycastHit2D hit =
      Physics2D::Raycast(Flat(origin), Flat(from->transform()->right()), kRayLength, ~layerMask);
  // With nothing in the sights no shot is attempted, and the line from an earlier call is
  // collapsed so that it doesn't keep pointing at an old target.
  if (!hit.collider) {
    CollapseLine();
    return;
  }
  CaculateShotWithTime();
  if (line) {
    line->set_positionCount(2);
    line->SetPosition(0, {origin.x, origin.y, 0.0f});
    line->SetPosition(1, {hit.point.x, hit.point.y, 0.0f});
  }
}

void JavalinWeapon::Shot() {
  eng::Object* from = spawnRaycast.Get();
  PoolByID* pool = PoolByID::Get();
  if (!from || !pool || !bulletPrefab) {
    eng::Log::Warning("[JavalinWeapon] no sight point, pool or projectile on " + gameObject()->name());
    return;
  }
  eng::Object* o = pool->GetPrefab(bulletPrefab);
  BulletCore* bullet = o ? o->GetComponent<BulletCore>() : nullptr;
  if (!bullet) {
    // A prefab without a BulletCore can't be launched, so the object goes back to the pool instead
    // of being left in the scene. The shot isn't counted and makes no sound.
    if (o) pool->PushToPool(o);
    return;
  }
  ++shotCount_;
  bullet->Init(from->transform()->position(), transform()->right(), WeaponDamage, transform()->rotation(),
               bulletSpeed);
  ResetParticles();
}

void JavalinWeapon::ResetParticles() { PlaySound(shot); }

void JavalinWeapon::DisableShot() { CollapseLine(); }
