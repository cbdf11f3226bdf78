// The advertising kit in the start scene: the front with its loading gate on one object that
// survives scene loads, the ad-unit table, and the first-open screen bound to the shell.
#pragma once

namespace content {

inline constexpr int kAdLoadingOrder = 31500;  // above the game and banners, below a full-screen ad

// Whether stand-in advertisements are shown (a window shows them; a headless run only when asked).
// When not, the front runs in creative mode: every show succeeds at once and shows nothing.
void SetAdsShown(bool shown);

// Builds the front (once per run) and the first-open screen (once per start scene).
void BuildAdsKit();

}  // namespace content
