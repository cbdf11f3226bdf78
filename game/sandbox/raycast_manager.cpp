// RaycastManager: the phase machine of the first touch and of the paused pointer.
#include "game/sandbox/raycast_manager.h"

#include <array>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/screen_interfaces.h"

using eng::Input;
using eng::Vector2;

eng::RaycastHit2D RaycastManager::Cast2D(Vector2 screenPoint) const {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return {};
  // The camera looks straight at the arena, so its ray through the point is the point itself.
  eng::Vector3 w = cam->ScreenToWorldPoint({screenPoint.x, screenPoint.y, 0.0f});
  std::array<eng::RaycastHit2D, 1> hits;
  int n = eng::Physics2D::OverlapPointNonAlloc({w.x, w.y}, hits, ~IngoreLayer);
  return n > 0 ? hits[0] : eng::RaycastHit2D{};
}

void RaycastManager::Update() {
  if (Input::GetPrimaryDown()) {
    // No 3D physics stands behind the arena, so the diagnostic ray never hits.
    eng::Log::Info("K ban dc gi");
  }
  GameManager* gm = GameManager::Get();
  if (gm && gm->IsClickingUI()) return;
  const bool paused = gm && gm->GameState == ::GameState::Pause;
  const Reading reading = paused ? Reading::Pause : Reading::Touch;
  // A touch that began in the other reading would never hear its end: end it now.
  if (state == RaycastState::Running && reading != reading_) EndRunning();
  if (paused)
    PauseReading();
  else
    TouchReading();
}

void RaycastManager::EndRunning() {
  if (state != RaycastState::Running) return;
  state = RaycastState::None;
  if (reading_ == Reading::Touch)
    GameEvent::OnTouchEndedMethod(lastPosition_);
  else
    GameEvent::OnTouchEndPauseStateMethod(lastPosition_);
}

void RaycastManager::Begin(Reading reading, Vector2 position) {
  // A new touch while one is running: the old one ends first, so nobody holds two gestures.
  if (state == RaycastState::Running) EndRunning();
  state = RaycastState::Running;
  reading_ = reading;
  lastPosition_ = position;
}

void RaycastManager::TouchReading() {
  if (Input::touchCount() == 0) {
    // The touch vanished without an end phase: it ends where it was last seen.
    if (state == RaycastState::Running) EndRunning();
    return;
  }
  const eng::Touch touch = Input::GetTouch(0);
  switch (touch.phase) {
    case eng::TouchPhase::Began: {
      Begin(Reading::Touch, touch.position);
      eng::RaycastHit2D hit = Cast2D(touch.position);
      if (hit) {
        if (GameManager* gm = GameManager::Get()) {
          if (gm->State == Gameplay::Spawn) gm->State = Gameplay::Ingame;
          const ToolChoice* tools = InScene<ToolChoice>();
          const ToolType chosen = tools ? tools->ToolSelect() : ToolType::None;
          if (gm->State == Gameplay::Tool && chosen == ToolType::None) gm->State = Gameplay::Ingame;
        }
        GameEvent::OnTouchBeganMethod(hit);
      }
      GameEvent::OnTouchBeganMethod(touch.position);
      break;
    }
    case eng::TouchPhase::Ended:
      if (state == RaycastState::Running) {
        lastPosition_ = touch.position;
        state = RaycastState::None;
        GameEvent::OnTouchEndedMethod(touch.position);
      }
      break;
    case eng::TouchPhase::Moved:
    case eng::TouchPhase::Stationary:
      if (state == RaycastState::Running) {
        lastPosition_ = touch.position;
        GameEvent::OnTouchDragMethod(touch.position);
      }
      break;
    case eng::TouchPhase::Canceled:
      // Nothing until the touch is gone; then it ends at its last known position.
      break;
  }
}

void RaycastManager::PauseReading() {
  const Vector2 pos = Input::primaryPosition();
  if (Input::GetPrimaryDown()) {
    Begin(Reading::Pause, pos);
    eng::RaycastHit2D hit = Cast2D(pos);
    if (hit) GameEvent::OnTouchBeganPauseStateMethod(hit.transform());
  }
  if (Input::GetPrimary() && state == RaycastState::Running) {
    lastPosition_ = pos;
    GameEvent::OnTouchMovePauseStateMethod(pos);
  }
  if (Input::GetPrimaryUp() && state == RaycastState::Running) {
    lastPosition_ = pos;
    state = RaycastState::None;
    GameEvent::OnTouchEndPauseStateMethod(pos);
  } else if (!Input::GetPrimary() && !Input::GetPrimaryDown() && state == RaycastState::Running) {
    // The press vanished (cancelled) without a release.
    EndRunning();
  }
}
