/*
 * Checks which 2D renderer is drawn before which, the sorting layer table behind that order, and
 * where a sprite's corners and bounds land once its transform turns or scales. The tests change
 * sprites, call Renderer::BuildFrame, then read either Renderer::drawOrder() or the vertices at
 * the end of the DrawList. Both are read after a fresh build, so that they reflect the latest
 * changes.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/core/log.h"
#include "engine/render/light2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sorting.h"
#include "render_fixture.h"

using namespace eng;
using render_test::RenderTest;

namespace {

class RenderOrder : public RenderTest {
 protected:
  // Builds a frame for its effect on Renderer::drawOrder() and drops the list; the first name is
  // the one drawn first, so furthest back.
  static std::vector<std::string> Order() {
    DrawList l;
    Renderer::BuildFrame(l, 1280, 720);
    std::vector<std::string> names;
    for (Renderer2D* r : Renderer::drawOrder()) names.push_back(r->gameObject()->name());
    return names;
  }
};

TEST_F(RenderOrder, LayerThenOrderThenFartherZThenCreation) {
  // Set once, outside the loop, so the cases need the table to outlive ResetForTests; without it
  // Front and Back would not resolve and their case would end in creation order, A first.
  SortingLayers::Set({"Back", "Default", "Front"});
  struct Side { const char* layer; int order; float z; };
  // A is made before B in every case, so where aFirst is false, B can win only through layer,
  // order or z. Conflicting keys show the priority: Front at order -50 still draws after Default
  // at order 50.
  struct Case { const char* what; Side a, b; bool aFirst; };
  const Case cases[] = {
      {"all equal: creation order", {"Default", 0, 0}, {"Default", 0, 0}, true},
      {"earlier layer first", {"Front", 0, 0}, {"Back", 0, 0}, false},
      {"layer beats order", {"Front", -50, 0}, {"Default", 50, 0}, false},
      {"lower order first", {"Default", 2, 0}, {"Default", 1, 0}, false},
      {"order beats z", {"Default", 1, 5}, {"Default", 0, -5}, false},
      {"larger z first", {"Default", 0, -1}, {"Default", 0, 3}, false},
      {"larger z first, made first", {"Default", 0, 3}, {"Default", 0, -1}, true},
  };
  auto tex = Solid(4, 4, Color::white());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Get().ResetForTests();
    auto* a = MakeSprite("A", tex, {0, 0, c.a.z});
    auto* b = MakeSprite("B", tex, {0, 0, c.b.z});
    a->set_sortingLayerName(c.a.layer);
    a->set_sortingOrder(c.a.order);
    b->set_sortingLayerName(c.b.layer);
    b->set_sortingOrder(c.b.order);
    auto order = Order();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], c.aFirst ? "A" : "B");
  }
}

TEST_F(RenderOrder, OnlyEnabledRenderersOnActiveObjectsDraw) {
  auto tex = Solid(4, 4, Color::white());
  auto* a = MakeSprite("A", tex, {});
  auto* b = MakeSprite("B", tex, {});
  Object* parent = Object::Create("Parent");
  auto* c = MakeSprite("C", tex, {});
  c->transform()->SetParent(parent->transform());
  EXPECT_EQ(Order(), (std::vector<std::string>{"A", "B", "C"}));
  a->set_enabled(false);
  // C leaves the frame through its parent although its own renderer stays enabled; with A disabled
  // too, B is all that is left.
  parent->SetActive(false);
  EXPECT_EQ(Order(), (std::vector<std::string>{"B"}));
  EXPECT_EQ(Renderer::activeRendererCount(), 1);
  parent->SetActive(true);
  a->set_enabled(true);
  EXPECT_EQ(Order(), (std::vector<std::string>{"A", "B", "C"}));  // re-enabling keeps creation order
  Object::DestroyImmediate(b->gameObject());
  EXPECT_EQ(Order(), (std::vector<std::string>{"A", "C"}));
  Object::Destroy(a);  // deferred: still drawn this frame
  EXPECT_EQ(Order().size(), 2u);
  Engine::Get().RunFrame(1.0f / 60.0f);
  EXPECT_EQ(Order(), (std::vector<std::string>{"C"}));
}

TEST_F(RenderOrder, ManyRenderersKeepAStableOrderAsTheyMove) {
  auto tex = Solid(2, 2, Color::white());
  std::vector<SpriteRenderer*> rs;
  // Orders 0 to 4 get 40 sprites each and z stays 0, so at first ties are settled by creation
  // order alone.
  for (int i = 0; i < 200; ++i) {
    rs.push_back(MakeSprite(("S" + std::to_string(i)).c_str(), tex, {float(i % 7), 0, 0}));
    rs.back()->set_sortingOrder(i % 5);
  }
  // Comparing neighbours is enough, since the ordering rules are transitive. A failed ASSERT
  // returns from the lambda only, so later checks still run.
  auto check = [&] {
    DrawList l;
    Renderer::BuildFrame(l, 1280, 720);
    const auto& o = Renderer::drawOrder();
    ASSERT_EQ(o.size(), rs.size());
    for (size_t i = 1; i < o.size(); ++i) {
      const Renderer2D* p = o[i - 1];
      const Renderer2D* q = o[i];
      ASSERT_LE(p->sortingOrder(), q->sortingOrder());
      if (p->sortingOrder() == q->sortingOrder()) {
        float pz = p->transform()->position().z, qz = q->transform()->position().z;
        ASSERT_GE(pz, qz);
        if (pz == qz) {
          ASSERT_LT(p->creationOrder(), q->creationOrder());
        }
      }
    }
  };
  check();
  check();  // unchanged frame
  // Now z breaks ties: S18 and S3 share order 3, but S18 gets z 18 % 11 = 7 against 3 and moves
  // ahead although it was made later.
  for (int i = 0; i < 200; i += 3) rs[i]->transform()->SetPosition({0, 0, float(i % 11)});
  check();
  for (int i = 0; i < 200; i += 4) rs[i]->set_sortingOrder(-i);
  check();
}

TEST_F(RenderOrder, SortingLayerTable) {
  SortingLayers::Set({"Back", "Front"});
  EXPECT_EQ(SortingLayers::names(), (std::vector<std::string>{"Default", "Back", "Front"}));
  EXPECT_EQ(SortingLayers::NameToID("Default"), 0);
  int back = SortingLayers::NameToID("Back"), front = SortingLayers::NameToID("Front");
  EXPECT_GT(back, 0);
  EXPECT_EQ(SortingLayers::NameToID("Nope"), -1);
  // Ids survive a new table; values follow the new order; dropped layers read as Default.
  SortingLayers::Set({"Front", "Default", "Extra", "Extra", ""});
  EXPECT_EQ(SortingLayers::NameToID("Front"), front);
  // An id is not a position: Front keeps its old id but now has value 0, while Default keeps id 0
  // and has value 1.
  EXPECT_EQ(SortingLayers::GetLayerValueFromID(front), 0);
  EXPECT_EQ(SortingLayers::GetLayerValueFromID(0), 1);
  EXPECT_EQ(SortingLayers::NameToID("Back"), -1);
  EXPECT_EQ(SortingLayers::GetLayerValueFromID(back), SortingLayers::GetLayerValueFromID(0));
  EXPECT_EQ(SortingLayers::names().size(), 3u);

  auto tex = Solid(2, 2, Color::white());
  auto* r = MakeSprite("R", tex, {});
  r->set_sortingLayerName("Front");
  EXPECT_EQ(r->sortingLayerName(), "Front");
  // Capturing starts after the valid change, so the count covers just the unknown name and the
  // unknown id, which both leave the layer at Front.
  LogCapture log;
  r->set_sortingLayerName("Missing");
  r->set_sortingLayerID(12345);
  EXPECT_EQ(r->sortingLayerName(), "Front");
  EXPECT_EQ(log.Count(LogLevel::Warning), 2);
}

TEST_F(RenderOrder, FullRotationsProjectOntoTheScreen) {
  // No display open: the default 1280 x 720 view, 16 pixels per unit, centred on the origin.
  MakeCamera(720.0f / 32.0f);
  auto tex = Solid(16, 16, Color::white());
  auto* s = MakeSprite("S", tex, {1, 1, 0}, {0.0f, 0.0f});  // pivot bottom-left: quad spans +x, +y
  // The sprite is drawn after the background, so its quad is the last four vertices: index 0 is
  // the pivot corner here and index 2 the one diagonally opposite.
  auto corners = [&] {
    DrawList l;
    Renderer::BuildFrame(l, Display::width(), Display::height());
    const auto& v = l.vertices();
    std::vector<Vector2> out;
    for (size_t i = v.size() - 4; i < v.size(); ++i) out.push_back(v[i].position);
    return out;
  };
  auto px = [](float x, float y) { return Vector2{640 + x * 16, 360 + y * 16}; };
  auto plain = corners();
  EXPECT_EQ(plain[0], px(1, 1));
  EXPECT_EQ(plain[2], px(2, 2));

  struct Case { Vector3 euler; Vector2 c0, c2; };
  // The pivot corner stays at (1, 1) in all three turns. The far corner starts at offset (1, 1)
  // from it; about y that becomes (-1, 1), which lands on (0, 2).
  const Case cases[] = {
      {{0, 180, 0}, px(1, 1), px(0, 2)},  // half turn about y: mirrored left of the pivot
      {{180, 0, 0}, px(1, 1), px(2, 0)},  // about x: mirrored below
      {{0, 0, 180}, px(1, 1), px(0, 0)},  // about z: an ordinary half turn
  };
  for (const Case& k : cases) {
    s->transform()->SetEulerAngles(k.euler);
    auto got = corners();
    EXPECT_EQ(got[0], k.c0);
    EXPECT_EQ(got[2], k.c2);
  }
  // flipX mirrors about the pivot too, texture coordinates staying with their corners.
  s->transform()->SetEulerAngles({0, 0, 0});
  s->flipX = true;
  auto flipped = corners();
  EXPECT_EQ(flipped[2], px(0, 2));
}

TEST_F(RenderOrder, BoundsFollowTheWorldMatrix) {
  auto tex = Solid(32, 16, Color::white());
  auto* s = MakeSprite("S", tex, {3, 4, 0});
  s->transform()->SetLocalScale({2, 1, 1});
  // At 16 pixels per unit the texture is 2 x 1 units; doubling x gives 4 x 1, hence half sizes of
  // 2 and 0.5.
  Bounds b = s->bounds();
  EXPECT_EQ(b.center, Vector3(3, 4, 0));
  EXPECT_EQ(b.extents, Vector3(2, 0.5f, 0));
  s->transform()->SetEulerAngles({0, 0, 90});
  b = s->bounds();
  EXPECT_NEAR(b.extents.x, 0.5f, 1e-5f);
  EXPECT_NEAR(b.extents.y, 2.0f, 1e-5f);
}

}  // namespace
