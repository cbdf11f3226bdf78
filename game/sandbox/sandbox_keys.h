// Keyboard stand-in for the HUD's choices while it is not built: 1 chooses the test object (spawn
// mode), 0 or Escape clears the choice (play mode), R toggles remove mode, M shows the next map, P
// pauses and resumes, K switches between the sandbox and KillThem layouts, L shows the next language, Q lays the coin
// shop over the screen shown now (as the titan skill's and the upgrade popup's confirms will).
#pragma once

#include <functional>
#include <string>

#include "engine/core/object.h"
#include "game/framework/pool_name.h"

class SandboxKeys : public eng::Component {
 public:
  std::string TypeName() const override { return "SandboxKeys"; }
  void Update() override;

  // What key 1 chooses (the play scene sets its test object).
  PoolName testObject = PoolName::None;
  // What Q does (the scene wires it to the shop).
  std::function<void()> openShop;
};
