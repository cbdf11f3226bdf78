// The bullet guns' shots.
#include "game/items/bullet_guns.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/framework/pool_by_id.h"
#include "game/items/bullet_core.h"

// ---- kept projectiles ----

void KeptProjectiles::Add(eng::Object* projectile) {
  // Keeps one entry per object: a pooled projectile fired again by the same gun only has its
  // recorded life refreshed, so ReturnAll recognises the latest shot and the list doesn't grow
  // with reuse.
  if (!projectile) return;
  for (Entry& e : kept_)
    if (e.object.Get() == projectile) {
      e.life = projectile->life();
      return;
    }
  kept_.push_back({projectile, projectile->life()});
}

void KeptProjectiles::ReturnAll() {
  PoolByID* pool = PoolByID::Get();
  for (Entry& e : kept_) {
    eng::Object* o = e.object.Get();
    // A life that differs from the recorded one means the pooled object has since begun another
    // use, perhaps as another gun's shot, so it must not be pulled out of flight. Inactive ones
    // are already out of play.
    if (!o || !pool || o->life() != e.life || !o->activeSelf()) continue;
    pool->PushToPool(o);
  }
}

// ---- guns ----

void AcidWeapon::Shot() {
  if (IsRandomSpawnedBulletPosition) JitterMuzzle();
  if (StandardShot()) PlayShotSound();
}

void KeepingGun::Initialized(PoolName id, bool isReverse) {
  GunWeapon::Initialized(id, isReverse);
  arrow.Clear();
}

void KeepingGun::RemoveObject() {
  GunWeapon::RemoveObject();
  arrow.ReturnAll();
}

void ClickGun::Shot() {
  // The sound comes before the shot is attempted, so it plays even when StandardShot yields
  // nothing, unlike in BowWeapon.
  PlayShotSound();
  if (IsRandomSpawnedBulletPosition) JitterMuzzle();
  if (BulletCore* b = StandardShot()) arrow.Add(b->gameObject());
}

void BowWeapon::Shot() {
  if (BulletCore* b = StandardShot()) {
    arrow.Add(b->gameObject());
    PlayShotSound();
  }
}

void CandyWeapon::Shot() {
  BulletCore* b = TakeProjectile();
  if (!b) return;
  // The sweet is drawn on the first child, turned over like the gun's own picture.
  eng::Transform* t = b->transform();
  if (t->childCount() > 0)
    t->GetChild(0)->SetLocalEulerAngles({isFlip ? 180.0f : 0.0f, 0.0f, 0.0f});
  Launch(b, MuzzlePosition(), WeaponDamage, transform()->rotation());
  arrow.Add(b->gameObject());
  PlayShotSound();
}

void CyberpunkWeapon::Shot() {
  BulletCore* b = StandardShot();
  if (!b) return;
  ResetParticles();
  bullets.Add(b->gameObject());
}

void CyberpunkWeapon::RemoveObject() {
  // Must run before Clear, which drops the entries ReturnAll walks.
  bullets.ReturnAll();
  bullets.Clear();
  GunWeapon::RemoveObject();
}

void RocketWeapon::Shot() {
  if (StandardShot()) PlayShotSound();
}

std::vector<float> ShotGunWeapon::FanAngles(float aim) const {
  std::vector<float> angles;
  // Whole steps from the aim back to the first pellet. With 5 pellets, 10 degrees apart and aim 0,
  // this is 2 * 10 = 20, giving -20, -10, 0, 10, 20; with 4 it gives -20, -10, 0, 10.
  const float first = std::trunc(totalBulletOneShot * 0.5f) * offSetDirection;
  for (int i = 0; static_cast<float>(i) < totalBulletOneShot; ++i)
    angles.push_back(aim + static_cast<float>(i) * offSetDirection - first);
  return angles;
}

void ShotGunWeapon::Shot() {
  // Also keeps the damage division below from dividing by zero.
  if (totalBulletOneShot <= 0.0f) return;
  eng::Vector3 right = transform()->right();
  float aim = std::atan2(right.y, right.x) * eng::Mathf::Rad2Deg;
  eng::Vector3 e = transform()->eulerAngles();
  bool fired = false;
  for (float angle : FanAngles(aim)) {
    BulletCore* b = TakeProjectile();
    if (!b) break;
    // The pellets share the weapon's damage: 30 over 5 pellets is 6 each. Only the z angle is
    // fanned; x and y stay the gun's own.
    Launch(b, MuzzlePosition(), WeaponDamage / totalBulletOneShot, eng::Quaternion::Euler(e.x, e.y, angle));
    fired = true;
  }
  if (fired) ResetParticles();
}

void PaperWeapon::Shot() {
  PoolByID* pool = PoolByID::Get();
  if (!pool || !bulletPrefab) {
    eng::Log::Warning("[PaperWeapon] no template pool or sheet on " + gameObject()->name());
    return;
  }
  // The sheet keeps the upright pose its template is built in, whatever the gun's aim.
  eng::Object* sheet = pool->GetPrefab(bulletPrefab, MuzzlePosition(), eng::Quaternion::identity());
  if (sheet) pool->PushToPool(sheet, kSheetSeconds);
}
