// The contact router of a body part: every tag route with its thresholds, pushes and the area-hit
// branch, checked through a sink that records what it is told.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/utility_collision.h"
#include "game/sandbox/utility_core.h"
#include "game/sandbox/utility_damage.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// %g drops trailing zeros, so 12.5f prints as 12.5 and 10.0f as 10. Expected lines have to be
// typed in that form, since logs are compared as text.
std::string Num(float v) {
  if (std::fabs(v) < 1e-5f) v = 0.0f;  // rotation round-off and -0 print as 0
  char b[32];
  std::snprintf(b, sizeof b, "%g", static_cast<double>(v) + 0.0);
  return b;
}
// z is left out of the text, so a wrong z in a direction or position does not show in a log.
std::string V(Vector3 v) { return "(" + Num(v.x) + "," + Num(v.y) + ")"; }

// Writes every call as one line, so a case lists exactly what the part was told.
class SinkSpy : public UtilityDamage {
 public:
  // Lines stand in call order and pile up over several contacts. Tests that make more than one
  // contact clear it in between, because a comparison covers order as well as content.
  std::vector<std::string> log;
  void AddForce(Vector3 d, float s, float m) override { log.push_back("force " + V(d) + " x" + Num(s) + " max" + Num(m)); }
  void AddParticle(ParticleType t, float fps) override {
    log.push_back("particle " + std::string(eng::EnumName(t)) + " " + Num(fps));
  }
  // The closing "f" field marks this overload. The one without a force prints no such field, so a
  // log line also tells which of the two the router chose.
  void CaculateDamage(float dmg, Vector3 dir, Vector3 pos, float force) override {
    log.push_back("damage " + Num(dmg) + " " + V(dir) + " at " + V(pos) + " f" + Num(force));
  }
  void CaculateDamage(float dmg, Vector3 dir, Vector3 pos) override {
    log.push_back("damage " + Num(dmg) + " " + V(dir) + " at " + V(pos));
  }
  void CaculateEffect(Vector3 dir) override { log.push_back("effect " + V(dir)); }
};

// The item families' sides of the router, as the tests set them up.
class FakeMelee : public eng::Component, public MeleeSource {
 public:
  ParticleType particle = ParticleType::None;
  float damage = 0.0f;
  ParticleType MeleeParticle() const override { return particle; }
  float MeleeDamage() const override { return damage; }
};
// Gives fixed answers, damage 25 and direction up, which TitanBladeOverlap expects to find again
// in the sink's log.
class FakeBlade : public eng::Component, public TitanBladeSource {
 public:
  float BladeDamage() const override { return 25.0f; }
  eng::Vector2 GetDirection() const override { return {0.0f, 1.0f}; }
};
class FakeTrap : public eng::Component, public ClampingTrap {
 public:
  std::vector<eng::Object*> parts;  // the parts it was used on
  // The part is stored before the size is tested: the first call sees size 1 and answers Closed,
  // later calls answer AlreadyUsing. A refused part is therefore in the list too.
  Result UseTrap(eng::Object* part) override {
    parts.push_back(part);
    return parts.size() > 1 ? Result::AlreadyUsing : Result::Closed;
  }
};
// Tells the router which weapon is in hand and whether a merge is under way. Those two fields are
// what the overlap test varies; the rest is constant or empty.
class FakeHolder : public eng::Component, public HeldWeaponSource {
 public:
  bool merging = false;
  eng::Object* held = nullptr;
  bool IsWeaponReady() const override { return true; }
  bool IsWeaponMerging() const override { return merging; }
  eng::Object* WeaponSelected() const override { return held; }
  void OnAimWeapon(float) override {}
  void OnHeldWeaponRemoved(eng::Object*) override {}
};

// Records the infection colour without calling the base, so a recorded infection leaves
// IsZomebieSyringe as it was. A test that needs the victim turned has to set the flag itself.
class CharacterSpy : public UtilityCore {
 public:
  std::vector<eng::Color> infections;
  void OnZombieSyringe(eng::Color c) override { infections.push_back(c); }
};

// Builds a character root with one part, the arm, which carries both the router and the sink spy.
// Tests call the router's collision and trigger entry points directly with hand-made contacts and
// then compare the sink's log.
class UtilityCollisionTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    hero = MakeCharacter("Hero");
    arm = eng::Object::Create("arm", hero->gameObject());
    arm->set_tag("People");
    // Differs from the contact point (1, 2) used by Hit, so a logged position shows whether the
    // router took the contact or the part itself.
    arm->transform()->SetPosition({3, 4, 0});
    sink = arm->AddComponent<SinkSpy>();
    router = arm->AddComponent<UtilityCollision>();
    // Area damage leaves the router as a global event and not as a sink call. Writing it into the
    // same log keeps its place relative to the push and particle lines.
    GameEvent::OnAOEDamage.Add(nullptr, "spy", [this](Vector3 c, float r, float d, ParticleType t) {
      sink->log.push_back("area " + V(c) + " r" + Num(r) + " " + Num(d) + " " + std::string(eng::EnumName(t)));
    });
    Frames(1);
  }


  static CharacterSpy* MakeCharacter(const char* name) {
    eng::Object* root = eng::Object::Create(name);
    root->set_tag("People");
    return root->AddComponent<CharacterSpy>();
  }

  // With a parent the new object becomes a child of it, as for another character's arm, the jaw of
  // a trap or the blade of a held weapon.
  static eng::Object* Other(const char* tag, eng::Object* parent = nullptr) {
    eng::Object* o = eng::Object::Create(std::string("other-") + tag, parent);
    o->set_tag(tag);
    return o;
  }

  // A contact with the other object at relative velocity (speed, 0), first point (1, 2).
  void Hit(eng::Object* other, float speed) {
    eng::Collision2D c;
    c.gameObject = other;
    c.relativeVelocity = {speed, 0.0f};
    c.contactCount = 1;
    c.contacts[0].point = {1.0f, 2.0f};
    router->OnCollisionEnter2D(c);
  }

  CharacterSpy* hero = nullptr;
  eng::Object* arm = nullptr;
  SinkSpy* sink = nullptr;
  UtilityCollision* router = nullptr;
  // Makes o a melee item with these values.
  static void Melee(eng::Object* o, ParticleType particle, float damage) {
    auto* m = o->AddComponent<FakeMelee>();
    m->particle = particle;
    m->damage = damage;
  }
};

using Log = std::vector<std::string>;

// One row: an object with this tag meets the arm at this speed. The expected list is the whole
// log, so an empty one means the sink was told nothing.
struct ContactCase {
  const char* name;
  const char* tag;
  float speed;
  bool walking;
  Log expected;
};

// Melee is silent at 9.9 and hurts from 10, with the speed as damage up to 100: speed 150 logs
// damage 100 but still f150. Object is silent at 15 and hurts at 20. A dart does not use the
// speed: at 3 it deals the 7 of its melee component.
TEST_F(UtilityCollisionTest, ContactRoutesByTagAndSpeed) {
  const std::vector<ContactCase> cases = {
      {"melee below 10 does nothing", "Melee", 9.9f, false, {}},
      {"melee at 10 hurts", "Melee", 10.0f, false,
       {"force (1,0) x12.5 max10", "damage 10 (1,0) at (1,2) f10", "effect (1,0)"}},
      {"melee damage stops at 100", "Melee", 150.0f, false,
       {"force (1,0) x12.5 max10", "damage 100 (1,0) at (1,2) f150", "effect (1,0)"}},
      {"object at 15 does nothing", "Object", 15.0f, false, {}},
      {"object at 20 hurts, effect reversed", "Object", 20.0f, false,
       {"damage 20 (1,0) at (1,2) f20", "effect (-1,0)"}},
      {"object while walking does nothing", "Object", 40.0f, true, {}},
      {"object at 150 deals 100", "Object", 150.0f, false, {"damage 100 (1,0) at (1,2) f150", "effect (-1,0)"}},
      {"dart deals its melee damage", "Melee-Dart", 3.0f, false,
       {"force (1,0) x12.5 max10", "damage 7 (-1,0) at (1,2)", "effect (-1,0)"}},
      {"unknown tag does nothing", "Weapon", 50.0f, false, {}},
      {"untagged does nothing", "Untagged", 50.0f, false, {}},
  };
  for (const ContactCase& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Object* other = Other(c.tag);
    // All rows get the same component with damage 7, yet just the dart row logs a 7. The tag picks
    // the route, and the Melee and Object routes take their damage from the speed.
    Melee(other, ParticleType::None, 7.0f);
    // Written in each round because the hero is shared: the walking row would otherwise silence
    // the Object row after it.
    hero->IsMovement = c.walking;
    sink->log.clear();
    Hit(other, c.speed);
    EXPECT_EQ(sink->log, c.expected);
  }
}

TEST_F(UtilityCollisionTest, MeleeParticleGoesFirstAndMissingComponentsRouteToNothing) {
  eng::Object* axe = Other("Melee");
  Melee(axe, ParticleType::Fire, 12.0f);
  Hit(axe, 30.0f);
  ASSERT_FALSE(sink->log.empty());
  // The rate is the 12 of the melee component, not the contact speed of 30.
  EXPECT_EQ(sink->log.front(), "particle Fire 12");

  // A "Melee" or "Melee-Dart" without a melee core, a "Bullet" without a projectile class.
  sink->log.clear();
  // Speed 50 is far above the Melee threshold of 10, so the silence comes from the absent
  // component and not from a slow contact.
  Hit(Other("Melee"), 50.0f);
  Hit(Other("Melee-Dart"), 50.0f);
  Hit(Other("Bullet"), 50.0f);
  Hit(Other("Arrow"), 50.0f);
  EXPECT_TRUE(sink->log.empty());
}

// Direction, size, type and particle are set on the bullet, while speed becomes the relative
// velocity of the contact.
struct BulletCase {
  const char* name;
  Vector3 direction;
  float sizeEffect;
  float speed;
  DamageType type;
  ParticleType particle;
  Log expected;
};

// The push vector is direction times size times speed, and its factor is 35 or 10 times size. Row
// one: 1 x 2 x 0.2 = 0.4 with 35 x 2 = 70. Row two: 1 x 2 x 5 = 10 with 10 x 2 = 20. Damage and
// effect get direction times size without the speed, hence (2,0) in both rows.
TEST_F(UtilityCollisionTest, BulletPushDamageAndAreaHit) {
  const std::vector<BulletCase> cases = {
      {"slow bullet pushed x35 size", {1, 0, 0}, 2.0f, 0.2f, DamageType::Damage, ParticleType::None,
       {"force (0.4,0) x70 max10", "damage 15 (2,0) at (1,2) f0.2", "effect (2,0)"}},
      {"fast bullet pushed x10 size", {1, 0, 0}, 2.0f, 5.0f, DamageType::Damage, ParticleType::None,
       {"force (10,0) x20 max10", "damage 15 (2,0) at (1,2) f5", "effect (2,0)"}},
      {"particle handed over at the damage rate", {0, 1, 0}, 1.0f, 1.0f, DamageType::Damage, ParticleType::Ice,
       {"force (0,1) x10 max10", "particle Ice 15", "damage 15 (0,1) at (1,2) f1", "effect (0,1)"}},
      {"area damage raises one hit and hurts nothing directly", {1, 0, 0}, 1.0f, 1.0f, DamageType::AreaDamage,
       ParticleType::Fire, {"force (1,0) x10 max10", "particle Fire 15", "area (1,2) r2 15 None"}},
  };
  for (const BulletCase& c : cases) {
    SCOPED_TRACE(c.name);
    eng::Object* o = Other("Bullet");
    auto* b = o->AddComponent<GunBullet>();
    b->direction = c.direction;
    b->sizeEffect = c.sizeEffect;
    b->damage = 15.0f;
    b->damageType = c.type;
    b->particleType = c.particle;
    sink->log.clear();
    Hit(o, c.speed);
    EXPECT_EQ(sink->log, c.expected);
  }
}

TEST_F(UtilityCollisionTest, OwnersProjectilesPassThrough) {
  eng::Object* o = Other("Bullet");
  auto* b = o->AddComponent<TitanCameraBullet>();
  // The shot belongs to the character whose arm holds the router, so the contact must leave no
  // trace, not even a push.
  b->mine = hero->gameObject();
  b->damage = 10.0f;
  Hit(o, 3.0f);
  EXPECT_TRUE(sink->log.empty());
  // Read from a projectile that has already gone back to its pool (inactive) all the same.
  b->mine = nullptr;
  o->SetActive(false);
  Hit(o, 3.0f);
  EXPECT_EQ(sink->log.size(), 3u);

  // Trigger projectiles: the owner's body is passed through; others are pushed against the
  // direction at the nose, at speed 5.
  eng::Object* slug = Other("Bullet");
  slug->transform()->SetPosition({5, 5, 0});
  auto* t = slug->AddComponent<TitanBullet>();
  eng::Object* nose = eng::Object::Create("contact", slug);
  // Half a unit ahead of a slug at (5, 5) puts the nose at (5.5, 5). The slug's own position in
  // the damage line would show that the nose was ignored.
  nose->transform()->SetLocalPosition({0.5f, 0, 0});
  t->contact = nose;
  t->direction = {1, 0, 0};
  t->damage = 20.0f;
  t->mine = hero->gameObject();
  auto* trigger = slug->AddComponent<eng::BoxCollider2D>();
  sink->log.clear();
  router->OnTriggerEnter2D(trigger);
  EXPECT_TRUE(sink->log.empty());
  // Slug and collider stay the same, so clearing the owner is the sole reason the next overlap
  // counts.
  t->mine = nullptr;
  router->OnTriggerEnter2D(trigger);
  // A trigger callback brings just a collider, without contact point or relative velocity. The
  // direction (1,0) is reversed and multiplied by the fixed speed 5, which gives the push (-5,0).
  EXPECT_EQ(sink->log, (Log{"force (-5,0) x10 max10", "damage 20 (-1,0) at (5.5,5) f5", "effect (-1,0)"}));
}

TEST_F(UtilityCollisionTest, TrapsCloseOnceForNinetyNine) {
  eng::Object* trap = Other("Trap");
  auto* machine = trap->AddComponent<FakeTrap>();
  // The jaw is what touches the arm, but the trap component sits on its parent, so the router has
  // to look upwards from the object it hit.
  eng::Object* jaw = Other("Trap", trap);
  Hit(jaw, 1.0f);
  EXPECT_EQ(machine->parts, (std::vector<eng::Object*>{arm}));
  // The contact velocity points along (1,0) and the damage runs against it. There is no "f" field,
  // so this route uses the overload without a force.
  EXPECT_EQ(sink->log, (Log{"damage 99 (-1,0) at (1,2)", "effect (-1,0)"}));
  sink->log.clear();
  Hit(jaw, 1.0f);  // already closed
  // The fake's second answer is AlreadyUsing, and with that the part takes no further damage.
  EXPECT_TRUE(sink->log.empty());
  // A "Trap" piece whose root is not a trap does nothing.
  Hit(Other("Trap", Other("Object")), 1.0f);
  EXPECT_TRUE(sink->log.empty());
}

TEST_F(UtilityCollisionTest, ZombiesInfectTheHealthyAndSpareEachOther) {
  CharacterSpy* other = MakeCharacter("Other");
  // Tagged Melee and given a melee component, so one contact can show both the infection and the
  // normal tag route.
  eng::Object* otherArm = Other("Melee", other->gameObject());
  Melee(otherArm, ParticleType::None, 0.0f);
  hero->IsZomebieSyringe = true;

  // The infected hero owns the router, and the infection passes to the character whose arm touched
  // it.
  Hit(otherArm, 50.0f);
  ASSERT_EQ(other->infections.size(), 1u);
  EXPECT_EQ(other->infections[0], eng::Color(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(sink->log.size(), 3u);  // then routed by its tag

  // Set by hand, since the spy's hook just records the colour.
  other->IsZomebieSyringe = true;
  sink->log.clear();
  Hit(otherArm, 50.0f);
  EXPECT_EQ(other->infections.size(), 1u);
  // The same contact logged three lines a moment ago, so between two infected characters it ends
  // before the tag route.
  EXPECT_TRUE(sink->log.empty());
}

TEST_F(UtilityCollisionTest, MeleeOverlapSkipsTheHeldWeaponAndMerging) {
  eng::Object* held = Other("Melee");
  // The collider goes on a child of the held weapon, so the exclusion has to cover the weapon's
  // whole hierarchy and not just the object the holder names.
  eng::Object* blade = Other("Melee", held);
  blade->transform()->SetEulerAngles({0, 0, 90});
  auto* holder = hero->gameObject()->AddComponent<FakeHolder>();
  holder->held = held;
  auto* heldCol = blade->AddComponent<eng::BoxCollider2D>();
  router->OnTriggerEnter2D(heldCol);
  EXPECT_TRUE(sink->log.empty());

  // Has the tag but no melee component. A collision contact would do nothing with it, while the
  // overlap route still hurts, with a fixed damage of 5.
  eng::Object* strange = Other("Melee");
  strange->transform()->SetEulerAngles({0, 0, 90});
  auto* col = strange->AddComponent<eng::BoxCollider2D>();
  // This weapon is not the one in hand, so the merge alone must block it.
  holder->merging = true;
  router->OnTriggerEnter2D(col);
  EXPECT_TRUE(sink->log.empty());

  holder->merging = false;
  router->OnTriggerEnter2D(col);
  // World down in the blade's axes (turned 90): (-1, 0). Damage 5 at the part's own position.
  EXPECT_EQ(sink->log, (Log{"force (-1,0) x12.5 max10", "damage 5 (-1,0) at (3,4) f5", "effect (-1,0)"}));

  // Titans hold no weapon: without a holder nothing is excluded.
  eng::Object::DestroyImmediate(holder);
  sink->log.clear();
  router->OnTriggerEnter2D(heldCol);
  // The collider that was ignored at the start now logs a full hit, which shows that the holder
  // was what excluded it.
  EXPECT_EQ(sink->log.size(), 3u);
}

TEST_F(UtilityCollisionTest, TitanBladeOverlap) {
  eng::Object* blade = Other("Melee-Titan");
  auto* col = blade->AddComponent<eng::BoxCollider2D>();
  router->OnTriggerEnter2D(col);
  EXPECT_TRUE(sink->log.empty());  // no blade component: nothing
  blade->AddComponent<FakeBlade>();
  router->OnTriggerEnter2D(col);
  // Damage and direction are FakeBlade's. The position is the arm's own and the force is 5, as in
  // the melee overlap, because a trigger supplies neither.
  EXPECT_EQ(sink->log, (Log{"force (0,1) x12.5 max10", "damage 25 (0,1) at (3,4) f5", "effect (0,1)"}));
}

TEST_F(UtilityCollisionTest, StayDamageAndBeams) {
  eng::Collision2D c;
  c.gameObject = Other("Melee");
  c.relativeVelocity = {0.0f, -4.0f};
  c.contactCount = 1;
  c.contacts[0].point = {1.0f, 2.0f};
  // Staying contact deals a tenth of the given damage, so 30 becomes 3. Velocity (0,-4) is reduced
  // to the unit direction (0,-1), while effect and push go the opposite way. The push comes last
  // and at x2.5, against x12.5 first for a Melee collision.
  router->AddDamageStay(c, 30.0f);
  EXPECT_EQ(sink->log, (Log{"damage 3 (0,-1) at (1,2)", "effect (0,1)", "force (0,1) x2.5 max10"}));

  sink->log.clear();
  // The push is 0.1 x 2 = 0.2 long and gets the factor 35. Damage and effect keep the unscaled
  // (0.1,0), and the Fire passed in leaves no particle line on this direct route.
  router->BulletLineHandle(8.0f, {0.1f, 0, 0}, {6, 7}, 2.0f, DamageType::Damage, ParticleType::Fire);
  EXPECT_EQ(sink->log, (Log{"force (0.2,0) x35 max10", "damage 8 (0.1,0) at (6,7) f2", "effect (0.1,0)"}));

  sink->log.clear();
  // A push of length 2 gets the factor 10. The particle travels inside the area event here,
  // whereas the event from a bullet contact carries None.
  router->BulletLineHandle(8.0f, {1, 0, 0}, {6, 7}, 2.0f, DamageType::AreaDamage, ParticleType::Lighting);
  EXPECT_EQ(sink->log, (Log{"force (2,0) x10 max10", "area (6,7) r2 8 Lighting"}));

  // The length of (0,-4) is 4; the length of 300 below is cut to the limit of 100.
  EXPECT_FLOAT_EQ(router->CaculateDamageFromCollision(c), 4.0f);
  c.relativeVelocity = {300.0f, 0.0f};
  EXPECT_FLOAT_EQ(router->CaculateDamageFromCollision(c), 100.0f);
}

TEST_F(UtilityCollisionTest, StillContactHasNoDirection) {
  eng::Object* axe = Other("Object");
  eng::Collision2D c;
  c.gameObject = axe;
  c.contactCount = 0;  // no point either: the part's own position stands in
  router->AddDamageStay(c, 10.0f);
  // A zero velocity has no unit vector, and the expected (0,0) shows that the router yields zero
  // and not NaN. Damage is still a tenth, 10 to 1.
  EXPECT_EQ(sink->log, (Log{"damage 1 (0,0) at (3,4)", "effect (0,0)", "force (0,0) x2.5 max10"}));
}

}  // namespace
