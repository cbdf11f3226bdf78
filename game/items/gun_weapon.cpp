// GunWeapon: the standard shot.
#include "game/items/gun_weapon.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/framework/pool_by_id.h"
#include "game/items/bullet_core.h"
#include "game/framework/sound_manager.h"

void GunWeapon::Shot() {
  eng::Object* muzzle = spawnButtlet.Get();
  if (!muzzle || !bulletPrefab) {
    eng::Log::Warning("[GunWeapon] no muzzle or projectile on " + gameObject()->name());
    return;
  }
  if (IsRandomSpawnedBulletPosition && !bulletSpawns.empty()) {
    size_t side = isFlip && bulletSpawns.size() > 1 ? 1 : 0;
    eng::Vector3 p = muzzle->transform()->localPosition();
    muzzle->transform()->SetLocalPosition(
        {p.x, bulletSpawns[side] + eng::Random::Range(-kMuzzleJitter, kMuzzleJitter), p.z});
  }
  PoolByID* pool = PoolByID::Get();
  if (!pool) {
    eng::Log::Warning("[GunWeapon] no template pool");
    return;
  }
  eng::Object* o = pool->GetPrefab(bulletPrefab);
  BulletCore* bullet = o ? o->GetComponent<BulletCore>() : nullptr;
  if (!bullet) {
    // A template without a projectile class would stay in play for ever: give it back.
    eng::Log::Warning("[GunWeapon] projectile template without BulletCore: " + bulletPrefab->name());
    if (o) pool->PushToPool(o);
    return;
  }
  ++shotCount_;
  bullet->Init(muzzle->transform()->position(), transform()->right(), WeaponDamage, transform()->rotation(),
               bulletSpeed);
  ResetParticles();
}

void GunWeapon::ResetParticles() {
  if (FireAnimation* f = fireAnimation.Get()) f->Play();
  if (SoundManager* sound = SoundManager::Current(); sound && shot >= 0) sound->PlaySound(static_cast<Sound>(shot), 1.0f);
}
