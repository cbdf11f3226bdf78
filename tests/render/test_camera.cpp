/*
 * Checks how the orthographic camera maps between screen pixels and world units, how it follows
 * window size and viewport, and how the main camera is chosen. Each test starts from the fixture's
 * reset engine and builds its own cameras. Expected points follow from one rule: the size is half
 * the view's height in world units, and the width is that times the aspect.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "engine/core/log.h"
#include "render_fixture.h"

using namespace eng;
using render_test::RenderTest;

namespace {

using RenderCamera = RenderTest;

TEST_F(RenderCamera, ScreenAndWorldRoundTrip) {
  ASSERT_TRUE(Display::OpenHeadless(1280, 720));
  Camera* cam = MakeCamera(5.0f, {3, -2, -10});
  // Screen centre is the camera's xy; the top-right corner is size * aspect across, size up.
  EXPECT_EQ(cam->ScreenToWorldPoint({640, 360, 10}), Vector3(3, -2, 0));
  EXPECT_EQ(cam->ScreenToWorldPoint({1280, 720, 0}), Vector3(3 + 5 * 16.0f / 9.0f, 3, -10));
  EXPECT_EQ(cam->ScreenToWorldPoint({0, 0, 4}), Vector3(3 - 5 * 16.0f / 9.0f, -7, -6));
  // Some points lie far outside the view, as the mapping must not clamp to the screen.
  const Vector3 points[] = {{0, 0, 0}, {3, -2, 0}, {-7.5f, 12.25f, 0}, {100, -100, 5}, {3.001f, -1.999f, -3}};
  for (Vector3 p : points) {
    Vector3 s = cam->WorldToScreenPoint(p);
    EXPECT_NEAR(s.z, p.z + 10.0f, 1e-4f);
    Vector3 back = cam->ScreenToWorldPoint(s);
    EXPECT_NEAR(back.x, p.x, 1e-3f);
    EXPECT_NEAR(back.y, p.y, 1e-3f);
    EXPECT_NEAR(back.z, p.z, 1e-3f);
  }
  Ray r = cam->ScreenPointToRay({640, 360, 0});
  EXPECT_EQ(r.origin, Vector3(3, -2, -10));
  EXPECT_EQ(r.direction, Vector3::forward());
}

// Height stays at 5 units either side while width follows the aspect: 1 puts the right edge at x =
// 5, and 1440 / 720 = 2 puts it at 10.
TEST_F(RenderCamera, ResizeKeepsTheSizeAndWidensTheView) {
  ASSERT_TRUE(Display::OpenHeadless(1280, 720));
  Camera* cam = MakeCamera(5.0f);
  Display::OnWindowResized(720, 720);
  EXPECT_EQ(Display::width(), 720);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 5.0f);
  EXPECT_FLOAT_EQ(cam->aspect(), 1.0f);
  EXPECT_EQ(cam->ScreenToWorldPoint({720, 720, 10}), Vector3(5, 5, 0));
  Display::OnWindowResized(1440, 720);
  EXPECT_EQ(cam->ScreenToWorldPoint({1440, 720, 10}), Vector3(10, 5, 0));
  EXPECT_EQ(cam->pixelWidth(), 1440);
}

TEST_F(RenderCamera, ViewportMapsIntoItsPart) {
  Camera* cam = MakeCamera(5.0f);
  cam->set_rect({0.5f, 0, 0.5f, 1});
  // The right half of a 1280-pixel screen starts at 640, so its centre is at 640 + 320 = 960.
  EXPECT_EQ(cam->pixelWidth(), 640);
  EXPECT_EQ(cam->WorldToScreenPoint({0, 0, 0}), Vector3(960, 360, 10));
  cam->set_rect({-1, -1, 5, 5});  // cut to the screen
  EXPECT_EQ(cam->pixelWidth(), 1280);
}

// Walks one pair of cameras through disabling, deactivating and destroying. The tagged camera wins
// only while it is enabled and its object active; otherwise the plain one serves, and with neither
// the result is null.
TEST_F(RenderCamera, MainPrefersTheTaggedEnabledCamera) {
  EXPECT_EQ(Camera::main(), nullptr);
  Camera* plain = Object::Create("A")->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), plain);
  Camera* tagged = MakeCamera(5.0f);
  EXPECT_EQ(Camera::main(), tagged);
  tagged->set_enabled(false);
  EXPECT_EQ(Camera::main(), plain);
  tagged->set_enabled(true);
  tagged->gameObject()->SetActive(false);
  EXPECT_EQ(Camera::main(), plain);
  Object::DestroyImmediate(plain->gameObject());
  EXPECT_EQ(Camera::main(), nullptr);
  tagged->gameObject()->SetActive(true);
  EXPECT_EQ(Camera::main(), tagged);
}

TEST_F(RenderCamera, RefusesBadSizes) {
  Camera* cam = MakeCamera(5.0f);
  LogCapture log;
  // NaN needs its own case because every ordered comparison with it is false, so a plain "not
  // above zero" test would let it in.
  for (float bad : {0.0f, -1.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
    cam->set_orthographicSize(bad);
  EXPECT_FLOAT_EQ(cam->orthographicSize(), 5.0f);
  EXPECT_EQ(log.Count(LogLevel::Warning), 4);
}

}  // namespace
