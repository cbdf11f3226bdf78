// The power cursors of the play scene (one per power type, with their records), the pooled bolt,
// laser beam and teleport flash, the scene's slicer and what happens to a material the laser cuts.
#pragma once

#include "engine/core/object.h"
#include "engine/math/math.h"
#include "engine/render/sprite_slicer.h"

namespace content {

// Builds PowerSysterm with its hidden cursors and the SliceHandle into the loaded scene.
void BuildPowers();

// A cut material: it breaks, its halves fall and fade after 3 s, and 1 s later it goes back to its
// pool. Cut pieces are cut again the same way.
void OnMaterialSliced(const eng::SliceResult& result);

// Fades a cut piece away after its time and destroys it.
class SliceDebris : public eng::Component {
 public:
  static constexpr float kLifeSeconds = 3.0f;
  static constexpr float kShrinkSeconds = 1.0f;
  std::string TypeName() const override { return "SliceDebris"; }
  float age = 0.0f;
  void Update() override;
};

// The small motions that bring a cursor's pictures to life: a turn, a beat of the scale, a flicker,
// or streaks that keep blowing past.
class CursorMotion : public eng::Component {
 public:
  enum class Kind { Spin, Pulse, Flicker, Streaks, Waves };
  std::string TypeName() const override { return "CursorMotion"; }
  Kind kind = Kind::Spin;
  float speed = 90.0f;     // degrees a second, beats a second, or units a second
  float amount = 0.1f;     // how far the scale beats
  float span = 1.0f;       // how far streaks travel before they start again
  void Update() override;

 private:
  float t_ = 0.0f;
  eng::Vector3 base_;  // the picture's own scale, which the beats scale
  bool hasBase_ = false;
};

// The bolt's jagged line from the top of the view down to where it strikes, redrawn as it flickers.
class BoltLook : public eng::Component {
 public:
  std::string TypeName() const override { return "BoltLook"; }
  void OnEnable() override;
  void Update() override;

 private:
  void Jag();
  float t_ = 0.0f;
  float nextJag_ = 0.0f;
};

// Fades every sprite under the object out over its life.
class FadeAway : public eng::Component {
 public:
  std::string TypeName() const override { return "FadeAway"; }
  float seconds = 1.0f;
  void OnEnable() override { t_ = 0.0f; }
  void Update() override;

 private:
  float t_ = 0.0f;
};

}  // namespace content
