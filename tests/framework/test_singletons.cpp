/*
 * Checks how scene-bound and application-wide singletons are found, made on demand, deduplicated
 * and forgotten, using two small component types that count their creation hooks. Each test starts
 * from a reset world that has run one frame, because a lookup before that returns null. The tests
 * then place instances by hand, load scenes or broadcast the quit, and compare what the lookups
 * return with the captured log and the world's object count.
 */
#include <gtest/gtest.h>

#include "game/framework/mono_singleton.h"
#include "tests/framework/spine_fixture.h"

namespace {

// The counter belongs to the instance, so a test can tell that the hook ran once on this very
// object.
class SceneThing : public MonoSingleton<SceneThing> {
 public:
  int awakes = 0;

 protected:
  void SingletonAwake() override { ++awakes; }
};

class AppThing : public MonoSingletonGlobal<AppThing> {
 public:
  // Static because a rejected duplicate is destroyed before a test could read a member of it. It
  // outlives each test, so SetUp has to zero it.
  static inline int created = 0;

 protected:
  void SingletonAwake() override { ++created; }
};

// Looks up SceneThing from its creation hook, before SceneThing's own hook has run.
class EarlyCaller : public eng::Component {
 public:
  SceneThing* seen = nullptr;
  void Awake() override { seen = SceneThing::Instance(); }
};

class SingletonTest : public SpineTest {
 protected:
  // The spine's reset forgets every singleton's registration and quit flag.
  void SetUp() override {
    SpineTest::SetUp();
    AppThing::created = 0;
    Frames(1);  // the game is running
  }
};

TEST_F(SingletonTest, LookupWithoutInstanceMakesOneTemporaryInstanceWithOneWarning) {
  eng::LogCapture log;
  SceneThing* a = SceneThing::Instance();
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->gameObject()->name(), "Temp Instance of SceneThing");
  // Three lookups in all must share one object and one warning, which is why the warning count
  // below is still 1.
  EXPECT_EQ(SceneThing::Instance(), a);
  EXPECT_EQ(SceneThing::Get(), a);
  EXPECT_EQ(a->awakes, 1);
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "No instance of SceneThing, a temporary one is created."));
}

TEST_F(SingletonTest, LookupFindsTheSceneInstanceWithoutWarning) {
  eng::Object* o = eng::Object::Create("Managers");
  SceneThing* placed = o->AddComponent<SceneThing>();
  eng::LogCapture log;
  EXPECT_EQ(SceneThing::Instance(), placed);
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 0);
}

TEST_F(SingletonTest, InstanceFoundBeforeItsOwnCreationHookIsKept) {
  eng::Object* o = eng::Object::Create("Managers");
  // While the object is inactive, neither hook runs. Activation then runs them in the order of
  // adding, so EarlyCaller looks up SceneThing when it is already attached but not yet awake.
  o->SetActive(false);
  auto* caller = o->AddComponent<EarlyCaller>();
  auto* thing = o->AddComponent<SceneThing>();
  eng::LogCapture log;
  o->SetActive(true);
  EXPECT_EQ(caller->seen, thing);
  EXPECT_EQ(thing->awakes, 1);
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 0);
  EXPECT_EQ(SceneThing::Instance(), thing);
}

TEST_F(SingletonTest, DuplicateGlobalRemovesItselfAtOnceAndTheFirstSurvivesSceneLoads) {
  eng::World::Get().RegisterScene(0, "A", [] {});
  eng::World::Get().RegisterScene(1, "B", [] {
    // The reloaded scene carries its own copy of the application manager.
    eng::Object::Create("Shell copy")->AddComponent<AppThing>();
  });
  eng::Object* first = eng::Object::Create("Shell");
  AppThing* kept = first->AddComponent<AppThing>();

  eng::LogCapture log;
  eng::Object* second = eng::Object::Create("Shell 2");
  // A checked reference is needed here: the raw pointer dangles as soon as the duplicate destroys
  // its object inside AddComponent.
  eng::Ref<eng::Object> secondRef(second);
  second->AddComponent<AppThing>();
  EXPECT_FALSE(secondRef.IsAlive()) << "the duplicate's object is destroyed before AddComponent returns";
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Another instance of AppThing is already exist! Destroying self..."));

  eng::Ref<AppThing> keptRef(kept);
  // Loading scene 1 adds a third AppThing. It has to go as the second did, so three AddComponent
  // calls still leave the counter at 1.
  eng::World::Get().LoadSceneImmediate(1);
  ASSERT_TRUE(keptRef.IsAlive());
  EXPECT_EQ(AppThing::Instance(), kept);
  EXPECT_EQ(eng::World::Get().Find("Shell copy"), nullptr);
  EXPECT_EQ(AppThing::created, 1) << "a removed copy never runs its creation work";
}

TEST_F(SingletonTest, SceneSingletonIsForgottenWithItsScene) {
  eng::World::Get().RegisterScene(0, "A", [] { eng::Object::Create("M")->AddComponent<SceneThing>(); });
  eng::World::Get().RegisterScene(1, "B", [] {});
  eng::World::Get().LoadSceneImmediate(0);
  ASSERT_NE(SceneThing::Instance(), nullptr);
  eng::World::Get().LoadSceneImmediate(1);
  // Capturing starts after both scene loads, so the one warning counted below comes from this
  // lookup.
  eng::LogCapture log;
  SceneThing* temp = SceneThing::Instance();
  ASSERT_NE(temp, nullptr);
  EXPECT_EQ(temp->gameObject()->name(), "Temp Instance of SceneThing");
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 1);
}

TEST_F(SingletonTest, NoLookupCreatesAnythingOnceQuitBegan) {
  eng::Object::Create("M")->AddComponent<SceneThing>();
  eng::World::Get().BroadcastApplicationQuit();
  // Counted after the quit, so any object added by the two lookups would show as a difference.
  size_t objects = eng::World::Get().objectCount();
  EXPECT_EQ(SceneThing::Instance(), nullptr);
  EXPECT_EQ(SceneThing::Get(), nullptr);
  EXPECT_EQ(eng::World::Get().objectCount(), objects);
}

TEST_F(SingletonTest, ExistingFindsTheInstanceButNeverMakesOne) {
  eng::LogCapture log;
  const size_t objects = eng::World::Get().objectCount();
  EXPECT_EQ(SceneThing::Existing(), nullptr);
  EXPECT_EQ(eng::World::Get().objectCount(), objects);
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 0);
  SceneThing* made = eng::Object::Create("M")->AddComponent<SceneThing>();
  EXPECT_EQ(SceneThing::Existing(), made);
  eng::World::Get().BroadcastApplicationQuit();
  // The component is still placed, yet after the quit it is no longer handed out.
  EXPECT_EQ(SceneThing::Existing(), nullptr);
}

TEST_F(SingletonTest, OneGameResetLetsEverySingletonTypeRunAgainAfterAQuit) {
  eng::Object::Create("M")->AddComponent<SceneThing>();
  eng::Object::Create("A")->AddComponent<AppThing>();
  eng::World::Get().BroadcastApplicationQuit();
  // Both types must be blocked first, or the checks after the reset would prove nothing.
  ASSERT_EQ(SceneThing::Instance(), nullptr);
  ASSERT_EQ(AppThing::Instance(), nullptr);
  game::ResetForTests();
  EXPECT_NE(SceneThing::Instance(), nullptr);
  EXPECT_NE(AppThing::Instance(), nullptr);
}

TEST_F(SingletonTest, NothingIsMadeBeforeTheGameRuns) {
  // Undoes the frame that SetUp ran and leaves an empty world, hence the expected count of 0.
  eng::Engine::Get().ResetForTests();  // no frame has run: not playing
  EXPECT_EQ(SceneThing::Instance(), nullptr);
  EXPECT_EQ(eng::World::Get().objectCount(), 0u);
}

}  // namespace
