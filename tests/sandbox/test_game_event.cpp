/*
 * Checks who is called when a GameEvent is raised, in which order, and what a handler may change
 * while the raise is running. Subscribers are either component methods wrapped by eng::bind or
 * lambdas added under an owner and a name, and the same key removes them again. Handlers record
 * into g_calls or into locals captured by reference, and the tests compare those records after
 * each raise.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/sandbox/game_event.h"
#include "tests/framework/spine_fixture.h"

namespace {

// One list shared by the listeners and the lambdas, so it shows the order across both kinds.
std::vector<std::string> g_calls;

// Subscribes in its enable hook and unsubscribes in its disable hook, as every listener does.
class Listener : public eng::Component {
 public:
  std::string tag;
  void OnEnable() override { GameEvent::OnSelectTool.Add(eng::bind<&Listener::OnTool>(this)); }
  void OnDisable() override { GameEvent::OnSelectTool.Remove(eng::bind<&Listener::OnTool>(this)); }
  // The tag is read at call time, so a test can set it after AddComponent has already subscribed
  // the listener.
  void OnTool(ToolType t) { g_calls.push_back(tag + ":" + eng::EnumName(t)); }
};

class GameEventTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    g_calls.clear();
  }
};

TEST_F(GameEventTest, RaisingWithoutSubscribersDoesNothing) {
  GameEvent::OnChangeLanguageMethod();
  GameEvent::OnTouchBeganMethod(eng::RaycastHit2D{});
  GameEvent::OnTouchBeganMethod(eng::Vector2(1, 2));
  GameEvent::OnAOEDamageMethod({}, 1, 2, ParticleType::Fire);
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {"1"});
  SUCCEED();
}

TEST_F(GameEventTest, TheTwoTouchBeganRaisesReachTheirOwnEvents) {
  int hits = 0, points = 0;
  GameEvent::OnTouchBegan.Add(nullptr, "hit", [&](eng::RaycastHit2D) { ++hits; });
  GameEvent::OnTouchPBegan.Add(nullptr, "point", [&](eng::Vector2) { ++points; });
  // The argument type picks the event: a Vector2 raises OnTouchPBegan, a RaycastHit2D raises
  // OnTouchBegan.
  GameEvent::OnTouchBeganMethod(eng::Vector2(3, 4));
  EXPECT_EQ(hits, 0);
  EXPECT_EQ(points, 1);
  GameEvent::OnTouchBeganMethod(eng::RaycastHit2D{});
  EXPECT_EQ(hits, 1);
}

TEST_F(GameEventTest, AComponentEnabledAgainIsSubscribedOnce) {
  auto* o = eng::Object::Create("hud");
  auto* l = o->AddComponent<Listener>();
  l->tag = "hud";
  // Both ways of switching off are tried, through the object and through the component. A
  // subscription left behind by either would show as a second "hud:Rope".
  o->SetActive(false);
  o->SetActive(true);
  l->set_enabled(false);
  l->set_enabled(true);
  GameEvent::OnSelectToolMethod(ToolType::Rope);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"hud:Rope"}));
  o->SetActive(false);
  GameEvent::OnSelectToolMethod(ToolType::Wood);
  EXPECT_EQ(g_calls.size(), 1u);
}

TEST_F(GameEventTest, ARaiseCallsItsSnapshotInSubscriptionOrder) {
  auto* a = eng::Object::Create("a")->AddComponent<Listener>();
  a->tag = "a";
  auto* b = eng::Object::Create("b")->AddComponent<Listener>();
  b->tag = "b";
  // A third handler that, during the raise, removes b and itself and adds a newcomer.
  GameEvent::OnSelectTool.Add(nullptr, "meddler", [&](ToolType) {
    g_calls.push_back("meddler");
    GameEvent::OnSelectTool.Remove(eng::bind<&Listener::OnTool>(b));
    // The handler removes itself while it is running, so the raise must keep it alive until it
    // returns.
    GameEvent::OnSelectTool.Remove(nullptr, "meddler");
    GameEvent::OnSelectTool.Add(nullptr, "late", [](ToolType) { g_calls.push_back("late"); });
  });
  auto* c = eng::Object::Create("c")->AddComponent<Listener>();
  c->tag = "c";
  GameEvent::OnSelectToolMethod(ToolType::Steel);
  // b had its turn before the meddler ran, so its removal shows only in the second raise. "late"
  // is not in the first raise's snapshot and comes after c in the second.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Steel", "b:Steel", "meddler", "c:Steel"}));
  g_calls.clear();
  GameEvent::OnSelectToolMethod(ToolType::None);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:None", "c:None", "late"}));
}

TEST_F(GameEventTest, ArgumentsArePassedByValue) {
  std::vector<float> seen;
  GameEvent::OnInfluenceOfPower.Add(nullptr, "first", [&](PowerData p) {
    seen.push_back(p.PowerScale);
    // If the argument were shared between handlers, the second one would see 99 instead of 2.
    p.PowerScale = 99.0f;
  });
  GameEvent::OnInfluenceOfPower.Add(nullptr, "second", [&](PowerData p) { seen.push_back(p.PowerScale); });
  PowerData data;
  data.PowerType = PowerType::Fire;
  data.PowerScale = 2.0f;
  GameEvent::OnInfluenceOfPowerMethod(data);
  EXPECT_EQ(seen, (std::vector<float>{2.0f, 2.0f}));
  EXPECT_EQ(PowerData{}.PowerType, PowerType::None);
}

TEST_F(GameEventTest, AReceiverDestroyedDuringARaiseIsSkipped) {
  auto* victim = eng::Object::Create("victim");
  auto* l = victim->AddComponent<Listener>();
  l->tag = "victim";
  GameEvent::OnSelectTool.Add(nullptr, "killer", [&](ToolType) { eng::Object::DestroyImmediate(victim); });
  // The listener subscribed when it was added, ahead of the killer. Taking it off and adding it
  // again moves it behind, so it is still waiting in the snapshot when its object is destroyed.
  GameEvent::OnSelectTool.Remove(eng::bind<&Listener::OnTool>(l));
  GameEvent::OnSelectTool.Add(eng::bind<&Listener::OnTool>(l));  // now after the killer
  GameEvent::OnSelectToolMethod(ToolType::Spring);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(GameEventTest, MessagesAndUpgrades) {
  std::string got;
  std::vector<std::string> args;
  GameEvent::OnReciveMessage.Add(nullptr, "m", [&](std::string m, std::vector<std::string> a) {
    got = m;
    args = a;
  });
  GameEvent::OnSendMessageMethod(Config::MessageAutoAtack, {"0"});
  // Pins the text behind the constant, which receivers get as the message name.
  EXPECT_EQ(got, "auto_attack_message");
  EXPECT_EQ(args, (std::vector<std::string>{"0"}));
  // The pool name and the number are joined by a bar into one string.
  EXPECT_EQ(GameEvent::Mode2UpgradeInfo(PoolName::Mode2_SawBlade, 3), "Mode2_SawBlade|3");
}

}  // namespace
