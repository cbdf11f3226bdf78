// The melee templates of the Stabbing tab: knife, axe, hammer, bat, katana, ice sword, trident,
// Excalibur, the two light sabres, chainsaw, spike saw, the Beowulf greatsword, the Aquila
// throwing star, the lightning bolt and the homing arrow. Each is a root tagged "Melee" on layer 0
// (the star "Melee-Dart", the arrow "Arrow") with its origin at the grip and the blade along +x,
// a dynamic body, colliders on the root and a pixel-art "sprite" child.
#pragma once

#include <vector>

#include "game/framework/pool_name.h"

namespace content {

// The items this file builds, in tab order.
const std::vector<PoolName>& MeleeIds();

// Adds a pool row for each (ids already in the table are left alone).
void RegisterMeleeTemplates();

}  // namespace content
