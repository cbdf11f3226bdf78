/*
 * Tests how a sprite object is broken into polygon fragments and put back together. The fixture
 * builds a crate two units by one, which the tests split by Voronoi sites or by triangles from a
 * seed. RestOutline and Coverage rebuild the fragments in the source's frame from the data stored
 * on them, while Area, ConvexCCW and Inside judge the shapes and expect counter-clockwise
 * outlines. Fragments start as children of the source, leave it on Release so that they can be
 * pushed, and return to it, inactive, on Reassemble. The remaining tests cover listeners, unusable
 * input and the pixels drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/random.h"
#include "engine/physics/physics.h"
#include "engine/render/polygon_renderer.h"
#include "engine/render/sorting.h"
#include "engine/render/sprite_shatter.h"
#include "render_fixture.h"

using namespace eng;
using render_test::RenderTest;

namespace {

// Signed shoelace sum: positive for a counter-clockwise outline, negative for a clockwise one. j
// trails i and starts at the last vertex, so the closing edge is included. For an empty list
// p.size() - 1 wraps round, but the loop body does not run and the result is 0.
float Area(const std::vector<Vector2>& p) {
  double a = 0;
  for (size_t i = 0, j = p.size() - 1; i < p.size(); j = i++) a += double(p[j].x) * p[i].y - double(p[i].x) * p[j].y;
  return static_cast<float>(a * 0.5);
}

// Looks at the turn at each corner, wrapping past the end, and fails on a right turn beyond the
// small tolerance, so collinear corners pass. An outline with all its points on one line would
// pass that loop too, which is why the area must also be positive.
bool ConvexCCW(const std::vector<Vector2>& p) {
  for (size_t i = 0; i < p.size(); ++i) {
    Vector2 a = p[i], b = p[(i + 1) % p.size()], c = p[(i + 2) % p.size()];
    if (Vector2::Cross(b - a, c - b) < -1e-6f) return false;
  }
  return Area(p) > 0;
}

// Valid for convex counter-clockwise outlines only: q must lie on the left of each edge. A point
// exactly on an edge has a cross product of 0 and counts as inside, so two neighbours can both
// claim it.
bool Inside(const std::vector<Vector2>& p, Vector2 q) {
  for (size_t i = 0; i < p.size(); ++i)
    if (Vector2::Cross(p[(i + 1) % p.size()] - p[i], q - p[i]) < 0) return false;
  return true;
}

// Fragment outline in the source's frame, from the rest pose.
std::vector<Vector2> RestOutline(Object* f) {
  // Reads the stored outline and rest position, not the live transform, so it also works on
  // fragments that have moved or are inactive. Only the offset is added; the rest rotation is not
  // applied.
  auto* sf = f->GetComponent<ShatterFragment>();
  std::vector<Vector2> out;
  for (Vector2 v : sf->outline) out.push_back(v + Vector2(sf->restPosition.x, sf->restPosition.y));
  return out;
}

// How many fragments hold each sample point of the rect.
std::vector<int> Coverage(const std::vector<Object*>& frags, Rect r, int samples) {
  // The fixed seed gives the same sample points on each run, so a failure can be repeated.
  RandomStream rng(99);
  std::vector<std::vector<Vector2>> outlines;
  for (Object* f : frags) outlines.push_back(RestOutline(f));
  std::vector<int> hits;
  for (int i = 0; i < samples; ++i) {
    Vector2 q{r.x + rng.value() * r.width, r.y + rng.value() * r.height};
    int n = 0;
    for (const auto& o : outlines) n += Inside(o, q);
    hits.push_back(n);
  }
  return hits;
}

class Shatter : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    PhysicsWorld::ResetForTests();
    // MakeSource puts its sprite on "Fx", so that layer has to be named before a test builds a
    // source.
    SortingLayers::Set({"Default", "Fx"});
  }
  void TearDown() override {
    RenderTest::TearDown();
    PhysicsWorld::ResetForTests();
  }
  // A 2 x 1 unit sprite object (32 x 16 texels), left half red, right half blue.
  static Object* MakeSource(Vector3 pos = {1, 2, 0}) {
    // At 16 texels per unit, 32 x 16 texels make 2 x 1 units. Column 16 is the first blue one, so
    // the colours meet at the local x = 0.
    auto tex = Texture::Create(32, 16);
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, x < 16 ? Color::red() : Color::blue());
    SpriteRenderer* sr = MakeSprite("Crate", tex, pos);
    sr->set_sortingLayerName("Fx");
    sr->set_sortingOrder(7);
    sr->gameObject()->set_layer(19);
    return sr->gameObject();
  }
  static void Steps(int n) {
    // Fixed frame time, so Steps(30) is half a second of game time however long the test takes.
    for (int i = 0; i < n; ++i) Engine::Get().RunFrame(1.0f / 60.0f);
  }
};

// One way of splitting. subSteps reaches only the Voronoi split; Split drops it for triangles.
struct SplitCase {
  const char* what;
  bool voronoi;
  int points, subSteps;
  uint32_t seed;
};
const SplitCase kSplits[] = {
    {"voronoi 1 site", true, 1, 0, 1},
    {"voronoi 6 sites", true, 6, 0, 7},
    {"voronoi 4 sites, 2 further rounds", true, 4, 2, 3},
    {"voronoi 40 sites", true, 40, 0, 11},
    {"triangles, corners only", false, 0, 0, 5},
    {"triangles, 12 points", false, 12, 0, 8},
    {"triangles, 60 points", false, 60, 0, 21},
};

std::vector<Object*> Split(Object* src, const SplitCase& c) {
  return c.voronoi ? SpriteShatter::SplitVoronoi(src, c.points, c.subSteps, c.seed)
                   : SpriteShatter::SplitTriangles(src, c.points, c.seed);
}

TEST_F(Shatter, FragmentsTileTheSpriteWithSmallConvexColliders) {
  for (const SplitCase& c : kSplits) {
    SCOPED_TRACE(c.what);
    // The cases share one test body, so the fixture's SetUp does not run between them and the
    // engine is reset here.
    Engine::Get().ResetForTests();
    Object* src = MakeSource();
    std::vector<Object*> frags = Split(src, c);
    ASSERT_FALSE(frags.empty());
    float sum = 0;
    for (Object* f : frags) {
      auto* pc = f->GetComponent<PolygonCollider2D>();
      ASSERT_NE(pc, nullptr);
      // A hard assertion, because GetPath(0) below needs the path to exist.
      ASSERT_EQ(pc->pathCount(), 1);
      std::vector<Vector2> path = pc->GetPath(0);
      EXPECT_GE(path.size(), 3u);
      EXPECT_LE(path.size(), 8u);
      EXPECT_TRUE(ConvexCCW(path));
      EXPECT_EQ(pc->convexPieces().size(), 1u);  // the collider needs no further split
      // The area is signed, so a fragment wound the wrong way would lower the total instead of
      // adding to it.
      sum += Area(path);
      // Each is a child of the source, with a dynamic body and the source's look.
      EXPECT_EQ(f->transform()->parent(), src->transform());
      auto* rb = f->GetComponent<Rigidbody2D>();
      ASSERT_NE(rb, nullptr);
      EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Dynamic);
      auto* pr = f->GetComponent<PolygonRenderer>();
      ASSERT_NE(pr, nullptr);
      ASSERT_NE(pr->sprite, nullptr);
      EXPECT_EQ(pr->sprite->texture(), src->GetComponent<SpriteRenderer>()->sprite->texture());
      EXPECT_EQ(pr->sortingLayerName(), "Fx");
      EXPECT_EQ(pr->sortingOrder(), 7);
      EXPECT_EQ(f->layer(), 19);
      EXPECT_TRUE(f->activeInHierarchy());
    }
    // The whole sprite is 2 x 1 = 2 square units. The sum alone would miss an overlap that makes
    // up for a gap elsewhere, so the sampling below checks both.
    EXPECT_NEAR(sum, 2.0f, 2e-3f);
    std::vector<int> hits = Coverage(frags, {-1.0f, -0.5f, 2.0f, 1.0f}, 500);
    int once = 0;
    for (int h : hits) once += h == 1;
    // Of 500 points at most two may have a count other than one, and the loop below rules out
    // zero, so those two can only be counted more than once.
    EXPECT_GE(once, 498);  // points on a shared edge may count twice
    for (int h : hits) EXPECT_GE(h, 1);
  }
}

TEST_F(Shatter, SameSeedSameFragmentsOtherSeedOthers) {
  auto outlines = [](const std::vector<Object*>& frags) {
    std::vector<std::vector<Vector2>> out;
    for (Object* f : frags) out.push_back(RestOutline(f));
    return out;
  };
  // Compares vertex by vertex with no tolerance of its own, in order, so the same shapes listed in
  // another order count as different. Sizes are checked first, which keeps the indexing of b in
  // range.
  auto same = [](const std::vector<std::vector<Vector2>>& a, const std::vector<std::vector<Vector2>>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      if (a[i].size() != b[i].size()) return false;
      for (size_t j = 0; j < a[i].size(); ++j)
        if (a[i][j] != b[i][j]) return false;
    }
    return true;
  };
  for (bool voronoi : {true, false}) {
    SCOPED_TRACE(voronoi ? "voronoi" : "triangles");
    Object* src = MakeSource();
    SplitCase c{"", voronoi, 8, 1, 42};
    auto a = outlines(Split(src, c));
    // The game's generator is not consumed or consulted.
    Random::Seed(1);
    // The first value after seeding is noted, the generator is seeded again, and a split runs
    // before the next draw. If the split had drawn a number, that draw would give the second value
    // instead. Outlines a were made before the seeding and b after it, so their equality shows
    // that the generator's state does not steer the split.
    float next = Random::value();
    Random::Seed(1);
    auto b = outlines(Split(src, c));
    EXPECT_FLOAT_EQ(Random::value(), next);
    c.seed = 43;
    auto d = outlines(Split(src, c));
    EXPECT_TRUE(same(a, b));
    EXPECT_FALSE(same(a, d));
  }
}

TEST_F(Shatter, ReassembleBringsFragmentsBackTogether) {
  Object* src = MakeSource({0, 3, 0});
  Object::Create("Ground")->AddComponent<BoxCollider2D>()->set_size({40, 1});
  std::vector<Object*> frags = SpriteShatter::SplitVoronoi(src, 6, 0, 9);
  ASSERT_EQ(frags.size(), 6u);
  std::vector<Vector3> rest;
  // World positions are noted while the fragments are still children at rest; both the distance
  // moved and the return are measured against them.
  for (Object* f : frags) rest.push_back(f->transform()->position());

  src->GetComponent<SpriteRenderer>()->set_enabled(false);
  SpriteShatter::Release(frags);
  for (Object* f : frags) {
    EXPECT_EQ(f->transform()->parent(), nullptr);
    // Pushed straight after release, as an explosion does: the push takes at once.
    auto* rb = f->GetComponent<Rigidbody2D>();
    rb->AddForce({1, 2}, ForceMode2D::Impulse);
    EXPECT_GT(rb->velocity().y, 0.1f);
  }
  Steps(30);
  int moved = 0;
  // Each comparison adds 0 or 1, so moved counts the fragments more than half a unit from where
  // they started.
  for (size_t i = 0; i < frags.size(); ++i) moved += (frags[i]->transform()->position() - rest[i]).magnitude() > 0.5f;
  EXPECT_EQ(moved, 6);

  SpriteShatter::Reassemble(frags);
  for (size_t i = 0; i < frags.size(); ++i) {
    Object* f = frags[i];
    auto* sf = f->GetComponent<ShatterFragment>();
    EXPECT_EQ(f->transform()->parent(), src->transform());
    // The local pose must equal the stored one, and as the source has not moved, the world
    // position must equal the noted one too. Rotation is compared as an angle because q and -q are
    // the same rotation.
    EXPECT_EQ(f->transform()->localPosition(), sf->restPosition);
    EXPECT_LT(Quaternion::Angle(f->transform()->localRotation(), sf->restRotation), 1e-3f);
    EXPECT_EQ(f->transform()->position(), rest[i]);
    EXPECT_FALSE(f->activeSelf());
  }
  // Covered again, exactly once per point.
  for (int h : Coverage(frags, {-1.0f, -0.5f, 2.0f, 1.0f}, 300)) EXPECT_EQ(h, 1);

  // Shown again at rest, they do not fly off with their old speed, and take a new push.
  SpriteShatter::Release(frags);
  for (Object* f : frags) {
    auto* rb = f->GetComponent<Rigidbody2D>();
    EXPECT_EQ(rb->velocity(), Vector2::zero());
    rb->AddForce({0, 1}, ForceMode2D::Impulse);
    EXPECT_GT(rb->velocity().y, 0.1f);
  }
}

TEST_F(Shatter, OutlineIsTheOpaqueRectOrTheWholeRect) {
  auto tex = Texture::Create(32, 32);
  for (int y = 20; y < 28; ++y)
    for (int x = 4; x < 20; ++x) tex->SetPixel(x, y, Color::white());
  SpriteRenderer* sr = MakeSprite("Sign", tex, {});
  Rect r;
  ASSERT_TRUE(SpriteShatter::OutlineRect(sr, ShatterOutline::OpaqueRect, &r));
  // The painted texels are columns 4 to 19 and rows 20 to 27, and the rect is measured from the
  // sprite's centre at texel (16, 16). So it starts at (-0.75, 0.25) and measures 16 / 16 = 1 by 8
  // / 16 = 0.5.
  EXPECT_FLOAT_EQ(r.x, (4 - 16) / 16.0f);
  EXPECT_FLOAT_EQ(r.y, (20 - 16) / 16.0f);
  EXPECT_FLOAT_EQ(r.width, 1.0f);
  EXPECT_FLOAT_EQ(r.height, 0.5f);
  ASSERT_TRUE(SpriteShatter::OutlineRect(sr, ShatterOutline::FullRect, &r));
  EXPECT_FLOAT_EQ(r.width, 2.0f);
  EXPECT_FLOAT_EQ(r.height, 2.0f);

  float sum = 0;
  // No outline kind is passed, and the total of 1 x 0.5 shows that the split then works on the
  // opaque rect, not on the full 2 x 2 one.
  for (Object* f : SpriteShatter::SplitVoronoi(sr->gameObject(), 5, 0, 1)) sum += Area(f->GetComponent<ShatterFragment>()->outline);
  EXPECT_NEAR(sum, 0.5f, 1e-3f);
}

// Counts the calls and keeps the fragment count of the latest one.
class Listener : public Component, public IShatterListener {
 public:
  void OnShatter(const std::vector<Object*>& fragments) override {
    ++calls;
    count = static_cast<int>(fragments.size());
  }
  int calls = 0, count = 0;
};

TEST_F(Shatter, EnabledListenersOnTheSourceAreTold) {
  Object* src = MakeSource();
  auto* on = src->AddComponent<Listener>();
  auto* off = src->AddComponent<Listener>();
  // Both listeners sit on the same object, so the enabled flag has to be checked for each
  // component and not once for the object.
  off->set_enabled(false);
  auto frags = SpriteShatter::SplitTriangles(src, 3, 2);
  EXPECT_EQ(on->calls, 1);
  EXPECT_EQ(on->count, static_cast<int>(frags.size()));
  EXPECT_EQ(off->calls, 0);
}

TEST_F(Shatter, NothingToShatterGivesNoFragments) {
  EXPECT_TRUE(SpriteShatter::SplitVoronoi(nullptr, 4, 0, 1).empty());
  Object* bare = Object::Create("Bare");
  EXPECT_TRUE(SpriteShatter::SplitTriangles(bare, 4, 1).empty());
  bare->AddComponent<SpriteRenderer>();  // no sprite
  EXPECT_TRUE(SpriteShatter::SplitVoronoi(bare, 4, 0, 1).empty());
  // The refused splits must not leave half-made children behind.
  EXPECT_EQ(bare->transform()->childCount(), 0);
  // Counts out of range are clamped, not trusted.
  Object* src = MakeSource();
  EXPECT_FALSE(SpriteShatter::SplitVoronoi(src, -3, -1, 1).empty());
  EXPECT_LE(SpriteShatter::SplitVoronoi(src, 100000, 50, 1).size(), static_cast<size_t>(SpriteShatter::kMaxFragments));
  EXPECT_LE(SpriteShatter::SplitTriangles(src, 100000, 1).size(), static_cast<size_t>(SpriteShatter::kMaxFragments));
}

TEST_F(Shatter, FragmentsShowTheTexelsThatWereThere) {
  ASSERT_TRUE(Display::OpenHeadless(320, 180));
  MakeCamera(2.5f, {0, 0, -10});  // 36 pixels per unit
  Object* src = MakeSource({0, 0, 0});
  // Doubles the 2 x 1 sprite to 4 x 2 units, so the split must cope with a scaled source and y
  // runs from -1 to 1.
  src->transform()->SetLocalScale({2, 2, 1});
  std::vector<Object*> frags = SpriteShatter::SplitVoronoi(src, 7, 1, 4);
  // With the source hidden, the pixels read below can come only from the fragments.
  src->GetComponent<SpriteRenderer>()->set_enabled(false);
  Steps(1);
  // The sprite spans x in [-2, 2] units: red left of the middle, blue right of it.
  auto px = [](float wx, float wy) { return Display::ReadPixel(160 + int(wx * 36), 90 + int(wy * 36)); };
  for (float y : {-0.7f, 0.0f, 0.6f}) {
    for (float x : {-1.8f, -1.0f, -0.3f}) EXPECT_EQ(px(x, y), Color::red()) << x << "," << y;
    for (float x : {0.3f, 1.1f, 1.8f}) EXPECT_EQ(px(x, y), Color::blue()) << x << "," << y;
  }
  EXPECT_NE(px(0, 1.5f), Color::red());  // above the sprite: background
}

}  // namespace
