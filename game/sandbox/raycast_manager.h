// RaycastManager: the play scene's only reader of touch input. Each frame it turns the first touch
// into the hub's touch events (a new touch is tested with a 2D ray under the finger and the hit
// announced before the screen point), and while the game is paused it reads the primary pointer
// and raises the three pause-time events instead, which move objects directly. A tap on an object
// interrupts the spawn and tool modes. It owns only the state of the touch in progress.
#pragma once

#include <string>

#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "game/sandbox/enum_variable.h"
#include "engine/core/object.h"

class RaycastManager : public eng::Component {
 public:
  enum class RaycastState { None = 0, Running = 1 };

  // Length of the ray under the finger.
  static constexpr float kRayDistance = 1000.0f;

  std::string TypeName() const override { return "RaycastManager"; }

  RaycastState state = RaycastState::None;
  int IngoreLayer = 0;  // bit n set: the touch ray skips layer n

  void Update() override;

  // The collider under a screen point (the first hit of the camera ray), skipping IngoreLayer.
  eng::RaycastHit2D Cast2D(eng::Vector2 screenPoint) const;

 private:
  enum class Reading { Touch, Pause };
  void TouchReading();
  void PauseReading();
  // Ends the touch in progress with its normal end event at its last known position.
  void EndRunning();
  void Begin(Reading reading, eng::Vector2 position);

  Reading reading_ = Reading::Touch;  // which reading the running touch began in
  eng::Vector2 lastPosition_;         // last known position of the running touch
};
