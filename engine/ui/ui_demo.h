// A screen showing every interface widget, for the demo scene and for looking at the interface
// headless.
#pragma once

#include "engine/ui/canvas.h"

namespace eng {

// Builds the "UiDemo" canvas (sorting order 10) and returns it.
Canvas* BuildUiDemoCanvas();

}  // namespace eng
