// Powers: the cursor's touch cycle, the cursors' own behaviour, the laser beam and the cut.
#include "game/sandbox/power_systerm.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/spawn_system.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// These two kinds fire a single time per touch: CallPower runs them after it has moved the cursor,
// while ConvertPosition and TouchMoved leave them out. The other kinds broadcast again with every
// drag.
bool ActsOnce(PowerType t) { return t == PowerType::Lighting || t == PowerType::Laser; }

}  // namespace

// ---------------------------------------------------------------- PowerSysterm

void PowerSysterm::OnEnable() {
  // The four hub handlers are added here and removed in OnDisable with the same bindings, so the
  // two lists must be changed together.
  GameEvent::OnSelectPower.Add(eng::bind<&PowerSysterm::OnSelectPower>(this));
  GameEvent::OnTouchPBegan.Add(eng::bind<&PowerSysterm::TouchBegan>(this));
  GameEvent::OnTouchDrag.Add(eng::bind<&PowerSysterm::TouchMoved>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&PowerSysterm::TouchEnded>(this));
}

void PowerSysterm::OnDisable() {
  GameEvent::OnSelectPower.Remove(eng::bind<&PowerSysterm::OnSelectPower>(this));
  GameEvent::OnTouchPBegan.Remove(eng::bind<&PowerSysterm::TouchBegan>(this));
  GameEvent::OnTouchDrag.Remove(eng::bind<&PowerSysterm::TouchMoved>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&PowerSysterm::TouchEnded>(this));
}

// Reads the type from the cursor's own record rather than from PowerSelect, and gives None when no
// cursor is held.
PowerType PowerSysterm::CursorType() const {
  PowerCore* p = Power.Get();
  return p ? p->Power.PowerType : PowerType::None;
}

// IsActive is cleared before the broadcast, so a handler that reaches back here returns at once
// instead of ending the touch twice. Unlike TouchEnded, this hides the lightning and laser cursors
// too.
void PowerSysterm::StopActiveTouch() {
  if (!IsActive) return;
  IsActive = false;
  PowerCore* p = Power.Get();
  if (p) p->PowerStopped();
  GameEvent::OnInfluenceOfPowerMethod(dataOff);
  if (p) p->Hide();
}

void PowerSysterm::OnSelectPower(PowerType power) {
  // The HUD chooses None on every tool or item choice, also while a finger drives a cursor: that
  // touch ends first, so no object keeps a power and no handler is left without its cursor.
  if (IsActive && power != PowerSelect) StopActiveTouch();
  // The off record goes out even when no touch was running, and Power is dropped, so TouchBegan
  // refuses to start until another power is chosen.
  if (power == PowerType::None) {
    PowerSelect = PowerType::None;
    GameEvent::OnInfluenceOfPowerMethod(dataOff);
    Power.Reset();
    return;
  }
  // PowerSelect has to be set first, because GetPowerObject compares each cursor's record with it.
  PowerSelect = power;
  GetPowerObject();
}

// Finds the cursor by the type in its record and hides the others. The match is not shown yet;
// that waits for TouchBegan. FirePower ignores Hide, so a fire cursor still burning out leaves by
// its own timer.
void PowerSysterm::GetPowerObject() {
  for (const eng::Ref<PowerCore>& r : powers) {
    PowerCore* p = r.Get();
    if (!p) continue;
    if (p->Power.PowerType == PowerSelect) {
      Power = p;
      // Lets the cursor drop what it kept from an earlier choice; teleport forgets the character
      // it was carrying.
      p->PowerSelection();
    } else {
      p->Hide();
    }
  }
}

void PowerSysterm::ActivePowerObject() {
  if (PowerCore* p = Power.Get(); p && !p->IsActive()) p->Show();
}

Vector2 PowerSysterm::CaculateScreenToWorldPoint(Vector2 screenPosition) const {
  eng::Camera* cam = eng::Camera::main();
  // Without a main camera the screen point is passed on as if it were a world point.
  if (!cam) return screenPosition;
  Vector3 w = cam->ScreenToWorldPoint({screenPosition.x, screenPosition.y, 0.0f});
  return {w.x, w.y};
}

// Besides converting, this runs a continuous power, so it is called once per touch event. It does
// not move the cursor: callers set the position from the result afterwards.
Vector2 PowerSysterm::ConvertPosition(Vector2 position) {
  Vector2 q = position;
  if (BlockManager* block = BlockManager::Get()) q = block->ConvertPosition(position, 0.0f, 0.0f);
  PowerCore* p = Power.Get();
  if (p && p->IsActive() && !ActsOnce(p->Power.PowerType)) p->PowerRunning();
  return q;
}

// Continuous powers have already run inside ConvertPosition. The one-shot powers wait until the
// cursor has been moved, because they broadcast from its transform and place their bolt or beam
// there.
void PowerSysterm::CallPower() {
  if (!IsActive) return;
  if (!Power) return;
  const Vector2 q = ConvertPosition(endPosition);
  PowerCore* p = Power.Get();  // a broadcast may have reached back and changed the choice
  if (!p) return;
  p->transform()->SetPosition({q.x, q.y, 0.0f});
  if (p->IsActive() && ActsOnce(PowerSelect)) p->PowerRunning();
}

void PowerSysterm::TouchBegan(Vector2 position) {
  GameManager* gm = GameManager::Get();
  // A touch is taken only in the Power play state with a power chosen and its cursor present. When
  // refused, IsActive stays as it was, so the move and end handlers ignore a touch that never
  // started.
  if (!gm || gm->State != Gameplay::Power || PowerSelect == PowerType::None || !Power) return;
  // Both points start equal, so the vertical drag that CaculateWaterPosition measures begins at
  // zero.
  startPosition = endPosition = CaculateScreenToWorldPoint(position);
  // The flag and the visible cursor must both come before CallPower, which returns without the
  // flag and runs no power on a hidden cursor.
  IsActive = true;
  ActivePowerObject();
  CallPower();
  // The tutorial's "use_power" phase belongs to the tutorial screen, which is not part of the game yet.
}

void PowerSysterm::CaculateWaterPosition() {
  PowerCore* p = Power.Get();
  if (!p) return;
  // The drag is measured from where the touch began, not from the last event, so a finger held
  // above its start keeps stepping upward. With dy = 0.5 a cursor at y = -2 goes to -1.997; a dy
  // within 0.1 either way changes nothing, and the clamp keeps the height in -9.5 to 0.
  const float dy = endPosition.y - startPosition.y;
  if (std::fabs(dy) <= 0.1f) return;
  Vector3 at = p->transform()->position();
  at.y = eng::Mathf::Clamp(at.y + (dy > 0.0f ? kWaterStep : -kWaterStep), kWaterMinY, kWaterMaxY);
  p->transform()->SetPosition(at);
}

void PowerSysterm::TouchMoved(Vector2 position) {
  if (!IsActive || !Power) return;
  endPosition = CaculateScreenToWorldPoint(position);
  if (CursorType() == PowerType::Water) CaculateWaterPosition();
  // A one-shot cursor stays where the touch began, and dragging neither moves it nor fires it
  // again.
  if (ActsOnce(CursorType())) return;
  const Vector2 q = ConvertPosition(endPosition);
  if (PowerCore* p = Power.Get()) p->transform()->SetPosition({q.x, q.y, 0.0f});
}

// The lift position is not used: the power ends where the cursor last was.
void PowerSysterm::TouchEnded(Vector2) {
  if (!IsActive) return;
  IsActive = false;
  PowerCore* p = Power.Get();
  if (p) p->PowerStopped();
  GameEvent::OnInfluenceOfPowerMethod(dataOff);
  // The broadcast may have changed the choice, so the cursor is looked up again before it is
  // hidden.
  p = Power.Get();
  // Lightning and laser cursors stay visible after the finger lifts; the next touch finds them
  // already shown and just moves them.
  if (p && PowerSelect != PowerType::Lighting && p->Power.PowerType != PowerType::Laser) p->Hide();
}

// ---------------------------------------------------------------- PowerCore and the cursors

void PowerCore::PowerRunning() {
  // Only the position is refreshed; type, scale, size and damages go out as the scene set them.
  const Vector3 at = transform()->position();
  Power.PowerPosition = {at.x, at.y};
  GameEvent::OnInfluenceOfPowerMethod(Power);
}

void PowerCore::Show() { gameObject()->SetActive(true); }
void PowerCore::Hide() { gameObject()->SetActive(false); }

void FirePower::PowerRunning() {
  PowerCore::PowerRunning();
  // IsFire limits the timer cancelling to the first run of a touch. Later runs only broadcast,
  // until PowerStopped clears the flag.
  if (IsFire) return;
  IsFire = true;
  hideCorotine.Kill();
  hideCorotine = {};
}

void FirePower::PowerStopped() {
  IsFire = false;
  // A timer left from an earlier stop is killed first, so at most one hide is pending.
  hideCorotine.Kill();
  eng::Ref<FirePower> self = this;
  hideCorotine = CoroutineUtils::PlayCoroutine(
      [self] {
        FirePower* f = self.Get();
        if (!f) return;
        f->hideCorotine = {};
        // The base version is named explicitly because FirePower's own Hide is empty; a virtual
        // call here would leave the cursor on screen.
        f->PowerCore::Hide();
      },
      kHideDelay);
}

// The broadcast goes out first, so objects feel the power even when the pool or the bolt template
// is missing.
void LightingPower::PowerRunning() {
  PowerCore::PowerRunning();
  PoolByID* pool = PoolByID::Get();
  if (!pool || !lightingTemplate) return;
  eng::Object* bolt = pool->GetPrefab(lightingTemplate, transform()->position(), eng::Quaternion::identity());
  if (bolt) pool->PushToPool(bolt, kBoltSeconds);
}

// No return time is set here, unlike for the bolt: the beam puts itself back into the pool from
// Finish, at the end of the sequence Initialized starts.
void LaserPower::PowerRunning() {
  PowerCore::PowerRunning();
  PoolByID* pool = PoolByID::Get();
  if (!pool || !lightingTemplate) return;
  eng::Object* o = pool->GetPrefab(lightingTemplate, transform()->position(), eng::Quaternion::identity());
  if (!o) return;
  if (LaserPowerHandle* handle = o->GetComponent<LaserPowerHandle>())
    handle->Initialized();
  else
    eng::Log::LogOnce(eng::LogLevel::Warning, "LaserPower.handle", "[LaserPower] the beam has no LaserPowerHandle");
}

// The flag alone is not enough. It is cleared by the tween's completion, which may not come if the
// character leaves the scene early, so the life token and the active state are checked too.
bool TeleportPower::IsShrinking() const {
  if (!hasShrinking_) return false;
  eng::Object* o = shrinking_.object.Get();
  // Taken by another route meanwhile (removed, cleared): that shrink is over.
  return o && shrinking_.valid() && o->activeInHierarchy();
}

void TeleportPower::ShowEffect(Vector3 at) {
  PoolByID* pool = PoolByID::Get();
  if (!pool || !teleportEffect) return;
  eng::Object* fx = pool->GetPrefab(teleportEffect, {at.x, at.y - kEffectBelow, 0.0f}, eng::Quaternion::identity());
  if (fx) pool->PushToPool(fx, kEffectSeconds);
}

// The power broadcasts on every run, but picking up or dropping needs the cursor to have moved at
// least 0.1 since the last accepted point.
void TeleportPower::PowerRunning() {
  PowerCore::PowerRunning();
  const Vector3 at = transform()->position();
  if (Vector2::Distance({at.x, at.y}, {lastPoint.x, lastPoint.y}) < kMinMove) return;
  // Stored only when the move is accepted, so small steps add up: from x = 0, runs at 0.04 and
  // 0.08 are ignored and one at 0.12 counts.
  lastPoint = at;
  if (isTransfering) {
    // Cleared before spawning so the character is put down once, and the return below keeps the
    // same run from picking up whatever stands there.
    isTransfering = false;
    ShowEffect(at);
    if (SpawnSystem* spawn = SpawnSystem::Get()) spawn->SpawnWithId(at, idTransfering);
    return;
  }
  // The cursor is never turned, so its forward ray is the point under it.
  const int mask = eng::Physics2D::MaskExcept({19, 20, 29, 31});
  // Layer 19 holds fragments and layer 20 is the arena the laser aims at, so neither can hide a
  // character from this test.
  eng::Collider2D* hit = eng::Physics2D::OverlapPoint({at.x, at.y}, mask);
  if (!hit) {
    ShowEffect(at);
    return;
  }
  if (!hit->gameObject()->CompareTag("People")) return;
  // One character at a time: a second one tapped while the first shrinks would be lost for good.
  if (IsShrinking()) return;
  // The collider hit may belong to a child, while the character's ObjectCore is looked up on the
  // root, which is also what shrinks.
  eng::Object* root = hit->gameObject()->root();
  ObjectCore* core = root->GetComponent<ObjectCore>();
  if (!core) return;
  ShowEffect(core->GetPosition());
  // Older tweens on this transform would compete with the shrink for the scale.
  eng::Tweens::KillAll(root->transform());
  shrinking_ = eng::LifeToken::Of(root);
  hasShrinking_ = true;
  eng::Ref<TeleportPower> self = this;
  eng::Ref<ObjectCore> target = core;
  // The character counts as carried only once the shrink completes. Its Id is copied before
  // RemoveObject gives the object up, and that Id is all SpawnWithId needs later.
  eng::Tw::Scale(root->transform(), Vector3::zero(), kShrinkSeconds).SetLife(shrinking_).OnComplete([self, target] {
    TeleportPower* t = self.Get();
    ObjectCore* c = target.Get();
    if (t) t->hasShrinking_ = false;
    if (!t || !c) return;
    t->isTransfering = true;
    t->idTransfering = c->Id;
    c->RemoveObject();
  });
}

// ---------------------------------------------------------------- LaserPowerHandle

Vector3 LaserPowerHandle::Emitter() const {
  eng::Object* e = laserBeam.Get();
  return e ? e->transform()->position() : transform()->position();
}

// Starts a sequence with fixed times: the line grows until 0.25 s, then the end effect and the cut
// happen, the upper end starts down at 0.75 s, and Finish runs at about 1 s. A pooled beam runs
// through this again on each use, so all points are reset here.
void LaserPowerHandle::Initialized() {
  startPosition = endPosition = Emitter();
  const Vector3 from = transform()->position();
  // The ray follows the object's own down direction, so a rotated beam is aimed along its
  // rotation.
  const Vector3 down = transform()->up() * -1.0f;
  eng::RaycastHit2D hit = eng::Physics2D::Raycast({from.x, from.y}, {down.x, down.y}, kRayDistance,
                                                  eng::Physics2D::MaskOf({kArenaLayer}));
  endTween = hit ? Vector3{hit.point.x, hit.point.y, 0.0f} : Vector3::zero();

  eng::Object* emitter = laserBeam.Get();
  if (!emitter) emitter = gameObject();
  if (!beamLineTemplate) {
    eng::Log::Warning("[LaserPowerHandle] " + gameObject()->name() + " has no beam line");
  } else {
    // The line object is made once and kept for later uses of the same pooled beam.
    if (!beam) {
      beam = beamLineTemplate->Instantiate();
      line = beam->GetComponent<eng::LineRenderer>();
    }
    beam->transform()->SetPosition(emitter->transform()->position());
    beam->transform()->SetParent(emitter->transform(), true);
    beam->transform()->SetRotation(emitter->transform()->rotation());
    if (eng::LineRenderer* l = line.Get()) {
      // The two points are world positions, so the line must not apply its parent's transform to
      // them.
      l->useWorldSpace = true;
      l->set_positionCount(2);
      l->SetPosition(0, startPosition);
      l->SetPosition(1, endPosition);
    }
    beam->SetActive(true);
  }

  const eng::LifeToken life = eng::LifeToken::Of(gameObject());
  eng::Ref<LaserPowerHandle> self = this;
  const Vector3 start = Emitter();
  endPosition = start;
  // The tween changes only endPosition; Update copies it to the line. Growing from y = 5 to y =
  // -5, the end is at y = 0 after 0.125 s.
  eng::Tw::To<Vector3>(this, [self] { return self ? self->endPosition : Vector3::zero(); },
                       [self](Vector3 v) {
                         if (LaserPowerHandle* h = self.Get()) h->endPosition = {v.x, v.y, 0.0f};
                       },
                       endTween, kGrowSeconds)
      .SetEase(eng::Ease::Linear)
      .SetLife(life)
      .OnComplete([self] {
        LaserPowerHandle* h = self.Get();
        if (!h) return;
        eng::Object* emitterNow = h->laserBeam ? h->laserBeam.Get() : h->gameObject();
        if (h->beamEndTemplate) {
          if (!h->beamEnd) h->beamEnd = h->beamEndTemplate->Instantiate();
          h->beamEnd->transform()->SetPosition(h->endPosition);
          h->beamEnd->transform()->SetParent(emitterNow->transform(), true);
          h->beamEnd->SetActive(true);
        }
        // The cut runs from the emitter to the reached end, once the beam is fully grown. Without
        // a live SliceHandle the beam is only drawn.
        if (SliceHandle* slicer = SliceHandle::Get()) {
          const Vector3 e = h->Emitter();
          slicer->SlideOnePoint({e.x, e.y}, {h->endPosition.x, h->endPosition.y});
        }
      });
  CoroutineUtils::PlayCoroutine(
      [self, life] {
        LaserPowerHandle* h = self.Get();
        if (!h) return;
        // Moves the upper end down to the lower one, so the line shortens towards the impact
        // point.
        eng::Tw::To<Vector3>(h, [self] { return self ? self->startPosition : Vector3::zero(); },
                             [self](Vector3 v) {
                               if (LaserPowerHandle* k = self.Get()) k->startPosition = {v.x, v.y, 0.0f};
                             },
                             h->endPosition, kGrowSeconds)
            .SetEase(eng::Ease::Linear)
            .SetLife(life)
            .OnComplete([self] {
              if (LaserPowerHandle* k = self.Get()) k->Finish();
            });
      },
      kRetractAt, life);
}

// The line is collapsed to a point and hidden before the object goes back, so the next use does
// not open with the old beam. The line and end objects are kept.
void LaserPowerHandle::Finish() {
  const Vector3 e = Emitter();
  if (eng::LineRenderer* l = line.Get()) {
    l->SetPosition(0, e);
    l->SetPosition(1, e);
  }
  if (beam) beam->SetActive(false);
  if (beamEnd) beamEnd->SetActive(false);
  if (PoolByID* pool = PoolByID::Get())
    pool->PushToPool(gameObject());
  else
    gameObject()->SetActive(false);
}

void LaserPowerHandle::Update() {
  if (!beam) return;
  if (eng::LineRenderer* l = line.Get()) {
    l->set_positionCount(2);
    l->SetPosition(0, startPosition);
    l->SetPosition(1, endPosition);
  }
}

// ---------------------------------------------------------------- slicing

void LinearOnePointController::Slicee(Vector2 sPoint, Vector2 ePoint, float visualScale, uint32_t layerMask,
                                      eng::Multicast<const eng::SliceResult&>* results) {
  linearPair = {sPoint, ePoint};
  const float width = cutSize * visualScale;
  // The cut is a strip `width` wide: it reaches half that past the point it ends on, so a beam
  // stopped by the floor still cuts through a crate resting on it.
  Vector2 end = ePoint;
  const Vector2 d = ePoint - sPoint;
  // With cutSize 0.5 and scale 1 the width is 0.5, so a cut from (0, 5) to (0, -3) reaches (0,
  // -3.25). A cut of almost no length has no direction to extend along and keeps its end.
  if (d.magnitude() > 1e-6f) end = ePoint + d.normalized() * (width * 0.5f);
  for (const eng::SliceResult& r : eng::SpriteSlicer::SliceLine(sPoint, end, width, layerMask))
    if (results) results->Raise(r);
}

void SliceHandle::Awake() { instance = this; }

void SliceHandle::OnDestroy() {
  // Cleared only while it still points here, so destroying an older handle does not unregister a
  // newer one.
  if (instance.Get() == this) instance.Reset();
}

void SliceHandle::SlideOnePoint(Vector2 sPoint, Vector2 ePoint) {
  // Tested at the moment of the cut. For the laser that is 0.25 s after firing, so a finger over
  // the UI by then drops the cut though the beam was drawn.
  if (BlockedByUI()) return;
  linearOnePointController.Slicee(sPoint, ePoint, visuals.scale, layerSelection, &resultEvent);
}

void SliceHandle::SetLayerType(int type) {
  if (type == 0) {
    layerSelection = 0xFFFFFFFFu;
    return;
  }
  // The accepted values 1 to 32 become shifts of 0 to 31, which fit the 32-bit mask; type 21
  // selects layer 20 alone. Other values leave the selection unchanged.
  if (type < 0 || type > 32) {
    eng::Log::Warning("[SliceHandle] no layer " + std::to_string(type - 1) + " to cut; the selection stays");
    return;
  }
  layerSelection = 1u << static_cast<unsigned>(type - 1);
}

void SliceHandle::SetSlicerColor(int colorInt) {
  // Valid indices are 0 to 4, the entries of slicerColors; others keep the current colour.
  if (colorInt < 0 || colorInt >= static_cast<int>(slicerColors.size())) {
    eng::Log::Warning("[SliceHandle] no slicer colour " + std::to_string(colorInt));
    return;
  }
  visuals.slicerColor = slicerColors[static_cast<size_t>(colorInt)];
}

bool SliceHandle::BlockedByUI() const {
  if (!UIBlocking) return false;
  if (eng::UI::IsPointerOverUI(-1) || eng::UI::IsPointerOverUI(0)) return true;
  // The touch count is tested first, since GetTouch(0) needs a touch to read.
  if (eng::Input::touchCount() > 0 && eng::UI::IsPointerOverUI(eng::Input::GetTouch(0).fingerId)) return true;
  return false;
}
