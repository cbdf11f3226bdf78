// The materials: breaking by force, by bullets and by area hits; the tree's leaves; the gift box.
#include "game/items/material_core.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "game/framework/pool_manager.h"
#include "game/framework/sound_manager.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/item_description_data.h"
#include "game/sandbox/spawn_system.h"

using eng::Vector2;
using eng::Vector3;

// ---------------------------------------------------------------- MaterialCore

void MaterialCore::Initialized(PoolName id, bool isReverse) {
  // Also the undo of a break: a block reused from the pool comes back hidden, kinematic and
  // without colliders, so the lines after the first-time fetch restore all three on every life.
  ObjectCore::Initialized(id, isReverse);
  if (!IsInitialized) {
    // Fetched once per object, not once per life: cols is appended to, so a second pass would list
    // every collider twice.
    for (eng::Collider2D* c : gameObject()->GetComponents<eng::Collider2D>()) cols.emplace_back(c);
    rb = gameObject()->GetComponent<eng::Rigidbody2D>();
    sr = gameObject()->GetComponent<eng::SpriteRenderer>();
    IsInitialized = true;
  }
  if (eng::SpriteRenderer* r = sr.Get()) r->set_enabled(true);
  if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  for (const auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_enabled(true);
  // Bullet damage adds up over one life only; without this a reused block would start partly
  // broken.
  totalDamageCommision = 0.0f;
  OnExplodableResetMethod();
}

void MaterialCore::OnEnable() {
  // Every fragment set flies on a break and is parked on a reset.
  std::vector<eng::Ref<::ObjectExplodable>> pieces = objectExplodables;
  // The lambdas hold their own copy of the list, so a change to objectExplodables takes effect
  // only at the next enable.
  OnExplodable = [pieces] {
    for (const auto& p : pieces)
      if (::ObjectExplodable* e = p.Get()) e->explode();
  };
  OnExplodableReset = [pieces] {
    for (const auto& p : pieces)
      if (::ObjectExplodable* e = p.Get()) e->remove();
  };
  ObjectCore::OnEnable();
}

void MaterialCore::OnDisable() {
  ObjectCore::OnDisable();
  OnExplodable = nullptr;
  OnExplodableReset = nullptr;
}

void MaterialCore::AddForce(Vector2 direction, float force) {
  ObjectCore::AddForce(direction, force);
  if (eng::Rigidbody2D* body = rb.Get()) body->AddForce(direction * (force * 0.5f), eng::ForceMode2D::Impulse);
}

void MaterialCore::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!other) return;
  // The tag is read from the root because the collider that touched may sit on a child of the
  // bullet.
  eng::Object* root = other->root();
  if (root->CompareTag("Bullet")) {
    OnCollistionBullet(root);
    return;
  }
  // Relative speed alone decides, whatever the masses. ForceExplodable serves twice: as a speed
  // limit here and as the limit for summed bullet damage in OnCollistionBullet.
  const float speed = collision.relativeVelocity.magnitude();
  if (speed > ForceExplodable) OnCollisitionForceMaxValue(speed);
}

void MaterialCore::OnCollistionBullet(eng::Object* bl) {
  if (!CanBreak() || !bl) return;
  BulletCore* bullet = bl->GetComponent<BulletCore>();
  if (!bullet) {
    eng::Log::Info("[MaterialCore] Bullet " + bl->name() + " khong co script");
    return;
  }
  // Hits accumulate until the sum passes the limit; reaching it exactly is not enough. With a
  // limit of 100 and shares of 40, the sums run 40, 80, 120 and the third bullet breaks the block.
  totalDamageCommision += bullet->damage * kBulletShare;
  if (totalDamageCommision > ForceExplodable) ObjectExplodable();
}

void MaterialCore::OnCollisitionForceMaxValue(float) { ObjectExplodable(); }

// An area hit breaks the block outright, whatever its damage; the only guard is CanBreak inside
// ObjectExplodable.
void MaterialCore::CaculateDamageAOE(Vector2, float) { ObjectExplodable(); }

void MaterialCore::ObjectExplodable() {
  if (!CanBreak()) return;
  // Set before any side effect, so a hit arriving while the break is still under way is turned
  // back by CanBreak.
  UtilityState = ::UtilityState::Broken;
  if (eng::SpriteRenderer* r = sr.Get()) r->set_enabled(false);
  if (eng::Rigidbody2D* body = rb.Get()) {
    body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    // The hidden block stays where it broke: kept moving, a kinematic body would sail on through
    // the walls until its pool takes it back.
    body->set_velocity(Vector2::zero());
    body->set_angularVelocity(0.0f);
  }
  // The block is only hidden, not gone, so its colliders must go off or bodies would still bump
  // into it.
  for (const auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_enabled(false);
  OnExplodableMethod();
  if (SoundManager* sound = SoundManager::Current())
    sound->PlaySound(Id == PoolName::Glass ? Sound::GlassBreak : Sound::MaterialBreak, 1.0f);
  PoolManager* pool = PoolManager::Get();
  if (!pool) return;
  eng::Ref<MaterialCore> self(this);
  // The object goes back to the pool after kFragmentSeconds, which leaves the fragments time to
  // fly. The callback holds a Ref, not a bare pointer, because the block may be destroyed before
  // the delay ends.
  pool->PushToPushAfter(gameObject(), Id, kFragmentSeconds, [self] {
    if (MaterialCore* m = self.Get()) m->OnExplodableResetMethod();
  });
}

void MaterialCore::CaculateEffectAOEBlackHole(ParticleType type, Vector3 center, float _damage) {
  ObjectCore::CaculateEffectAOEBlackHole(type, center, _damage);
  eng::Rigidbody2D* body = rb.Get();
  if (!body) return;
  const Vector3 p = transform()->position();
  const Vector2 toward{center.x - p.x, center.y - p.y};
  // The pull weakens with distance: (20 - 4) * 0.5 = 8 at 4 units, down to 0 at 20.
  body->AddForce(toward.normalized() * ((20.0f - toward.magnitude()) * 0.5f));
}

void MaterialCore::RemoveObject() {
  OnExplodableResetMethod();
  ObjectCore::RemoveObject();
}

// ---------------------------------------------------------------- TreeMaterial

void TreeMaterial::Loosen(eng::Transform* leaf, Vector2 impulse) {
  if (!leaf) return;
  eng::Rigidbody2D* body = leaf->gameObject()->GetComponent<eng::Rigidbody2D>();
  if (!body) return;
  // The body must be simulated and dynamic before the impulse, as a kinematic body does not
  // respond to forces.
  body->set_simulated(true);
  body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  if (impulse.magnitude() > 0.0f) body->AddForce(impulse, eng::ForceMode2D::Impulse);
}

void TreeMaterial::Hold(eng::Rigidbody2D* body) {
  // Kinematic and out of the simulation, so the leaf rides on the tree as a plain child would.
  body->set_bodyType(eng::RigidbodyType2D::Kinematic);
  body->set_simulated(false);
}

void TreeMaterial::LoosenAll() {
  for (const auto& l : Leafs)
    if (eng::Object* leaf = l.Get()) Loosen(leaf->transform());
}

void TreeMaterial::Initialized(PoolName id, bool isReverse) {
  MaterialCore::Initialized(id, isReverse);
  eng::Transform* root = transform();
  // The first life records where the leaves hang, so it must run before any has fallen; later
  // lives put them back from that record. Child 0 is not treated as a leaf. Leafs and
  // LeafPositions share indices, and the positions are local, so they hold wherever the tree is
  // placed.
  if (!IsInitializedLocal) {
    for (int i = 1; i < root->childCount(); ++i) {
      eng::Transform* leaf = root->GetChild(i);
      Leafs.emplace_back(leaf->gameObject());
      LeafPositions.push_back(leaf->localPosition());
    }
    IsInitializedLocal = true;
  } else {
    for (size_t i = 0; i < Leafs.size() && i < LeafPositions.size(); ++i) {
      eng::Object* leafObj = Leafs[i].Get();
      if (!leafObj) continue;
      eng::Transform* leaf = leafObj->transform();
      if (auto* body = leafObj->GetComponent<eng::Rigidbody2D>()) {
        Hold(body);
        // Clears the speed left from the last fall, so the leaf does not carry it into its next
        // one.
        body->set_velocity(Vector2::zero());
        body->set_angularVelocity(0.0f);
      }
      leaf->SetLocalPosition(LeafPositions[i]);
      leaf->SetLocalRotation(eng::Quaternion::identity());
    }
  }
  NumberLeafs = static_cast<int>(Leafs.size());
}

void TreeMaterial::OnCollistionBullet(eng::Object* bl) {
  if (!CanBreak() || !bl) return;
  const Vector3 b = bl->transform()->position();
  for (const auto& l : Leafs) {
    eng::Object* leafObj = l.Get();
    if (!leafObj) continue;
    eng::Transform* leaf = leafObj->transform();
    const Vector3 p = leaf->position();
    // The first leaf in list order within reach takes the bullet, not the nearest. It is knocked
    // off in a random direction and the method returns, so the trunk's damage sum does not grow.
    if (Vector2::Distance({p.x, p.y}, {b.x, b.y}) < kLeafReach) {
      Loosen(leaf, eng::Random::insideUnitCircle().normalized() * forceMagnitude);
      return;
    }
  }
  MaterialCore::OnCollistionBullet(bl);
}

void TreeMaterial::OnCollisitionForceMaxValue(float f) {
  // The cast drops the fraction, so a hit worth 2.9 leaves costs 2. NumberLeafs is a budget for
  // the whole life: from 10, two hits worth 4 leave 2, and a third worth 4 breaks the tree. A hit
  // that uses the budget up exactly leaves it standing.
  const int count = static_cast<int>(f / kSpeedPerLeaf);
  if (NumberLeafs < count) {
    LoosenAll();
    MaterialCore::OnCollisitionForceMaxValue(f);
    return;
  }
  NumberLeafs -= count;
  if (Leafs.empty()) return;
  for (int i = 0; i < count; ++i)
    if (eng::Object* leaf = Leafs[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(Leafs.size())))].Get())
      Loosen(leaf->transform());
}

void TreeMaterial::ObjectExplodable() {
  // Checked here as well as in the base, so a tree that cannot break keeps its leaves.
  if (!CanBreak()) return;
  LoosenAll();
  MaterialCore::ObjectExplodable();
}

// ---------------------------------------------------------------- ChristmasBoxMaterial

void ChristmasBoxMaterial::ObjectExplodable() {
  if (!CanBreak()) return;
  const GameManager* gm = GameManager::Get();
  const ItemDescriptionData* data = gm ? gm->DataItem : nullptr;
  // Without a game manager or item data the pick is null; the box still breaks but nothing
  // appears.
  const ItemDescriptionData::ItemDescription* item = data ? data->RandomItem() : nullptr;
  // Broken first, so an area hit that the new item's arrival sets off cannot open the box again.
  MaterialCore::ObjectExplodable();
  // The position is still valid after the break, since the base stops the box in place and returns
  // it to the pool only later.
  if (SpawnSystem* spawn = SpawnSystem::Get(); spawn && item) spawn->SpawnWithId(transform()->position(), item->name);
}
