// Shared set-up for the screen and popup tests: the sandbox scene, a CanvasManager with plain screen
// objects (each with a canvas group) and popups built on bare panels.
#pragma once

#include <string>
#include <vector>

#include "engine/ui/canvas.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/popup_canvas.h"
#include "game/ui/sandbox_hud.h"
#include "tests/sandbox/sandbox_scene.h"

class ScreensTest : public SandboxSceneTest {
 protected:

  // A screen object named name + "UICanvas" with its canvas group at this alpha.
  static eng::Object* MakeScreen(const std::string& name, bool active, float alpha = 1.0f) {
    eng::Object* o = eng::Object::Create(name + "UICanvas");
    eng::RectTransform::Of(o);
    o->AddComponent<eng::CanvasGroup>()->set_alpha(alpha);
    o->SetActive(active);
    return o;
  }
  static float Alpha(eng::Object* o) { return o->GetComponent<eng::CanvasGroup>()->alpha(); }

  // A popup answering to p, opening and closing with this animation, inactive.
  static PopupCanvas* MakePopup(Popup p, PopupAnimation anim) {
    eng::Object* o = eng::Object::Create("Popup" + eng::EnumName(p));
    eng::RectTransform::Of(o);
    eng::Object* panel = eng::Object::Create("Panel", o);
    auto* pc = o->AddComponent<PopupCanvas>();
    pc->popup = p;
    pc->popupAnimation = anim;
    pc->panel = eng::RectTransform::Of(panel);
    o->SetActive(false);
    return pc;
  }

  // The manager with screens Main, Game and Kill (only Main active) and no popups.
  CanvasManager* MakeManager() {
    eng::Object* o = eng::Object::Create("CanvasManager");
    cm = o->AddComponent<CanvasManager>();
    mainScreen = MakeScreen("Main", true);
    gameScreen = MakeScreen("Game", false, 0.0f);
    killScreen = MakeScreen("Kill", false, 0.0f);
    cm->Canvas = {eng::Ref<eng::Object>(mainScreen), eng::Ref<eng::Object>(gameScreen),
                  eng::Ref<eng::Object>(killScreen)};
    return cm;
  }

  CanvasManager* cm = nullptr;
  eng::Object* mainScreen = nullptr;
  eng::Object* gameScreen = nullptr;
  eng::Object* killScreen = nullptr;
};
