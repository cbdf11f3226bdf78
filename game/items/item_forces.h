// The push that powers and black holes give a hand-held item (a gun, a blade): a force along the
// line from the item to a point, falling off as (reach - distance), with no radius test.
#pragma once

#include "engine/math/math.h"
#include "engine/physics/rigidbody2d.h"

namespace items {

inline constexpr float kPowerReach = 20.0f;
inline constexpr float kBlackHoleScale = 15.0f;

// sign +1 pulls toward `at`, -1 pushes away. With normalise3D the unit vector is taken in 3D (a
// black hole's centre may lie off the plane).
void PushRelative(eng::Rigidbody2D* body, eng::Vector3 from, eng::Vector3 at, float sign, float scale,
                  bool normalise3D);

}  // namespace items
