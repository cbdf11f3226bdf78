// The titan skill catalogue (a data asset made by content code): per titan, the skills its control
// buttons show, in button order, with their picture, run time and price.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "game/framework/pool_name.h"

struct SkillInfo {
  std::string name;                        // display name and unlock key in the player record
  std::shared_ptr<eng::Sprite> thumnail;   // button picture
  eng::Vector2 size;                       // catalogue data
  float damage = 0.0f;                     // catalogue data
  float time = 0.0f;                       // run time in seconds; below 0.01 an on/off toggle
  int qcoin = 0;                           // above 0: locked until bought
  bool cant_distable_when_running = true;  // catalogue data
};

struct SkillData {
  PoolName titanID = PoolName::None;
  std::vector<SkillInfo> skillInfos;  // button 0 shows element 0
};

class TitanSkillDescriptionData {
 public:
  // A skill whose run time is below this is a toggle.
  static constexpr float kToggleTime = 0.01f;
  // What unlocking any locked skill costs, whatever its qcoin says.
  static constexpr int kUnlockPrice = 450;

  std::vector<SkillData> skillDatas;

  // The row of a titan; nullptr without one.
  const SkillData* Find(PoolName titan) const;
  // Authoring: a new row for the id after the last row's, with no skills (nothing past the last id,
  // nothing for an empty catalogue).
  void AddCharacter();
};
