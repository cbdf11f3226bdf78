// The interface lays a canvas out again only when something its layout reads has changed. These
// tests change each kind of input on a small list and check that the list ends up exactly where a
// layout from scratch puts it; that a still interface costs no layout; and that the layout check
// catches a change the skip would have missed.
#include <gtest/gtest.h>

#include <cctype>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/world.h"
#include "engine/render/texture.h"
#include "game/ui/canvas_manager.h"
#include "tests/ui/play_screen_fixture.h"
#include "tests/ui/ui_test_util.h"

using namespace eng;

namespace {

// What the layout decided for every rect under a root, in tree order.
struct Placed {
  std::string name;
  RectTransform::LayoutState state;
};

void CollectPlaced(Object* o, std::vector<Placed>& out) {
  if (auto* rt = o->GetComponent<RectTransform>()) out.push_back({o->name(), rt->layoutState()});
  for (Transform* t : o->transform()->children()) CollectPlaced(t->gameObject(), out);
}

bool Same(const RectTransform::LayoutState& a, const RectTransform::LayoutState& b) {
  auto eq = [](Vector2 p, Vector2 q) { return p.x == q.x && p.y == q.y; };
  return eq(a.anchorMin, b.anchorMin) && eq(a.anchorMax, b.anchorMax) && eq(a.pivot, b.pivot) &&
         eq(a.anchoredPosition, b.anchoredPosition) && eq(a.sizeDelta, b.sizeDelta) &&
         a.localPosition.x == b.localPosition.x && a.localPosition.y == b.localPosition.y;
}

// The first rect that differs, or "" when none does.
std::string FirstDifference(const std::vector<Placed>& a, const std::vector<Placed>& b) {
  if (a.size() != b.size()) return "a different number of rects";
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i].name != b[i].name || !Same(a[i].state, b[i].state)) return a[i].name;
  return "";
}

// A list in the top-left corner: a vertical group sized to its content by a fitter, holding a
// panel, a wrapped text the group sizes, and a panel whose height a layout element sets.
class UiLayoutSkip : public uitest::UiTest {
 public:
  void SetUp() override {
    UiTest::SetUp();
    savedCheck_ = UI::layoutCheck();
    UI::SetLayoutCheck(UI::LayoutCheck::Off);
    canvas = UiBuilder::MakeCanvas("Canvas");
    list = UiBuilder::MakeObject(canvas->gameObject(), "List", UiRect::At({0, 1}, {300, 10}, {20, -20}));
    RectTransform::Of(list)->set_pivot({0, 1});
    group = list->AddComponent<VerticalLayoutGroup>();
    group->spacing = 10;
    group->childControlHeight = true;
    fitter = list->AddComponent<ContentSizeFitter>();
    fitter->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    a = UiBuilder::MakePanel(list, "A", UiRect::Centered({200, 50}), Color::white())->gameObject();
    b = UiBuilder::MakeText(list, "B", UiRect::Centered({200, 40}), "One line", 30)->gameObject();
    c = UiBuilder::MakePanel(list, "C", UiRect::Centered({200, 50}), Color::white())->gameObject();
    element = c->AddComponent<LayoutElement>();
    element->preferredHeight = 80;
    Frame();
  }
  void TearDown() override {
    UI::SetLayoutCheck(savedCheck_);
    UiTest::TearDown();
  }

  // A frame's two layout passes: one for the pointers, one for drawing.
  static void Frame() {
    UI::UpdateLayout();
    UI::UpdateLayout();
  }
  std::vector<Placed> Placement() const {
    std::vector<Placed> out;
    CollectPlaced(canvas->gameObject(), out);
    return out;
  }
  // Where a layout from scratch puts everything, whatever the skip thinks.
  std::vector<Placed> PlacementFromScratch() const {
    interface_epoch::Bump();
    Frame();
    return Placement();
  }

  // The list and its parts, public so the change table can reach them.
  Canvas* canvas = nullptr;
  Object *list = nullptr, *a = nullptr, *b = nullptr, *c = nullptr;
  VerticalLayoutGroup* group = nullptr;
  ContentSizeFitter* fitter = nullptr;
  LayoutElement* element = nullptr;

 private:
  UI::LayoutCheck savedCheck_ = UI::LayoutCheck::Off;
};

TEST_F(UiLayoutSkip, AStillInterfaceIsNotLaidOutAgain) {
  const auto before = UI::layoutCounts();
  const auto placed = Placement();
  for (int i = 0; i < 30; ++i) Frame();
  const auto after = UI::layoutCounts();
  EXPECT_EQ(after.passes, before.passes);
  EXPECT_EQ(after.skipped - before.skipped, 60u);
  EXPECT_EQ(FirstDifference(Placement(), placed), "");
  // Writing the same values again is no change either.
  RectTransform::Of(a)->set_sizeDelta({200, 50});
  b->GetComponent<Text>()->set_text("One line");
  group->spacing = 10;
  a->SetActive(true);
  Frame();
  EXPECT_EQ(UI::layoutCounts().passes, before.passes);
}

struct ChangeCase {
  const char* what;
  std::function<void(UiLayoutSkip&)> change;
};

class UiLayoutSkipChanges : public UiLayoutSkip, public ::testing::WithParamInterface<ChangeCase> {};

TEST_P(UiLayoutSkipChanges, EachKindOfChangeIsLaidOutAsFromScratch) {
  const auto before = Placement();
  const uint64_t passes = UI::layoutCounts().passes;
  GetParam().change(*this);
  Frame();
  EXPECT_GT(UI::layoutCounts().passes, passes) << "the change was not laid out";
  const auto afterChange = Placement();
  EXPECT_NE(FirstDifference(afterChange, before), "") << "the change moved nothing: a weak case";
  EXPECT_EQ(FirstDifference(afterChange, PlacementFromScratch()), "") << "left stale by the skip";
  // Settled again: the next frames cost no layout.
  Frame();
  const uint64_t settled = UI::layoutCounts().passes;
  Frame();
  EXPECT_EQ(UI::layoutCounts().passes, settled);
}

INSTANTIATE_TEST_SUITE_P(
    Inputs, UiLayoutSkipChanges,
    ::testing::Values(
        ChangeCase{"a child's size", [](UiLayoutSkip& t) { RectTransform::Of(t.a)->set_sizeDelta({200, 120}); }},
        ChangeCase{"a child's size by axis",
                   [](UiLayoutSkip& t) { RectTransform::Of(t.a)->SetSizeWithCurrentAnchors(1, 90); }},
        ChangeCase{"the group's spacing written in place", [](UiLayoutSkip& t) { t.group->spacing = 35; }},
        ChangeCase{"the group's padding written in place", [](UiLayoutSkip& t) { t.group->padding.top = 25; }},
        ChangeCase{"a layout element's height written in place",
                   [](UiLayoutSkip& t) { t.element->preferredHeight = 150; }},
        ChangeCase{"a child taken out of layout", [](UiLayoutSkip& t) {
                     t.a->AddComponent<LayoutElement>()->ignoreLayout = true;
                   }},
        ChangeCase{"a layout element switched on",
                   [](UiLayoutSkip& t) {
                     auto* e = t.a->AddComponent<LayoutElement>();
                     e->preferredHeight = 100;
                     e->set_enabled(false);
                     UiLayoutSkip::Frame();
                     e->set_enabled(true);
                   }},
        ChangeCase{"the fitter's mode written in place",
                   [](UiLayoutSkip& t) {
                     t.fitter->verticalFit = ContentSizeFitter::FitMode::MinSize;
                   }},
        ChangeCase{"a child switched off", [](UiLayoutSkip& t) { t.a->SetActive(false); }},
        ChangeCase{"the children re-ordered", [](UiLayoutSkip& t) { t.c->transform()->SetAsFirstSibling(); }},
        ChangeCase{"a child added",
                   [](UiLayoutSkip& t) {
                     UiBuilder::MakePanel(t.list, "D", UiRect::Centered({200, 30}), Color::white());
                   }},
        ChangeCase{"a child destroyed", [](UiLayoutSkip& t) { Object::DestroyImmediate(t.a); }},
        ChangeCase{"a child moved to another parent",
                   [](UiLayoutSkip& t) { t.a->transform()->SetParent(t.canvas->transform(), false); }},
        ChangeCase{"a text that wraps onto more lines",
                   [](UiLayoutSkip& t) {
                     t.b->GetComponent<Text>()->set_text("A much longer line that cannot fit in two hundred units");
                   }},
        ChangeCase{"a text's font size", [](UiLayoutSkip& t) { t.b->GetComponent<Text>()->set_fontSize(60); }},
        ChangeCase{"the window size", [](UiLayoutSkip&) { UI::SetScreenSize(1280, 720); }},
        ChangeCase{"the canvas's match",
                   [](UiLayoutSkip& t) {
                     UI::SetScreenSize(1920, 800);
                     UiLayoutSkip::Frame();
                     t.canvas->set_matchWidthOrHeight(0.0f);
                   }},
        ChangeCase{"the canvas's reference size",
                   [](UiLayoutSkip& t) { t.canvas->set_referenceResolution({1280, 720}); }},
        ChangeCase{"a hand-written local position",
                   [](UiLayoutSkip& t) { t.list->transform()->SetLocalPosition({-500, 300, 0}); }},
        ChangeCase{"a sprite with a size of its own under a fitter",
                   [](UiLayoutSkip& t) {
                     auto* img = t.a->GetComponent<Image>();
                     auto* fit = t.a->AddComponent<ContentSizeFitter>();
                     fit->horizontalFit = ContentSizeFitter::FitMode::PreferredSize;
                     UiLayoutSkip::Frame();
                     img->set_sprite(Sprite::Create(Texture::Create(64, 16), {0, 0, 64, 16}));
                   }}),
    [](const ::testing::TestParamInfo<ChangeCase>& info) {
      std::string n;
      for (const char* p = info.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST_F(UiLayoutSkip, TheCheckCatchesAChangeTheSkipMissed) {
  UI::SetLayoutCheck(UI::LayoutCheck::Report);
  LogCapture log;
  const uint64_t misses = UI::layoutCounts().checkMisses;
  Frame();
  EXPECT_EQ(UI::layoutCounts().checkMisses, misses) << "a still interface is no miss";

  RectTransform::Of(a)->set_sizeDelta({200, 120});
  UI::SettleLayoutForTests();  // as if the change had not been marked
  Frame();
  EXPECT_EQ(UI::layoutCounts().checkMisses, misses + 1);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "Canvas/List")) << "the message names the stale rect";
  // The check lays the canvas out, so the list follows the change all the same.
  EXPECT_EQ(FirstDifference(Placement(), PlacementFromScratch()), "");
}

// The real screens: a sandbox left alone is not laid out frame after frame, and a new window size
// still reaches every canvas.
class PlayScreenLayoutSkip : public PlayScreenTest {};

TEST_F(PlayScreenLayoutSkip, TheIdleSandboxScreenCostsNoLayoutAndAResizeStillFitsIt) {
  const UI::LayoutCheck saved = UI::layoutCheck();
  UI::SetLayoutCheck(UI::LayoutCheck::Off);
  OpenPlayScreens(1280, 720);
  Frames(2);
  CanvasManager::Get()->StartGame();
  Frames(180);  // tweens and counters run out
  uint64_t passes = UI::layoutCounts().passes;
  Frames(60);
  EXPECT_EQ(UI::layoutCounts().passes, passes);

  Display::OnWindowResized(1024, 768);
  Frames(2);
  EXPECT_GT(UI::layoutCounts().passes, passes);
  Object* hud = World::Get().Find("GameUICanvas");
  ASSERT_NE(hud, nullptr);
  auto* canvas = hud->GetComponent<Canvas>();
  const Vector2 size = RectTransform::Of(hud)->size();
  EXPECT_NEAR(size.x * canvas->scaleFactor(), 1024.0f, 0.5f);
  EXPECT_NEAR(size.y * canvas->scaleFactor(), 768.0f, 0.5f);
  UI::SetLayoutCheck(saved);
}

}  // namespace
