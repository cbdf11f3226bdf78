/*
 * Raises the two event types and compares what their handlers left behind. In the Multicast tests
 * the recording handlers append to one shared list, so order, repetition and absence show in a
 * single comparison; the list must be cleared between raises that are judged apart. Receivers are
 * components on fresh objects, because whether a handler is called depends on its receiver being
 * alive. The ThreadSafeEvent test sums into an atomic instead and removes handlers by the token
 * Subscribe returned.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/event.h"
#include "engine/core/log.h"
#include "engine/core/object.h"

using namespace eng;

namespace {

// At namespace scope so that FreeHandler and the Listener methods, which capture nothing, can
// reach it.
std::vector<std::string> g_calls;

class Listener : public Component {
 public:
  explicit Listener(std::string n = "l") : name_(std::move(n)) {}
  void OnValue(int v) { g_calls.push_back(name_ + ":" + std::to_string(v)); }
  void OnOther(int v) { g_calls.push_back(name_ + ".other:" + std::to_string(v)); }
  std::string name_;
};

void FreeHandler(int v) { g_calls.push_back("free:" + std::to_string(v)); }

class EventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The reset comes first so that a and b are created in the fresh engine.
    Engine::Get().ResetForTests();
    g_calls.clear();
    a = Object::Create("a")->AddComponent<Listener>("a");
    b = Object::Create("b")->AddComponent<Listener>("b");
  }
  void TearDown() override { Engine::Get().ResetForTests(); }
  Listener* a = nullptr;
  Listener* b = nullptr;
};

}  // namespace

TEST_F(EventTest, AddAppendsDuplicatesAndRemoveDropsTheLastMatch) {
  Multicast<int> e;
  e.Add(bind<&Listener::OnValue>(a));
  // A lambda has no identity to compare, so the receiver and key together name it for Remove.
  e.Add(b, "k", [](int v) { g_calls.push_back("lambda:" + std::to_string(v)); });
  e.Add(bind<&Listener::OnValue>(a));  // duplicate: called twice
  e.Add(bind<&FreeHandler>());
  EXPECT_EQ(e.count(), 4);
  e.Raise(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:1", "lambda:1", "a:1", "free:1"}));

  g_calls.clear();
  // The list is a, lambda, a, free. Dropping the last match leaves a, lambda, free; dropping the
  // first would make the next raise start with the lambda.
  EXPECT_TRUE(e.Remove(bind<&Listener::OnValue>(a)));  // the second a:OnValue
  EXPECT_FALSE(e.Remove(bind<&Listener::OnOther>(a)));  // other operation: no match
  EXPECT_FALSE(e.Remove(bind<&Listener::OnValue>(b)));  // other receiver: no match
  EXPECT_FALSE(e.Remove(a, "k"));                        // key belongs to b
  e.Raise(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:2", "lambda:2", "free:2"}));

  EXPECT_TRUE(e.Remove(b, "k"));
  EXPECT_TRUE(e.Remove(bind<&FreeHandler>()));
  EXPECT_TRUE(e.Contains(bind<&Listener::OnValue>(a)));
  EXPECT_EQ(e.count(), 1);
  e.Clear();
  EXPECT_EQ(e.count(), 0);
  e.Raise(3);  // nothing registered: no-op
}

TEST_F(EventTest, RemoveDropsTheLastOfInterleavedDuplicates) {
  // Order a, b, a: removing a takes the third, so the raise order is a, b.
  Multicast<int> e;
  // Both handlers of a share receiver and key but record different text, which shows which of them
  // was removed. Taking the first instead would give b, a2.
  e.Add(a, "x", [](int) { g_calls.push_back("a1"); });
  e.Add(b, "x", [](int) { g_calls.push_back("b"); });
  e.Add(a, "x", [](int) { g_calls.push_back("a2"); });
  e.Remove(a, "x");
  e.Raise(0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a1", "b"}));
}

TEST_F(EventTest, RaiseWalksTheSnapshotTakenWhenItBegan) {
  Multicast<int> e;
  // The first handler adds one and removes the one after it, during the raise.
  e.Add(a, "mutator", [&](int v) {
    g_calls.push_back("mutator");
    e.Add(bind<&Listener::OnOther>(b));
    e.Remove(bind<&Listener::OnValue>(b));
  });
  e.Add(bind<&Listener::OnValue>(b));
  // Changes made by the mutator alter the list but not the walk in progress: OnValue of b is
  // called although already removed, and OnOther waits for the next raise.
  e.Raise(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"mutator", "b:1"}));  // removed still called, added not
  g_calls.clear();
  e.Remove(a, "mutator");
  e.Raise(2);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b.other:2"}));
}

TEST_F(EventTest, DisabledReceiversAreCalledDestroyedOnesSkipped) {
  Multicast<int> e;
  e.Add(bind<&Listener::OnValue>(a));
  e.Add(bind<&Listener::OnValue>(b));
  // Being inactive does not silence a receiver; being destroyed does, though its entry stays in
  // the list and still counts.
  a->gameObject()->SetActive(false);
  Object::DestroyImmediate(b->gameObject());
  e.Raise(5);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:5"}));
  EXPECT_EQ(e.count(), 2);  // still registered until removed

  // Destroyed during a raise: the later handler of that receiver is skipped.
  g_calls.clear();
  Listener* c = Object::Create("c")->AddComponent<Listener>("c");
  Multicast<int> f;
  // A null receiver ties the handler to no object's life, so it runs regardless. It comes first so
  // that c is gone before the walk reaches c's own handler.
  f.Add(nullptr, "killer", [c](int) { Object::DestroyImmediate(c->gameObject()); });
  f.Add(bind<&Listener::OnValue>(c));
  f.Raise(1);
  EXPECT_TRUE(g_calls.empty());
}

TEST_F(EventTest, RaisesAreReentrantDepthFirst) {
  Multicast<int> e;
  e.Add(nullptr, "first", [&](int depth) {
    g_calls.push_back("first:" + std::to_string(depth));
    // The nested raise runs to its end before the outer one moves on, hence second:1 before
    // second:0. The depth test stops the recursion after one level.
    if (depth == 0) e.Raise(1);
  });
  e.Add(nullptr, "second", [](int depth) { g_calls.push_back("second:" + std::to_string(depth)); });
  e.Raise(0);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"first:0", "first:1", "second:1", "second:0"}));
}

TEST_F(EventTest, ClearDuringRaiseFinishesTheCurrentRaise) {
  Multicast<int> e;
  e.Add(nullptr, "clear", [&](int) { e.Clear(); });
  e.Add(bind<&Listener::OnValue>(a));
  e.Raise(7);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:7"}));
  EXPECT_EQ(e.count(), 0);
}

TEST_F(EventTest, HandlerExceptionIsLoggedAndTheRaiseGoesOn) {
  LogCapture logs;
  Multicast<int> e;
  e.Add(nullptr, "bad", [](int) { throw std::runtime_error("handler broke"); });
  e.Add(bind<&Listener::OnValue>(a));
  e.Raise(3);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:3"}));
  EXPECT_TRUE(logs.Contains(LogLevel::Exception, "handler broke"));
}

TEST_F(EventTest, RemoveAllDropsEveryHandlerOfAReceiver) {
  Multicast<int> e;
  e.Add(bind<&Listener::OnValue>(a));
  e.Add(bind<&Listener::OnOther>(a));
  e.Add(bind<&Listener::OnValue>(b));
  // The result is the number of handlers dropped: both methods of a match, whatever their
  // operation.
  EXPECT_EQ(e.RemoveAll(a), 2);
  e.Raise(1);
  EXPECT_EQ(g_calls, (std::vector<std::string>{"b:1"}));
}

TEST(ThreadSafeEventTest, SubscribeUnsubscribeAndRaiseFromManyThreads) {
  ThreadSafeEvent<int> e;
  std::atomic<int> sum{0};
  auto t1 = e.Subscribe([&](int v) { sum += v; });
  auto t2 = e.Subscribe([&](int v) { sum += 10 * v; });
  EXPECT_NE(t1, t2);
  // The two handlers add 1 and 10 times the value, so 11 shows that each ran once.
  e.Raise(1);
  EXPECT_EQ(sum, 11);
  EXPECT_TRUE(e.Unsubscribe(t2));
  EXPECT_FALSE(e.Unsubscribe(t2));
  // Zero matches no subscription, so a token variable still at 0 removes nothing.
  EXPECT_FALSE(e.Unsubscribe(0));

  sum = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int k = 0; k < 1000; ++k) {
        auto tok = e.Subscribe([](int) {});
        // Temporary handlers of other threads may be called here too, but they add nothing. Only
        // the first handler counts, so 4 threads of 1000 raises give exactly 4000.
        e.Raise(1);
        e.Unsubscribe(tok);
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(sum, 4000);
  EXPECT_EQ(e.count(), 1);

  LogCapture logs;
  // The throwing handler sits between the two that add, so 2 + 2 = 4 proves that the raise went on
  // past it.
  e.Subscribe([](int) { throw std::runtime_error("ts handler"); });
  e.Subscribe([&](int v) { sum += v; });
  sum = 0;
  e.Raise(2);
  EXPECT_EQ(sum, 4);
  EXPECT_TRUE(logs.Contains(LogLevel::Exception, "ts handler"));
  e.Clear();
  EXPECT_EQ(e.count(), 0);
}
