// Shared set-up for the interface tests: a clean world, a known window size, and helpers that
// feed touches straight to the pointer dispatch.
#pragma once

#include <gtest/gtest.h>

#include <vector>

#include "engine/core/engine.h"
#include "engine/core/world.h"
#include "engine/input/input.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"

namespace uitest {

class UiTest : public ::testing::Test {
 protected:
  void SetUp() override {
    eng::Engine::Get().ResetForTests();
    eng::UI::ResetForTests();
    eng::UI::SetScreenSize(1920, 1080);
  }
  void TearDown() override {
    eng::Engine::Get().ResetForTests();
    eng::UI::ResetForTests();
  }

  // One frame with a single touch in this phase.
  static void Touch(int id, eng::TouchPhase phase, eng::Vector2 pos) {
    eng::UI::ProcessPointers({eng::Touch{id, phase, pos, {}}});
  }
  static void Frame(const std::vector<eng::Touch>& touches) { eng::UI::ProcessPointers(touches); }
  // Down, then up on the next frame, at the same place.
  static void Tap(eng::Vector2 pos, int id = 0) {
    Touch(id, eng::TouchPhase::Began, pos);
    Touch(id, eng::TouchPhase::Ended, pos);
  }
  static eng::Vector2 Centre(eng::Component* c) {
    return eng::RectTransform::Of(c->gameObject())->WorldBounds().center();
  }
};

}  // namespace uitest
