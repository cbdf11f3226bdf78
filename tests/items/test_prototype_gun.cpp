// The prototype gun: it turns toward a second finger and fires its plain bullets at its rate; the
// bullets fly straight and go back to their pool at the first solid contact.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/world.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/items/prototype_gun.h"
#include "tests/items/weapon_fixture.h"

using eng::Vector3;

namespace {

// Builds a gun by hand instead of spawning a catalogue item, then drives it through scripted
// fingers: one touch on its box takes hold, a second gives the aim, and simulated time lets it
// fire. Flying() reads the outcome back by listing active bullets. A frame runs between building
// the gun and the first touch.
class PrototypeGunTest : public WeaponSceneTest {
 protected:
  Test_Weapon* MakeGun(Vector3 at, float perSecond) {
    // The template is registered under a fixed name, so a later call finds and reuses it instead
    // of registering it twice.
    const ObjectTemplate* bullet = ObjectTemplate::Find("PrototypeBullet");
    if (!bullet)
      bullet = ObjectTemplate::Register("PrototypeBullet", [](eng::Object* root) {
        auto* rb = root->AddComponent<eng::Rigidbody2D>();
        rb->set_gravityScale(0.0f);
        root->AddComponent<eng::CircleCollider2D>()->set_radius(0.05f);
        root->AddComponent<Test_Bullet>();
      });
    eng::Object* o = eng::Object::Create("prototype");
    o->set_tag("Weapon");
    o->transform()->SetPosition(at);
    auto* rb = o->AddComponent<eng::Rigidbody2D>();
    rb->set_bodyType(eng::RigidbodyType2D::Kinematic);
    o->AddComponent<eng::BoxCollider2D>()->set_size({0.6f, 0.3f});
    eng::Object* muzzle = eng::Object::Create("muzzle", o);
    muzzle->transform()->SetLocalPosition({0.6f, 0.0f, 0.0f});
    auto* gun = o->AddComponent<Test_Weapon>();
    gun->bulletPerSecond = perSecond;
    gun->bulletPrefab = bullet;
    gun->bulletSpawn = muzzle;
    return gun;
  }
  static std::vector<Test_Bullet*> Flying() {
    std::vector<Test_Bullet*> v;
    // A bullet back in its pool is switched off, so only those still in flight are counted.
    for (Test_Bullet* b : eng::World::Get().FindObjectsOfType<Test_Bullet>())
      if (b->gameObject()->activeInHierarchy()) v.push_back(b);
    return v;
  }
};

TEST_F(PrototypeGunTest, TurnsTowardTheSecondFingerAndFiresAtItsRate) {
  Test_Weapon* gun = MakeGun({0.0f, 0.0f, 0.0f}, 2.0f);
  Frames(1);
  TouchDown({0.0f, 0.0f});
  SecondDown({0.0f, 3.0f}, 1);
  RunSeconds(1.2f);
  EXPECT_NEAR(gun->transform()->eulerAngles().z, 90.0f, 1.0f);
  const std::vector<Test_Bullet*> bullets = Flying();
  // Two a second is a period of 0.5 s: shots fall near 0.5 and 1.0 s, and the third, at 1.5 s,
  // lies beyond the 1.2 s run.
  ASSERT_EQ(bullets.size(), 2u);
  for (Test_Bullet* b : bullets) {
    EXPECT_NEAR(b->direction.x, 0.0f, 1e-3f);
    EXPECT_NEAR(b->direction.y, 1.0f, 1e-3f);
    EXPECT_GT(b->transform()->position().y, 0.2f);
  }
  // Unselected, it stops.
  SecondUp();
  TouchUp(1);
  RunSeconds(1.5f);
  // This touch lands well outside the gun's 0.6 by 0.3 box, so it must neither select nor turn it.
  TouchDown({4.0f, 4.0f}, 0);
  RunSeconds(1.0f);
  EXPECT_NEAR(gun->transform()->eulerAngles().z, 90.0f, 1.0f);
}

TEST_F(PrototypeGunTest, BulletBurstsOnAWallAndGoesBackToItsPool) {
  MakeGun({0.0f, 0.0f, 0.0f}, 1.0f);
  eng::Object* wall = eng::Object::Create("wall");
  wall->transform()->SetPosition({2.5f, 0.0f, 0.0f});
  wall->AddComponent<eng::BoxCollider2D>()->set_size({0.5f, 4.0f});
  Frames(1);
  TouchDown({0.0f, 0.0f});
  SecondDown({3.0f, 0.0f}, 1);
  RunSeconds(1.2f);  // fired after a second, at five units a second
  // About 0.2 s of flight carries the bullet one unit from the muzzle at 0.6, still short of the
  // wall's face at 2.25.
  ASSERT_EQ(Flying().size(), 1u);
  // Lifting the aiming finger stops further shots; otherwise a new bullet could be in flight when
  // the list is checked.
  SecondUp();
  RunSeconds(1.0f);
  EXPECT_TRUE(Flying().empty());
}

TEST_F(PrototypeGunTest, ANonPositiveRateNeverFires) {
  MakeGun({0.0f, 0.0f, 0.0f}, 0.0f);
  Frames(1);
  TouchDown({0.0f, 0.0f});
  SecondDown({3.0f, 0.0f}, 1);
  RunSeconds(1.0f);
  EXPECT_TRUE(Flying().empty());
}

}  // namespace
