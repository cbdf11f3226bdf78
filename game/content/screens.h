// The play scene's screens at the 1920x1080 reference: one canvas object per screen, each with a
// canvas group, named as CanvasManager switches them, with their panels, buttons and marks.
#pragma once

#include "engine/core/object.h"

class CanvasManager;

namespace content {

// Canvas draw orders: the screens under the popups, the popups under the toast.
inline constexpr int kScreenOrder = 10;
inline constexpr int kPopupOrder = 50;

eng::Object* BuildMainUICanvas();
// The sandbox HUD screen; its children come from BuildGameHud.
eng::Object* BuildGameUICanvas();
eng::Object* BuildKillUICanvas();
eng::Object* BuildCharacterControlUICanvas();
eng::Object* BuildQCoinUICanvas();

// Every screen and the CanvasManager that switches them; returns the manager.
CanvasManager* BuildScreens();

}  // namespace content
