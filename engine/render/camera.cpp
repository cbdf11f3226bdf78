/*
 * Keeps the enabled cameras in a shared list and converts points between world space, a 0 to 1
 * viewport and screen pixels under an orthographic projection. World points go through the inverse
 * of the camera's pose, are scaled by the half extents (orthographic size vertically, that times
 * the aspect horizontally) and are then laid into the pixel rectangle; the way back reverses these
 * steps. WorldToScreenMap folds the chain into one 2x4 matrix. Nothing derived from the display
 * size is stored, so a resize shows in the next call.
 */
#include "engine/render/camera.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/display.h"

namespace eng {

namespace {
std::vector<Camera*>& Enabled() {
  static std::vector<Camera*> v;  // kept in creation order
  return v;
}
uint64_t g_cameraSerial = 0;
}  // namespace

// Applies t first, then this map. The bottom row of t is taken as 0, 0, 0, 1, so t must be affine.
ScreenMap ScreenMap::operator*(const Matrix4x4& t) const {
  ScreenMap r;
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 4; ++j) {
      float s = 0;
      for (int k = 0; k < 3; ++k) s += m[i][k] * t.m[k][j];
      r.m[i][j] = s + (j == 3 ? m[i][3] : 0.0f);
    }
  }
  return r;
}

Camera::Camera() : serial_(++g_cameraSerial) { SetTickFlags(kTickNone); }

Camera::~Camera() {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Camera::OnEnable() {
  if (listed_) return;
  auto& v = Enabled();
  // The serial keeps creation order however cameras are toggled: with 1 and 3 listed, 2 goes back
  // between them. main() picks the first match in this order.
  auto it = std::lower_bound(v.begin(), v.end(), serial_, [](Camera* c, uint64_t s) { return c->serial_ < s; });
  v.insert(it, this);
  listed_ = true;
}

void Camera::OnDisable() {
  auto& v = Enabled();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
  listed_ = false;
}

Camera* Camera::main() {
  const auto& v = Enabled();
  for (Camera* c : v)
    if (c->CompareTag("MainCamera") && c->isActiveAndEnabled()) return c;
  for (Camera* c : v)
    if (c->isActiveAndEnabled()) return c;
  return nullptr;
}

int Camera::allCamerasCount() { return static_cast<int>(Enabled().size()); }

void Camera::set_orthographicSize(float s) {
  // The negated test also refuses NaN. A positive size keeps the divisions by the half height
  // valid.
  if (!(s > 0.0f) || !std::isfinite(s)) {
    Log::Warning("Camera.orthographicSize: refused " + std::to_string(s));
    return;
  }
  orthographicSize_ = s;
}

void Camera::set_rect(Rect r) {
  if (!std::isfinite(r.x) || !std::isfinite(r.y) || !std::isfinite(r.width) || !std::isfinite(r.height)) {
    Log::Warning("Camera.rect: refused a non-finite rectangle");
    return;
  }
  // Cut to the screen, as viewports cannot reach outside it.
  float x0 = Mathf::Clamp01(r.x), y0 = Mathf::Clamp01(r.y);
  // Clamps the edges, not the size: x = -0.25 with width 0.5 keeps 0 to 0.25. A negative width
  // ends as 0.
  float x1 = Mathf::Clamp01(r.x + r.width), y1 = Mathf::Clamp01(r.y + r.height);
  rect_ = {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

Rect Camera::pixelRect() const {
  float w = static_cast<float>(Display::width()), h = static_cast<float>(Display::height());
  return {rect_.x * w, rect_.y * h, rect_.width * w, rect_.height * h};
}

int Camera::pixelWidth() const { return Mathf::RoundToInt(pixelRect().width); }
int Camera::pixelHeight() const { return Mathf::RoundToInt(pixelRect().height); }

float Camera::aspect() const {
  Rect p = pixelRect();
  return p.height > 0.0f ? p.width / p.height : 1.0f;
}

Matrix4x4 Camera::CameraToWorld() const {
  const Transform* t = transform();
  if (!t) return Matrix4x4::identity();
  // Unit scale, so scaling the camera's object does not change the visible area.
  return Matrix4x4::TRS(t->position(), t->rotation(), Vector3::one());
}

Rect Camera::WorldViewRect() const {
  Vector3 p = transform() ? transform()->position() : Vector3::zero();
  float hh = orthographicSize_, hw = orthographicSize_ * aspect();
  return {p.x - hw, p.y - hh, hw * 2.0f, hh * 2.0f};
}

Vector3 Camera::WorldToViewportPoint(Vector3 world) const {
  Matrix4x4 toCam = CameraToWorld().Inverse();
  Vector3 c = toCam.MultiplyPoint(world);
  float hh = orthographicSize_, hw = orthographicSize_ * aspect();
  // Size 5 and aspect 2 give a half width of 10, so camera-space x = 5 maps to 0.5 + 5 / 20 =
  // 0.75.
  return {0.5f + c.x / (2.0f * hw), 0.5f + c.y / (2.0f * hh), c.z};
}

Vector3 Camera::ViewportToWorldPoint(Vector3 vp) const {
  float hh = orthographicSize_, hw = orthographicSize_ * aspect();
  Vector3 c{(vp.x - 0.5f) * 2.0f * hw, (vp.y - 0.5f) * 2.0f * hh, vp.z};
  return CameraToWorld().MultiplyPoint(c);
}

Vector3 Camera::WorldToScreenPoint(Vector3 world) const {
  Vector3 v = WorldToViewportPoint(world);
  Rect p = pixelRect();
  return {p.x + v.x * p.width, p.y + v.y * p.height, v.z};
}

Vector3 Camera::ScreenToWorldPoint(Vector3 screen) const {
  Rect p = pixelRect();
  // An empty pixel rectangle maps to the viewport centre instead of dividing by zero.
  float vx = p.width > 0 ? (screen.x - p.x) / p.width : 0.5f;
  float vy = p.height > 0 ? (screen.y - p.y) / p.height : 0.5f;
  return ViewportToWorldPoint({vx, vy, screen.z});
}

Ray Camera::ScreenPointToRay(Vector3 screen) const {
  Vector3 o = ScreenToWorldPoint({screen.x, screen.y, 0.0f});
  // The projection is parallel: only the origin, on the camera's own plane, depends on the screen
  // point.
  Vector3 d = transform() ? transform()->forward() : Vector3::forward();
  return {o, d.normalized()};
}

ScreenMap Camera::WorldToScreenMap() const {
  Rect p = pixelRect();
  float hh = orthographicSize_, hw = orthographicSize_ * aspect();
  // camera space -> pixels
  ScreenMap s;
  // Pixels per world unit: 800 pixels over a half width of 10 give 40.
  s.m[0][0] = p.width / (2.0f * hw);
  s.m[0][1] = 0;
  s.m[0][2] = 0;
  s.m[0][3] = p.x + p.width * 0.5f;
  s.m[1][0] = 0;
  s.m[1][1] = p.height / (2.0f * hh);
  s.m[1][2] = 0;
  s.m[1][3] = p.y + p.height * 0.5f;
  return s * CameraToWorld().Inverse();
}

}  // namespace eng
