#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/core/engine.h"
#include "engine/render/display.h"
#include "engine/render/renderer.h"
#include "engine/ui/ui_demo.h"
#include "tests/ui/ui_test_util.h"

using namespace eng;

namespace {

class UiDemoScreen : public uitest::UiTest, public ::testing::WithParamInterface<Vector2Int> {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    Display::Close();
    Renderer::ResetForTests();
  }
  void TearDown() override {
    Display::Close();
    Renderer::ResetForTests();
    uitest::UiTest::TearDown();
  }
};

// Draws the demo screen offscreen and keeps the PNG in the temp folder for a look.
TEST_P(UiDemoScreen, DrawsEveryWidgetHeadless) {
  const Vector2Int size = GetParam();
  ASSERT_TRUE(Display::OpenHeadless(size.x, size.y));
  UI::Install();
  Canvas* demo = BuildUiDemoCanvas();
  Engine::Get().RunFrame(1.0f / 60.0f);
  Engine::Get().RunFrame(1.0f / 60.0f);

  const std::string png = (std::filesystem::temp_directory_path() /
                           ("ragyard_ui_demo_" + std::to_string(size.x) + "x" + std::to_string(size.y) + ".png"))
                              .string();
  ASSERT_TRUE(Display::SaveScreenshotNow(png));
  EXPECT_TRUE(std::filesystem::exists(png));

  // The OK button's colour sits at its centre, the backdrop between widgets.
  Object* ok = demo->gameObject()->FindDeep("ButtonOk");
  ASSERT_NE(ok, nullptr);
  Rect okRect = RectTransform::Of(ok)->WorldBounds();
  Color okPixel = Display::ReadPixel(static_cast<int>(okRect.x + 4), static_cast<int>(okRect.y + 4));
  EXPECT_NEAR(okPixel.b, 0.85f, 0.02f);
  EXPECT_NEAR(okPixel.r, 0.25f, 0.02f);
  Color back = Display::ReadPixel(5, size.y / 2);
  EXPECT_NEAR(back.r, 0.08f, 0.02f);

  // A tap on it (straight to the dispatch) updates the counter text.
  Tap(okRect.center());
  Text* clicks = demo->gameObject()->FindDeep("Clicks")->GetComponent<Text>();
  EXPECT_EQ(clicks->text(), "clicks: 1");
}

INSTANTIATE_TEST_SUITE_P(UiSizes, UiDemoScreen, ::testing::Values(Vector2Int{1280, 720}, Vector2Int{1024, 768}));

}  // namespace
