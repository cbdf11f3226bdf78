/*
 * Looks up a sprite by index, answering an out-of-range number with null and a warning instead of
 * reading outside the vector.
 */
#include "game/framework/sprite_number_system.h"

#include "engine/core/log.h"

std::shared_ptr<eng::Sprite> SpriteNumberSystem::GetSprite(int num) const {
  if (num < 0 || num >= static_cast<int>(number.size())) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "SpriteNumberSystem.range",
                      "[SpriteNumberSystem] no sprite for " + std::to_string(num));
    return nullptr;
  }
  return number[static_cast<size_t>(num)];
}
