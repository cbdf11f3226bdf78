// The state controller and the clip player, played through the frame loop.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/render/animation.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

using namespace eng;

namespace {

// One frame advances the clock by a tenth of a second, so five frames are half of a one-second
// clip.
constexpr float kFrame = 0.1f;

// Fixture for tests that need no display. Clips are driven by whole engine frames, and the pose is
// then read back from the rig.
class Animation : public ::testing::Test {
 protected:
  void SetUp() override { Engine::Get().ResetForTests(); }
  void TearDown() override {
    // Tests here set the scale to 0. Putting it back in TearDown keeps that from depending on the
    // test reaching its own restoring line.
    Time::SetTimeScale(1.0f);
    Engine::Get().ResetForTests();
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Engine::Get().RunFrame(kFrame);
  }
  // A root with a child "arm" that has a child "hand" with a sprite renderer.
  Object* MakeRig() {
    // Curve paths are written relative to this root, so the two children are reached as "arm" and
    // "arm/hand".
    Object* root = Object::Create("rig");
    Object* arm = Object::Create("arm", root);
    Object* hand = Object::Create("hand", arm);
    hand->AddComponent<SpriteRenderer>();
    return root;
  }
  // Builds a clip that moves the arm in a straight line from 0 to `to`, which makes the arm's x a
  // readout of clip time: x = to * t / length. A one-second slide to 2 stands at 1 after 0.5 s.
  static AnimClip Slide(const std::string& name, float to, bool loop, float length = 1.0f) {
    AnimClip c{.name = name, .length = length, .loop = loop};
    c.curves.push_back({"arm", AnimProperty::LocalPositionX, {{0.0f, 0.0f}, {length, to}}});
    return c;
  }
  // Needs a rig from MakeRig, since the result of Find is used without a check.
  static float ArmX(Object* root) { return root->transform()->Find("arm")->localPosition().x; }
};

// ---- curves and clips ----

TEST_F(Animation, CurvesInterpolateFloatsAndStepFlagsAndSprites) {
  Object* root = MakeRig();
  auto tex = Texture::Create(4, 4);
  auto spriteA = Sprite::Create(tex, Rect{0, 0, 2, 2}, {0.5f, 0.5f}, 16.0f);
  auto spriteB = Sprite::Create(tex, Rect{2, 2, 2, 2}, {0.5f, 0.5f}, 16.0f);
  AnimClip c{.name = "all", .length = 1.0f};
  c.curves.push_back({"arm", AnimProperty::LocalRotationZ, {{0.0f, 0.0f}, {1.0f, 90.0f}}});
  c.curves.push_back({"arm/hand", AnimProperty::ColorA, {{0.0f, 1.0f}, {1.0f, 0.0f}}});
  // A flag has no value between its keys, so the hand stays active until 0.6: still on in the 0.5
  // row, off in the 0.7 row.
  c.curves.push_back({"arm/hand", AnimProperty::Active, {{0.0f, 1.0f}, {0.6f, 0.0f}}});
  // The key values are indexes into the sprite list at the end: 0 picks spriteA, and 1 picks
  // spriteB from 0.5 on.
  c.curves.push_back({"arm/hand", AnimProperty::Sprite, {{0.0f, 0.0f}, {0.5f, 1.0f}}, {spriteA, spriteB}});
  // The rig has no such object. Sampling is expected to pass over the curve and still pose the
  // rest.
  c.curves.push_back({"missing/path", AnimProperty::LocalScaleX, {{0.0f, 3.0f}}});
  // Looked up once, before sampling starts. The last two rows switch the hand off, and the checks
  // go on reading it through this pointer.
  Transform* hand = root->transform()->Find("arm/hand");
  auto* sr = hand->gameObject()->GetComponent<SpriteRenderer>();

  struct Case {
    float t;
    float rotation, alpha;
    bool active;
    const Sprite* sprite;
  };
  // Times run forward on one rig, each sample overwriting the last pose. At 0.25 the rotation is
  // 0.25 * 90 = 22.5 and alpha is 1 - 0.25 = 0.75.
  const Case cases[] = {
      {-1.0f, 0.0f, 1.0f, true, spriteA.get()},  // before the first key: the first key
      {0.25f, 22.5f, 0.75f, true, spriteA.get()},
      {0.5f, 45.0f, 0.5f, true, spriteB.get()},  // a stepped key takes over at its own time
      {0.7f, 63.0f, 0.3f, false, spriteB.get()},
      {5.0f, 90.0f, 0.0f, false, spriteB.get()},  // after the last key: the last key
  };
  for (const Case& k : cases) {
    c.Sample(root->transform(), k.t);
    SCOPED_TRACE(k.t);
    EXPECT_NEAR(root->transform()->Find("arm")->localEulerAngles().z, k.rotation, 1e-3f);
    EXPECT_NEAR(sr->color.a, k.alpha, 1e-5f);
    EXPECT_EQ(hand->gameObject()->activeSelf(), k.active);
    EXPECT_EQ(sr->sprite.get(), k.sprite);
  }
}

// ---- the controller ----

TEST_F(Animation, ControllerStartsInItsDefaultStateAndPlaysStatesByName) {
  Object* root = MakeRig();
  auto* anim = root->AddComponent<AnimationController>();
  anim->AddState(Slide("Idle", 0.0f, true));
  anim->AddState(Slide("MoveRight", 2.0f, true));
  anim->defaultState = "Idle";
  // The default state is checked after a frame has run, not straight after it is named.
  Frames(1);
  EXPECT_EQ(anim->currentState(), "Idle");

  anim->Play("MoveRight");
  Frames(5);  // half a pass
  EXPECT_EQ(anim->currentState(), "MoveRight");
  EXPECT_NEAR(ArmX(root), 1.0f, 1e-3f);

  // An unknown name must leave the running state alone rather than stop it.
  anim->Play("NoSuchState");
  EXPECT_EQ(anim->currentState(), "MoveRight");
}

// Five frames with a Play before each must add up to 0.5 s. Had each Play rewound the state, its
// time would stand at 0.1 and the arm at 0.2 instead of 1.
TEST_F(Animation, PlayingTheCurrentStateAgainDoesNotRestartIt) {
  Object* root = MakeRig();
  auto* anim = root->AddComponent<AnimationController>();
  anim->AddState(Slide("MoveRight", 2.0f, false));
  anim->Play("MoveRight");
  // A caller that asks every step, as the walking code does.
  for (int i = 0; i < 5; ++i) {
    anim->Play("MoveRight");
    Frames(1);
  }
  EXPECT_NEAR(anim->stateTime(), 0.5f, 1e-4f);
  EXPECT_NEAR(ArmX(root), 1.0f, 1e-3f);
  // 2.5 s in all, well past the one-second length. A looping state would have wrapped round by
  // now.
  Frames(20);  // a once state holds its end
  EXPECT_NEAR(ArmX(root), 2.0f, 1e-3f);
  // The log counts requests, not state changes: one Play before the loop and five inside it.
  EXPECT_EQ(anim->calls().size(), 6u);
  EXPECT_EQ(anim->calls().front(), "Play:MoveRight");
}

// Each step makes at most one Play and one trigger, runs a frame and compares the state. The steps
// share one controller, so every row starts from the state the row above left.
TEST_F(Animation, TriggersFollowTransitionsOutOfTheCurrentStateOnly) {
  Object* root = MakeRig();
  auto* anim = root->AddComponent<AnimationController>();
  anim->AddState(Slide("Idle", 0.0f, true));
  anim->AddState(Slide("MoveRight", 2.0f, true));
  anim->AddState(Slide("MoveLeft", -2.0f, true));
  anim->AddState(Slide("Hurt", 5.0f, false));
  anim->AddTransition("MoveRight", "None", "Idle");
  anim->AddTransition("MoveLeft", "None", "Idle");
  // An empty source state matches any state, which is how "Hit" reaches Hurt without a transition
  // of its own from each one.
  anim->AddTransition("", "Hit", "Hurt");
  anim->defaultState = "Idle";
  Frames(1);

  struct Step {
    const char* play;     // nullptr: none
    const char* trigger;  // nullptr: none
    const char* state;    // expected after
  };
  // In the fourth row both calls come before the frame: Play enters MoveLeft, then "None" leads
  // from there to Idle. The last row raises "None" in Hurt, which has no way out on it, so the
  // state stays.
  const Step steps[] = {
      {nullptr, "None", "Idle"},        // no transition out of Idle uses it: dropped
      {"MoveRight", nullptr, "MoveRight"},
      {nullptr, "None", "Idle"},
      {"MoveLeft", "None", "Idle"},
      {"MoveLeft", "Hit", "Hurt"},      // from any state
      {nullptr, "None", "Hurt"},
  };
  for (const Step& s : steps) {
    // Play goes first so that the trigger is matched against the state just entered, not the one
    // before it.
    if (s.play) anim->Play(s.play);
    if (s.trigger) anim->SetTrigger(s.trigger);
    Frames(1);
    EXPECT_EQ(anim->currentState(), s.state) << (s.play ? s.play : "-") << " / " << (s.trigger ? s.trigger : "-");
  }
  // The dropped trigger left nothing pending: walking again stays walking.
  anim->Play("MoveRight");
  // The loop ended in Hurt with an unused "None". Had it been kept, MoveRight's own transition
  // would take it now and land in Idle.
  Frames(3);
  EXPECT_EQ(anim->currentState(), "MoveRight");
}

// Five frames at scale 0 must add nothing. If they counted, the ten frames would make a full
// second and the arm would be at 2, not 1.
TEST_F(Animation, ControllerRunsOnGameTime) {
  Object* root = MakeRig();
  auto* anim = root->AddComponent<AnimationController>();
  anim->AddState(Slide("MoveRight", 2.0f, false));
  anim->Play("MoveRight");
  Time::SetTimeScale(0.0f);
  Frames(5);
  EXPECT_NEAR(ArmX(root), 0.0f, 1e-4f);
  Time::SetTimeScale(1.0f);
  Frames(5);
  EXPECT_NEAR(ArmX(root), 1.0f, 1e-3f);
}

// ---- the clip player ----

class ClipPlayerTest : public Animation {
 protected:
  // Adds a player with two clips and operations that record their own names in `called`, so a test
  // can compare the exact order of events. Automatic play is off, leaving each test to choose when
  // playback begins.
  ClipPlayer* MakePlayer(Object* root) {
    auto* player = root->AddComponent<ClipPlayer>();
    player->playAutomatically = false;
    AnimClip flash = Slide("flash", 1.0f, false, 0.5f);
    flash.events = {{0.0f, "OnStart"}, {0.25f, "OnPushup"}, {0.5f, "OnEnd"}};
    AnimClip spin = Slide("spin", 3.0f, true, 0.4f);
    spin.events = {{0.0f, "OnTurn"}, {0.2f, "OnHalf"}};
    // The order matters: tests address flash as index 0 and spin as index 1.
    player->clips = {flash, spin};
    // `op` is captured by value because the loop variable changes on every pass. The literals it
    // points to last for the whole program.
    for (const char* op : {"OnStart", "OnPushup", "OnEnd", "OnTurn", "OnHalf"})
      player->RegisterOperation(op, [this, op] { called.push_back(op); });
    return player;
  }
  std::vector<std::string> called;
};

// 0.3 s passes the events at 0 and 0.25 but not the one at 0.5. The later frames run far beyond
// the end, yet OnEnd, which sits exactly on the clip's length, must come once and only once.
TEST_F(ClipPlayerTest, OnceClipCallsEachEventOnceAndHoldsItsEnd) {
  Object* root = MakeRig();
  ClipPlayer* player = MakePlayer(root);
  ASSERT_TRUE(player->Play("flash"));
  EXPECT_TRUE(player->IsPlaying("flash"));
  Frames(3);
  EXPECT_EQ(called, (std::vector<std::string>{"OnStart", "OnPushup"}));
  Frames(10);
  EXPECT_EQ(called, (std::vector<std::string>{"OnStart", "OnPushup", "OnEnd"}));
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_NEAR(ArmX(root), 1.0f, 1e-4f);
}

TEST_F(ClipPlayerTest, PlayRewindsAndStopsTheOtherClip) {
  Object* root = MakeRig();
  ClipPlayer* player = MakePlayer(root);
  player->Play("spin");
  Frames(1);
  player->Play(0);  // by index: flash, from its start
  EXPECT_FALSE(player->IsPlaying("spin"));
  EXPECT_TRUE(player->IsPlaying("flash"));
  // No frame has run since Play, so the start pose has to be applied by Play itself. Spin had left
  // the arm at 3 * 0.1 / 0.4 = 0.75.
  EXPECT_NEAR(ArmX(root), 0.0f, 1e-4f);
  Frames(1);
  player->Play("flash");  // once more mid-way: back to 0, its start event again
  Frames(1);
  EXPECT_EQ(called, (std::vector<std::string>{"OnTurn", "OnStart", "OnStart"}));

  // A failed Play, by name or by index, returns false and must not disturb the clip already
  // running.
  EXPECT_FALSE(player->Play("nothing"));
  EXPECT_FALSE(player->Play(7));
  EXPECT_TRUE(player->IsPlaying("flash"));
}

// The fifth call is the OnTurn at time 0 of the third pass, since the end of the second pass at
// 0.8 s is also the start of the next.
TEST_F(ClipPlayerTest, LoopingClipFiresItsEventsEveryPass) {
  Object* root = MakeRig();
  ClipPlayer* player = MakePlayer(root);
  player->Play("spin");
  Frames(8);  // 0.8 s: two passes of 0.4 s
  EXPECT_EQ(called, (std::vector<std::string>{"OnTurn", "OnHalf", "OnTurn", "OnHalf", "OnTurn"}));
  EXPECT_TRUE(player->IsPlaying());
}

TEST_F(ClipPlayerTest, ClipSpeedScalesPlayback) {
  Object* root = MakeRig();
  ClipPlayer* player = MakePlayer(root);
  player->clips[0].speed = 2.0f;
  player->Play("flash");
  // One frame at double speed covers 0.2 s of the 0.5 s clip, so the arm is at 0.2 / 0.5 = 0.4.
  Frames(1);
  EXPECT_NEAR(ArmX(root), 0.4f, 1e-4f);
}

TEST_F(ClipPlayerTest, DefaultClipPlaysWhenEnabledAndUnregisteredEventsAreSkipped) {
  Object* root = MakeRig();
  // Switched off while the player is set up, so that the activation below finds the clips and the
  // default index already in place.
  root->SetActive(false);
  ClipPlayer* player = MakePlayer(root);
  player->playAutomatically = true;
  player->defaultClip = 1;
  player->UnregisterOperation("OnTurn");
  root->SetActive(true);
  EXPECT_TRUE(player->IsPlaying("spin"));
  // 0.3 s passes both of spin's events. The one without an operation is skipped and does not hold
  // back the other.
  Frames(3);
  EXPECT_EQ(called, (std::vector<std::string>{"OnHalf"}));
}

// Covers Play being called from inside an operation, while the player is still handling that
// frame's events. The restart must neither carry on with the old pass nor call OnPushup again at
// once.
TEST_F(ClipPlayerTest, AnOperationThatRestartsTheClipEndsTheOldPass) {
  Object* root = MakeRig();
  ClipPlayer* player = MakePlayer(root);
  int pushes = 0;
  player->RegisterOperation("OnPushup", [&] {
    ++pushes;
    player->Play("flash");
  });
  player->Play("flash");
  Frames(3);  // crosses 0.25: restarted, so OnEnd of the old pass never comes
  EXPECT_EQ(pushes, 1);
  EXPECT_EQ(std::count(called.begin(), called.end(), "OnEnd"), 0);
  EXPECT_TRUE(player->IsPlaying("flash"));
  EXPECT_LT(player->time(), 0.25f);
}

TEST_F(ClipPlayerTest, StopHoldsThePoseAndRunsOnGameTime) {
  Object* root = MakeRig();
  ClipPlayer* player = MakePlayer(root);
  player->Play("flash");
  Time::SetTimeScale(0.0f);
  Frames(4);
  EXPECT_NEAR(player->time(), 0.0f, 1e-5f);
  Time::SetTimeScale(1.0f);
  // 0.2 s of flash puts the arm part of the way along, so holding the pose differs from both
  // rewinding to 0 and jumping to the end.
  Frames(2);
  player->Stop();
  const float x = ArmX(root);
  Frames(4);
  EXPECT_FALSE(player->IsPlaying());
  EXPECT_FLOAT_EQ(ArmX(root), x);
}

}  // namespace
