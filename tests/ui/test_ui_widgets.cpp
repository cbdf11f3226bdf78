/*
 * Checks the meshes of filled images, then image sizing, event listeners, sliders and toggle
 * groups. The fill and event tests work on plain values, while the widget tests build real
 * components on a canvas. Many steps start from the state the step before left behind, such as the
 * slider's current value or the listeners still registered, so reordering them changes the
 * expected results.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "tests/ui/ui_test_util.h"

using namespace eng;
using uitest::UiTest;

namespace {

// Smallest rect around the vertices. Both corners start at the first vertex, so an empty mesh has
// to return early.
Rect BoundsOf(const UiMesh& m) {
  if (m.positions.empty()) return {};
  Vector2 lo = m.positions[0], hi = lo;
  for (Vector2 p : m.positions) {
    lo = Vector2::Min(lo, p);
    hi = Vector2::Max(hi, p);
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// One fill and the shape it should give. The bounds are compared only when area is above 0, so the
// empty cases leave them blank.
struct FillCase {
  const char* name;
  FillMethod method;
  // The meaning depends on the method: 0 is left and 1 right for Horizontal, 0 is bottom and 1 top
  // for Vertical, and Radial360 takes an Origin360 value.
  int origin;
  bool clockwise;
  float amount;
  float area;  // of a 100 x 100 rect at the origin
  Rect bounds;
};

TEST(UiFill, GeometryOfFillsAtKeyAmounts) {
  const Rect r{0, 0, 100, 100};
  const int top = static_cast<int>(Origin360::Top), bottom = static_cast<int>(Origin360::Bottom);
  // The y axis points up. A quarter turn clockwise from the top therefore sweeps the upper right
  // quadrant, x and y from 50 to 100, with area 2500; counter-clockwise it is the upper left one.
  // Half a turn clockwise from the bottom covers the left half.
  const FillCase cases[] = {
      {"h 0", FillMethod::Horizontal, 0, true, 0.0f, 0, {}},
      {"h .25 left", FillMethod::Horizontal, 0, true, 0.25f, 2500, {0, 0, 25, 100}},
      {"h .5 right", FillMethod::Horizontal, 1, true, 0.5f, 5000, {50, 0, 50, 100}},
      {"h 1", FillMethod::Horizontal, 0, true, 1.0f, 10000, {0, 0, 100, 100}},
      {"v .25 bottom", FillMethod::Vertical, 0, true, 0.25f, 2500, {0, 0, 100, 25}},
      {"v .5 top", FillMethod::Vertical, 1, true, 0.5f, 5000, {0, 50, 100, 50}},
      {"r 0", FillMethod::Radial360, top, true, 0.0f, 0, {}},
      {"r .25 top cw", FillMethod::Radial360, top, true, 0.25f, 2500, {50, 50, 50, 50}},
      {"r .25 top ccw", FillMethod::Radial360, top, false, 0.25f, 2500, {0, 50, 50, 50}},
      {"r .5 top cw", FillMethod::Radial360, top, true, 0.5f, 5000, {50, 0, 50, 100}},
      {"r .5 bottom cw", FillMethod::Radial360, bottom, true, 0.5f, 5000, {0, 0, 50, 100}},
      {"r 1", FillMethod::Radial360, top, true, 1.0f, 10000, {0, 0, 100, 100}},
      {"r clamps above 1", FillMethod::Radial360, top, true, 3.0f, 10000, {0, 0, 100, 100}},
      {"h clamps below 0", FillMethod::Horizontal, 0, true, -2.0f, 0, {}},
      {"h NaN draws nothing", FillMethod::Horizontal, 0, true, NAN, 0, {}},
  };
  for (const FillCase& c : cases) {
    UiMesh m = BuildFillMesh(r, c.method, c.origin, c.clockwise, c.amount);
    // Area alone would accept a fill on the wrong side, so the bounds are checked as well.
    EXPECT_NEAR(m.Area(), c.area, 0.5f) << c.name;
    if (c.area > 0) {
      Rect b = BoundsOf(m);
      EXPECT_NEAR(b.x, c.bounds.x, 1e-3f) << c.name;
      EXPECT_NEAR(b.y, c.bounds.y, 1e-3f) << c.name;
      EXPECT_NEAR(b.width, c.bounds.width, 1e-3f) << c.name;
      EXPECT_NEAR(b.height, c.bounds.height, 1e-3f) << c.name;
    } else {
      // An empty fill must have no triangles at all, not just triangles of zero area.
      EXPECT_TRUE(m.indices.empty()) << c.name;
    }
    // Texture coordinates follow the positions across the rect.
    for (size_t i = 0; i < m.positions.size(); ++i) {
      // With the rect at the origin and 100 wide, a vertex at x = 25 needs u = 0.25: a partial
      // fill cuts the picture off and does not squeeze it.
      EXPECT_NEAR(m.uv01[i].x * 100, m.positions[i].x, 1e-3f) << c.name;
      EXPECT_NEAR(m.uv01[i].y * 100, m.positions[i].y, 1e-3f) << c.name;
    }
  }
}

TEST(UiFill, RadialAreaGrowsWithTheAmount) {
  // Starts below zero so that the empty first step, with area 0, still counts as growth.
  float last = -1;
  for (int i = 0; i <= 20; ++i) {
    // In a 100 x 60 rect equal angles do not sweep equal areas, so only growth is required from
    // step to step, and the full 6000 at the end.
    float a = BuildFillMesh({0, 0, 100, 60}, FillMethod::Radial360, 2, true, i / 20.0f).Area();
    EXPECT_GT(a, last) << i;
    last = a;
  }
  EXPECT_NEAR(last, 6000, 0.5f);
}

TEST_F(UiTest, ImageFillAmountIsClampedAndNativeSizeUsesSpritePixels) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Image* img = UiBuilder::MakePanel(c->gameObject(), "I", UiRect::Centered({10, 10}), Color::white());
  img->set_fillAmount(1.7f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 1.0f);
  img->set_fillAmount(-0.5f);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.0f);
  img->set_fillAmount(NAN);
  EXPECT_FLOAT_EQ(img->fillAmount(), 0.0f);
  EXPECT_TRUE(img->raycastTarget());

  img->SetNativeSize();  // no sprite: unchanged
  EXPECT_EQ(img->rectTransform()->size(), (Vector2{10, 10}));
  auto tex = Texture::Create(64, 32);
  img->set_sprite(Sprite::Create(tex, Rect{0, 0, 48, 20}));
  img->SetNativeSize();
  // The size comes from the sprite's 48 x 20 region, not from the 64 x 32 texture.
  EXPECT_EQ(img->rectTransform()->size(), (Vector2{48, 20}));

  // Keeping the aspect in a square: the drawn part is 48:20, centred.
  img->rectTransform()->SetSize({96, 96});
  img->set_preserveAspect(true);
  // The scale is the smaller of 96 / 48 = 2 and 96 / 20 = 4.8, giving 96 x 40. Measured from the
  // centre, the height runs from -20 to 20.
  Rect d = img->DrawRect();
  EXPECT_NEAR(d.width, 96, 1e-3f);
  EXPECT_NEAR(d.height, 40, 1e-3f);
  EXPECT_NEAR(d.y, -20, 1e-3f);
}

TEST(UiEvent, RemoveAllListenersClearsOnlyTheRuntimeList) {
  UiEvent<> ev;
  std::vector<std::string> calls;
  ev.AddPersistentListener([&] { calls.push_back("scene"); });
  int id = ev.AddListener([&] { calls.push_back("runtime1"); });
  ev.AddListener([&] { calls.push_back("runtime2"); });
  ev.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"scene", "runtime1", "runtime2"}));

  calls.clear();
  // The id returned by AddListener removes that one listener and leaves the others in their order.
  ev.RemoveListener(id);
  ev.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"scene", "runtime2"}));

  calls.clear();
  ev.RemoveAllListeners();
  EXPECT_EQ(ev.runtimeCount(), 0);
  EXPECT_EQ(ev.persistentCount(), 1);
  ev.Invoke();
  EXPECT_EQ(calls, (std::vector<std::string>{"scene"}));
}

TEST(UiEvent, AThrowingListenerEndsOnlyItsOwnCallAndListenersMayEditTheList) {
  LogCapture log;
  UiEvent<int> ev;
  int sum = 0;
  ev.AddListener([](int) { throw std::runtime_error("boom"); });
  // This listener goes on using its captures after clearing the list that holds it, so Invoke has
  // to keep it alive until it returns.
  ev.AddListener([&](int v) {
    sum += v;
    ev.RemoveAllListeners();  // mid-invoke: the current call still finishes
    ev.AddListener([&](int w) { sum += 100 * w; });
  });
  ev.Invoke(2);
  // The listener added during the call must wait for the next Invoke; running it now would give
  // 202.
  EXPECT_EQ(sum, 2);
  EXPECT_TRUE(log.Contains(LogLevel::Exception, "boom"));
  ev.Invoke(1);
  // Only the added listener is left: 2 + 100 * 1.
  EXPECT_EQ(sum, 102);
}

TEST_F(UiTest, SliderNotifiesOnlyOnChange) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Slider* s = UiBuilder::MakeSlider(c->gameObject(), "S", UiRect::Centered({400, 40}), 0, 10, 2);
  std::vector<float> seen;
  s->onValueChanged.AddListener([&](float v) { seen.push_back(v); });

  s->set_value(2);  // same value
  EXPECT_TRUE(seen.empty());
  s->set_value(5.5f);
  s->set_value(50);  // clamped to 10
  s->set_value(12);  // still 10: no change
  // Moves the value from 10 to 3 without a notification, which is why 3 is missing from the list
  // checked below.
  s->SetValueWithoutNotify(3);
  EXPECT_FLOAT_EQ(s->value(), 3);
  s->set_value(NAN);  // refused
  EXPECT_FLOAT_EQ(s->value(), 3);
  // A NaN that got through would also spoil later comparisons, since NaN differs from every value,
  // itself included.
  EXPECT_EQ(seen, (std::vector<float>{5.5f, 10}));

  seen.clear();
  s->set_wholeNumbers(true);  // 3 stays 3
  s->set_value(4.4f);          // rounds to 4
  s->set_value(4.2f);          // rounds to 4 again: silent
  s->set_maxValue(2);          // re-clamps to 2 and says so
  EXPECT_EQ(seen, (std::vector<float>{4, 2}));
  EXPECT_FLOAT_EQ(s->normalizedValue(), 1.0f);
  // The fill follows the value.
  s->set_maxValue(8);
  s->SetValueWithoutNotify(2);
  // 2 in a range of 0 to 8 is 0.25. The fill follows with its right anchor and the handle with its
  // position.
  EXPECT_NEAR(s->fillRect()->anchorMax().x, 0.25f, 1e-6f);
  EXPECT_NEAR(s->handleRect()->anchorMin().x, 0.25f, 1e-6f);
}

TEST_F(UiTest, ToggleGroupKeepsOneOn) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Toggle* a = UiBuilder::MakeToggle(c->gameObject(), "A", UiRect::Centered({200, 40}, {0, 100}), "a", true);
  Toggle* b = UiBuilder::MakeToggle(c->gameObject(), "B", UiRect::Centered({200, 40}, {0, -100}), "b", false);
  auto* g = c->gameObject()->AddComponent<ToggleGroup>();
  a->set_group(g);
  b->set_group(g);
  int changes = 0;
  // Listens on a only, so the count shows that the group switching it off notifies exactly once.
  a->onValueChanged.AddListener([&](bool) { ++changes; });
  b->set_isOn(true);
  EXPECT_FALSE(a->isOn());
  // The toggle's graphic is hidden by deactivating its object.
  EXPECT_FALSE(a->graphic()->gameObject()->activeSelf());
  EXPECT_EQ(changes, 1);
  b->set_isOn(false);  // the last one on stays on
  EXPECT_TRUE(b->isOn());
  // The same call that was refused above now succeeds, leaving the group with none on.
  g->allowSwitchOff = true;
  b->set_isOn(false);
  EXPECT_FALSE(b->isOn());
}

}  // namespace
