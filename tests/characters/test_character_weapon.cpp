// The held weapon: taking an item, holding it, aiming at the nearest character, bursts and melee
// walking, and letting go (also of items that went back to their pools by another route).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/characters/character_movement.h"
#include "game/characters/character_part.h"
#include "game/characters/character_weapon.h"
#include "game/items/melee_core.h"
#include "game/sandbox/item_interfaces.h"
#include "tests/items/weapon_fixture.h"

using eng::Vector3;

namespace {

// A melee item that counts its mirroring.
class FakeMelee : public MeleeCore {
 public:
  int flips = 0;
  bool flipped = false;
  // Keeps the last mirroring it was told, so a test can read the side the hands chose without
  // looking at the sprite or transform.
  void MeleeFlip(bool isFlip) override {
    ++flips;
    flipped = isFlip;
  }
};

// Adds shortcuts for the hands to the weapon scene. The helpers end with the item either claimed
// or already in the hand, so a test must choose between the raw take call and Take, depending on
// whether it wants to see the carry.
class HeldWeaponTest : public WeaponSceneTest {
 protected:
  static CharacterWeapon* Hands(CharacterControl* c) { return c->GetComponent<CharacterWeapon>(); }
  // Builds the item by hand instead of spawning it, so the tag and Id have to be set here. The tag
  // is the text the state test later expects in characterWeaponTag. Tests put this item away with
  // SetActive(false) rather than through a pool.
  static FakeMelee* Melee(Vector3 at) {
    eng::Object* o = eng::Object::Create("bat");
    o->set_tag("Melee");
    o->transform()->SetPosition(at);
    auto* m = o->AddComponent<FakeMelee>();
    m->Id = PoolName::BaseballBat;
    return m;
  }
  // A character on the floor at x.
  static CharacterControl* Stand(float x) { return SpawnCharacter({x, -2.8f, 0.0f}); }
  // Takes the item and waits until it is in the hand.
  static void Take(CharacterControl* c, eng::Object* item) {
    // The call only starts the carry. The wait has to outlast it, because before that the hands
    // report merging and no selected weapon.
    c->OnWeaponActiveIntoCharacterMethod(item);
    RunSeconds(0.6f);
  }
};

// ---- taking, holding, letting go ----

TEST_F(HeldWeaponTest, GunIsCarriedIntoTheHandAndKeptThere) {
  CharacterControl* c = Stand(-4.0f);
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {-1.0f, 0.0f, 0.0f});
  ASSERT_TRUE(c && gun);
  CharacterWeapon* hands = Hands(c);
  c->OnWeaponActiveIntoCharacterMethod(gun->gameObject());
  // Read before any frame runs: the call itself claims the gun and stores its ID, while the
  // selected weapon stays null until the carry has ended. Code that needs the object in the hand
  // must therefore wait for IsWeaponReady, not for IsConnection.
  EXPECT_TRUE(hands->IsWeaponMerging());
  EXPECT_FALSE(hands->IsWeaponReady());
  EXPECT_TRUE(gun->IsConnection);
  EXPECT_EQ(hands->GetWeaponID(), PoolName::Pistol);
  EXPECT_EQ(hands->GetWeaponSelected(), nullptr);
  RunSeconds(0.6f);
  EXPECT_FALSE(hands->IsWeaponMerging());
  EXPECT_TRUE(hands->IsWeaponReady());
  EXPECT_EQ(hands->GetWeaponSelected(), gun->gameObject());
  // Unflipped: the right hand, a little out along the hand line.
  RunSeconds(1.0f);
  EXPECT_LT((gun->transform()->position() - hands->weaponConnect[1]->transform()->position()).magnitude(), 0.5f);
  // Fingers do not fire a held gun.
  EXPECT_EQ(gun->shotCount(), 0);
}

TEST_F(HeldWeaponTest, StateMachine) {
  // Each case is a script of actions played on a fresh character, gun and bat. Only the state
  // after the last action is compared, so a row without a closing Wait checks what the last call
  // did at once.
  enum class Act { TakeGun, TakeMelee, Wait, Remove, Break, PoolItem, ResizeItem };
  struct Case {
    const char* name;
    std::vector<Act> acts;
    const char* tag;
    bool merging, ready;
    bool gunHeld;  // the gun is still connected
  };
  // In these rows merging and ready are never both true, and an empty tag goes with both being
  // false. Keep that pattern when adding a row. The row where a melee item replaces the gun ends
  // while the bat is still being carried, yet the gun must already be free.
  const Case cases[] = {
      {"taking", {Act::TakeGun}, "Weapon", true, false, true},
      {"in hand", {Act::TakeGun, Act::Wait}, "Weapon", false, true, true},
      {"let go", {Act::TakeGun, Act::Wait, Act::Remove}, "", false, false, false},
      {"let go while taking", {Act::TakeGun, Act::Remove}, "", false, false, false},
      {"breaks", {Act::TakeGun, Act::Wait, Act::Break, Act::Wait}, "", false, false, false},
      {"second item replaces the first", {Act::TakeGun, Act::Wait, Act::TakeMelee}, "Melee", true, false, false},
      {"melee in hand", {Act::TakeMelee, Act::Wait}, "Melee", false, true, false},
      {"item pooled while held", {Act::TakeGun, Act::Wait, Act::PoolItem, Act::Wait}, "", false, false, false},
      {"item pooled while taken", {Act::TakeGun, Act::PoolItem, Act::Wait}, "", false, false, false},
      // Resizing stops the carry into the hand: the take fails and the gun is free again.
      {"take cut short", {Act::TakeGun, Act::ResizeItem, Act::Wait}, "", false, false, false},
      {"resized in the hand", {Act::TakeGun, Act::Wait, Act::ResizeItem, Act::Wait}, "Weapon", false, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    CharacterControl* c = Stand(-4.0f);
    GunWeapon* gun = SpawnGun(PoolName::Pistol, {-3.0f, -1.0f, 0.0f});
    FakeMelee* bat = Melee({-5.0f, -1.0f, 0.0f});
    ASSERT_TRUE(c && gun);
    CharacterWeapon* hands = Hands(c);
    for (Act a : k.acts) {
      switch (a) {
        case Act::TakeGun: c->OnWeaponActiveIntoCharacterMethod(gun->gameObject()); break;
        case Act::TakeMelee: c->OnWeaponActiveIntoCharacterMethod(bat->gameObject()); break;
        case Act::Wait: RunSeconds(0.6f); break;
        case Act::Remove: c->OnRemoveCharacterMethod(); break;
        // Only the state field is written, with no letting-go call. The row needs the Wait that
        // follows, since the hands have to find the change themselves.
        case Act::Break: c->UtilityState = UtilityState::Broken; break;
        // Switching the object off goes round the character as well, so the drop can only come
        // from the hands noticing that their item is inactive.
        case Act::PoolItem: gun->gameObject()->SetActive(false); break;
        case Act::ResizeItem: gun->SetActionIntoObject("Resize", {1.4f}); break;
      }
    }
    EXPECT_EQ(hands->characterWeaponTag, k.tag);
    EXPECT_EQ(hands->IsWeaponMerging(), k.merging);
    EXPECT_EQ(hands->IsWeaponReady(), k.ready);
    // A gun that was switched off is skipped, so its connection flag is compared only while it is
    // in play.
    if (gun->gameObject()->activeSelf()) {
      EXPECT_EQ(gun->IsConnection, k.gunHeld);
    }
    // The character goes first, then the gun if it is still active, since the pooled rows have
    // already put it away. The closing frame separates this case from the next one, which spawns
    // at the same places.
    c->RemoveObject();
    if (gun->gameObject()->activeSelf()) gun->RemoveObject();
    bat->gameObject()->SetActive(false);
    Frames(1);
  }
}

TEST_F(HeldWeaponTest, ItemPooledWhileHeldComesBackFreeAndStaysWhereItIsPut) {
  CharacterControl* c = Stand(-4.0f);
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {-3.0f, -1.0f, 0.0f});
  ASSERT_TRUE(c && gun);
  Take(c, gun->gameObject());
  // Returns the gun to its pool without telling the character, which still had it in the hand.
  gun->RemoveObject();
  GunWeapon* again = SpawnGun(PoolName::Pistol, {4.0f, 2.0f, 0.0f});
  // The test depends on getting the very same object back. With a different gun, a stale hold on
  // the old one would go unnoticed.
  ASSERT_EQ(again, gun);
  RunSeconds(0.5f);
  EXPECT_FALSE(again->IsConnection);
  // The holder stands near x = -4 and the gun was put at x = 4, so a hand still pulling it would
  // drag it below 3 within the half second.
  EXPECT_GT(again->transform()->position().x, 3.0f);
  EXPECT_FALSE(Hands(c)->IsWeaponReady());
}

TEST_F(HeldWeaponTest, MeleeItemTakesTheHandOnItsSideAndMirrors) {
  struct Case {
    float itemX;
    float offset;
    size_t point;
    bool flipped;
  };
  // The holder stands at x = -4. An item at -6 lies to its left and takes point 0 with no offset
  // and no mirroring; one at -2 lies to its right and takes point 1, turned by 180 degrees and
  // mirrored.
  for (const Case& k : {Case{-6.0f, 0.0f, 0, false}, Case{-2.0f, 180.0f, 1, true}}) {
    SCOPED_TRACE(k.itemX);
    CharacterControl* c = Stand(-4.0f);
    FakeMelee* bat = Melee({k.itemX, -1.0f, 0.0f});
    CharacterWeapon* hands = Hands(c);
    Take(c, bat->gameObject());
    EXPECT_TRUE(bat->IsConnection);
    EXPECT_EQ(bat->flipped, k.flipped);
    EXPECT_FLOAT_EQ(hands->rotationOffset, k.offset);
    EXPECT_EQ(hands->MeleeConnectPosition.Get(), hands->weaponConnect[k.point].Get());
    Frames(2);
    // A melee item sits on the hand point itself, hence the tight limit, while the gun test allows
    // half a unit.
    EXPECT_LT((bat->transform()->position() - hands->weaponConnect[k.point]->transform()->position()).magnitude(),
              1e-3f);
    c->RemoveObject();
    bat->gameObject()->SetActive(false);
  }
}

// ---- aiming and attacking ----

TEST_F(HeldWeaponTest, TargetIsPickedOnlyStrictlyInsideTheRadius) {
  struct Case {
    float distance;
    bool picked;
  };
  // The middle case is the one that matters: at exactly 3.0 with a radius of 3.0 the target is
  // refused, so the comparison must stay strictly less than.
  for (const Case& k : {Case{2.9f, true}, Case{3.0f, false}, Case{3.5f, false}}) {
    SCOPED_TRACE(k.distance);
    CharacterControl* c = Stand(-4.0f);
    GunWeapon* gun = SpawnGun(PoolName::Pistol, {-3.0f, -1.0f, 0.0f});
    Take(c, gun->gameObject());
    // The target's torso exactly this far from the holder's.
    CharacterControl* t = Stand(-4.0f + k.distance);
    // The root is shifted by the error between the wanted and the measured torso distance. If dx
    // came out as 2.95 for a distance of 3.0, the root moves 0.05 to the right. The heights are
    // levelled too, so the whole distance is horizontal.
    const float dx = t->GetPosition().x - c->GetPosition().x;
    t->transform()->SetPosition(t->transform()->position() + Vector3{k.distance - dx, c->GetPosition().y - t->GetPosition().y, 0.0f});
    // Searched and read with no frame in between, so physics cannot move the bodies off the exact
    // distance.
    Hands(c)->OnAimWeapon(3.0f);
    EXPECT_EQ(Hands(c)->targetAim.Get() == t->gameObject(), k.picked);
    c->RemoveObject();
    t->RemoveObject();
    gun->RemoveObject();
    Frames(1);
  }
}

TEST_F(HeldWeaponTest, GunFiresBurstsOfFourWithTwoSecondPauses) {
  CharacterControl* c = Stand(-4.0f);
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {-3.0f, -1.0f, 0.0f});
  ASSERT_TRUE(c && gun);
  Take(c, gun->gameObject());
  CharacterControl* t = Stand(-1.5f);
  // Huge health keeps the target whole through all bursts. A broken target would end the attack
  // and spoil the shot count.
  for (const auto& p : t->characterParts) p->hp = p->_hp = 1e6f;
  // Both actions are sent, in this order, before aiming. AutoAttack is a switch: sending it a
  // second time further down turns the attack off again.
  c->CheckingAction("Active");
  c->CheckingAction("AutoAttack");
  Hands(c)->OnAimWeapon(3.0f);
  RunSeconds(0.6f);  // turned to face the target
  ASSERT_TRUE(Hands(c)->IsWeaponAuto);
  EXPECT_EQ(Hands(c)->targetAim.Get(), t->gameObject());
  // The pistol fires twice a second: four shots in about 1.5 s, then nothing for 2 s.
  RunSeconds(1.8f);
  EXPECT_EQ(gun->shotCount(), 4);
  RunSeconds(1.6f);
  EXPECT_EQ(gun->shotCount(), 4);
  RunSeconds(2.0f);
  // A complete second burst would bring the total to 4 + 4 = 8. The lower bound of 6 leaves room
  // for that burst being still under way.
  EXPECT_GE(gun->shotCount(), 6);
  EXPECT_LE(gun->shotCount(), 8);
  // The gun points at the target, give or take the jitter.
  const Vector3 toTarget = t->GetPosition() - gun->transform()->position();
  const float aim = std::atan2(toTarget.y, toTarget.x) * eng::Mathf::Rad2Deg;
  // DeltaAngle takes the shorter way round, so 359 against 1 degree counts as 2 and not 358.
  EXPECT_NEAR(std::fabs(eng::Mathf::DeltaAngle(gun->transform()->eulerAngles().z, aim)), 0.0f, 8.0f);

  // Auto attack off: the gun stays in the hand and stops.
  c->CheckingAction("AutoAttack");
  const int shots = gun->shotCount();
  // Three seconds is longer than the two-second pause between bursts, so a pause cannot pass for a
  // stop.
  RunSeconds(3.0f);
  EXPECT_EQ(gun->shotCount(), shots);
  EXPECT_TRUE(Hands(c)->IsWeaponReady());
}

TEST_F(HeldWeaponTest, BrokenTargetStopsTheAttackAndANewOneIsFound) {
  CharacterControl* c = Stand(-4.0f);
  GunWeapon* gun = SpawnGun(PoolName::Pistol, {-3.0f, -1.0f, 0.0f});
  Take(c, gun->gameObject());
  CharacterControl* first = Stand(-2.0f);
  c->CheckingAction("Active");
  c->CheckingAction("AutoAttack");
  Hands(c)->OnAimWeapon(3.0f);
  RunSeconds(0.6f);
  ASSERT_EQ(Hands(c)->targetAim.Get(), first->gameObject());
  // Added only after the first target was chosen, so the first pick is certain. At x = -6 it is
  // two units from the holder, inside the radius of 3, but on the opposite side.
  CharacterControl* second = Stand(-6.0f);
  first->UtilityState = UtilityState::Broken;
  Frames(2);  // the attack stops, then the search finds the other one
  EXPECT_EQ(Hands(c)->targetAim.Get(), second->gameObject());
  RunSeconds(0.6f);
  EXPECT_TRUE(Hands(c)->IsWeaponAuto);
  EXPECT_TRUE(gun->isFlip);  // turned to face the left
}

TEST_F(HeldWeaponTest, MeleeCarrierWalksUpAndSwingsOnlyWithinReach) {
  struct Case {
    float gap;
    bool walks;
    bool swings;
  };
  // All three gaps lie inside the search radius of 8. At 6 the target is seen but out of reach, so
  // the carrier walks and keeps its arm still; at 2 and -2 it stands and swings.
  for (const Case& k : {Case{6.0f, true, false}, Case{2.0f, false, true}, Case{-2.0f, false, true}}) {
    SCOPED_TRACE(k.gap);
    CharacterControl* c = Stand(-2.0f);
    FakeMelee* bat = Melee({-2.5f, -1.0f, 0.0f});
    Take(c, bat->gameObject());
    CharacterControl* t = Stand(-2.0f + k.gap);
    c->CheckingAction("Active");
    c->CheckingAction("AutoAttack");
    Hands(c)->OnAimWeapon(8.0f);
    RunSeconds(0.6f);
    ASSERT_TRUE(Hands(c)->IsWeaponAuto);
    Frames(3);
    auto* move = c->GetComponent<CharacterAutoMovement>();
    EXPECT_EQ(c->IsMovement, k.walks);
    // The arm to watch is the one on the target's side: right for a positive gap, left for a
    // negative one. In the walking case the same arm must have its motor off.
    eng::HingeJoint2D* arm = (k.gap > 0 ? move->rightArm0 : move->leftArm0).Get();
    EXPECT_EQ(arm->useMotor(), k.swings);
    if (k.walks) {
      const float before = c->GetPosition().x;
      RunSeconds(1.5f);
      EXPECT_GT(c->GetPosition().x, before + 0.2f);
      // Auto attack off: the walk stops at once.
      c->CheckingAction("AutoAttack");
      Frames(1);
      EXPECT_FALSE(c->IsMovement);
      EXPECT_TRUE(bat->IsConnection);
    }
    c->RemoveObject();
    t->RemoveObject();
    bat->gameObject()->SetActive(false);
    Frames(1);
  }
}

}  // namespace
