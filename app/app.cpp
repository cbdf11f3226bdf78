#include "app/app.h"

#include "engine/core/engine.h"
#include "game/game.h"

namespace app {
int Run(int, char**) {
  game::RegisterGame();
  for (int i = 0; i < 10; ++i) eng::Engine::Get().RunFrame(1.0f / 60.0f);
  eng::Engine::Get().Shutdown();
  return 0;
}
}  // namespace app
