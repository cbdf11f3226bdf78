// FireAnimation: pop the flash, show it for one clip.
#include "game/items/fire_animation.h"

#include "game/framework/pool_manager.h"

// Shows a muzzle flash for one clip, taking it from the pool when the pool has room set aside for
// the effect, and otherwise switching on the object's own children until a delayed call hides
// them.
void FireAnimation::HideChildren() {
  eng::Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(false);
}

void FireAnimation::Play() {
  ++playCount_;
  PoolManager* pool = PoolManager::Get();
  if (pool && pool->GetPrefabMaxNumber(effect) > 0) {
    eng::Transform* t = transform();
    eng::Object* flash = pool->PopPool(effect, t, t->position(), t->rotation());
    if (flash) {
      flash->transform()->SetLocalScale({effectScale, effectScale, 1.0f});
      pool->PushToPushAfter(flash, effect, clipLength);
      return;
    }
  }
  // No pooled flash: the clip shows the object's own children.
  eng::Transform* t = transform();
  for (int i = 0; i < t->childCount(); ++i) t->GetChild(i)->gameObject()->SetActive(true);
  // Killing the pending hide restarts the clip: otherwise the call left from a play a moment ago
  // would hide the children early.
  hide_.Kill();
  eng::Ref<FireAnimation> self(this);
  hide_ = eng::Tweens::DelayedCall(clipLength, [self] {
    if (FireAnimation* f = self.Get()) f->HideChildren();
  });
}
