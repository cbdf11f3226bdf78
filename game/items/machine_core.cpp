// The machines, their lightning line and the two template movers.
#include "game/items/machine_core.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/sound_manager.h"
#include "game/framework/static_variable.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/spawn_system.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// Runs machines that are switched by a touch, worn by a character, clamped onto a target or left
// to act by themselves. A spawn goes through Initialized, where the base first collects the body
// and colliders and the derived class then restores its idle state, so overrides call the base
// before using either. Touches arrive through shared game events that a machine listens to while
// it is enabled. Delayed calls and tweens are tied to the machine's life, since machines are
// pooled and reused. The lightning line and the movers at the end update themselves each frame
// from the objects they refer to.
void PlaySound(Sound id) {
  if (SoundManager* sound = SoundManager::Current()) sound->PlaySound(id, 1.0f);
}

void SetShown(const eng::Ref<eng::Object>& o, bool shown) {
  if (eng::Object* obj = o.Get()) obj->SetActive(shown);
}

}  // namespace

// ---------------------------------------------------------------- MachineCore

void MachineCore::Initialized(PoolName id, bool isReverse) {
  ObjectCore::Initialized(id, isReverse);
  rb = gameObject()->GetComponent<eng::Rigidbody2D>();
  // Rebuilt on each spawn; otherwise a reused machine would list its colliders twice.
  cols.clear();
  for (eng::Collider2D* c : gameObject()->GetComponents<eng::Collider2D>()) cols.emplace_back(c);
  IsUsing = false;
}

void MachineCore::UsingMachine(bool _isUsing) { IsUsing = _isUsing; }

void MachineCore::OnUsing(eng::Transform*) { IsUsing = true; }

void MachineCore::AddForce(Vector2 direction, float force) {
  ObjectCore::AddForce(direction, force);
  // On top of what the base does, the body gets half the force as one impulse: a force of 10 along
  // a unit direction adds 5.
  if (eng::Rigidbody2D* body = rb.Get()) body->AddForce(direction * (force * 0.5f), eng::ForceMode2D::Impulse);
}

void MachineCore::OnEnable() {
  ObjectCore::OnEnable();
  // Paired with the removal in OnDisable, so a machine lying in the pool hears no touches and one
  // enabled again is not called twice.
  GameEvent::OnTouchBegan.Add(eng::bind<&MachineCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&MachineCore::OnTouchEnded>(this));
}

void MachineCore::OnDisable() {
  ObjectCore::OnDisable();
  GameEvent::OnTouchBegan.Remove(eng::bind<&MachineCore::OnTouchBegan>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&MachineCore::OnTouchEnded>(this));
}

void MachineCore::OnTouchBegan(eng::RaycastHit2D hit) {
  if (!hit.collider) return;
  eng::Object* o = hit.collider->gameObject();
  // The touched object must both carry this machine's tag and belong to it, so touching another
  // machine with the same tag does not select this one.
  if (o && o->CompareTag(Tag) && IsOwnObject(o)) DragState = ::DragState::Selection;
}

void MachineCore::OnTouchEnded(Vector2) {
  if (DragState != ::DragState::None) DragState = ::DragState::None;
}

void MachineCore::SetColliders(bool enabled) {
  for (const auto& c : cols)
    if (eng::Collider2D* col = c.Get()) col->set_enabled(enabled);
}

Vector2 MachineCore::WorldOfScreen(Vector2 screen) {
  eng::Camera* cam = eng::Camera::main();
  // Without a main camera the screen point is passed back unchanged.
  if (!cam) return screen;
  Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
  return {w.x, w.y};
}

// ---------------------------------------------------------------- tap switching

void TapSwitchMachine::OnTouchBegan(eng::RaycastHit2D hit) {
  // Comparing roots lets a touch on a child part count as well. The point is kept in world units,
  // to be compared with the release.
  if (hit.collider && hit.collider->gameObject() && hit.collider->gameObject()->root() == gameObject()) {
    _isMine = true;
    _lastPosition = {hit.point.x, hit.point.y, 0.0f};
  }
  MachineCore::OnTouchBegan(hit);
}

void TapSwitchMachine::OnTouchEnded(Vector2 touchPosition) {
  // Releases come through the shared event, so one whose touch began elsewhere has to be ignored.
  if (!_isMine) return;
  _isMine = false;
  // A release near the starting point is a tap and switches the machine; a longer way is a drag
  // and does not. Either way the base call then ends the selection.
  const Vector2 released = WorldOfScreen(touchPosition);
  if (Vector2::Distance(released, {_lastPosition.x, _lastPosition.y}) < kTapDistance) OnUsing(nullptr);
  MachineCore::OnTouchEnded(touchPosition);
}

// ---------------------------------------------------------------- CatholeLightMachine

void CatholeLightMachine::Initialized(PoolName id, bool isReverse) {
  MachineCore::Initialized(id, isReverse);
  // A machine pooled in the middle of a touch would otherwise take the next release as its own.
  _isMine = false;
  SetShown(Light, false);
}

void CatholeLightMachine::OnUsing(eng::Transform*) {
  // The base sets IsUsing, while this flips it, so the next tap turns the light off again.
  IsUsing = !IsUsing;
  SetShown(Light, IsUsing);
  PlaySound(Sound::MachineSwitch);
}

// ---------------------------------------------------------------- ElectricHydraulicTripleMachine

void ElectricHydraulicTripleMachine::Initialized(PoolName id, bool isReverse) {
  MachineCore::Initialized(id, isReverse);
  _isMine = false;
  IsUsing = false;
  PlayClip(0);
}

const eng::AnimClip* ElectricHydraulicTripleMachine::GetAnimationByIndex(int index) const {
  const eng::ClipPlayer* player = _animation.Get();
  // A missing player or an index out of range gives null, which PlayClip takes as nothing to play.
  if (!player || index < 0 || index >= static_cast<int>(player->clips.size())) return nullptr;
  return &player->clips[static_cast<size_t>(index)];
}

void ElectricHydraulicTripleMachine::PlayClip(int index) {
  eng::ClipPlayer* player = _animation.Get();
  if (const eng::AnimClip* clip = GetAnimationByIndex(index)) player->Play(clip->name);
}

void ElectricHydraulicTripleMachine::OnUsing(eng::Transform*) {
  // Picked before the flip, so switching on plays clip 0 and switching off plays clip 1.
  const int clip = IsUsing ? 1 : 0;
  IsUsing = !IsUsing;
  PlayClip(clip);
  PlaySound(Sound::MachineSwitch);
}

// ---------------------------------------------------------------- ConveyorMachine

void ConveyorMachine::Initialized(PoolName id, bool isReverse) {
  MachineCore::Initialized(id, isReverse);
  // The wheels take their turn from the belt's x direction, so belts with x of 1 and -1 turn them
  // opposite ways.
  for (const auto& w : smartRotations)
    if (SmartRotation* r = w.Get()) r->directionRotation = {0.0f, 0.0f, direction.x};
}

void ConveyorMachine::Start() {
  for (const auto& w : smartRotations)
    if (SmartRotation* r = w.Get()) r->Init();
}

void ConveyorMachine::OnCollisionStay2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!other) return;
  // Another conveyor (or this one) lying on the belt is left alone.
  if (other->root()->name() == gameObject()->root()->name()) return;
  // Goods are carried by the belt's own collider; touching another collider of the machine moves
  // nothing.
  if (!ConveyorCollider.Get() || collision.otherCollider != ConveyorCollider.Get()) return;
  eng::Rigidbody2D* body = collision.rigidbody;
  if (!body) return;
  // The velocity is replaced, not added to, so long contact does not build up speed. A direction
  // of (3, 4) with speed 2 gives (1.2, 1.6), and a zero direction stops the load.
  const Vector3 d{direction.x, direction.y, 0.0f};
  const Vector3 v = d.magnitude() > 1e-5f ? d.normalized() * speed : Vector3::zero();
  body->set_velocity({v.x, v.y});
}

// ---------------------------------------------------------------- JetEngineMachine

void JetEngineMachine::Initialized(PoolName id, bool isReverse) {
  MachineCore::Initialized(id, isReverse);
  SetRunning(false);
}

void JetEngineMachine::SetRunning(bool on) {
  isActive = on;
  SetShown(touchHandle, on);
  SetShown(fireForce, on);
  // Update moves a running engine by its position, so gravity is taken off meanwhile; switched
  // off, it falls again.
  if (eng::Rigidbody2D* body = rb.Get()) body->set_gravityScale(on ? 0.0f : 1.0f);
}

void JetEngineMachine::OnTouchBegan(eng::RaycastHit2D hit) {
  eng::Object* handle = touchHandle.Get();
  if (hit.collider && handle) {
    // The test measures the distance to the handle's position, so it also works while the handle
    // is hidden and can start the engine again. Returning after the switch keeps this touch from
    // beginning a drag.
    const Vector3 h = handle->transform()->position();
    if (Vector2::Distance(hit.point, {h.x, h.y}) < kHandleReach) {
      SetRunning(!isActive);
      PlaySound(Sound::MachineSwitch);
      return;
    }
  }
  MachineCore::OnTouchBegan(hit);
}

void JetEngineMachine::OnTouchEnded(Vector2) { DragState = ::DragState::None; }

void JetEngineMachine::Update() {
  if (!isActive) return;
  eng::Transform* t = transform();
  // The engine travels against its right axis, with the flame side leading the sign here.
  t->SetPosition(t->position() - t->right() * (moveSpeed * eng::Time::deltaTime()));
}

void JetEngineMachine::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (!isActive || collision.contactCount < 1) return;
  // The right axis is mirrored at the surface as r - 2(r·n)n. With right (1, 0) and normal (1, 0)
  // the dot is 1 and the result (-1, 0), so the engine turns back; the sign of the normal makes no
  // difference.
  const Vector2 n = collision.GetContact(0).normal;
  const Vector3 r = transform()->right();
  const float dot = r.x * n.x + r.y * n.y;
  const Vector3 bounced{r.x - 2.0f * dot * n.x, r.y - 2.0f * dot * n.y, 0.0f};
  if (bounced.magnitude() > 1e-5f) transform()->SetRight(bounced.normalized());
}

// ---------------------------------------------------------------- worn machines

void WornMachine::Initialized(PoolName id, bool isReverse) {
  MachineCore::Initialized(id, isReverse);
  // A machine pooled while worn comes back with its colliders and a body of its own.
  CharacterTransform = nullptr;
  SetColliders(true);
  if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  ShowWorn(false);
}

void WornMachine::CharacterConnect(eng::Object* character) {
  CharacterTransform = character;
  // While worn, the machine is kinematic and has no colliders, so physics neither drags it off nor
  // pushes it against the wearer.
  if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Kinematic);
  SetColliders(false);
  // Connecting again during the delay restarts the wait instead of leaving two calls pending.
  showCall_.Kill();
  if (ShowsOnConnect()) {
    eng::Ref<WornMachine> self(this);
    showCall_ = CoroutineUtils::PlayCoroutine(
        [self] {
          if (WornMachine* m = self.Get()) m->ShowWorn(true);
        },
        kShowDelay, eng::LifeToken::Of(gameObject()));
  }
  ObjectCore::CharacterConnect(character);
}

void WornMachine::CharacterDisconnect(eng::Object* character) {
  CharacterTransform = nullptr;
  if (eng::Rigidbody2D* body = rb.Get()) body->set_bodyType(eng::RigidbodyType2D::Dynamic);
  // Let go before the flames lit: they stay out.
  showCall_.Kill();
  eng::Transform* t = transform();
  // A rise left from an earlier release would pull against the new one.
  eng::Tweens::KillAll(t);
  eng::Ref<WornMachine> self(this);
  // The body is dynamic at once, but the colliders return when the rise is complete, so the
  // machine gains some distance from the wearer before it can touch anything.
  eng::Tw::MoveY(t, t->position().y + kRise, kRiseSeconds)
      .SetLife(eng::LifeToken::Of(gameObject()))
      .OnComplete([self] {
        if (WornMachine* m = self.Get()) m->SetColliders(true);
      });
  ShowWorn(false);
  ObjectCore::CharacterDisconnect(character);
}

void WornMachine::OnDisable() {
  // A machine pooled during the delay must not light up in its next life.
  showCall_.Kill();
  MachineCore::OnDisable();
}


void JetPackMachine::ShowWorn(bool shown) {
  for (const auto& f : JetFlames) SetShown(f, shown);
}

void ParachuteMachine::UsingMachine(bool _isUsing) {
  IsUsing = _isUsing;
  // Passing false leaves the parachute open; it is hidden on disconnect and on the next spawn,
  // both through ShowWorn(false).
  if (_isUsing) ShowWorn(true);
}

void ParachuteMachine::ShowWorn(bool shown) { SetShown(Parachute, shown); }

// ---------------------------------------------------------------- PumpkinHaloweenMachine

void PumpkinHaloweenMachine::InfluenceOfPower(::PowerData power) {
  ObjectCore::InfluenceOfPower(power);
  // The wait counts as over, so the pumpkin hops on its next grounded frame.
  timer = TimeJump;
}

bool PumpkinHaloweenMachine::IsGrounded() const {
  const Vector3 p = transform()->position();
  return static_cast<bool>(
      eng::Physics2D::Raycast({p.x, p.y}, Vector2::down(), kGroundProbe, eng::Physics2D::MaskOf({kGroundLayer})));
}

void PumpkinHaloweenMachine::Update() {
  // The timer stands still in the air, so TimeJump is a wait on the ground between hops.
  if (!IsGrounded()) return;
  timer += eng::Time::deltaTime();
  if (timer > TimeJump) {
    timer = 0.0f;
    Hop();
  }
}

void PumpkinHaloweenMachine::Hop() {
  if (eng::Transform* pic = TransformOf(PumpkinAnimation)) {
    // SetTarget below ties the sequence to the picture, which is how this call finds one still
    // running from the last hop. The tilt goes to -50 degrees in 0.25 s and back in 0.15 s.
    eng::Tweens::KillAll(pic);
    eng::Tw::Sequence()
        .Append(eng::Tw::LocalRotateZ(pic, -50.0f, 0.25f))
        .Append(eng::Tw::LocalRotateZ(pic, 0.0f, 0.15f))
        .SetTarget(pic)
        .SetLife(eng::LifeToken::Of(gameObject()));
  }
  if (eng::Rigidbody2D* body = rb.Get()) {
    const Vector3 local = transform()->InverseTransformDirection({1.0f, 1.0f, 0.0f}).normalized();
    body->AddForce(Vector2{local.x, local.y} * kHopImpulse, eng::ForceMode2D::Impulse);
  }
  PlaySound(Sound::PumpkinHop);
}

// ---------------------------------------------------------------- TeslaCoilMachine

void TeslaCoilMachine::Initialized(PoolName id, bool isReverse) {
  MachineCore::Initialized(id, isReverse);
  NumberLighting = NumberLightingPerSecond;
  timer = 0.0f;
}

void TeslaCoilMachine::Update() {
  timer += eng::Time::deltaTime();
  // NumberLighting serves as the seconds between strikes, so a larger value makes them rarer.
  if (timer > NumberLighting) {
    timer = 0.0f;
    Strike();
  }
}

void TeslaCoilMachine::Strike() {
  SpawnSystem* spawn = SpawnSystem::Get();
  if (!spawn) return;
  auto live = [](const eng::Ref<eng::Object>& e) {
    const eng::Object* o = e.Get();
    return o && o->activeInHierarchy();
  };
  const auto& list = spawn->lstObject;
  // The coil may be listed itself, so a single live entry could be the coil with nothing to
  // strike.
  if (std::count_if(list.begin(), list.end(), live) < 2) return;
  bool struck = false;
  std::vector<eng::Ref<eng::Object>> others;
  // The candidates are gathered afresh for each line, since the damage just dealt may have taken
  // an object out of play. Lines draw independently, so two may strike the same object.
  for (const auto& lineRef : Lightings) {
    // Drawn among the live entries other than the coil, so the pick always ends.
    others.clear();
    for (const auto& e : spawn->lstObject)
      if (live(e) && e.Get() != gameObject()) others.push_back(e);
    if (others.empty()) return;
    eng::Object* target = others[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(others.size())))].Get();
    ObjectCore* core = target ? target->GetComponent<ObjectCore>() : nullptr;
    if (!core) continue;
    const Vector3 at = core->GetPosition() - Vector3{0.2f, 0.2f, 0.2f};
    core->OnAOEDamage(at, 5.0f, Damage, ParticleType::Lighting);
    if (LineRenderContrl* line = lineRef.Get()) {
      // Set before Show, which measures the distance to it for the texture tiling.
      line->Target = core->GetCenter();
      line->Show();
    }
    struck = true;
  }
  if (struck) PlaySound(Sound::TeslaZap);
}

// ---------------------------------------------------------------- TrapMachine

void TrapMachine::Initialized(PoolName id, bool isReverse) {
  MachineCore::Initialized(id, isReverse);
  // A reused trap may have its jaws shut or still closing. The tweens are killed before the reset,
  // or they would go on turning the opened jaws.
  for (const auto& jaw : {part1, part2})
    if (eng::Transform* j = TransformOf(jaw)) {
      eng::Tweens::KillAll(j);
      j->SetLocalRotation(eng::Quaternion::identity());
    }
  // These steps undo OnUsing, which turned the colliders off, made the body kinematic and froze
  // its rotation.
  SetColliders(true);
  targetObject = nullptr;
  hasTarget_ = false;
  if (eng::Rigidbody2D* body = rb.Get()) {
    body->set_bodyType(eng::RigidbodyType2D::Dynamic);
    body->set_constraints(eng::RigidbodyConstraints2D::None);
  }
}

void TrapMachine::OnCollisionEnter2D(const eng::Collision2D& collision) {
  eng::Object* other = collision.collider ? collision.collider->gameObject() : collision.gameObject;
  if (!other) return;
  eng::Object* root = other->root();
  // The root's tag decides, so touching with a limb or a part of a weapon snaps the trap as well.
  if (!root->CompareTag("People") && !root->CompareTag("Weapon")) return;
  eng::Log::Info("[TrapMachine] collision: " + root->tag());
  const eng::LifeToken life = eng::LifeToken::Of(gameObject());
  // The jaws turn by the same amount in opposite senses. A further hit kills the running turn and
  // starts it again.
  if (eng::Transform* a = TransformOf(part1)) {
    eng::Tweens::KillAll(a);
    eng::Tw::Rotate(a, Vector3{0.0f, 0.0f, radian}, kCloseSeconds).SetLife(life);
  }
  if (eng::Transform* b = TransformOf(part2)) {
    eng::Tweens::KillAll(b);
    eng::Tw::Rotate(b, Vector3{0.0f, 0.0f, -radian}, kCloseSeconds).SetLife(life);
  }
  PlaySound(Sound::TrapSnap);
}

ClampingTrap::Result TrapMachine::UseTrap(eng::Object* part) {
  // The first part holds the trap: later ones get AlreadyUsing and change nothing, and so does a
  // null part.
  if (IsUsing || !part) return Result::AlreadyUsing;
  OnUsing(part->transform());
  return Result::Closed;
}

void TrapMachine::OnUsing(eng::Transform* target) {
  // From here Update places the trap on its target, so physics must not move it or let it collide
  // with what it holds.
  SetColliders(false);
  if (eng::Rigidbody2D* body = rb.Get()) {
    body->set_bodyType(eng::RigidbodyType2D::Kinematic);
    body->set_constraints(eng::RigidbodyConstraints2D::FreezeRotation);
  }
  targetObject = target ? target->gameObject() : nullptr;
  // Kept beside the reference so that Update can tell a target that vanished from none at all; the
  // life number tells a reused instance from the one that was caught.
  hasTarget_ = target != nullptr;
  targetLife_ = target ? target->gameObject()->life() : 0;
  MachineCore::OnUsing(target);
}

void TrapMachine::Update() {
  if (!hasTarget_) return;
  eng::Transform* t = TransformOf(targetObject);
  // A target gone from the scene, or pooled and reused since, is let go of: back to the pool.
  if (!t || !t->gameObject()->activeInHierarchy() || t->gameObject()->life() != targetLife_) {
    targetObject = nullptr;
    hasTarget_ = false;
    RemoveObject();
    return;
  }
  transform()->SetPosition(t->position());
}

// ---------------------------------------------------------------- LineRenderContrl

void LineRenderContrl::Awake() {
  eng::LineRenderer* line = gameObject()->GetComponent<eng::LineRenderer>();
  lineRer = line;
  if (!line) return;
  // Point 0 stays at the object's own origin and point 1 is moved to the target, both in local
  // space.
  line->set_positionCount(2);
  line->SetPosition(0, Vector3::zero());
  line->useWorldSpace = false;
  mat = line->texture;
  if (mat) {
    // The texture is divided into n sheets along y, and a scale of 1/n shows one at a time. Four
    // sheets give the offsets 0.25, 0.5, 0.75 and 1.
    const int n = SheetCount();
    sheetCoordinates.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) sheetCoordinates[static_cast<size_t>(i)] = static_cast<float>(i + 1) / static_cast<float>(n);
    line->textureScale = {static_cast<float>(TexTilingVector), 1.0f / static_cast<float>(n)};
  }
  lineRerTarget = eng::Object::Create("lineRerTarget", gameObject());
}

void LineRenderContrl::Show() {
  if (!gameObject()->activeSelf()) gameObject()->SetActive(true);
  // Showing a line that is already visible gives it the full time again.
  timer = 0.0f;
  if (TexAutoDistanceDiv) {
    const eng::Object* t = Target.Get();
    const float d = t ? Vector3::Distance(transform()->position(), t->transform()->position()) : 0.0f;
    // Long lines repeat the texture. With a divisor of 3 and a distance of 10.7, 10 / 3 is cut to
    // 3 repeats. A shorter line gets one, and so does a divisor of zero or less, which must not be
    // divided by.
    texAutoDistDiv = TexDistanceDivValue <= 0.0f || d < TexDistanceDivValue
                         ? 1
                         : static_cast<int>(std::trunc(d) / TexDistanceDivValue);
    if (eng::LineRenderer* line = lineRer.Get())
      line->textureScale = {static_cast<float>(texAutoDistDiv * TexTilingVector), 1.0f / static_cast<float>(SheetCount())};
  }
}

void LineRenderContrl::Hide() {
  if (gameObject()->activeSelf()) gameObject()->SetActive(false);
}

void LineRenderContrl::Update() {
  eng::LineRenderer* line = lineRer.Get();
  eng::Object* marker = lineRerTarget.Get();
  if (!line || !marker) return;
  const float dt = eng::Time::deltaTime();
  if (eng::Object* t = Target.Get()) {
    // Placing the marker in world space and reading its local position back converts the target's
    // position into the line's own space.
    marker->transform()->SetPosition(t->transform()->position());
    line->SetPosition(1, marker->transform()->localPosition() + TargetOffset);
  }
  timer += dt;
  if (timer > kShowSeconds) {
    timer = 0.0f;
    // The target is dropped before hiding, so a line shown again does not follow the old one.
    Target.Reset();
    line->SetPosition(1, marker->transform()->localPosition());
    Hide();
    return;
  }
  if (!mat) return;
  // A total time of zero or less counts as 1, which keeps the division finite.
  texOffset.x += dt * static_cast<float>(texMoverVector) / (TexMoverTotalTime > 0.0f ? TexMoverTotalTime : 1.0f);
  timerSheet += dt;
  // The sheets share the total time equally: 1 s over 4 sheets changes the picture every 0.25 s.
  if (timerSheet >= TexSheetTotalTime / static_cast<float>(SheetCount())) {
    timerSheet = 0.0f;
    if (!sheetCoordinates.empty()) {
      if (TexSheetRandom) {
        sheetIndex = eng::Random::Range(0, static_cast<int>(sheetCoordinates.size()));
      } else {
        sheetIndex = (sheetIndex + 1) % static_cast<int>(sheetCoordinates.size());
      }
      texOffset.y = sheetCoordinates[static_cast<size_t>(sheetIndex)];
    }
  }
  line->textureOffset = texOffset;
}

// ---------------------------------------------------------------- MoveAlongRandomBezier2D

void MoveAlongRandomBezier2D::Start() {
  eng::LineRenderer* line = gameObject()->GetComponent<eng::LineRenderer>();
  // Added when missing, because Update does nothing without a line.
  if (!line) line = gameObject()->AddComponent<eng::LineRenderer>();
  line->set_widthMultiplier(lineWidth);
  lineRenderer = line;
}

void MoveAlongRandomBezier2D::Update() {
  eng::Transform *s = TransformOf(startPoint), *c = TransformOf(controlPoint), *e = TransformOf(endPoint);
  eng::LineRenderer* line = lineRenderer.Get();
  if (!s || !c || !e || !line) return;
  const Vector3 sp = s->position(), ep = e->position();
  const float a = sp.x - ep.x;
  const float x1 = eng::Random::Range(a * 0.5f, ep.x - a);
  const float x2 = eng::Random::Range(std::fabs(a) + 4.0f, std::fabs(a) + 8.0f);
  // The upper bound is excluded, as in the index draws above, so the control point lies 6 to 9
  // above the start.
  const float y = sp.y + static_cast<float>(eng::Random::Range(6, 10));
  // Half the draws take x1; the others lie beyond the start on the side away from the end. With
  // the start 3 to the right of the end, that is 7 to 11 further right.
  const float x = eng::Random::Range(0, 2) == 0 ? x1 : (a > 0.0f ? sp.x + x2 : sp.x - x2);
  c->SetPosition({x, y, 0.0f});
  points_ = BezierCurve::PointList3(interval, {sp, c->position(), ep});
  line->SetPositions(points_);
}

// ---------------------------------------------------------------- CurvedMovement

void CurvedMovement::Start() {
  startPosition = transform()->position();
  // Without a target the end position keeps its value.
  if (eng::Transform* t = TransformOf(target)) endPosition = t->position();
  t_ = 0.0f;
}

void CurvedMovement::Update() {
  // The parameter grows over the leg, so the mover actually travels it.
  t_ = std::min(1.0f, t_ + eng::Time::deltaTime() * speed);
  const Vector3 mid = (startPosition + endPosition) * 0.5f;
  // The weights u * u, 2 * u * t_ and t_ * t_ sum to 1: at t_ 0.25 they are 0.5625, 0.375 and
  // 0.0625.
  const float u = 1.0f - t_;
  transform()->SetPosition(startPosition * (u * u) + mid * (2.0f * u * t_) + endPosition * (t_ * t_));
  if (Vector3::Distance(transform()->position(), endPosition) < 0.1f) {
    // The next leg starts from where the mover is, so it does not jump. Its end is drawn around
    // the target's current position, with curveOffset scaling the spread.
    startPosition = transform()->position();
    if (eng::Transform* t = TransformOf(target)) endPosition = t->position() + eng::Random::insideUnitSphere() * curveOffset;
    t_ = 0.0f;
  }
}
