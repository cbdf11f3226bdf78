/*
 * Checks how colliders become physics shapes, first by calling the polygon splitter directly and
 * then through whole scenes. Area and Convex judge the pieces, while Star and Circle supply
 * outlines for it. The scene tests change a collider, its transform, layer or owner, then look at
 * the shape count, at point queries, and at where falling balls and boxes come to rest. Many
 * queries follow an edit with no step in between, so they also require pending changes to be
 * applied before a query answers.
 */
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/physics/polygon_decompose.h"
#include "tests/physics/physics_test_util.h"

using namespace eng;
using physics_test::MakeBall;
using physics_test::MakeBox;

namespace {

// The PolygonDecompose tests use plain TEST instead, since splitting an outline needs neither
// engine nor world.
class ColliderTest : public physics_test::PhysicsTest {};

// The sign tells the winding: positive for counter-clockwise, negative for clockwise.
float Area(const std::vector<Vector2>& p) { return 0.5f * polygon::SignedArea2(p); }

bool Convex(const std::vector<Vector2>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    Vector2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
    // A right turn fails, so a clockwise polygon is rejected along with a dented one. The small
    // margin lets collinear points pass despite rounding.
    if (Vector2::Cross(b - a, c - b) < -1e-6f) return false;
  }
  return true;
}

// Alternates the two radii while going round counter-clockwise. Star(5, 2, 0.8) gives 10 points 36
// degrees apart, with the five inner ones as dents.
std::vector<Vector2> Star(int points, float outer, float inner) {
  std::vector<Vector2> v;
  for (int i = 0; i < points * 2; ++i) {
    float r = (i % 2 == 0) ? outer : inner;
    float a = Mathf::PI * static_cast<float>(i) / static_cast<float>(points);
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}

// The points run counter-clockwise without repeating the first one at the end. Circle(20, r) is
// convex but has more than 8 corners, so it must be split for its size alone.
std::vector<Vector2> Circle(int n, float r) {
  std::vector<Vector2> v;
  for (int i = 0; i < n; ++i) {
    float a = 2.0f * Mathf::PI * static_cast<float>(i) / static_cast<float>(n);
    v.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return v;
}

TEST(PolygonDecompose, PiecesAreConvexSmallAndCoverTheOutline) {
  struct Case {
    const char* name;
    std::vector<Vector2> outline;
  };
  std::vector<Case> cases = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"clockwise L", {{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}}},
      {"U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}},
      {"star", Star(5, 2.0f, 0.8f)},
      {"20-gon", Circle(20, 1.5f)},
      {"repeated and collinear points", {{0, 0}, {0.5f, 0}, {1, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}}},
      {"comb", {{0, 0}, {5, 0}, {5, 2}, {4.5f, 2}, {4.5f, 1}, {3.5f, 1}, {3.5f, 2}, {3, 2}, {3, 1}, {2, 1},
                {2, 2}, {1.5f, 2}, {1.5f, 1}, {0.5f, 1}, {0.5f, 2}, {0, 2}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::vector<Vector2>> pieces;
    // Box2D polygons hold at most 8 vertices by default, hence the limit.
    ASSERT_TRUE(polygon::Decompose(c.outline, 8, pieces));
    float total = 0;
    for (const auto& p : pieces) {
      EXPECT_GE(p.size(), 3u);
      EXPECT_LE(p.size(), 8u);
      EXPECT_TRUE(Convex(p));
      // Pieces must come out counter-clockwise even when the outline went in clockwise, as the L
      // does.
      EXPECT_GT(Area(p), 0.0f);
      total += Area(p);
    }
    // A gap would lower the sum and an overlap would raise it. The L, for example, must add up to
    // 3; fabs is needed because its own signed area is -3.
    EXPECT_NEAR(total, std::fabs(Area(c.outline)), 1e-3f);
  }
}

TEST(PolygonDecompose, NoAreaGivesNoPieces) {
  std::vector<std::vector<Vector2>> pieces;
  EXPECT_FALSE(polygon::Decompose({{0, 0}, {1, 1}, {2, 2}}, 8, pieces));
  EXPECT_FALSE(polygon::Decompose({{0, 0}, {0, 0}, {0, 0}}, 8, pieces));
  EXPECT_FALSE(polygon::Decompose({{0, 0}, {1, 0}}, 8, pieces));
  EXPECT_FALSE(polygon::Decompose({{NAN, 0}, {1, 0}, {1, 1}}, 8, pieces));
  // The same vector went through all four calls, so none of the refused outlines left a piece
  // behind.
  EXPECT_TRUE(pieces.empty());
}

TEST(PolygonDecompose, SelfCrossingOutlineStillFinishes) {
  std::vector<std::vector<Vector2>> pieces;
  // The return value is ignored: either answer is accepted, as long as the call ends and whatever
  // pieces it gives are convex.
  polygon::Decompose({{0, 0}, {2, 2}, {2, 0}, {0, 2}}, 8, pieces);  // a bow tie
  for (const auto& p : pieces) EXPECT_TRUE(Convex(p));
}

TEST_F(ColliderTest, ConcaveOutlineCollidesAsItsShape) {
  // A cup: 4 wide, 4 high, with a 2 wide notch down to y = 1.
  Object* cup = Object::Create("cup");
  auto* poly = cup->AddComponent<PolygonCollider2D>();
  poly->set_points({{-2, 0}, {2, 0}, {2, 4}, {1, 4}, {1, 1}, {-1, 1}, {-1, 4}, {-2, 4}});
  // A single convex shape would fill in the notch, so the cup needs several.
  EXPECT_GT(poly->shapeCount(), 1);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 2}), nullptr);  // inside the hull, outside the shape
  EXPECT_EQ(Physics2D::OverlapPoint({1.5f, 2}), poly);
  // The ball is 0.8 wide and fits the 2 wide notch. Its centre should settle at 1 + 0.4 = 1.4,
  // whereas a filled hull would stop it at 4.4.
  Object* ball = MakeBall("ball", {0, 6}, 0.4f);
  Steps(150);
  EXPECT_NEAR(ball->transform()->position().y, 1.4f, 0.05f);  // rests on the notch floor
  EXPECT_NEAR(ball->transform()->position().x, 0.0f, 0.05f);
}

TEST_F(ColliderTest, ManyVertexPolygonOnADynamicBody) {
  MakeBox("floor", {0, -0.5f}, {20, 1}, false);
  Object* wheel = Object::Create("wheel");
  wheel->transform()->SetPosition({0, 3, 0});
  auto* poly = wheel->AddComponent<PolygonCollider2D>();
  poly->CreatePrimitive(24, {1, 1});
  auto* rb = wheel->AddComponent<Rigidbody2D>();
  // A 24-gon splits into 22 triangles and a piece with 8 corners covers at most 6 of them, so
  // fewer than 4 pieces cannot be enough.
  EXPECT_GE(poly->shapeCount(), 4);
  // The area of a regular 24-gon of radius 1, about 3.106, at density 1. Overlapping or lost
  // pieces would show up in the mass.
  EXPECT_NEAR(rb->mass(), 24.0f * 0.5f * std::sin(2.0f * Mathf::PI / 24.0f), 1e-3f);
  Steps(100);
  // Lying on a flat side the centre is at cos(7.5 degrees), about 0.991, which the tolerance
  // covers.
  EXPECT_NEAR(wheel->transform()->position().y, 1.0f, 0.05f);
}

TEST_F(ColliderTest, ScaledToZeroAndBack) {
  Object* floor = MakeBox("floor", {0, 0}, {4, 1}, false);
  auto* box = floor->GetComponent<BoxCollider2D>();
  // Both axes at zero, one axis almost zero, and one axis exactly zero: each leaves the box
  // without usable area.
  for (Vector3 s : {Vector3(0, 0, 1), Vector3(1e-6f, 1, 1), Vector3(1, 0, 1)}) {
    floor->transform()->SetLocalScale(s);
    EXPECT_EQ(box->shapeCount(), 0);
    EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
    Steps(1);
  }
  floor->transform()->SetLocalScale({1, 1, 1});
  // The collider's own size was never changed, so restoring the scale is enough to build the shape
  // again.
  EXPECT_EQ(box->shapeCount(), 1);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), box);
  Object* ball = MakeBall("ball", {0, 2}, 0.25f);
  Steps(100);
  // The floor's top is at 0.5 and the radius adds 0.25.
  EXPECT_NEAR(ball->transform()->position().y, 0.75f, 0.05f);
  // Scaling a body's own collider to nothing and back while it rests.
  ball->transform()->SetLocalScale({0, 0, 0});
  Steps(3);
  EXPECT_EQ(ball->GetComponent<CircleCollider2D>()->shapeCount(), 0);
  // Without a shape nothing holds the ball up, so it is put back above the floor before its shape
  // returns.
  ball->transform()->SetPosition({0, 2, 0});
  ball->transform()->SetLocalScale({1, 1, 1});
  Steps(100);
  EXPECT_NEAR(ball->transform()->position().y, 0.75f, 0.05f);
}

TEST_F(ColliderTest, DegenerateShapesMakeNoFixture) {
  Object* o = Object::Create("o");
  o->AddComponent<Rigidbody2D>();
  auto* box = o->AddComponent<BoxCollider2D>();
  box->set_size({0, 1});
  auto* circle = o->AddComponent<CircleCollider2D>();
  circle->set_radius(0.0f);
  auto* poly = o->AddComponent<PolygonCollider2D>();
  poly->set_points({{0, 0}, {1, 1}, {2, 2}});
  auto* tiny = o->AddComponent<PolygonCollider2D>();
  // This triangle does have an area, unlike the one before it, but it is too small to make a
  // shape.
  tiny->set_points({{0, 0}, {0.001f, 0}, {0, 0.001f}});
  auto* edge = o->AddComponent<EdgeCollider2D>();
  edge->set_points({{0, 0}, {0, 0}});
  auto* far = o->AddComponent<CircleCollider2D>();
  far->set_radius(1e-4f);
  // Near 1000 neighbouring floats are about 0.00006 apart, so a radius of 0.0001 is hardly
  // resolved at that offset.
  far->set_offset({1000, 0});
  Steps(3);
  for (Collider2D* c : std::vector<Collider2D*>{box, circle, poly, tiny, edge, far}) {
    SCOPED_TRACE(c->TypeName());
    EXPECT_EQ(c->shapeCount(), 0);
  }
  // A refused shape does not disable the collider; a usable size brings it to life.
  box->set_size({1, 1});
  EXPECT_EQ(box->shapeCount(), 1);
}

TEST_F(ColliderTest, MirroredObjectCollidesOnItsMirroredSide) {
  // A platform sticking out to the right of its object; turned 180 about y it sticks out left.
  Object* shelf = Object::Create("shelf");
  auto* box = shelf->AddComponent<BoxCollider2D>();
  box->set_size({2, 0.5f});
  // The box covers x from 1 to 3, so its mirror image covers -3 to -1 and the two do not overlap.
  box->set_offset({2, 0});
  shelf->transform()->SetEulerAngles({0, 180, 0});
  EXPECT_EQ(Physics2D::OverlapPoint({-2, 0}), box);
  EXPECT_EQ(Physics2D::OverlapPoint({2, 0}), nullptr);
  Object* left = MakeBall("left", {-2, 2}, 0.25f);
  Object* right = MakeBall("right", {2, 2}, 0.25f);
  Steps(60);
  // Half the platform's height plus the radius: 0.25 + 0.25. The right ball meets nothing and
  // keeps falling.
  EXPECT_NEAR(left->transform()->position().y, 0.5f, 0.05f);
  EXPECT_LT(right->transform()->position().y, -1.0f);
  // The same with 180 about x on a polygon: its top becomes its bottom.
  Object* ramp = Object::Create("ramp");
  ramp->transform()->SetPosition({10, 0, 0});
  auto* poly = ramp->AddComponent<PolygonCollider2D>();
  poly->set_points({{-1, 0}, {1, 0}, {0, 2}});
  // The tip moves from y = 2 to y = -2. Mirroring also reverses the winding of the points, which a
  // polygon shape has to allow for.
  ramp->transform()->SetEulerAngles({180, 0, 0});
  EXPECT_EQ(Physics2D::OverlapPoint({10, -1.5f}), poly);
  EXPECT_EQ(Physics2D::OverlapPoint({10, 1.5f}), nullptr);
}

TEST_F(ColliderTest, ChildCollidersBelongToTheNearestBodyAndFollowLocalMoves) {
  Physics2D::SetGravity({0, 0});
  Object* root = Object::Create("root");
  auto* rb = root->AddComponent<Rigidbody2D>();
  Object* arm = MakeBox("arm", {1, 0}, {0.5f, 0.5f}, false, RigidbodyType2D::Dynamic, root);
  auto* armBox = arm->GetComponent<BoxCollider2D>();
  EXPECT_EQ(armBox->attachedRigidbody(), rb);
  EXPECT_EQ(rb->attachedColliderCount(), 1);
  EXPECT_EQ(Physics2D::OverlapPoint({1, 0}), armBox);
  // The body itself does not move here, so the collider's shape has to be placed anew relative to
  // it.
  arm->transform()->SetLocalPosition({0, 2, 0});
  EXPECT_EQ(Physics2D::OverlapPoint({1, 0}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 2}), armBox);
  root->transform()->SetEulerAngles({0, 0, 90});  // a quarter turn carries the arm to the left
  EXPECT_EQ(Physics2D::OverlapPoint({-2, 0}), armBox);
  // A body added between them takes the collider over; without any it stands alone.
  auto* armBody = arm->AddComponent<Rigidbody2D>();
  EXPECT_EQ(armBox->attachedRigidbody(), armBody);
  Object::DestroyImmediate(armBody);
  // Ownership goes back to the next body up the parent chain, and to none once that is destroyed
  // too, with the shape kept throughout.
  EXPECT_EQ(armBox->attachedRigidbody(), rb);
  Object::DestroyImmediate(rb);
  EXPECT_EQ(armBox->attachedRigidbody(), nullptr);
  EXPECT_EQ(armBox->shapeCount(), 1);
}

TEST_F(ColliderTest, CapsuleAndEdgeShapes) {
  Object* cap = Object::Create("cap");
  auto* capsule = cap->AddComponent<CapsuleCollider2D>();
  capsule->set_size({1, 3});
  // A straight middle part and a round cap at each end.
  EXPECT_EQ(capsule->shapeCount(), 3);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 1.4f}), capsule);
  // The upper cap has its centre at (0, 1) and radius 0.5. This point is about 0.64 away from it,
  // though a plain 1 by 3 box would contain it.
  EXPECT_EQ(Physics2D::OverlapPoint({0.45f, 1.45f}), nullptr);  // the rounded corner
  capsule->set_size({2, 1});
  EXPECT_EQ(capsule->shapeCount(), 1);  // no longer than wide: one circle

  Object* ground = Object::Create("ground");
  ground->transform()->SetPosition({20, 0, 0});
  auto* edge = ground->AddComponent<EdgeCollider2D>();
  // Three points give two segments that form a shallow valley, and the ball should stay in its
  // middle.
  edge->set_points({{-5, 0}, {0, -1}, {5, 0}});
  EXPECT_EQ(edge->shapeCount(), 2);
  Object* ball = MakeBall("ball", {20, 3}, 0.5f);
  Steps(200);
  EXPECT_NEAR(ball->transform()->position().x, 20.0f, 0.1f);
  EXPECT_GT(ball->transform()->position().y, -1.0f);
}

TEST_F(ColliderTest, DisablingACollliderRemovesItAndEnablingRestoresIt) {
  MakeBox("floor", {0, -0.5f}, {10, 1}, false);
  Object* box = MakeBox("box", {0, 0.5f}, {1, 1}, true);
  auto* col = box->GetComponent<BoxCollider2D>();
  Steps(20);
  col->set_enabled(false);
  EXPECT_EQ(col->shapeCount(), 0);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0.5f}), nullptr);
  EXPECT_FLOAT_EQ(box->GetComponent<Rigidbody2D>()->mass(), 1.0f);  // a body without shapes still weighs
  Steps(30);
  // 0.6 s of free fall drops the box by about 1.8, from 0.5 to well below zero.
  EXPECT_LT(box->transform()->position().y, 0.0f);  // falls through the floor
  col->set_enabled(true);
  EXPECT_EQ(col->shapeCount(), 1);
}

TEST_F(ColliderTest, LayerMatrixDefaultsAndChanges) {
  struct Case {
    int a, b;
    bool collide;
  };
  for (Case c : {Case{0, 0, true}, Case{0, 20, true}, Case{6, 20, true}, Case{9, 9, false}, Case{9, 0, true},
                 Case{29, 0, false}, Case{29, 29, false}, Case{31, 6, false}, Case{31, 31, false}}) {
    SCOPED_TRACE(std::to_string(c.a) + "-" + std::to_string(c.b));
    // Each pair is asked in both orders, because the matrix has to be symmetric.
    EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(c.a, c.b), !c.collide);
    EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(c.b, c.a), !c.collide);
  }
  Object* floor = MakeBox("floor", {0, -0.5f}, {10, 1}, false);
  floor->set_layer(20);
  Object* ball = MakeBall("ball", {0, 1}, 0.5f);
  ball->set_layer(6);
  Physics2D::IgnoreLayerCollision(6, 20);
  Steps(40);
  // Resting on the floor would leave the ball at 0.5, so a negative height means it went through.
  EXPECT_LT(ball->transform()->position().y, 0.0f);
  Physics2D::IgnoreLayerCollision(6, 20, false);
  // A runtime layer change is picked up at the next sync.
  ball->transform()->SetPosition({0, 1, 0});
  // Moving the transform keeps the velocity, so the speed gained in the last fall has to be
  // cleared by hand.
  ball->GetComponent<Rigidbody2D>()->set_velocity({0, 0});
  ball->set_layer(29);
  Steps(40);
  EXPECT_LT(ball->transform()->position().y, 0.0f);
  ball->transform()->SetPosition({0, 1, 0});
  ball->GetComponent<Rigidbody2D>()->set_velocity({0, 0});
  // Layers 6 and 20 were allowed to collide again above, so this time the ball must land.
  ball->set_layer(6);
  Steps(60);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
  Physics2D::IgnoreLayerCollision(40, 3);  // refused, logged
}

TEST_F(ColliderTest, IgnoredPairsPersistThroughDeactivationAndEndWithTheCollider) {
  Object* floor = MakeBox("floor", {0, -0.5f}, {10, 1}, false);
  Object* ball = MakeBall("ball", {0, 1}, 0.5f);
  auto* fc = floor->GetComponent<BoxCollider2D>();
  auto* bc = ball->GetComponent<CircleCollider2D>();
  Physics2D::IgnoreCollision(fc, bc);
  // Asked with the arguments swapped: the pair has no order.
  EXPECT_TRUE(Physics2D::GetIgnoreCollision(bc, fc));
  ball->SetActive(false);
  // Switching off and on may rebuild the ball's shapes, but the ignored pair belongs to the
  // colliders and must outlast that.
  ball->SetActive(true);
  EXPECT_TRUE(Physics2D::GetIgnoreCollision(fc, bc));
  Steps(40);
  EXPECT_LT(ball->transform()->position().y, 0.0f);
  // Turning it off again refilters the pair.
  ball->transform()->SetPosition({0, 1, 0});
  ball->GetComponent<Rigidbody2D>()->set_velocity({0, 0});
  // Both colliders already have their shapes here, so the change must also reach a pair that
  // exists.
  Physics2D::IgnoreCollision(fc, bc, false);
  Steps(60);
  EXPECT_NEAR(ball->transform()->position().y, 0.5f, 0.05f);
  Physics2D::IgnoreCollision(fc, bc, true);
  Object::DestroyImmediate(ball);
  // The new ball may be given the memory of the destroyed one, so a leftover entry could wrongly
  // match it.
  Object* again = MakeBall("again", {0, 1}, 0.5f);
  EXPECT_FALSE(Physics2D::GetIgnoreCollision(fc, again->GetComponent<CircleCollider2D>()));
  Physics2D::IgnoreCollision(fc, fc);  // refused, logged
  Physics2D::IgnoreCollision(fc, nullptr);
}

TEST_F(ColliderTest, MovingAStaticColliderByItsTransform) {
  Object* platform = MakeBox("platform", {0, 0}, {2, 0.5f}, false);
  // There is no body to move, so the transform write alone must carry the shape to its new place.
  platform->transform()->SetPosition({5, 1, 0});
  EXPECT_NE(Physics2D::OverlapPoint({5, 1}), nullptr);
  EXPECT_EQ(Physics2D::OverlapPoint({0, 0}), nullptr);
  platform->transform()->SetEulerAngles({0, 0, 90});
  // Turned upright, the 2 long platform reaches from y = 0 to y = 2.
  EXPECT_NE(Physics2D::OverlapPoint({5, 1.9f}), nullptr);
  platform->transform()->SetLocalScale({2, 1, 1});
  // Scale acts along the platform's own x axis, which now points up: the half length grows from 1
  // to 2 and the top from 2 to 3.
  EXPECT_NE(Physics2D::OverlapPoint({5, 2.9f}), nullptr);
}

}  // namespace
