// The projectile templates of the template pool: every bullet, arrow, rocket, shell, stone, bolt and
// titan slug the shooters fire, registered by name (ObjectTemplate::Find("Bullet") and so on). Each
// is a root with its projectile class, tag "Bullet", layer 9, a dynamic body without gravity (the
// stone falls), rotation frozen, continuous collision and a collider, heading +x, drawn as pixel
// art with a darker outline.
#pragma once

#include <string>
#include <vector>

#include "game/framework/object_template.h"

namespace content {

// Physics layer of projectiles.
inline constexpr int kProjectileLayer = 9;

// The registered template names, in registration order.
const std::vector<std::string>& ProjectileTemplateNames();

// Registers every projectile template (a name already registered is left alone).
void RegisterProjectileTemplates();

// The nail of the click gun: an arrow whose template is also named "arrow" (the body-part cleanup
// looks for that name), so it cannot share the registry path of the bow's arrow. Made on first use.
const ObjectTemplate* NailTemplate();

}  // namespace content
