// Projectiles in a small physics scene: each class fired through its Init into a character part, a
// wall or nothing; what the part's router receives, the impact effects, and the return of every
// projectile to its template pool (on contact, after its timers, when it leaves the arena, and an
// arrow stuck in a part that leaves play).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "game/content/projectile_templates.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/items/bullet_core.h"
#include "game/items/tv_gun.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/utility_collision.h"
#include "game/sandbox/utility_core.h"
#include "game/sandbox/utility_damage.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace {

using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

class PartSpy : public UtilityDamage {
 public:
  int hits = 0;
  float lastDamage = 0.0f;
  Vector3 lastDirection;
  Vector3 lastPoint;
  void CaculateDamage(float damage, Vector3 dir, Vector3 pos, float) override {
    ++hits;
    lastDamage = damage;
    lastDirection = dir;
    lastPoint = pos;
  }
};

class ProjectileTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    for (PoolName fx : {PoolName::BulletExplosionRed, PoolName::AcidExplosion, PoolName::FireballExplosionRed})
      PoolTable::AddEffect(fx, [](eng::Object* r) { r->set_layer(19); }, 60);
    content::RegisterProjectileTemplates();
    auto& world = eng::PhysicsWorld::Get();
    world.SetLayersCollide(9, 9, false);
    world.SetLayersCollide(19, 9, false);
    world.SetLayersCollide(19, 6, false);
    pools = eng::Object::Create("PoolManager")->AddComponent<PoolManager>();
    byId = eng::Object::Create("PoolByID")->AddComponent<PoolByID>();
    MakeArena();
    Frames(1);
  }

  // Wall markers at x +-10.5, floor -4.5, ceiling 6.5; no colliders.
  static void MakeArena() {
    eng::Object* arena = eng::Object::Create("Arena");
    auto* b = arena->AddComponent<BlockManager>();
    auto marker = [arena](const char* n, Vector3 p) {
      eng::Object* o = eng::Object::Create(n, arena);
      o->transform()->SetLocalPosition(p);
      return o;
    };
    b->blockX = {marker("r", {10.5f, 0, 0}), marker("l", {-10.5f, 0, 0})};
    b->blockY = {marker("t", {0, 6.5f, 0}), marker("f", {0, -4.5f, 0}), marker("d", {0, -4, 0})};
  }

  // A character root with one part: a body on layer 6 tagged "People", routed to a spy.
  PartSpy* MakePart(Vector2 at, Vector2 size = {0.5f, 0.5f}, const char* rootName = "Hero") {
    eng::Object* root = eng::Object::Create(rootName);
    root->set_tag("People");
    root->AddComponent<UtilityCore>();
    eng::Object* part = eng::Object::Create("arm", root);
    part->set_tag("People");
    part->set_layer(6);
    part->transform()->SetPosition({at.x, at.y, 0});
    auto* body = part->AddComponent<eng::Rigidbody2D>();
    body->set_gravityScale(0.0f);
    part->AddComponent<eng::BoxCollider2D>()->set_size(size);
    auto* spy = part->AddComponent<PartSpy>();
    part->AddComponent<UtilityCollision>();
    return spy;
  }

  static eng::Object* MakeWall(Vector2 at, Vector2 size, const char* tag = "Untagged") {
    eng::Object* o = eng::Object::Create("Block Box");
    o->set_tag(tag);
    o->set_layer(20);
    o->transform()->SetPosition({at.x, at.y, 0});
    o->AddComponent<eng::BoxCollider2D>()->set_size(size);
    return o;
  }

  template <class T>
  T* Take(const char* name) {
    const ObjectTemplate* t = ObjectTemplate::Find(name);
    EXPECT_NE(t, nullptr) << name;
    if (!t) return nullptr;
    return byId->GetPrefab<T>(t);
  }
  // The 5-argument Init: heading angle in degrees, the gun's right axis as the direction.
  template <class T>
  T* Fire(const char* name, Vector2 from, float angle, float speed, float damage = 10.0f) {
    T* b = Take<T>(name);
    if (!b) return nullptr;
    Quaternion q = Quaternion::Euler(0, 0, angle);
    b->Init({from.x, from.y, 0}, q * Vector3::right(), damage, q, speed);
    return b;
  }
  // Frames until the projectile is back in its pool (inactive), at most `limit`.
  int UntilPooled(BulletCore* b, int limit = 600) {
    int n = 0;
    while (b->gameObject()->activeSelf() && n < limit) {
      Frames(1);
      ++n;
    }
    return n;
  }
  // The active effects popped under this id.
  std::vector<eng::Object*> LiveEffects(PoolName id) { return Live(eng::EnumName(id)); }
  static std::vector<eng::Object*> Live(const std::string& name) {
    std::vector<eng::Object*> out;
    eng::World::Get().ForEachObject(
        [&](eng::Object* o) {
          if (o->name() == name && o->activeInHierarchy()) out.push_back(o);
        },
        false);
    return out;
  }

  PoolManager* pools = nullptr;
  PoolByID* byId = nullptr;
};

struct ImpactCase {
  const char* templ;
  bool intoCharacter;
  PoolName effect;  // None: no effect
  float effectSeconds;
  float scale;
};

TEST_F(ProjectileTest, StraightProjectilesReturnOnContactAndLeaveTheirEffect) {
  const std::vector<ImpactCase> cases = {
      {"Bullet", true, PoolName::None, 0.0f, 0.0f},
      {"Bullet", false, PoolName::BulletExplosionRed, 0.5f, 0.3f},
      {"AcidBlob", true, PoolName::AcidExplosion, 0.5f, 0.3f},
      {"AcidBlob", false, PoolName::AcidExplosion, 0.5f, 0.3f},
      {"Rocket", true, PoolName::FireballExplosionRed, 0.5f, 0.45f},  // area damage: checked below
      {"Rocket", false, PoolName::FireballExplosionRed, 0.5f, 0.45f},
      {"TankShell", false, PoolName::FireballExplosionRed, 1.0f, 0.6f},
  };
  float y = -3.0f;
  for (const ImpactCase& c : cases) {
    SCOPED_TRACE(std::string(c.templ) + (c.intoCharacter ? " into a character" : " into a wall"));
    y += 1.0f;
    PartSpy* spy = c.intoCharacter ? MakePart({4, y}) : nullptr;
    eng::Object* wall = c.intoCharacter ? nullptr : MakeWall({4, y}, {0.5f, 0.5f});
    BulletCore* b = Fire<BulletCore>(c.templ, {0, y}, 0.0f, 30.0f, 12.0f);
    ASSERT_NE(b, nullptr);
    int frames = UntilPooled(b, 120);
    EXPECT_LT(frames, 120);
    if (spy && b->damageType == DamageType::Damage) {
      EXPECT_EQ(spy->hits, 1);
      EXPECT_FLOAT_EQ(spy->lastDamage, 12.0f);
      EXPECT_NEAR(spy->lastPoint.x, 3.75f, 0.1f);  // the part's face
    }
    if (c.effect != PoolName::None) {
      std::vector<eng::Object*> fx = LiveEffects(c.effect);
      ASSERT_EQ(fx.size(), 1u);
      EXPECT_NEAR(fx[0]->transform()->localScale().x, c.scale, 1e-5f);
      EXPECT_EQ(fx[0]->transform()->localScale().z, 0.0f);
      EXPECT_NEAR(fx[0]->transform()->position().y, y, 0.1f);
      RunSeconds(c.effectSeconds + 0.05f);
      EXPECT_TRUE(LiveEffects(c.effect).empty());
    } else {
      Frames(2);
      EXPECT_TRUE(LiveEffects(PoolName::BulletExplosionRed).empty());
    }
    if (wall) eng::Object::DestroyImmediate(wall);
    if (spy) eng::Object::DestroyImmediate(spy->gameObject()->root());
  }
}

TEST_F(ProjectileTest, AreaDamageProjectileRaisesOneAreaHitInsteadOfDamage) {
  PartSpy* spy = MakePart({3, 0});
  int areaHits = 0;
  float radius = 0.0f;
  GameEvent::OnAOEDamage.Add(nullptr, "count", [&](Vector3, float r, float, ParticleType t) {
    ++areaHits;
    radius = r;
    EXPECT_EQ(t, ParticleType::None);
  });
  BulletCore* b = Fire<BulletCore>("Rocket", {0, 0}, 0.0f, 20.0f, 40.0f);
  UntilPooled(b);
  EXPECT_EQ(areaHits, 1);
  EXPECT_FLOAT_EQ(radius, 2.0f);
  EXPECT_EQ(spy->hits, 0);
}

TEST_F(ProjectileTest, FastBulletMeetsAThinPart) {
  // 80 units a second covers 1.3 units a frame; the part is 0.1 wide.
  PartSpy* spy = MakePart({5, 0}, {0.1f, 1.0f});
  GunBullet* b = Fire<GunBullet>("Bullet", {0, 0}, 0.0f, 80.0f);
  UntilPooled(b, 60);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  EXPECT_EQ(spy->hits, 1);
}

TEST_F(ProjectileTest, MissedShotsLeaveTheArenaAndGoBack) {
  GunBullet* b = Fire<GunBullet>("Bullet", {0, 0}, 90.0f, 60.0f);
  int frames = UntilPooled(b, 600);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  // Above the ceiling's room (6.5 - 0.8 + 40) at one unit a frame.
  EXPECT_GT(frames, 40);
  // A reused instance starts a new life with the same object: the pool makes none.
  const ObjectTemplate* t = ObjectTemplate::Find("Bullet");
  int made = byId->InstanceCount(t);
  for (int i = 0; i < 5; ++i) {
    GunBullet* again = Fire<GunBullet>("Bullet", {0, 0}, 180.0f, 60.0f);
    UntilPooled(again);
  }
  EXPECT_EQ(byId->InstanceCount(t), made);
}

TEST_F(ProjectileTest, ArrowsStickInCharactersStopOnObjectsAndFlyOnPastTheRest) {
  // Into a character: stuck, follows the part, stays past 12 s.
  PartSpy* spy = MakePart({3, 0});
  ArrowBullet* a = Fire<ArrowBullet>("arrow", {0, 0}, 0.0f, 20.0f);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name(), "arrow");
  EXPECT_EQ(a->transform()->localScale(), Vector3(3, 3, 3));
  Frames(30);
  EXPECT_TRUE(a->isCollider);
  EXPECT_EQ(a->transform()->parent(), spy->transform());
  EXPECT_EQ(spy->hits, 1);
  spy->transform()->SetPosition({3, 2, 0});
  Frames(1);
  EXPECT_NEAR(a->transform()->position().y, 2.0f, 0.3f);
  RunSeconds(13.0f);
  EXPECT_TRUE(a->gameObject()->activeSelf());
  // The part's cleanup gives it back.
  EXPECT_EQ(ArrowBullet::ReturnStuckArrows(spy->transform()), 1);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), nullptr);

  // Into an "Object": stopped, back on the first frame after more than 12 s.
  MakeWall({3, -1}, {0.5f, 0.5f}, "Object");
  ArrowBullet* b = Fire<ArrowBullet>("arrow", {0, -1}, 0.0f, 20.0f);
  Frames(30);
  ASSERT_TRUE(b->isDestroy);
  float t0 = b->timeDestroy;
  int frames = UntilPooled(b, 1200);
  EXPECT_NEAR(t0 + frames / 60.0f, 12.0f, 2.0f / 60.0f);

  // Anything else: it flies on through, then leaves the arena and goes back.
  MakeWall({3, -3}, {0.5f, 0.5f}, "Weapon");
  ArrowBullet* c = Fire<ArrowBullet>("arrow", {0, -3}, 0.0f, 20.0f);
  Frames(30);
  EXPECT_FALSE(c->isCollider);
  EXPECT_GT(c->transform()->position().x, 4.0f);
  UntilPooled(c, 600);
  EXPECT_FALSE(c->gameObject()->activeSelf());
}

TEST_F(ProjectileTest, ArrowInACharacterThatLeavesPlayGoesBackToItsPool) {
  PartSpy* spy = MakePart({3, 0});
  ArrowBullet* a = Fire<ArrowBullet>("arrow", {0, 0}, 0.0f, 20.0f);
  Frames(30);
  ASSERT_EQ(a->transform()->parent(), spy->transform());
  // The character is put away without its parts' cleanup.
  spy->gameObject()->root()->SetActive(false);
  Frames(2);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(a->transform()->parent(), nullptr);
  // Free again: the next arrow is the same instance.
  ArrowBullet* next = Take<ArrowBullet>("arrow");
  EXPECT_EQ(next, a);
}

TEST_F(ProjectileTest, NailIsAnArrowTheCleanupFinds) {
  const ObjectTemplate* nail = content::NailTemplate();
  ASSERT_NE(nail, nullptr);
  EXPECT_EQ(nail->name(), "arrow");
  EXPECT_NE(nail, ObjectTemplate::Find("arrow"));
  auto* n = byId->GetPrefab<ArrowBullet>(nail);
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->gameObject()->name(), "arrow");
}

TEST_F(ProjectileTest, BoltBouncesAndExpires) {
  struct Bounce {
    Vector2 wallAt, wallSize;
    float angle;
    float expectedAngle;
  };
  // Straight down onto a floor comes straight back up; 45 degrees off a floor leaves at -45 mirrored.
  const std::vector<Bounce> cases = {
      {{0, -2}, {4, 0.5f}, -90.0f, 90.0f},
      {{0, -2}, {8, 0.5f}, -45.0f, 45.0f},
  };
  for (const Bounce& c : cases) {
    SCOPED_TRACE(c.angle);
    eng::Object* wall = MakeWall(c.wallAt, c.wallSize);
    CyberpunkBullet* b = Fire<CyberpunkBullet>("CyberBolt", {0, 0}, c.angle, 10.0f);
    for (int i = 0; i < 30 && std::fabs(b->transform()->right().y - std::sin(c.angle * 0.01745329f)) < 1e-3f; ++i)
      Frames(1);
    Vector3 r = b->transform()->right();
    float got = std::atan2(r.y, r.x) * 57.29578f;
    EXPECT_NEAR(got, c.expectedAngle, 0.5f);
    EXPECT_TRUE(b->gameObject()->activeSelf());  // never returns on contact
    eng::Object::DestroyImmediate(wall);
    UntilPooled(b, 400);
  }
  // Five seconds after Init, even in mid-air; a reused bolt starts its clock again.
  CyberpunkBullet* b = Fire<CyberpunkBullet>("CyberBolt", {0, 0}, 0.0f, 0.5f);
  RunSeconds(4.9f);
  EXPECT_TRUE(b->gameObject()->activeSelf());
  RunSeconds(0.2f);
  EXPECT_FALSE(b->gameObject()->activeSelf());
  CyberpunkBullet* again = Fire<CyberpunkBullet>("CyberBolt", {0, 0}, 0.0f, 0.5f);
  EXPECT_EQ(again, b);
  EXPECT_EQ(again->timer, 0.0f);
  RunSeconds(4.0f);
  EXPECT_TRUE(again->gameObject()->activeSelf());
}

// A projectile taken again from its pool starts at rest: a stone put back mid-flight, fired again
// straight up, flies straight up, with nothing of its last flight's speed or spin.
TEST_F(ProjectileTest, AReusedProjectileStartsAtRest) {
  StoneBullet* s = Fire<StoneBullet>("Stone", {-4, 0}, 0.0f, 600.0f);
  ASSERT_TRUE(s);
  eng::Rigidbody2D* body = s->GetComponent<eng::Rigidbody2D>();
  ASSERT_TRUE(body);
  Frames(3);
  body->set_angularVelocity(720.0f);
  ASSERT_GT(body->velocity().x, 1.0f) << "the first throw never flew";
  byId->PushToPool(s->gameObject());
  StoneBullet* again = Fire<StoneBullet>("Stone", {0, 0}, 90.0f, 600.0f);
  ASSERT_EQ(again, s);
  Frames(1);
  EXPECT_NEAR(body->velocity().x, 0.0f, 0.05f) << "it kept its last speed";
  EXPECT_GT(body->velocity().y, 1.0f);
  EXPECT_NEAR(body->angularVelocity(), 0.0f, 1.0f) << "it kept its last spin";
}

TEST_F(ProjectileTest, StoneShattersOnceAndReturnsOneRealSecondLater) {
  MakeWall({0, -3}, {10, 1});
  StoneBullet* s = Fire<StoneBullet>("Stone", {0, 0}, 0.0f, 0.0f);
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->state, UtilityState::Normal);
  UntilPooled(s, 10);  // falls; not back yet
  for (int i = 0; i < 120 && s->state == UtilityState::Normal; ++i) Frames(1);
  ASSERT_EQ(s->state, UtilityState::Broken);
  EXPECT_FALSE(s->sr->enabled());
  s->OnExplodable();  // a second contact does nothing more
  eng::Time::SetTimeScale(0.0f);  // real time: it comes back during a pause too
  RunSeconds(0.9f);
  EXPECT_TRUE(s->gameObject()->activeSelf());
  RunSeconds(0.2f);
  EXPECT_FALSE(s->gameObject()->activeSelf());
  eng::Time::SetTimeScale(1.0f);
  StoneBullet* again = Fire<StoneBullet>("Stone", {0, 0}, 0.0f, 0.0f);
  EXPECT_EQ(again, s);
  EXPECT_EQ(again->state, UtilityState::Normal);
  EXPECT_TRUE(again->sr->enabled());
  EXPECT_FALSE(again->cols[0]->isTrigger());
}

TEST_F(ProjectileTest, GuidedRocketClimbsTurnsAndArmsNearItsTarget) {
  TOSBullet* r = Take<TOSBullet>("TOSRocket");
  Quaternion up = Quaternion::Euler(0, 0, 90);
  r->Init({0, 0, 0}, up * Vector3::right(), 40.0f, up, 8.0f, Vector3{6, 22, 0});
  EXPECT_FALSE(r->armed());
  Frames(60);  // 16 units a second straight up, x unchanged
  EXPECT_NEAR(r->transform()->position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(r->transform()->position().y, 16.0f, 0.3f);
  EXPECT_FALSE(r->armed());
  for (int i = 0; i < 120 && !r->armed(); ++i) Frames(1);
  EXPECT_TRUE(r->armed());
  Vector3 p = r->transform()->position();
  EXPECT_LT((Vector2{p.x, p.y} - Vector2{6, 22}).magnitude(), 0.8f);

  // So fast that one frame steps clean over the arming zone: the swept path still arms it.
  TOSBullet* fast = Take<TOSBullet>("TOSRocket");
  Quaternion right = Quaternion::identity();
  fast->Init({0, 30, 0}, Vector3::right(), 40.0f, right, 120.0f, Vector3{2, 30, 0});
  Frames(1);  // 4 units this frame: from x 0 to 4, past the target at 2
  EXPECT_TRUE(fast->armed());
}

TEST_F(ProjectileTest, TitanSlugPassesItsOwnTitan) {
  PartSpy* own = MakePart({2, 0}, {0.5f, 0.5f}, "Titan");
  PartSpy* enemy = MakePart({5, 0}, {0.5f, 0.5f}, "Enemy");
  auto* slug = Take<TitanBullet>("TitanBullet-L");
  ASSERT_NE(slug, nullptr);
  Quaternion q = Quaternion::identity();
  slug->Init({0, 0, 0}, Vector3::left(), 999.0f, q, 1.0f, own->gameObject()->root()->transform());
  EXPECT_FLOAT_EQ(slug->damage, 20.0f);  // the template's damage and speed stay
  EXPECT_FLOAT_EQ(slug->speed, 30.0f);
  Frames(8);  // through its own titan
  EXPECT_TRUE(slug->gameObject()->activeSelf());
  EXPECT_GT(slug->transform()->position().x, 2.5f);
  EXPECT_EQ(own->hits, 0);
  UntilPooled(slug, 60);
  EXPECT_FALSE(slug->gameObject()->activeSelf());
  EXPECT_EQ(enemy->hits, 1);
  EXPECT_TRUE(LiveEffects(PoolName::BulletExplosionRed).empty());

  // Into a wall: a spark of sizeEffect at the nose.
  MakeWall({3, 3}, {0.5f, 2});
  auto* second = Take<TitanBullet>("TitanBullet-R");
  second->Init({0, 3, 0}, Vector3::right(), 0.0f, q, 1.0f, own->gameObject()->root()->transform());
  UntilPooled(second, 60);
  std::vector<eng::Object*> fx = LiveEffects(PoolName::BulletExplosionRed);
  ASSERT_EQ(fx.size(), 1u);
  EXPECT_FLOAT_EQ(fx[0]->transform()->localScale().x, 1.0f);
}

TEST_F(ProjectileTest, CameraSlugIgnoresItsOwner) {
  PartSpy* own = MakePart({2, 0}, {0.5f, 0.5f}, "Titan");
  auto* b = Take<TitanCameraBullet>("TitanCameraBullet");
  b->Init({1.2f, 0, 0}, Vector3::right(), 5.0f, Quaternion::identity(), 20.0f, own->gameObject()->root()->transform());
  EXPECT_EQ(b->GetIgnore(), own->gameObject()->root()->transform());
  Frames(10);
  EXPECT_EQ(own->hits, 0);
}

TEST_F(ProjectileTest, TvGunFiresOnTheFirstFrameAfterItsPeriod) {
  eng::Object* gun = eng::Object::Create("TvGun");
  auto* tv = gun->AddComponent<TvGun>();
  tv->bullet = ObjectTemplate::Find("TvBullet");
  Frames(60);  // no shoot point: nothing
  EXPECT_EQ(byId->InstanceCount(tv->bullet), 0);

  eng::Object* point = eng::Object::Create("shoot", gun);
  tv->shootPoint = point;
  tv->deltaShoot = 0.0f;
  int frames = 0;
  while (byId->InstanceCount(tv->bullet) == 0 && frames < 60) {
    Frames(1);
    ++frames;
  }
  // The check comes before the clock moves on, and must see strictly more than 0.5 s.
  float acc = 0.0f;
  int expected = 1;
  for (; !(acc > 0.5f); ++expected) acc += eng::Time::deltaTime();
  EXPECT_EQ(frames, expected);
  EXPECT_FLOAT_EQ(tv->deltaShoot, 1.0f / 60.0f);
  auto bullets = Live("TvBullet");
  ASSERT_EQ(bullets.size(), 1u);
  auto* shot = bullets[0]->GetComponent<TvBullet>();
  EXPECT_FLOAT_EQ(shot->speed, 25.0f);
  EXPECT_FLOAT_EQ(shot->damage, 8.0f);
  EXPECT_NEAR(shot->transform()->right().y, 1.0f, 1e-5f);  // a quarter turn past the point
}

}  // namespace
