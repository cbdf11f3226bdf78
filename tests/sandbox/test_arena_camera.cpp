// BlockManager and CameraHandle: inner bounds and clamping, the map looks, the layouts per play
// state, follow (on, off, and a followed object going back to its pool), shake and the wall sound.
#include "engine/core/time.h"
#include "game/content/arena.h"
#include "game/sandbox/camera_handle.h"
#include "tests/sandbox/sandbox_scene.h"

namespace {

class ArenaTest : public SandboxSceneTest {
 protected:
  void SetUp() override {
    // The base has to run first: it resets the engine that BuildScene then fills, and BuildScene
    // sets block, gm and spawn for the tests.
    SandboxSceneTest::SetUp();
    BuildScene();
  }
};

TEST_F(ArenaTest, InnerBoundsAndClamping) {
  // The markers stand at x 10.5 and -10.5, top 6.5, floor -4.5 and drill floor -4.0, and each
  // bound is drawn in by 0.8: 10.5 - 0.8 = 9.7 and -4.0 + 0.8 = -3.2.
  EXPECT_FLOAT_EQ(block->GetXMax(), 9.7f);
  EXPECT_FLOAT_EQ(block->GetXMin(), -9.7f);
  EXPECT_FLOAT_EQ(block->GetYMax(), 5.7f);
  EXPECT_FLOAT_EQ(block->GetYMin(), -3.7f);
  EXPECT_FLOAT_EQ(block->GetYMinMapDrill(), -3.2f);
  struct Case {
    eng::Vector2 in;
    float addX, addY;
    eng::Vector2 out;
  } cases[] = {
      {{0, 0}, 0, 0, {0, 0}},
      {{50, -50}, 0, 0, {9.7f, -3.7f}},
      {{-50, 50}, 0, 0, {-9.7f, 5.7f}},
      {{50, 0}, 1, 0, {10.7f, 0}},
      {{-50, -50}, 1, -1, {-8.7f, -4.7f}},
  };
  // The additions shift a limit by their sign and do not widen the range: with addX = 1 the right
  // limit goes from 9.7 to 10.7 and the left from -9.7 to -8.7.
  for (const Case& c : cases) {
    eng::Vector2 got = block->ConvertPosition(c.in, c.addX, c.addY);
    EXPECT_NEAR(got.x, c.out.x, 1e-4f);
    EXPECT_NEAR(got.y, c.out.y, 1e-4f);
  }
  // An arena narrower than twice the inset inverts the bounds; the clamp stays defined.
  block->offSet = 20.0f;
  // The x limits are now 10.5 - 20 = -9.5 at most and 9.5 at least. std::clamp is undefined for
  // such a pair, so only a finite result is asked for, not a particular one.
  eng::Vector2 got = block->ConvertPosition({0, 0}, 0, 0);
  EXPECT_TRUE(std::isfinite(got.x) && std::isfinite(got.y));
}

TEST_F(ArenaTest, MissingMarkersGiveNeutralBounds) {
  block->blockX.clear();
  // A missing marker counts as 0, and the inset of 0.8 is still taken off.
  EXPECT_FLOAT_EQ(block->GetXMax(), -0.8f);
}

TEST_F(ArenaTest, OnlyTheLookNamedAfterTheMapIsShown) {
  eng::Object* looks[] = {eng::Object::Create("Default", block->gameObject()),
                          eng::Object::Create("Space", block->gameObject()),
                          eng::Object::Create("Moon", block->gameObject())};
  for (eng::Object* l : looks) block->mapObjects.emplace_back(l);
  gm->Map = GameMap::Space;
  // Setting Map on the manager takes effect in the next frame, while SetMapById below works at
  // once.
  Frames(1);
  EXPECT_FALSE(looks[0]->activeSelf());
  EXPECT_TRUE(looks[1]->activeSelf());
  EXPECT_FALSE(looks[2]->activeSelf());
  block->SetMapById(GameMap::Default);
  EXPECT_TRUE(looks[0]->activeSelf());
  EXPECT_FALSE(looks[1]->activeSelf());
  EXPECT_FALSE(looks[2]->activeSelf()) << "a name that is no map is always hidden";
}

TEST_F(ArenaTest, RandomPositionIsOneOfTheFirstFiveChildren) {
  // The choice is random, so it is drawn twenty times. MakeArena creates the five markers before
  // the floor, so they hold sibling indices 0 to 4 and the floor must not be returned.
  for (int i = 0; i < 20; ++i) {
    eng::Transform* t = block->GetRandomPosition();
    ASSERT_NE(t, nullptr);
    EXPECT_LT(t->GetSiblingIndex(), 5);
  }
  EXPECT_EQ(block->GetName(), "Arena");
}

TEST_F(ArenaTest, WallHitSoundAtMostTwiceASecondAlsoWhilePaused) {
  eng::Collision2D hard;
  // Speed 12 sounds and speed 9 does not, so the limit lies somewhere between them.
  hard.relativeVelocity = {0, -12};
  eng::Collision2D soft;
  soft.relativeVelocity = {0, -9};
  block->OnBlockContact(soft);
  EXPECT_EQ(eng::Audio::History().size(), 0u);
  block->OnBlockContact(hard);
  EXPECT_EQ(Played("Wall"), 1);
  EXPECT_EQ(eng::Audio::History().size(), 1u);
  RunSeconds(0.2f);
  block->OnBlockContact(hard);
  EXPECT_EQ(Played("Wall"), 1);
  eng::Time::SetTimeScale(0.0f);  // the re-arm counts real time
  // With the 0.2 seconds before it this makes 0.6, past the half second between sounds. Scaled
  // time stands still here, so a timer based on it would leave the sound blocked.
  RunSeconds(0.4f);
  block->OnBlockContact(hard);
  EXPECT_EQ(Played("Wall"), 2);
}

TEST_F(ArenaTest, FallingBoxHitsTheFloorWithASound) {
  // The floor's top is at -4.5, so the box falls about 7 units and lands within half a second.
  // Later, weaker contacts must not add a second sound.
  spawn->SpawnWithId({0, 3, 0}, PoolName::Wood)->GetComponent<eng::Rigidbody2D>()->set_velocity({0, -15});
  RunSeconds(1.0f);
  EXPECT_EQ(Played("Wall"), 1);
}

// ---- camera ----

class CameraTest : public ArenaTest {
 protected:
  void SetUp() override {
    ArenaTest::SetUp();
    camObj = eng::Camera::main()->gameObject();
    rig = eng::Object::Create("Main Camera Rig");
    // The camera hangs under a rig, so a shake can move it locally while the rig keeps its own
    // position.
    camObj->transform()->SetParent(rig->transform());
    handle = rig->AddComponent<CameraHandle>();
    handle->camera = eng::Camera::main();
    handle->cameraTransform = camObj;
    // The first entry is the normal arena layout, the second the lowered and enlarged one that
    // KillThem uses in play.
    block->MapInfos = {{{0, 0, 0}, {1, 1, 1}}, {{0, -1.3f, 0}, {1.5f, 1.5f, 1}}};
    gm->State = Gameplay::None;
    Frames(2);
  }
  float Zoom() const { return eng::Camera::main()->orthographicSize(); }

  eng::Object* camObj = nullptr;
  eng::Object* rig = nullptr;
  CameraHandle* handle = nullptr;
};

TEST_F(CameraTest, EachPlayStateHasItsZoomAndLayout) {
  struct Case {
    Gameplay state;
    GameMode mode;
    float zoom;
    float arenaY, arenaScale;
  } cases[] = {
      {Gameplay::Ingame, GameMode::Default, 5.5f, 0.0f, 1.0f},
      {Gameplay::None, GameMode::Default, 5.2f, 0.0f, 1.0f},
      {Gameplay::Ingame, GameMode::KillThem, 8.5f, -1.3f, 1.5f},
      {Gameplay::None, GameMode::KillThem, 5.2f, 0.0f, 1.0f},
  };
  // The cases share one scene and run in order, each starting from the layout the last one left.
  // The None rows therefore also prove the way back, from 8.5 to 5.2 in the last case.
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.state) + "/" + eng::EnumName(c.mode));
    gm->Mode = c.mode;
    gm->State = c.state;
    RunSeconds(0.6f);
    EXPECT_NEAR(Zoom(), c.zoom, 1e-3f);
    EXPECT_NEAR(block->transform()->position().y, c.arenaY, 1e-3f);
    EXPECT_NEAR(block->transform()->localScale().x, c.arenaScale, 1e-3f);
  }
  // A change to a state without a layout keeps the last one.
  gm->State = Gameplay::Spawn;
  // The mode is still KillThem, so treating Spawn like Ingame would pull the zoom to 8.5.
  RunSeconds(0.6f);
  EXPECT_NEAR(Zoom(), 5.2f, 1e-3f);
}

TEST_F(CameraTest, MainSceneBringsTheRigBackToTheCentre) {
  rig->transform()->SetPosition({3, 0, 0});
  handle->OnMainScene();
  RunSeconds(0.6f);
  EXPECT_NEAR(handle->GetPosition().x, 0.0f, 1e-4f);
}

TEST_F(CameraTest, FollowTogglesThroughTheActionWordAndReturnsHome) {
  ObjectCore* box = spawn->SpawnWithId({4, 2, 0}, PoolName::Wood);
  // Without gravity the box stays at (4, 2) and gives the camera a fixed target.
  box->GetComponent<eng::Rigidbody2D>()->set_gravityScale(0);
  // The action word applies to the selected object, so the selection has to be set before it is
  // sent.
  gm->ObjectSelection = box->gameObject();
  gm->SetActionObject("FolowCamera");
  EXPECT_TRUE(handle->isCameraFollow);
  RunSeconds(1.0f);
  // The tolerance is wide because the camera only closes in on its target, while the return below
  // must end exactly at home.
  EXPECT_NEAR(camObj->transform()->position().x, 4.0f, 0.05f);
  EXPECT_NEAR(camObj->transform()->position().y, 2.0f, 0.05f);
  // Only x and y follow. Taking over the box's z of 0 would put the camera in the plane of the
  // objects.
  EXPECT_NEAR(camObj->transform()->position().z, -10.0f, 1e-4f);
  gm->SetActionObject("FolowCamera");
  EXPECT_FALSE(handle->isCameraFollow);
  RunSeconds(0.55f);
  EXPECT_NEAR(camObj->transform()->position().x, 0.0f, 1e-4f);
  EXPECT_NEAR(camObj->transform()->position().y, 0.0f, 1e-4f);
}

TEST_F(CameraTest, FollowedObjectGoingBackToItsPoolStopsFollowingThatFrame) {
  ObjectCore* box = spawn->SpawnWithId({4, 2, 0}, PoolName::Wood);
  handle->SetupCameraFollow(box);
  Frames(5);
  // The spawn that follows may hand out this same object again, active and valid, so a check of
  // the pointer or the active flag alone would go on following it.
  box->RemoveObject();
  // Popped again at once: a new life, not the object that was followed.
  spawn->SpawnWithId({-4, 2, 0}, PoolName::Wood);
  Frames(1);
  EXPECT_FALSE(handle->isCameraFollow);
  EXPECT_FALSE(handle->objectCameraFollow);
  RunSeconds(0.55f);
  EXPECT_NEAR(camObj->transform()->position().x, 0.0f, 1e-4f);
}

TEST_F(CameraTest, ShakeLastsItsScaledTimeWithinItsRadiusAndEndsAtTheStart) {
  handle->ShakeCamera(2.0f);
  float maxOffset = 0.0f;
  int frames = 0;
  // The camera may still be at its start before the first frame, so the frame test forces one
  // pass. After that only an exact return ends the loop.
  while (camObj->transform()->localPosition() != handle->originalPosition || frames == 0) {
    Frames(1);
    ++frames;
    maxOffset = std::max(maxOffset, (camObj->transform()->localPosition() - handle->originalPosition).magnitude());
    // Stops the test if the shake never ends.
    ASSERT_LT(frames, 200);
  }
  // A strength of 2 lasts one second, or 60 frames, with two frames of slack for the start and the
  // end.
  EXPECT_NEAR(frames / 60.0f, 1.0f, 2.0f / 60.0f);
  EXPECT_LE(maxOffset, 0.2f + 1e-4f);
  EXPECT_GT(maxOffset, 0.0f);
  EXPECT_EQ(camObj->transform()->localPosition(), handle->originalPosition);
}

}  // namespace
