// Small sandbox types nothing else depends on: TouchHandle (first-touch queries), InterfaceHandle,
// the empty scene components Mode, ObjectUpgrade and GameConst, and Mode2ObjectRegisterHelper,
// whose registration does nothing.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/input/input.h"
#include "engine/math/math.h"
#include "game/framework/mono_singleton.h"

class IMode2Object;

// Queries on the first touch only; all false while there is no touch.
class TouchHandle : public MonoSingleton<TouchHandle> {
 public:
  std::string TypeName() const override { return "TouchHandle"; }
  bool IsTouchBegan() const { return FirstPhaseIs(eng::TouchPhase::Began); }
  bool IsTouchMoved() const {
    return FirstPhaseIs(eng::TouchPhase::Moved) || FirstPhaseIs(eng::TouchPhase::Stationary);
  }
  bool IsTouchEnded() const { return FirstPhaseIs(eng::TouchPhase::Ended); }
  // The origin.
  eng::Vector2 TouchPosition() const { return eng::Vector2::zero(); }
  // Reads the first touch's phase and nothing more.
  void RaycastChecking() const {
    if (eng::Input::touchCount() > 0) (void)eng::Input::GetTouch(0).phase;
  }

 private:
  static bool FirstPhaseIs(eng::TouchPhase p) {
    return eng::Input::touchCount() > 0 && eng::Input::GetTouch(0).phase == p;
  }
};

class InterfaceHandle {};

class Mode : public eng::Component {
 public:
  std::string TypeName() const override { return "Mode"; }
};

class ObjectUpgrade : public eng::Component {
 public:
  std::string TypeName() const override { return "ObjectUpgrade"; }
};

class GameConst : public eng::Component {
 public:
  std::string TypeName() const override { return "GameConst"; }
};

class Mode2ObjectRegisterHelper {
 public:
  static void Register(IMode2Object*) {}
  static void Unregister(IMode2Object*) {}
};
