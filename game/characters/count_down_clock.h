// CountDownClock: the stun clock shown over a stunned character. One hand rests at a random angle,
// the other turns once round in 3 s of game time (it stops while paused); then the clock runs the
// callback it was given and goes back to its pool. It owns only its count.
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"

class CountDownClock : public eng::Component {
 public:
  static constexpr float kSeconds = 3.0f;

  std::string TypeName() const override { return "CountDownClock"; }

  eng::Ref<eng::Object> clockWiseFixedPos;   // the resting hand (scene data)
  eng::Ref<eng::Object> clockWiseActivity;   // the turning hand (scene data)

  // Starts the clock; the callback runs when it ends.
  void Init(std::function<void()> callback);

 private:
  eng::Routine Count(std::function<void()> callback);
  eng::RoutineHandle count_;
};
