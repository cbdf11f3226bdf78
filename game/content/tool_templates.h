// The five joint tools as templates of the tool pool: a line between the tool's anchors painted as
// the tool (a rope, a wooden plank, a steel bar, a zig-zag spring, a bandage with red crosses) and
// the free end "sPoint" with its small body, collider and two joints of the tool's kind.
#pragma once

#include <vector>

#include "game/sandbox/tool_system.h"

namespace content {

// Physics layer of the tools' anchors (touchable, colliding with nothing).
inline constexpr int kToolLayer = 10;

// The templates in tool order, registered by path "Tool/<ToolType>" when missing.
std::vector<ToolSystem::ToolTemplate> ToolTemplates();

}  // namespace content
