// The machine templates of the Machine tab: the blue and red lamps, the hydraulic press, the
// conveyor, the jet engine, the jet pack, the parachute, the pumpkin, the tesla coil and the bear
// trap. Each is a "Machine" root (the trap "Trap") on layer 0 with a dynamic body, its colliders on
// the root, painted children and the "raycast" query box.
#pragma once

#include "game/framework/pool_name.h"

namespace content {

// Most live copies of one machine.
inline constexpr int kMachinePoolMax = 6;

// Adds a pool row for every machine (ids already there are left alone).
void RegisterMachineTemplates();

}  // namespace content
