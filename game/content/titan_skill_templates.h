// The pieces the titans' skills are made of: the map laser's beam, the storm's drill bit, the ring's
// small TV gun, and the builder of one skill slot (the skill components on their child objects,
// with their guns, blades, beams and pictures).
#pragma once

#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/characters/character_skill.h"
#include "game/framework/object_template.h"

namespace content {

enum class TitanSkillKind;

const ObjectTemplate* TitanBeamTemplate();
const ObjectTemplate* TitanDrillTemplate();
const ObjectTemplate* TvGunTemplate();

// Builds the skills of one slot (1 to 3) on a titan whose body parts are built; the camera titans'
// guns fire camera shots.
std::vector<eng::Ref<CharacterSkillPrefabs>> BuildSkillSlot(eng::Object* root, int slot, TitanSkillKind kind,
                                                            bool cameraBullets);

}  // namespace content
