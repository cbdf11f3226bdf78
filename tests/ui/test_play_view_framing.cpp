// The play view fits the window: at common and odd window shapes the camera frames the whole arena
// between the HUD's bars (floor, both walls and the ceiling on screen, none under the HUD), and the
// arena's art fills every view the camera can take while following something into a corner.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/world.h"
#include "engine/render/camera.h"
#include "engine/render/display.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/content/arena.h"
#include "game/content/item_catalogue.h"
#include "game/content/play_scene.h"
#include "game/sandbox/camera_handle.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/sandbox_hud.h"
#include "tests/ui/play_screen_fixture.h"

namespace {

using eng::Vector2;
using eng::Vector3;

class PlayViewFraming : public PlayScreenTest {
 protected:
  // The play scene in a w x h window, on the sandbox screen at the sandbox zoom.
  void Open(int w, int h) {
    OpenPlayScreens(w, h);
    Frames(2);
    CanvasManager::Get()->StartGame();
    // The sandbox zoom at once (the camera tweens to it), then a frame for the framing to follow.
    eng::Camera::main()->set_orthographicSize(CameraHandle::kGameZoom);
    Frames(2);
    width = w;
    height = h;
  }

  static eng::Object* FindShown(eng::Object* root, const std::string& name) {
    if (!root || !root->activeInHierarchy()) return nullptr;
    if (root->name() == name) return root;
    eng::Transform* t = root->transform();
    for (int i = 0; i < t->childCount(); ++i)
      if (eng::Object* hit = FindShown(t->GetChild(i)->gameObject(), name)) return hit;
    return nullptr;
  }

  // The window pixel of a world point, and whether any bar of the HUD covers it.
  static Vector2 ToScreen(Vector3 world) {
    const Vector3 s = eng::Camera::main()->WorldToScreenPoint(world);
    return {s.x, s.y};
  }
  static std::string Covering(Vector2 p) {
    eng::Object* hud = eng::World::Get().Find("GameUICanvas");
    // A bar's own rect, or any button of it (a button's frame may reach past the bar).
    for (const char* bar : {"MenuTop", "MenuBottom", "Counter"}) {
      eng::Object* o = FindShown(hud, bar);
      if (!o) continue;
      if (eng::RectTransform::Of(o)->ContainsScreenPoint(p)) return bar;
      for (int i = 0; i < o->transform()->childCount(); ++i) {
        eng::Object* part = o->transform()->GetChild(i)->gameObject();
        if (part->activeInHierarchy() && eng::RectTransform::Of(part)->ContainsScreenPoint(p))
          return std::string(bar) + "/" + part->name();
      }
    }
    return "";
  }

  int width = 0, height = 0;
};

struct Size {
  int w, h;
};
const Size kSizes[] = {{1280, 720}, {1024, 768}, {2560, 1080}, {720, 1280}};

TEST_F(PlayViewFraming, FloorWallsAndCeilingShowClearOfTheHud) {
  for (const Size& s : kSizes) {
    SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h));
    Open(s.w, s.h);
    ASSERT_NE(eng::World::Get().Find("GameUICanvas"), nullptr);
    ASSERT_TRUE(FindShown(eng::World::Get().Find("GameUICanvas"), "MenuBottom"));
    // Points on the inner faces a little way into the arena, and on the wall art just past them.
    const float x = content::kWallInnerX, top = content::kCeilingY, floor = content::kFloorTopY;
    const Vector3 points[] = {{-x + 0.1f, floor + 0.1f, 0}, {x - 0.1f, floor + 0.1f, 0}, {-x + 0.1f, top - 0.1f, 0},
                              {x - 0.1f, top - 0.1f, 0},    {0, floor + 0.1f, 0},       {0, top - 0.1f, 0},
                              {-x - 0.2f, 0, 0},            {x + 0.2f, 0, 0},           {0, floor - 0.2f, 0},
                              {0, top + 0.2f, 0}};
    for (const Vector3& w : points) {
      const Vector2 p = ToScreen(w);
      EXPECT_TRUE(p.x > 0 && p.y > 0 && p.x < s.w && p.y < s.h)
          << "world " << w.x << ", " << w.y << " is off the window at " << p.x << ", " << p.y;
      EXPECT_EQ(Covering(p), "") << "world " << w.x << ", " << w.y << " lies under the HUD";
    }
  }
}

TEST_F(PlayViewFraming, ArtFillsEveryViewWhileFollowingIntoACorner) {
  Open(1280, 720);
  eng::Camera* cam = eng::Camera::main();
  ASSERT_NE(cam, nullptr);
  std::vector<eng::Bounds> art;
  eng::Object* look = eng::World::Get().Find("Arena")->FindChild("Default");
  ASSERT_NE(look, nullptr);
  for (auto* r : look->GetComponentsInChildren<eng::SpriteRenderer>())
    if (r->gameObject()->activeInHierarchy()) art.push_back(r->bounds());
  const float x = content::kWallInnerX, top = content::kCeilingY, floor = content::kFloorTopY;
  const Vector2 follows[] = {{-x, floor}, {x, floor}, {-x, top}, {x, top}, {0, 0}};
  for (float zoom : {CameraHandle::kMainZoom, CameraHandle::kGameZoom}) {
    cam->set_orthographicSize(zoom);
    for (const Vector2& f : follows) {
      cam->transform()->SetPosition({f.x, f.y, -10.0f});
      const eng::Rect v = cam->WorldViewRect();
      for (int i = 0; i <= 8; ++i)
        for (int j = 0; j <= 4; ++j) {
          const Vector3 p{v.x + v.width * i / 8.0f, v.y + v.height * j / 4.0f, 0.0f};
          bool covered = false;
          for (const eng::Bounds& b : art) covered = covered || (b.Contains({p.x, p.y, b.center.z}));
          EXPECT_TRUE(covered) << "no art at " << p.x << ", " << p.y << " with the camera at " << f.x << ", " << f.y
                               << " zoom " << zoom;
        }
    }
  }
}

}  // namespace
