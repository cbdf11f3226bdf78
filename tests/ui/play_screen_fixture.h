// The play scene on its real screens in a headless window, for tests that drive or draw the game as
// a player sees it.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/world.h"
#include "engine/render/display.h"
#include "engine/ui/ui_system.h"
#include "game/content/item_catalogue.h"
#include "game/content/play_scene.h"
#include "tests/sandbox/sandbox_fixture.h"

class PlayScreenTest : public SandboxTest {
 protected:
  // Opens a w x h headless window with the interface installed and loads the play scene into it.
  void OpenPlayScreens(int w, int h) {
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
    ASSERT_TRUE(eng::Display::OpenHeadless(w, h));
    eng::InputModule::SetWindowSize(w, h);
    eng::UI::SetScreenSize(w, h);
    eng::UI::Install();
    RegisterPlayScene();
    eng::World::Get().LoadSceneImmediate(content::kPlaySceneIndex);
  }
  void TearDown() override {
    SandboxTest::TearDown();
    eng::UI::ResetForTests();
    content::ResetItemCatalogueForTests();
  }
};
