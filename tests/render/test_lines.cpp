/*
 * Checks the geometry of line and polygon renderers. The line tests set points on a component,
 * build a frame and compare vertices in pixels; the background fills the first four vertices, so a
 * line's own start at index 4. The polygon tests need no frame: they look at the triangle indexes
 * directly, and at which meshes are refused.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/log.h"
#include "engine/render/line_renderer.h"
#include "engine/render/polygon_renderer.h"
#include "render_fixture.h"

using namespace eng;
using render_test::RenderTest;

namespace {

class RenderLines : public RenderTest {
 protected:
  // No display: the default 1280 x 720 view at 16 pixels per unit, origin at (640, 360).
  void SetUp() override {
    RenderTest::SetUp();
    // The argument is half the view height in world units: 22.5 means 45 units over 720 pixels,
    // which is 16 pixels per unit.
    MakeCamera(720.0f / 32.0f);
  }
  static DrawList Build() {
    DrawList l;
    Renderer::BuildFrame(l, Display::width(), Display::height());
    return l;
  }
  static Vector2 Px(float x, float y) { return {640 + x * 16, 360 + y * 16}; }
};

TEST_F(RenderLines, PointsApiRefusesBadIndexes) {
  auto* line = Object::Create("L")->AddComponent<LineRenderer>();
  LogCapture log;
  line->set_positionCount(2);
  line->SetPosition(1, {3, 4, 0});
  line->SetPosition(2, {9, 9, 0});
  line->SetPosition(-1, {9, 9, 0});
  line->set_positionCount(-4);
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_EQ(line->GetPosition(1), Vector3(3, 4, 0));
  EXPECT_EQ(line->GetPosition(7), Vector3::zero());
  // Four calls are refused with a warning: setting points 2 and -1, the negative count, and
  // reading point 7, which yields zero. The two existing points are left as they were.
  EXPECT_EQ(log.Count(LogLevel::Warning), 4);
}

TEST_F(RenderLines, AStraightLineIsAQuadOfItsWidthAndColours) {
  auto* line = Object::Create("L")->AddComponent<LineRenderer>();
  line->SetPositions({{0, 0, 0}, {4, 0, 0}});
  line->startWidth = 1.0f;
  line->endWidth = 0.5f;
  line->startColor = Color::red();
  line->endColor = Color::blue();
  DrawList l = Build();
  const auto& v = l.vertices();
  ASSERT_EQ(v.size(), 8u);
  // Corners run start-below, end-below, end-above, start-above. Half the width lies on either
  // side, so the start is at -0.5 and the narrower end at -0.25.
  EXPECT_EQ(v[4].position, Px(0, -0.5f));
  EXPECT_EQ(v[5].position, Px(4, -0.25f));
  EXPECT_EQ(v[6].position, Px(4, 0.25f));
  EXPECT_EQ(v[7].position, Px(0, 0.5f));
  EXPECT_EQ(v[4].color, Color::red());
  EXPECT_EQ(v[6].color, Color::blue());

  // Local space follows the object.
  line->useWorldSpace = false;
  line->transform()->SetPosition({1, 2, 0});
  l = Build();
  // The first point (0, 0) moves with the object to (1, 2), and half the start width below it is y
  // = 1.5.
  EXPECT_EQ(l.vertices()[4].position, Px(1, 1.5f));
}

TEST_F(RenderLines, RepeatedTexturesAreSplitIntoWholeRepeats) {
  auto* line = Object::Create("L")->AddComponent<LineRenderer>();
  line->SetPositions({{0, 0, 0}, {3, 0, 0}});
  line->texture = Solid(4, 4, Color::white());
  // The repeat count is over the whole line, not per unit; with 3 repeats over 3 units, u grows by
  // 1 per unit, and the offset 0.5 puts the first cut at x = 0.5.
  line->textureScale = {3, 1};
  line->textureOffset = {0.5f, 0};
  DrawList l = Build();
  const auto& v = l.vertices();
  // u runs 0.5 .. 3.5: pieces 0.5-1, 1-2, 2-3, 3-3.5, each mapped into 0..1.
  ASSERT_EQ(v.size(), 4u + 4u * 4u);
  for (size_t i = 4; i < v.size(); ++i) {
    EXPECT_GE(v[i].uv.x, 0.0f);
    EXPECT_LE(v[i].uv.x, 1.0f);
  }
  EXPECT_FLOAT_EQ(v[4].uv.x, 0.5f);
  EXPECT_EQ(v[5].position, Px(0.5f, -0.5f));  // first cut at u = 1
  // The third vertex from the end is the end-below corner of the last quad, where u = 3.5 becomes
  // 0.5 within the third repeat.
  EXPECT_FLOAT_EQ(v[v.size() - 3].uv.x, 0.5f);                          // last piece ends at 3.5

  line->textureScale = {1e9f, 1};  // absurd repeat counts are clamped, not split
  l = Build();
  EXPECT_EQ(l.vertices().size(), 8u);
}

TEST_F(RenderLines, DegenerateLinesDrawNothing) {
  auto* line = Object::Create("L")->AddComponent<LineRenderer>();
  for (const std::vector<Vector3>& pts : std::vector<std::vector<Vector3>>{
           {}, {{1, 1, 0}}, {{1, 1, 0}, {1, 1, 0}}, {{0, 0, 0}, {std::nanf(""), 0, 0}}}) {
    line->SetPositions(pts);
    EXPECT_EQ(Build().vertices().size(), 4u);  // only the background
  }
}

TEST_F(RenderLines, VolumetricLineIsAdditive) {
  Object* o = Object::Create("Beam");
  o->transform()->SetPosition({1, 1, 0});
  auto* beam = o->AddComponent<VolumetricLine>();
  beam->SetEndPos({2, 0, 0});
  beam->lineWidth = 1.0f;
  beam->UpdateLine();
  DrawList l = Build();
  ASSERT_GE(l.commands().size(), 2u);
  EXPECT_EQ(l.commands().back().blend, BlendMode::Additive);
  Bounds b = beam->bounds();
  // The end point is relative to the object, so the beam runs from x = 1 to 3. Half its length
  // plus half its width at the cap gives 1 + 0.5 = 1.5.
  EXPECT_EQ(b.center, Vector3(2, 1, 0));
  EXPECT_FLOAT_EQ(b.extents.x, 1.5f);
}

// Adds up half the cross product of two sides per triangle. Demanding a positive value each time
// stops a flipped triangle from cancelling out another's area, and rejects flat ones as well.
float TriArea(const std::vector<Vector2>& p, const std::vector<int>& t) {
  float a = 0;
  for (size_t i = 0; i + 2 < t.size(); i += 3) {
    float c = Vector2::Cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
    EXPECT_GT(c, 0.0f) << "counter-clockwise";
    a += c * 0.5f;
  }
  return a;
}

TEST(RenderPolygon, TriangulatesSimplePolygonsEitherWay) {
  struct Case { const char* what; std::vector<Vector2> pts; size_t tris; float area; };
  const Case cases[] = {
      {"square", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 2, 1.0f},
      {"square clockwise", {{0, 1}, {1, 1}, {1, 0}, {0, 0}}, 2, 1.0f},
      {"L shape", {{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}, 4, 3.0f},
      {"straight-through point", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {0, 2}}, 3, 4.0f},
  };
  // A simple polygon of n points gives n - 2 triangles: the L shape has 6 points, so 4 triangles,
  // and area 4 - 1 = 3. Winding of the input must not change the output's.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    auto t = PolygonRenderer::Triangulate(c.pts);
    EXPECT_EQ(t.size(), c.tris * 3);
    EXPECT_NEAR(TriArea(c.pts, t), c.area, 1e-5f);
  }
  EXPECT_TRUE(PolygonRenderer::Triangulate({{0, 0}, {1, 1}}).empty());
  EXPECT_TRUE(PolygonRenderer::Triangulate({{0, 0}, {1, 0}, {2, 0}}).empty());
  EXPECT_TRUE(PolygonRenderer::Triangulate({{0, 0}, {1, 1}, {1, 0}, {0, 1}}).empty()) << "bow tie";
}

TEST(RenderPolygon, MeshesAreValidated) {
  Engine::Get().ResetForTests();
  auto* p = Object::Create("P")->AddComponent<PolygonRenderer>();
  LogCapture log;
  // Index 3 is past the last of three vertices; the next call has two indexes, which do not make a
  // whole triangle.
  EXPECT_FALSE(p->SetMesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 3}));
  EXPECT_FALSE(p->SetMesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1}));
  EXPECT_FALSE(p->SetPolygon({{0, 0}, {1, 1}}));
  EXPECT_TRUE(p->triangles().empty());
  EXPECT_TRUE(p->SetMesh({{0, 0}, {1, 0}, {0, 1}}, {0, 1, 2}));
  EXPECT_EQ(p->triangles().size(), 3u);
  Engine::Get().ResetForTests();
}

}  // namespace
