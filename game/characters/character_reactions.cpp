// CharacterControl's reactions: pushes, area hits and their effects, the powers, the titans' area
// abilities and the syringes, each fanned out to the body parts.
#include <cmath>

#include "engine/core/life_token.h"
#include "engine/core/random.h"
#include "game/characters/character_control.h"
#include "game/characters/character_part.h"
#include "game/characters/count_down_clock.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/item_interfaces.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// The unit vector from p toward c, or zero when they (nearly) meet.
Vector3 Toward(Vector2 p, Vector2 c) {
  // With p at (1, 2) and c at (4, 6), d is (3, 4) and m is 5, so the result is (0.6, 0.8, 0).
  const Vector2 d = c - p;
  const float m = d.magnitude();
  // Dividing by a length near zero would turn the push into huge or NaN values, so parts sitting
  // on the centre get no push.
  if (m <= 1e-5f) return Vector3::zero();
  return {d.x / m, d.y / m, 0.0f};
}

Vector2 Flat(Vector3 v) { return {v.x, v.y}; }

// A random jolt: a point inside the unit ball, times the strength.
Vector3 Jolt(float strength) { return eng::Random::insideUnitSphere() * strength; }

bool IsDead(const CharacterPart& p) { return p.state == CharacterState::Dead; }

}  // namespace

// ---- helpers ----

PoolName CharacterControl::HeldWeaponId() const {
  // The cast yields null both when there is no held item component and when it does not implement
  // HeldWeaponSource; either way the answer is None.
  const auto* held = dynamic_cast<const HeldWeaponSource*>(characterWeapon.Get());
  return held ? held->GetWeaponID() : PoolName::None;
}

// Compares the topmost objects, so any child of this character counts as its own. A null source is
// not its own, which means the ability still takes effect.
bool CharacterControl::IsOwnAbility(const eng::Object* mine) const {
  if (!mine) return false;
  const eng::Object* theirs = const_cast<eng::Object*>(mine)->root();
  return theirs == const_cast<CharacterControl*>(this)->gameObject()->root();
}

// laserCorotine is true while a cut is pending, so overlapping requests produce one cut. The
// return value tells LaserPower whether this call was the one that scheduled it.
bool CharacterControl::ScheduleLaserCut() {
  if (laserCorotine) return false;
  laserCorotine = true;
  eng::Ref<CharacterControl> self = this;
  // Unscaled: a cut already on its way lands during a pause too. Bound to this life, so a character
  // taken back and spawned again is never cut by a beam of its last life.
  CoroutineUtils::PlayCoroutine(
      [self] {
        CharacterControl* c = self.Get();
        if (!c) return;
        // State is checked when the cut lands, not when it is scheduled, so a part that dies or
        // freezes during the delay is spared.
        c->ForEachPart([](CharacterPart& p) {
          if (!IsDead(p) && !p.IsIced()) p.LaserEffect();
        });
        c->laserCorotine = false;
      },
      kLaserDelay, eng::LifeToken::Of(gameObject()));
  return true;
}

// ---- push and area hits ----

void CharacterControl::AddForce(Vector2 direction, float force) {
  UtilityCore::AddForce(direction, force);
  // The base call takes direction and force apart, while the parts need them multiplied: direction
  // (0, 1) with force 5 becomes (0, 5, 0).
  const Vector3 push{direction.x * force, direction.y * force, 0.0f};
  ForEachPart([push](CharacterPart& p) { p.AddForce(push, 1.0f, 10.0f); });
}

void CharacterControl::CaculateDamageAOE(Vector2 direction, float damage) {
  // A character under control ignores area damage and its push altogether.
  if (IsControlCharacter) return;
  // The shield works by threshold: a hit up to kBeowulfShield is dropped whole, and a stronger one
  // goes through with its full damage.
  if (HeldWeaponId() == PoolName::Beowulf && damage <= kBeowulfShield) return;
  const Vector3 dir{direction.x, direction.y, 0.0f};
  const Vector3 at = transform()->position();
  // Each part takes the full damage, with the character's own transform position as the hit point
  // rather than the part's. The push runs opposite to the damage direction and does not grow with
  // the damage.
  ForEachPart([&](CharacterPart& p) {
    p.CaculateDamage(damage, dir, at);
    p.AddForce(dir * -1.0f, 1.0f, 10.0f);
  });
}

void CharacterControl::CaculateEffectAOEFire(ParticleType type, Vector3 center, float _damage) {
  UtilityCore::CaculateEffectAOEFire(type, center, _damage);
  // No distance test is made here: one hit sets fire to the whole body, and center goes only to
  // the base call.
  ForEachPart([_damage](CharacterPart& p) { p.AddPower(PowerType::Fire, _damage); });
}

void CharacterControl::CaculateEffectAOEIce(ParticleType type, Vector3 center, float _damage) {
  UtilityCore::CaculateEffectAOEIce(type, center, _damage);
  ForEachPart([_damage](CharacterPart& p) { p.AddPower(PowerType::Ice, _damage); });
}

void CharacterControl::CaculateEffectAOELighting(ParticleType type, Vector3 center, float _damage) {
  UtilityCore::CaculateEffectAOELighting(type, center, _damage);
  // The last power broadcast, not the area hit, gives the strength: all zero once powers ended.
  const ::PowerData power = PowerData;
  // _damage goes only to the base call. With a PowerScale of 0.5, each part is jolted in its own
  // random direction by a vector of length up to 10.
  ForEachPart([power](CharacterPart& p) {
    p.AddForce(Jolt(power.PowerScale * 20.0f), 1.0f, 10.0f);
    p.AddPower(PowerType::Lighting, power.Damage);
    p.LightingEffect();
  });
}

void CharacterControl::CaculateEffectAOEBlackHole(ParticleType type, Vector3 center, float _damage) {
  UtilityCore::CaculateEffectAOEBlackHole(type, center, _damage);
  const Vector2 c = Flat(center);
  ForEachPart([c](CharacterPart& p) {
    const Vector2 at = p.GetPosition();
    const float d = Vector2::Distance(at, c);
    // The pull weakens linearly with distance: 80 at 4 units, 40 at 12 and 0 at 20. The sign
    // changes beyond that, and no radius limits the effect here.
    p.AddForce(Toward(at, c) * ((20.0f - d) * 5.0f), 0.02f, 10.0f);
  });
}

// ---- powers (every physics step of the Power state) ----

void CharacterControl::WindPower() {
  const Vector2 c = PowerData.PowerPosition;
  const float r = PowerData.PowerSize, s = PowerData.PowerScale;
  ForEachPart([&](CharacterPart& p) {
    const Vector2 at = p.GetPosition();
    const float d = Vector2::Distance(at, c);
    // The minus sign turns the pull toward the centre into a push away from it. At distance 5 with
    // scale 2, the factor is -(20 - 5) * 2 = -30; parts at or beyond PowerSize feel nothing.
    if (d < r) p.AddForce(Toward(at, c) * (-(20.0f - d) * s), 0.02f, 10.0f);
  });
}

void CharacterControl::GravityPower() {
  const Vector2 c = PowerData.PowerPosition;
  const float r = PowerData.PowerSize, s = PowerData.PowerScale;
  ForEachPart([&](CharacterPart& p) {
    const Vector2 at = p.GetPosition();
    const float d = Vector2::Distance(at, c);
    // Same formula as WindPower with the opposite sign, so the same part at distance 5 and scale 2
    // is drawn in with a factor of 30.
    if (d < r) p.AddForce(Toward(at, c) * ((20.0f - d) * s), 0.02f, 10.0f);
  });
}

void CharacterControl::LightingPower() {
  // Working on a copy gives each part the same strength, centre and damage, even if a call made on
  // the way changes PowerData.
  const ::PowerData power = PowerData;
  ForEachPart([&](CharacterPart& p) {
    const float d = Vector2::Distance(p.GetPosition(), power.PowerPosition);
    if (d >= power.PowerSize) return;
    // Closer parts are shaken harder: at distance 5 with scale 1 the jolt reaches up to 30. Dead
    // parts are not filtered out here, unlike in FirePower and IcePower.
    p.AddForce(Jolt((20.0f - d) * power.PowerScale * 2.0f), 1.0f, 10.0f);
    p.AddPower(PowerType::Lighting, power.Damage);
    p.LightingEffect();
  });
  // One strike per broadcast.
  UtilityCore::LightingPower();
}

void CharacterControl::FirePower() {
  const ::PowerData power = PowerData;
  ForEachPart([&](CharacterPart& p) {
    // This runs every physics step, so without the Fire test a burning part would be jolted and
    // have its power added again on each step.
    if (IsDead(p) || p.powerType == PowerType::Fire) return;
    const float d = Vector2::Distance(p.GetPosition(), power.PowerPosition);
    if (d >= power.PowerSize) return;
    p.AddForce(Jolt((20.0f - d) * power.PowerScale * 2.0f), 1.0f, 10.0f);
    p.AddPower(power.PowerType, power.DamagePerSecond);
  });
}

void CharacterControl::IcePower() {
  const ::PowerData power = PowerData;
  ForEachPart([&](CharacterPart& p) {
    // As with fire, a part already iced is left alone on later steps.
    if (IsDead(p) || p.IsIced()) return;
    if (Vector2::Distance(p.GetPosition(), power.PowerPosition) >= power.PowerSize) return;
    // Ice is passed with zero damage per second, and unlike fire it brings no jolt.
    p.AddPower(power.PowerType, 0.0f);
  });
}

void CharacterControl::LaserPower() {
  // Only the horizontal distance counts, so the beam hits at any height. The base call is skipped
  // in just one case, when the character is within reach and an earlier cut is still pending.
  const Vector3 at = GetPosition();
  if (std::fabs(PowerData.PowerPosition.x - at.x) < kLaserReach) {
    // A cut on its way: the laser keeps its hold and nothing more happens this step.
    if (!ScheduleLaserCut()) return;
  }
  UtilityCore::LaserPower();
}

// ---- titan abilities ----

void CharacterControl::OnTitanBlackHole(Vector3 center, eng::Object* mine) {
  if (IsOwnAbility(mine)) return;
  const Vector2 c = Flat(center);
  ForEachPart([&](CharacterPart& p) {
    const Vector2 at = p.GetPosition();
    const float d = Vector2::Distance(at, c);
    // The pull matches CaculateEffectAOEBlackHole, but each call also deals 5 damage to each part.
    p.AddForce(Toward(at, c) * ((20.0f - d) * 5.0f), 0.02f, 10.0f);
    p.CaculateDamage(5.0f, center - Vector3{at.x, at.y, 0.0f}, center);
  });
}

void CharacterControl::OnTitanMapLaser(Vector3 center, eng::Object* mine) {
  if (IsOwnAbility(mine)) return;
  // Shares the pending flag with LaserPower, so both beams together still cause a single cut. The
  // result is ignored because nothing follows it here.
  if (std::fabs(center.x - GetPosition().x) < kLaserReach) ScheduleLaserCut();
}

void CharacterControl::OnTitanMapLaserHole(Vector3 center, eng::Object* mine) {
  if (IsOwnAbility(mine)) return;
  // Only characters within one unit to either side of the centre are drawn in, whatever their
  // height.
  if (std::fabs(center.x - GetPosition().x) >= 1.0f) return;
  const Vector2 c = Flat(center);
  ForEachPart([&](CharacterPart& p) {
    const Vector2 at = p.GetPosition();
    // Gentler than the black hole: a part 4 units away gets a factor of 10 - 4 = 6, and no damage
    // is dealt.
    p.AddForce(Toward(at, c) * (10.0f - Vector2::Distance(at, c)), 0.02f, 10.0f);
  });
}

void CharacterControl::OnTitanStunDown(Vector3 center, eng::Object* mine) {
  if (IsOwnAbility(mine)) return;
  ForEachPart([](CharacterPart& p) {
    // Locks both movement and rotation until release lifts the constraints.
    if (eng::Rigidbody2D* b = p.GetRB()) b->set_constraints(eng::RigidbodyConstraints2D::FreezeAll);
  });
  PoolManager* pool = PoolManager::Get();
  CharacterPart* third = characterParts.size() > 2 ? characterParts[2].Get() : nullptr;
  // The clock appears at the third part; with fewer than three parts, or when that reference is
  // empty, it appears at the character's position.
  const Vector3 at = third ? third->transform()->position() : GetPosition();
  CountDownClock* clock =
      pool ? pool->PopPoolWithComponent<CountDownClock>(PoolName::ClockStunDown, at, eng::Quaternion::identity())
           : nullptr;
  eng::Ref<CharacterControl> self = this;
  // Must be taken now: a token made inside release would describe whichever life is current by
  // then, and the check there would prove nothing.
  const eng::LifeToken life = eng::LifeToken::Of(gameObject());
  auto release = [self, life, center] {
    CharacterControl* c = self.Get();
    // Taken back (and perhaps spawned anew) since the stun: that character is not ours to release.
    if (!c || !life.valid()) return;
    const Vector2 ctr = Flat(center);
    c->ForEachPart([&](CharacterPart& p) {
      // The constraints have to come off before the force below, since a fully frozen body would
      // not move. A part in the freeze pose keeps its rotation locked.
      if (eng::Rigidbody2D* b = p.GetRB())
        b->set_constraints(p.IsFrezee ? eng::RigidbodyConstraints2D::FreezeRotation : eng::RigidbodyConstraints2D::None);
      const Vector2 pos = p.GetPosition();
      const float d = Vector2::Distance(pos, ctr);
      p.AddForce(Toward(pos, ctr) * ((20.0f - d) * 5.0f), 0.02f, 10.0f);
      p.CaculateDamage(100.0f, center - Vector3{pos.x, pos.y, 0.0f}, center);
    });
  };
  if (clock) {
    clock->gameObject()->SetActive(true);
    clock->Init(release);
  } else {
    // No clock to show: the release still comes after the clock's time.
    CoroutineUtils::PlayCoroutine(release, CountDownClock::kSeconds, life);
  }
}

// ---- syringes ----

void CharacterControl::OnAcidSyringe(eng::Color color, float dps) {
  // A broken character takes nothing from a syringe, and the base handler is skipped too. The
  // other syringes open with the same test.
  if (UtilityState == ::UtilityState::Broken) return;
  ForEachPart([&](CharacterPart& p) {
    if (!IsDead(p)) p.AddSyringe(PoolName::AcidSyringe, color, dps);
  });
  UtilityCore::OnAcidSyringe(color, dps);
}

void CharacterControl::OnDeadSyringe(eng::Color color, float dps) {
  if (UtilityState == ::UtilityState::Broken) return;
  ForEachPart([&](CharacterPart& p) {
    if (!IsDead(p)) p.AddSyringe(PoolName::DeadSyringe, color, dps);
  });
  UtilityCore::OnDeadSyringe(color, dps);
}

void CharacterControl::OnHeartSyringe() {
  if (UtilityState == ::UtilityState::Broken) return;
  // Healing ends the zombie state; IsSupermanSyringe is left as it was.
  IsZomebieSyringe = false;
  ForEachPart([](CharacterPart& p) {
    // This syringe has no colour or rate of its own, so white and 1 fill the shared AddSyringe
    // parameters.
    if (!IsDead(p)) p.AddSyringe(PoolName::HeartSyringe, eng::Color::white(), 1.0f);
  });
  UtilityCore::OnHeartSyringe();
}

void CharacterControl::OnSupermanSyringe() {
  if (UtilityState == ::UtilityState::Broken) return;
  ForEachPart([](CharacterPart& p) {
    if (!IsDead(p)) p.AddSyringe(PoolName::SupermanSyringe, eng::Color::white(), 1.0f);
  });
  // Set after the loop, so the parts are injected while the flag still has its previous value.
  IsSupermanSyringe = true;
  UtilityCore::OnSupermanSyringe();
}

void CharacterControl::OnZombieSyringe(eng::Color color) {
  if (UtilityState == ::UtilityState::Broken) return;
  // Set before the loop, the reverse of OnSupermanSyringe, so the flag is already true while the
  // parts are injected.
  IsZomebieSyringe = true;
  ForEachPart([&](CharacterPart& p) {
    if (!IsDead(p)) p.AddSyringe(PoolName::ZombieSyringe, color, 1.0f);
  });
  UtilityCore::OnZombieSyringe(color);
}
