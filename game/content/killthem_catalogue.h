// The KillThem catalogue: the upgradable automatic weapons the KillThem HUD's weapon tabs list, in
// tab order, with a picture per upgrade level and the base values the upgrade popup shows.
#pragma once

#include "game/sandbox/item_description_data.h"

namespace content {

// The catalogue of the running game, built on first use and kept for the whole run.
ItemKillThemDescriptionData* KillThemCatalogue();

}  // namespace content
