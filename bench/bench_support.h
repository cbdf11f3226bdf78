// What the game benchmarks share: a clean engine and game state before each scene is built.
#pragma once

#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "game/game.h"

namespace bench {

// Engine clocks, routines, tweens, physics, input and the whole game state back to a fresh start,
// with the random generator at seed 1 so every run builds the same scene.
inline void ResetGameWorld() {
  eng::Engine::Get().ResetForTests();
  eng::Routines::ResetForTests();
  eng::Tweens::ResetForTests();
  eng::PhysicsWorld::ResetForTests();
  eng::Input::ResetForTests();
  game::ResetForTests();
  eng::Random::Seed(1);
}

}  // namespace bench
