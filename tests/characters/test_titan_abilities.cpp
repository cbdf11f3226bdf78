// The titans' skills in use among characters: a steered titan switches a slot on through the hub
// as its control screen's buttons do, aims with the attack stick, and the test reads what happens
// to the characters around it, to itself and to the arena.
#include <algorithm>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/world.h"
#include "game/characters/character_skill.h"
#include "game/characters/titan_aimed_skills.h"
#include "game/characters/titan_area_skills.h"
#include "game/characters/titan_control.h"
#include "game/content/arena.h"
#include "game/items/bullet_core.h"
#include "game/items/tv_gun.h"
#include "game/sandbox/game_event.h"
#include "game/ui/canvas_manager.h"
#include "tests/sandbox/play_scene_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

// Puts a steered titan and ordinary characters on the play scene. Skills go through the shared hub
// and aiming through the control screen's stick, so titans are controlled as in play and not by
// calling their skills directly.
class TitanAbilityTest : public PlaySceneTest {
 protected:
  TitanControl* Steered(PoolName id, float x) {
    auto* t = dynamic_cast<TitanControl*>(Spawn(id, {x, SpawnSystem::kTitanFloorY, 0.0f}));
    // The titan is given time to settle before control is taken. Control has to be on before Use
    // is called, since the hub's message names no titan.
    RunSeconds(0.5f);
    t->SetControl(true);
    return t;
  }
  CharacterControl* Person(float x) {
    CharacterControl* c = Spawn(PoolName::Character, {x, -2.0f, 0.0f});
    RunSeconds(0.3f);
    return c;
  }
  static void Use(int slot) {
    // None goes first, so whatever was on is put down before the slot starts. Calling Use twice
    // with the same slot is therefore a restart, which the map laser test relies on.
    GameEvent::OnCharacterUsingSkillMethod(CharacterSkills::None);
    GameEvent::OnCharacterUsingSkillMethod(static_cast<CharacterSkills>(slot));
  }
  static void Off() { GameEvent::OnCharacterUsingSkillMethod(CharacterSkills::None); }
  // The value stays until another one is sent, so a test that aims must centre the stick itself
  // before it goes on to a case that expects no aim.
  static void Stick(Vector2 v) { CanvasManager::Current()->ControlUICanvas->GetJoystickAttack(v); }
  static float Hp(CharacterControl* c) {
    float hp = 0.0f;
    // Adds up all parts, so a hit counts wherever it lands on the body.
    for (const auto& r : c->GetCharacterParts()) hp += r->_hp;
    return hp;
  }
  template <class T>
  static std::vector<T*> Live() {
    std::vector<T*> out;
    for (T* t : eng::World::Get().FindObjectsOfType<T>())
      if (t->gameObject()->activeInHierarchy()) out.push_back(t);
    return out;
  }
  template <class T>
  static T* Skill(TitanControl* t) {
    // Inactive children are searched too, so a skill can be found before its slot is used. The
    // first match is returned, or null when the titan has none.
    auto v = t->gameObject()->GetComponentsInChildren<T>(true);
    return v.empty() ? nullptr : v[0];
  }
  void TearDown() override {
    // Centred before the base class takes the scene down, while the canvas can still be reached,
    // so that no aim is left for the next test.
    Stick({});
    PlaySceneTest::TearDown();
  }
};

TEST_F(TitanAbilityTest, AreaAbilitiesReachEveryoneButTheirTitan) {
  struct Case {
    PoolName titan;
    int slot;
    float seconds;
    const char* effect;
  } cases[] = {
      {PoolName::TitanSpeakerMan, 3, 0.5f, "black hole: hurts and pulls"},
      {PoolName::TitanSpeakerMan, 1, 0.2f, "pulse: an area hit near the titan"},
      {PoolName::TitanClockMan, 1, 3.3f, "stun: frozen, then struck"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.effect);
    TitanControl* titan = Steered(c.titan, -3.0f);
    CharacterControl* near = Person(0.0f);
    const float titanHp = Hp(titan), nearHp = Hp(near);
    Use(c.slot);
    RunSeconds(c.seconds);
    EXPECT_LT(Hp(near), nearHp);
    EXPECT_FLOAT_EQ(Hp(titan), titanHp) << "its own ability passes it by";
    Off();
    RunSeconds(0.2f);
    // Off: nothing more reaches the character.
    const float after = Hp(near);
    RunSeconds(0.5f);
    EXPECT_NEAR(Hp(near), after, 1.0f);
    titan->RemoveObject();
    near->RemoveObject();
    Frames(2);
  }
}

TEST_F(TitanAbilityTest, TheBlackHolePinsTheTitanAndHumsUntilOff) {
  TitanControl* titan = Steered(PoolName::TitanSpeakerMan, -3.0f);
  auto* hole = Skill<BlackHoleSkill>(titan);
  ASSERT_NE(hole, nullptr);
  Use(3);
  Frames(1);
  EXPECT_TRUE(hole->blackHole->activeSelf());
  // Static bodies are not moved by forces, so this is what holds the titan in place while the hole
  // pulls on others.
  for (const auto& b : hole->centers) EXPECT_EQ(b->bodyType(), eng::RigidbodyType2D::Static);
  RunSeconds(0.3f);
  EXPECT_FALSE(eng::Audio::Find(eng::AudioEvent::Kind::Play, "BlackHole").empty());
  Off();
  // Read straight after Off with no frame between, so hiding the hole, freeing the bodies and
  // stopping the sound all have to happen in the switch-off itself.
  EXPECT_FALSE(hole->blackHole->activeSelf());
  for (const auto& b : hole->centers) EXPECT_EQ(b->bodyType(), eng::RigidbodyType2D::Dynamic);
  EXPECT_FALSE(eng::Audio::Find(eng::AudioEvent::Kind::Stop, "BlackHole").empty());
}

TEST_F(TitanAbilityTest, TheMapLaserDropsFourBeamsThatCollapseByThemselves) {
  TitanControl* titan = Steered(PoolName::TitanTVMan, 0.0f);
  Use(3);
  RunSeconds(0.4f);
  std::vector<LaserTitanHandle*> beams = Live<LaserTitanHandle>();
  ASSERT_EQ(beams.size(), 4u);
  for (LaserTitanHandle* b : beams) {
    EXPECT_NEAR(b->endPosition.y, content::kFloorTopY, 0.3f) << "grown down to the floor";
    EXPECT_NEAR(b->endPosition.x, b->transform()->position().x, 0.01f);
  }
  RunSeconds(5.0f);
  EXPECT_TRUE(Live<LaserTitanHandle>().empty()) << "gone about 5 s after they came";
  (void)titan;

  // Switched off early: the beams go at once, and their own end later does not touch the pool's
  // next beams.
  Use(3);
  RunSeconds(0.5f);
  Use(3);
  RunSeconds(0.4f);
  ASSERT_EQ(Live<LaserTitanHandle>().size(), 4u);
  Off();
  EXPECT_TRUE(Live<LaserTitanHandle>().empty());
  Use(3);
  // Counted from the first early Use, the three sets start at 0, 0.5 and 0.9 seconds, and the
  // count is taken at 5.5. With a life of about 5 seconds, the first set's end has passed, while
  // the third set is not due until about 5.9. A leftover end that still acted on reused beams
  // would lower the count here.
  RunSeconds(4.6f);
  EXPECT_EQ(Live<LaserTitanHandle>().size(), 4u) << "the early beams' ends did not take these";
}

TEST_F(TitanAbilityTest, TheDrillStormRunsOnAfterTheSkillIsOff) {
  TitanControl* titan = Steered(PoolName::TitanDrill, 0.0f);
  Use(1);
  RunSeconds(0.1f);
  EXPECT_EQ(Live<ChildDrillAttack>().size(), 2u) << "a wave is two drills";
  Off();
  // The skill was switched off after only a tenth of a second, so drills seen six seconds later
  // come from a storm that no longer depends on it.
  RunSeconds(6.0f);
  EXPECT_GE(Live<ChildDrillAttack>().size(), 2u) << "the storm goes on";
  for (ChildDrillAttack* d : Live<ChildDrillAttack>()) EXPECT_TRUE(d->isAttack);
  RunSeconds(40.0f);
  EXPECT_TRUE(Live<ChildDrillAttack>().empty()) << "every drill went back down and away";
  (void)titan;
}

TEST_F(TitanAbilityTest, ADrillRisesAlongItsTiltThenSlidesBackSlowly) {
  auto* drill = eng::Object::Create("drill")->AddComponent<ChildDrillAttack>();
  drill->transform()->SetPosition({0.0f, -3.0f, 0.0f});
  // Turned by 30 degrees, the drill's up axis is (-0.5, 0.866). At 5 units a second it covers 2.5
  // in half a second, from (0, -3) to about (-1.25, -0.83).
  drill->transform()->SetRotation(eng::Quaternion::Euler(0, 0, 30.0f));
  drill->SetActiveAttack(true, {0.0f, 0.0f});
  RunSeconds(0.5f);
  const Vector3 p = drill->transform()->position();
  EXPECT_NEAR(p.x, -0.5f * 2.5f, 0.1f) << "up its own axis, tilted 30 degrees";
  EXPECT_NEAR(p.y, -3.0f + 0.866f * 2.5f, 0.1f);
  // The height grows by 0.866 * 5 = 4.33 a second, so the climb of 3 units to height 0 takes about
  // 0.7 seconds. One second after the start the drill must have turned back.
  RunSeconds(0.5f);
  EXPECT_TRUE(drill->isSwitch) << "above height 0: on the way back";
  const float y = drill->transform()->position().y;
  // On the way back it moves 1 unit a second along the same tilted axis, which lowers it by 0.866.
  RunSeconds(1.0f);
  EXPECT_NEAR(drill->transform()->position().y, y - 0.866f * 1.0f, 0.15f) << "back at a fifth of the speed";
}

TEST_F(TitanAbilityTest, AimedSkillsActOnlyTowardTheirSide) {
  struct Case {
    PoolName titan;
    int slot;
    Vector2 stick;
    const char* what;
    // Only zero or not zero matters: a 1 asks for at least one projectile, not for exactly one.
    int expect;  // shots of titan projectiles, or hits of the character
  } cases[] = {
      {PoolName::TitanCameraMan, 1, {-1, -1}, "side guns toward the stick's side", 1},
      {PoolName::TitanCameraMan, 1, {0, 0}, "side guns with the stick centred", 0},
      {PoolName::TitanSpeakerMan, 2, {1, 0}, "side laser, stick to the right", 1},
      {PoolName::TitanSpeakerMan, 2, {0, 0}, "side laser, stick centred", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TitanControl* titan = Steered(c.titan, 0.0f);
    Stick(c.stick);
    Use(c.slot);
    int shots = 0;
    for (int f = 0; f < 90; ++f) {
      Frames(1);
      // The largest number seen in a single frame is kept, because shots can come and go before
      // the 90 frames are over.
      shots = std::max<int>(shots, static_cast<int>(Live<TitanBullet>().size() + Live<TitanCameraBullet>().size()));
    }
    if (c.expect) EXPECT_GT(shots, 0);
    else EXPECT_EQ(shots, 0);
    Off();
    Stick({});
    titan->RemoveObject();
    // Gives shots still in the air time to go, since the next case counts live projectiles whoever
    // fired them.
    RunSeconds(1.0f);
  }
}

TEST_F(TitanAbilityTest, ALeftGunTurnsAtMostFortyDegrees) {
  TitanControl* titan = Steered(PoolName::TitanCameraMan, 0.0f);
  std::vector<GunSkill*> guns = titan->gameObject()->GetComponentsInChildren<GunSkill>(true);
  ASSERT_EQ(guns.size(), 2u);
  // The guns are told apart by their direction field, so the test does not depend on the order in
  // which the children are found.
  GunSkill* left = guns[0]->dirction == GunSkill::Dirction::Left ? guns[0] : guns[1];
  GunSkill* right = left == guns[0] ? guns[1] : guns[0];
  Use(1);
  // This stick points 45 degrees below the left, five more than the gun may turn, so the aim must
  // stop at 40. The right gun gets no aim from it and stays at 0.
  Stick({-1, -1});
  RunSeconds(0.2f);
  EXPECT_FLOAT_EQ(left->aim, 40.0f);
  EXPECT_FLOAT_EQ(right->aim, 0.0f);
  const Vector3 d = left->transform()->right();
  EXPECT_LT(d.x, 0.0f);
  EXPECT_LT(d.y, 0.0f) << "aimed down and to the left";
  // A stick to the other side does not leave the gun at its last angle: it turns back to 0.
  Stick({1, 0});
  RunSeconds(0.1f);
  EXPECT_FLOAT_EQ(left->aim, 0.0f);
}

TEST_F(TitanAbilityTest, TheEyeBeamHurtsPeopleAlongItsLineNeverItsTitan) {
  TitanControl* titan = Steered(PoolName::TitanTVMan, -5.0f);
  CharacterControl* a = Person(0.0f);
  CharacterControl* b = Person(0.7f);  // just behind, on the same line
  const float hpA = Hp(a), hpB = Hp(b), hpT = Hp(titan);
  auto* beam = Skill<EngineLaserSkill>(titan);
  ASSERT_NE(beam, nullptr);
  Use(2);
  // Aimed from the eyes at the first character's torso.
  const Vector3 eye = beam->transform()->position();
  const Vector3 torso = a->GetPosition();
  // Only the direction counts, so the vector from eye to torso is cut to length one, like a stick
  // pushed fully over.
  Stick(Vector2{torso.x - eye.x, torso.y - eye.y}.normalized());
  RunSeconds(1.0f);
  EXPECT_LT(Hp(a), hpA);
  EXPECT_LT(Hp(b), hpB) << "every body along the line, not only the first";
  EXPECT_FLOAT_EQ(Hp(titan), hpT);
  Stick({});
  // The level to compare with is read a little after the stick is centred, so damage from the
  // moment of release is not counted as new.
  RunSeconds(0.3f);
  const float held = Hp(a);
  RunSeconds(0.6f);
  EXPECT_NEAR(Hp(a), held, 0.5f) << "centred: no more damage";
}

TEST_F(TitanAbilityTest, ABladeArmSwingsAgainAndAgainWhileHeldToItsSide) {
  Steered(PoolName::TitanClockMan, 0.0f);
  Use(2);
  Stick({-1, 0});
  const size_t before = eng::Audio::Find(eng::AudioEvent::Kind::OneShot, "SwordSlash").size();
  // The stick is not touched during these three seconds, so the second slash has to come from
  // holding it. The sound is counted as the sign of a swing.
  RunSeconds(3.0f);
  EXPECT_GE(eng::Audio::Find(eng::AudioEvent::Kind::OneShot, "SwordSlash").size(), before + 2);
}

TEST_F(TitanAbilityTest, TheGunRingFillsTurnsAndLeavesNothingBehind) {
  TitanControl* titan = Steered(PoolName::TitanTVMan, 0.0f);
  auto* ring = Skill<ShootBulletTv>(titan);
  ASSERT_NE(ring, nullptr);
  Use(1);
  RunSeconds(0.5f);
  // The guns hang on the ring as children, so the child count is how far it has filled. Half a
  // second in it must be partly filled and not yet attacking; at two seconds all eight are there
  // and the attack may begin.
  const int early = ring->transform()->childCount();
  EXPECT_GT(early, 0);
  EXPECT_LT(early, 8);
  EXPECT_FALSE(ring->isAttack);
  RunSeconds(1.5f);
  ASSERT_EQ(ring->transform()->childCount(), 8);
  EXPECT_TRUE(ring->isAttack);
  const Vector3 c = ring->transform()->position();
  for (eng::Transform* g : ring->transform()->children())
    EXPECT_NEAR(Vector3::Distance(g->position(), c), 2.0f, 0.05f);
  RunSeconds(4.0f);
  EXPECT_GT(ring->speed, 90.0f) << "nearly 100 degrees a second";
  // Its shots fly outward, away from the titan.
  const float hp = Hp(titan);
  RunSeconds(1.0f);
  EXPECT_FLOAT_EQ(Hp(titan), hp);

  // Switched off mid-ring: no gun turns up afterwards.
  Off();
  Use(1);
  // Stops the skill while guns are still being added. The two seconds that follow would be enough
  // for a whole ring to fill, as seen above, so a fill that kept running would leave children
  // behind.
  RunSeconds(0.5f);
  Off();
  Frames(1);
  RunSeconds(2.0f);
  EXPECT_EQ(ring->transform()->childCount(), 0);
}

}  // namespace
