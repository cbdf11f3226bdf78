// A character and the machines it wears, on the real play scene: the "Active" action puts the
// nearest jet pack or parachute on, the jet pack lifts its wearer and the parachute slows a fall.
#include "game/characters/character_control.h"
#include "game/items/machine_core.h"
#include "tests/items/item_scene_fixture.h"

namespace {

class RidingTest : public ItemSceneTest {
 protected:
  static eng::Vector3 Chest(CharacterControl* c) { return c->GetPosition(); }
};

TEST_F(RidingTest, TheActiveActionPutsTheJetPackOnAndItLiftsItsWearer) {
  CharacterControl* c = Spawn(PoolName::Character, {0.0f, -3.0f, 0.0f});
  ASSERT_NE(c, nullptr);
  RunSeconds(1.0f);  // standing
  auto* pack = Item<MachineCore>(PoolName::JetPack, {0.6f, -2.8f, 0.0f});
  ASSERT_NE(pack, nullptr);
  Frames(2);
  const float before = Chest(c).y;
  c->OnActionActive();
  RunSeconds(2.5f);
  EXPECT_TRUE(c->IsMachine) << "the jet pack was put on";
  EXPECT_TRUE(pack->IsUsingMachine()) << "its thrust is on";
  EXPECT_GT(Chest(c).y, before + 1.0f) << "the wearer rises";
}

TEST_F(RidingTest, AParachuteSlowsItsWearersFall) {
  struct Case {
    bool parachute;
    float fallen = 0.0f;
  } cases[] = {{false}, {true}};
  for (Case& k : cases) {
    SCOPED_TRACE(k.parachute ? "with a parachute" : "without");
    if (SpawnSystem* s = SpawnSystem::Get()) s->ClearAllObject();
    Frames(2);
    CharacterControl* c = Spawn(PoolName::Character, {0.0f, 3.5f, 0.0f});
    ASSERT_NE(c, nullptr);
    if (k.parachute) {
      ASSERT_NE(Item<MachineCore>(PoolName::Parachute, {0.5f, 3.6f, 0.0f}, true), nullptr);
      c->OnActionActive();
    }
    RunSeconds(0.6f);  // the parachute is strapped on (half a second) and opens while falling
    const float top = Chest(c).y;
    RunSeconds(0.4f);
    k.fallen = top - Chest(c).y;
  }
  EXPECT_LT(cases[1].fallen, cases[0].fallen * 0.7f) << "fell " << cases[1].fallen << " against " << cases[0].fallen;
}

}  // namespace
