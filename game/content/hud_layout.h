// The sandbox heads-up display's scene layout, built into the "GameUICanvas" screen object.
#pragma once

#include "engine/core/object.h"

namespace content {

// Builds every panel, button, tab and tile grid of the sandbox HUD under the screen object and
// wires its GameUICanvas component.
void BuildGameHud(eng::Object* gameUICanvas);

}  // namespace content
