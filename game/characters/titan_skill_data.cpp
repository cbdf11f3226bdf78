/*
 * Finds a titan's row by scanning; the pointer leads into the vector, so it holds only until
 * AddCharacter adds a row.
 */
#include "game/characters/titan_skill_data.h"

const SkillData* TitanSkillDescriptionData::Find(PoolName titan) const {
  for (const SkillData& d : skillDatas)
    if (d.titanID == titan) return &d;
  return nullptr;
}

void TitanSkillDescriptionData::AddCharacter() {
  if (skillDatas.empty()) return;
  const int next = static_cast<int>(skillDatas.back().titanID) + 1;
  if (next >= kPoolNameCount) return;
  skillDatas.push_back({static_cast<PoolName>(next), {}});
}
