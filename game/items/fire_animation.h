// FireAnimation: the muzzle flash clip of a gun. It sits on the gun's "flash" child at the muzzle;
// Play shows the flash for one short clip. The flash itself is the pooled effect `effect`, popped
// under this object so it rides along with the barrel, and given back when the clip ends. Without a
// pool (or a flash row) the object's own children are shown for the clip instead.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/tween.h"
#include "game/framework/pool_name.h"

class FireAnimation : public eng::Component {
 public:
  std::string TypeName() const override { return "FireAnimation"; }

  PoolName effect = PoolName::MuzzleFlashSpikyRed;
  float clipLength = 0.05f;  // seconds of game time the flash stays
  float effectScale = 0.35f;  // local scale of the popped flash

  // Starts the clip again from its beginning.
  void Play();
  // Plays counted since creation (tests read it).
  int playCount() const { return playCount_; }
  // Hides every child (the gun calls it when it is spawned).
  void HideChildren();

 private:
  int playCount_ = 0;
  eng::Tween hide_;
};
