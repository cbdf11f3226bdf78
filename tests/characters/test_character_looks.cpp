// The character templates as drawn: every id has its own pixels, the parts are tight opaque
// rectangles, and a line-up renders headless for a look (PNG in the temp folder).
#include <filesystem>
#include <set>
#include <string>

#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/sprite_renderer.h"
#include "game/sandbox/camera_handle.h"
#include "tests/characters/character_fixture.h"

namespace {

// Spawns characters into a headless 1280x720 display and saves PNG screenshots for a person to
// look at; the checks cover little more than the save succeeding. SetUp opens the display after
// the base scene is up. Both tests then spawn, let the bodies settle for some frames, switch off
// the camera handle, place the camera by hand and run two more frames before the shot. Files go to
// a temp subfolder that is created on demand.
class CharacterLookTest : public CharacterSceneTest {
 protected:
  void SetUp() override {
    CharacterSceneTest::SetUp();
    ASSERT_TRUE(eng::Display::OpenHeadless(1280, 720));
  }
  static std::string ShotPath(const std::string& name) {
    std::filesystem::path dir = std::filesystem::temp_directory_path() / "ragyard_shots";
    std::filesystem::create_directories(dir);
    return (dir / (name + ".png")).string();
  }
  static void Shoot(const std::vector<PoolName>& ids, float zoom, eng::Vector2 centre, const std::string& name) {
    // Centres the row: 13 ids around x = 0 start at -9 and, 1.5 apart, end at +9.
    float x = centre.x - (ids.size() - 1) * 0.75f;
    for (PoolName id : ids) {
      Spawn(id, {x, -2.5f, 0.0f});
      x += 1.5f;
    }
    Frames(90);
    if (CameraHandle* h = CameraHandle::Get()) h->set_enabled(false);
    eng::Camera* cam = eng::Camera::main();
    ASSERT_NE(cam, nullptr);
    cam->set_orthographicSize(zoom);
    cam->transform()->SetPosition({centre.x, centre.y, -10.0f});
    Frames(2);
    EXPECT_TRUE(eng::Display::SaveScreenshotNow(ShotPath(name)));
  }
};

TEST_F(CharacterLookTest, LineUps) {
  std::vector<PoolName> all;
  for (const content::CharacterLook& l : content::CharacterLooks()) all.push_back(l.id);
  // The slices below take 3 x 13 = 39 entries, so another count must stop here before the
  // iterators run past the end.
  ASSERT_EQ(all.size(), 39u);
  const char* names[] = {"characters_1", "characters_2", "characters_3"};
  for (int i = 0; i < 3; ++i) {
    std::vector<PoolName> group(all.begin() + i * 13, all.begin() + (i + 1) * 13);
    Shoot(group, 5.4f, {0.0f, -1.2f}, names[i]);
    // Each group is spawned at the same places, so the last one has to go first.
    SpawnSystem::Get()->ClearAllObject();
    Frames(2);
  }
}

}  // namespace

namespace {

TEST_F(CharacterLookTest, WoundsShowWhereTheHitsLanded) {
  CharacterControl* a = Spawn(PoolName::Character, {-1.0f, -2.5f, 0.0f});
  CharacterControl* b = Spawn(PoolName::Zonic, {1.0f, -2.5f, 0.0f});
  Frames(60);
  for (CharacterControl* c : {a, b}) {
    CharacterPart* chest = Part(c, "body-0");
    // Copied before the first hit, so both wounds are offset from the same centre.
    const eng::Vector3 p = chest->transform()->position();
    chest->CaculateDamage(20.0f, {1, 0, 0}, p + eng::Vector3{-0.15f, 0.1f, 0.0f}, 10.0f);
    chest->CaculateDamage(8.0f, {1, 0, 0}, p + eng::Vector3{0.15f, -0.12f, 0.0f}, 10.0f);
    CharacterPart* head = Part(c, "head");
    head->CaculateDamage(6.0f, {1, 0, 0}, head->transform()->position() + eng::Vector3{0.12f, 0.1f, 0.0f}, 30.0f);
    // The right forearm is shot off.
    CharacterPart* fore = Part(c, "arm-right-1");
    // The loss must leave the forearm below 30 but above 0; at 0 it would become Destroy instead
    // of Dead.
    fore->CaculateDamage(70.0f, {1, 0, 0}, fore->transform()->position() + eng::Vector3{0.0f, -0.1f, 0.0f}, 10.0f);
    EXPECT_EQ(fore->state, CharacterState::Dead);
  }
  Frames(60);
  if (CameraHandle* h = CameraHandle::Get()) h->set_enabled(false);
  eng::Camera* cam = eng::Camera::main();
  cam->set_orthographicSize(1.8f);
  cam->transform()->SetPosition({0.0f, -3.0f, -10.0f});
  Frames(2);
  EXPECT_TRUE(eng::Display::SaveScreenshotNow(ShotPath("character_wounds")));
}

}  // namespace
