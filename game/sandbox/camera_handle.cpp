// CameraHandle: follow, shake and the per-state layouts.
#include "game/sandbox/camera_handle.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/core/tween.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/object_core.h"

using eng::Vector3;

// The explicitly assigned object wins over the camera component's own. Null when neither exists,
// so each caller checks.
eng::Transform* CameraHandle::CameraTransform() const {
  if (eng::Object* o = cameraTransform.Get()) return o->transform();
  if (eng::Camera* c = camera.Get()) return c->transform();
  return nullptr;
}

void CameraHandle::Start() {
  if (eng::Transform* t = CameraTransform()) originalPosition = t->localPosition();
}

// While following, a call ignores its argument: passing a different target stops the follow, and a
// second call is needed to switch.
void CameraHandle::SetupCameraFollow(ObjectCore* _target) {
  if (isCameraFollow) {
    DisableCameraFollow();
    return;
  }
  if (!_target) return;
  objectCameraFollow = _target;
  // A pooled object keeps its address when reused, so the pointer alone cannot tell its lives
  // apart; Update compares this number.
  followLife_ = _target->gameObject()->life();
  isCameraFollow = true;
}

void CameraHandle::DisableCameraFollow() {
  objectCameraFollow.Reset();
  isCameraFollow = false;
  eng::Transform* cam = CameraTransform();
  if (!cam) return;
  eng::Tweens::KillAll(cam);
  eng::Tw::Move(cam, cameraDefaultPosition, kLayoutSeconds);
}

// This is the rig, not the camera child. DragManager takes its x as the centre line.
Vector3 CameraHandle::GetPosition() const { return transform()->position(); }

void CameraHandle::Update() {
  if (!isCameraFollow) return;
  ObjectCore* target = objectCameraFollow.Get();
  eng::Transform* cam = CameraTransform();
  if (target && cam) {
    Vector3 p = target->GetPosition();
    Vector3 now = cam->position();
    // Keeping the camera's own z limits the follow to the x-y plane.
    Vector3 goal{p.x, p.y, now.z};
    // Each frame covers a share of the remaining gap: at 60 frames per second and speed 10 about a
    // sixth. The clamp stops a 0.2 s frame, a factor of 2, from overshooting.
    if (Vector3::Distance(now, goal) > 0.01f)
      cam->SetPosition(now + (goal - now) * eng::Mathf::Clamp01(eng::Time::deltaTime() * moveSpeed));
  }
  // A followed object that went back to its pool (or came out again as another life) ends it.
  if (!target || !target->IsEnable() || target->gameObject()->life() != followLife_) DisableCameraFollow();
}

void CameraHandle::ShakeCamera(float shakeScale) {
  // Scale multiplies both length and radius: 2 gives 1 s and 0.2 with the defaults.
  eng::Routines::Start(this, ShakeRoutine(shakeDuration * shakeScale, shakeMagnitude * shakeScale));
}

eng::Routine CameraHandle::ShakeRoutine(float duration, float radius) {
  float timer = duration;
  while (timer > 0.0f) {
    // Looked up anew each frame, as the camera may vanish between resumes. Offsets start from
    // originalPosition, so they never add up to a drift.
    if (eng::Transform* cam = CameraTransform())
      cam->SetLocalPosition(originalPosition + eng::Random::insideUnitSphere() * radius);
    timer -= eng::Time::deltaTime();
    co_await eng::NextFrame{};
  }
  if (eng::Transform* cam = CameraTransform()) cam->SetLocalPosition(originalPosition);
}

void CameraHandle::ZoomTo(float size) {
  eng::Transform* cam = CameraTransform();
  eng::Camera* c = camera.Get();
  if (cam) eng::Tweens::KillAll(cam);
  if (!c) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "CameraHandle.camera", "[CameraHandle] no camera to zoom");
    return;
  }
  // Both callbacks outlive this call, so they hold a Ref: with the camera gone the getter returns
  // 5 and the setter does nothing.
  eng::Ref<eng::Camera> ref = c;
  // Made on the camera's transform, so stopping "the camera's tweens" stops the zoom too.
  eng::Tw::To<float>(
      cam, [ref] { return ref ? ref->orthographicSize() : 5.0f; },
      [ref](float v) {
        if (eng::Camera* k = ref.Get()) k->set_orthographicSize(v);
      },
      size, kLayoutSeconds);
}

void CameraHandle::OnMainScene() {
  ZoomTo(kMainZoom);
  // Only the rig's tweens stop here; the zoom just started lives on the camera's transform.
  eng::Tweens::KillAll(transform());
  eng::Tw::MoveX(transform(), 0.0f, kLayoutSeconds);
  if (BlockManager* b = BlockManager::Get()) b->ChangeInfoMap(0);
}

void CameraHandle::OnGameScene() {
  // Shares arena layout 0 with the main screen and leaves the rig's x alone.
  ZoomTo(kGameZoom);
  if (BlockManager* b = BlockManager::Get()) b->ChangeInfoMap(0);
}

void CameraHandle::OnKillScene() {
  ZoomTo(kKillZoom);
  if (BlockManager* b = BlockManager::Get()) b->ChangeInfoMap(1);
}
