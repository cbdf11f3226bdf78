// The play scene's popups at the 1920x1080 reference, the message toast above them and the
// auto-attack range marker in the arena.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/object.h"
#include "engine/render/sprite.h"

class CanvasManager;

namespace content {

inline constexpr int kToastOrder = 60;

// Every popup, closed, handed to the manager in Popup order, and the range marker the
// auto-attack popup shows.
void BuildPopups(CanvasManager* cm);
// The toast line and the (hidden) hand pointer, with their TutorialCanvas.
eng::Object* BuildTutorialCanvas();
// The range frame the auto-attack popup shows, handed to the GameManager.
eng::Object* BuildRangeMarker();

}  // namespace content
