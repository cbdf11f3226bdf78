// Shared test fixture for the framework and sandbox spine: a clean engine, scheduler, game state and
// stored settings for every test, and a frame driver at 60 frames a second.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/settings.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "game/game.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/framework/runtime_storage_data.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"

class SpineTest : public ::testing::Test {
 protected:
  static constexpr float kFrame = 1.0f / 60.0f;

  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }

  static void Reset() {
    eng::Engine::Get().ResetForTests();
    eng::Routines::ResetForTests();
    eng::Tweens::ResetForTests();
    eng::Time::SetTimeScale(1.0f);
    eng::Settings::ResetForTests();
    eng::Log::ResetForTests();  // LogOnce keys too: "logged once" is checked per test
    eng::Random::Seed(12345);
    game::ResetForTests();
  }

  // Runs n frames of 1/60 s of real time.
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) eng::Engine::Get().RunFrame(kFrame);
  }
  // Frames until the real clock has run `seconds` (rounded up to whole frames).
  static void RunSeconds(float seconds) { Frames(static_cast<int>(seconds * 60.0f + 0.5f)); }
};
