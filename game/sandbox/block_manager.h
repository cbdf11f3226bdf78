// BlockManager: the play scene's arena. It knows the wall markers that bound the play area and gives
// the inner bounds to everything that must stay inside, shows the arena look of the chosen map,
// moves and scales the arena between the sandbox and KillThem layouts, and plays the wall-hit sound
// at most twice a second. The arena object is this component's own object; its looks, walls and
// markers are children set up by the scene.
//
// BlockBoxCollision sits on every wall object ("Block Box") and reports its contacts here.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/physics_types.h"
#include "game/framework/mono_singleton.h"
#include "game/sandbox/game_map.h"

class BlockManager : public MonoSingleton<BlockManager> {
 public:
  // The arena object's place and size in one layout.
  struct MapTransformInfo {
    eng::Vector3 Position;
    eng::Vector3 Scale = eng::Vector3::one();
  };

  // Relative speed above which a contact with the arena plays the wall sound.
  static constexpr float kWallHitSpeed = 10.0f;
  // Real seconds before the wall sound may play again.
  static constexpr float kWallSoundRearm = 0.5f;
  // Seconds of the layout tween.
  static constexpr float kLayoutSeconds = 0.2f;

  std::string TypeName() const override { return "BlockManager"; }

  std::vector<eng::Ref<eng::Object>> mapObjects;  // the looks, each named after a GameMap value
  std::vector<eng::Ref<eng::Object>> blockX;      // wall markers: [0] right, [1] left
  std::vector<eng::Ref<eng::Object>> blockY;      // [0] top, [1] floor, [2] floor of the drill skill
  float offSet = 0.8f;                            // inset of the inner bounds from the markers
  std::vector<MapTransformInfo> MapInfos;         // [0] main screen and sandbox, [1] KillThem
  bool playSound = false;                         // the wall sound played less than 0.5 s ago

  float GetXMax() const;
  float GetXMin() const;
  float GetYMax() const;
  // Characters that fall 10 below it are removed.
  float GetYMin() const;
  float GetYMinMapDrill() const;
  // The point clamped into the inner rectangle shifted by (addX, addY).
  eng::Vector2 ConvertPosition(eng::Vector2 position, float addX, float addY) const;
  // Shows the look named after the map, hides every other.
  virtual void SetMapById(GameMap map);
  // Tweens the arena to the layout's place and scale over 0.2 s (running arena tweens stopped first).
  void ChangeInfoMap(int infoIndex);
  std::string GetName() const;
  // One of the arena object's first five children, chosen uniformly.
  eng::Transform* GetRandomPosition() const;

  // A contact of an arena collider (from BlockBoxCollision).
  void OnBlockContact(const eng::Collision2D& collision);

 private:
  float MarkerX(size_t i) const;
  float MarkerY(size_t i) const;
};

// Forwards the contacts of a wall collider to BlockManager for the wall-hit sound.
class BlockBoxCollision : public eng::Component {
 public:
  std::string TypeName() const override { return "BlockBoxCollision"; }
  void OnCollisionEnter2D(const eng::Collision2D& collision) override;
};
