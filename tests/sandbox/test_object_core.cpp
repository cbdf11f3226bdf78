// ObjectCore: size steps, area hits, action words, power dispatch, the fresh state after a pop and
// the pause-time move by finger (driven through the touch reader at time scale 0).
#include <string>
#include <vector>

#include "engine/core/time.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/raycast_manager.h"
#include "tests/sandbox/sandbox_scene.h"

namespace {

// Records the calls the base class routes to its virtual operations.
class ProbeCore : public ObjectCore {
 public:
  std::vector<std::string> calls;
  eng::Vector2 push;
  // -1 stands for "never called", which keeps a hit whose damage was clamped to 0 apart from no
  // hit at all.
  float damage = -1.0f;
  void CaculateDamageAOE(eng::Vector2 d, float dmg) override {
    calls.push_back("damage");
    push = d;
    damage = dmg;
  }
  void CaculateEffectAOEFire(ParticleType, eng::Vector3, float) override { calls.push_back("fire"); }
  void CaculateEffectAOEIce(ParticleType, eng::Vector3, float) override { calls.push_back("ice"); }
  void CaculateEffectAOELighting(ParticleType, eng::Vector3, float) override { calls.push_back("lighting"); }
  void CaculateEffectAOEBlackHole(ParticleType, eng::Vector3, float) override { calls.push_back("blackhole"); }
  void WindPower() override { calls.push_back("wind"); }
  void GravityPower() override { calls.push_back("gravity"); }
  void LightingPower() override {
    calls.push_back("lightning");
    // Goes on to the base operation, unlike the wind or fire override, so that whatever the base
    // does to act only once per broadcast stays in force. LaserPower does the same.
    ObjectCore::LightingPower();
  }
  void FirePower() override { calls.push_back("firepower"); }
  void IcePower() override { calls.push_back("icepower"); }
  void WaterPower() override { calls.push_back("water"); }
  void LaserPower() override {
    calls.push_back("laser");
    ObjectCore::LaserPower();
  }
  void OnTitanStunDown(eng::Vector3, eng::Object*) override { calls.push_back("stun"); }
};

class ObjectCoreTest : public SandboxSceneTest {
 protected:
  void SetUp() override {
    SandboxSceneTest::SetUp();
    BuildScene();
  }
  // Builds the probe by hand instead of through the pool. It must hear GameEvent as soon as the
  // component is added, since tests broadcast without running a frame first.
  ProbeCore* Probe(eng::Vector3 at = {}) {
    eng::Object* o = eng::Object::Create("Probe");
    o->transform()->SetPosition(at);
    return o->AddComponent<ProbeCore>();
  }
};

TEST_F(ObjectCoreTest, SizeStepsStopAtTheEndsAndResetOnInitialized) {
  ObjectCore* c = spawn->SpawnWithId({0, 0, 0}, PoolName::Wood);
  c->transform()->SetLocalScale({2, 2, 1});
  // The size steps are factors of defaultScale: with 2 the lowest step gives 0.7 x 2 = 1.4, the
  // middle one 2 and the highest 1.4 x 2 = 2.8.
  c->defaultScale = {2, 2, 1};
  c->ScaleUpObject();
  c->ScaleUpObject();
  // Index 2 is the last step, so further calls must change neither the scale nor the height; a
  // lift on each call would show in y.
  c->ScaleUpObject();
  EXPECT_EQ(c->scaleIndex, 2);
  EXPECT_NEAR(c->transform()->localScale().x, 2.8f, 1e-4f);
  EXPECT_NEAR(c->transform()->position().y, 3.0f, 1e-4f) << "moved up once";
  EXPECT_NEAR(c->GetScaleRate(), 1.4f, 1e-4f);
  c->Initialized(PoolName::Wood, false);
  EXPECT_EQ(c->scaleIndex, 1);
  EXPECT_NEAR(c->transform()->localScale().x, 2.0f, 1e-4f);
  c->ScaleDownObject();
  // The first call goes from index 1 to 0, the second is already at the lower end and must do
  // nothing.
  c->ScaleDownObject();
  EXPECT_EQ(c->scaleIndex, 0);
  EXPECT_NEAR(c->transform()->localScale().x, 1.4f, 1e-4f);
  c->ScaleUpObject();
  EXPECT_EQ(c->scaleIndex, 1);
}

TEST_F(ObjectCoreTest, AreaHitFallOffAndItsCalls) {
  struct Case {
    const char* why;
    eng::Vector3 center;
    // An object exactly at the edge is out of range: size 3 at distance 3 gives no call.
    float size, damage;
    ParticleType type;
    std::vector<std::string> calls;
    // Expected damage is size / distance x damage x 0.75, capped at the damage sent. Size 5 at
    // distance 4 with damage 10 gives 9.375, while size 4 at distance 2 would give 15 and is cut
    // to 10. Where no damage call is expected this holds the probe's untouched -1. Damage 0 makes
    // no such call, yet a negative one does, with 0.
    float wantDamage;
  } cases[] = {
      {"centre on the object", {0.05f, 0, 0}, 5, 10, ParticleType::Fire, {}, -1},
      {"out of range", {3, 0, 0}, 3, 10, ParticleType::Fire, {}, -1},
      {"fire", {2, 0, 0}, 4, 10, ParticleType::Fire, {"fire", "damage"}, 10},  // 4/2*10*0.75 capped
      {"far: fall-off", {4, 0, 0}, 5, 10, ParticleType::None, {"damage"}, 5.0f / 4.0f * 10 * 0.75f},
      {"biohazard: no effect operation", {2, 0, 0}, 4, 10, ParticleType::Biohazard, {"damage"}, 10},
      {"no damage", {2, 0, 0}, 4, 0, ParticleType::Ice, {"ice"}, -1},
      {"negative damage clamps to 0", {2, 0, 0}, 4, -5, ParticleType::Lighting, {"lighting", "damage"}, 0},
      {"black hole", {1, 0, 0}, 2, 1, ParticleType::BlackHole, {"blackhole", "damage"}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ProbeCore* p = Probe();
    GameEvent::OnAOEDamageMethod(c.center, c.size, c.damage, c.type);
    EXPECT_EQ(p->calls, c.calls);
    EXPECT_NEAR(p->damage, c.wantDamage, 1e-4f);
    // Removed at once, so probes of earlier cases do not pile up at the origin and answer later
    // broadcasts.
    eng::Object::DestroyImmediate(p->gameObject());
  }
  // The push points at the centre, 1.25 x min(size, 10) long.
  ProbeCore* p = Probe({1, 1, 0});
  // The centre is 12 units straight above the probe and inside size 20. The push counts the size
  // as 10 at most, so it is 1.25 x 10 = 12.5 long and not 25.
  GameEvent::OnAOEDamageMethod({1, 13, 0}, 20, 10, ParticleType::None);
  EXPECT_NEAR(p->push.x, 0.0f, 1e-4f);
  EXPECT_NEAR(p->push.y, 12.5f, 1e-3f);
}

TEST_F(ObjectCoreTest, ActionWordsToggleExactlyAndCouple) {
  struct Step {
    std::string action;
    std::vector<float> values;
    // One core takes all the steps in turn, so each list is also the state the next row starts
    // from. AutoAttack brings Active along, and taking Active away removes both. MakeWeightless
    // stays in the list while its value changes and leaves it at 1.0.
    std::vector<std::string> after;
  } steps[] = {
      {"AutoAttack", {}, {"AutoAttack", "Active"}},
      {"Active", {}, {}},  // removing Active removes AutoAttack too
      {"active", {}, {}},  // case matters
      {"Frezze", {}, {"Frezze"}},
      {"Aim", {}, {"Frezze", "Aim"}},
      {"FolowCamera", {}, {"Frezze", "Aim", "FolowCamera"}},
      {"Frezze", {}, {"Aim", "FolowCamera"}},
      {"MakeWeightless", {0.5f}, {"Aim", "FolowCamera", "MakeWeightless"}},
      {"MakeWeightless", {0.2f}, {"Aim", "FolowCamera", "MakeWeightless"}},
      {"Resize", {1.3f}, {"Aim", "FolowCamera", "MakeWeightless", "Resize"}},
      {"MakeWeightless", {1.0f}, {"Aim", "FolowCamera", "Resize"}},
      {"Active", {2.0f}, {"Aim", "FolowCamera", "Resize"}},  // not a valued word
      {"AutoAttack", {4.0f}, {"Aim", "FolowCamera", "Resize", "AutoAttack", "Active"}},
      {"Resize", {}, {"Aim", "FolowCamera", "Resize", "AutoAttack", "Active"}},  // needs a value: ignored
  };
  ProbeCore* p = Probe();
  for (const Step& s : steps) {
    SCOPED_TRACE(s.action);
    if (s.values.empty())
      p->SetActionIntoObject(s.action);
    else
      p->SetActionIntoObject(s.action, s.values);
    // Compared in order: a new word goes to the end, and a removed one leaves the others as they
    // were.
    EXPECT_EQ(p->Actions, s.after);
  }
}

TEST_F(ObjectCoreTest, PowersActOnlyInThePowerStateAndLightningAndLaserOnce) {
  struct Case {
    PowerType type;
    const char* call;
    int stepsActing;  // of three steps
  } cases[] = {
      {PowerType::Wind, "wind", 3},     {PowerType::Gravity, "gravity", 3}, {PowerType::Fire, "firepower", 3},
      {PowerType::Ice, "icepower", 3},  {PowerType::Water, "water", 3},     {PowerType::Lighting, "lightning", 1},
      {PowerType::Laser, "laser", 1},   {PowerType::Teleport, "", 0},      {PowerType::Acid, "", 0},
  };
  ProbeCore* p = Probe();
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.type));
    p->calls.clear();
    PowerData data;
    data.PowerType = c.type;
    GameEvent::OnInfluenceOfPowerMethod(data);
    // The power is announced before the state allows it. It has to be remembered while Ingame
    // holds it back and then act in Power without a second broadcast.
    gm->State = Gameplay::Ingame;
    // Steps are called by hand, so their number is exact and no frame runs in which the manager
    // could react to the state.
    for (int i = 0; i < 3; ++i) p->FixedUpdate();
    EXPECT_TRUE(p->calls.empty()) << "acted outside the Power state";
    gm->State = Gameplay::Power;
    for (int i = 0; i < 3; ++i) p->FixedUpdate();
    EXPECT_EQ(static_cast<int>(p->calls.size()), c.stepsActing);
    // Teleport and Acid leave the list empty, so there is no first call to look at.
    if (c.stepsActing) {
      EXPECT_EQ(p->calls[0], c.call);
    }
    // A default PowerData switches the power off, so the next type starts without the last one
    // still set.
    GameEvent::OnInfluenceOfPowerMethod(PowerData{});
  }
}

TEST_F(ObjectCoreTest, TitanAbilitiesReachTheirOperations) {
  ProbeCore* p = Probe();
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::StunDown, {0, 0, 0}, nullptr);
  EXPECT_EQ(p->calls, std::vector<std::string>{"stun"});
}

TEST_F(ObjectCoreTest, APooledObjectComesBackFreeOfItsLastLife) {
  ObjectCore* c = spawn->SpawnWithId({0, 0, 0}, PoolName::Wood);
  PowerData wind;
  wind.PowerType = PowerType::Wind;
  GameEvent::OnInfluenceOfPowerMethod(wind);
  // Each field gets a value that a fresh object does not have, so anything left over from this
  // life would show after the next spawn.
  c->IsMoveOnPause = true;
  c->IsConnection = true;
  c->UtilityState = UtilityState::Broken;
  c->Actions = {"Active"};
  c->RemoveObject();
  // The off broadcast comes while it is parked: it does not hear it.
  GameEvent::OnInfluenceOfPowerMethod(PowerData{});
  ObjectCore* again = spawn->SpawnWithId({1, 0, 0}, PoolName::Wood);
  // Stops the test if the pool hands out another object, because the checks below would then pass
  // without proving that anything was reset.
  ASSERT_EQ(again, c);
  EXPECT_EQ(again->PowerData.PowerType, PowerType::None);
  EXPECT_FALSE(again->IsMoveOnPause);
  EXPECT_FALSE(again->IsConnection);
  EXPECT_EQ(again->UtilityState, UtilityState::Normal);
  EXPECT_TRUE(again->Actions.empty());
}

TEST_F(ObjectCoreTest, PositionOfACharacterIsItsTorsoAndWithoutOneItsRoot) {
  ObjectCore* person = spawn->SpawnWithId({2, 0, 0}, PoolName::Character);
  // The torso sits 1 above the root, so a character spawned at y 0 reports y 1.
  EXPECT_NEAR(person->GetPosition().y, 1.0f, 1e-4f);
  EXPECT_EQ(person->GetCenter()->name(), "body-1");
  ProbeCore* p = Probe({4, 4, 0});
  p->Tag = "People";  // no torso: the object itself
  EXPECT_NEAR(p->GetPosition().x, 4.0f, 1e-4f);
  EXPECT_EQ(p->GetCenter(), p->gameObject());
}

// ---- pause-time moving through the touch reader ----

class PauseMoveTest : public ObjectCoreTest {
 protected:
  void SetUp() override {
    ObjectCoreTest::SetUp();
    auto* reader = eng::Object::Create("RaycastManager")->AddComponent<RaycastManager>();
    // The mask includes 29, the layer on which QueryBox places its boxes.
    reader->IngoreLayer = eng::Physics2D::MaskOf({9, 19, 20, 29});
    gm->GameState = GameState::Pause;
    // Game time stands still in these tests, so the dragging and the slide back have to run on
    // real time.
    eng::Time::SetTimeScale(0.0f);
  }
  ObjectCore* Box(eng::Vector2 at) { return spawn->SpawnWithId({at.x, at.y, 0}, PoolName::Wood); }
  // A layer-29 query box over an object, as the templates carry.
  static void QueryBox(ObjectCore* c) {
    eng::Object* ray = eng::Object::Create("raycast", c->gameObject());
    ray->set_tag(c->gameObject()->tag());
    ray->set_layer(29);
    auto* col = ray->AddComponent<eng::BoxCollider2D>();
    // A trigger can be found by queries without pushing the objects it overlaps.
    col->set_isTrigger(true);
  }
};

TEST_F(PauseMoveTest, PressedObjectFollowsTheFingerAtSixtyUnitsASecondInsideTheArena) {
  ObjectCore* box = Box({0, 0});
  ObjectCore* other = Box({-6, 0});
  TouchDown({0, 0});
  TouchMove({30, 0}, 1);  // far past the right wall
  // At 60 frames a second the speed comes to 1 unit a frame, so x = 1 means that just one of these
  // two frames moved the box.
  Frames(2);
  EXPECT_TRUE(box->IsMoveOnPause);
  EXPECT_FALSE(other->IsMoveOnPause);
  EXPECT_NEAR(box->transform()->position().x, 1.0f, 0.01f) << "one frame at 60 units per second";
  // Enough frames to reach the finger at x 30 if nothing held the box back; it must stop at 10.5 -
  // 0.8 = 9.7.
  Frames(30);
  EXPECT_NEAR(box->transform()->position().x, 10.5f - 0.8f, 0.01f);
  EXPECT_NEAR(other->transform()->position().x, -6.0f, 1e-4f);
  TouchUp();
  Frames(1);
  EXPECT_FALSE(box->IsMoveOnPause);
  EXPECT_NEAR(box->transform()->position().x, 9.7f, 0.01f) << "an empty drop place keeps it";
}

TEST_F(PauseMoveTest, ArmDragMovesTheWholeCharacterWithItsTorsoUnderTheFinger) {
  ObjectCore* person = spawn->SpawnWithId({-3, -1, 0}, PoolName::Character);
  ObjectCore* gun = spawn->SpawnWithId({5, 2, 0}, PoolName::Pistol);
  // An offset other than zero, so that a drag wrongly writing to every listener would be noticed.
  gun->BeganOffset = {0.25f, 0, 0};
  TouchDown({-2.4f, 0.0f});  // the arm
  TouchMove({2, 2}, 1);
  // The torso has about 5.4 units to go, from (-3, 0) to (2, 2), so at 1 unit a frame 20 frames
  // are plenty.
  Frames(20);
  EXPECT_TRUE(person->IsMoveOnPause);
  EXPECT_NEAR(person->GetPosition().x, 2.0f, 0.02f);
  EXPECT_NEAR(person->GetPosition().y, 2.0f, 0.02f);
  // The finger holds the torso at y 2, and the root follows 1 below it.
  EXPECT_NEAR(person->transform()->position().y, 1.0f, 0.02f);
  // Listeners that do not move keep their own offset.
  EXPECT_NEAR(gun->BeganOffset.x, 0.25f, 1e-5f);
  EXPECT_FALSE(gun->IsMoveOnPause);
}

TEST_F(PauseMoveTest, ABrokenCharacterIsNotMoved) {
  ObjectCore* person = spawn->SpawnWithId({-3, -1, 0}, PoolName::Character);
  person->UtilityState = UtilityState::Broken;
  // The same press and move as in the arm drag test, so the Broken state alone accounts for the
  // character staying put.
  TouchDown({-2.4f, 0.0f});
  TouchMove({2, 2}, 1);
  Frames(5);
  EXPECT_FALSE(person->IsMoveOnPause);
  EXPECT_NEAR(person->transform()->position().x, -3.0f, 1e-4f);
}

TEST_F(PauseMoveTest, DropOnATakenPlaceSlidesBackInAFewFramesOfRealTime) {
  ObjectCore* box = Box({-4, 0});
  ObjectCore* other = Box({3, 0});
  // Both objects get a query box, so the drop meets the box's own as well as the one of the object
  // already there.
  QueryBox(box);
  QueryBox(other);
  TouchDown({-4, 0});
  // Seven units in 30 moves are about 0.23 a frame, less than the 1 unit a frame the box can
  // follow, so it keeps up with the finger.
  for (int i = 1; i <= 30; ++i) TouchMove({-4.0f + 7.0f * i / 30.0f, 0}, i);
  Frames(31);
  ASSERT_NEAR(box->transform()->position().x, 3.0f, 0.05f);
  TouchUp();
  Frames(1);
  EXPECT_FALSE(box->IsMoveOnPause);
  // 0.15 s of real time is 9 frames; the slide ends exactly at the start.
  Frames(4);
  // Five of the nine frames have passed since the release, so the box must be clear of both ends;
  // a jump straight back would fail here.
  float mid = box->transform()->position().x;
  EXPECT_LT(mid, 2.9f);
  EXPECT_GT(mid, -3.9f);
  // Thirteen frames after the release the slide is over. The other object must not have been
  // pushed by the overlap.
  Frames(8);
  EXPECT_NEAR(box->transform()->position().x, -4.0f, 1e-4f);
  EXPECT_NEAR(other->transform()->position().x, 3.0f, 1e-4f);
}

TEST_F(PauseMoveTest, DropOnItsOwnQueryBoxIsNotTaken) {
  ObjectCore* box = Box({-4, 0});
  QueryBox(box);
  TouchDown({-4, 0});
  TouchMove({-2, 0}, 1);
  TouchUp(10);
  // Long enough for the release and a whole nine-frame slide after it, so a drop wrongly taken as
  // blocked would have brought the box back to -4.
  Frames(25);
  EXPECT_NEAR(box->transform()->position().x, -2.0f, 1e-3f);
}

}  // namespace
