// Syringes in the real play scene: whom they aim at, how they home and inject, what each kind does
// to the character's parts, and what they do when the character is already changed or gone.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/characters/character_part.h"
#include "game/content/syringe_templates.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_by_id.h"
#include "game/items/syringe_core.h"
#include "game/sandbox/object_explodable.h"
#include "tests/items/item_scene_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Puts a character and a syringe into the play scene, steps frames until the syringe leaves play,
// then reads the character's parts and flags. Spawn order decides the case: with a character
// already standing, a new syringe has its target at once, while one spawned first lies about until
// a contact gives it one. The tests that go through several kinds with pooled characters clear the
// scene after each round, so that the next syringe finds only its own character.
class SyringeTest : public ItemSceneTest {
 protected:
  // Gives the character half a second to settle before anything is measured. The spawn result is
  // not checked here, so a null reaches the caller.
  static CharacterControl* Standing(float x) {
    CharacterControl* c = Spawn(PoolName::Character, {x, -2.0f, 0.0f});
    RunSeconds(0.5f);
    return c;
  }
  static int Destroyed(CharacterControl* c) {
    int n = 0;
    for (CharacterPart* p : Parts(c)) n += p->IsDestroyed() ? 1 : 0;
    return n;
  }
  // Runs until the syringe is back in its pool (at most `seconds`); true when it was.
  static bool Injects(SyringeCore* s, float seconds = 3.0f) {
    // Three seconds make 180 rounds. The check comes before the step, so a syringe already out of
    // play returns true without advancing the scene.
    for (int f = 0; f < static_cast<int>(seconds * 60.0f); ++f) {
      if (!InPlay(s)) return true;
      Frames(1);
    }
    // The loop ends on a step, so this last look catches a syringe that left play in the final
    // frame. True means only that it is gone; whether it injected has to be read from IsInjection.
    return !InPlay(s);
  }
};

// What each kind leaves on the character two and a half seconds after injecting (two ticks of the
// slow syringes).
struct EffectRow {
  PoolName id;
  // Only the text shown on failure; the real check for each kind is in the switch on id.
  const char* outcome;
};

TEST_F(SyringeTest, EachKindFliesToTheNearestCharacterAndActsOnItsParts) {
  const EffectRow rows[] = {
      {PoolName::AcidSyringe, "acid burns every part"},
      {PoolName::DeadSyringe, "every part is destroyed"},
      {PoolName::HeartSyringe, "a hurt part is whole again"},
      {PoolName::ZombieSyringe, "a zombie with doubled hit points"},
      {PoolName::SupermanSyringe, "super, with a glow that follows it"},
  };
  for (const EffectRow& row : rows) {
    const std::string name = eng::EnumName(row.id);
    CharacterControl* man = Standing(3.0f);
    ASSERT_NE(man, nullptr);
    CharacterPart* head = Part(man, "head");
    // Read before the heart row hurts the head, so it stays the whole value that healing must
    // restore and that the zombie syringe must double.
    const float fullHead = head->_hp;
    // Without this damage the heart row would pass even if the syringe did nothing, since the head
    // would be whole all along.
    if (row.id == PoolName::HeartSyringe) head->CaculateDamage(100.0f, Vector3::zero(), Vector3::zero());
    const float hp = TotalHp(man);
    auto* s = Item<SyringeCore>(row.id, {-4.0f, 2.0f, 0.0f});
    ASSERT_NE(s, nullptr) << name;
    EXPECT_TRUE(s->IsTarget) << name << ": aims at the character from the start";
    EXPECT_EQ(s->objectCore.Get(), man) << name;
    ASSERT_TRUE(Injects(s)) << name << " never reached the character";
    EXPECT_TRUE(s->IsInjection) << name;
    RunSeconds(2.5f);
    switch (row.id) {
      case PoolName::AcidSyringe:
        // The two checks together describe a slow burn: more than 100 points gone over all parts,
        // yet no single part used up.
        EXPECT_LT(TotalHp(man), hp - 100.0f) << row.outcome;
        EXPECT_EQ(Destroyed(man), 0) << "not all at once";
        break;
      case PoolName::DeadSyringe: EXPECT_EQ(Destroyed(man), static_cast<int>(Parts(man).size())) << row.outcome; break;
      case PoolName::HeartSyringe: EXPECT_FLOAT_EQ(head->_hp, fullHead) << row.outcome; break;
      case PoolName::ZombieSyringe:
        EXPECT_TRUE(man->IsZomebieSyringe) << row.outcome;
        EXPECT_FLOAT_EQ(head->_hp, fullHead * 2.0f) << row.outcome;
        break;
      case PoolName::SupermanSyringe: {
        EXPECT_TRUE(man->IsSupermanSyringe) << row.outcome;
        int auras = 0;
        // A glow belongs to this character when it follows its centre. Exactly one is expected, so
        // both a missing and a doubled glow fail.
        for (ObjectFollow* f : eng::World::Get().FindObjectsOfType<ObjectFollow>())
          if (f->target.Get() == man->GetCenter()) ++auras;
        EXPECT_EQ(auras, 1) << row.outcome;
        break;
      }
      default: break;
    }
    // A syringe picks its character as it spawns, so this row's character must be gone before the
    // next row starts.
    SpawnSystem::Get()->ClearAllObject();
    Frames(2);
  }
}

TEST_F(SyringeTest, ASyringeWithNoCharacterLiesStillUntilOneTouchesIt) {
  auto* s = Item<SyringeCore>(PoolName::AcidSyringe, {-2.0f, -3.5f, 0.0f});
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(s->IsTarget);
  RunSeconds(1.0f);
  EXPECT_TRUE(InPlay(s)) << "lying about";
  // A dynamic body with a solid collider is the resting state, unlike the trigger collider of a
  // syringe that has a target from the start.
  EXPECT_EQ(s->GetComponent<eng::Rigidbody2D>()->bodyType(), eng::RigidbodyType2D::Dynamic);
  EXPECT_FALSE(s->GetComponent<eng::Collider2D>()->isTrigger());
  // Something that is no character touches it: still lying.
  s->OnCollisionEnter2D(ContactWith(Toucher("Crate", "Object")));
  EXPECT_FALSE(s->IsTarget);
  CharacterControl* man = Standing(4.0f);
  EXPECT_FALSE(s->IsTarget) << "a character far away is not noticed";
  const float hp = TotalHp(man);
  // The handler is called directly with the collider of one leg, yet the aim must become the whole
  // character that owns the leg.
  s->OnCollisionEnter2D(ContactWith(Part(man, "leg-left-1")->GetComponent<eng::Collider2D>()));
  EXPECT_TRUE(s->IsTarget);
  EXPECT_EQ(s->objectCore.Get(), man);
  // Homing with its collider still solid, it shoves the character along before the needle gets in.
  ASSERT_TRUE(Injects(s, 8.0f));
  RunSeconds(1.0f);
  EXPECT_LT(TotalHp(man), hp) << "the acid works";
}

TEST_F(SyringeTest, ASyringeHomesAFixedShareOfTheWayEachFrameNeedleFirst) {
  CharacterControl* man = Standing(4.0f);
  auto* s = Item<SyringeCore>(PoolName::HeartSyringe, {-4.0f, 2.0f, 0.0f});
  ASSERT_TRUE(man && s);
  EXPECT_TRUE(s->GetComponent<eng::Collider2D>()->isTrigger()) << "it passes through what lies between";
  // Measured in the x-y plane. The second distance uses the character's position at that time, so
  // small shifts of the character don't distort the comparison.
  const float d0 = Vector2::Distance(At(s->gameObject()), {man->GetPosition().x, man->GetPosition().y});
  Frames(10);
  const Vector3 to = man->GetPosition();
  const float d1 = Vector2::Distance(At(s->gameObject()), {to.x, to.y});
  // A fixed share per frame leaves (1 - share)^10 of the way after ten frames, so the two bounds
  // admit shares of about 2.2 to 5 per cent. A share of 1/30, for example, leaves about 0.71.
  EXPECT_LT(d1, d0 * 0.8f);
  EXPECT_GT(d1, d0 * 0.6f) << "two per cent a frame at 2 a second";
  // The needle (its up axis) points at the character.
  const Vector3 up = s->transform()->up();
  const Vector2 dir = Vector2{to.x, to.y} - At(s->gameObject());
  // The dot product over the length of dir is the cosine of the angle between needle and target,
  // as up has length one. Above 0.95 means within about 18 degrees.
  EXPECT_GT((up.x * dir.x + up.y * dir.y) / dir.magnitude(), 0.95f);
}

TEST_F(SyringeTest, AZombieSyringeOnAZombieOrASuperCharacterOnlyShowsItsPuff) {
  for (PoolName already : {PoolName::ZombieSyringe, PoolName::SupermanSyringe}) {
    CharacterControl* man = Standing(3.0f);
    // Sets the state directly, without a syringe. The head is read only afterwards, so any change
    // made by this call is already in the baseline.
    man->SetSyringe(already, eng::Color::white(), 0.0f);
    CharacterPart* head = Part(man, "head");
    const float hp = head->_hp;
    auto* s = Item<SyringeCore>(PoolName::ZombieSyringe, {-3.0f, 2.0f, 0.0f});
    ASSERT_NE(s, nullptr);
    ASSERT_TRUE(Injects(s));
    EXPECT_FLOAT_EQ(head->_hp, hp) << "hit points not doubled again";
    // True in the first round and false in the second: a super character must not become a zombie
    // as well.
    EXPECT_EQ(man->IsZomebieSyringe, already == PoolName::ZombieSyringe);
    int puffs = 0;
    for (eng::ParticleSystem* p : eng::World::Get().FindObjectsOfType<eng::ParticleSystem>())
      if (p->gameObject()->name() == content::kSyringePuffTemplate) ++puffs;
    EXPECT_GE(puffs, 1) << "the puff still shows";
    SpawnSystem::Get()->ClearAllObject();
    Frames(2);
  }
}

TEST_F(SyringeTest, ASyringeWhoseCharacterIsRemovedMidFlightDropsInsteadOfInjectingThePooledOne) {
  CharacterControl* man = Standing(4.0f);
  auto* s = Item<SyringeCore>(PoolName::DeadSyringe, {-6.0f, 3.0f, 0.0f});
  // The aim must exist before the character is removed, or the later check that it was dropped
  // would prove nothing.
  ASSERT_TRUE(man && s && s->IsTarget);
  Frames(5);
  man->RemoveObject();
  Frames(3);
  EXPECT_FALSE(s->IsTarget);
  EXPECT_FALSE(s->IsInjection);
  EXPECT_EQ(s->GetComponent<eng::Rigidbody2D>()->bodyType(), eng::RigidbodyType2D::Dynamic) << "it falls";
  EXPECT_FALSE(s->GetComponent<eng::Collider2D>()->isTrigger());
  // The character taken again from its pool is not injected by the old aim.
  CharacterControl* again = Standing(4.0f);
  // The pool must hand back the very same object, since a stale aim could only hit the new life
  // through the old pointer.
  ASSERT_EQ(again, man);
  RunSeconds(1.0f);
  // This kind destroys every part when it injects, so a single destroyed part would already give
  // the old aim away.
  EXPECT_EQ(Destroyed(again), 0);
}

TEST_F(SyringeTest, APeopleTargetThatIsNoCharacterIsInjectedWithoutFlags) {
  // A "People" object whose core is a plain ObjectCore (a skin stand, say).
  eng::Object* stand = eng::Object::Create("Stand");
  stand->set_tag("People");
  stand->transform()->SetPosition({4.0f, -3.0f, 0.0f});
  stand->AddComponent<eng::BoxCollider2D>();
  // A plain core, not a CharacterControl, so the zombie and super kinds have no character flags to
  // set here and must still finish and leave play.
  ObjectCore* core = stand->AddComponent<ObjectCore>();
  for (PoolName id : {PoolName::ZombieSyringe, PoolName::SupermanSyringe}) {
    auto* s = Item<SyringeCore>(id, {-4.0f, 2.0f, 0.0f});
    ASSERT_NE(s, nullptr);
    s->OnCollisionEnter2D(ContactWith(stand->GetComponent<eng::Collider2D>()));
    ASSERT_EQ(s->objectCore.Get(), core);
    ASSERT_TRUE(Injects(s)) << eng::EnumName(id);
  }
}

}  // namespace
