// CameraHandle: the play scene's camera rig. It follows a chosen object, shakes on explosions and
// sets the zoom and the arena layout for the main screen, the sandbox and the KillThem mode. The
// rig is this component's own object; the camera object (moved by follow and shake) is its child.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/render/camera.h"
#include "game/framework/mono_singleton.h"

class ObjectCore;

class CameraHandle : public MonoSingleton<CameraHandle> {
 public:
  // Zoom (orthographic size) of each layout.
  static constexpr float kMainZoom = 5.2f;
  static constexpr float kGameZoom = 5.5f;
  static constexpr float kKillZoom = 8.5f;
  // Seconds of the zoom, rig and return tweens.
  static constexpr float kLayoutSeconds = 0.5f;

  std::string TypeName() const override { return "CameraHandle"; }

  eng::Ref<eng::Camera> camera;             // its orthographic size is the zoom
  eng::Ref<eng::Object> cameraTransform;    // the camera's own object, moved by follow and shake
  eng::Vector3 cameraDefaultPosition{0.0f, 0.0f, -10.0f};
  bool isCameraFollow = false;
  eng::Ref<ObjectCore> objectCameraFollow;
  float shakeDuration = 0.5f;   // seconds of a shake of scale 1
  float shakeMagnitude = 0.1f;  // radius of a shake of scale 1
  eng::Vector3 originalPosition;  // the camera's local position when the scene started
  float moveSpeed = 10.0f;

  // Toggles following: stops it when on, else follows _target.
  virtual void SetupCameraFollow(ObjectCore* _target);
  void DisableCameraFollow();
  eng::Vector3 GetPosition() const;
  void ShakeCamera(float shakeScale);

  // The camera layout of each play state.
  virtual void OnMainScene();
  virtual void OnGameScene();
  virtual void OnKillScene();
  void OnControlScene() {}

  void Start() override;
  void Update() override;

 private:
  eng::Transform* CameraTransform() const;
  void ZoomTo(float size);
  eng::Routine ShakeRoutine(float duration, float radius);

  uint32_t followLife_ = 0;  // life of the followed object when following began
};
