/*
 * Drives a live GameManager through whole frames and checks what it asks of the camera, arena and
 * screen managers. Spies take the place of those managers and write each request as text into the
 * running test's list, reached through one global pointer that SetUp sets and TearDown clears, so
 * a test compares plain strings in order. The spies have to exist, and have had a frame, before
 * the GameManager is created. Further tests use the same fixture for the item catalogues, the
 * shared enumerations, the ray queries and the touch handle, where results are read directly
 * instead of through the list.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/camera.h"
#include "game/framework/settings_override.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/screen_interfaces.h"
#include "game/sandbox/sandbox_helpers.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Object;
using eng::Vector2;
using eng::Vector3;

// The managers GameManager drives, recording what they are asked.
std::vector<std::string>* g_calls = nullptr;
void Record(const std::string& c) {
  // Outside a test the pointer is null and the request is dropped, so a spy may be called during
  // set-up or teardown without a list to write to.
  if (g_calls) g_calls->push_back(c);
}
class CameraSpy : public CameraHandle {
 public:
  void OnGameScene() override { Record("OnGameScene"); }
  void OnKillScene() override { Record("OnKillScene"); }
  void OnMainScene() override { Record("OnMainScene"); }
  // Writes the name of the followed object, so the core must be attached to an object by the time
  // the camera is asked to follow it.
  void SetupCameraFollow(ObjectCore* o) override { Record("follow " + o->gameObject()->name()); }
};
class ArenaSpy : public BlockManager {
 public:
  void SetMapById(GameMap m) override { Record("SetMapById " + eng::EnumName(m)); }
};
// One component answers both interfaces, so canvas switches and shell prompts land in one list in
// the order they were made.
class ScreensSpy : public eng::Component, public ScreenSwitch, public PlayShell {
 public:
  void SelectCanvas(const std::string& s) override { Record("SelectCanvas " + s); }
  void ShowLanguagePrompt() override { Record("ShowLanguage"); }
  void ShowBornPrompt() override { Record("ShowBorn"); }
  // The recorded word differs from the method's name; Reactions() filters on exactly this text, so
  // the two must change together.
  void SetIngame() override { Record("IsIngame"); }
};
// An object core recording the action words it is given.
class CoreSpy : public ObjectCore {
 public:
  void SetActionIntoObject(const std::string& w) override { Record(w); }
  void SetActionIntoObject(const std::string& w, const std::vector<float>& v) override {
    // Only the first value is written, and an empty list stands as -1: {1.4} for Resize becomes
    // "Resize=1.4".
    Record(w + "=" + eng::ToText(v.empty() ? -1.0f : v[0]));
  }
};

class GameManagerTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    eng::PhysicsWorld::ResetForTests();
    // Set before the spies and the manager exist, so that start-up requests are recorded as well.
    g_calls = &calls;
    Object::Create("CameraHandle")->AddComponent<CameraSpy>();
    Object::Create("BlockManager")->AddComponent<ArenaSpy>();
    Object::Create("CanvasManager")->AddComponent<ScreensSpy>();
    // The spies get a frame of their own first, so they are already in the world when the manager
    // starts.
    Frames(1);
    gm = Object::Create("GameManager")->AddComponent<GameManager>();
    Frames(1);
  }
  void TearDown() override {
    // The base tears down while g_calls still points at calls, which lives as long as the fixture.
    // Clearing the pointer afterwards keeps it from dangling once the fixture is gone.
    SpineTest::TearDown();
    eng::PhysicsWorld::ResetForTests();
    g_calls = nullptr;
  }
  // Calls other than the start-up ones.
  std::vector<std::string> Reactions() const {
    // Drops the start-up texts by exact match and keeps the order of the rest, so tests on state
    // and map do not depend on whether the delayed start-up calls have come yet.
    std::vector<std::string> out;
    for (const auto& c : calls)
      if (c != "IsIngame" && c != "ShowLanguage" && c != "ShowBorn") out.push_back(c);
    return out;
  }

  GameManager* gm = nullptr;
  std::vector<std::string> calls;
};

TEST_F(GameManagerTest, StateIsActedOnOncePerFrameForTheLastValue) {
  // Spawn and Tool are overwritten before a frame runs, so neither may leave a trace in the list.
  gm->State = Gameplay::Spawn;
  gm->State = Gameplay::Tool;
  gm->State = Gameplay::Ingame;
  Frames(1);
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"OnGameScene"}));
  gm->State = Gameplay::Ingame;  // the same value again: nothing
  Frames(2);
  EXPECT_EQ(Reactions().size(), 1u);
  // The list is compared once after the next three changes, so it fixes the order of the reactions
  // but not the frame in which each one came.
  gm->State = Gameplay::Control;
  Frames(1);
  gm->State = Gameplay::None;
  Frames(1);
  gm->State = Gameplay::Power;  // no reaction of its own
  Frames(1);
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"OnGameScene", "SelectCanvas CharacterControl", "OnMainScene"}));
}

TEST_F(GameManagerTest, KillThemModeGetsItsOwnCamera) {
  // The mode decides which camera call Ingame leads to: OnKillScene takes the place of OnGameScene
  // and does not come in addition to it.
  gm->Mode = GameMode::KillThem;
  gm->State = Gameplay::Ingame;
  Frames(1);
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"OnKillScene"}));
}

TEST_F(GameManagerTest, StateThenMapInOneFrame) {
  // Space is replaced before the frame runs and never reaches the arena. The state is handled
  // ahead of the map, whatever the order of the writes.
  gm->Map = GameMap::Space;
  gm->State = Gameplay::Ingame;
  gm->Map = GameMap::Halloween;
  Frames(1);
  EXPECT_EQ(Reactions(), (std::vector<std::string>{"OnGameScene", "SetMapById Halloween"}));
  // Going back to Default counts as a change like any other and is passed on to the arena.
  gm->Map = GameMap::Default;
  Frames(1);
  EXPECT_EQ(Reactions().back(), "SetMapById Default");
}

TEST_F(GameManagerTest, StartUpTellsTheShellAndAsksForTheLanguageFirst) {
  // The manager of the fixture started with neither flag set.
  RunSeconds(0.3f);
  EXPECT_EQ(calls, (std::vector<std::string>{"IsIngame", "ShowLanguage"}));

  struct Case {
    bool language, born;
    std::vector<std::string> expected;
  };
  // At most one prompt is shown per start. Without Language it is the language prompt, with
  // Language alone the born prompt, and with both flags none, which leaves just the IsIngame call.
  for (const Case& c : {Case{true, false, {"IsIngame", "ShowBorn"}}, Case{true, true, {"IsIngame"}}}) {
    calls.clear();
    // Both flags are written before the manager is replaced, so the start-up of the new one meets
    // them.
    SettingsOverride::SetBool("Language", c.language);
    SettingsOverride::SetBool("Born", c.born);
    Object::DestroyImmediate(gm->gameObject());
    // The old manager is already destroyed, so gm must be pointed at the new one before anything
    // uses it again.
    gm = Object::Create("GameManager")->AddComponent<GameManager>();
    // Three frames at 60 a second are 0.05 s, half of the 0.1 s wait, so the list must still be
    // empty here.
    Frames(3);
    EXPECT_TRUE(calls.empty()) << "play begins 0.1 s after the start";
    RunSeconds(0.3f);
    EXPECT_EQ(calls, c.expected);
  }
}

TEST_F(GameManagerTest, ActionWordsNeedASelection) {
  // Another name for the fixture's list, not a copy: clearing calls empties it too. No frame runs
  // in this test, so the delayed start-up requests cannot get in between.
  std::vector<std::string>& applied = calls;
  calls.clear();

  EXPECT_FALSE(gm->IsActionObject("Active"));
  EXPECT_FALSE(gm->IsTitanObject());
  EXPECT_FALSE(gm->IsSelectionActionObject(nullptr));
  // With nothing selected, both the plain and the valued form must be ignored without a crash.
  gm->SetActionObject("Active");
  gm->SetActionObject("Resize", {2.0f});
  EXPECT_TRUE(applied.empty());

  // The name is the only thing set here that could mark the object as a titan.
  Object* titan = Object::Create("TitanTVMan");
  titan->AddComponent<CoreSpy>()->Actions = {"Active"};
  gm->ObjectSelection = titan;
  EXPECT_TRUE(gm->IsActionObject("Active"));
  EXPECT_FALSE(gm->IsActionObject("Walk"));
  EXPECT_TRUE(gm->IsTitanObject());
  EXPECT_TRUE(gm->IsSelectionActionObject(titan));
  gm->SetActionObject("Flip");
  // This word goes to the camera handle instead of the core: the list gets "follow TitanTVMan" and
  // no "FolowCamera".
  gm->SetActionObject("FolowCamera");
  gm->SetActionObject("Walk", {1.0f});  // only two words take values
  gm->SetActionObject("MakeWeightless", {0.5f});
  gm->SetActionObject("Resize", {1.4f});
  EXPECT_EQ(applied, (std::vector<std::string>{"Flip", "follow TitanTVMan", "MakeWeightless=0.5", "Resize=1.4"}));
}

TEST_F(GameManagerTest, AutoAttackMeasuresToTheMarkerAndHidesIt) {
  calls.clear();
  Object* item = Object::Create("AK47");
  item->transform()->SetPosition({1, 1, 0});
  item->AddComponent<CoreSpy>();
  Object* marker = Object::Create("Range");
  Object* edge = Object::Create("edge", marker);
  // The range is measured to the marker's child, not to the marker. From (1, 1) to (4, 5) is 3
  // across and 4 up, so the value sent along with the word is 5.
  edge->transform()->SetPosition({4, 5, 0});
  gm->ObjectSelection = item;
  gm->ObjectSize = marker;
  gm->SetActionObject("AutoAttack");
  EXPECT_EQ(calls, (std::vector<std::string>{"AutoAttack=5"}));
  EXPECT_FALSE(marker->activeSelf());
}

TEST_F(GameManagerTest, ResetGameUnpausesAndLoadsTheStartScene) {
  bool built = false;
  // The builder only sets a flag, so the test can see scene 0 being loaded without building
  // anything.
  eng::World::Get().RegisterScene(0, "Loading", [&] { built = true; });
  eng::Time::SetTimeScale(0.0f);
  gm->GameState = GameState::Pause;
  gm->ResetGame();
  // Time scale and state are checked before any frame has run, so ResetGame must change them
  // itself; the scene load is given one frame.
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_EQ(gm->GameState, GameState::Default);
  Frames(1);
  EXPECT_TRUE(built);
}

TEST_F(GameManagerTest, RayQueriesSkipTheLayersOfTheMask) {
  Object* camObj = Object::Create("Main Camera");
  // Nobody hands this camera to the manager; the tag is what marks it as the main one.
  camObj->set_tag("MainCamera");
  camObj->transform()->SetPosition({0, 0, -10});
  eng::Camera* cam = camObj->AddComponent<eng::Camera>();
  Object* item = Object::Create("item");
  item->AddComponent<eng::BoxCollider2D>();
  // Shares the origin with item, which stays on layer 0, so one ray meets both colliders and the
  // mask alone decides which are reported.
  Object* box = Object::Create("raycast");
  box->set_layer(29);
  box->AddComponent<eng::BoxCollider2D>();
  Vector3 screen = cam->WorldToScreenPoint({0, 0, 0});
  screen.z = 0;

  // The mask names the layers to leave out, not those to hit. ~only29 has every bit but 29 set and
  // so leaves just layer 29, while -1 has all bits set and leaves nothing.
  const int only29 = 1 << 29;
  struct Case {
    const char* what;
    int skipMask;
    int hits;
    // -1 means that the layer is not checked, either because both objects are hit and the test
    // does not fix which comes first, or because there is no hit.
    int layerOfFirst;
  };
  for (Case c : {Case{"nothing skipped", 0, 2, -1}, Case{"skip layer 29", only29, 1, 0},
                 Case{"skip all but 29", ~only29, 1, 29}, Case{"skip everything", -1, 0, -1}}) {
    SCOPED_TRACE(c.what);
    auto all = gm->RaycastAllChecking(screen, c.skipMask);
    EXPECT_EQ(static_cast<int>(all.size()), c.hits);
    eng::Collider2D* first = gm->Collider2DChecking(screen, c.skipMask);
    EXPECT_EQ(first != nullptr, c.hits > 0);
    EXPECT_EQ(static_cast<bool>(gm->RaycastHit2DChecking(screen, c.skipMask)), c.hits > 0);
    EXPECT_EQ(gm->IsLayerMask(screen, c.skipMask), c.hits > 0);
    if (c.layerOfFirst >= 0 && first) {
      EXPECT_EQ(first->gameObject()->layer(), c.layerOfFirst);
    }
  }
  EXPECT_FALSE(gm->RaycastHitChecking(screen, 0)) << "there is no 3D physics";
  Vector3 empty = cam->WorldToScreenPoint({3, 3, 0});
  EXPECT_EQ(gm->Collider2DChecking({empty.x, empty.y, 0}, 0), nullptr);
}

TEST_F(GameManagerTest, QueriesWithoutACameraFindNothing) {
  // There is a collider to hit, so the empty answers come from the missing camera and not from an
  // empty world.
  Object::Create("item")->AddComponent<eng::BoxCollider2D>();
  EXPECT_EQ(gm->Collider2DChecking({0, 0, 0}, 0), nullptr);
  EXPECT_TRUE(gm->RaycastAllChecking({0, 0, 0}, 0).empty());
  EXPECT_FALSE(gm->IsClickingUI());
}

// ---------------------------------------------------------------- catalogues

ItemDescriptionData::ItemDescription Entry(PoolName id, WeaponType type, bool isNew = false) {
  ItemDescriptionData::ItemDescription e;
  e.name = id;
  e.type = type;
  e.isNew = isNew;
  return e;
}

TEST_F(GameManagerTest, CatalogueLookups) {
  ItemDescriptionData data;
  data.itemDescriptions = {Entry(PoolName::Axe, WeaponType::Melee), Entry(PoolName::TNTBomb, WeaponType::Explosives)};
  // The result points into the catalogue's own vector, so adding or removing entries can leave it
  // dangling.
  EXPECT_EQ(data.FindItemWithId(PoolName::TNTBomb), &data.itemDescriptions[1]);
  eng::LogCapture log;
  EXPECT_EQ(data.FindItemWithId(PoolName::AK47), nullptr);
  EXPECT_TRUE(log.Contains("Item: AK47 not found"));

  ItemKillThemDescriptionData kill;
  kill.itemDescriptions.resize(2);
  kill.itemDescriptions[0].name = PoolName::Mode2_Yoyo;
  kill.itemDescriptions[1].name = PoolName::Mode2_Mine;
  EXPECT_EQ(kill.GetItemById(PoolName::Mode2_Mine), &kill.itemDescriptions[1]);
  EXPECT_EQ(kill.GetItemById(PoolName::Mode2_CrossBow), nullptr);
}

TEST_F(GameManagerTest, RandomItemDrawsOnlyMeleeGunsAndMaterialsAndEndsWithoutThem) {
  ItemDescriptionData data;
  data.itemDescriptions = {Entry(PoolName::Axe, WeaponType::Melee), Entry(PoolName::TNTBomb, WeaponType::Explosives),
                           Entry(PoolName::AK47, WeaponType::Gun), Entry(PoolName::Jeep, WeaponType::Vehicle),
                           Entry(PoolName::Wood, WeaponType::Material)};
  std::map<PoolName, int> counts;
  for (int i = 0; i < 3000; ++i) ++counts[data.RandomItem()->name];
  // Checked before the loop below, because counts[id] would add a missing key and change the size.
  EXPECT_EQ(counts.size(), 3u);
  // 3000 draws over three entries average 1000 each with a standard deviation of about 26, so an
  // even draw stays well within 120.
  for (PoolName id : {PoolName::Axe, PoolName::AK47, PoolName::Wood}) EXPECT_NEAR(counts[id], 1000, 120);

  ItemDescriptionData none;
  none.itemDescriptions = {Entry(PoolName::Jeep, WeaponType::Vehicle)};
  // A catalogue that has entries but none of the drawable types must give null too, instead of
  // searching on without end.
  EXPECT_EQ(none.RandomItem(), nullptr);
  EXPECT_EQ(ItemDescriptionData{}.RandomItem(), nullptr);
}

TEST_F(GameManagerTest, CatalogueAuthoring) {
  ItemDescriptionData data;
  data.itemDescriptions = {Entry(PoolName::Axe, WeaponType::Melee), Entry(PoolName::Hammer, WeaponType::Melee, true),
                           Entry(PoolName::AK47, WeaponType::Gun), Entry(PoolName::Zombie, WeaponType::None, true)};
  // New entries move to the front and both groups keep their inner order: Hammer and Zombie pass
  // Axe and AK47.
  data.CaculateNewItemToUp();
  std::vector<PoolName> order;
  for (const auto& e : data.itemDescriptions) order.push_back(e.name);
  EXPECT_EQ(order, (std::vector<PoolName>{PoolName::Hammer, PoolName::Zombie, PoolName::Axe, PoolName::AK47}));
  // The next id is taken from whichever entry is last, so the sort above matters: it has left AK47
  // there instead of Zombie.
  data.AddCharacter();
  const auto& added = data.itemDescriptions.back();
  EXPECT_EQ(added.name, PoolName::Shotgun) << "the id after the last entry's (AK47)";
  EXPECT_EQ(added.nameItem, "Shotgun");
  EXPECT_TRUE(added.isNativeSize);
  EXPECT_EQ(added.type, WeaponType::None);
  EXPECT_EQ(added.scale, 1.0f);
  // Entry() does not set nameItem, so the text found on the first entry comes from this call.
  data.SetName();
  EXPECT_EQ(data.itemDescriptions[0].nameItem, "Hammer");
  ItemDescriptionData last;
  last.itemDescriptions = {Entry(PoolName::Prototype, WeaponType::None)};
  last.AddCharacter();
  EXPECT_EQ(last.itemDescriptions.size(), 1u) << "nothing follows the last PoolName";
}

TEST_F(GameManagerTest, SharedEnumerationNamesAreData) {
  EXPECT_EQ(eng::EnumName(GameMap::Halloween), "Halloween");
  EXPECT_EQ(eng::EnumName(PowerType::Lighting), "Lighting");
  // Numbers and names are compared with literals, so renumbering or respelling one of these
  // enumerators fails here, odd spellings included.
  EXPECT_EQ(static_cast<int>(WeaponType::Action), 8);
  EXPECT_EQ(static_cast<int>(WeaponType::None), 6);
  EXPECT_EQ(eng::EnumName(ToolType::Bandage), "Bandage");
  EXPECT_EQ(eng::EnumName(CharacterPosition::Leg), "Leg");
  EXPECT_EQ(eng::EnumCount<PoolName>(), 182);
  EXPECT_EQ(PoolNameText(PoolName::ElephantStrawbery), "ElephantStrawbery");
  EXPECT_EQ(static_cast<int>(PoolName::Mode2_SawBlade), 125);
  EXPECT_EQ(ParsePoolName("Turet"), PoolName::Turet);
  EXPECT_FALSE(ParsePoolName("turet")) << "the parse back from object names is exact";
  // Each id must survive the way to text and back, which also rules out two ids sharing one text.
  for (int i = 0; i < kPoolNameCount; ++i)
    EXPECT_EQ(ParsePoolName(PoolNameText(static_cast<PoolName>(i))), static_cast<PoolName>(i));
}

TEST_F(GameManagerTest, TouchHandleReadsNothingWithoutTouches) {
  TouchHandle* t = Object::Create("touch")->AddComponent<TouchHandle>();
  EXPECT_FALSE(t->IsTouchBegan());
  EXPECT_FALSE(t->IsTouchMoved());
  EXPECT_FALSE(t->IsTouchEnded());
  // (0, 0) is also a possible touch position, so on its own it does not tell a caller that there
  // is no touch.
  EXPECT_EQ(t->TouchPosition(), Vector2(0, 0));
  // There is no result to check; the call just has to get through with neither a touch nor a
  // camera.
  t->RaycastChecking();
}

}  // namespace
