// The orthographic camera: which part of the world fills the screen, and the conversions between
// screen points (window pixels, origin bottom-left, as touches report them) and world points.
// The renderer draws through Camera::main(); the camera owns only its settings.
#pragma once

#include "engine/core/object.h"
#include "engine/math/math.h"

namespace eng {

struct Ray {
  Vector3 origin;
  Vector3 direction;  // unit length
  Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

// A 2x4 affine map from 3D points to 2D screen pixels (orthographic: z only moves a point when the
// source is rotated out of the drawing plane).
struct ScreenMap {
  float m[2][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}};
  Vector2 Apply(Vector3 p) const {
    return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
            m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3]};
  }
  // This map after a 3D transform (the result maps the transform's local points).
  ScreenMap operator*(const Matrix4x4& t) const;
};

class Camera : public Component {
 public:
  Camera();
  std::string TypeName() const override { return "Camera"; }

  // Half the visible height in world units. Kept when the window is resized (the visible width
  // follows the aspect). Values at or below zero, or NaN, are refused with a log.
  float orthographicSize() const { return orthographicSize_; }
  void set_orthographicSize(float s);
  Color backgroundColor = Color::FromBytes(49, 77, 121);
  // Normalised part of the screen the camera draws into, (0, 0, 1, 1) = all of it.
  Rect rect() const { return rect_; }
  void set_rect(Rect r);
  // The viewport in window pixels.
  Rect pixelRect() const;
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // Screen point (pixels; z = distance in front of the camera) to world. The world z is the
  // camera's z plus screen.z, so callers that want the drawing plane pass z = -camera z or zero
  // the result.
  Vector3 ScreenToWorldPoint(Vector3 screen) const;
  // World point to screen pixels; z is the distance in front of the camera.
  Vector3 WorldToScreenPoint(Vector3 world) const;
  // World point to 0..1 viewport coordinates.
  Vector3 WorldToViewportPoint(Vector3 world) const;
  Vector3 ViewportToWorldPoint(Vector3 viewport) const;
  // A ray from the screen point on the camera plane, along the camera's forward (+z).
  Ray ScreenPointToRay(Vector3 screen) const;
  // World rectangle the camera sees (at its rotation's drawing plane).
  Rect WorldViewRect() const;

  // World (x, y, z) to window pixels for the renderer.
  ScreenMap WorldToScreenMap() const;

  // First enabled camera tagged "MainCamera" on an active object, else the first enabled camera
  // (creation order), else nullptr.
  static Camera* main();
  static int allCamerasCount();

  void OnEnable() override;
  void OnDisable() override;
  ~Camera() override;

 private:
  Matrix4x4 CameraToWorld() const;
  float orthographicSize_ = 5.0f;
  Rect rect_{0, 0, 1, 1};
  uint64_t serial_;
  bool listed_ = false;
};

}  // namespace eng
