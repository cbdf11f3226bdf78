// Power pushes of hand-held items.
#include "game/items/item_forces.h"

namespace items {

// Applies a force along the line between two points, its strength set by their flat distance: at
// distance 5 with scale 15 and sign +1 it is (20 - 5) * 15 = 225.
void PushRelative(eng::Rigidbody2D* body, eng::Vector3 from, eng::Vector3 at, float sign, float scale,
                  bool normalise3D) {
  if (!body) return;
  eng::Vector2 flat{at.x - from.x, at.y - from.y};
  float d = flat.magnitude();
  eng::Vector2 u;
  if (normalise3D) {
    eng::Vector3 n = (at - from).normalized();
    u = {n.x, n.y};
  } else {
    u = flat.normalized();
  }
  body->AddForce(u * (sign * (kPowerReach - d) * scale), eng::ForceMode2D::Force);
}

}  // namespace items
