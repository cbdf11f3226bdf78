// The pooled effect templates (blood sprays, muzzle flashes, explosions, torches, ice shards, smoke,
// glitter, acid, the stun clock) and their rows in the effect pool table, plus the plain test box
// spawned until the item families bring their own templates.
#pragma once

#include <string>
#include <vector>

#include "engine/math/math.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/object_core.h"

namespace content {

// Physics layer of effects (never picked by touches, teleports or rays).
inline constexpr int kEffectLayer = 19;

// One effect row: the id and its maximum live count.
struct EffectRow {
  PoolName id;
  int maxCount;
};
// Every effect the game pops, with its maximum.
const std::vector<EffectRow>& EffectRows();

// Adds the effect rows to the pool table (ids already there are left alone).
void RegisterEffectTemplates();

// The test object: a wooden crate with a body and a box collider, under this id.
inline constexpr PoolName kTestObjectId = PoolName::Wood;
inline constexpr int kTestObjectMax = 15;
void RegisterTestObjects();

// The crate's root component: a blast shatters it (the pieces fly for 3 s, then are parked and the
// crate goes back to its pool 1 s later) and black holes pull it in.
class TestCrate : public ObjectCore {
 public:
  static constexpr float kPiecesSeconds = 3.0f;
  std::string TypeName() const override { return "TestCrate"; }

  void Initialized(PoolName id, bool isReverse) override;
  void CaculateDamageAOE(eng::Vector2 direction, float _damage) override;
  void CaculateEffectAOEBlackHole(ParticleType type, eng::Vector3 center, float _damage) override;
  void RemoveObject() override;

 private:
  void Show(bool whole);
  void ParkPieces();
};

}  // namespace content
