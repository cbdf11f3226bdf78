/*
 * Checks the two object pools. PoolManager keeps a queue and a count of objects in use for a
 * PoolName and announces objects that are not effects through GameEvent; PoolByID works from a
 * template and treats an instance that is switched off as free. Objects go round from pop to push
 * and back, and the tests follow their identity, name, parent and counters on the way. The
 * templates add a Probe, which shows where an object was when it was switched on. Delayed pushes
 * are driven by RunSeconds and the time scale, so the order of pushing, popping again and letting
 * time run matters.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/tween.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Object;
using eng::Quaternion;
using eng::Vector3;

// Records what its enable hook saw.
class Probe : public eng::Component {
 public:
  int enables = 0;
  // Holds the values of the latest enable; an earlier one is overwritten when the object is
  // reused.
  Vector3 enabledAt;
  eng::Transform* enabledUnder = nullptr;
  // Runs during activation, so a move that the pool makes afterwards does not show in the recorded
  // values. That is how the tests tell placing before waking from placing after it.
  void OnEnable() override {
    ++enables;
    enabledAt = transform()->position();
    enabledUnder = transform()->parent();
  }
};

// Fills in a new object. It is a plain function so that the templates and the PoolTable rows can
// share it.
void AddProbe(Object* root) { root->AddComponent<Probe>(); }

// Sets up a pool with one effect row and two other rows and writes down the objects announced as
// created and removed.
class PoolManagerTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    Frames(1);
    effectTemplate = std::make_unique<ObjectTemplate>("Spark", AddProbe);
    itemTemplate = std::make_unique<ObjectTemplate>("Rifle", AddProbe);
    // The last number of a row is its maximum. AK47 and Character share one template below, so
    // what sets their objects apart is the pool name and not the template.
    std::vector<PoolNameAndNamePrefab> effects{{PoolName::BulletExplosionRed, effectTemplate.get(), 50}};
    std::vector<PoolNameAndNamePrefab> others{{PoolName::AK47, itemTemplate.get(), 10},
                                              {PoolName::Character, itemTemplate.get(), 10}};
    holder = Object::Create("Pools");
    // The rows carry plain pointers from get(), so the unique_ptr members of the fixture must keep
    // the templates alive while the pool is in use.
    pool = holder->AddComponent<PoolManager>(effects, others);
    GameEvent::OnCreateObject.Add(nullptr, "created", [this](Object* o) {
      created.push_back(o);
      // Copies the name at the moment of the event. Reading it later through the pointer would not
      // show whether the rename had already happened.
      createdNames.push_back(o->name());
    });
    GameEvent::OnRemoveObject.Add(nullptr, "removed", [this](Object* o) { removed.push_back(o); });
  }

  Object* Pop(PoolName n, Vector3 at = {}) { return pool->PopPool(n, at, Quaternion::identity()); }

  std::unique_ptr<ObjectTemplate> effectTemplate, itemTemplate;
  Object* holder = nullptr;
  PoolManager* pool = nullptr;
  std::vector<Object*> created, removed;
  std::vector<std::string> createdNames;
};

TEST_F(PoolManagerTest, FirstPopMakesANamedObjectAndAPushedOneComesBack) {
  Object* a = Pop(PoolName::AK47, {1, 2, 0});
  ASSERT_NE(a, nullptr);
  // The name comes from the pool name, not from the template, which is called Rifle. PushPool
  // without an id depends on this, because it parses the name.
  EXPECT_EQ(a->name(), "AK47");
  EXPECT_EQ(a->transform()->parent(), nullptr);
  EXPECT_EQ(a->transform()->position(), Vector3(1, 2, 0));
  EXPECT_EQ(pool->ObjectNumber(PoolName::AK47), 1);
  pool->PushPool(a, PoolName::AK47);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_EQ(a->transform()->parent(), holder->transform());
  // The number counts objects that are out in the game, not those waiting in the queue: 1 after
  // the pop, 0 after the push and 1 again after the reuse.
  EXPECT_EQ(pool->ObjectNumber(PoolName::AK47), 0);
  EXPECT_EQ(Pop(PoolName::AK47), a);
  EXPECT_EQ(pool->ObjectNumber(PoolName::AK47), 1);
}

TEST_F(PoolManagerTest, HubHearsOnlyObjectsThatAreNotEffects) {
  Object* spark = Pop(PoolName::BulletExplosionRed);
  EXPECT_TRUE(created.empty());
  // Effects are silent in both directions: neither the pop nor this push reaches the hub.
  pool->PushPool(spark, PoolName::BulletExplosionRed);
  EXPECT_TRUE(removed.empty());
  Object* c = Pop(PoolName::Character);
  ASSERT_EQ(created.size(), 1u);
  EXPECT_EQ(created[0], c);
  EXPECT_EQ(createdNames[0], "Character") << "the event comes after the rename";
  pool->PushPool(c);  // the id parsed from its name
  ASSERT_EQ(removed.size(), 1u);
  EXPECT_EQ(removed[0], c);
}

TEST_F(PoolManagerTest, MaximumChecks) {
  // Without a row the count reads 1 and the maximum 0, so the comparison of count with maximum
  // comes out as full.
  EXPECT_TRUE(pool->IsMaxPoolSize(PoolName::Shotgun)) << "a name with no row is full";
  EXPECT_EQ(pool->ObjectNumber(PoolName::Shotgun), 1);
  EXPECT_EQ(pool->GetPrefabMaxNumber(PoolName::Shotgun), 0);
  // Nine of ten are out, so there is still room; the tenth pop reaches the maximum and the answer
  // turns to true.
  for (int i = 0; i < 9; ++i) Pop(PoolName::AK47);
  EXPECT_FALSE(pool->IsMaxPoolSize(PoolName::AK47));
  Pop(PoolName::AK47);
  EXPECT_TRUE(pool->IsMaxPoolSize(PoolName::AK47));
  // An eleventh object is still handed out. Callers that want the limit kept must ask
  // IsMaxPoolSize before they pop.
  EXPECT_NE(Pop(PoolName::AK47), nullptr) << "popping itself checks no maximum";
  EXPECT_TRUE(pool->IsEffect(PoolName::BulletExplosionRed));
  EXPECT_FALSE(pool->IsEffect(PoolName::AK47));
  EXPECT_EQ(pool->GetPrefabByName(PoolName::AK47), itemTemplate.get());
}

TEST_F(PoolManagerTest, QueuesAreFirstInFirstOut) {
  Object* a = Pop(PoolName::AK47);
  Object* b = Pop(PoolName::AK47);
  pool->PushPool(a, PoolName::AK47);
  pool->PushPool(b, PoolName::AK47);
  // a was pushed first and comes back first; a stack would give b.
  EXPECT_EQ(Pop(PoolName::AK47), a);
  EXPECT_EQ(Pop(PoolName::AK47), b);
}

TEST_F(PoolManagerTest, ReusedObjectWakesAtItsOldPlaceUnderThePool) {
  Object* a = Pop(PoolName::AK47, {5, 0, 0});
  pool->PushPool(a, PoolName::AK47);
  // The component stays on the object while it is queued, so this pointer can be read after the
  // reuse.
  Probe* p = a->GetComponent<Probe>();
  Pop(PoolName::AK47, {-3, 1, 0});
  // The pool switches the object on first and then detaches and moves it. An OnEnable hook
  // therefore sees the old position and the pool as parent, and must not rely on the place asked
  // for. PoolByID works the other way round.
  EXPECT_EQ(p->enabledAt, Vector3(5, 0, 0));
  EXPECT_EQ(p->enabledUnder, holder->transform());
  EXPECT_EQ(a->transform()->position(), Vector3(-3, 1, 0));
  EXPECT_EQ(a->transform()->parent(), nullptr);
}

TEST_F(PoolManagerTest, ParentFormMakesAndLeavesTheObjectUnderTheParent) {
  Object* parent = Object::Create("Arena");
  Object* a = pool->PopPool(PoolName::AK47, parent->transform(), {2, 2, 0}, Quaternion::identity());
  EXPECT_EQ(a->transform()->parent(), parent->transform());
  // With a parent given, the new object is already under it when its enable hook runs.
  EXPECT_EQ(a->GetComponent<Probe>()->enabledUnder, parent->transform());
  pool->PushPool(a, PoolName::AK47);
  Probe* p = pool->PopPoolWithComponent<Probe>(PoolName::AK47, parent->transform(), {0, 0, 0}, Quaternion::identity());
  // The component form reuses the queued object and returns the component found on it, not a new
  // one.
  EXPECT_EQ(p, a->GetComponent<Probe>());
  EXPECT_EQ(a->transform()->parent(), parent->transform());
}

TEST_F(PoolManagerTest, PushingAnActiveObjectKillsItsTweensButAnInactiveOneKeepsThem) {
  Object* active = Pop(PoolName::AK47);
  // Lasts five seconds and no frame runs here, so the tween can end only by being killed.
  eng::Tween t1 = eng::Tw::Move(active->transform(), {9, 9, 0}, 5.0f);
  pool->PushPool(active, PoolName::AK47);
  EXPECT_FALSE(t1.IsActive());

  // Gives back the object just pushed, the single one in the queue.
  Object* inactive = Pop(PoolName::AK47);
  eng::Tween t2 = eng::Tw::Move(inactive->transform(), {9, 9, 0}, 5.0f);
  // Switched off before the push, the object skips the step that kills tweens, but it is still
  // counted and queued like any other: the number goes from 1 to 0.
  inactive->SetActive(false);
  int before = pool->ObjectNumber(PoolName::AK47);
  pool->PushPool(inactive, PoolName::AK47);
  EXPECT_TRUE(t2.IsActive());
  EXPECT_EQ(pool->ObjectNumber(PoolName::AK47), before - 1);
  EXPECT_TRUE(pool->IsQueued(inactive));
}

TEST_F(PoolManagerTest, ASecondPushOfAQueuedObjectIsIgnored) {
  Object* a = Pop(PoolName::Character);
  pool->PushPool(a, PoolName::Character);
  eng::LogCapture log;
  // A second round through the push would take the count to -1, raise the removal event again and
  // queue the same pointer twice.
  pool->PushPool(a, PoolName::Character);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "already in the pool"));
  EXPECT_EQ(pool->ObjectNumber(PoolName::Character), 0);
  EXPECT_EQ(removed.size(), 1u);
  Object* first = Pop(PoolName::Character);
  // The queue held a once, so this pop has to make a new object.
  Object* second = Pop(PoolName::Character);
  EXPECT_EQ(first, a);
  EXPECT_NE(second, a) << "one object is never handed out twice";
}

TEST_F(PoolManagerTest, ForeignNamesAndMissingTemplatesEndQuietly) {
  Object* stranger = Object::Create("Crate");
  eng::LogCapture log;
  // Crate is not a pool name, so no queue can be chosen; the object is left active. The repeat
  // with the same name adds no second log line.
  pool->PushPool(stranger);
  pool->PushPool(stranger);
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 1) << "logged once per name";
  EXPECT_TRUE(stranger->activeSelf());
  pool->PushPool(nullptr);
  pool->PushPool(nullptr, PoolName::AK47);

  // Shotgun has no row and so no template to build from. The pop gives null and raises no creation
  // event.
  EXPECT_EQ(Pop(PoolName::Shotgun), nullptr);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Shotgun has no template"));
  EXPECT_TRUE(created.empty());
}

TEST_F(PoolManagerTest, DelayedPushCountsGameTime) {
  Object* a = Pop(PoolName::AK47);
  pool->PushToPushAfter(a, PoolName::AK47, 1.5f);
  eng::Time::SetTimeScale(0.0f);
  // Twice the delay passes in real time, but at scale 0 game time stands still.
  RunSeconds(3.0f);
  EXPECT_TRUE(a->activeSelf()) << "paused: the delay waits";
  eng::Time::SetTimeScale(1.0f);
  RunSeconds(1.4f);
  EXPECT_TRUE(a->activeSelf());
  // Game time reaches 1.4 + 0.2 = 1.6 seconds, past the delay of 1.5.
  RunSeconds(0.2f);
  EXPECT_FALSE(a->activeSelf());
  EXPECT_TRUE(pool->IsQueued(a));
}

TEST_F(PoolManagerTest, CallbackFormCallsThenPushesASecondLater) {
  Object* a = Pop(PoolName::AK47);
  float calledAt = -1.0f;
  float start = eng::Time::time();
  pool->PushToPushAfter(a, PoolName::AK47, 0.5f, [&] { calledAt = eng::Time::time() - start; });
  RunSeconds(0.6f);
  // The tolerance is two frames at 60 per second, since a timer can fire only when a frame runs.
  EXPECT_NEAR(calledAt, 0.5f, 2.0f / 60.0f);
  EXPECT_TRUE(a->activeSelf());
  // 0.6 + 0.8 = 1.4 seconds, still short of the push at 0.5 + 1 = 1.5; the next 0.3 goes past it.
  RunSeconds(0.8f);
  EXPECT_TRUE(a->activeSelf());
  RunSeconds(0.3f);
  EXPECT_FALSE(a->activeSelf());
}

TEST_F(PoolManagerTest, StaleDelayedPushLeavesTheNextUserAlone) {
  Object* a = Pop(PoolName::Character);
  bool called = false;
  pool->PushToPushAfter(a, PoolName::Character, 1.0f);
  pool->PushToPushAfter(a, PoolName::Character, 1.0f, [&] { called = true; });
  // Taken during the first use, before the push. The push ends that life, so the token turns
  // invalid although the pointer stays the same.
  eng::LifeToken firstLife = eng::LifeToken::Of(a);
  // Cleared and spawned again before the timers run out: the same object comes back.
  pool->PushPool(a, PoolName::Character);
  // The pointer alone cannot tell the two uses apart, so the timers started above have to check
  // more than whether the object exists or is active.
  ASSERT_EQ(Pop(PoolName::Character), a);
  EXPECT_FALSE(firstLife.valid());
  RunSeconds(3.0f);
  EXPECT_TRUE(a->activeSelf());
  EXPECT_FALSE(called);
  EXPECT_EQ(pool->ObjectNumber(PoolName::Character), 1);
  // The single removal is the direct push; neither of the two timers added one.
  EXPECT_EQ(removed.size(), 1u);
}

TEST_F(PoolManagerTest, DelayedPushOfAnObjectPushedMeanwhileDoesNothing) {
  Object* a = Pop(PoolName::AK47);
  pool->PushToPushAfter(a, PoolName::AK47, 0.5f);
  pool->PushPool(a, PoolName::AK47);
  eng::LogCapture log;
  RunSeconds(1.0f);
  EXPECT_EQ(pool->ObjectNumber(PoolName::AK47), 0);
  // No warning means that the timer gives up before PushPool finds the object already queued.
  EXPECT_EQ(log.Count(eng::LogLevel::Warning), 0);
}

TEST_F(PoolManagerTest, DelayedPushAfterThePoolIsGoneDoesNothing) {
  Object* a = Pop(PoolName::AK47);
  pool->PushToPushAfter(a, PoolName::AK47, 0.5f);
  // a was popped without a parent, so destroying the holder takes the pool away but not the
  // object. The timer then has to notice that its pool is gone.
  Object::DestroyImmediate(holder);
  RunSeconds(1.0f);
  EXPECT_TRUE(a->activeSelf());
}

TEST_F(PoolManagerTest, CountersOfARepeatedNameMoveTogether) {
  std::vector<PoolNameAndNamePrefab> others{{PoolName::Axe, itemTemplate.get(), 3},
                                            {PoolName::Axe, effectTemplate.get(), 7}};
  // The pool from SetUp goes first, so that just one PoolManager exists when the next is made.
  Object::DestroyImmediate(holder);
  holder = Object::Create("Pools 2");
  pool = holder->AddComponent<PoolManager>(std::vector<PoolNameAndNamePrefab>{}, others);
  ASSERT_EQ(pool->poolSizes.size(), 2u);
  Pop(PoolName::Axe);
  // One pop raises the counter of both Axe rows, while the template and the maximum are taken from
  // the first row.
  EXPECT_EQ(pool->poolSizes[0].poolSize, 1);
  EXPECT_EQ(pool->poolSizes[1].poolSize, 1);
  EXPECT_EQ(pool->GetPrefabMaxNumber(PoolName::Axe), 3) << "lookups see the first row";
  pool->AddItemToPool();
  EXPECT_EQ(pool->otherPool.back().poolName, PoolName::Hammer);
  EXPECT_EQ(pool->otherPool.back().poolSize, 20);
}

TEST_F(PoolManagerTest, RowsRegisteredByContentReachTheNextPool) {
  // Registration has to come before the pool is made: a PoolManager built without rows, as below,
  // takes them from PoolTable.
  EXPECT_TRUE(PoolTable::AddOther(PoolName::Pistol, AddProbe, 4));
  EXPECT_TRUE(PoolTable::AddEffect(PoolName::SmokeEffect, AddProbe, 8));
  eng::LogCapture log;
  EXPECT_FALSE(PoolTable::AddOther(PoolName::Bow, AddProbe, -1));
  // A number outside the enum is refused, like the negative maximum above, with one error for
  // each.
  EXPECT_FALSE(PoolTable::AddOther(static_cast<PoolName>(500), AddProbe, 1));
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 2);
  Object::DestroyImmediate(holder);
  PoolManager* fromTable = Object::Create("Pools 3")->AddComponent<PoolManager>();
  EXPECT_EQ(fromTable->GetPrefabMaxNumber(PoolName::Pistol), 4);
  EXPECT_TRUE(fromTable->IsEffect(PoolName::SmokeEffect));
  Object* pistol = fromTable->PopPool(PoolName::Pistol, {}, Quaternion::identity());
  ASSERT_NE(pistol, nullptr);
  EXPECT_NE(pistol->GetComponent<Probe>(), nullptr);
  EXPECT_EQ(PoolManager::Instance(), fromTable);
}

// ---------------------------------------------------------------- PoolByID

class PoolByIDTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    Frames(1);
    bullet = std::make_unique<ObjectTemplate>("Bullet", AddProbe);
    // The pool gets no rows. The template comes with each request and serves as the key to its
    // instances.
    pool = Object::Create("PoolByID")->AddComponent<PoolByID>();
  }
  std::unique_ptr<ObjectTemplate> bullet;
  PoolByID* pool = nullptr;
};

TEST_F(PoolByIDTest, OldestFreeInstanceIsReusedAndNamesLoseClone) {
  Object* a = pool->GetPrefab(bullet.get());
  Object* b = pool->GetPrefab(bullet.get());
  EXPECT_NE(a, b);
  EXPECT_EQ(a->name(), "Bullet");
  EXPECT_EQ(b->name(), "Bullet");
  // b is pushed before a, yet a comes out next: the order of making decides here, not the order of
  // pushing as in PoolManager.
  pool->PushToPool(b);
  pool->PushToPool(a);
  EXPECT_EQ(pool->GetPrefab(bullet.get()), a) << "the first made is the first free";
  b->SetActive(true);
  // No push takes place. Being switched off is enough to be free, and the count of 2 below shows
  // that no third instance was made.
  b->SetActive(false);  // freed by its own logic
  EXPECT_EQ(pool->GetPrefab(bullet.get()), b);
  EXPECT_EQ(pool->InstanceCount(bullet.get()), 2);
}

TEST_F(PoolByIDTest, IsActiveFalseGivesAnInactiveInstanceNewOrReused) {
  Object* fresh = pool->GetPrefab(bullet.get(), false);
  EXPECT_FALSE(fresh->activeSelf());
  // An instance handed out inactive still counts as free, so the next request returns the same
  // one. A caller must switch it on before asking again.
  Object* reused = pool->GetPrefab(bullet.get(), false);
  EXPECT_EQ(reused, fresh);
  EXPECT_FALSE(reused->activeSelf());
}

TEST_F(PoolByIDTest, PlacementComesBeforeActivation) {
  Object* parent = Object::Create("Gun");
  // Position, rotation and parent are set before the object is switched on, so an enable hook can
  // use them.
  Object* a = pool->GetPrefab(bullet.get(), Vector3(4, 0, 0), Quaternion::identity());
  EXPECT_EQ(a->GetComponent<Probe>()->enabledAt, Vector3(4, 0, 0));
  pool->PushToPool(a);
  pool->GetPrefab(bullet.get(), Vector3(-2, 3, 0), Quaternion::identity(), parent->transform());
  EXPECT_EQ(a->GetComponent<Probe>()->enabledAt, Vector3(-2, 3, 0));
  EXPECT_EQ(a->GetComponent<Probe>()->enabledUnder, parent->transform());
  // The flag leaves the instance under its present parent instead of moving it to the pool.
  pool->PushToPool(a, true);
  EXPECT_EQ(a->transform()->parent(), parent->transform()) << "isParent keeps it where it was";
  EXPECT_FALSE(a->activeSelf());
  Probe* p = pool->GetPrefab<Probe>(bullet.get());
  EXPECT_EQ(p, a->GetComponent<Probe>());
}

// Only free instances are handed out: one switched off is free wherever it hangs; one still on
// itself is in use even while a hidden parent hides it (an arrow in a limb put away), and a
// reused instance goes under the parent asked for this time.
TEST_F(PoolByIDTest, OnlyFreeInstancesAreHandedOutAndUnderTheParentAskedFor) {
  Object* hidden = Object::Create("Hidden Limb");
  Object* stuck = pool->GetPrefab(bullet.get());
  stuck->transform()->SetParent(hidden->transform(), true);
  hidden->SetActive(false);
  // Its own switch is on while the hidden parent makes it inactive in the hierarchy. The pool must
  // go by the object's own switch, or it would hand out an instance in use.
  ASSERT_TRUE(stuck->activeSelf());
  ASSERT_FALSE(stuck->activeInHierarchy());
  Object* other = pool->GetPrefab(bullet.get());
  EXPECT_NE(other, stuck) << "an instance in use under a hidden parent was handed out";

  Object* first = Object::Create("First Gun");
  Object* second = Object::Create("Second Gun");
  other->transform()->SetParent(first->transform(), true);
  pool->PushToPool(other, true);  // kept under the first gun
  Object* again = pool->GetPrefab(bullet.get(), Vector3(1, 2, 0), Quaternion::identity(), second->transform());
  EXPECT_EQ(again, other);
  EXPECT_EQ(again->transform()->parent(), second->transform());
  // The new parent is in place before activation, although the instance was kept under the first
  // gun.
  EXPECT_EQ(again->GetComponent<Probe>()->enabledUnder, second->transform());
  EXPECT_EQ(again->transform()->position(), Vector3(1, 2, 0));
}

TEST_F(PoolByIDTest, DelayedPushCountsRealTime) {
  Object* a = pool->GetPrefab(bullet.get());
  eng::Time::SetTimeScale(0.0f);
  // The type of the second argument picks the form: a float is a delay, a bool is the flag that
  // keeps the parent. Scale 0 does not hold this delay back, unlike PushToPushAfter of
  // PoolManager.
  pool->PushToPool(a, 0.5f);
  RunSeconds(0.4f);
  EXPECT_TRUE(a->activeSelf());
  RunSeconds(0.2f);
  EXPECT_FALSE(a->activeSelf());
}

TEST_F(PoolByIDTest, DelayedPushOfAnInstanceTakenAgainDoesNothing) {
  Object* a = pool->GetPrefab(bullet.get());
  pool->PushToPool(a, 0.5f);
  // Frees the instance while the timer is still running, so the next request takes it again. When
  // the timer ends at 0.5 seconds it must leave this second use alone.
  pool->PushToPool(a);
  EXPECT_EQ(pool->GetPrefab(bullet.get()), a);
  RunSeconds(1.0f);
  EXPECT_TRUE(a->activeSelf());
  pool->PushToPool(static_cast<Object*>(nullptr), 0.5f);
  pool->PushToPool(nullptr);
}

TEST_F(PoolByIDTest, TemplatesByPath) {
  ObjectTemplate::Register("Tools/Rope", AddProbe);
  Object* rope = pool->GetPrefab(std::string_view("Tools/Rope"));
  ASSERT_NE(rope, nullptr);
  // The registered path serves as the name in full; the folder part is not cut off.
  EXPECT_EQ(rope->name(), "Tools/Rope");
  eng::LogCapture log;
  EXPECT_EQ(pool->GetPrefab(std::string_view("Tools/None")), nullptr);
  EXPECT_EQ(log.Count(eng::LogLevel::Error), 1);
}

}  // namespace
