// The small visual helpers: the spin, the flickering light and the damaged patch.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/render/sprite.h"
#include "game/framework/visual_helpers.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Color;

// Drives three visual components through the SpineTest fixture and reads what they did back from
// the transform, the light and the sprite's texture. Each test creates its own object and sets the
// component's fields before the first frame or call that depends on them. The spin and the flicker
// advance as frames run, while the patch works directly on pixels as soon as it is called and
// needs no frame.
class VisualHelpersTest : public SpineTest {};

// Wraps the angle into -180..180, so a turn reported as 315 reads as -45 and can be compared
// directly with the signed expectation.
float ZOf(const eng::Object* o) { return std::remainder(o->transform()->eulerAngles().z, 360.0f); }

TEST_F(VisualHelpersTest, SpinWaitsForInitThenTurnsNinetyDegreesASecond) {
  eng::Object* o = eng::Object::Create("spinner");
  o->transform()->SetRotation(eng::Quaternion::Euler(0, 0, 30));
  auto* spin = o->AddComponent<SmartRotation>();
  RunSeconds(0.5f);
  EXPECT_NEAR(ZOf(o), 30.0f, 1e-3f) << "still until started";
  spin->Init();
  EXPECT_NEAR(ZOf(o), 0.0f, 1e-3f) << "Init starts from no rotation";
  RunSeconds(0.5f);
  EXPECT_NEAR(ZOf(o), -45.0f, 1.0f) << "-45 x 2 degrees a second about z";
  spin->Stop();
  RunSeconds(0.5f);
  EXPECT_NEAR(ZOf(o), -45.0f, 1.0f);
}

TEST_F(VisualHelpersTest, FlickerChangesEveryDelayOfGameTimeAndStandsStillWhilePaused) {
  eng::Object* o = eng::Object::Create("glow");
  auto* light = o->AddComponent<eng::Light2D>();
  auto* flicker = o->AddComponent<FlameThrowerLightController>();
  flicker->lightSource = light;
  // Equal limits make the delay fixed, which is what lets the number of changes be bounded below.
  flicker->minDelay = flicker->maxDelay = 0.1f;
  flicker->minIntensity = 0.2f;
  flicker->maxIntensity = 0.9f;
  flicker->firstColor = Color(1, 0, 0);
  flicker->secondColor = Color(0, 0, 1);
  int changes = 0;
  // Lies outside 0.2..0.9, so the first frame's intensity counts as a change.
  float last = -1.0f;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    if (light->intensity != last) ++changes;
    last = light->intensity;
    EXPECT_GE(light->intensity, 0.2f);
    EXPECT_LE(light->intensity, 0.9f);
    // Green is zero in both end colours, so a blend of the two must keep it at zero.
    EXPECT_NEAR(light->color.g, 0.0f, 1e-5f) << "between the two colours";
  }
  EXPECT_GE(changes, 8);  // one second, a change every 0.1 s rounded to frames
  EXPECT_LE(changes, 11);
  eng::Time::SetTimeScale(0.0f);
  float paused = light->intensity;
  Frames(30);
  EXPECT_EQ(light->intensity, paused);
  eng::Time::SetTimeScale(1.0f);
}

TEST_F(VisualHelpersTest, DamagedPatchesPaintOverOnlyUntouchedPixels) {
  auto tex = eng::Texture::Create(60, 60);
  tex->Fill(Color(0.2f, 0.8f, 0.2f, 1.0f));
  eng::Object* o = eng::Object::Create("wall");
  auto* r = o->AddComponent<eng::SpriteRenderer>();
  r->sprite = eng::Sprite::Create(tex);
  auto* patch = o->AddComponent<SquareHandle>();
  patch->rateDamageArea = 5;
  patch->rateAffectedArea = 10;
  patch->Initialized();
  ASSERT_TRUE(patch->_tex);
  EXPECT_NE(r->sprite->texture(), tex) << "a working copy is shown";
  patch->DamagedAreaAt(10, 10);
  const eng::Texture& t = *r->sprite->texture();
  EXPECT_FLOAT_EQ(t.GetPixel(10, 10).a, 0.0f) << "the core is see-through";
  // Seven pixels from the centre: past the core's 5 but within the affected 10.
  EXPECT_FLOAT_EQ(t.GetPixel(17, 10).a, 0.3f) << "faded around it";
  EXPECT_FLOAT_EQ(t.GetPixel(30, 30).a, 1.0f) << "untouched beyond";
  // A second patch overlapping the first keeps what the first painted.
  patch->DamagedAreaAt(20, 10);
  const eng::Texture& u = *r->sprite->texture();
  // This pixel is 3 from the new centre at x 20, so on a fresh copy it would be cleared to 0.
  EXPECT_FLOAT_EQ(u.GetPixel(17, 10).a, 0.3f) << "already faded: kept, though inside the new core";
  EXPECT_FLOAT_EQ(u.GetPixel(22, 10).a, 0.0f);
  EXPECT_FLOAT_EQ(u.GetPixel(28, 10).a, 0.3f);
  EXPECT_FLOAT_EQ(tex->GetPixel(10, 10).a, 1.0f) << "the original sprite's pixels are left alone";
  // Initialized again starts a clean copy.
  patch->Initialized();
  // Had the second call copied the painted texture instead, this pixel would still be 0.
  EXPECT_FLOAT_EQ(r->sprite->texture()->GetPixel(10, 10).a, 1.0f);
}

}  // namespace
