// TvGun: the fire clock and the uninitialised shot.
#include "game/items/tv_gun.h"

#include "engine/core/time.h"
#include "game/framework/pool_by_id.h"
#include "game/items/bullet_core.h"

void TvGun::Update() {
  // A zero or negative offset would make the period meaningless: such a gun stays silent.
  if (shootDuraionOffset > 0.0f && deltaShoot > shootDuration / shootDuraionOffset) {
    Shoot();
    deltaShoot = 0.0f;
  }
  deltaShoot += eng::Time::deltaTime();
}

void TvGun::Shoot() { CreatBullet(); }

void TvGun::CreatBullet() {
  eng::Object* point = shootPoint.Get();
  if (!point || !bullet) return;
  PoolByID* pool = PoolByID::Get();
  if (!pool) return;
  eng::Quaternion rotation = point->transform()->rotation() * eng::Quaternion::Euler(0.0f, 0.0f, 90.0f);
  eng::Object* shot = pool->GetPrefab(bullet, point->transform()->position(), rotation);
  // Every shot says whose it is: a pooled bullet must not keep a former gun's owner.
  if (TvBullet* b = shot ? shot->GetComponent<TvBullet>() : nullptr) b->mine = owner;
}
