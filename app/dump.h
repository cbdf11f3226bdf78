// --dump: the scene tree as JSON, for checking a run from outside the process.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace app {

// {"frame", "scene", "sceneIndex", "objects": [{"name", "tag", "layer", "activeSelf",
//  "activeInHierarchy", "position": [x, y, z], "components": [type names], "children": [...]}]}
nlohmann::json DumpWorld();
// Writes DumpWorld() to the file (atomically); false (logged) on failure.
bool WriteDump(const std::string& path);

}  // namespace app
