// The screens and shell parts that the sandbox, the characters and the items call although they are
// built above them (in game/ui or later). Each is implemented by one component of the play scene and
// found there with InScene<I>(); with none in the scene the call does nothing.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/world.h"
#include "engine/math/math.h"
#include "game/sandbox/enum_variable.h"

// The first enabled component on an active object of the loaded scenes that implements I. The last
// one found is asked first, so a caller that asks every frame walks the scene only when it changed.
template <class I>
I* InScene() {
  static eng::Ref<eng::Component> last;
  if (eng::Component* c = last.Get(); c && c->isActiveAndEnabled())
    if (I* i = dynamic_cast<I*>(c)) return i;
  I* found = eng::World::Get().FindObjectOfType<I>();
  last = dynamic_cast<eng::Component*>(found);
  return found;
}

// The screen switchboard (CanvasManager).
class ScreenSwitch {
 public:
  virtual ~ScreenSwitch() = default;
  // Shows the screen of this name ("Game", "CharacterControl", ...).
  virtual void SelectCanvas(const std::string& name) = 0;
  // The language and age prompts of the first start.
  virtual void ShowLanguagePrompt() = 0;
  virtual void ShowBornPrompt() = 0;
};

// The application shell, told once play has begun.
class PlayShell {
 public:
  virtual ~PlayShell() = default;
  virtual void SetIngame() = 0;
};

// The tutorial and its message toast.
class TutorialScreen {
 public:
  virtual ~TutorialScreen() = default;
  virtual void ShowTutorial(const std::string& text) = 0;
  virtual void CheckingTutoralPhase(const std::string& phase) = 0;
  virtual void ShowIngameTutorial() = 0;
};

// The titan-control screen's two sticks.
class ControlSticks {
 public:
  virtual ~ControlSticks() = default;
  virtual eng::Vector2 MovementStick() const = 0;
  virtual eng::Vector2 AttackStick() const = 0;
};

// The joint-tool chooser.
class ToolChoice {
 public:
  virtual ~ToolChoice() = default;
  // The tool chosen now (None: no tool).
  virtual ToolType ToolSelect() const = 0;
};
