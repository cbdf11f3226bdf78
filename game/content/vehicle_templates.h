// The templates of the Vehicle tab and the jump pole: the jeep, the truck, the motorbike, the bus
// (whose body panels shatter), the sleigh, the excavator, the jump pole, and the armed ones (the
// gatling, the twin turret, the tank, the naval turret, the catapult and the rocket launcher). Each
// is a heavy "Vehicle" root on layer 0 facing -x with its colliders on the root, thin "Object"
// bumpers at both ends (so what it runs into is hurt), painted looks, wheels on their own bodies
// held by wheel joints with suspension, and the "raycast" query box.
#pragma once

#include <vector>

#include "game/framework/pool_name.h"

namespace content {

// The ids these templates fill, in the Vehicle tab's order (the jump pole last).
const std::vector<PoolName>& VehicleIds();

// Adds a pool row for every vehicle (ids already there are left alone).
void RegisterVehicleTemplates();

}  // namespace content
