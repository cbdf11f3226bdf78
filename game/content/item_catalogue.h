// The sandbox item catalogue: one row per spawnable item in tab order, with its tile icon. Icons are
// drawn from the item's own template when the pool table has one (instantiated once, offscreen,
// its sprites drawn into an icon texture by the engine's renderer); items whose template is not in the game yet get a
// painted picture of their category, so their tiles still look finished.
#pragma once

#include <memory>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"
#include "game/sandbox/item_description_data.h"

namespace content {

// Icon textures are this many pixels square.
inline constexpr int kItemIconSize = 96;

// One tab of the catalogue: its WeaponType and its ids in tile order.
struct CatalogueTab {
  WeaponType type;
  std::vector<PoolName> ids;
};
// The tabs in menu order: Character, Explosives, Firearrms, Stabbing, Vehicle, Machine, Material,
// Biohazard.
const std::vector<CatalogueTab>& CatalogueTabs();

// The colour of a category's tab, tiles and placeholder icons.
eng::Color CategoryColor(WeaponType type);

// A fresh catalogue (icons from the templates registered now). Cheap after the first call: icons
// are cached per id.
std::unique_ptr<ItemDescriptionData> BuildSandboxCatalogue();
// The catalogue of the running game, built on first use and kept for the whole run.
ItemDescriptionData* SandboxCatalogue();

// The tile icon of an item: rendered from its pool template, else painted for its category.
std::shared_ptr<eng::Sprite> ItemIcon(PoolName id, WeaponType type);
// The icon drawn from the template of the item's pool row; nullptr when there is no row or the
// template shows no sprite.
std::shared_ptr<eng::Sprite> RenderTemplateIcon(PoolName id);
// The painted stand-in icon.
std::shared_ptr<eng::Sprite> PaintPlaceholderIcon(PoolName id, WeaponType type);

// Forgets the cached icons and catalogue (tests that rebuild the pool table).
void ResetItemCatalogueForTests();

}  // namespace content
