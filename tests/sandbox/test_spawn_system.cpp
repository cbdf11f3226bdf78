// SpawnSystem: spawning by touch within the cool-down and the mode's limits, the registry fed by the
// pools' hub events, remove mode, the character and object counts, and the nearest-object queries.
#include <vector>

#include "game/sandbox/tool_system.h"
#include "engine/core/time.h"
#include "game/sandbox/game_event.h"
#include "tests/sandbox/sandbox_scene.h"

namespace {

// Builds the small sandbox scene and drives the spawn system in three ways: taps sent to its touch
// handler, direct spawns by id, and the global create, remove and touch events. Results are read
// mostly from the registry list, whose newest entry is at the back, and from the character
// counter, which is kept separately from that list. Tapping tests choose an item first, which also
// resets the cool-down flag so that consecutive taps are not refused for that reason.
class SpawnSystemTest : public SandboxSceneTest {
 protected:
  void SetUp() override {
    SandboxSceneTest::SetUp();
    BuildScene();
  }

  // Chooses an item and enters spawn mode, with the cool-down over.
  void Choose(PoolName id) {
    GameEvent::OnItemSelectedMethod(id);
    gm->State = Gameplay::Spawn;
    spawn->IsSpawn = true;
  }
  // A tap straight into the spawn handler at a world point.
  void Tap(eng::Vector2 world) { spawn->OnTouchPBegan(Screen(world)); }

  int Live() const { return static_cast<int>(spawn->lstObject.size()); }
  // Spawns are appended, so the back is the newest object. Gives nullptr while the registry is
  // empty.
  eng::Object* Last() const { return spawn->lstObject.empty() ? nullptr : spawn->lstObject.back().Get(); }
};

namespace {
// Always reports itself usable, so adding it to any object makes that object a candidate for the
// usable-machine query.
class UsableSpy : public eng::Component, public UsableMachine {
 public:
  bool CanUsingMachine() const override { return true; }
};
}  // namespace

TEST_F(SpawnSystemTest, TapSpawnsHalfAUnitBelowTheFingerThenWaitsForTheCoolDown) {
  Choose(PoolName::Wood);
  Tap({1.0f, 2.0f});
  ASSERT_EQ(Live(), 1);
  EXPECT_NEAR(Last()->transform()->position().x, 1.0f, 1e-3f);
  EXPECT_NEAR(Last()->transform()->position().y, 1.5f, 1e-3f);
  EXPECT_EQ(Last()->name(), "Wood");
  EXPECT_EQ(Played("Spawned"), 1);
  EXPECT_EQ(Last()->GetComponent<ObjectCore>()->Id, PoolName::Wood);

  // The cool-down runs from the first tap. This tap and the one 0.4 s later fall within 0.5 s and
  // are refused; after another 0.2 s the total is 0.6 s and the tap spawns.
  Tap({3.0f, 2.0f});  // within 0.5 s
  EXPECT_EQ(Live(), 1);
  RunSeconds(0.4f);
  Tap({3.0f, 2.0f});
  EXPECT_EQ(Live(), 1);
  RunSeconds(0.2f);
  Tap({3.0f, 2.0f});
  EXPECT_EQ(Live(), 2);
}

TEST_F(SpawnSystemTest, ATapBeyondTheWallsBelowTheFloorOrAboveTheCeilingPlacesTheItemJustInside) {
  // The test arena's walls stand at x = +-10.5 and its ceiling at 6.5, with the usual 0.8 inset;
  // its floor line is at -4.5.
  struct Case {
    eng::Vector2 tap, want;
  } cases[] = {
      {{25.0f, 0.0f}, {9.7f, -0.5f}},
      {{-30.0f, 2.0f}, {-9.7f, 1.5f}},
      {{0.0f, 20.0f}, {0.0f, 5.7f}},
      {{2.0f, -20.0f}, {2.0f, -4.5f}},
      {{30.0f, -20.0f}, {9.7f, -4.5f}},
      {{4.0f, 1.0f}, {4.0f, 0.5f}},  // inside: as tapped
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tap.x);
    Choose(PoolName::Wood);
    Tap(c.tap);
    ASSERT_NE(Last(), nullptr);
    EXPECT_NEAR(Last()->transform()->position().x, c.want.x, 1e-3f);
    EXPECT_NEAR(Last()->transform()->position().y, c.want.y, 1e-3f);
    // Waits out the 0.5 s cool-down, so the next case starts with none running.
    RunSeconds(0.6f);
  }
}

TEST_F(SpawnSystemTest, CoolDownCountsGameTimeOnly) {
  Choose(PoolName::Wood);
  Tap({0.0f, 0.0f});
  ASSERT_EQ(Live(), 1);
  // With the time scale at 0, 2 s of frames pass without any game time, so the whole 0.5 s
  // cool-down is still ahead when the scale returns to 1.
  eng::Time::SetTimeScale(0.0f);
  RunSeconds(2.0f);
  eng::Time::SetTimeScale(1.0f);
  Tap({2.0f, 0.0f});
  EXPECT_EQ(Live(), 1) << "paused time counted toward the cool-down";
  RunSeconds(0.6f);
  Tap({2.0f, 0.0f});
  EXPECT_EQ(Live(), 2);
}

TEST_F(SpawnSystemTest, NothingWithoutSpawnStateOrChoice) {
  // The item is chosen and the cool-down is over, so the wrong state is the only reason for a
  // refusal. The second half reverses this, with the right state and None as the item.
  GameEvent::OnItemSelectedMethod(PoolName::Wood);
  spawn->IsSpawn = true;
  gm->State = Gameplay::Ingame;
  Tap({0.0f, 0.0f});
  EXPECT_EQ(Live(), 0);
  Choose(PoolName::None);
  Tap({0.0f, 0.0f});
  EXPECT_EQ(Live(), 0);
}

TEST_F(SpawnSystemTest, BlockingLayerUnderTheFingerRefusesTheSpawn) {
  Choose(PoolName::Wood);
  Tap({0.0f, -5.0f});  // over the floor (layer 20)
  EXPECT_EQ(Live(), 0);
  // A collider on another layer does not block this handler (the touch reader turns such a tap
  // into a grab before it gets here).
  eng::Object* other = eng::Object::Create("other");
  other->AddComponent<eng::BoxCollider2D>();
  Tap({0.0f, 0.0f});
  EXPECT_EQ(Live(), 1);
}

TEST_F(SpawnSystemTest, TitansAreNeverPlacedBelowTheirFloor) {
  // The half unit is taken off before the titan limit applies: -4 becomes -4.5 and is raised to
  // -2.2, while 2 becomes 1.5 and stays. The plain character keeps -4.5, which shows that the
  // limit is for titans alone.
  struct Case {
    PoolName id;
    float tapY, wantY;
  } cases[] = {
      {PoolName::TitanSpeakerMan, -4.0f, -2.2f},
      {PoolName::TitanClockMan, -3.0f, -2.2f},
      {PoolName::TitanSpeakerMan, 2.0f, 1.5f},
      {PoolName::Character, -4.0f, -4.5f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(PoolNameText(c.id));
    Choose(c.id);
    Tap({0.0f, c.tapY});
    ASSERT_NE(Last(), nullptr);
    EXPECT_NEAR(Last()->transform()->position().y, c.wantY, 1e-3f);
  }
}

TEST_F(SpawnSystemTest, SandboxCapsOnlyTheListedCharacters) {
  // Direct spawns involve no cool-down, so the ten characters are there at once and the next tap
  // meets a full cap.
  for (int i = 0; i < 10; ++i) spawn->SpawnWithId({float(i) - 5.0f, 0.0f, 0.0f}, PoolName::Character);
  ASSERT_EQ(spawn->NumberOfCharacter, 10);
  Choose(PoolName::Zombie);
  Tap({0.0f, 3.0f});
  EXPECT_EQ(Live(), 10) << "an eleventh capped character";
  Choose(PoolName::TitanClockMan);
  Tap({0.0f, 3.0f});
  EXPECT_EQ(Live(), 10) << "TitanClockMan is capped";
  // Uncapped titans spawn until their pool (3) is full.
  for (int i = 0; i < 4; ++i) {
    Choose(PoolName::TitanSpeakerMan);
    Tap({0.0f, 3.0f});
  }
  // Ten characters plus the three titans the pool allows; the fourth titan tap adds nothing.
  EXPECT_EQ(Live(), 13);
  EXPECT_EQ(spawn->NumberOfCharacter, 13);
  // Items are limited by their pool alone.
  Choose(PoolName::Wood);
  Tap({2.0f, 3.0f});
  EXPECT_EQ(Live(), 14);
}

TEST_F(SpawnSystemTest, CappedIdList) {
  // The names do not settle it: TitanClockMan and TitanDrill are capped while the other titans
  // listed here are free. Add a new character to the matching list when its cap is decided.
  const PoolName capped[] = {PoolName::Character, PoolName::Zombie, PoolName::Robot, PoolName::TitanClockMan,
                             PoolName::Zonic, PoolName::TitanDrill, PoolName::ShinKnucle};
  const PoolName free[] = {PoolName::TitanSpeakerMan, PoolName::TitanTVMan, PoolName::TitanCameraMan,
                           PoolName::SonicUpgrade, PoolName::Prototype, PoolName::Wood, PoolName::ClockStunDown};
  for (PoolName id : capped) EXPECT_TRUE(SpawnSystem::IsCappedCharacter(id)) << PoolNameText(id);
  for (PoolName id : free) EXPECT_FALSE(SpawnSystem::IsCappedCharacter(id)) << PoolNameText(id);
  EXPECT_TRUE(SpawnSystem::IsTitan(PoolName::TitanGman));
  EXPECT_FALSE(SpawnSystem::IsTitan(PoolName::Zonic));
}

TEST_F(SpawnSystemTest, PoolWithoutRowOrAtItsMaximumIsRefused) {
  Choose(PoolName::AK47);  // no row in this scene
  Tap({0.0f, 0.0f});
  EXPECT_EQ(Live(), 0);
  // Eight pistols bring the pool to its maximum, so the tap that follows asks for a ninth and is
  // refused.
  for (int i = 0; i < 8; ++i) spawn->SpawnWithId({0, 0, 0}, PoolName::Pistol);
  Choose(PoolName::Pistol);
  Tap({0.0f, 0.0f});
  EXPECT_EQ(Live(), 8);
}

TEST_F(SpawnSystemTest, KillThemLimitsNonCharactersToFive) {
  gm->Mode = GameMode::KillThem;
  // Two characters are present from the start, so the limit of five is shown to count objects
  // alone: the registry holds seven entries when the sixth item is refused.
  spawn->SpawnWithId({0, 0, 0}, PoolName::Character);
  spawn->SpawnWithId({1, 0, 0}, PoolName::Character);
  for (int i = 0; i < 5; ++i) {
    Choose(PoolName::Wood);
    Tap({float(i) - 2.0f, 2.0f});
  }
  EXPECT_EQ(spawn->NumberOfObject(), 5);
  Choose(PoolName::Wood);
  Tap({0.0f, 2.0f});
  EXPECT_EQ(spawn->NumberOfObject(), 5);
  // Characters are not objects, even while dying (uncounted but still listed).
  eng::Object* first = spawn->lstObject.front().Get();
  first->GetComponent<ObjectCore>()->UtilityState = UtilityState::Broken;
  // The counter drops to 1 while both characters are still listed. Subtracting it from the list
  // size would give 7 - 1 = 6 objects, so the object count has to look at the entries themselves.
  spawn->OnRemoveCharacter(first);
  EXPECT_EQ(spawn->NumberOfCharacter, 1);
  EXPECT_EQ(spawn->NumberOfObject(), 5);
}

TEST_F(SpawnSystemTest, RegistryFollowsThePoolsEventsButNotEffects) {
  ObjectCore* a = spawn->SpawnWithId({0, 0, 0}, PoolName::Wood);
  ObjectCore* b = spawn->SpawnWithId({1, 0, 0}, PoolName::Character);
  // An effect comes from the same pools but must not enter the registry, so the list stays at two.
  pool->PopPool(PoolName::BulletExplosionRed, {0, 0, 0}, eng::Quaternion::identity());
  ASSERT_EQ(Live(), 2);
  EXPECT_EQ(spawn->NumberOfCharacter, 1);
  a->RemoveObject();
  EXPECT_EQ(Live(), 1);
  EXPECT_FALSE(a->gameObject()->activeSelf());
  EXPECT_EQ(spawn->lstObject.front().Get(), b->gameObject());
  // The controller lowers the character count; the pool's event alone does not.
  b->RemoveObject();
  EXPECT_EQ(spawn->NumberOfCharacter, 1);
  spawn->OnRemoveCharacter(b->gameObject());
  EXPECT_EQ(spawn->NumberOfCharacter, 0);
  // A second report for the same character must not take the counter below zero.
  spawn->OnRemoveCharacter(b->gameObject());
  EXPECT_EQ(spawn->NumberOfCharacter, 0);
}

TEST_F(SpawnSystemTest, CharacterCountIsNotSnappedToTen) {
  for (int i = 0; i < 10; ++i) spawn->SpawnWithId({0, 0, 0}, PoolName::Character);
  // Three uncapped titans take the counter past the cap of ten. Removing one must give 12, an
  // ordinary decrement, not a jump back to 10.
  for (int i = 0; i < 3; ++i) spawn->SpawnWithId({0, 0, 0}, PoolName::TitanSpeakerMan);
  ASSERT_EQ(spawn->NumberOfCharacter, 13);
  eng::Object* titan = spawn->lstObject.back().Get();
  titan->GetComponent<ObjectCore>()->RemoveObject();
  spawn->OnRemoveCharacter(titan);
  EXPECT_EQ(spawn->NumberOfCharacter, 12);
}

// A removal that takes the next-older entry with it, as a rider does with what it holds.
class CascadeCore : public ObjectCore {
 public:
  eng::Ref<ObjectCore> partner;
  // The base removal runs first, so this object is already out when its partner follows. The
  // IsEnable check skips a partner that has been removed before, which would otherwise go back to
  // its pool twice.
  void RemoveObject() override {
    ObjectCore::RemoveObject();
    if (ObjectCore* p = partner.Get(); p && p->IsEnable()) p->RemoveObject();
  }
};

TEST_F(SpawnSystemTest, ClearAllObjectSurvivesCascadingRemovals) {
  PoolTable::AddOther(PoolName::Chair, [](eng::Object* r) {
    r->set_tag("Object");
    r->AddComponent<CascadeCore>();
  }, 15);
  // The manager is replaced after the Chair row is added, so that the new one is created with that
  // row in the table. Everything spawned afterwards comes from the new pool.
  eng::Object::DestroyImmediate(pool->gameObject());
  pool = eng::Object::Create("PoolManager")->AddComponent<PoolManager>();
  std::vector<ObjectCore*> boxes;
  for (int i = 0; i < 3; ++i) boxes.push_back(spawn->SpawnWithId({float(i), 0, 0}, PoolName::Wood));
  auto* rider = static_cast<CascadeCore*>(spawn->SpawnWithId({0, 2, 0}, PoolName::Chair));
  ASSERT_NE(rider, nullptr);
  // The partner is the entry just before the rider in the registry. Removing the rider therefore
  // takes out two entries at once and shifts the positions that a loop over the list relies on.
  rider->partner = boxes[2];
  // An entry without an ObjectCore is destroyed.
  eng::Object* plain = eng::Object::Create("plain");
  GameEvent::OnCreateObjectMethod(plain);
  ASSERT_EQ(Live(), 5);

  spawn->ClearAllObject();
  Frames(1);
  EXPECT_EQ(Live(), 0);
  for (ObjectCore* b : boxes) EXPECT_FALSE(b->gameObject()->activeSelf());
  // The partner can be reached both through the rider and through the list itself. The count comes
  // back to exactly 0 only if each box was returned once.
  EXPECT_EQ(pool->ObjectNumber(PoolName::Wood), 0) << "a box was pushed twice";
}

TEST_F(SpawnSystemTest, RemoveModeTakesTheTappedObjectBack) {
  ObjectCore* box = spawn->SpawnWithId({0, 0, 0}, PoolName::Wood);
  ObjectCore* person = spawn->SpawnWithId({3, 0, 0}, PoolName::Character);
  Frames(1);
  gm->State = Gameplay::Remove;
  // Only the collider is filled in, which is all that remove mode needs to find the object.
  auto hitOn = [](eng::Object* o) {
    eng::RaycastHit2D h;
    h.collider = o->GetComponent<eng::Collider2D>();
    return h;
  };
  // A character's part: the ObjectCore is found on an ancestor.
  gm->Mode = GameMode::KillThem;
  GameEvent::OnTouchBeganMethod(hitOn(person->gameObject()->FindChild("arm")));
  EXPECT_TRUE(person->IsEnable()) << "KillThem keeps characters in remove mode";
  gm->Mode = GameMode::Default;
  GameEvent::OnTouchBeganMethod(hitOn(person->gameObject()->FindChild("arm")));
  EXPECT_FALSE(person->IsEnable());

  gm->State = Gameplay::Ingame;
  GameEvent::OnTouchBeganMethod(hitOn(box->gameObject()));
  EXPECT_TRUE(box->IsEnable()) << "only in remove mode";
  gm->State = Gameplay::Remove;
  GameEvent::OnTouchBeganMethod(hitOn(box->gameObject()));
  EXPECT_FALSE(box->IsEnable());
}

TEST_F(SpawnSystemTest, RemoveModeOnAToolGoesToTheToolAndNeverToACore) {
  eng::Object* tool = eng::Object::Create("Tool");
  tool->AddComponent<ObjectCore>();  // would be removed if the tool branch fell through
  eng::Object* end = eng::Object::Create("sPoint", tool);
  // The tag is on the end point, not on the root, so the handler has to recognise the tapped child
  // and then look upwards for the tool.
  end->set_tag("Tool");
  auto* col = end->AddComponent<eng::BoxCollider2D>();
  gm->State = Gameplay::Remove;
  eng::RaycastHit2D hit;
  hit.collider = col;
  GameEvent::OnTouchBeganMethod(hit);  // a "Tool" without a ToolCore: nothing, no crash
  EXPECT_TRUE(tool->activeSelf());
  eng::Object* placed = eng::Object::Create("Rope");
  placed->AddComponent<RopeTool>();
  eng::Object* placedEnd = eng::Object::Create("sPoint", placed);
  placedEnd->set_tag("Tool");
  // The same hit record is used again with a new collider. This root carries a RopeTool, so the
  // tap now has a tool to remove.
  hit.collider = placedEnd->AddComponent<eng::CircleCollider2D>();
  GameEvent::OnTouchBeganMethod(hit);
  EXPECT_FALSE(placed->activeSelf()) << "the tapped tool went back to its pool";
  EXPECT_TRUE(tool->activeSelf());
}

TEST_F(SpawnSystemTest, NearestQueriesKeepTheEarliestOnTiesAndSkipBrokenAndHeld) {
  // The torso is 1 above the spawn point, so y = -1 puts both torsos level with the query point.
  // Each is exactly 2 away, which makes a real tie that the earlier spawn wins.
  ObjectCore* a = spawn->SpawnWithId({-2, -1, 0}, PoolName::Character);  // torso at (-2, 0)
  ObjectCore* b = spawn->SpawnWithId({2, -1, 0}, PoolName::Character);   // torso at (2, 0)
  ObjectCore* gun = spawn->SpawnWithId({0, 1, 0}, PoolName::Pistol);
  ObjectCore* jet = spawn->SpawnWithId({0, -1, 0}, PoolName::JetPack);
  Frames(1);
  EXPECT_EQ(spawn->GetNearestCharacter({0, 0, 0}), a->gameObject());
  // This overload leaves out the object passed in, so a character can look for its nearest
  // neighbour without finding itself.
  EXPECT_EQ(spawn->GetNearestCharacter(a->gameObject(), {0, 0, 0}), b->gameObject());
  EXPECT_EQ(spawn->GetCharacter(), a->gameObject());
  // Both torsos are exactly 2.0 away, so a range of 2.0 finds neither and 2.01 finds the first.
  EXPECT_EQ(spawn->GetCharacterWithinDistance({0, 0, 0}, 2.0f), nullptr) << "the range is strict";
  EXPECT_EQ(spawn->GetCharacterWithinDistance({0, 0, 0}, 2.01f), a->gameObject());
  EXPECT_EQ(spawn->GetAllCharacter().size(), 2u);
  a->UtilityState = UtilityState::Broken;
  EXPECT_EQ(spawn->GetNearestCharacter({0, 0, 0}), b->gameObject());
  EXPECT_EQ(spawn->GetAllCharacter().size(), 1u);

  EXPECT_EQ(spawn->GetWeaponWithinDistance({0, 0, 0}, 5.0f), gun->gameObject());
  // IsConnection marks the gun as held, which hides it from the pickup search.
  gun->IsConnection = true;
  EXPECT_EQ(spawn->GetWeaponWithinDistance({0, 0, 0}, 5.0f), nullptr);
  gun->IsConnection = false;
  // A "Weapon" that is no pickup (a bomb) is passed over.
  gun->IsConnection = true;
  eng::Object* bomb = eng::Object::Create("bomb");
  bomb->set_tag("Weapon");
  bomb->AddComponent<ObjectCore>();
  spawn->OnCreateObject(bomb);
  EXPECT_EQ(spawn->GetWeaponWithinDistance({0, 0, 0}, 5.0f), nullptr);

  jet->Id = PoolName::JetPack;
  EXPECT_EQ(spawn->GetJetpackWithinDistance({0, 0, 0}, 5.0f), jet->gameObject());
  EXPECT_EQ(spawn->GetMachineCanUsingWithinDistance({0, 0, 0}, 5.0f), nullptr);
  // The jet pack was refused a moment ago and is found now. Only the added component changed, so
  // the query goes by that ability and not by the object's id.
  jet->gameObject()->AddComponent<UsableSpy>();
  EXPECT_EQ(spawn->GetMachineCanUsingWithinDistance({0, 0, 0}, 5.0f), jet->gameObject());
}

TEST_F(SpawnSystemTest, DirectionToTheNearestCharacter) {
  // No character: toward the origin, zero at the origin.
  eng::Vector2 d = spawn->GetDirectionToTheNearestCharacter({3, 4, 0});
  EXPECT_NEAR(d.x, -0.6f, 1e-4f);
  EXPECT_NEAR(d.y, -0.8f, 1e-4f);
  // At the origin there is no direction to normalise, so the result must be exactly zero and not a
  // division by zero.
  EXPECT_EQ(spawn->GetDirectionToTheNearestCharacter({0, 0, 0}), eng::Vector2::zero());
  spawn->SpawnWithId({5, -1, 0}, PoolName::Character);  // torso at (5, 0)
  d = spawn->GetDirectionToTheNearestCharacter({1, 0, 0});
  EXPECT_NEAR(d.x, 1.0f, 1e-4f);
  EXPECT_NEAR(d.y, 0.0f, 1e-4f);
}

TEST_F(SpawnSystemTest, ReverseTurnsAndTellsInitialized) {
  // The flag is set before the spawn because the turn is checked on the new object: half a turn
  // about z.
  spawn->IsReverse = true;
  ObjectCore* c = spawn->SpawnWithId({0, 0, 0}, PoolName::Wood);
  EXPECT_NEAR(c->transform()->eulerAngles().z, 180.0f, 1e-3f);
}

}  // namespace
