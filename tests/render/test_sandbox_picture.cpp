// The sandbox frame as a player sees it (characters, a firing MiniGun, its Actions panel open, the
// arena backdrop and the HUD) against a stored picture at 640x360: drawing may get faster, the
// picture must stay the same. Run with RAGYARD_WRITE_REFERENCE=1 to store a new picture after a
// change that is meant to alter the look.
#include <gtest/gtest.h>

// A private copy of the PNG reader.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#include <stb_image.h>
#pragma GCC diagnostic pop

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/display.h"
#include "engine/ui/ui_system.h"
#include "game/content/item_catalogue.h"
#include "game/content/play_scene.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/sandbox_hud.h"
#include "tests/render/sandbox_frame_scene.h"
#include "tests/sandbox/sandbox_fixture.h"
#include "tests/ui/play_screen_fixture.h"

namespace {

const char* kReference = RAGYARD_SOURCE_DIR "/tests/data/sandbox_frame_640x360.png";

class SandboxPicture : public PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    OpenPlayScreens(640, 360);
  }
};

TEST_F(SandboxPicture, BusyFrameMatchesTheStoredPicture) {
  sandbox_frame::Scene scene;
  ASSERT_TRUE(scene.Build(10)) << scene.error();
  const std::string shot = (std::filesystem::temp_directory_path() / "ragyard_sandbox_frame.png").string();
  ASSERT_TRUE(eng::Display::SaveScreenshotNow(shot));
  if (const char* w = std::getenv("RAGYARD_WRITE_REFERENCE"); w && *w == '1') {
    std::filesystem::create_directories(std::filesystem::path(kReference).parent_path());
    std::filesystem::copy_file(shot, kReference, std::filesystem::copy_options::overwrite_existing);
    GTEST_SKIP() << "reference written: " << kReference;
  }

  int rw = 0, rh = 0, rn = 0, sw = 0, sh = 0, sn = 0;
  stbi_uc* ref = stbi_load(kReference, &rw, &rh, &rn, 4);
  stbi_uc* got = stbi_load(shot.c_str(), &sw, &sh, &sn, 4);
  ASSERT_NE(ref, nullptr) << "no reference picture " << kReference;
  ASSERT_NE(got, nullptr);
  ASSERT_EQ(rw, sw);
  ASSERT_EQ(rh, sh);
  // Each channel within a few steps (rounding), and only a sliver of pixels off by more.
  const size_t n = static_cast<size_t>(rw) * rh;
  size_t off = 0;
  int worst = 0;
  for (size_t i = 0; i < n; ++i) {
    int d = 0;
    for (int c = 0; c < 3; ++c) d = std::max(d, std::abs(int(ref[4 * i + c]) - int(got[4 * i + c])));
    worst = std::max(worst, d);
    if (d > 3) ++off;
  }
  stbi_image_free(ref);
  stbi_image_free(got);
  EXPECT_LE(off, n / 1000) << off << " pixels differ by more than 3 (worst " << worst << "); this frame: " << shot;
}

}  // namespace
