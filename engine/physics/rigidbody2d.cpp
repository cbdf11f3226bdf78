/*
 * Wraps one Box2D body for a game object and keeps the settings that must outlive it. The body is
 * built on first enable from the world transform and the stored fields, and DestroyBody saves its
 * velocities before it goes. Without a body, getters fall back to fields, the transform or
 * defaults. Pose setters write the Transform and reach the body through PhysicsWorld::SyncBody,
 * while MovePosition and MoveRotation leave targets for the step. Angles are degrees in the public
 * calls and radians in the body and the fields.
 */
#include "engine/physics/rigidbody2d.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_internal.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace {
b2BodyType BodyTypeToB2(RigidbodyType2D t) {
  switch (t) {
    case RigidbodyType2D::Dynamic: return b2_dynamicBody;
    case RigidbodyType2D::Kinematic: return b2_kinematicBody;
    case RigidbodyType2D::Static: return b2_staticBody;
  }
  return b2_dynamicBody;
}

// Logs and returns false for NaN or infinity; the setters then return early, so a bad value
// changes neither the stored field nor the body.
bool CheckFinite(float v, const char* what, const std::string& who) {
  if (std::isfinite(v)) return true;
  Log::Error(std::string("Rigidbody2D ") + what + " must be finite on " + who);
  return false;
}
bool CheckFinite(Vector2 v, const char* what, const std::string& who) {
  if (Finite(v)) return true;
  Log::Error(std::string("Rigidbody2D ") + what + " must be finite on " + who);
  return false;
}
}  // namespace

Rigidbody2D::Rigidbody2D() { SetTickFlags(kTickNone); }

Rigidbody2D::~Rigidbody2D() { DestroyBody(); }

// The first enable creates the body and later ones reuse it. A component refused as a duplicate
// still has no body, so it tries again on each enable.
void Rigidbody2D::OnEnable() {
  if (!body_) {
    CreateBody();
    return;
  }
  seenVersion_ = 0;  // re-read the transform
  PhysicsWorld::Get().SyncBody(this);
  // Enabled after the sync, so the body comes back at its current transform and not where it was
  // when disabled.
  body_->SetEnabled(simulated_);
  if (simulated_ && type_ != RigidbodyType2D::Static) body_->SetAwake(true);
  PhysicsWorld::Get().BodyStateChanged();
}

// Pending moves are dropped so an old target cannot pull the body after a later enable. The body
// itself is kept, merely disabled.
void Rigidbody2D::OnDisable() {
  movePending_ = rotPending_ = false;
  if (!body_) return;
  body_->SetEnabled(false);
  PhysicsWorld::Get().BodyStateChanged();
}

void Rigidbody2D::OnDestroy() { DestroyBody(); }

void Rigidbody2D::CreateBody() {
  // The first component to own a body wins, whatever the component order; a second one stays
  // without a body and its calls take the no-body paths.
  Object* o = gameObject();
  for (const auto& c : o->components())
    if (auto* other = dynamic_cast<Rigidbody2D*>(c.get()); other && other != this && other->body_) {
      duplicate_ = true;
      Log::Error("A second Rigidbody2D on " + o->name() + " is ignored");
      return;
    }
  PhysicsWorld& w = PhysicsWorld::Get();
  tf_ = transform();
  const Matrix4x4& m = tf_->localToWorldMatrix();
  b2BodyDef def;
  def.type = BodyTypeToB2(type_);
  def.position.Set(m.m[0][3], m.m[1][3]);
  float ax = m.m[0][0], ay = m.m[1][0];
  // The angle comes from the world x axis. If scale has squashed that axis to almost nothing, the
  // y axis serves instead: a 90 degree turn has y axis (-1, 0), and atan2(1, 0) is again 90
  // degrees.
  def.angle = (ax * ax + ay * ay > 1e-12f) ? std::atan2(ay, ax) : std::atan2(-m.m[0][1], m.m[1][1]);
  if (!std::isfinite(def.angle)) def.angle = 0.0f;
  def.linearVelocity = eng::ToB2(velocity_);
  def.angularVelocity = angularVelocity_;
  def.linearDamping = drag_;
  def.angularDamping = angularDrag_;
  def.gravityScale = gravityScale_;
  def.bullet = ccd_ == CollisionDetectionMode2D::Continuous;
  def.fixedRotation = freezeRotation();
  def.enabled = simulated_ && isActiveAndEnabled();
  // Lets code that holds a b2Body find its component again.
  def.userData.pointer = reinterpret_cast<uintptr_t>(this);
  body_ = w.b2world()->CreateBody(&def);
  ApplyMass();
  w.AddBody(this);
}

void Rigidbody2D::DestroyBody() {
  if (!body_) return;
  PhysicsWorld& w = PhysicsWorld::Get();
  // Read back before the body goes, so a later CreateBody starts with the same motion. The angular
  // value stays in radians.
  velocity_ = FromB2(body_->GetLinearVelocity());
  angularVelocity_ = body_->GetAngularVelocity();
  w.RemoveBody(this);  // detaches colliders and joints first
  w.b2world()->DestroyBody(body_);
  body_ = nullptr;
}

void Rigidbody2D::set_bodyType(RigidbodyType2D t) {
  if (t == type_) return;
  type_ = t;
  if (body_) {
    body_->SetType(BodyTypeToB2(t));
    if (t != RigidbodyType2D::Static && body_->IsEnabled()) body_->SetAwake(true);
    // SetType makes Box2D recompute mass from the fixtures, so a mass set by hand, or the unit
    // fallback, has to be put back.
    ApplyMass();
    PhysicsWorld::Get().BodyStateChanged();
  } else if (t == RigidbodyType2D::Static) {
    velocity_ = Vector2::zero();
    angularVelocity_ = 0.0f;
  }
}

// While the component is inactive just the flag changes; OnEnable or CreateBody applies it later.
void Rigidbody2D::set_simulated(bool on) {
  if (on == simulated_) return;
  simulated_ = on;
  if (!body_ || !isActiveAndEnabled()) return;
  if (on) {
    // The transform may have moved while simulation was off, so it is read again before the body
    // is enabled.
    seenVersion_ = 0;
    PhysicsWorld::Get().SyncBody(this);
  } else {
    movePending_ = rotPending_ = false;
  }
  body_->SetEnabled(on);
  if (on && type_ != RigidbodyType2D::Static) body_->SetAwake(true);
  PhysicsWorld::Get().BodyStateChanged();
}

float Rigidbody2D::mass() const {
  if (!body_) return autoMass_ ? 1.0f : mass_;
  // Pending fixture rebuilds can change the mass, so they are carried out before it is read.
  PhysicsWorld::Get().SyncTransforms();
  return body_->GetMass();
}

void Rigidbody2D::set_mass(float m) {
  if (!std::isfinite(m) || m <= 0.0f) {
    Log::Error("Rigidbody2D mass must be finite and > 0 on " + name());
    return;
  }
  mass_ = m;
  autoMass_ = false;
  ApplyMass();
  PhysicsWorld::Get().BodyStateChanged();
}

void Rigidbody2D::set_useAutoMass(bool on) {
  if (on == autoMass_) return;
  autoMass_ = on;
  if (body_) {
    // ApplyMass leaves a positive automatic mass alone, so without this reset the previous
    // hand-set mass would survive the switch.
    if (on) body_->ResetMassData();
    ApplyMass();
  }
  PhysicsWorld::Get().BodyStateChanged();
}

// Must run again after any Box2D call that resets mass data. Automatic mass keeps what the
// fixtures give; a set mass keeps their centre and scales their inertia.
void Rigidbody2D::ApplyMass() {
  if (!body_ || type_ != RigidbodyType2D::Dynamic) return;
  if (autoMass_) {
    // The library leaves a dynamic body without dense fixtures massless, so gravity would not move
    // it and joints would hold it like a wall: give it a unit mass instead.
    if (body_->GetMass() > 0.0f) return;
    b2MassData unit;
    unit.mass = 1.0f;
    unit.center.SetZero();
    unit.I = freezeRotation() ? 0.0f : 1.0f / 6.0f;
    body_->SetMassData(&unit);
    return;
  }
  body_->ResetMassData();
  b2MassData md;
  body_->GetMassData(&md);
  float cc = b2Dot(md.center, md.center);
  // Box2D reports inertia about the body origin, so the offset part is removed before scaling.
  // With mass 2, centre (1,0) and I 3, the central part is 3 - 2*1 = 1; for a set mass of 4 it
  // scales to 2, and adding 4*1 back gives 6.
  float central = md.I - md.mass * cc;
  float scale = md.mass > 0.0f ? mass_ / md.mass : 1.0f;
  b2MassData out;
  out.mass = mass_;
  out.center = md.center;
  float ic = central > 0.0f ? central * scale : mass_ / 6.0f;
  if (freezeRotation()) ic = 0.0f;
  out.I = ic > 0.0f ? ic + mass_ * cc : 0.0f;
  // The library re-centres the inertia and asserts it stays positive: refuse a cancelled one.
  if (out.I > 0.0f && !(out.I - mass_ * cc > 0.0f)) out.I = 0.0f;
  body_->SetMassData(&out);
}

float Rigidbody2D::inertia() const {
  if (!body_) return 0.0f;
  PhysicsWorld::Get().SyncTransforms();
  // GetInertia is about the body origin; subtracting mass times squared centre distance gives the
  // inertia about the centre of mass.
  return body_->GetInertia() - body_->GetMass() * b2Dot(body_->GetLocalCenter(), body_->GetLocalCenter());
}

Vector2 Rigidbody2D::centerOfMass() const {
  if (!body_) return Vector2::zero();
  PhysicsWorld::Get().SyncTransforms();
  return FromB2(body_->GetLocalCenter());
}

Vector2 Rigidbody2D::worldCenterOfMass() const {
  if (!body_) return Vector2(transform()->position());
  PhysicsWorld::Get().SyncTransforms();
  return FromB2(body_->GetWorldCenter());
}

void Rigidbody2D::set_gravityScale(float g) {
  if (!CheckFinite(g, "gravityScale", name())) return;
  gravityScale_ = g;
  if (body_) {
    body_->SetGravityScale(g);
    // A sleeping body is not integrated, so without waking it the new scale would have no effect
    // until something touched it.
    if (body_->IsEnabled() && type_ == RigidbodyType2D::Dynamic) body_->SetAwake(true);
  }
}

void Rigidbody2D::set_drag(float d) {
  if (!CheckFinite(d, "drag", name())) return;
  // Negative drag is clamped to 0, as it would speed the body up.
  drag_ = std::max(0.0f, d);
  if (body_) body_->SetLinearDamping(drag_);
}

void Rigidbody2D::set_angularDrag(float d) {
  if (!CheckFinite(d, "angularDrag", name())) return;
  angularDrag_ = std::max(0.0f, d);
  if (body_) body_->SetAngularDamping(angularDrag_);
}

Vector2 Rigidbody2D::velocity() const { return body_ ? FromB2(body_->GetLinearVelocity()) : velocity_; }

void Rigidbody2D::set_velocity(Vector2 v) {
  if (!CheckFinite(v, "velocity", name())) return;
  // Ignored for static bodies, which do not move. Without a body the value is stored and handed
  // over by CreateBody.
  if (type_ == RigidbodyType2D::Static) return;
  if (!body_) { velocity_ = v; return; }
  body_->SetLinearVelocity(eng::ToB2(v));
  if (body_->IsEnabled()) body_->SetAwake(true);
}

float Rigidbody2D::angularVelocity() const {
  return (body_ ? body_->GetAngularVelocity() : angularVelocity_) * Mathf::Rad2Deg;
}

void Rigidbody2D::set_angularVelocity(float deg) {
  if (!CheckFinite(deg, "angularVelocity", name())) return;
  if (type_ == RigidbodyType2D::Static) return;
  // A frozen rotation has no spin to set (the library would still turn the body by it).
  if (freezeRotation() && type_ == RigidbodyType2D::Dynamic) deg = 0.0f;
  if (!body_) { angularVelocity_ = deg * Mathf::Deg2Rad; return; }
  body_->SetAngularVelocity(deg * Mathf::Deg2Rad);
  if (body_->IsEnabled()) body_->SetAwake(true);
}

Vector2 Rigidbody2D::GetPointVelocity(Vector2 p) const {
  // Without a body there is no centre to spin about, so the linear velocity is returned for any
  // point.
  if (!body_) return velocity_;
  return FromB2(body_->GetLinearVelocityFromWorldPoint(eng::ToB2(p)));
}

Vector2 Rigidbody2D::position() const {
  if (!body_) return Vector2(transform()->position());
  // Applies a transform written since the last sync, so the result agrees with the Transform even
  // between steps.
  PhysicsWorld::Get().SyncBody(const_cast<Rigidbody2D*>(this));
  return FromB2(body_->GetPosition());
}

float Rigidbody2D::rotation() const {
  if (!body_) {
    const Matrix4x4& m = transform()->localToWorldMatrix();
    return std::atan2(m.m[1][0], m.m[0][0]) * Mathf::Rad2Deg;
  }
  PhysicsWorld::Get().SyncBody(const_cast<Rigidbody2D*>(this));
  return body_->GetAngle() * Mathf::Rad2Deg;
}

void Rigidbody2D::set_position(Vector2 p) {
  if (!CheckFinite(p, "position", name())) return;
  Transform* t = transform();
  // The Transform is written first and the body follows through the sync; z is kept because
  // physics works in x and y alone.
  t->SetPosition(Vector3(p.x, p.y, t->position().z));
  if (body_) PhysicsWorld::Get().SyncBody(this);
}

void Rigidbody2D::set_rotation(float deg) {
  if (!CheckFinite(deg, "rotation", name())) return;
  float cur = rotation();
  Transform* t = transform();
  // Turns by the difference about world z, so any tilt about the other axes survives. From 30 to
  // 90 degrees it applies 60.
  t->SetRotation(Quaternion::AngleAxis(deg - cur, Vector3::forward()) * t->rotation());
  if (body_) PhysicsWorld::Get().SyncBody(this);
}

// Records a target and moves nothing yet; a second call before the step replaces the first. Unlike
// set_position, it does nothing without an enabled body.
void Rigidbody2D::MovePosition(Vector2 p) {
  if (!CheckFinite(p, "MovePosition target", name())) return;
  if (!body_ || !body_->IsEnabled()) return;
  moveTarget_ = p;
  movePending_ = true;
}

void Rigidbody2D::MoveRotation(float deg) {
  if (!CheckFinite(deg, "MoveRotation target", name())) return;
  if (!body_ || !body_->IsEnabled()) return;
  rotTarget_ = deg * Mathf::Deg2Rad;
  rotPending_ = true;
}

void Rigidbody2D::AddForce(Vector2 f, ForceMode2D mode) {
  if (!CheckFinite(f, "force", name())) return;
  if (!body_ || !body_->IsEnabled() || type_ != RigidbodyType2D::Dynamic) return;
  // A force is summed up and acts over the next step, while an impulse changes the velocity at
  // once. Both wake the body.
  if (mode == ForceMode2D::Force)
    body_->ApplyForceToCenter(eng::ToB2(f), true);
  else
    body_->ApplyLinearImpulseToCenter(eng::ToB2(f), true);
}

void Rigidbody2D::AddForceAtPosition(Vector2 f, Vector2 p, ForceMode2D mode) {
  if (!CheckFinite(f, "force", name()) || !CheckFinite(p, "force position", name())) return;
  if (!body_ || !body_->IsEnabled() || type_ != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Force)
    body_->ApplyForce(eng::ToB2(f), eng::ToB2(p), true);
  else
    body_->ApplyLinearImpulse(eng::ToB2(f), eng::ToB2(p), true);
}

void Rigidbody2D::AddRelativeForce(Vector2 f, ForceMode2D mode) {
  if (!body_) return;
  // Turns the local vector by the body's angle, without scale. AddForce does the remaining checks;
  // a non-finite input is still non-finite after the rotation.
  AddForce(FromB2(body_->GetWorldVector(eng::ToB2(f))), mode);
}

void Rigidbody2D::AddTorque(float t, ForceMode2D mode) {
  if (!CheckFinite(t, "torque", name())) return;
  if (!body_ || !body_->IsEnabled() || type_ != RigidbodyType2D::Dynamic) return;
  if (mode == ForceMode2D::Force)
    body_->ApplyTorque(t, true);
  else
    body_->ApplyAngularImpulse(t, true);
}

void Rigidbody2D::Sleep() {
  // Putting a Box2D body to sleep also clears its velocities and accumulated forces.
  if (body_) body_->SetAwake(false);
}

void Rigidbody2D::WakeUp() {
  if (body_ && body_->IsEnabled() && type_ != RigidbodyType2D::Static) body_->SetAwake(true);
}

bool Rigidbody2D::IsSleeping() const { return !body_ || !body_->IsAwake(); }

void Rigidbody2D::set_collisionDetectionMode(CollisionDetectionMode2D m) {
  ccd_ = m;
  if (body_) body_->SetBullet(m == CollisionDetectionMode2D::Continuous);
}

// Remembers where the body is now, as the position for frozen axes to be held at.
void Rigidbody2D::CaptureHeld() {
  if (!body_) return;
  heldX_ = body_->GetPosition().x;
  heldY_ = body_->GetPosition().y;
}

void Rigidbody2D::set_constraints(RigidbodyConstraints2D c) {
  constraints_ = c;
  if (!body_) return;
  body_->SetFixedRotation(freezeRotation());
  CaptureHeld();
  // SetFixedRotation resets the mass data when the flag changes, so the mass must be applied after
  // it, with the inertia zeroed or restored to match.
  ApplyMass();
  if (body_->IsEnabled() && type_ != RigidbodyType2D::Static) body_->SetAwake(true);
}

void Rigidbody2D::set_freezeRotation(bool on) {
  auto c = static_cast<uint8_t>(constraints_);
  // Bit 4 is the rotation freeze and the other bits are kept: 1 becomes 5 when switched on, and 5
  // becomes 1 when switched off.
  c = on ? (c | 4u) : (c & ~4u);
  set_constraints(static_cast<RigidbodyConstraints2D>(c));
}

bool Rigidbody2D::IsTouching(const Collider2D* other) const { return PhysicsWorld::Get().IsTouchingBody(this, other); }

}  // namespace eng
