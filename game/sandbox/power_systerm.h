// Powers. PowerSysterm keeps the chosen power and its cursor, shows and moves the cursor inside the
// arena while a finger drives it in the Power play state, and has the cursor broadcast its record to
// every live object (each object applies the power every physics step until the all-zero record is
// broadcast when the finger lifts). It owns the touch in progress; the cursors are scene objects.
//
// PowerCore is the cursor base; fire hides late, lightning drops a bolt, the laser fires a beam that
// cuts sprites, teleport carries a character; wind, gravity, ice and water only broadcast.
// LaserPowerHandle is the pooled beam; SliceHandle is the game's front to the sprite slicer, with its
// one-cut controller LinearOnePointController.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "engine/core/event.h"
#include "engine/core/life_token.h"
#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "engine/render/line_renderer.h"
#include "engine/render/sprite_slicer.h"
#include "game/framework/mono_singleton.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/power_data.h"

class PowerCore;

class PowerSysterm : public MonoSingleton<PowerSysterm> {
 public:
  using PowerData = ::PowerData;

  // The water cursor's band moves this much per drag frame, within these heights.
  static constexpr float kWaterStep = 0.003f;
  static constexpr float kWaterMinY = -9.5f;
  static constexpr float kWaterMaxY = 0.0f;

  std::string TypeName() const override { return "PowerSysterm"; }

  PowerType PowerSelect = PowerType::None;
  std::vector<eng::Ref<PowerCore>> powers;  // one cursor per power type (scene data)
  PowerData dataOff;                        // the all-zero record (scene data)
  eng::Ref<PowerCore> Power;                // the chosen power's cursor, or none
  eng::Vector2 startPosition, endPosition;  // world points where the touch began and is now
  bool IsActive = false;                    // a touch drives the cursor

  void OnEnable() override;
  void OnDisable() override;

  // Hub handlers; positions are screen points.
  void OnSelectPower(PowerType power);
  void TouchBegan(eng::Vector2 position);
  void TouchMoved(eng::Vector2 position);
  void TouchEnded(eng::Vector2 position);

  void DisableAllPower() { OnSelectPower(PowerType::None); }
  void GetPowerObject();
  void ActivePowerObject();
  void CallPower();
  eng::Vector2 CaculateScreenToWorldPoint(eng::Vector2 screenPosition) const;
  // Clamped into the arena; a continuous power broadcasts first (from where its cursor was).
  eng::Vector2 ConvertPosition(eng::Vector2 position);
  void CaculateWaterPosition();

 private:
  // Ends the touch in progress as a lifted finger would.
  void StopActiveTouch();
  PowerType CursorType() const;
};

class PowerCore : public eng::Component {
 public:
  std::string TypeName() const override { return "PowerCore"; }

  PowerSysterm::PowerData Power;  // the cursor's type, scale, size and damages (scene data)

  // ---- virtual operations, in slot order
  // Broadcasts the record from where the cursor is.
  virtual void PowerRunning();
  virtual void PowerStopped() {}
  virtual void PowerSelection() {}
  virtual void Show();
  virtual void Hide();

  bool IsActive() const { return gameObject()->activeSelf(); }
  eng::Object* GetObject() const { return gameObject(); }
  eng::Transform* GetTransform() const { return transform(); }
};

// Stays up 0.7 s of real time after the finger lifts; a new touch within that time keeps it.
class FirePower : public PowerCore {
 public:
  static constexpr float kHideDelay = 0.7f;
  std::string TypeName() const override { return "FirePower"; }
  bool IsFire = false;
  eng::Tween hideCorotine;

  void PowerRunning() override;
  void PowerStopped() override;
  void Hide() override {}
};

// Drops a bolt from the view's top at the cursor, gone after 2 s of real time.
class LightingPower : public PowerCore {
 public:
  static constexpr float kBoltSeconds = 2.0f;
  std::string TypeName() const override { return "LightingPower"; }
  const ObjectTemplate* lightingTemplate = nullptr;  // the bolt

  void PowerRunning() override;
};

// Fires one beam straight down from the cursor.
class LaserPower : public PowerCore {
 public:
  std::string TypeName() const override { return "LaserPower"; }
  const ObjectTemplate* lightingTemplate = nullptr;  // the beam (a LaserPowerHandle)

  void PowerRunning() override;
};

// Takes a character away where it is tapped and puts it back where the cursor goes next.
class TeleportPower : public PowerCore {
 public:
  static constexpr float kMinMove = 0.1f;
  static constexpr float kShrinkSeconds = 0.25f;
  static constexpr float kEffectBelow = 2.0f;
  static constexpr float kEffectSeconds = 1.0f;
  std::string TypeName() const override { return "TeleportPower"; }

  const ObjectTemplate* teleportEffect = nullptr;
  bool isTransfering = false;
  PoolName idTransfering = PoolName::None;
  eng::Vector3 lastPoint;

  void PowerRunning() override;
  void PowerSelection() override { isTransfering = false; }

  // A character is shrinking away (nobody else is picked up meanwhile).
  bool IsShrinking() const;

 private:
  void ShowEffect(eng::Vector3 at);
  eng::LifeToken shrinking_;  // the life of the character being taken, while it shrinks
  bool hasShrinking_ = false;
};

class WindPower : public PowerCore {
 public:
  std::string TypeName() const override { return "WindPower"; }
};
class GravityPower : public PowerCore {
 public:
  std::string TypeName() const override { return "GravityPower"; }
};
class IcePower : public PowerCore {
 public:
  std::string TypeName() const override { return "IcePower"; }
};
class WaterPower : public PowerCore {
 public:
  std::string TypeName() const override { return "WaterPower"; }
};

// The pooled laser beam: a line from the emitter down to the arena, grown over 0.25 s, then the
// cut, then drawn back from 0.75 s to 1 s and returned to its pool.
class LaserPowerHandle : public eng::Component {
 public:
  static constexpr float kGrowSeconds = 0.25f;
  static constexpr float kRetractAt = 0.75f;
  static constexpr float kRayDistance = 1000.0f;
  static constexpr int kArenaLayer = 20;

  std::string TypeName() const override { return "LaserPowerHandle"; }

  const ObjectTemplate* beamLineTemplate = nullptr;
  const ObjectTemplate* beamEndTemplate = nullptr;
  eng::Ref<eng::Object> laserBeam;  // the emitter
  eng::Ref<eng::Object> beam, beamEnd;
  eng::Ref<eng::LineRenderer> line;
  eng::Vector3 startPosition, endPosition, endTween;

  // Starts one beam.
  void Initialized();
  void Update() override;

 private:
  eng::Vector3 Emitter() const;
  void Finish();
};

enum class SliceType : int { LinearCut = 0, Explode = 1, LinearOnePoint = 2 };

// One straight cut between two points, cutSize wide.
class LinearOnePointController {
 public:
  std::array<eng::Vector2, 2> linearPair{};
  float cutSize = 0.5f;

  // Cuts every sliceable on the layers of `layerMask`, `cutSize * visualScale` wide; the results go
  // to `results`.
  void Slicee(eng::Vector2 sPoint, eng::Vector2 ePoint, float visualScale, uint32_t layerMask,
              eng::Multicast<const eng::SliceResult&>* results);
};

class SliceHandle : public eng::Component {
 public:
  static constexpr std::array<eng::Color, 5> slicerColors = {
      eng::Color{0, 0, 0, 1}, eng::Color{0, 1, 0, 1}, eng::Color{1, 235.0f / 255.0f, 4.0f / 255.0f, 1},
      eng::Color{1, 0, 0, 1}, eng::Color{1, 0.25f, 0.125f, 1}};

  // The visual settings of the cuts.
  struct Visuals {
    eng::Color slicerColor = slicerColors[0];
    float scale = 1.0f;
  };

  std::string TypeName() const override { return "SliceHandle"; }

  SliceType sliceType = SliceType::LinearOnePoint;
  uint32_t layerSelection = 0xFFFFFFFFu;  // bit n: layer n is cut
  Visuals visuals;
  eng::Multicast<const eng::SliceResult&> resultEvent;  // every cut object, after the cut
  LinearOnePointController linearOnePointController;
  bool UIBlocking = true;

  // The one live handle.
  static SliceHandle* Get() { return instance.Get(); }
  void SlideOnePoint(eng::Vector2 sPoint, eng::Vector2 ePoint);
  template <class Fn>
  void AddResultEvent(const eng::Instance* receiver, std::string_view key, Fn fn) {
    resultEvent.Add(receiver, key, std::move(fn));
  }
  void SetSliceType(SliceType type) { sliceType = type; }
  // 0: every layer; n: only layer n - 1.
  void SetLayerType(int type);
  void SetSlicerColor(int colorInt);
  bool BlockedByUI() const;

  void Awake() override;
  void OnDestroy() override;

  static inline eng::Ref<SliceHandle> instance;
};
