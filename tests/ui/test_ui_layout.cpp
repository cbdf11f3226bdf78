/*
 * Builds small canvases and compares where their rects end up with positions worked out by hand.
 * Objects come from UiBuilder, UI::UpdateLayout places them, and RectTransform reports the result
 * in window pixels, with y growing upwards from the bottom-left corner. Tests that set no window
 * size count on 1920x1080, where the scale is 1 and canvas units equal pixels; that is why 960,
 * 540 and 1080 appear as the centre and the top edge. Sizes and settings changed after a pass need
 * another UpdateLayout before the groups and fitters follow them.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/math.h"
#include "tests/ui/ui_test_util.h"

using namespace eng;
using uitest::UiTest;

namespace {

// Both axes are reported even when x is already off, since EXPECT does not stop the test.
void ExpectNear(Vector2 a, Vector2 b, float eps = 0.01f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
}

struct WindowCase {
  int w, h;
};

class UiLayoutSizes : public UiTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(UiLayoutSizes, AnchorsFollowTheWindowAndScaleIsTheGeometricMean) {
  const WindowCase wc = GetParam();
  UI::SetScreenSize(wc.w, wc.h);
  Canvas* c = UiBuilder::MakeCanvas("C");
  // The mean of the width ratio and the height ratio, as a canvas uses by default. For 1024x768
  // they are 0.533 and 0.711, giving about 0.616.
  float k = std::sqrt((wc.w / 1920.0f) * (wc.h / 1080.0f));
  EXPECT_NEAR(c->scaleFactor(), k, 1e-5f);

  // Stretched with margins 10 (left), 20 (bottom), 30 (right), 40 (top) canvas units.
  Object* fill = UiBuilder::MakeObject(c->gameObject(), "Fill", UiRect::Fill(10, 20, 30, 40));
  // 200x100 in the top-right corner, 5 units in from each edge.
  Object* corner = UiBuilder::MakeObject(c->gameObject(), "Corner", UiRect::At({1, 1}, {200, 100}, {-5, -5}));
  UI::UpdateLayout();

  auto fc = RectTransform::Of(fill)->WorldCorners();
  // Corner 0 is the bottom left and corner 2 the top right, so these two pin the whole upright
  // rect.
  ExpectNear(fc[0], {10 * k, 20 * k});
  ExpectNear(fc[2], {wc.w - 30 * k, wc.h - 40 * k});

  auto cc = RectTransform::Of(corner)->WorldCorners();
  ExpectNear(cc[2], {wc.w - 5 * k, wc.h - 5 * k});
  // 205 and 105 are the 5 unit inset plus the size of 200 by 100.
  ExpectNear(cc[0], {wc.w - 205 * k, wc.h - 105 * k});
  // The canvas rect is the window in canvas units.
  ExpectNear(RectTransform::Of(c->gameObject())->size(), {wc.w / k, wc.h / k}, 0.05f);
}

// The first two windows have the reference's 16:9 shape, where both ratios agree. Only 1024x768
// tells the geometric mean from either ratio alone.
INSTANTIATE_TEST_SUITE_P(UiWindows, UiLayoutSizes,
                         ::testing::Values(WindowCase{1920, 1080}, WindowCase{1280, 720}, WindowCase{1024, 768}));

TEST_F(UiTest, LayoutMatchWidthAndMatchHeight) {
  UI::SetScreenSize(1024, 768);
  Canvas* c = UiBuilder::MakeCanvas("C");
  // 0 follows the width alone and 1 the height alone. The scale is read straight after each write,
  // with no layout pass between.
  c->set_matchWidthOrHeight(0.0f);
  EXPECT_NEAR(c->scaleFactor(), 1024 / 1920.0f, 1e-5f);
  c->set_matchWidthOrHeight(1.0f);
  EXPECT_NEAR(c->scaleFactor(), 768 / 1080.0f, 1e-5f);
}

TEST_F(UiTest, LayoutCornersStartBottomLeftAndGoClockwiseUnderRotationAndScale) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Object* o = UiBuilder::MakeObject(c->gameObject(), "Box", UiRect::Centered({100, 50}));
  UI::UpdateLayout();
  auto p = RectTransform::Of(o)->WorldCorners();
  // The box is centred on (960, 540), so it reaches 50 to each side and 25 up and down.
  ExpectNear(p[0], {910, 515});
  ExpectNear(p[1], {910, 565});
  ExpectNear(p[2], {1010, 565});
  ExpectNear(p[3], {1010, 515});

  // Scale 2 and a quarter turn about the pivot (the centre).
  o->transform()->SetLocalScale({2, 2, 1});
  o->transform()->SetLocalEulerAngles({0, 0, 90});
  // Read without a new layout pass, as the corners follow the transform directly. The bottom-left
  // offset (-50, -25) doubles to (-100, -50), and the quarter turn makes it (50, -100).
  p = RectTransform::Of(o)->WorldCorners();
  ExpectNear(p[0], {960 + 50, 540 - 100});
  ExpectNear(p[2], {960 - 50, 540 + 100});
  // After the turn the box is 100 wide and 200 tall. This point lies just inside it, while the
  // next one would be inside only if the box had been scaled but not turned.
  EXPECT_TRUE(RectTransform::Of(o)->ContainsScreenPoint({960 + 45, 540 + 95}));
  EXPECT_FALSE(RectTransform::Of(o)->ContainsScreenPoint({960 + 95, 540}));
}

TEST_F(UiTest, LayoutPivotOffsetsTheRectAndLocalPositionWritesAreKept) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  // Anchors and pivot all sit at the bottom left, so the anchored position is also the world
  // position of corner 0.
  Object* o = UiBuilder::MakeObject(c->gameObject(), "Box", UiRect{{0, 0}, {0, 0}, {0, 0}, {100, 200}, {50, 50}});
  RectTransform* rt = RectTransform::Of(o);
  UI::UpdateLayout();
  ExpectNear(rt->WorldCorners()[0], {100, 200});
  // A direct write of the transform's local position (relative to the parent's pivot, the centre).
  o->transform()->SetLocalPosition({0, -300, 0});
  // The parent's pivot is at (960, 540) and the write moves 300 down from it, which is (960, 240)
  // measured from the bottom-left anchor.
  ExpectNear(rt->anchoredPosition(), {960, 240});
  // Another pass must keep the written position instead of restoring the old one.
  UI::UpdateLayout();
  ExpectNear(rt->WorldCorners()[0], {960, 240});
}

TEST_F(UiTest, LayoutVerticalGroupSkipsInactiveChildrenAndFitterSizesContent) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Object* list = UiBuilder::MakeObject(c->gameObject(), "List", UiRect{{0, 1}, {0, 1}, {0, 1}, {0, 0}, {300, 10}});
  auto* g = list->AddComponent<VerticalLayoutGroup>();
  // The order is left, right, top, bottom, as the checks on the edges below show.
  g->padding = {5, 5, 10, 20};
  g->spacing = 4;
  auto* fit = list->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  Object* a = UiBuilder::MakeObject(list, "A", UiRect::Centered({100, 30}));
  Object* hidden = UiBuilder::MakeObject(list, "Hidden", UiRect::Centered({100, 500}));
  Object* b = UiBuilder::MakeObject(list, "B", UiRect::Centered({80, 40}));
  hidden->SetActive(false);
  UI::UpdateLayout();

  RectTransform* lr = RectTransform::Of(list);
  // Comes to 104, replacing the height of 10 the list was made with. The inactive child adds
  // neither its 500 nor a gap.
  EXPECT_NEAR(lr->size().y, 10 + 30 + 4 + 40 + 20, 1e-3f);
  // Children from the top-left corner, in sibling order, inside the padding.
  Rect ra = RectTransform::Of(a)->WorldBounds(), rb = RectTransform::Of(b)->WorldBounds();
  EXPECT_NEAR(ra.x, 5, 1e-3f);
  EXPECT_NEAR(ra.y + ra.height, 1080 - 10, 1e-3f);
  EXPECT_NEAR(rb.y + rb.height, 1080 - 10 - 30 - 4, 1e-3f);
  // The group was not told to control widths, so B keeps its own 80.
  EXPECT_NEAR(rb.width, 80, 1e-3f);

  // Activating a child relays the list on the next pass.
  hidden->SetActive(true);
  UI::UpdateLayout();
  // The activated child adds its 500 and one more gap of 4, taking 104 to 608.
  EXPECT_NEAR(lr->size().y, 10 + 30 + 4 + 500 + 4 + 40 + 20, 1e-3f);
}

TEST_F(UiTest, LayoutHorizontalGroupAlignmentAndControlledExpansion) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Object* row = UiBuilder::MakeObject(c->gameObject(), "Row", UiRect{{0, 0}, {0, 0}, {0, 0}, {0, 0}, {400, 100}});
  auto* g = row->AddComponent<HorizontalLayoutGroup>();
  g->spacing = 10;
  g->childAlignment = TextAnchor::MiddleCenter;
  Object* a = UiBuilder::MakeObject(row, "A", UiRect::Centered({100, 40}));
  Object* b = UiBuilder::MakeObject(row, "B", UiRect::Centered({50, 60}));
  UI::UpdateLayout();
  // Total 160 wide, centred in 400: starts at 120; each child centred vertically.
  Rect ra = RectTransform::Of(a)->WorldBounds(), rb = RectTransform::Of(b)->WorldBounds();
  EXPECT_NEAR(ra.x, 120, 1e-3f);
  EXPECT_NEAR(ra.y, 30, 1e-3f);
  // A's start, its width and the gap: 120 + 100 + 10. Vertically B leaves 100 - 60 = 40, half of
  // it below.
  EXPECT_NEAR(rb.x, 230, 1e-3f);
  EXPECT_NEAR(rb.y, 20, 1e-3f);

  g->childControlWidth = true;
  g->childForceExpandWidth = true;
  g->childControlHeight = true;
  g->childForceExpandHeight = true;
  UI::UpdateLayout();
  // 390 of room shared: each gets its own (current) width plus an equal share of the rest.
  ra = RectTransform::Of(a)->WorldBounds();
  rb = RectTransform::Of(b)->WorldBounds();
  EXPECT_NEAR(ra.height, 100, 1e-3f);
  // Only the total is pinned here, not how the two children divide it.
  EXPECT_NEAR(ra.width + rb.width + 10, 400, 1e-2f);
}

TEST_F(UiTest, LayoutGridFillsRowsWithFixedColumns) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Object* grid = UiBuilder::MakeObject(c->gameObject(), "Grid", UiRect{{0, 1}, {0, 1}, {0, 1}, {0, 0}, {1000, 10}});
  auto* g = grid->AddComponent<GridLayoutGroup>();
  g->cellSize = {100, 50};
  g->spacing = {10, 5};
  g->padding = {20, 0, 30, 0};
  g->constraint = GridLayoutGroup::Constraint::FixedColumnCount;
  g->constraintCount = 3;
  auto* fit = grid->AddComponent<ContentSizeFitter>();
  fit->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
  std::vector<Object*> cells;
  // The cells ask for 1 by 1, so the width of 100 checked below can only come from cellSize.
  for (int i = 0; i < 7; ++i) cells.push_back(UiBuilder::MakeObject(grid, "Cell", UiRect::Centered({1, 1})));
  UI::UpdateLayout();
  // Seven cells in three columns make three rows: 30 + 150 + 10 = 190.
  EXPECT_NEAR(RectTransform::Of(grid)->size().y, 30 + 3 * 50 + 2 * 5, 1e-3f);
  struct Want {
    int index;
    float x, top;
  };
  // Columns are 110 apart and rows 55. Cell 2 starts at 20 + 2 * 110 = 240, and cell 6, first in
  // the third row, has its top at 1080 - 30 - 110 = 940.
  for (Want w : {Want{0, 20, 1080 - 30}, Want{2, 240, 1080 - 30}, Want{3, 20, 1080 - 85}, Want{6, 20, 1080 - 140}}) {
    Rect r = RectTransform::Of(cells[w.index])->WorldBounds();
    EXPECT_NEAR(r.x, w.x, 1e-3f) << "cell " << w.index;
    EXPECT_NEAR(r.y + r.height, w.top, 1e-3f) << "cell " << w.index;
    EXPECT_NEAR(r.width, 100, 1e-3f);
  }
}

TEST_F(UiTest, LayoutRejectsNonFiniteValues) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  RectTransform* rt = RectTransform::Of(UiBuilder::MakeObject(c->gameObject(), "A", UiRect::Centered({10, 10})));
  rt->set_sizeDelta({NAN, 5});
  rt->set_anchoredPosition({INFINITY, 0});
  // The write is refused as a whole: the valid 5 beside the NAN is not taken either.
  ExpectNear(rt->sizeDelta(), {10, 10});
  ExpectNear(rt->anchoredPosition(), {0, 0});
}

}  // namespace
