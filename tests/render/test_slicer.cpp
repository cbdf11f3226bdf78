/*
 * Tests cutting sliceable objects along a line that removes a strip of a given width. The fixture
 * builds a box two units square with a collider, a body and a Sliceable marker; SliceLine then
 * returns one SliceResult for each object cut and raises OnSliced. The source is only deactivated,
 * so the tests can still read it afterwards and compare it with its pieces. Most checks rest on
 * area: the pieces together must hold the source's world area less the strip. Handlers added to
 * OnSliced capture test locals, so the slicer is reset between cases and in TearDown.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/physics.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/sprite_slicer.h"
#include "render_fixture.h"

using namespace eng;
using render_test::RenderTest;

namespace {

// Shoelace area without its sign, so the winding of a path does not matter here.
float Area(const std::vector<Vector2>& p) {
  double a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
  return static_cast<float>(std::fabs(a) * 0.5);
}

// World area of a piece: its collider paths through its transform's 2D map.
float WorldArea(Object* o) {
  auto* pc = o->GetComponent<PolygonCollider2D>();
  const Matrix4x4& m = o->transform()->localToWorldMatrix();
  // The determinant is the factor by which the transform scales areas: 2 for a box stretched to
  // {2, 1, 1}, 1 for a turned one. A mirrored box gives -1, hence the absolute value.
  float det = std::fabs(m.Det2());
  float a = 0;
  // All paths are added, so this suits pieces without holes.
  for (int i = 0; i < pc->pathCount(); ++i) a += Area(pc->GetPath(i)) * det;
  return a;
}

class Slicer : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    PhysicsWorld::ResetForTests();
    SpriteSlicer::ResetForTests();
    // Set after the world's reset so that it holds for the world the test uses. Without gravity
    // nothing but the slice changes the velocities.
    PhysicsWorld::Get().SetGravity({0, 0});
  }
  void TearDown() override {
    SpriteSlicer::ResetForTests();
    RenderTest::TearDown();
    PhysicsWorld::ResetForTests();
  }
  // A 2 x 2 unit sliceable box (32 x 32 texels) with a collider and a dynamic body.
  static Object* MakeBox(Vector3 pos = {}, int layer = 0) {
    SpriteRenderer* sr = MakeSprite("Box", Solid(32, 32, Color::green()), pos);
    Object* o = sr->gameObject();
    o->set_layer(layer);
    o->AddComponent<BoxCollider2D>()->set_size({2, 2});
    o->AddComponent<Rigidbody2D>();
    o->AddComponent<Sliceable>();
    return o;
  }
};

TEST_F(Slicer, ALineFullyAcrossGivesTwoPiecesLessTheStrip) {
  struct Case {
    const char* what;
    Vector3 scale;
    float turnDeg;
    Vector2 a, b;
    // World units, measured across the line, half on each side of it.
    float width;
    float chord;  // world length of the cut inside the box
  };
  // The expected area is the box's less width * chord. For the box turned by 30 degrees the chord
  // is 2 / cos(30) = 2.309, so a strip of 0.4 takes 0.924 and leaves 3.076. That is exact because
  // the strip meets only two parallel sides and no corner. With no width the product is 0 whatever
  // the chord, so the slanted line's chord is left at 0.
  const Case cases[] = {
      {"through the centre", {1, 1, 1}, 0, {-3, 0}, {3, 0}, 0.5f, 2.0f},
      {"off centre", {1, 1, 1}, 0, {-3, 0.3f}, {3, 0.3f}, 0.5f, 2.0f},
      {"upright, either direction", {1, 1, 1}, 0, {0.2f, 4}, {0.2f, -4}, 0.25f, 2.0f},
      {"no width", {1, 1, 1}, 0, {-3, -0.5f}, {3, 0.5f}, 0.0f, 0.0f},
      {"stretched box: the strip is in world units", {2, 1, 1}, 0, {-5, 0}, {5, 0}, 0.5f, 4.0f},
      {"turned box", {1, 1, 1}, 30, {-3, 0}, {3, 0}, 0.4f, 2.0f / std::cos(30.0f * Mathf::Deg2Rad)},
      {"mirrored box", {-1, 1, 1}, 0, {-3, 0.1f}, {3, 0.1f}, 0.5f, 2.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Get().ResetForTests();
    Object* box = MakeBox();
    box->transform()->SetLocalScale(c.scale);
    box->transform()->SetEulerAngles({0, 0, c.turnDeg});
    int raised = 0;
    SliceResult seen;
    // The handler holds references to raised and seen, so it must not outlive this iteration,
    // which ends with a slicer reset. If an ASSERT leaves the test early, TearDown does the reset.
    SpriteSlicer::OnSliced().Add(nullptr, "t", [&](const SliceResult& r) {
      ++raised;
      seen = r;
    });
    std::vector<SliceResult> results = SpriteSlicer::SliceLine(c.a, c.b, c.width, ~0u);
    ASSERT_EQ(results.size(), 1u);
    ASSERT_EQ(results[0].pieces.size(), 2u);
    EXPECT_EQ(raised, 1);
    EXPECT_EQ(seen.source, box);
    EXPECT_EQ(seen.pieces, results[0].pieces);
    EXPECT_FALSE(box->activeSelf());
    // The absolute value keeps the mirrored box at 4. The stretched one has 8, and losing 0.5 * 4
    // leaves 6.
    float boxArea = 4.0f * std::fabs(c.scale.x * c.scale.y);
    float sum = 0;
    for (Object* p : results[0].pieces) {
      EXPECT_TRUE(p->activeInHierarchy());
      float a = WorldArea(p);
      EXPECT_GT(a, 0.1f);
      sum += a;
      auto* pr = p->GetComponent<PolygonRenderer>();
      ASSERT_NE(pr, nullptr);
      EXPECT_EQ(pr->sprite->texture(), box->GetComponent<SpriteRenderer>()->sprite->texture());
      EXPECT_NE(p->GetComponent<Sliceable>(), nullptr);
      EXPECT_EQ(p->GetComponent<Rigidbody2D>()->bodyType(), RigidbodyType2D::Dynamic);
      for (const auto& piece : p->GetComponent<PolygonCollider2D>()->convexPieces()) EXPECT_LE(piece.size(), 8u);
    }
    EXPECT_NEAR(sum, boxArea - c.width * c.chord, 1e-3f);
    SpriteSlicer::ResetForTests();
  }
}

TEST_F(Slicer, PiecesLieOnTheirSideOfTheCut) {
  MakeBox();
  auto results = SpriteSlicer::SliceLine({-3, 0.3f}, {3, 0.3f}, 0.5f, ~0u);
  ASSERT_EQ(results.size(), 1u);
  // The arrays below hold two entries, so any other count must stop the test here.
  ASSERT_EQ(results[0].pieces.size(), 2u);
  float areas[2], minY[2], maxY[2];
  for (int i = 0; i < 2; ++i) {
    Object* p = results[0].pieces[static_cast<size_t>(i)];
    areas[i] = WorldArea(p);
    minY[i] = 1e9f;
    maxY[i] = -1e9f;
    auto* pc = p->GetComponent<PolygonCollider2D>();
    for (int k = 0; k < pc->pathCount(); ++k)
      for (Vector2 v : pc->GetPath(k)) {
        // Collider points are local to the piece, so they go through its transform before being
        // compared with world heights.
        float y = p->transform()->TransformPoint(Vector3(v.x, v.y, 0)).y;
        minY[i] = std::fmin(minY[i], y);
        maxY[i] = std::fmax(maxY[i], y);
      }
  }
  // The upper piece is found by its lowest point, so the test does not depend on the order of the
  // pieces.
  int top = minY[0] > minY[1] ? 0 : 1, bottom = 1 - top;
  // The strip is centred on y = 0.3 and 0.5 wide, so it runs from 0.05 to 0.55. Above it remain
  // 0.45 x 2 = 0.9 square units, below it 1.05 x 2 = 2.1.
  EXPECT_NEAR(minY[top], 0.55f, 1e-3f);
  EXPECT_NEAR(maxY[top], 1.0f, 1e-3f);
  EXPECT_NEAR(areas[top], 0.9f, 1e-3f);
  EXPECT_NEAR(maxY[bottom], 0.05f, 1e-3f);
  EXPECT_NEAR(areas[bottom], 2.1f, 1e-3f);
}

TEST_F(Slicer, OnlyASegmentFullyAcrossCuts) {
  struct Case {
    const char* what;
    Vector2 a, b;
  };
  // The box reaches from -1 to 1 both ways. A cut has to enter and leave it within the segment:
  // (-3, 0) to (-1.5, 0) points at the box but ends half a unit before its edge, and the last case
  // has no direction at all.
  const Case cases[] = {
      {"ends inside", {-3, 0}, {0, 0}},
      {"starts inside", {0.5f, 0.5f}, {3, 3}},
      {"wholly inside", {-0.5f, 0}, {0.5f, 0}},
      {"misses", {-3, 2}, {3, 2}},
      {"stops short", {-3, 0}, {-1.5f, 0}},
      {"a point", {-3, 0}, {-3, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Get().ResetForTests();
    Object* box = MakeBox();
    int raised = 0;
    SpriteSlicer::OnSliced().Add(nullptr, "t", [&](const SliceResult&) { ++raised; });
    EXPECT_TRUE(SpriteSlicer::SliceLine(c.a, c.b, 0.5f, ~0u).empty());
    EXPECT_TRUE(box->activeSelf());
    EXPECT_EQ(raised, 0);
    SpriteSlicer::ResetForTests();
  }
}

TEST_F(Slicer, PiecesKeepTheBodysMotion) {
  Object* box = MakeBox({0, 0, 0});
  auto* rb = box->GetComponent<Rigidbody2D>();
  rb->set_velocity({3, 1});
  rb->set_angularVelocity(90.0f);
  auto results = SpriteSlicer::SliceLine({-3, 0}, {3, 0}, 0.2f, ~0u);
  ASSERT_EQ(results.size(), 1u);
  for (Object* p : results[0].pieces) {
    auto* prb = p->GetComponent<Rigidbody2D>();
    EXPECT_NEAR(prb->angularVelocity(), 90.0f, 1e-3f);
    // Each half moves as that part of the spinning body did: v + w x r about the body's centre.
    Vector3 c = p->transform()->position();
    float w = 90.0f * Mathf::Deg2Rad;
    // With w in radians, w x r is (-w * y, w * x), and r is the piece's position because the box's
    // centre is at the origin. A piece at y = 0.55 should move at 3 - 1.571 * 0.55, about 2.14, in
    // x, while one at -0.55 moves at about 3.86.
    Vector2 expect{3 - w * c.y, 1 + w * c.x};
    EXPECT_NEAR(prb->velocity().x, expect.x, 1e-3f);
    EXPECT_NEAR(prb->velocity().y, expect.y, 1e-3f);
  }

  // Without spin, both keep the velocity as it was.
  Engine::Get().ResetForTests();
  PhysicsWorld::ResetForTests();
  // box and results are both replaced after the reset, as the old pointers belong to objects from
  // before it.
  box = MakeBox();
  box->GetComponent<Rigidbody2D>()->set_velocity({-2, 5});
  results = SpriteSlicer::SliceLine({0, -3}, {0.5f, 3}, 0.2f, ~0u);
  ASSERT_EQ(results.size(), 1u);
  // With no spin the w x r term is zero, so the velocities must match exactly wherever the pieces
  // lie.
  for (Object* p : results[0].pieces) EXPECT_EQ(p->GetComponent<Rigidbody2D>()->velocity(), Vector2(-2, 5));
}

TEST_F(Slicer, LayerMaskChoosesWhatIsCut) {
  // Bit n of the mask stands for layer n, and a set bit lets that layer be cut. The line at x =
  // 0.3 crosses both boxes, so only the mask can spare this one.
  Object* onFive = MakeBox({0, 0, 0}, 5);
  Object* onTwo = MakeBox({0, 3, 0}, 2);
  // One line across both boxes, five left out.
  auto results = SpriteSlicer::SliceLine({0.3f, -4}, {0.3f, 6}, 0.1f, ~(1u << 5));
  ASSERT_EQ(results.size(), 1u);
  EXPECT_EQ(results[0].source, onTwo);
  EXPECT_TRUE(onFive->activeSelf());
  EXPECT_FALSE(onTwo->activeSelf());
  for (Object* p : results[0].pieces) EXPECT_EQ(p->layer(), 2);
  // A disabled marker is not cut either.
  onFive->GetComponent<Sliceable>()->set_enabled(false);
  // This mask selects only layer 5, so the empty result is due to the disabled marker alone.
  EXPECT_TRUE(SpriteSlicer::SliceLine({0.3f, -4}, {0.3f, 6}, 0.1f, 1u << 5).empty());
}

TEST_F(Slicer, PiecesCanBeSlicedAgain) {
  MakeBox();
  auto first = SpriteSlicer::SliceLine({-3, 0}, {3, 0}, 0.0f, ~0u);
  ASSERT_EQ(first.size(), 1u);
  ASSERT_EQ(first[0].pieces.size(), 2u);
  // The second line crosses both halves.
  auto second = SpriteSlicer::SliceLine({0.25f, -3}, {0.25f, 3}, 0.5f, ~0u);
  // Both halves lie under the line, and each gives its own result with two pieces.
  ASSERT_EQ(second.size(), 2u);
  float sum = 0;
  for (const SliceResult& r : second) {
    EXPECT_FALSE(r.source->activeSelf());
    ASSERT_EQ(r.pieces.size(), 2u);
    for (Object* p : r.pieces) sum += WorldArea(p);
  }
  // The first cut had no width and cost nothing; the second removes 0.5 over the full height of 2,
  // leaving 3.
  EXPECT_NEAR(sum, 4.0f - 0.5f * 2.0f, 1e-3f);
  // A third cut through a quarter, with the pieces' outlines cut from the cuts before.
  Object* quarter = second[0].pieces[0];
  float before = WorldArea(quarter);
  auto third = SpriteSlicer::SliceLine({-3, 0.5f}, {3, 0.5f}, 0.0f, 1u);
  int cuts = 0;
  for (const SliceResult& r : third)
    if (r.source == quarter) {
      ++cuts;
      float s = 0;
      for (Object* p : r.pieces) s += WorldArea(p);
      EXPECT_NEAR(s, before, 1e-3f);
    }
  // The line at y = 0.5 passes only through the upper quarters. Which one second[0] holds is not
  // fixed here, so no cut is accepted as well as one.
  EXPECT_LE(cuts, 1);
}

TEST_F(Slicer, AConcaveOutlineIsCutWhereTheSegmentRuns) {
  // An L: the segment crosses only its upright; the foot stays whole with its side.
  Object* box = MakeBox();
  // The full box less its upper right unit square: 4 - 1 = 3.
  ASSERT_TRUE(box->GetComponent<Sliceable>()->SetOutline({{-1, -1}, {1, -1}, {1, 0}, {0, 0}, {0, 1}, {-1, 1}}));
  EXPECT_NEAR(box->GetComponent<Sliceable>()->area(), 3.0f, 1e-4f);
  auto results = SpriteSlicer::SliceLine({-2, 0.5f}, {0.5f, 0.5f}, 0.0f, ~0u);
  ASSERT_EQ(results.size(), 1u);
  ASSERT_EQ(results[0].pieces.size(), 2u);
  float a0 = WorldArea(results[0].pieces[0]), a1 = WorldArea(results[0].pieces[1]);
  EXPECT_NEAR(a0 + a1, 3.0f, 1e-3f);
  // The segment ends at x = 0.5, in the notch, so it is fully across the upright, which spans -1
  // to 0. Cut at y = 0.5, the upright loses a top of 1 x 0.5 = 0.5 and the other piece keeps 2.5.
  EXPECT_NEAR(std::fmin(a0, a1), 0.5f, 1e-3f);
  // A bad outline is refused and the old one kept.
  EXPECT_FALSE(box->GetComponent<Sliceable>()->SetOutline({{0, 0}, {1, 1}}));
}

TEST_F(Slicer, BadInputCutsNothing) {
  Object* box = MakeBox();
  EXPECT_TRUE(SpriteSlicer::SliceLine({std::nanf(""), 0}, {3, 0}, 0.5f, ~0u).empty());
  // A mask of 0 selects no layer, so a good line still cuts nothing.
  EXPECT_TRUE(SpriteSlicer::SliceLine({-3, 0}, {3, 0}, 0.5f, 0u).empty());
  EXPECT_TRUE(box->activeSelf());
  EXPECT_FALSE(SpriteSlicer::Slice(nullptr, {-3, 0}, {3, 0}, 0.5f));
  // A negative width is read as none.
  auto r = SpriteSlicer::SliceLine({-3, 0}, {3, 0}, -1.0f, ~0u);
  ASSERT_EQ(r.size(), 1u);
  float sum = 0;
  for (Object* p : r[0].pieces) sum += WorldArea(p);
  EXPECT_NEAR(sum, 4.0f, 1e-3f);
}

TEST_F(Slicer, AResultHandlerMayDestroyOtherTargets) {
  MakeBox({0, 0, 0});
  Object* other = MakeBox({0, 3, 0});
  SpriteSlicer::OnSliced().Add(nullptr, "kill", [&](const SliceResult& r) {
    // Destroys the second box while SliceLine is still at work, so the slicer must notice that a
    // target it has yet to cut is gone. The single result below depends on the box at the origin
    // being cut first; in the other order both would be cut.
    if (r.source != other) Object::DestroyImmediate(other);
  });
  auto results = SpriteSlicer::SliceLine({0.1f, -4}, {0.1f, 6}, 0.1f, ~0u);
  EXPECT_EQ(results.size(), 1u);
}

}  // namespace
