// The gun templates beyond the plain guns: the shotgun, bow, nail gun, candy blaster, paper gun,
// rocket tube, cyberpunk pistol, acid sprayer and laser-sighted rifle, the sonic, tesla, growth and
// shrink ray guns, the optic blast visor, the flame thrower and the gravity gun. Each is a
// "Weapon" root built like the plain guns (see BuildGunFrame), with the class and children its
// shot needs: a glowing "beam" line child for the ray guns, a "flame" child for the flame
// thrower, "spawnRaycast"/"targetRaycast" points for the rifle and the gravity gun.
#pragma once

#include <string>
#include <vector>

#include "game/framework/pool_name.h"

class FlameThrower;
namespace eng {
class Object;
}

namespace content {

// The flame: a cone of licking fire along the barrel from the muzzle, its glow and the ray that
// burns, handed to the gun.
void AddFlame(FlameThrower* gun, eng::Object* muzzle);

// The guns this file builds, in catalogue order.
const std::vector<PoolName>& SpecialGunIds();

// Adds a pool row for each of them (ids already in the table are left alone), and registers the
// projectile templates they fire when that has not happened yet.
void RegisterSpecialGunTemplates();

}  // namespace content
