// The character base: syringe flags cleared on spawn, the control flag and its listener, the three
// character events, and selection by a touch on one of its parts.
#include <gtest/gtest.h>

#include "engine/physics/collider2d.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/utility_core.h"
#include "game/sandbox/utility_damage.h"
#include "tests/framework/spine_fixture.h"

namespace {

// A character root with one child part that has a collider. The tests raise the global touch
// events by hand, so selection is exercised without input or a ray cast.
class UtilityCoreTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    root = eng::Object::Create("Hero");
    root->set_tag("People");
    core = root->AddComponent<UtilityCore>();
    part = eng::Object::Create("head", root);
    part->set_tag("People");
    partCollider = part->AddComponent<eng::BoxCollider2D>();
  }
  eng::Object* root = nullptr;
  UtilityCore* core = nullptr;
  eng::Object* part = nullptr;
  eng::BoxCollider2D* partCollider = nullptr;
};

TEST_F(UtilityCoreTest, SpawnClearsSyringesAndKeepsTheRest) {
  core->IsSupermanSyringe = true;
  core->IsZomebieSyringe = true;
  // Both flags are set beforehand, as a freshly made core could hide a missing reset. The same
  // call also stores the pool name as Id.
  core->Initialized(PoolName::Character, true);
  EXPECT_FALSE(core->IsSupermanSyringe);
  EXPECT_FALSE(core->IsZomebieSyringe);
  EXPECT_EQ(core->Id, PoolName::Character);
  EXPECT_EQ(core->injuredColor, eng::Color(1, 0, 0, 1));
  // The blue part is 26/255 written as a float, so the colour is (102, 51, 26) in bytes.
  EXPECT_EQ(core->burningWoodColor, eng::Color(102 / 255.0f, 51 / 255.0f, 0.101960786f, 1));
}

TEST_F(UtilityCoreTest, ControlHandlersAndEvents) {
  core->SetControl(true);  // no listener: just the flag
  EXPECT_TRUE(core->IsControlCharacter);
  // Subscribed after the first SetControl, so the list is expected to hold the later false and
  // nothing else.
  std::vector<bool> told;
  core->ChangeStateControl.Add(nullptr, "test", [&](bool on) { told.push_back(on); });
  core->SetControl(false);
  EXPECT_EQ(told, std::vector<bool>{false});

  eng::Vector2 moved, attacked;
  core->OnMovementMethod({1, 0});  // unset handlers are skipped
  core->OnMovement = [&](eng::Vector2 v) { moved = v; };
  core->OnAttack = [&](eng::Vector2 v) { attacked = v; };
  core->OnMovementMethod({0.5f, 0});
  core->OnAttackMethod({0, -1});
  EXPECT_EQ(moved, eng::Vector2(0.5f, 0));
  EXPECT_EQ(attacked, eng::Vector2(0, -1));

  int removed = 0;
  eng::Object* weapon = nullptr;
  core->OnRemoveCharacterMethod();
  core->OnRemoveCharacter.Add(nullptr, "count", [&] { ++removed; });
  core->OnWeaponActiveIntoCharacter.Add(nullptr, "w", [&](eng::Object* o) { weapon = o; });
  core->OnRemoveCharacterMethod();
  core->OnWeaponActiveIntoCharacterMethod(part);
  // A listener is taken off by the same owner and name it was added with. Of the three remove
  // calls in this test, just the middle one has a listener, hence the count of 1.
  core->OnRemoveCharacter.Remove(nullptr, "count");
  core->OnRemoveCharacterMethod();
  EXPECT_EQ(removed, 1);
  EXPECT_EQ(weapon, part);
}

TEST_F(UtilityCoreTest, TouchOnOwnPartSelectsUntilTheTouchEnds) {
  eng::Object* stranger = eng::Object::Create("Stranger");
  // Has the same tag as the hero's parts, so the tag alone must not select: the touched collider
  // has to belong to this core.
  stranger->set_tag("People");
  auto* strangerCol = stranger->AddComponent<eng::BoxCollider2D>();

  eng::RaycastHit2D hit;
  hit.collider = strangerCol;
  GameEvent::OnTouchBeganMethod(hit);
  EXPECT_EQ(core->DragState, DragState::None);

  hit.collider = partCollider;
  GameEvent::OnTouchBeganMethod(hit);
  EXPECT_EQ(core->DragState, DragState::Selection);
  GameEvent::OnTouchEndedMethod({0, 0});
  EXPECT_EQ(core->DragState, DragState::None);

  // Disabled: no longer listening.
  root->SetActive(false);
  // The off and on cycle leaves the component enabled, so disabling it next has a live
  // subscription to drop. A second one left behind by the cycle would still react to the touch.
  root->SetActive(true);
  core->set_enabled(false);
  GameEvent::OnTouchBeganMethod(hit);
  EXPECT_EQ(core->DragState, DragState::None);
}

TEST_F(UtilityCoreTest, DamageSinkForwardsReportsToTheRoot) {
  // Stands in for a character and keeps what the sink passes up: the last message list and the
  // number of weapon objects.
  struct Root : UtilityCore {
    std::vector<std::string> last;
    int weapons = 0;
    void Report(const std::vector<std::string>& m) override { last = m; }
    void ReportWeapon(std::vector<eng::Object*> g) override { weapons = static_cast<int>(g.size()); }
  };
  eng::Object* r = eng::Object::Create("R");
  auto* rc = r->AddComponent<Root>();
  eng::Object* leg = eng::Object::Create("leg", r);
  auto* sink = leg->AddComponent<UtilityDamage>();
  sink->Report({"Leg", "Dead"});  // before its start: the root is found on demand
  sink->ReportWeapon({leg, r});
  EXPECT_EQ(rc->last, (std::vector<std::string>{"Leg", "Dead"}));
  EXPECT_EQ(rc->weapons, 2);
  Frames(1);
  // After a frame the sink holds the root itself, the same object it had to look up for the
  // earlier reports.
  EXPECT_EQ(sink->UtilityCore.Get(), rc);
  // A sink without a character root reports to nobody, quietly.
  auto* lone = eng::Object::Create("lone")->AddComponent<UtilityDamage>();
  // Nothing is asserted: the case passes when the call returns without a character to report to.
  lone->Report({"Arm", "Normal"});
}

}  // namespace
