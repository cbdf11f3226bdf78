/*
 * Wraps Box2D joints as components whose settings outlive the joint itself. Each subclass's Create
 * fills a Box2D definition from its stored settings and a JointBuild, which supplies the bodies,
 * anchors and mirror sign. Afterwards a setter either calls ApplyLive, which pushes values into
 * the existing joint, or MarkRebuild when Box2D fixes the value at creation, as with anchors and
 * axes. While joint_ is null, ApplyLive does nothing and the stored values wait for Create. Hinge,
 * wheel and relative joints present angles in degrees and convert to Box2D's radians, with the
 * mirror sign applied on the way in and out.
 */
#include "engine/physics/joint2d.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"

namespace eng {

namespace {
// Turns negative values, NaN and infinity into 0. Infinity therefore means no force here, not an
// unlimited one.
float NonNeg(float v) { return std::isfinite(v) && v > 0.0f ? v : 0.0f; }
// Box2D does not solve sleeping bodies, so without this a changed motor or limit would show no
// effect until something else woke them.
void Wake(b2Joint* j) {
  if (!j) return;
  j->GetBodyA()->SetAwake(true);
  j->GetBodyB()->SetAwake(true);
}
float Length(b2Vec2 a, b2Vec2 b) { return (b - a).Length(); }
}  // namespace

// ---------------------------------------------------------------- Joint2D

Joint2D::Joint2D() { SetTickFlags(kTickNone); }

Joint2D::~Joint2D() {
  // Either sign of registration is enough, so the world cannot be left with a pointer to a
  // destroyed component.
  if (index_ >= 0 || joint_) PhysicsWorld::Get().RemoveJoint(this);
}

void Joint2D::OnEnable() { PhysicsWorld::Get().AddJoint(this); }
void Joint2D::OnDisable() { PhysicsWorld::Get().RemoveJoint(this); }
void Joint2D::OnDestroy() {}

// Leaves the current joint_ in place; the flag and the call tell the world that it has to be
// replaced.
void Joint2D::MarkRebuild() {
  rebuild_ = true;
  PhysicsWorld::Get().JointChanged();
}

Rigidbody2D* Joint2D::attachedRigidbody() const { return GetComponent<Rigidbody2D>(); }

// Null is allowed and clears the connection. hasConnected_ records separately whether a body was
// given.
void Joint2D::set_connectedBody(Rigidbody2D* rb) {
  if (rb && rb->gameObject() == gameObject()) {
    Log::Error("A joint cannot connect its own body on " + name());
    return;
  }
  connected_ = rb;
  hasConnected_ = rb != nullptr;
  // Lets a subclass drop state measured against the former partner, such as the hinge's reference
  // angle, before the joint is built again.
  OnConnectedChanged();
  MarkRebuild();
}

void Joint2D::set_anchor(Vector2 a) {
  if (!Finite(a)) { Log::Error("Joint anchor must be finite on " + name()); return; }
  anchor_ = a;
  MarkRebuild();
}

void Joint2D::set_connectedAnchor(Vector2 a) {
  if (!Finite(a)) { Log::Error("Joint connected anchor must be finite on " + name()); return; }
  connectedAnchor_ = a;
  MarkRebuild();
}

void Joint2D::set_autoConfigureConnectedAnchor(bool on) {
  autoConnectedAnchor_ = on;
  MarkRebuild();
}

void Joint2D::set_enableCollision(bool on) {
  // Box2D offers no setter for this on a live joint, so a real change costs a rebuild and an
  // unchanged value is skipped.
  if (on == collideConnected_) return;
  collideConnected_ = on;
  MarkRebuild();
}

void Joint2D::set_breakForce(float f) {
  // Infinity passes this test and means the joint has no force limit; only NaN and negative values
  // are refused.
  if (std::isnan(f) || f < 0.0f) { Log::Error("Joint breakForce must be >= 0 on " + name()); return; }
  breakForce_ = f;
  // Only a finite limit can be exceeded, so only then is the world told that there are breakable
  // joints.
  if (std::isfinite(f)) PhysicsWorld::Get().NoteBreakable();
}

void Joint2D::set_breakTorque(float t) {
  if (std::isnan(t) || t < 0.0f) { Log::Error("Joint breakTorque must be >= 0 on " + name()); return; }
  breakTorque_ = t;
  if (std::isfinite(t)) PhysicsWorld::Get().NoteBreakable();
}

Vector2 Joint2D::reactionForce() const {
  // Box2D keeps the impulse of the last step, and multiplying by steps per second turns it into a
  // force: an impulse of 0.2 at a step of 0.02 s is a force of 10. Without a built joint the
  // result is zero.
  return joint_ ? FromB2(joint_->GetReactionForce(1.0f / Time::fixedDeltaTime())) : Vector2::zero();
}

float Joint2D::reactionTorque() const {
  return joint_ ? joint_->GetReactionTorque(1.0f / Time::fixedDeltaTime()) : 0.0f;
}

// ---------------------------------------------------------------- hinge

void HingeJoint2D::OnConnectedChanged() { hasReference_ = false; }

// Safe to call before the joint exists, since Create reads the same stored flag.
void HingeJoint2D::set_useMotor(bool on) { useMotor_ = on; ApplyLive(); }
void HingeJoint2D::set_motor(JointMotor2D m) {
  if (!std::isfinite(m.motorSpeed) || !std::isfinite(m.maxMotorTorque)) {
    Log::Error("HingeJoint2D motor must be finite on " + name());
    return;
  }
  motor_ = m;
  ApplyLive();
}
void HingeJoint2D::set_useLimits(bool on) { useLimits_ = on; ApplyLive(); }
void HingeJoint2D::set_limits(JointAngleLimits2D l) {
  if (!std::isfinite(l.min) || !std::isfinite(l.max)) {
    Log::Error("HingeJoint2D limits must be finite on " + name());
    return;
  }
  limits_ = l;
  ApplyLive();
}

namespace {
// Converts degrees to an ordered pair of radians. Mirroring reverses the direction of rotation, so
// both ends change sign and trade places: -30..90 becomes -90..30.
void HingeLimits(const JointAngleLimits2D& l, float mirror, float* lo, float* hi) {
  float a = l.min * Mathf::Deg2Rad, b = l.max * Mathf::Deg2Rad;
  if (mirror < 0) { float t = a; a = -b; b = -t; }
  // Handles limits entered the wrong way round, since Box2D requires the lower one not to exceed
  // the upper.
  if (a > b) std::swap(a, b);
  *lo = a;
  *hi = b;
}
}  // namespace

b2Joint* HingeJoint2D::Create(JointBuild& b) {
  // Measured at the first Create and kept over later rebuilds, so limits and jointAngle keep their
  // zero. If it were measured each time, moving an anchor while the hinge stood at 30 degrees
  // would make that pose the new zero. Only a change of connected body resets it.
  if (!hasReference_) {
    referenceAngle_ = b.b->GetAngle() - b.a->GetAngle();
    hasReference_ = true;
  }
  b2RevoluteJointDef d;
  d.bodyA = b.a;
  d.bodyB = b.b;
  d.localAnchorA = b.localAnchorA;
  d.localAnchorB = b.localAnchorB;
  d.collideConnected = b.collideConnected;
  d.referenceAngle = referenceAngle_;
  d.enableLimit = useLimits_;
  HingeLimits(limits_, b.mirror, &d.lowerAngle, &d.upperAngle);
  d.enableMotor = useMotor_;
  // The speed is in degrees per second and takes the mirror sign, so a positive speed keeps its
  // meaning relative to the limits.
  d.motorSpeed = b.mirror * motor_.motorSpeed * Mathf::Deg2Rad;
  d.maxMotorTorque = NonNeg(motor_.maxMotorTorque);
  return b.world->CreateJoint(&d);
}

// Repeats the conversions of Create with the stored mirror_. Both must stay in step, or a setting
// would act differently after a live edit than after a rebuild.
void HingeJoint2D::ApplyLive() {
  auto* j = static_cast<b2RevoluteJoint*>(joint_);
  if (!j) return;
  float lo, hi;
  HingeLimits(limits_, mirror_, &lo, &hi);
  j->EnableLimit(useLimits_);
  j->SetLimits(lo, hi);
  j->EnableMotor(useMotor_);
  j->SetMotorSpeed(mirror_ * motor_.motorSpeed * Mathf::Deg2Rad);
  j->SetMaxMotorTorque(NonNeg(motor_.maxMotorTorque));
  Wake(j);
}

float HingeJoint2D::jointAngle() const {
  // Undoes the conversion made for the limits, so the result compares directly with them: 0.5236
  // radians with mirror -1 reads as -30 degrees.
  return joint_ ? mirror_ * static_cast<b2RevoluteJoint*>(joint_)->GetJointAngle() * Mathf::Rad2Deg : 0.0f;
}
float HingeJoint2D::jointSpeed() const {
  return joint_ ? mirror_ * static_cast<b2RevoluteJoint*>(joint_)->GetJointSpeed() * Mathf::Rad2Deg : 0.0f;
}

// ---------------------------------------------------------------- spring

void SpringJoint2D::set_distance(float d) {
  if (!std::isfinite(d) || d < 0.0f) { Log::Error("SpringJoint2D distance must be >= 0 on " + name()); return; }
  distance_ = d;
  MarkRebuild();
}
void SpringJoint2D::set_autoConfigureDistance(bool on) {
  if (on == autoDistance_) return;
  autoDistance_ = on;
  // Switching off needs no rebuild, because distance_ already holds the length last measured.
  if (on) MarkRebuild();
}
void SpringJoint2D::set_frequency(float hz) {
  if (!std::isfinite(hz) || hz < 0.0f) { Log::Error("SpringJoint2D frequency must be >= 0 on " + name()); return; }
  // Zero frequency means a rigid rod and anything above means a spring, which differ in their
  // length limits, and only Create sets those. Going from 0 to 2 rebuilds; 2 to 4 only changes
  // stiffness.
  bool rigidChange = (hz == 0.0f) != (frequency_ == 0.0f);
  frequency_ = hz;
  if (rigidChange) MarkRebuild(); else ApplyLive();
}
void SpringJoint2D::set_dampingRatio(float r) {
  if (!std::isfinite(r) || r < 0.0f) { Log::Error("SpringJoint2D dampingRatio must be >= 0 on " + name()); return; }
  dampingRatio_ = r;
  ApplyLive();
}

b2Joint* SpringJoint2D::Create(JointBuild& b) {
  // Overwrites the stored distance, so switching auto off later continues with this measured
  // value.
  if (autoDistance_) distance_ = Length(b.worldAnchorA, b.worldAnchorB);
  // Keeps the length above zero when both anchors coincide, using Box2D's smallest meaningful
  // distance.
  float len = std::max(distance_, b2_linearSlop);
  b2DistanceJointDef d;
  d.bodyA = b.a;
  d.bodyB = b.b;
  d.localAnchorA = b.localAnchorA;
  d.localAnchorB = b.localAnchorB;
  d.collideConnected = b.collideConnected;
  d.length = len;
  if (frequency_ <= 0.0f) {
    // Equal minimum and maximum leave the length no freedom, so no spring is needed.
    d.minLength = d.maxLength = len;
    d.stiffness = d.damping = 0.0f;
  } else {
    d.minLength = 0.0f;
    // Far beyond any world, but not FLT_MAX (Box2D's default): the solver turns the upper limit
    // into a bias of length / dt, which overflows to infinity, and between two bodies without
    // mass (a kinematic drag carrier on a kinematic body) multiplies 0 by it into NaN.
    d.maxLength = 1.0e5f;
    // Derives the spring constants from the masses of the two bodies, so the same frequency feels
    // alike on light and heavy ones. For mass 1 against a static body at 2 Hz, stiffness is (2 *
    // pi * 2)^2, about 158.
    b2LinearStiffness(d.stiffness, d.damping, frequency_, dampingRatio_, b.a, b.b);
  }
  return b.world->CreateJoint(&d);
}

void SpringJoint2D::ApplyLive() {
  auto* j = static_cast<b2DistanceJoint*>(joint_);
  // A rigid rod has no spring values to update. A change to or from zero frequency does not get
  // lost here, since set_frequency sends it to a rebuild.
  if (!j || frequency_ <= 0.0f) return;
  float k, c;
  b2LinearStiffness(k, c, frequency_, dampingRatio_, j->GetBodyA(), j->GetBodyB());
  j->SetStiffness(k);
  j->SetDamping(c);
  Wake(j);
}

// ---------------------------------------------------------------- distance

void DistanceJoint2D::set_distance(float d) {
  if (!std::isfinite(d) || d < 0.0f) { Log::Error("DistanceJoint2D distance must be >= 0 on " + name()); return; }
  distance_ = d;
  if (autoDistance_) MarkRebuild(); else ApplyLive();
}
void DistanceJoint2D::set_autoConfigureDistance(bool on) {
  if (on == autoDistance_) return;
  autoDistance_ = on;
  if (on) MarkRebuild();
}
void DistanceJoint2D::set_maxDistanceOnly(bool on) {
  maxOnly_ = on;
  ApplyLive();
}

b2Joint* DistanceJoint2D::Create(JointBuild& b) {
  if (autoDistance_) distance_ = Length(b.worldAnchorA, b.worldAnchorB);
  float len = std::max(distance_, b2_linearSlop);
  b2DistanceJointDef d;
  d.bodyA = b.a;
  d.bodyB = b.b;
  d.localAnchorA = b.localAnchorA;
  d.localAnchorB = b.localAnchorB;
  d.collideConnected = b.collideConnected;
  d.length = len;
  // With maxOnly_ the joint acts like a rope, free to slacken but not to exceed len; otherwise
  // minimum and maximum coincide and it acts like a rod.
  d.minLength = maxOnly_ ? 0.0f : len;
  d.maxLength = len;
  d.stiffness = d.damping = 0.0f;
  return b.world->CreateJoint(&d);
}

void DistanceJoint2D::ApplyLive() {
  auto* j = static_cast<b2DistanceJoint*>(joint_);
  if (!j) return;
  float len = std::max(distance_, b2_linearSlop);
  j->SetLength(len);
  j->SetMaxLength(len);
  j->SetMinLength(maxOnly_ ? 0.0f : len);
  Wake(j);
}

// ---------------------------------------------------------------- fixed

void FixedJoint2D::set_frequency(float hz) {
  if (!std::isfinite(hz) || hz < 0.0f) { Log::Error("FixedJoint2D frequency must be >= 0 on " + name()); return; }
  frequency_ = hz;
  // Unlike the spring joint, crossing zero needs no rebuild: a weld joint treats zero stiffness as
  // rigid, and stiffness can be changed live.
  ApplyLive();
}
void FixedJoint2D::set_dampingRatio(float r) {
  if (!std::isfinite(r) || r < 0.0f) { Log::Error("FixedJoint2D dampingRatio must be >= 0 on " + name()); return; }
  dampingRatio_ = r;
  ApplyLive();
}

b2Joint* FixedJoint2D::Create(JointBuild& b) {
  b2WeldJointDef d;
  d.bodyA = b.a;
  d.bodyB = b.b;
  d.localAnchorA = b.localAnchorA;
  d.localAnchorB = b.localAnchorB;
  d.collideConnected = b.collideConnected;
  // Measured anew at each Create, so a rebuild locks the bodies at the relative angle they have at
  // that moment. The hinge, by contrast, keeps its first reference.
  referenceAngle_ = b.b->GetAngle() - b.a->GetAngle();
  d.referenceAngle = referenceAngle_;
  // Softness affects rotation only, hence the angular version, which works from the bodies'
  // inertia. At zero frequency the definition keeps its default stiffness of 0 and the angle is
  // rigid.
  if (frequency_ > 0.0f) b2AngularStiffness(d.stiffness, d.damping, frequency_, dampingRatio_, b.a, b.b);
  return b.world->CreateJoint(&d);
}

void FixedJoint2D::ApplyLive() {
  auto* j = static_cast<b2WeldJoint*>(joint_);
  if (!j) return;
  // Starting from zero matters: when frequency_ drops to 0 these values reach the joint and make
  // it rigid again.
  float k = 0.0f, c = 0.0f;
  if (frequency_ > 0.0f) b2AngularStiffness(k, c, frequency_, dampingRatio_, j->GetBodyA(), j->GetBodyB());
  j->SetStiffness(k);
  j->SetDamping(c);
  Wake(j);
}

// ---------------------------------------------------------------- relative

void RelativeJoint2D::set_linearOffset(Vector2 o) {
  if (!Finite(o)) { Log::Error("RelativeJoint2D offset must be finite on " + name()); return; }
  linearOffset_ = o;
  // A value set by hand turns auto off, or the next rebuild would overwrite it with the measured
  // pose.
  autoOffset_ = false;
  ApplyLive();
}
void RelativeJoint2D::set_angularOffset(float deg) {
  if (!std::isfinite(deg)) { Log::Error("RelativeJoint2D offset must be finite on " + name()); return; }
  angularOffset_ = deg;
  autoOffset_ = false;
  ApplyLive();
}
void RelativeJoint2D::set_autoConfigureOffset(bool on) {
  autoOffset_ = on;
  if (on) MarkRebuild();
}
void RelativeJoint2D::set_maxForce(float f) { maxForce_ = NonNeg(f); ApplyLive(); }
void RelativeJoint2D::set_maxTorque(float t) { maxTorque_ = NonNeg(t); ApplyLive(); }
void RelativeJoint2D::set_correctionScale(float c) {
  // Box2D accepts a correction factor from 0 to 1 only, so 1.5 becomes 1 and -2 becomes 0. A
  // non-finite value falls back to 0.3.
  correction_ = std::isfinite(c) ? std::min(1.0f, std::max(0.0f, c)) : 0.3f;
  ApplyLive();
}

b2Joint* RelativeJoint2D::Create(JointBuild& b) {
  b2MotorJointDef d;
  // Fills both offsets from the current poses of the bodies. In auto mode these are stored as the
  // settings, so the joint starts at rest; otherwise they are replaced by the stored offsets.
  d.Initialize(b.a, b.b);
  d.collideConnected = b.collideConnected;
  if (autoOffset_) {
    linearOffset_ = FromB2(d.linearOffset);
    // The same sign is used here and when writing back, so the value survives a round trip: 0.5
    // radians with mirror -1 is stored as about -28.6 degrees and returns as 0.5.
    angularOffset_ = b.mirror * d.angularOffset * Mathf::Rad2Deg;
  } else {
    d.linearOffset = ToB2(linearOffset_);
    d.angularOffset = b.mirror * angularOffset_ * Mathf::Deg2Rad;
  }
  d.maxForce = maxForce_;
  d.maxTorque = maxTorque_;
  d.correctionFactor = correction_;
  return b.world->CreateJoint(&d);
}

void RelativeJoint2D::ApplyLive() {
  auto* j = static_cast<b2MotorJoint*>(joint_);
  if (!j) return;
  j->SetLinearOffset(ToB2(linearOffset_));
  j->SetAngularOffset(mirror_ * angularOffset_ * Mathf::Deg2Rad);
  j->SetMaxForce(maxForce_);
  j->SetMaxTorque(maxTorque_);
  j->SetCorrectionFactor(correction_);
  Wake(j);
}

// ---------------------------------------------------------------- target

void TargetJoint2D::set_target(Vector2 t) {
  if (!Finite(t)) { Log::Error("TargetJoint2D target must be finite on " + name()); return; }
  target_ = t;
  // Without this, a rebuild would move the target back to the anchor.
  autoTarget_ = false;
  ApplyLive();
}
void TargetJoint2D::set_autoConfigureTarget(bool on) {
  autoTarget_ = on;
  if (on) MarkRebuild();
}
void TargetJoint2D::set_maxForce(float f) { maxForce_ = NonNeg(f); ApplyLive(); }
void TargetJoint2D::set_frequency(float hz) { frequency_ = NonNeg(hz); ApplyLive(); }
void TargetJoint2D::set_dampingRatio(float r) { dampingRatio_ = NonNeg(r); ApplyLive(); }

b2Joint* TargetJoint2D::Create(JointBuild& b) {
  b2MouseJointDef d;
  // A mouse joint pulls only body B. The ground body merely fills the other place the definition
  // demands, and having no mass it leaves the stiffness to depend on body B alone.
  d.bodyA = b.ground;
  d.bodyB = b.b;
  d.target = b.worldAnchorB;  // the anchor is where the target sits at creation
  d.maxForce = maxForce_;
  b2LinearStiffness(d.stiffness, d.damping, frequency_, dampingRatio_, b.ground, b.b);
  auto* j = static_cast<b2MouseJoint*>(b.world->CreateJoint(&d));
  if (autoTarget_) target_ = FromB2(b.worldAnchorB);
  // Set only after creation, because Box2D takes the grabbed point on the body from the
  // definition's target. Giving target_ there would attach the joint at the wrong spot; set here,
  // it pulls the anchor towards it.
  j->SetTarget(ToB2(target_));
  return j;
}

void TargetJoint2D::ApplyLive() {
  auto* j = static_cast<b2MouseJoint*>(joint_);
  if (!j) return;
  float k, c;
  b2LinearStiffness(k, c, frequency_, dampingRatio_, j->GetBodyA(), j->GetBodyB());
  j->SetStiffness(k);
  j->SetDamping(c);
  j->SetMaxForce(maxForce_);
  j->SetTarget(ToB2(target_));  // wakes the body
}

// ---------------------------------------------------------------- slider

void SliderJoint2D::set_angle(float deg) {
  if (!std::isfinite(deg)) { Log::Error("SliderJoint2D angle must be finite on " + name()); return; }
  angle_ = deg;
  // The axis is fixed when Box2D creates the joint, so a new angle needs a rebuild.
  MarkRebuild();
}
void SliderJoint2D::set_useMotor(bool on) { useMotor_ = on; ApplyLive(); }
void SliderJoint2D::set_motor(JointMotor2D m) {
  // Non-finite values are ignored without a log entry, and the previous motor stays in force.
  if (!std::isfinite(m.motorSpeed) || !std::isfinite(m.maxMotorTorque)) return;
  motor_ = m;
  ApplyLive();
}
void SliderJoint2D::set_useLimits(bool on) { useLimits_ = on; ApplyLive(); }
void SliderJoint2D::set_limits(JointTranslationLimits2D l) {
  if (!std::isfinite(l.min) || !std::isfinite(l.max)) return;
  limits_ = l;
  ApplyLive();
}

b2Joint* SliderJoint2D::Create(JointBuild& b) {
  b2PrismaticJointDef d;
  d.bodyA = b.a;
  d.bodyB = b.b;
  d.localAnchorA = b.localAnchorA;
  d.localAnchorB = b.localAnchorB;
  d.collideConnected = b.collideConnected;
  // The angle counts from body B's rotation at build time: B at 30 degrees with angle_ 45 and
  // mirror 1 slides along 75 degrees in the world. The next line moves that direction into body
  // A's frame, where Box2D keeps the axis, so it turns with A afterwards.
  float world = b.b->GetAngle() + b.mirror * angle_ * Mathf::Deg2Rad;
  d.localAxisA = b.a->GetLocalVector(b2Vec2(std::cos(world), std::sin(world)));
  d.localAxisA.Normalize();
  // A slider lets no rotation through, so the present relative angle becomes the one it holds.
  d.referenceAngle = b.b->GetAngle() - b.a->GetAngle();
  d.enableLimit = useLimits_;
  // Sorting accepts limits given in either order; 3 and -1 become -1..3.
  d.lowerTranslation = std::min(limits_.min, limits_.max);
  d.upperTranslation = std::max(limits_.min, limits_.max);
  d.enableMotor = useMotor_;
  // The motor is linear here, so the speed is in units per second without a degree conversion, and
  // maxMotorTorque serves as the largest force. Mirroring is already contained in the axis.
  d.motorSpeed = motor_.motorSpeed;
  d.maxMotorForce = NonNeg(motor_.maxMotorTorque);
  return b.world->CreateJoint(&d);
}

void SliderJoint2D::ApplyLive() {
  auto* j = static_cast<b2PrismaticJoint*>(joint_);
  if (!j) return;
  j->EnableLimit(useLimits_);
  j->SetLimits(std::min(limits_.min, limits_.max), std::max(limits_.min, limits_.max));
  j->EnableMotor(useMotor_);
  j->SetMotorSpeed(motor_.motorSpeed);
  j->SetMaxMotorForce(NonNeg(motor_.maxMotorTorque));
  Wake(j);
}

float SliderJoint2D::jointTranslation() const {
  return joint_ ? static_cast<b2PrismaticJoint*>(joint_)->GetJointTranslation() : 0.0f;
}
float SliderJoint2D::jointSpeed() const {
  return joint_ ? static_cast<b2PrismaticJoint*>(joint_)->GetJointSpeed() : 0.0f;
}

// ---------------------------------------------------------------- wheel

void WheelJoint2D::set_suspension(JointSuspension2D s) {
  if (!std::isfinite(s.angle) || !std::isfinite(s.frequency) || !std::isfinite(s.dampingRatio)) return;
  // Only the angle affects the axis, which Box2D fixes at creation. Frequency and damping can be
  // changed on the live joint, so tuning the spring does not rebuild it.
  bool axis = s.angle != suspension_.angle;
  suspension_ = s;
  if (axis) MarkRebuild(); else ApplyLive();
}
void WheelJoint2D::set_useMotor(bool on) { useMotor_ = on; ApplyLive(); }
void WheelJoint2D::set_motor(JointMotor2D m) {
  if (!std::isfinite(m.motorSpeed) || !std::isfinite(m.maxMotorTorque)) return;
  motor_ = m;
  ApplyLive();
}

b2Joint* WheelJoint2D::Create(JointBuild& b) {
  b2WheelJointDef d;
  d.bodyA = b.a;
  d.bodyB = b.b;
  d.localAnchorA = b.localAnchorA;
  d.localAnchorB = b.localAnchorB;
  d.collideConnected = b.collideConnected;
  // Taken as a world direction at build time: 90 degrees points straight up whatever the rotation
  // of the bodies. Stored in body A's frame, the axis then follows that body as it tilts.
  float a = suspension_.angle * Mathf::Deg2Rad;
  d.localAxisA = b.a->GetLocalVector(b2Vec2(std::cos(a), std::sin(a)));
  d.localAxisA.Normalize();
  // A frequency of 0 gives zero stiffness and damping, which leaves the wheel free to slide along
  // the axis with no spring to bring it back.
  b2LinearStiffness(d.stiffness, d.damping, NonNeg(suspension_.frequency), NonNeg(suspension_.dampingRatio), b.a, b.b);
  d.enableMotor = useMotor_;
  d.motorSpeed = b.mirror * motor_.motorSpeed * Mathf::Deg2Rad;
  d.maxMotorTorque = NonNeg(motor_.maxMotorTorque);
  return b.world->CreateJoint(&d);
}

void WheelJoint2D::ApplyLive() {
  auto* j = static_cast<b2WheelJoint*>(joint_);
  if (!j) return;
  float k, c;
  // Worked out again from the bodies' masses at this moment, so after a mass change the stored
  // frequency takes full effect once this runs or the joint is rebuilt.
  b2LinearStiffness(k, c, NonNeg(suspension_.frequency), NonNeg(suspension_.dampingRatio), j->GetBodyA(), j->GetBodyB());
  j->SetStiffness(k);
  j->SetDamping(c);
  j->EnableMotor(useMotor_);
  j->SetMotorSpeed(mirror_ * motor_.motorSpeed * Mathf::Deg2Rad);
  j->SetMaxMotorTorque(NonNeg(motor_.maxMotorTorque));
  Wake(j);
}

float WheelJoint2D::jointTranslation() const {
  return joint_ ? static_cast<b2WheelJoint*>(joint_)->GetJointTranslation() : 0.0f;
}
float WheelJoint2D::jointSpeed() const {
  // This is the wheel's spin in degrees per second, with the same sign as the motor speed, and not
  // its movement along the suspension axis.
  return joint_ ? mirror_ * static_cast<b2WheelJoint*>(joint_)->GetJointAngularSpeed() * Mathf::Rad2Deg : 0.0f;
}

}  // namespace eng
