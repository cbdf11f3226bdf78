// Materials in the real play scene: how hard each one must be hit to break, what bullets and area
// hits do, the tree's leaves, the gift box's item, and what a broken block does until it is back in
// its pool.
#include <gtest/gtest.h>

#include <string>

#include "engine/core/log.h"
#include "game/content/material_templates.h"
#include "game/items/bullet_core.h"
#include "game/items/material_core.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/item_description_data.h"
#include "game/sandbox/object_explodable.h"
#include "tests/items/item_scene_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Most tests here call the material's collision handler directly with a hand-made contact, so the
// impact speed is an exact number and not something the physics step works out. Tests that need a
// real fall or a countdown run the scene with RunSeconds instead.
class MaterialTest : public ItemSceneTest {
 protected:
  // A bullet of this damage, as the contact hands it over.
  static eng::Collider2D* Bullet(float damage) {
    // The second argument is the tag that marks the toucher as a bullet. It is parked at (9, 5),
    // away from the blocks, so that a contact comes only from the test's own calls.
    eng::Collider2D* c = Toucher("Bullet", "Bullet", {9.0f, 5.0f, 0.0f});
    // The damage lives on the projectile component. A toucher with the tag but without this
    // component is ignored, as a later test shows.
    c->gameObject()->AddComponent<GunBullet>()->damage = damage;
    return c;
  }
  // Counts what the spawn system holds as in play. The cast to int keeps comparisons such as
  // before + 1 signed.
  static int Live() { return static_cast<int>(SpawnSystem::Get()->lstObject.size()); }
};

struct BreakRow {
  PoolName id;
  float holds;   // a contact at this speed leaves it whole
  float breaks;  // and this one breaks it (0: nothing breaks it)
};

// Each row brackets a threshold from both sides on one block: glass holds at exactly 4.0 and
// breaks at 4.01, so the limit itself does not break it. Rows with a wider gap, such as 10.0 and
// 10.5, pin the limit less tightly.
TEST_F(MaterialTest, EachMaterialBreaksOnlyAboveItsOwnContactSpeed) {
  const BreakRow rows[] = {
      {PoolName::Glass, 4.0f, 4.01f},    {PoolName::Wood, 10.0f, 10.01f}, {PoolName::BrickCube, 10.0f, 10.5f},
      {PoolName::Chair, 10.0f, 10.5f},   {PoolName::Grasses, 10.0f, 10.5f}, {PoolName::WheelWden, 10.0f, 10.5f},
      {PoolName::Steel, 30.0f, 30.01f},  {PoolName::IronBlock, 30.0f, 31.0f}, {PoolName::Ton, 500.0f, 0.0f},
  };
  eng::Collider2D* wall = Toucher("Wall");
  for (const BreakRow& r : rows) {
    const std::string name = eng::EnumName(r.id);
    auto* m = Item<MaterialCore>(r.id, {-4.0f, 2.0f, 0.0f}, true);
    ASSERT_NE(m, nullptr) << name;
    // The holding contact comes along x and the breaking one straight down with a negative y, so
    // the pair also shows that the size of the velocity counts, not its direction or sign.
    m->OnCollisionEnter2D(ContactWith(wall, nullptr, {r.holds, 0.0f}));
    EXPECT_FALSE(m->IsBroken()) << name << " at " << r.holds;
    if (r.breaks > 0.0f) {
      m->OnCollisionEnter2D(ContactWith(wall, nullptr, {0.0f, -r.breaks}));
      EXPECT_TRUE(m->IsBroken()) << name << " at " << r.breaks;
      // Breaking hides the block by switching its renderer off. The object itself stays in play
      // until its countdown ends, so an activeSelf check would not tell a broken block from a
      // whole one.
      EXPECT_FALSE(m->GetComponent<eng::SpriteRenderer>()->enabled()) << name << ": the whole block is gone from view";
    } else {
      // The row with breaks at 0 has no breaking speed to try, so it gets an area hit of 300 from
      // half a unit away, ten times what breaks a wooden block further down.
      GameEvent::OnAOEDamageMethod(m->GetPosition() + Vector3{0.5f, 0, 0}, 5.0f, 300.0f, ParticleType::Fire);
      EXPECT_FALSE(m->IsBroken()) << name << " never breaks";
    }
    // Empties the scene after each row, so the next block does not meet pieces or a countdown left
    // by this one.
    SpawnSystem::Get()->ClearAllObject();
  }
}

// Here the speed comes from a real fall. All three start at the same height, so they land about
// equally fast: above glass's limit of 4, but not above wood's 10 or steel's 30.
TEST_F(MaterialTest, GlassDroppedOnTheFloorShattersWhereWoodAndSteelLand) {
  auto* glass = Item<MaterialCore>(PoolName::Glass, {-4.0f, -1.5f, 0.0f});
  auto* wood = Item<MaterialCore>(PoolName::Wood, {0.0f, -1.5f, 0.0f});
  auto* steel = Item<MaterialCore>(PoolName::Steel, {4.0f, -1.5f, 0.0f});
  ASSERT_TRUE(glass && wood && steel);
  RunSeconds(1.5f);
  EXPECT_TRUE(glass->IsBroken());
  EXPECT_FALSE(wood->IsBroken());
  EXPECT_FALSE(steel->IsBroken());
  // The glass's pieces lie about where it fell.
  auto* pieces = glass->GetComponent<ObjectExplodable>();
  // Also guards the loop below, which would pass without checking anything if the list of
  // fragments were empty.
  ASSERT_GT(pieces->fragments.size(), 2u);
  for (const auto& f : pieces->fragments) {
    ASSERT_TRUE(f && f->activeSelf());
    EXPECT_LT(std::fabs(f->transform()->position().x - (-4.0f)), 4.0f);
  }
}

TEST_F(MaterialTest, ABlockThatBreaksInFlightStaysWhereItBroke) {
  auto* wood = Item<MaterialCore>(PoolName::Wood, {0.0f, 2.0f, 0.0f});
  ASSERT_NE(wood, nullptr);
  auto* body = wood->GetComponent<eng::Rigidbody2D>();
  // Fast enough to expose a body that keeps moving: at 40 units a second sideways it would be
  // about 20 units away after the half second below.
  body->set_velocity({40.0f, -25.0f});
  GameEvent::OnAOEDamageMethod(wood->GetPosition() + Vector3{1.0f, 0, 0}, 5.0f, 30.0f, ParticleType::None);
  ASSERT_TRUE(wood->IsBroken());
  // Taken straight after the hit, before any frame runs, so that movement after the break shows up
  // in the comparison.
  const Vector3 broke = wood->GetPosition();
  RunSeconds(0.5f);
  EXPECT_LT((wood->GetPosition() - broke).magnitude(), 0.01f) << "the hidden block flew on";
}

TEST_F(MaterialTest, BulletsBreakABlockOnceTheyHaveDoneMoreThanTenTimesItsThreshold) {
  auto* crate = Item<MaterialCore>(PoolName::Wood, {-4.0f, 2.0f, 0.0f}, true);
  ASSERT_NE(crate, nullptr);
  // Wood's contact limit is 10, so bullets must add up to more than 100. Four hits of 25 make
  // exactly 100 and leave it whole; the fifth makes 125 and breaks it.
  eng::Collider2D* bullet = Bullet(25.0f);
  for (int hit = 1; hit <= 4; ++hit) {
    // The contact speed of 80 is far above wood's limit of 10, so the crate would break on the
    // first hit if a bullet were also judged by its speed.
    crate->OnCollisionEnter2D(ContactWith(bullet, nullptr, {80.0f, 0.0f}));
    EXPECT_FALSE(crate->IsBroken()) << "hit " << hit << ": a bullet counts as damage, not as speed";
  }
  crate->OnCollisionEnter2D(ContactWith(bullet, nullptr, {80.0f, 0.0f}));
  EXPECT_TRUE(crate->IsBroken()) << "the fifth";

  // The sum starts again in a new life.
  crate->RemoveObject();
  auto* again = Item<MaterialCore>(PoolName::Wood, {-4.0f, 2.0f, 0.0f}, true);
  // The pool must hand back the same object; with a different crate, the check that the damage sum
  // was cleared would prove nothing.
  ASSERT_EQ(again, crate);
  // Four hits reach 100 again. Had the 125 from the first life been kept, the first of these hits
  // would already break the crate.
  for (int hit = 1; hit <= 4; ++hit) again->OnCollisionEnter2D(ContactWith(bullet, nullptr));
  EXPECT_FALSE(again->IsBroken());
}

TEST_F(MaterialTest, ABulletTaggedRootWithoutAProjectileIsLoggedAndIgnored) {
  auto* crate = Item<MaterialCore>(PoolName::Wood, {-4.0f, 2.0f, 0.0f}, true);
  eng::Collider2D* fake = Toucher("Fake", "Bullet");
  // Must exist before the contacts below, since it has to be listening when the message is
  // written.
  eng::LogCapture log;
  // A speed of 90 would break wood as an ordinary contact, so this also shows that a tagged
  // toucher without a projectile does not fall back to the speed rule.
  for (int i = 0; i < 20; ++i) crate->OnCollisionEnter2D(ContactWith(fake, nullptr, {90.0f, 0.0f}));
  EXPECT_FALSE(crate->IsBroken());
  EXPECT_TRUE(log.Contains("[MaterialCore] Bullet Fake khong co script"));
}

TEST_F(MaterialTest, AnAreaHitBreaksABlockAndABrokenBlockComesBackWholeInItsNextLife) {
  auto* crate = Item<MaterialCore>(PoolName::BrickCube, {-4.0f, -4.2f, 0.0f});
  ASSERT_NE(crate, nullptr);
  // Lets the crate settle on the floor first, so the blast position is worked out from where it
  // rests.
  RunSeconds(0.2f);
  GameEvent::OnAOEDamageMethod(crate->GetPosition() + Vector3{1.0f, 0, 0}, 5.0f, 30.0f, ParticleType::None);
  ASSERT_TRUE(crate->IsBroken());
  auto* pieces = crate->GetComponent<ObjectExplodable>();
  // Just past the 3 seconds after which the pieces are switched off. The crate goes back to its
  // pool at about 4 seconds, so at 3.1 it must still be in play and at 4.1 it must be gone.
  RunSeconds(3.1f);
  for (const auto& f : pieces->fragments) EXPECT_FALSE(f->activeSelf()) << "parked after 3 s";
  EXPECT_TRUE(InPlay(crate));
  RunSeconds(1.0f);
  EXPECT_FALSE(InPlay(crate)) << "back in its pool a second later";
}

TEST_F(MaterialTest, ABlockClearedWhileBrokenAndTakenAgainIsNotTakenAwayByTheOldCountdown) {
  auto* crate = Item<MaterialCore>(PoolName::Wood, {-4.0f, -4.2f, 0.0f});
  ASSERT_NE(crate, nullptr);
  // Breaks the crate directly, without a hit, which starts the countdown of about 4 seconds to its
  // return.
  crate->ObjectExplodable();
  RunSeconds(1.0f);
  // Sends the crate back to its pool one second into that countdown, with about three seconds
  // still to run.
  SpawnSystem::Get()->ClearAllObject();
  auto* again = Item<MaterialCore>(PoolName::Wood, {2.0f, -4.2f, 0.0f});
  ASSERT_EQ(again, crate);
  // Ends 4.5 seconds after the break, beyond the moment the first life's countdown would have
  // removed the crate. A countdown that survived the clear would take the new crate away here.
  RunSeconds(3.5f);
  EXPECT_TRUE(InPlay(again)) << "the new life goes on";
  EXPECT_FALSE(again->IsBroken());
  EXPECT_TRUE(again->GetComponent<eng::SpriteRenderer>()->enabled());
  for (const auto& f : again->GetComponent<ObjectExplodable>()->fragments) EXPECT_FALSE(f->activeSelf());
}

// ---- the trees ----

int LooseLeaves(const TreeMaterial* tree) {
  // A leaf on its branch is held by a body that is not Dynamic and falls once it becomes Dynamic,
  // so the body type tells the two apart without running physics.
  int n = 0;
  for (const auto& l : tree->Leafs)
    if (l->GetComponent<eng::Rigidbody2D>()->bodyType() == eng::RigidbodyType2D::Dynamic) ++n;
  return n;
}

TEST_F(MaterialTest, AHardKnockShedsLeavesAndATreeWithTooFewLeftBreaks) {
  auto* tree = Item<TreeMaterial>(PoolName::Tree, {-4.0f, 1.0f, 0.0f}, true);
  ASSERT_NE(tree, nullptr);
  // The counts below start from this: the knock at 12 leaves 4, the one at 21 leaves 0, and only a
  // knock that finds too few leaves breaks the tree.
  ASSERT_EQ(tree->NumberLeafs, 6);
  eng::Collider2D* wall = Toucher("Wall");
  tree->OnCollisionEnter2D(ContactWith(wall, nullptr, {12.0f, 0.0f}));
  EXPECT_FALSE(tree->IsBroken());
  EXPECT_EQ(tree->NumberLeafs, 4) << "two leaves counted off at 12";
  // NumberLeafs and the leaves really hanging can differ. Two random picks may land on the same
  // leaf, so the counter drops by two while only one leaf comes loose.
  EXPECT_GE(LooseLeaves(tree), 1);
  EXPECT_LE(LooseLeaves(tree), 2) << "random leaves, repeats allowed";
  tree->OnCollisionEnter2D(ContactWith(wall, nullptr, {21.0f, 0.0f}));  // four more
  EXPECT_EQ(tree->NumberLeafs, 0);
  // Taking exactly the last four leaves does not break the tree; it takes a further knock with
  // none left to give.
  EXPECT_FALSE(tree->IsBroken());
  tree->OnCollisionEnter2D(ContactWith(wall, nullptr, {10.5f, 0.0f}));
  EXPECT_TRUE(tree->IsBroken()) << "fewer leaves than the knock takes";
  EXPECT_EQ(LooseLeaves(tree), 6) << "every leaf falls when it breaks";

  // Taken again: every leaf back on its branch, held.
  tree->RemoveObject();
  auto* again = Item<TreeMaterial>(PoolName::Tree, {2.0f, 1.0f, 0.0f}, true);
  ASSERT_EQ(again, tree);
  EXPECT_EQ(again->NumberLeafs, 6);
  EXPECT_EQ(LooseLeaves(again), 0);
  // Compares local positions, because the tree now stands at a different place and world positions
  // would differ even with every leaf back in its spot.
  for (size_t i = 0; i < again->Leafs.size(); ++i)
    EXPECT_NEAR(Vector3::Distance(again->Leafs[i]->transform()->localPosition(), again->LeafPositions[i]), 0.0f, 1e-4f);
}

TEST_F(MaterialTest, ABulletNearALeafKnocksItOffWithoutCountingTowardBreaking) {
  auto* tree = Item<TreeMaterial>(PoolName::Tree, {-4.0f, 1.0f, 0.0f}, true);
  ASSERT_NE(tree, nullptr);
  eng::Collider2D* bullet = Bullet(500.0f);
  eng::Object* leaf = tree->Leafs[2].Get();
  // An offset of (0.4, 0.3) puts the bullet half a unit from the leaf, close enough to count as a
  // hit on the leaves and not on the trunk.
  bullet->transform()->SetPosition(leaf->transform()->position() + Vector3{0.4f, 0.3f, 0.0f});
  tree->OnCollisionEnter2D(ContactWith(bullet));
  EXPECT_FALSE(tree->IsBroken());
  EXPECT_EQ(tree->totalDamageCommision, 0.0f);
  EXPECT_EQ(LooseLeaves(tree), 1);
  // Far from every leaf (the trunk's foot) a bullet of 500 counts fully.
  bullet->transform()->SetPosition(tree->transform()->position() + Vector3{0.0f, -1.2f, 0.0f});
  tree->OnCollisionEnter2D(ContactWith(bullet));
  EXPECT_TRUE(tree->IsBroken());
}

// ---- the gift box ----

TEST_F(MaterialTest, AGiftBoxReleasesExactlyOneItemHoweverOftenItIsHit) {
  // A catalogue of what the gift may be: a gun, a crate, and entries of other kinds it never gives.
  ItemDescriptionData catalogue;
  catalogue.itemDescriptions = {{"", PoolName::Pistol, WeaponType::Gun},
                                {"", PoolName::Wood, WeaponType::Material},
                                {"", PoolName::Character, WeaponType::None},
                                {"", PoolName::Grenade, WeaponType::Explosives}};
  // GameManager holds a plain pointer to its catalogue, so the shipped one is kept here and put
  // back at the end of the test.
  ItemDescriptionData* shipped = GameManager::Get()->DataItem;
  GameManager::Get()->DataItem = &catalogue;
  auto* box = Item<MaterialCore>(PoolName::ChristmasBox, {-4.0f, -4.2f, 0.0f});
  ASSERT_NE(box, nullptr);
  // Taken with the box already in play. A broken box stays in the list until its countdown ends,
  // so one released item gives exactly before + 1.
  const int before = Live();
  // One hit of 40 is enough to break the box. The two that follow, and the contact after them,
  // reach a broken box and must not release a second item.
  for (int i = 0; i < 3; ++i) GameEvent::OnAOEDamageMethod(box->GetPosition() + Vector3{1.0f, 0, 0}, 5.0f, 40.0f, ParticleType::None);
  box->OnCollisionEnter2D(ContactWith(Toucher(), nullptr, {50.0f, 0.0f}));
  EXPECT_TRUE(box->IsBroken());
  ASSERT_EQ(Live(), before + 1) << "one new object in play";
  // A new spawn is added at the end of the list, so the last entry is the item the box released.
  eng::Object* item = SpawnSystem::Get()->lstObject.back().Get();
  ASSERT_NE(item, nullptr);
  EXPECT_NEAR(Vector2::Distance(At(item), At(box->gameObject())), 0.0f, 0.6f) << "where the box was";
  const PoolName given = item->GetComponent<ObjectCore>()->Id;
  EXPECT_TRUE(given == PoolName::Pistol || given == PoolName::Wood) << eng::EnumName(given);
  GameManager::Get()->DataItem = shipped;
}

}  // namespace
