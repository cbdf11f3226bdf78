// TitanControl: the spawn, the per-frame steering and the titan's own answers.
#include "game/characters/titan_control.h"

#include "engine/physics/rigidbody2d.h"
#include "game/characters/character_part.h"
#include "game/sandbox/screen_interfaces.h"

void TitanControl::Initialized(PoolName id, bool isReverse) {
  UtilityCore::Initialized(id, isReverse);
  // Straight to the field: a titan coming back from the pool must not tell its skills that
  // control changed.
  IsControlCharacter = false;
  SpawnReset();
}

void TitanControl::Update() {
  if (removed_) return;
  AutoRemove();
  if (removed_) return;
  AutoRemoveWithPosition();
  if (removed_) return;
  // A broken titan still swings at the stick until it is taken away.
  if (IsControlCharacter) {
    const ControlSticks* sticks = InScene<ControlSticks>();
    OnAttackMethod(sticks ? sticks->AttackStick() : eng::Vector2{});
  }
}

float TitanControl::GetGravityRate() const {
  if (characterParts.empty()) return 1.0f;
  const CharacterPart* p = characterParts[0].Get();
  const eng::Rigidbody2D* b = p ? p->GetRB() : nullptr;
  return b ? b->gravityScale() : 1.0f;
}

void TitanControl::OnHeartSyringe() {
  ForEachPart([](CharacterPart& p) {
    if (p.state != CharacterState::Dead) p.AddSyringe(PoolName::HeartSyringe, eng::Color::white(), 1.0f);
  });
  UtilityCore::OnHeartSyringe();
}
