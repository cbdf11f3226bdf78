// Shattering and the effect helpers.
#include "game/sandbox/object_explodable.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/sprite_shatter.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/object_core.h"

using eng::Vector2;
using eng::Vector3;

// ---- ObjectExplodable ----

int ObjectExplodable::LayerFromName(std::string_view name) {
  // Fixed name-to-number table, searched by exact name. An unknown name gives -1, which
  // generateFragments replaces with layer 0.
  struct Named {
    std::string_view name;
    int layer;
  };
  static constexpr Named kLayers[] = {{"Default", 0}, {"Parts", 6}, {"Projectiles", 9}, {"Tools", 10},
                                      {"Fragments", 19}, {"Arena", 20}, {"Raycast", 29}, {"Helpers", 31}};
  for (const Named& n : kLayers)
    if (n.name == name) return n.layer;
  return -1;
}

// Releases the fragments, then pushes each one that has a body away from this object's position.
// Prepared fragments are reused; new ones are cut only when the list is empty and runtime cutting
// is allowed. With neither, both loops find nothing and the call has no effect.
void ObjectExplodable::explode() {
  if (fragments.empty() && allowRuntimeFragmentation) {
    generateFragments();
  } else {
    for (const eng::Ref<eng::Object>& f : fragments) {
      eng::Object* o = f.Get();
      if (!o) continue;
      // Detached before being activated, so the pieces move on their own and no longer follow this
      // object's transform.
      o->transform()->SetParent(nullptr, true);
      o->SetActive(true);
    }
  }
  const Vector3 c = transform()->position();
  for (const eng::Ref<eng::Object>& f : fragments)
    if (eng::Object* o = f.Get())
      if (auto* body = o->GetComponent<eng::Rigidbody2D>()) AddExplosionForce(body, force, c, radius, upliftModifer);
}

// The push falls linearly with distance: force 100, radius 5 and distance 2 give 100 * (1 - 2/5) =
// 60. A body exactly at the centre has no direction and gets no such push.
void ObjectExplodable::AddExplosionForce(eng::Rigidbody2D* body, float explosionForce, Vector3 explosionPosition,
                                         float explosionRadius, float upliftModifier) {
  if (!body) return;
  // Written as a negation so that NaN is refused along with zero and negative radii, before the
  // divisions. The warning is logged once because this runs for each fragment.
  if (!(explosionRadius > 0.0f)) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "ObjectExplodable.radius", "[ObjectExplodable] radius must be above 0");
    return;
  }
  const Vector3 v = body->transform()->position() - explosionPosition;
  const float d = v.magnitude();
  Vector2 dir = d > 1e-5f ? Vector2{v.x / d, v.y / d} : Vector2::zero();
  // Beyond the radius the factor turns negative and pulls inward; the fragments of our objects sit
  // well inside it.
  body->AddForce(dir * (explosionForce * (1.0f - d / explosionRadius)));
  if (upliftModifer != 0.0f) body->AddForce(Vector2{0.0f, 1.0f} * (explosionForce * (1.0f - upliftModifier / explosionRadius)));
}

// Reverses explode(): each surviving fragment is hidden, made a child again and put back at the
// local pose recorded when it was generated, ready for another shattering.
void ObjectExplodable::remove() {
  // The three lists are read by one index, so the shortest length bounds the loop.
  const size_t n = std::min({fragments.size(), fragmentPositions.size(), fragmentRotations.size()});
  for (size_t i = 0; i < n; ++i) {
    eng::Object* o = fragments[i].Get();
    if (!o) continue;
    o->SetActive(false);
    o->transform()->SetParent(transform(), false);
    o->transform()->SetLocalPositionAndRotation({fragmentPositions[i].x, fragmentPositions[i].y, 0.0f},
                                                fragmentRotations[i]);
    // At rest for the next shattering.
    if (auto* body = o->GetComponent<eng::Rigidbody2D>()) {
      body->set_velocity(Vector2::zero());
      body->set_angularVelocity(0.0f);
    }
  }
}

// Cuts the object into pieces and records their local poses. Index i means the same fragment in
// all three lists, which remove() depends on, so they are cleared and filled together. The old
// pieces are only forgotten here, not destroyed.
void ObjectExplodable::generateFragments() {
  fragments.clear();
  fragmentPositions.clear();
  fragmentRotations.clear();
  std::vector<eng::Object*> made;
  switch (shatterType) {
    case ShatterType::Voronoi: made = eng::SpriteShatter::SplitVoronoi(gameObject(), extraPoints, subshatterSteps, seed); break;
    case ShatterType::Triangle: made = eng::SpriteShatter::SplitTriangles(gameObject(), extraPoints, seed); break;
    // Returns with the lists already empty, so an unknown type yields no fragments.
    default: eng::Log::Info("invalid choice"); return;
  }
  int layer = LayerFromName(fragmentLayer);
  if (layer < 0) {
    eng::Log::Warning("[ObjectExplodable] unknown layer " + fragmentLayer + ", fragments stay on Default");
    layer = 0;
  }
  for (eng::Object* f : made) {
    // Null pieces are skipped before anything is pushed, which keeps the three lists aligned.
    if (!f) continue;
    // Made a child for a moment so that the pose read below is relative to this object; the piece
    // is detached again at the end of the loop.
    f->transform()->SetParent(transform(), true);
    f->transform()->SetLocalScale(Vector3::one());
    f->set_layer(layer);
    if (auto* r = f->GetComponent<eng::Renderer2D>()) {
      r->set_sortingLayerName(sortingLayerName);
      r->set_sortingOrder(orderInLayer);
    }
    Vector3 lp = f->transform()->localPosition();
    fragments.emplace_back(f);
    fragmentPositions.push_back({lp.x, lp.y});
    fragmentRotations.push_back(f->transform()->localRotation());
    f->transform()->SetParent(nullptr, true);
  }
}

// Prepares the pieces ahead of time. They end as inactive children, the state in which explode()
// can release them without cutting anything.
void ObjectExplodable::fragmentInEditor() {
  // Must come before generateFragments, which clears the list and would leave the old pieces in
  // the scene with nothing here referring to them.
  if (!fragments.empty()) deleteFragments();
  generateFragments();
  setPolygonsForDrawing();
  for (const eng::Ref<eng::Object>& f : fragments)
    if (eng::Object* o = f.Get()) {
      o->transform()->SetParent(transform(), true);
      o->SetActive(false);
    }
}

void ObjectExplodable::deleteFragments() {
  // The objects are destroyed while the list still refers to them; the lists are cleared
  // afterwards.
  for (const eng::Ref<eng::Object>& f : fragments)
    if (eng::Object* o = f.Get()) eng::Object::DestroyImmediate(o);
  fragments.clear();
  fragmentPositions.clear();
  fragmentRotations.clear();
  polygons.clear();
}

// Rebuilds the outlines relative to this object. Pieces without a polygon collider are left out,
// so an index into polygons need not match one into fragments.
void ObjectExplodable::setPolygonsForDrawing() {
  polygons.clear();
  const eng::Quaternion inverse = eng::Quaternion::Inverse(transform()->rotation());
  const Vector3 scale = transform()->localScale();
  for (const eng::Ref<eng::Object>& f : fragments) {
    eng::Object* o = f.Get();
    if (!o) continue;
    auto* col = o->GetComponent<eng::PolygonCollider2D>();
    if (!col) continue;
    const Vector3 offset = inverse * (o->transform()->position() - transform()->position());
    std::vector<Vector2> outline;
    for (Vector2 p : col->points()) {
      Vector2 q{p.x + offset.x, p.y + offset.y};
      // Divides out this object's scale: a point at 1 with offset 3 and scale 2 becomes (1 + 3) /
      // 2 = 2. An axis with zero scale gives 0 instead of a division by zero.
      outline.push_back({scale.x != 0.0f ? q.x / scale.x : 0.0f, scale.y != 0.0f ? q.y / scale.y : 0.0f});
    }
    polygons.push_back(std::move(outline));
  }
}

// ---- EffectHandle ----

void EffectHandle::SetColor(eng::Color color) {
  for (const eng::Ref<eng::ParticleSystem>& ps : particleSystems)
    if (eng::ParticleSystem* p = ps.Get()) p->main.startColor = color;
}

void EffectHandle::CaculateDirection() {
  // Looked up once through the root's ObjectCore, whose GetCenter gives the torso for characters,
  // and then kept for later calls.
  if (!center) {
    ObjectCore* core = gameObject()->root()->GetComponent<ObjectCore>();
    if (!core) return;
    center = core->GetCenter();
  }
  eng::Object* c = center.Get();
  if (!c) return;
  Vector3 e = transform()->eulerAngles();
  // Turns the effect by the side it is on: yaw 0 when it is right of the centre, 180 when it is
  // left of it or level with it.
  e.y = transform()->position().x > c->transform()->position().x ? 0.0f : 180.0f;
  transform()->SetEulerAngles(e);
}

void EffectHandle::SetObject(Vector3 localPosition, eng::Quaternion rotation) {
  transform()->SetLocalPositionAndRotation({localPosition.x, localPosition.y, 0.0f}, rotation);
}

void EffectHandle::SetObject(Vector3 localPosition, float localScale) {
  transform()->SetLocalPosition({localPosition.x, localPosition.y, 0.0f});
  // Placed first, because the overload called here also activates the object, which thus appears
  // already in position.
  SetObject(localScale);
}

void EffectHandle::SetObject(float localScale) {
  transform()->SetLocalScale({localScale, localScale, 0.0f});
  // Activation comes last, once the size is set; the overloads that end in this one rely on it to
  // show the effect.
  gameObject()->SetActive(true);
}

void EffectHandle::SetObject(eng::Quaternion rotation, float localScale) {
  transform()->SetRotation(rotation);
  SetObject(localScale);
}

// ---- DisableObject ----

void DisableObject::Update() {
  // Uses game time, so the countdown follows the time scale.
  t += eng::Time::deltaTime();
  if (t > timer) {
    // Reset before the push, so that the next use from the pool starts a full countdown. Without a
    // pool manager the object stays, and the push is tried again after another full period.
    t = 0.0f;
    if (PoolManager* pool = PoolManager::Get()) pool->PushPool(gameObject(), poolName);
  }
}

// ---- ObjectFollow ----

void ObjectFollow::SetTarget(eng::Object* _target) {
  target = _target;
  following_ = _target != nullptr;
  // Remembers which life of the target is followed; Update compares this number. A null target
  // stops the following and leaves the effect where it is.
  targetLife_ = _target ? _target->life() : 0;
}

void ObjectFollow::Update() {
  if (!following_) return;
  eng::Object* t = target.Get();
  // Being active is not enough: a pooled target may have been parked and used again between two
  // updates. A changed life() number then ends the follow instead of sticking to the new occupant.
  if (t && t->activeInHierarchy() && t->life() == targetLife_) {
    transform()->SetPosition(t->transform()->position());
    return;
  }
  // The target went back to its pool (or away): so does the effect.
  target.Reset();
  // Cleared before the effect is handed back, so later updates do nothing until SetTarget is
  // called again.
  following_ = false;
  if (PoolByID* pool = PoolByID::Get())
    pool->PushToPool(gameObject());
  else
    gameObject()->SetActive(false);
}
