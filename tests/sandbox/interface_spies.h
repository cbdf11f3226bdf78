// Stand-ins for the screens the sandbox, the characters and the HUD reach through their
// interfaces, recording what they are told. Put one in the scene to be found.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/sandbox/screen_interfaces.h"

// The joint-tool chooser, answering with the tool a test sets.
class ToolChoiceSpy : public eng::Component, public ToolChoice {
 public:
  ToolType chosen = ToolType::None;
  ToolType ToolSelect() const override { return chosen; }
};

// The tutorial: its toasts, phases and in-game starts.
class TutorialSpy : public eng::Component, public TutorialScreen {
 public:
  std::vector<std::string> toasts, phases;
  int ingameStarts = 0;
  void ShowTutorial(const std::string& text) override { toasts.push_back(text); }
  void CheckingTutoralPhase(const std::string& phase) override { phases.push_back(phase); }
  void ShowIngameTutorial() override { ++ingameStarts; }
};
