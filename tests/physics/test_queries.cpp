/*
 * Checks raycasts and overlap tests against three bodiless shapes lined up on the x axis. The
 * fixture rebuilds that row before each test, and single tests add shapes, move them or switch
 * them off. Nothing here calls Steps, so the queries themselves have to pick up such changes.
 * Expected distances follow from the shapes' near edges at x = -0.5, 2.5 and 5.5.
 */
#include <vector>

#include "tests/physics/physics_test_util.h"

using namespace eng;
using physics_test::MakeBall;
using physics_test::MakeBox;

namespace {

// Places a box on layer 0, a trigger circle on layer 5 and a box on layer 20, so that masks and
// triggers can be told apart along one ray.
class QueryTest : public physics_test::PhysicsTest {
 protected:
  void SetUp() override {
    PhysicsTest::SetUp();
    a_ = MakeBox("a", {0, 0}, {1, 1}, false)->GetComponent<Collider2D>();
    Object* b = MakeBall("b", {3, 0}, 0.5f, false);
    b->set_layer(5);
    b_ = b->GetComponent<Collider2D>();
    b_->set_isTrigger(true);
    Object* c = MakeBox("c", {6, 0}, {1, 1}, false);
    c->set_layer(20);
    c_ = c->GetComponent<Collider2D>();
  }

 public:
  // Public because the raycast table names these members as &QueryTest::a_, which protected access
  // would refuse inside the test classes derived from this fixture.
  Collider2D* a_ = nullptr;
  Collider2D* b_ = nullptr;
  Collider2D* c_ = nullptr;
};

TEST_F(QueryTest, RaycastRespectsMasksAndSeesTriggers) {
  struct Case {
    const char* name;
    int mask;
    Collider2D* QueryTest::*first;
    float distance;
  };
  // The ray starts at x = -5, so each distance is the near edge plus 5: 4.5, 7.5 and 10.5.
  const Case cases[] = {
      {"all", Physics2D::kAllLayers, &QueryTest::a_, 4.5f},
      {"skip 0", Physics2D::MaskExcept({0}), &QueryTest::b_, 7.5f},
      {"only 20", Physics2D::MaskOf({20}), &QueryTest::c_, 10.5f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    RaycastHit2D h = Physics2D::Raycast({-5, 0}, {1, 0}, 100.0f, k.mask);
    ASSERT_TRUE(h);
    EXPECT_EQ(h.collider, this->*k.first);
    EXPECT_NEAR(h.distance, k.distance, 1e-3f);
    // The fraction is relative to the ray's full length, so 4.5 of 100 gives 0.045.
    EXPECT_NEAR(h.fraction, k.distance / 100.0f, 1e-5f);
    EXPECT_NEAR(h.point.x, k.distance - 5.0f, 1e-3f);
    EXPECT_NEAR(h.normal.x, -1.0f, 1e-4f);
  }
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 4.0f));           // too short
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {-1, 0}));                // wrong way
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {1, 0}, 100, Physics2D::MaskOf({7})));
  EXPECT_FALSE(Physics2D::Raycast({-5, 0}, {0, 0}));                 // no direction: refused
}

TEST_F(QueryTest, RaycastAllIsNearestFirstOnePerCollider) {
  auto hits = Physics2D::RaycastAll({-5, 0}, {1, 0});
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, a_);
  EXPECT_EQ(hits[1].collider, b_);
  EXPECT_EQ(hits[2].collider, c_);
  RaycastHit2D buf[2];
  // The array holds two, so the third hit is dropped and the return value is the number written.
  EXPECT_EQ(Physics2D::RaycastNonAlloc({-5, 0}, {1, 0}, buf), 2);
  EXPECT_EQ(buf[1].collider, b_);
}

TEST_F(QueryTest, ARayStartingInsideHitsAtDistanceZero) {
  RaycastHit2D h = Physics2D::Raycast({0.2f, 0}, {1, 0});
  ASSERT_TRUE(h);
  EXPECT_EQ(h.collider, a_);
  EXPECT_FLOAT_EQ(h.distance, 0.0f);
  EXPECT_EQ(h.point, Vector2(0.2f, 0));
  // There is no surface crossing to take a normal from, so it points back against the ray.
  EXPECT_EQ(h.normal, Vector2(-1, 0));
  auto hits = Physics2D::RaycastAll({0.2f, 0}, {1, 0}, 10.0f);
  ASSERT_EQ(hits.size(), 3u);
  EXPECT_EQ(hits[0].collider, a_);
  EXPECT_EQ(Physics2D::Raycast({0.2f, 0}, {1, 0}, 0.0f).collider, a_);
}

TEST_F(QueryTest, InactiveObjectsAndDisabledCollidersAreNeverHit) {
  a_->gameObject()->SetActive(false);
  EXPECT_EQ(Physics2D::Raycast({-5, 0}, {1, 0}).collider, b_);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  a_->gameObject()->SetActive(true);
  b_->set_enabled(false);
  auto hits = Physics2D::RaycastAll({-5, 0}, {1, 0});
  ASSERT_EQ(hits.size(), 2u);
  EXPECT_EQ(hits[1].collider, c_);
  EXPECT_EQ(Physics2D::OverlapCircle({3, 0}, 0.2f), nullptr);
}

TEST_F(QueryTest, OverlapsRespectMasksAndTriggers) {
  EXPECT_EQ(Physics2D::OverlapPoint({3, 0}), b_);
  EXPECT_EQ(Physics2D::OverlapPoint({3, 0}, Physics2D::MaskExcept({5})), nullptr);
  // The circle spans 0.4 to 1.4 and reaches just the first box; the wider one below spans 0.3 to
  // 2.7 and reaches two shapes.
  EXPECT_EQ(Physics2D::OverlapCircle({0.9f, 0}, 0.5f), a_);
  EXPECT_EQ(Physics2D::OverlapCircleAll({1.5f, 0}, 1.2f).size(), 2u);
  EXPECT_EQ(Physics2D::OverlapCircleAll({1.5f, 0}, 1.2f, Physics2D::MaskOf({5})).size(), 1u);
  EXPECT_EQ(Physics2D::OverlapBoxAll({3, 0}, {8, 0.5f}, 0.0f).size(), 3u);
  // Turned by 90 degrees, the 8 by 0.5 box covers x from 2.75 to 3.25 and leaves the middle shape
  // alone.
  EXPECT_EQ(Physics2D::OverlapBoxAll({3, 0}, {8, 0.5f}, 90.0f).size(), 1u);
  EXPECT_EQ(Physics2D::OverlapBox({6, 0}, {0.1f, 0.1f}, 0.0f, Physics2D::MaskOf({20})), c_);
  EXPECT_EQ(Physics2D::OverlapBox({6, 0}, {0.1f, 0.1f}, 0.0f, Physics2D::MaskOf({0})), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({NAN, 0}), nullptr);
  // A collider overlapping others.
  Object* bar = MakeBox("bar", {1.5f, 0}, {2.5f, 0.2f}, false);
  auto over = Physics2D::OverlapCollider(bar->GetComponent<Collider2D>());
  // The bar spans 0.25 to 2.75 and so meets two neighbours; it does not count itself.
  EXPECT_EQ(over.size(), 2u);
  RaycastHit2D buf[1];
  EXPECT_EQ(Physics2D::OverlapCircleNonAlloc({1.5f, 0}, 1.2f, buf), 1);
}

TEST_F(QueryTest, OverlapPointOrderIsDepthThenDrawOrderThenNewest) {
  Object* back = MakeBox("back", {20, 0}, {2, 2}, false);
  back->transform()->SetPosition({20, 0, 5});
  Object* mid1 = MakeBox("mid1", {20, 0}, {2, 2}, false);
  MakeBox("mid2", {20, 0}, {2, 2}, false);
  Object* front = MakeBox("front", {20, 0}, {2, 2}, false);
  front->transform()->SetPosition({20, 0, -1});
  auto names = [] {
    std::vector<std::string> out;
    for (Collider2D* c : Physics2D::OverlapPointAll({20, 0})) out.push_back(c->name());
    return out;
  };
  // A smaller z is nearer. mid1 and mid2 tie on depth and draw order, so the newer one comes
  // first.
  EXPECT_EQ(names(), (std::vector<std::string>{"front", "mid2", "mid1", "back"}));
  // Draw order settles ties in depth alone: mid1 passes mid2 but not front.
  mid1->GetComponent<Collider2D>()->set_drawOrderKey(10);
  EXPECT_EQ(names(), (std::vector<std::string>{"front", "mid1", "mid2", "back"}));
  // 100 for mid2 outranks the key of 10 left on mid1, so the two swap back.
  Physics2D::SetDrawOrderProvider([](const Collider2D* c) { return c->name() == "mid2" ? int64_t{100} : int64_t{0}; });
  EXPECT_EQ(names(), (std::vector<std::string>{"front", "mid2", "mid1", "back"}));
  // The provider is set through a static call, so it is removed before later queries can meet it.
  Physics2D::SetDrawOrderProvider(nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({20, 0})->name(), "front");
}

TEST_F(QueryTest, QueriesSyncMovedTransformsFirst) {
  a_->transform()->SetPosition({0, 10, 0});
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 10}), a_);
  Object* ball = MakeBall("ball", {0, 20}, 0.5f);
  ball->transform()->SetPosition({0, 30, 0});
  RaycastHit2D h = Physics2D::Raycast({0, 35}, {0, -1});
  EXPECT_EQ(h.collider, ball->GetComponent<Collider2D>());
  EXPECT_EQ(h.rigidbody, ball->GetComponent<Rigidbody2D>());
  // The ball's top is at 30.5, 4.5 below the start; its old place at y = 20 would have given 14.5.
  EXPECT_NEAR(h.distance, 4.5f, 1e-3f);
}

}  // namespace
