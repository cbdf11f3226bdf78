// The templates of the bombs that seek their targets: the cruise missile ("Tomahawk"), the walking
// robot ("RobotBoomb") and the drone ("DroneBomb"), each a "Weapon" root on layer 0 with its body and
// colliders on the root, a painted look and the "raycast" query box; and the drone's package, a
// template-pool object named "DronePackage".
#pragma once

namespace content {

inline constexpr const char* kDronePackageTemplate = "DronePackage";

// Adds the pool rows (ids already there are left alone) and the package template.
void RegisterGuidedBombTemplates();

}  // namespace content
