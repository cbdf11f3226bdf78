// The titan templates: fifteen large ragdolls, each with its own themed head, colours and build,
// steered from the titan-control screen and switching three skill slots; and the titan skill
// catalogue that names those slots' skills for the control screen's buttons.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "game/characters/titan_skill_data.h"
#include "game/content/character_templates.h"
#include "game/framework/pool_name.h"

namespace content {

// The kinds of titan skill a slot may hold.
enum class TitanSkillKind { Pulse, Laser, BlackHole, Ring, Beam, MapLaser, Gun, Stun, Cut, Drill };

struct TitanLook {
  CharacterLook look;
  TitanSkillKind skills[3];
  bool cameraBullets = false;  // the gun skill fires camera shots
};

// Every titan, in id order.
const std::vector<TitanLook>& TitanLooks();
const TitanLook* FindTitanLook(PoolName id);

// The short kind name used in a skill's unlock key ("<titan>.<kind>").
std::string SkillKindName(TitanSkillKind kind);
// How long a skill of this kind runs by itself; 0 for an on/off skill.
float SkillKindTime(TitanSkillKind kind);

// Builds the titan of this look on a fresh root (the pool's builder).
void BuildTitan(eng::Object* root, const TitanLook& look);

// The catalogue: a row per titan, the third skill of each locked for QCoin.
const TitanSkillDescriptionData& TitanSkillCatalogue();

// Adds a pool row per titan (ids already in the table are left alone).
void RegisterTitanTemplates();

}  // namespace content
