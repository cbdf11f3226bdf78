// The play scene (scene 1, "Ingame"): its managers (listed by PlaySceneManagers), the camera rig,
// the arena, the drag spring, the pools and their tables, and the keyboard stand-in (SandboxKeys)
// for the heads-up display.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"

// Registers scene 1 with the world.
void RegisterPlayScene();

namespace content {

inline constexpr int kPlaySceneIndex = 1;

// The layer collision matrix of the game.
void ApplyLayerMatrix();
// Adds the effect and test-object rows to the pool table (safe to call again).
void RegisterPlayContent();
// The play scene's managers, each with what builds it (its object and what belongs to it) and
// its live instance in the loaded scene (nullptr when absent).
struct PlaySceneManager {
  const char* name;
  void (*build)();
  eng::Component* (*live)();
};
const std::vector<PlaySceneManager>& PlaySceneManagers();

// Builds the scene's objects into the world (what scene 1 runs when it loads): the layer matrix,
// the content tables, then every manager of PlaySceneManagers in order.
void BuildPlayScene();

}  // namespace content
