// BlockManager: bounds, looks, layouts and the wall-hit sound.
#include "game/sandbox/block_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/tween.h"
#include "game/framework/coroutine_utils.h"
#include "game/sandbox/sound_request.h"

// A missing or destroyed marker counts as 0, so callers still get a finite bound. The log fires
// once because bounds may be read very often.
float BlockManager::MarkerX(size_t i) const {
  const eng::Object* o = i < blockX.size() ? blockX[i].Get() : nullptr;
  if (!o) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "BlockManager.blockX", "[BlockManager] a wall marker is missing");
    return 0.0f;
  }
  return o->transform()->position().x;
}

float BlockManager::MarkerY(size_t i) const {
  const eng::Object* o = i < blockY.size() ? blockY[i].Get() : nullptr;
  if (!o) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "BlockManager.blockY", "[BlockManager] a floor or top marker is missing");
    return 0.0f;
  }
  return o->transform()->position().y;
}

// The inset always points inward: with offSet 0.8, a right marker at x = 9 gives 8.2 and a left
// one at -9 gives -8.2.
float BlockManager::GetXMax() const { return MarkerX(0) - offSet; }
float BlockManager::GetXMin() const { return MarkerX(1) + offSet; }
float BlockManager::GetYMax() const { return MarkerY(0) - offSet; }
float BlockManager::GetYMin() const { return MarkerY(1) + offSet; }
float BlockManager::GetYMinMapDrill() const { return MarkerY(2) + offSet; }

// The shift moves both limits of an axis together, so the rectangle keeps its size. With x bounds
// -8.2 to 8.2 and addX 1, the range is -7.2 to 9.2 and x = 10 becomes 9.2.
eng::Vector2 BlockManager::ConvertPosition(eng::Vector2 position, float addX, float addY) const {
  // The engine clamp stays defined when a small arena inverts the bounds.
  return {eng::Mathf::Clamp(position.x, GetXMin() + addX, GetXMax() + addX),
          eng::Mathf::Clamp(position.y, GetYMin() + addY, GetYMax() + addY)};
}

void BlockManager::SetMapById(GameMap map) {
  // Looks are matched by exact object name, so a map without a matching look hides them all.
  const std::string name = eng::EnumName(map);
  for (const eng::Ref<eng::Object>& look : mapObjects)
    if (eng::Object* o = look.Get()) o->SetActive(o->name() == name);
}

void BlockManager::ChangeInfoMap(int infoIndex) {
  if (infoIndex < 0 || infoIndex >= static_cast<int>(MapInfos.size())) {
    eng::Log::Warning("[BlockManager] ChangeInfoMap: no layout " + std::to_string(infoIndex));
    return;
  }
  const MapTransformInfo& info = MapInfos[static_cast<size_t>(infoIndex)];
  // Without this, an unfinished layout change would compete with the new one for position and
  // scale.
  eng::Tweens::KillAll(transform());
  eng::Tw::Move(transform(), info.Position, kLayoutSeconds);
  eng::Tw::Scale(transform(), info.Scale, kLayoutSeconds);
}

std::string BlockManager::GetName() const { return gameObject()->name(); }

eng::Transform* BlockManager::GetRandomPosition() const {
  // With three children n is 3, so the pick stays among those that exist; a childless arena gives
  // null, which callers must check.
  int n = std::min(5, transform()->childCount());
  if (n <= 0) return nullptr;
  return transform()->GetChild(eng::Random::Range(0, n));
}

void BlockManager::OnBlockContact(const eng::Collision2D& collision) {
  // A speed of exactly 10 stays silent.
  if (collision.relativeVelocity.magnitude() <= kWallHitSpeed || playSound) return;
  playSound = true;
  SoundRequest::Play(SoundRequest::Wall, 1.0f);
  // The delayed callback can outlive this manager, so it holds a Ref and does nothing once that is
  // empty.
  eng::Ref<BlockManager> self = this;
  CoroutineUtils::PlayCoroutine(
      [self] {
        if (BlockManager* b = self.Get()) b->playSound = false;
      },
      kWallSoundRearm);
}

void BlockBoxCollision::OnCollisionEnter2D(const eng::Collision2D& collision) {
  if (BlockManager* b = BlockManager::Get()) b->OnBlockContact(collision);
}
