// The machines: droppable devices that work by themselves or are switched by a tap. MachineCore is
// their shared base (the body and colliders, the usable flag, the switch state and touch
// selection); each machine class adds its own rule:
//   CatholeLightMachine            a lamp a short tap switches on and off (a drag does not)
//   ElectricHydraulicTripleMachine a press a short tap sets stroking or rising
//   ConveyorMachine                a belt that sets the velocity of whatever lies on it
//   JetEngineMachine               a pod that flies along its nose once its button is tapped
//   JetPackMachine, ParachuteMachine  worn by a character (the flight itself is the rider's)
//   PumpkinHaloweenMachine         hops every second on the ground, at once after any power
//   TeslaCoilMachine               strikes random live objects with lightning
//   TrapMachine                    a bear trap whose jaws snap on a character and hold on
// The tesla coil draws its strikes with LineRenderContrl; MoveAlongRandomBezier2D and
// CurvedMovement are line and motion pieces templates may carry.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "engine/render/texture.h"
#include "engine/render/animation.h"
#include "game/framework/visual_helpers.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/object_core.h"

// The transform of a held object, or nullptr once it is gone.
inline eng::Transform* TransformOf(const eng::Ref<eng::Object>& o) {
  eng::Object* obj = o.Get();
  return obj ? obj->transform() : nullptr;
}

class MachineCore : public ObjectCore, public UsableMachine, public RiddenMachine {
 public:
  // A press and release this close (world units) is a tap; farther is a drag.
  static constexpr float kTapDistance = 0.5f;

  std::string TypeName() const override { return "MachineCore"; }

  // ---- fields, in declaration order ----
  std::vector<eng::Ref<eng::Collider2D>> cols;  // the root's colliders, fetched again by every Initialized
  eng::Ref<eng::Rigidbody2D> rb;                // fetched again by every Initialized
  bool CanUsing = false;                        // template data: a character may take and ride it
  bool IsUsing = false;                         // in use or switched on

  // ---- virtual operations MachineCore adds, in slot order ----
  void UsingMachine(bool _isUsing) override;
  // Switched by a tap, a contact router or a rider; target is the touching body part, or none.
  virtual void OnUsing(eng::Transform* target);
  virtual void OnTouchBegan(eng::RaycastHit2D hit);
  virtual void OnTouchEnded(eng::Vector2 touchPosition);

  // ---- ObjectCore operations it overrides ----
  void Initialized(PoolName id, bool isReverse) override;
  void AddForce(eng::Vector2 direction, float force) override;
  void OnEnable() override;
  void OnDisable() override;

  bool CanUsingMachine() const override { return CanUsing; }
  bool IsUsingMachine() const override { return IsUsing; }

 protected:
  void SetColliders(bool enabled);
  // The world point under a screen point (main camera, z 0); the screen point itself without one.
  static eng::Vector2 WorldOfScreen(eng::Vector2 screen);
};

// The tap switch of the lamp and the press: a touch that began on the machine and ended within
// kTapDistance of where it began calls OnUsing.
class TapSwitchMachine : public MachineCore {
 public:
  bool _isMine = false;               // a touch began on it
  eng::Vector3 _lastPosition;         // where that touch began

  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void OnTouchEnded(eng::Vector2 touchPosition) override;
};

class CatholeLightMachine : public TapSwitchMachine {
 public:
  std::string TypeName() const override { return "CatholeLightMachine"; }
  eng::Ref<eng::Object> Light;  // the glow, shown while on

  void Initialized(PoolName id, bool isReverse) override;
  void OnUsing(eng::Transform* target) override;
};

class ElectricHydraulicTripleMachine : public TapSwitchMachine {
 public:
  std::string TypeName() const override { return "ElectricHydraulicTripleMachine"; }
  eng::Ref<eng::ClipPlayer> _animation;  // clip 0 strokes the plates, clip 1 lifts them

  void Initialized(PoolName id, bool isReverse) override;
  void OnUsing(eng::Transform* target) override;
  // The clip at this index in the player's order; nullptr past the end or without a player.
  const eng::AnimClip* GetAnimationByIndex(int index) const;

 private:
  void PlayClip(int index);
};

class ConveyorMachine : public MachineCore {
 public:
  std::string TypeName() const override { return "ConveyorMachine"; }
  eng::Ref<eng::Collider2D> ConveyorCollider;  // the belt: only bodies touching it are carried
  eng::Vector3 direction{1.0f, 0.0f, 0.0f};
  float speed = 3.0f;
  std::vector<eng::Ref<SmartRotation>> smartRotations;  // the rollers

  void Initialized(PoolName id, bool isReverse) override;
  void Start() override;
  void OnCollisionStay2D(const eng::Collision2D& collision) override;
};

class JetEngineMachine : public MachineCore {
 public:
  // A touch this close to the button switches the engine.
  static constexpr float kHandleReach = 0.3f;
  std::string TypeName() const override { return "JetEngineMachine"; }
  bool isActive = false;
  eng::Ref<eng::Object> touchHandle;  // the lit button, shown while running
  eng::Ref<eng::Object> fireForce;    // the flame, shown while running
  float moveSpeed = 10.0f;

  // Every life starts switched off, so a reused engine does not fly off at once.
  void Initialized(PoolName id, bool isReverse) override;
  void OnTouchBegan(eng::RaycastHit2D hit) override;
  void OnTouchEnded(eng::Vector2 touchPosition) override;
  void Update() override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;

 private:
  void SetRunning(bool on);
};

// The worn machines share taking and letting go: kinematic and without colliders while worn, and
// their colliders back only once the 0.25 s rise after letting go is over.
class WornMachine : public MachineCore {
 public:
  static constexpr float kShowDelay = 0.5f;   // real seconds before a jet pack's flames light
  static constexpr float kRise = 2.0f;        // how far a let-go machine rises
  static constexpr float kRiseSeconds = 0.25f;
  eng::Ref<eng::Object> CharacterTransform;  // the wearer

  // Hidden worn look, colliders on, a dynamic body.
  void Initialized(PoolName id, bool isReverse) override;
  void CharacterConnect(eng::Object* character) override;
  void CharacterDisconnect(eng::Object* character) override;
  void OnDisable() override;

 protected:
  // The worn look: the flames or the canopy.
  virtual void ShowWorn(bool shown) = 0;
  // Shown at taking (after kShowDelay) or only when switched on.
  virtual bool ShowsOnConnect() const = 0;

 private:
  eng::Tween showCall_;
};

class JetPackMachine : public WornMachine {
 public:
  std::string TypeName() const override { return "JetPackMachine"; }
  std::vector<eng::Ref<eng::Object>> JetFlames;

 protected:
  void ShowWorn(bool shown) override;
  bool ShowsOnConnect() const override { return true; }
};

class ParachuteMachine : public WornMachine {
 public:
  std::string TypeName() const override { return "ParachuteMachine"; }
  eng::Ref<eng::Object> Parachute;  // the canopy

  void UsingMachine(bool _isUsing) override;

 protected:
  void ShowWorn(bool shown) override;
  bool ShowsOnConnect() const override { return false; }
};

class PumpkinHaloweenMachine : public MachineCore {
 public:
  static constexpr float kGroundProbe = 0.5f;
  static constexpr int kGroundLayer = 20;
  static constexpr float kHopImpulse = 7.0f;
  std::string TypeName() const override { return "PumpkinHaloweenMachine"; }
  float TimeJump = 1.0f;
  float timer = 0.0f;
  eng::Ref<eng::Object> PumpkinAnimation;  // the tilting picture

  void InfluenceOfPower(::PowerData power) override;
  void Update() override;
  bool IsGrounded() const;

 private:
  void Hop();
};

class LineRenderContrl;

class TeslaCoilMachine : public MachineCore {
 public:
  std::string TypeName() const override { return "TeslaCoilMachine"; }
  std::vector<eng::Ref<LineRenderContrl>> Lightings;
  float Damage = 25.0f;
  float NumberLightingPerSecond = 1.0f;  // seconds between strikes
  float NumberLighting = 1.0f;
  float timer = 0.0f;

  void Initialized(PoolName id, bool isReverse) override;
  void Update() override;
  void Strike();
};

class TrapMachine : public MachineCore, public ClampingTrap {
 public:
  static constexpr float kCloseSeconds = 0.5f;
  std::string TypeName() const override { return "TrapMachine"; }
  eng::Ref<eng::Object> part1, part2;  // the jaws
  float radian = 50.0f;                   // degrees each jaw turns when closing
  eng::Ref<eng::Object> targetObject;  // the clamped body part

  void Initialized(PoolName id, bool isReverse) override;
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
  void OnUsing(eng::Transform* target) override;
  void Update() override;
  Result UseTrap(eng::Object* part) override;

 private:
  bool hasTarget_ = false;
  uint32_t targetLife_ = 0;
};

// ---- lines and movers ----

// A two-point lightning line in the object's space whose end follows a target and which hides
// itself 0.3 s after it was shown; its texture scrolls along and steps through a sprite sheet.
class LineRenderContrl : public eng::Component {
 public:
  static constexpr float kShowSeconds = 0.3f;
  std::string TypeName() const override { return "LineRenderContrl"; }

  eng::Ref<eng::Object> Target;
  eng::Vector3 TargetOffset;
  float TexMoverTotalTime = 1.0f;
  float TexSheetTotalTime = 1.0f;
  int TexSheetCount = 1;
  int TexTilingVector = -1;
  bool TexSheetRandom = false;
  bool TexAutoDistanceDiv = false;
  float TexDistanceDivValue = 4.0f;
  eng::Ref<eng::LineRenderer> lineRer;
  eng::Ref<eng::Object> lineRerTarget;
  std::shared_ptr<eng::Texture> mat;
  eng::Vector2 texOffset;
  std::vector<float> sheetCoordinates;
  float timerMover = 0.0f;
  float timerSheet = 0.0f;
  int sheetIndex = 0;
  int texMoverVector = 1;
  int texAutoDistDiv = 1;
  float timer = 0.0f;

  void Show();
  void Hide();
  void Awake() override;
  void Update() override;

 private:
  int SheetCount() const { return TexSheetCount > 0 ? TexSheetCount : 1; }
};

// A flickering arc: each frame a new random control point between start and end, the line along the
// curve through the three.
class MoveAlongRandomBezier2D : public eng::Component {
 public:
  std::string TypeName() const override { return "MoveAlongRandomBezier2D"; }
  eng::Ref<eng::Object> startPoint, controlPoint, endPoint;
  float interval = 0.01f;
  float lineWidth = 0.05f;
  eng::Ref<eng::LineRenderer> lineRenderer;

  void Start() override;
  void Update() override;

 private:
  std::vector<eng::Vector3> points_;
};

// Moves along curved legs toward a target, each new leg ending near it.
class CurvedMovement : public eng::Component {
 public:
  std::string TypeName() const override { return "CurvedMovement"; }
  eng::Ref<eng::Object> target;
  float speed = 2.0f;
  float curveOffset = 2.0f;
  eng::Vector3 startPosition, endPosition;

  void Start() override;
  void Update() override;

 private:
  float t_ = 0.0f;  // progress along the current leg
};
