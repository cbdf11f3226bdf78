// A small scene the program shows while the game has none of its own: sky, ground, a few painted
// sprites, lines, something turning and markers under the fingers, so the window, the drawing and
// the input can be checked by eye and by screenshot.
#pragma once

#include "engine/core/object.h"

namespace app {

// Builds the demo objects at the scene root (the camera "Main Camera" included).
void BuildDemoScene();

// Turns its object about the view axis at a steady rate (game time).
class Spinner : public eng::Component {
 public:
  explicit Spinner(float degreesPerSecond = 45.0f) : speed_(degreesPerSecond) {}
  std::string TypeName() const override { return "Spinner"; }
  void Update() override;

 private:
  float speed_;
};

// Moves its object up and down on a sine wave around where it started.
class Bobber : public eng::Component {
 public:
  Bobber(float amplitude, float period) : amplitude_(amplitude), period_(period) {}
  std::string TypeName() const override { return "Bobber"; }
  void Start() override;
  void Update() override;

 private:
  float amplitude_, period_;
  eng::Vector3 origin_;
};

// Keeps one marker child per finger (up to four) on the touches, hidden when no finger is down.
class TouchMarkers : public eng::Component {
 public:
  std::string TypeName() const override { return "TouchMarkers"; }
  void Start() override;
  void LateUpdate() override;

 private:
  std::vector<eng::Ref<eng::Object>> markers_;
};

}  // namespace app
