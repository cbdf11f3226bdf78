// The start scene (scene 0, "Loading"): the application shell (Manager, GameAds), the analytics
// link, the consent wrapper, the music player and the loading screen, which survives the switch to
// the play scene on top of everything.
#pragma once

#include "engine/core/object.h"

class LoadingCanvas;

// Registers scene 0 with the world.
void RegisterStartScene();

namespace content {

inline constexpr int kStartSceneIndex = 0;
// Above the screens, the popups and the toast.
inline constexpr int kLoadingOrder = 90;
// The start scene's loading estimate (seconds): the bar's first fill and the shortest loading.
inline constexpr float kLoadingSeconds = 3.0f;

// The loading screen: backdrop, title and bar, kept across scene loads.
LoadingCanvas* BuildLoadingCanvas();
// What scene 0 runs when it loads.
void BuildStartScene();

}  // namespace content
