/*
 * Drives objects, components, transforms, time and scenes through the real engine and checks the
 * order and number of hook calls. Recorder components write every hook they receive to one shared
 * list; a test clears it after its set-up, runs frames or changes an object, then compares.
 * Creation, activation and immediate destruction call hooks at once, whereas Start, the per-frame
 * hooks, deferred destruction and LoadScene need RunFrame. The engine is reset around each test,
 * since its world and clock are shared.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"

using namespace eng;

namespace {

std::vector<std::string> g_calls;

// LateUpdate is the per-frame hook left out here, which the tick flag test at the end relies on.
class Recorder : public Component {
 public:
  explicit Recorder(std::string tag = "") : tag_(std::move(tag)) {}
  void Awake() override { g_calls.push_back(tag_ + ":Awake"); }
  void OnEnable() override { g_calls.push_back(tag_ + ":OnEnable"); }
  void Start() override { g_calls.push_back(tag_ + ":Start"); }
  void Update() override { g_calls.push_back(tag_ + ":Update"); }
  void FixedUpdate() override { g_calls.push_back(tag_ + ":FixedUpdate"); }
  void OnDisable() override { g_calls.push_back(tag_ + ":OnDisable"); }
  void OnDestroy() override { g_calls.push_back(tag_ + ":OnDestroy"); }
  std::string tag_;
};

class CoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().ResetForTests();
    g_calls.clear();
  }
  void TearDown() override { Engine::Get().ResetForTests(); }
};

}  // namespace

TEST_F(CoreTest, HooksRunInOrderOnAddActivateAndDeactivate) {
  Object* parent = Object::Create("parent");
  Object* child = Object::Create("child", parent);
  parent->AddComponent<Recorder>("p");
  child->AddComponent<Recorder>("c");
  // Adding a component to an active object runs Awake and OnEnable before AddComponent returns, so
  // the order is simply that of the calls.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p:Awake", "p:OnEnable", "c:Awake", "c:OnEnable"}));

  g_calls.clear();
  // Deactivation walks from the parent down. The child keeps its own flag and is inactive only
  // through its parent, which is why reactivating the parent brings it back.
  parent->SetActive(false);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p:OnDisable", "c:OnDisable"}));
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());

  g_calls.clear();
  parent->SetActive(false);  // unchanged: no hooks
  EXPECT_TRUE(g_calls.empty());

  parent->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"p:OnEnable", "c:OnEnable"}));
}

TEST_F(CoreTest, AwakeWaitsForTheObjectToBecomeActive) {
  Object* o = Object::Create("o");
  // With the object inactive, adding the component calls nothing; the first activation then runs
  // Awake directly before OnEnable.
  o->SetActive(false);
  o->AddComponent<Recorder>("r");
  EXPECT_TRUE(g_calls.empty());
  o->SetActive(true);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"r:Awake", "r:OnEnable"}));
}

TEST_F(CoreTest, StartRunsOnceBeforeFirstUpdateAndNotOnReenable) {
  Object* o = Object::Create("o");
  auto* r = o->AddComponent<Recorder>("r");
  g_calls.clear();
  Engine::Get().RunFrame(1.0f / 60.0f);
  // One frame must bring at least Start and an update. Start has to be first, ahead of a fixed
  // step as well.
  ASSERT_GE(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[0], "r:Start");
  // Disabling and enabling calls OnEnable again but must not make Start due a second time.
  r->set_enabled(false);
  r->set_enabled(true);
  g_calls.clear();
  Engine::Get().RunFrame(1.0f / 60.0f);
  for (auto& c : g_calls) EXPECT_NE(c, "r:Start");
}

TEST_F(CoreTest, DisabledComponentGetsNoUpdatesButKeepsItsObjectActive) {
  Object* o = Object::Create("o");
  auto* r = o->AddComponent<Recorder>("r");
  // This frame uses up Start, so the empty list further down is about the updates alone.
  Engine::Get().RunFrame(1.0f / 60.0f);
  r->set_enabled(false);
  g_calls.clear();
  Engine::Get().RunFrame(1.0f / 60.0f);
  EXPECT_TRUE(g_calls.empty());
  EXPECT_TRUE(o->activeInHierarchy());
}

TEST_F(CoreTest, DeferredDestroyKeepsObjectUntilFrameEndAndRefsGoEmpty) {
  Object* o = Object::Create("o");
  o->AddComponent<Recorder>("r");
  Ref<Object> ref(o);
  // Destroy only marks the object: it stays active and its Refs stay alive until the end of the
  // next frame.
  Object::Destroy(o);
  EXPECT_TRUE(ref.IsAlive());
  EXPECT_TRUE(o->IsDestroying());
  EXPECT_TRUE(o->activeInHierarchy());
  g_calls.clear();
  Engine::Get().RunFrame(1.0f / 60.0f);
  // From here on o dangles, so the object is looked at only through the Ref.
  EXPECT_FALSE(ref.IsAlive());
  EXPECT_EQ(ref.Get(), nullptr);
  // The last frame still updated it, then disable and destroy ran.
  ASSERT_GE(g_calls.size(), 2u);
  EXPECT_EQ(g_calls[g_calls.size() - 2], "r:OnDisable");
  EXPECT_EQ(g_calls.back(), "r:OnDestroy");
}

TEST_F(CoreTest, DestroyImmediateRunsChildrenFirstAndFreesAtOnce) {
  Object* p = Object::Create("p");
  Object* c = Object::Create("c", p);
  p->AddComponent<Recorder>("p");
  c->AddComponent<Recorder>("c");
  Ref<Object> rc(c);
  g_calls.clear();
  Object::DestroyImmediate(p);
  EXPECT_FALSE(rc.IsAlive());
  // The child is finished completely before its parent starts, the reverse of the parent-first
  // order used for deactivation.
  EXPECT_EQ(g_calls, (std::vector<std::string>{"c:OnDisable", "c:OnDestroy", "p:OnDisable", "p:OnDestroy"}));
  EXPECT_TRUE(World::Get().roots().empty());
}

TEST_F(CoreTest, RefToAReusedSlotStaysEmpty) {
  Object* a = Object::Create("a");
  Ref<Object> ra(a);
  Object::DestroyImmediate(a);
  Object* b = Object::Create("b");  // likely takes the freed slot
  EXPECT_FALSE(ra.IsAlive());
  // A Ref that knew only the slot would now return b. It has to stay null even if b occupies the
  // same place.
  EXPECT_NE(ra.Get(), b);
}

namespace {
class SelfDeactivator : public Component {
 public:
  void OnEnable() override { gameObject()->SetActive(false); }
};
class Counter : public Component {
 public:
  int enables = 0;
  void OnEnable() override { ++enables; }
};
}  // namespace

TEST_F(CoreTest, HookThatDeactivatesItsObjectStopsTheWalk) {
  Object* o = Object::Create("o");
  // Inactive while the components are added, so that both OnEnable calls fall into the one
  // activation walk below.
  o->SetActive(false);
  o->AddComponent<SelfDeactivator>();
  auto* later = o->AddComponent<Counter>();
  o->SetActive(true);
  EXPECT_FALSE(o->activeInHierarchy());
  // The first component's hook has switched the object off again, so the walk must not enable the
  // second one on an inactive object.
  EXPECT_EQ(later->enables, 0);
}

TEST_F(CoreTest, ComponentLookups) {
  Object* root = Object::Create("root");
  Object* a = Object::Create("a", root);
  Object* b = Object::Create("b", a);
  Object* c = Object::Create("c", root);
  auto* cb = b->AddComponent<Counter>();
  auto* cc = c->AddComponent<Counter>();
  // The tree is root with children a and c, and b below a. Pre-order visits a, b, c, so the deeper
  // b comes before c.
  EXPECT_EQ(root->GetComponentInChildren<Counter>(), cb);  // pre-order
  auto all = root->GetComponentsInChildren<Counter>();
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0], cb);
  EXPECT_EQ(all[1], cc);
  a->SetActive(false);
  // With a inactive, b is skipped and c is the first match; passing true includes inactive objects
  // again.
  EXPECT_EQ(root->GetComponentInChildren<Counter>(), cc);
  EXPECT_EQ(root->GetComponentInChildren<Counter>(true), cb);
  // The search upwards begins with the object itself and finds the component even though b is
  // inactive in the hierarchy.
  EXPECT_EQ(b->GetComponentInParent<Counter>(), cb);
  // FindChild follows a path from the direct children, so plain "b" fails, while FindDeep searches
  // every level and accepts inactive objects.
  EXPECT_EQ(root->FindChild("a/b"), b);
  EXPECT_EQ(root->FindChild("b"), nullptr);
  EXPECT_EQ(root->FindDeep("b"), b);
  EXPECT_EQ(World::Get().Find("b"), nullptr);  // inactive in the hierarchy
  EXPECT_EQ(World::Get().Find("c"), c);
  EXPECT_EQ(World::Get().FindObjectOfType<Counter>(), cc);
}

TEST_F(CoreTest, TransformWorldAndLocal) {
  Object* p = Object::Create("p");
  Object* c = Object::Create("c", p);
  p->transform()->SetLocalPosition({1, 2, 0});
  p->transform()->SetLocalEulerAngles({0, 0, 90});
  p->transform()->SetLocalScale({2, 2, 1});
  c->transform()->SetLocalPosition({1, 0, 0});
  // Scale, then rotation, then translation: (1, 0) becomes (2, 0), turned by 90 degrees (0, 2),
  // and moved by (1, 2) gives (1, 4).
  Vector3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 1.0f, 1e-5f);
  EXPECT_NEAR(w.y, 4.0f, 1e-5f);
  c->transform()->SetPosition({3, 2, 0});
  // The inverse path: (3, 2) less (1, 2) is (2, 0), turned back by 90 degrees (0, -2), and halved
  // (0, -1).
  Vector3 l = c->transform()->localPosition();
  EXPECT_NEAR(l.x, 0.0f, 1e-5f);
  EXPECT_NEAR(l.y, -1.0f, 1e-5f);
  EXPECT_NEAR(c->transform()->eulerAngles().z, 90.0f, 1e-3f);

  // Reparenting keeps the world pose.
  c->transform()->SetParent(nullptr);
  EXPECT_NEAR(c->transform()->position().x, 3.0f, 1e-5f);
  EXPECT_NEAR(c->transform()->lossyScale().x, 2.0f, 1e-5f);
}

TEST_F(CoreTest, InverseSurvivesZeroZScale) {
  Object* o = Object::Create("fx");
  o->transform()->SetLocalPosition({5, 0, 0});
  o->transform()->SetLocalScale({2, 2, 0});
  Vector3 l = o->transform()->InverseTransformPoint({7, 2, 0});
  // The flat z axis has no inverse, but x and y must still come out: (7 - 5) / 2 = 1 and 2 / 2 =
  // 1.
  EXPECT_NEAR(l.x, 1.0f, 1e-5f);
  EXPECT_NEAR(l.y, 1.0f, 1e-5f);
}

TEST_F(CoreTest, VersionMovesWhenAnAncestorMoves) {
  Object* p = Object::Create("p");
  Object* c = Object::Create("c", p);
  (void)c->transform()->position();
  // Read after the position, so that a later difference stems from the parent's move and not from
  // a first evaluation.
  uint64_t v = c->transform()->version();
  p->transform()->SetLocalPosition({1, 0, 0});
  EXPECT_NE(c->transform()->version(), v);
}

TEST_F(CoreTest, TimeScaleZeroStopsFixedSteps) {
  Object* o = Object::Create("o");
  o->AddComponent<Recorder>("r");
  Time::SetTimeScale(0.0f);
  g_calls.clear();
  // Frames still run at scale zero, but no game time builds up for a fixed step.
  for (int i = 0; i < 5; ++i) Engine::Get().RunFrame(1.0f / 60.0f);
  for (auto& c : g_calls) EXPECT_NE(c, "r:FixedUpdate");
  Time::SetTimeScale(1.0f);
  g_calls.clear();
  for (int i = 0; i < 6; ++i) Engine::Get().RunFrame(1.0f / 60.0f);
  int fixed = 0;
  for (auto& c : g_calls) fixed += c == "r:FixedUpdate";
  // Six frames of 1/60 s make 0.1 s, which holds five steps of 0.02 s.
  EXPECT_EQ(fixed, 5);  // 0.1 s of scaled time
}

// A long frame (a stall, a debugger stop) counts as a third of a second, before the time scale:
// the game clock, the real clock and the physics steps all stop there.
TEST_F(CoreTest, ALongFrameIsCappedAtAThirdOfASecond) {
  Object* o = Object::Create("o");
  o->AddComponent<Recorder>("r");
  for (float scale : {1.0f, 0.5f}) {
    SCOPED_TRACE(scale);
    Time::SetTimeScale(scale);
    // The clocks run on from one scale to the next, so the test compares differences.
    const float gameBefore = Time::time(), realBefore = Time::unscaledTime();
    g_calls.clear();
    // Two seconds are asked for and 1/3 s is counted. The scale applies afterwards, so at 0.5 the
    // game clock advances by 1/6 s while the real clock still gets 1/3 s.
    Engine::Get().RunFrame(2.0f);
    EXPECT_NEAR(Time::unscaledDeltaTime(), 1.0f / 3.0f, 1e-5f);
    EXPECT_NEAR(Time::deltaTime(), scale / 3.0f, 1e-5f);
    EXPECT_NEAR(Time::time() - gameBefore, scale / 3.0f, 1e-4f);
    EXPECT_NEAR(Time::unscaledTime() - realBefore, 1.0f / 3.0f, 1e-4f);
    int fixed = 0;
    for (auto& c : g_calls) fixed += c == "r:FixedUpdate";
    // The extra step allows for time left over from before. With 0.02 s steps the limits are 16 +
    // 1 at full scale and 8 + 1 at half.
    EXPECT_LE(fixed, static_cast<int>(scale / 3.0f / Time::fixedDeltaTime()) + 1);
  }
  Time::SetTimeScale(1.0f);
}

TEST_F(CoreTest, SceneLoadKeepsPersistentRoots) {
  int builds = 0;
  World::Get().RegisterScene(1, "Ingame", [&] {
    ++builds;
    Object::Create("scene-object");
  });
  World::Get().LoadSceneImmediate(1);
  Object* keep = Object::Create("keep");
  Object::KeepAcrossLoads(keep);
  // The reload creates another object of the same name, so only a Ref can tell that the first one
  // is gone.
  Ref<Object> first(World::Get().Find("scene-object"));
  // LoadScene merely requests the load; the frame that follows carries it out and calls the
  // builder a second time.
  World::Get().LoadScene(1);
  Engine::Get().RunFrame(1.0f / 60.0f);
  EXPECT_EQ(builds, 2);
  EXPECT_FALSE(first.IsAlive());
  EXPECT_NE(World::Get().Find("scene-object"), nullptr);
  EXPECT_EQ(World::Get().Find("keep"), keep);
}

namespace {
class NoHooks : public Component {
 public:
  void Awake() override { g_calls.push_back("n:Awake"); }
};
class LateOnly : public Component {
 public:
  void LateUpdate() override { g_calls.push_back("l:LateUpdate"); }
};
// Declares no hook itself: the one of its base asks for the calls.
class InheritsHooks : public Recorder {
 public:
  InheritsHooks() : Recorder("i") {}
};
// Declares Update but turns every per-frame call off in its constructor.
class ChoosesNone : public Recorder {
 public:
  ChoosesNone() : Recorder("x") { SetTickFlags(kTickNone); }
};
}  // namespace

TEST_F(CoreTest, ComponentsTickOnlyThroughTheHooksTheyDeclare) {
  Object* o = Object::Create("o");
  struct Case {
    Component* c;
    uint8_t flags;
  };
  // The flags must follow from what each class overrides, its base included: InheritsHooks gets
  // the same pair as Recorder, and Awake alone asks for no tick.
  const Case cases[] = {
      {o->AddComponent<NoHooks>(), kTickNone},
      {o->AddComponent<LateOnly>(), kTickLate},
      {o->AddComponent<Recorder>("r"), static_cast<uint8_t>(kTickFixed | kTickUpdate)},
      {o->AddComponent<InheritsHooks>(), static_cast<uint8_t>(kTickFixed | kTickUpdate)},
      {o->AddComponent<ChoosesNone>(), kTickNone},
  };
  for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(cases[i].c->tickFlags(), cases[i].flags) << "case " << i;

  // The components that asked still run in the order they were enabled, each phase in the frame's order.
  g_calls.clear();
  // One frame of 0.02 s contains exactly one fixed step, so each phase appears once.
  Engine::Get().RunFrame(0.02f);
  std::vector<std::string> perFrame;
  for (const std::string& c : g_calls)
    if (c.find("Update") != std::string::npos) perFrame.push_back(c);
  // The filter has dropped the Start records. Phases come first and components second: both fixed
  // updates precede both updates, and nothing tagged x appears.
  EXPECT_EQ(perFrame, (std::vector<std::string>{"r:FixedUpdate", "i:FixedUpdate", "r:Update", "i:Update",
                                                 "l:LateUpdate"}));
}
