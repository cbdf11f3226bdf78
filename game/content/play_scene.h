// The play scene (scene 1, "Ingame"): its managers, the camera rig, the arena, the drag spring, the
// pools and their tables, and the keyboard stand-in (SandboxKeys) for the heads-up display.
#pragma once

// Registers scene 1 with the world.
void RegisterPlayScene();

namespace content {

inline constexpr int kPlaySceneIndex = 1;

// The layer collision matrix of the game.
void ApplyLayerMatrix();
// Adds the effect and test-object rows to the pool table (safe to call again).
void RegisterPlayContent();
// Builds the scene's objects into the world (what scene 1 runs when it loads).
void BuildPlayScene();

}  // namespace content
