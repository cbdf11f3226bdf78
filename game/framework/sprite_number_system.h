// SpriteNumberSystem: the play scene's digit sprites, handed out by the number they show (the time
// bomb's countdown display reads them).
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/render/sprite.h"
#include "game/framework/mono_singleton.h"

class SpriteNumberSystem : public MonoSingleton<SpriteNumberSystem> {
 public:
  std::string TypeName() const override { return "SpriteNumberSystem"; }

  std::vector<std::shared_ptr<eng::Sprite>> number;  // index = the number shown

  // number[num]; a number with no sprite gives none (logged once), so a caller shows nothing new.
  std::shared_ptr<eng::Sprite> GetSprite(int num) const;
};
