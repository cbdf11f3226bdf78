// GunWeapon: the standard shot.
#include "game/items/gun_weapon.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/sound_manager.h"
#include "game/items/bullet_core.h"

// Fires one projectile per shot: an instance is taken from the template pool, launched from the
// muzzle along the gun's right axis, and then the flash and the sound follow. The muzzle may first
// be moved to a random height, which has to happen before the launch reads its position. When no
// projectile can be had, the gun neither flashes nor sounds and the shot is not counted.
void GunWeapon::Shot() {
  if (IsRandomSpawnedBulletPosition) JitterMuzzle();
  if (StandardShot()) ResetParticles();
}

void GunWeapon::JitterMuzzle() {
  eng::Object* muzzle = spawnButtlet.Get();
  if (!muzzle || bulletSpawns.empty()) return;
  // A flipped gun takes entry 1 if there is one, otherwise entry 0. The offset is added to this
  // stored height and not to the current one, so repeated shots do not drift.
  size_t side = isFlip && bulletSpawns.size() > 1 ? 1 : 0;
  eng::Vector3 p = muzzle->transform()->localPosition();
  muzzle->transform()->SetLocalPosition(
      {p.x, bulletSpawns[side] + eng::Random::Range(-kMuzzleJitter, kMuzzleJitter), p.z});
}

eng::Vector3 GunWeapon::MuzzlePosition() const {
  const eng::Object* muzzle = spawnButtlet.Get();
  return muzzle ? muzzle->transform()->position() : transform()->position();
}

BulletCore* GunWeapon::TakeProjectile() {
  if (!spawnButtlet || !bulletPrefab) {
    eng::Log::Warning("[GunWeapon] no muzzle or projectile on " + gameObject()->name());
    return nullptr;
  }
  PoolByID* pool = PoolByID::Get();
  if (!pool) {
    eng::Log::Warning("[GunWeapon] no template pool");
    return nullptr;
  }
  eng::Object* o = pool->GetPrefab(bulletPrefab);
  BulletCore* bullet = o ? o->GetComponent<BulletCore>() : nullptr;
  if (!bullet) {
    // A template without a projectile class would stay in play for ever: give it back.
    eng::Log::Warning("[GunWeapon] projectile template without BulletCore: " + bulletPrefab->name());
    if (o) pool->PushToPool(o);
    return nullptr;
  }
  return bullet;
}

void GunWeapon::Launch(BulletCore* bullet, eng::Vector3 from, float damage, eng::Quaternion rot) {
  // Counts launches, so a shot that launches three projectiles adds three.
  ++shotCount_;
  bullet->Init(from, transform()->right(), damage, rot, bulletSpeed);
}

BulletCore* GunWeapon::StandardShot() {
  BulletCore* bullet = TakeProjectile();
  if (bullet) Launch(bullet, MuzzlePosition(), WeaponDamage, transform()->rotation());
  return bullet;
}

void GunWeapon::ResetParticles() {
  if (FireAnimation* f = fireAnimation.Get()) f->Play();
  PlayShotSound();
}

void GunWeapon::PlayShotSound() {
  if (SoundManager* sound = SoundManager::Current(); sound && shot >= 0) sound->PlaySound(static_cast<Sound>(shot), 1.0f);
}
