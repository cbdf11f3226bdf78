// A character shot to pieces, end to end and headless: spawned through the spawn system, hit only by
// real "Bullet" projectiles popped from the template pool and fired through Init as a gun fires
// them. Every hit must paint its wound under the bullet; the forearm is shot off, the chest next,
// the ragdoll falls and the pool takes the character back 5 s after it broke. Screenshots of the
// wounds, the lost limb and the ragdoll on the ground go to the temp folder for a look.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "game/characters/pixel2d_caculate.h"
#include "game/content/arena.h"
#include "game/content/projectile_templates.h"
#include "game/framework/pool_by_id.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/camera_handle.h"
#include "tests/characters/character_fixture.h"

namespace {

using eng::Quaternion;
using eng::Vector2;
using eng::Vector3;

constexpr float kBulletDamage = 10.0f;
constexpr float kBulletSpeed = 40.0f;  // a gun's default muzzle speed
constexpr float kMuzzleDistance = 3.0f;
// Half the slug's collider height and a little more: the lines that must be clear of other parts.
constexpr float kBulletHalfHeight = 0.04f;

class CharacterBreakTest : public CharacterSceneTest {
 protected:
  void SetUp() override {
    CharacterSceneTest::SetUp();
    ASSERT_TRUE(eng::Display::OpenHeadless(1280, 720));
    eng::InputModule::SetWindowSize(1280, 720);
  }

  static std::string ShotPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragyard_shots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
  }

  // Holds the camera still on a point, close in, and saves what the next frames draw.
  static void Screenshot(Vector2 centre, float zoom, const std::string& name) {
    if (CameraHandle* h = CameraHandle::Get()) h->set_enabled(false);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    cam->set_orthographicSize(zoom);
    cam->transform()->SetPosition({centre.x, centre.y, -10.0f});
    Frames(2);
    EXPECT_TRUE(eng::Display::SaveScreenshotNow(ShotPath(name)));
  }

  struct Hit {
    bool aimed = false;             // a clear line was found and the bullet fired
    CharacterPart* part = nullptr;  // the part that lost the most hit points (nullptr: a miss)
    float loss = 0.0f;
  };

  // A muzzle kMuzzleDistance from a point of the target from which nothing else stands in the
  // way: along the bullet's whole height the first collider on the line is the target's own. The
  // points are tried from the centre outward over the part's bounds, the directions from the
  // side first; the arms and the head hide much of the chest, as they would from a gun.
  static bool Aim(CharacterPart* target, Vector3* muzzle, Vector3* heading, float* angle) {
    const int mask = static_cast<int>(eng::Physics2D::GetLayerCollisionMask(content::kProjectileLayer));
    auto* col = target->GetComponent<eng::Collider2D>();
    Vector2 lo, hi;
    if (!col || !col->GetBounds(&lo, &hi)) return false;
    const Vector2 mid = (lo + hi) * 0.5f, half = (hi - lo) * 0.5f;
    auto firstHit = [&](Vector3 from, Vector3 d, float dist) {
      const eng::RaycastHit2D h = eng::Physics2D::Raycast({from.x, from.y}, {d.x, d.y}, dist, mask);
      return h ? h.gameObject() : nullptr;
    };
    for (float f : {0.0f, 0.35f, 0.7f}) {
      for (float sy : {0.0f, 1.0f, -1.0f}) {
        for (float sx : {0.0f, -1.0f, 1.0f}) {
          const Vector3 aimAt{mid.x + sx * f * half.x, mid.y + sy * f * half.y, 0.0f};
          if (eng::Physics2D::OverlapPoint({aimAt.x, aimAt.y}, mask) != col) continue;
          // From the left and the right alternately, then slanting further up or down each time.
          for (int k = 0; k < 24; ++k) {
            const float tilt = 15.0f * static_cast<float>((k / 2 + 1) / 2) * ((k / 2) % 2 == 0 ? 1.0f : -1.0f);
            const float from = (k % 2 == 0 ? 180.0f : 0.0f) + (k % 2 == 0 ? -tilt : tilt);
            const float rad = from * eng::Mathf::Deg2Rad;
            const Vector3 m = aimAt + Vector3{std::cos(rad), std::sin(rad), 0.0f} * kMuzzleDistance;
            if (m.y < content::kFloorTopY + 0.3f) continue;
            if (eng::Physics2D::OverlapPoint({m.x, m.y}, mask)) continue;
            const Vector3 d = (aimAt - m).normalized();
            const Vector3 side{-d.y * kBulletHalfHeight, d.x * kBulletHalfHeight, 0.0f};
            bool clear = true;
            for (Vector3 o : {Vector3::zero(), side, side * -1.0f})
              if (firstHit(m + o, d, kMuzzleDistance + 1.0f) != target->gameObject()) clear = false;
            if (!clear) continue;
            *muzzle = m;
            *heading = d;
            *angle = from + 180.0f;
            return true;
          }
        }
      }
    }
    return false;
  }

  // Runs frames, noting the first one in which the watched character is broken.
  void Step(int frames) {
    for (int i = 0; i < frames; ++i) {
      Frames(1);
      if (watched && brokenFrame < 0 && watched->UtilityState == UtilityState::Broken)
        brokenFrame = eng::Time::frameCount();
    }
  }

  // One bullet at the target as a gun fires it: popped from the template pool, Init with the
  // muzzle, the gun's right axis, damage, rotation and speed. Waits for the bullet to come back
  // and checks the wound on the part it hit (the ragdoll moves, so that may be a neighbour):
  // painted at the pixel under the contact, nowhere else.
  Hit Shoot(CharacterControl* c, CharacterPart* target) {
    Hit hit;
    Vector3 muzzle, heading;
    float angle = 0.0f;
    if (!Aim(target, &muzzle, &heading, &angle)) return hit;
    hit.aimed = true;
    std::map<CharacterPart*, float> hpBefore;
    std::map<CharacterPart*, std::vector<eng::Color>> pixelsBefore;
    for (const auto& r : c->GetCharacterParts()) {
      CharacterPart* p = r.Get();
      if (!p) continue;
      hpBefore[p] = p->_hp;
      if (Pixel2DCaculate* painter = p->GetComponent<Pixel2DCaculate>(); painter && painter->_tex)
        pixelsBefore[p] = painter->_tex->GetPixels();
    }

    const ObjectTemplate* bulletTemplate = ObjectTemplate::Find("Bullet");
    EXPECT_NE(bulletTemplate, nullptr);
    if (!bulletTemplate) return hit;
    eng::Object* o = PoolByID::Get()->GetPrefab(bulletTemplate);
    BulletCore* bullet = o ? o->GetComponent<BulletCore>() : nullptr;
    EXPECT_NE(bullet, nullptr);
    if (!bullet) return hit;
    ++shotsFired;
    bullet->Init(muzzle, heading, kBulletDamage, Quaternion::Euler(0, 0, angle), kBulletSpeed);
    Vector3 lastFlight = muzzle;  // where the bullet was at the end of its last frame in flight
    for (int i = 0; i < 180 && bullet->gameObject()->activeSelf(); ++i) {
      lastFlight = bullet->transform()->position();
      Step(1);
    }
    EXPECT_FALSE(bullet->gameObject()->activeSelf()) << "bullet " << shotsFired << " never came back to its pool";

    for (auto& [p, before] : hpBefore)
      if (p->_hp < before && (!hit.part || before - p->_hp > hit.loss)) {
        hit.part = p;
        hit.loss = before - p->_hp;
      }
    if (!hit.part) return hit;  // the part swung out of the way
    if (hit.part->IsDestroyed()) return hit;  // a destroyed part paints nothing more

    Pixel2DCaculate* painter = hit.part->GetComponent<Pixel2DCaculate>();
    EXPECT_TRUE(painter && painter->_tex && painter->tex && hit.part->point) << hit.part->name();
    if (!painter || !painter->_tex || !painter->tex || !hit.part->point) return hit;
    // The hit marker sits where the bullet met the part.
    const Vector3 marker = hit.part->point->transform()->position();
    EXPECT_LT((Vector3{marker.x, marker.y, 0} - Vector3{lastFlight.x, lastFlight.y, 0}).magnitude(), 0.4f)
        << "bullet " << shotsFired << " on " << hit.part->name();
    float px = 0.0f, py = 0.0f;
    EXPECT_TRUE(painter->WorldToPixel(marker, &px, &py));
    const std::vector<eng::Color> now = painter->_tex->GetPixels();
    const std::vector<eng::Color> pristine = painter->tex->GetPixels();
    const std::vector<eng::Color>& before = pixelsBefore[hit.part];
    EXPECT_EQ(now.size(), before.size());
    EXPECT_EQ(now.size(), pristine.size());
    if (now.size() != before.size() || now.size() != pristine.size()) return hit;
    const int w = painter->_tex->width();
    int woundNear = 0, changedFar = 0;
    for (size_t i = 0; i < now.size(); ++i) {
      const float dx = std::abs(static_cast<float>(static_cast<int>(i) % w) - px);
      const float dy = std::abs(static_cast<float>(static_cast<int>(i) / w) - py);
      // The ring reaches box distance 4 from the centre; half a pixel of slack for the rounding.
      const bool near = std::max(dx, dy) < 4.5f;
      if (near && !(now[i] == pristine[i])) ++woundNear;  // an earlier hole counts: it is still there
      if (!near && !(now[i] == before[i])) ++changedFar;
    }
    EXPECT_GT(woundNear, 0) << "no wound under bullet " << shotsFired << " on " << hit.part->name();
    EXPECT_EQ(changedFar, 0) << "paint away from bullet " << shotsFired << " on " << hit.part->name();
    ++woundsChecked;
    return hit;
  }

  // Fires at the part until it has fewer hit points than hp, waiting between shots as a gun does
  // (longer when the ragdoll hides it), at most `limit` tries.
  void ShootBelow(CharacterControl* c, CharacterPart* target, float hp, int limit) {
    for (int i = 0; i < limit && target->_hp >= hp && !target->IsDestroyed(); ++i) {
      const Hit h = Shoot(c, target);
      if (h.part == target) ++targetHits;
      Step(h.aimed ? 20 : 10);
    }
  }

  CharacterControl* watched = nullptr;
  int brokenFrame = -1;
  int shotsFired = 0;
  int targetHits = 0;
  int woundsChecked = 0;
};

TEST_F(CharacterBreakTest, ShotToPiecesFallsAndGoesBackToThePool) {
  PoolManager* pools = PoolManager::Get();
  ASSERT_NE(pools, nullptr);
  ASSERT_NE(PoolByID::Get(), nullptr);
  CharacterControl* c = Spawn(PoolName::Character, {0.0f, -2.5f, 0.0f});
  ASSERT_NE(c, nullptr);
  watched = c;
  const size_t freeBefore = pools->pools[PoolName::Character].size();
  Step(120);  // stands and balances
  const float standingHead = Pos(c, "head").y;
  ASSERT_GT(standingHead, Pos(c, "body-1").y);

  // Wounds: a bullet each into the head, a thigh and the other shin (what a gun from the side
  // can reach: the arms hang over the chest and the hips).
  for (const char* name : {"head", "leg-right-0", "leg-left-1"}) {
    CharacterPart* p = Part(c, name);
    ASSERT_NE(p, nullptr) << name;
    const float hp = p->_hp;
    ShootBelow(c, p, hp, 6);
    EXPECT_LT(p->_hp, hp) << name;
    EXPECT_EQ(p->state, CharacterState::Strong) << name;
  }
  EXPECT_EQ(c->UtilityState, UtilityState::Normal);
  Step(90);  // back on its feet
  const Vector3 hips = Pos(c, "body-1");
  Screenshot({hips.x, hips.y + 0.1f}, 1.5f, "e2e_wounds");

  // The left forearm is shot below 30 hit points: dead, its joint let go, and the character,
  // still alive, stands on.
  CharacterPart* fore = Part(c, "arm-left-1");
  ASSERT_NE(fore, nullptr);
  ASSERT_TRUE(fore->joint2D);
  ShootBelow(c, fore, CharacterPart::kDeadHp, 30);
  ASSERT_LT(fore->_hp, CharacterPart::kDeadHp);
  EXPECT_GT(fore->_hp, 0.0f);  // shot off, not shot to nothing
  EXPECT_EQ(fore->state, CharacterState::Dead);
  EXPECT_FALSE(fore->joint2D->enabled());
  EXPECT_EQ(c->UtilityState, UtilityState::Normal);
  Step(90);
  CharacterPart* upper = Part(c, "arm-left-0");
  EXPECT_GT((fore->transform()->position() - upper->transform()->position()).magnitude(), 0.6f)
      << "the forearm should have come away from the upper arm";
  EXPECT_LT(fore->transform()->position().y, content::kFloorTopY + 0.5f) << "the forearm lies on the floor";
  EXPECT_GT(Pos(c, "head").y, Pos(c, "body-1").y);
  const Vector3 pelvis = Pos(c, "body-1");
  const Vector3 lost = fore->transform()->position();
  // Framed to show the character and the forearm wherever it flew.
  Screenshot({(pelvis.x + lost.x) * 0.5f, content::kFloorTopY + 1.5f},
             std::max(2.0f, std::abs(pelvis.x - lost.x) * 0.5f * 720.0f / 1280.0f + 0.8f), "e2e_lost_limb");

  // With the forearm gone the hips lie open from the left: the torso until the character breaks.
  CharacterPart* torso = Part(c, "body-1");
  for (int i = 0; i < 40 && brokenFrame < 0; ++i) {
    const Hit h = Shoot(c, torso);
    if (h.part == torso) ++targetHits;
    Step(h.aimed ? 20 : 10);
  }
  ASSERT_GE(brokenFrame, 0);
  EXPECT_EQ(c->UtilityState, UtilityState::Broken);

  // The ragdoll drops: every part that is still shown lies low on the floor, at rest.
  Step(brokenFrame + 150 - eng::Time::frameCount());
  for (const auto& r : c->GetCharacterParts()) {
    CharacterPart* p = r.Get();
    ASSERT_NE(p, nullptr);
    if (!p->gameObject()->activeSelf()) continue;
    EXPECT_LT(p->transform()->position().y, content::kFloorTopY + 0.9f) << p->name();
    EXPECT_GT(p->transform()->position().y, content::kFloorTopY - 0.3f) << p->name();
  }
  EXPECT_LT(Pos(c, "head").y, standingHead - 0.8f);
  EXPECT_LT(Part(c, "body-0")->GetRB()->velocity().magnitude(), 0.5f);
  const Vector3 down = Pos(c, "body-1");
  Screenshot({down.x, content::kFloorTopY + 0.6f}, 2.0f, "e2e_ragdoll_ground");
  EXPECT_GT(woundsChecked, 8);
  EXPECT_GT(targetHits, 8);

  // Back to the pool 5 s after it broke, not before.
  Step(brokenFrame + 294 - eng::Time::frameCount());  // 4.9 s
  EXPECT_TRUE(c->gameObject()->activeSelf());
  EXPECT_FALSE(pools->IsQueued(c->gameObject()));
  Step(12);  // 5.1 s
  EXPECT_FALSE(c->gameObject()->activeSelf());
  EXPECT_TRUE(c->IsRemoved());
  EXPECT_TRUE(pools->IsQueued(c->gameObject()));
  EXPECT_EQ(pools->pools[PoolName::Character].size(), freeBefore + 1);
  std::printf("[e2e] %d bullets (%d on their target), %d wounds checked; broke at frame %d, back in the pool at "
              "frame %d (%zu free)\n",
              shotsFired, targetHits, woundsChecked, brokenFrame, eng::Time::frameCount(),
              pools->pools[PoolName::Character].size());
}

}  // namespace
