// Internal to engine/render: the renderer module's calls into the display back-end.
#pragma once

#include "engine/render/draw.h"

namespace eng::detail {
// Draws the list into the display's frame (not yet shown). False when no display is open.
bool DisplaySubmit(const DrawList& list);
// End of frame: the pending screenshot, then the frame is shown.
void DisplayEndFrame();
}  // namespace eng::detail
