/*
 * Draws small scenes on a headless display and compares pixels read back from it, and in one test
 * from a saved PNG, with values worked out by hand. The fixture's camera shows 16 pixels to the
 * unit and most sprites use 16 texels to the unit, so one texel lands on one pixel. Pixel rows
 * count upwards from the bottom. A test places its objects, runs a frame and only then reads,
 * because changes reach the picture when a frame is drawn.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

// A private copy of the PNG reader, to check the files the display writes.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include "engine/core/log.h"
#include "engine/render/light2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/polygon_renderer.h"
#include "render_fixture.h"

using namespace eng;
using render_test::RenderTest;

namespace {

// Colours through 8-bit channels: compare to the byte.
void ExpectPixel(Color got, Color want, const char* where) {
  SCOPED_TRACE(where);
  // Only the low 24 bits of the packed colours are compared. The message prints the channels as
  // floats, which helps when two values differ by a rounding step.
  EXPECT_EQ(got.ToRGBA32() & 0xffffff, want.ToRGBA32() & 0xffffff)
      << got.r << "," << got.g << "," << got.b << " vs " << want.r << "," << want.g << "," << want.b;
}

// Opens the display before making the camera. If opening fails, the fatal assertion in SetUp keeps
// the test body from running with a null `cam`.
class RenderDisplay : public RenderTest {
 protected:
  // 160 x 90 pixels, 16 to the unit, the origin at pixel (80, 45).
  void SetUp() override {
    RenderTest::SetUp();
    ASSERT_TRUE(Display::OpenHeadless(160, 90));
    // The size is half the height in units: 90 / 16 = 5.625 units, half of which is 90 / 32.
    cam = MakeCamera(90.0f / 32.0f);
    // Not black, so an area the camera cleared can be told from one outside its viewport.
    cam->backgroundColor = Color::FromBytes(10, 20, 30);
  }
  static void Frame() { Engine::Get().RunFrame(1.0f / 60.0f); }
  static std::string TempPng(const char* name) {
    return (std::filesystem::temp_directory_path() / (std::string("ragyard_render_") + name + ".png")).string();
  }
  Camera* cam = nullptr;
};

TEST_F(RenderDisplay, OverlappingSpritesAndALineReachThePng) {
  auto red = Solid(16, 16, Color::red()), blue = Solid(16, 16, Color::blue());
  auto* a = MakeSprite("Red", red, {0, 0, 0});    // pixels 72..87
  auto* b = MakeSprite("Blue", blue, {0.5f, 0, 0});  // pixels 80..95
  b->set_sortingOrder(1);
  Object* lineObj = Object::Create("Line");
  auto* line = lineObj->AddComponent<LineRenderer>();
  line->SetPositions({{-4, -2, 0}, {4, -2, 0}});  // row 13
  line->startWidth = line->endWidth = 0.25f;
  line->startColor = line->endColor = Color::green();

  const std::string png = TempPng("overlap");
  // Removes any file left by an earlier run, so the load below can only succeed on a newly written
  // one.
  std::remove(png.c_str());
  // The request only queues the picture. The next frame writes it and clears the pending flag.
  ASSERT_TRUE(Display::RequestScreenshot(png));
  Frame();
  EXPECT_FALSE(Display::screenshotPending());

  ExpectPixel(Display::ReadPixel(76, 45), Color::red(), "red only");
  ExpectPixel(Display::ReadPixel(84, 45), Color::blue(), "overlap: higher order on top");
  ExpectPixel(Display::ReadPixel(92, 45), Color::blue(), "blue only");
  ExpectPixel(Display::ReadPixel(20, 13), Color::green(), "line");
  ExpectPixel(Display::ReadPixel(5, 85), cam->backgroundColor, "background");
  // Reads outside the picture, at -1 or at 160 for a width of 160, return the clear colour.
  EXPECT_EQ(Display::ReadPixel(-1, 0), Color::clear());
  EXPECT_EQ(Display::ReadPixel(160, 0), Color::clear());

  // The file holds the same picture, top row first.
  int w = 0, h = 0, n = 0;
  // Asking for four channels makes every pixel four bytes whatever the file holds, which the
  // indexing in `at` relies on.
  unsigned char* img = stbi_load(png.c_str(), &w, &h, &n, 4);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(w, 160);
  EXPECT_EQ(h, 90);
  // Turns display rows into file rows: display row 45 is file row 90 - 1 - 45 = 44.
  auto at = [&](int x, int y) {
    const unsigned char* p = img + (static_cast<size_t>(h - 1 - y) * w + x) * 4;
    return Color::FromBytes(p[0], p[1], p[2], p[3]);
  };
  ExpectPixel(at(84, 45), Color::blue(), "png overlap");
  ExpectPixel(at(76, 45), Color::red(), "png red");
  ExpectPixel(at(20, 13), Color::green(), "png line");
  EXPECT_EQ(at(5, 85).a, 1.0f);
  stbi_image_free(img);
  std::remove(png.c_str());

  // Swapping the orders swaps who is on top.
  a->set_sortingOrder(2);
  Frame();
  ExpectPixel(Display::ReadPixel(84, 45), Color::red(), "overlap after swap");
}

TEST_F(RenderDisplay, PixelArtComesOutTexelForTexel) {
  // A 4 x 4 texture of distinct texels, one screen pixel each at 16 pixels per unit.
  auto tex = Texture::Create(4, 4);
  auto texel = [](int x, int y) { return Color::FromBytes(40 + 50 * x, 40 + 50 * y, 200); };
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) tex->SetPixel(x, y, texel(x, y));
  // With the pivot at the corner, turning or flipping swings the sprite across the origin instead
  // of turning it in place, so a wrong direction lands on different pixels.
  auto* s = MakeSprite("S", tex, {0, 0, 0}, {0, 0});  // covers pixels 80..83 x 45..48
  struct Case { const char* what; Vector3 euler; bool flipX; int sx, sy; };  // screen step per texel
  const Case cases[] = {
      {"upright", {0, 0, 0}, false, 1, 1},
      {"half turn about y", {0, 180, 0}, false, -1, 1},
      {"half turn about x", {180, 0, 0}, false, 1, -1},
      {"flipX", {0, 0, 0}, true, -1, 1},
  };
  // Rotation and flip are both set on each pass, so nothing carries over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    s->transform()->SetEulerAngles(c.euler);
    s->flipX = c.flipX;
    Frame();
    for (int y = 0; y < 4; ++y)
      for (int x = 0; x < 4; ++x) {
        // A mirrored axis starts one pixel before the origin and runs backwards: texel column 0
        // falls on pixel 79 and column 3 on 76.
        int px = c.sx > 0 ? 80 + x : 79 - x, py = c.sy > 0 ? 45 + y : 44 - y;
        ExpectPixel(Display::ReadPixel(px, py), texel(x, y), "texel");
      }
  }
  // A quarter turn keeps every texel too (columns become rows).
  s->flipX = false;
  // Texel (x, y) moves to (-y, x), so texel (3, 0) is found at pixel (79, 48).
  s->transform()->SetEulerAngles({0, 0, 90});
  Frame();
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) ExpectPixel(Display::ReadPixel(79 - y, 45 + x), texel(x, y), "quarter turn");
}

// A quad is drawn as two triangles. If both covered their shared edge, half-transparent pixels
// there would be blended twice and stand out as a line.
TEST_F(RenderDisplay, SeeThroughQuadsBlendOnceAcrossTheirDiagonal) {
  auto tex = Solid(16, 16, Color::white());
  auto* s = MakeSprite("S", tex, {0, 0, 0});
  s->color = Color(1, 1, 1, 0.5f);
  Frame();
  Color first = Display::ReadPixel(72, 37);
  for (int i = 0; i < 16; ++i) ExpectPixel(Display::ReadPixel(72 + i, 37 + i), first, "diagonal");
  // The reference pixel lies on the diagonal itself, so a diagonal that is wrong throughout would
  // pass the loop. Only this pixel, on neither diagonal, shows it up.
  ExpectPixel(Display::ReadPixel(80, 40), first, "off the diagonal");
}

TEST_F(RenderDisplay, ChangedTexturesUploadOncePerFrame) {
  auto tex = Solid(16, 16, Color::white());
  MakeSprite("A", tex, {0, 0, 0});
  MakeSprite("B", tex, {1, 0, 0});  // same texture twice in the frame
  Frame();
  // Counts are compared with this baseline, as the first frame may upload more than the one
  // texture made here.
  uint64_t base = Display::uploadCount();
  EXPECT_GE(base, 1u);
  Frame();
  EXPECT_EQ(Display::uploadCount(), base) << "an unchanged texture is not uploaded again";

  // The first 256 passes already turn every texel green. Eleven Apply calls in all must still cost
  // a single upload at the next frame.
  for (int i = 0; i < 1000; ++i) {
    tex->SetPixel(i % 16, (i / 16) % 16, Color(0, 1, 0, 1));
    if (i % 100 == 0) tex->Apply();
  }
  tex->Apply();
  Frame();
  EXPECT_EQ(Display::uploadCount(), base + 1);
  ExpectPixel(Display::ReadPixel(80, 45), Color::green(), "new pixels shown");

  // A texture dying after its upload frees its copy; the next frames carry on.
  {
    auto temp = Solid(8, 8, Color::red());
    auto* r = MakeSprite("Temp", temp, {-2, 0, 0});
    Frame();
    // Destroying the object at once drops the sprite's hold on the texture, so the texture goes
    // with `temp` at the end of the block, before the next frame.
    Object::DestroyImmediate(r->gameObject());
  }
  Frame();
  ExpectPixel(Display::ReadPixel(80 - 32, 45), cam->backgroundColor, "gone");
}

TEST_F(RenderDisplay, ViewportClipsTheWorldAndLightsAddUp) {
  // The world origin moves to the middle of the left half, pixel (40, 45).
  cam->set_rect({0, 0, 0.5f, 1});  // left half, 80 x 90, still 16 px per unit
  Object* o = Object::Create("Light");
  auto* light = o->AddComponent<Light2D>();
  light->color = Color::white();
  light->radius = 1.0f;
  light->intensity = 1.0f;
  Frame();
  Color centre = Display::ReadPixel(40, 45);
  // The radius of one unit is 16 pixels, so 20 pixels up is just beyond the light.
  Color rim = Display::ReadPixel(40, 45 + 20);
  EXPECT_GT(centre.r, cam->backgroundColor.r + 0.3f) << "the glow brightens what is under it";
  ExpectPixel(rim, cam->backgroundColor, "outside the radius");
  ExpectPixel(Display::ReadPixel(120, 45), Color::black(), "outside the viewport");
  light->set_enabled(false);
  Frame();
  ExpectPixel(Display::ReadPixel(40, 45), cam->backgroundColor, "disabled light");
}

TEST_F(RenderDisplay, PolygonsShowTheirSpritesPixels) {
  // Left half red, right half blue; a triangle cut from the right half shows blue only.
  auto tex = Texture::Create(32, 16);
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 32; ++x) tex->SetPixel(x, y, x < 16 ? Color::red() : Color::blue());
  auto sprite = Sprite::Create(tex, Rect{0, 0, 32, 16}, {0.5f, 0.5f}, 16.0f);
  Object* o = Object::Create("Piece");
  auto* poly = o->AddComponent<PolygonRenderer>();
  poly->sprite = sprite;
  // Corners are in units about the sprite's pivot. The 32 x 16 sprite spans x from -1 to 1 with
  // red below 0, so a triangle starting at x = 0.1 touches only blue.
  ASSERT_TRUE(poly->SetPolygon({{0.1f, -0.5f}, {1, -0.5f}, {1, 0.5f}}));
  Frame();
  ExpectPixel(Display::ReadPixel(80 + 14, 45 - 4), Color::blue(), "inside the piece");
  ExpectPixel(Display::ReadPixel(80 - 8, 45), cam->backgroundColor, "the rest of the sprite is not drawn");
}

// Each refusal must come back as false: an empty name, a folder that does not exist, and a display
// that has been closed. Reading a pixel after closing gives the clear colour.
TEST_F(RenderDisplay, ScreenshotsNeedADisplayAndAName) {
  LogCapture log;
  EXPECT_FALSE(Display::RequestScreenshot(""));
  EXPECT_FALSE(Display::SaveScreenshotNow(""));
  EXPECT_FALSE(Display::SaveScreenshotNow("/nonexistent-dir/x/y.png"));
  Display::Close();
  EXPECT_FALSE(Display::RequestScreenshot(TempPng("closed")));
  EXPECT_FALSE(Display::SaveScreenshotNow(TempPng("closed")));
  EXPECT_EQ(Display::ReadPixel(0, 0), Color::clear());
}

TEST_F(RenderDisplay, OverlaysDrawAfterTheWorldInOrder) {
  auto red = Solid(16, 16, Color::red());
  MakeSprite("Red", red, {0, 0, 0});
  std::vector<int> calls;
  // Registered first but with the higher number, so the test shows that the number, not the order
  // of registration, decides who draws last. The rectangles are in screen pixels: yellow covers 78
  // to 81, inside green's 70 to 89.
  int late = Renderer::AddOverlayDrawer(10, [&](DrawList& l, int w, int h) {
    calls.push_back(10);
    EXPECT_EQ(w, 160);
    EXPECT_EQ(h, 90);
    l.AddQuad(nullptr, Rect{78, 43, 4, 4}, Color::yellow());
  });
  Renderer::AddOverlayDrawer(-5, [&](DrawList& l, int, int) {
    calls.push_back(-5);
    l.AddQuad(nullptr, Rect{70, 40, 20, 10}, Color::green());
  });
  Frame();
  EXPECT_EQ(calls, (std::vector<int>{-5, 10}));
  ExpectPixel(Display::ReadPixel(80, 45), Color::yellow(), "last overlay on top");
  ExpectPixel(Display::ReadPixel(72, 45), Color::green(), "first overlay over the world");
  Renderer::RemoveOverlayDrawer(late);
  // Emptied so that the list holds only the second frame's calls, where the removed drawer must be
  // absent.
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<int>{-5}));
}

}  // namespace
