/*
 * Turns a fixed table of eight weapons into catalogue rows once, on the first request, and returns
 * the same object afterwards. Pictures come from ItemIcon, so the weapon templates should be
 * registered before that request.
 */
#include "game/content/killthem_catalogue.h"

#include <memory>

#include "game/content/item_catalogue.h"

namespace content {

ItemKillThemDescriptionData* KillThemCatalogue() {
  static std::unique_ptr<ItemKillThemDescriptionData> data = [] {
    auto d = std::make_unique<ItemKillThemDescriptionData>();
    struct Row {
      PoolName id;
      WeaponType type;
      float damage, speed, zone;
    };
    // Row order is the order of the catalogue. These numbers are separate from those in the weapon
    // templates, so a change here does not reach the built weapon.
    const Row rows[] = {
        {PoolName::Mode2_SawBlade, WeaponType::Melee, 11, 5, 5},
        {PoolName::Mode2_MorningStar, WeaponType::Melee, 12, 4, 4},
        {PoolName::Mode2_Yoyo, WeaponType::Melee, 10, 6, 3},
        {PoolName::Mode2_CrossBow, WeaponType::Gun, 15, 1.5f, 5},
        {PoolName::Mode2_FlameThrower, WeaponType::Gun, 8, 10, 5},
        {PoolName::Mode2_AcidGun, WeaponType::Gun, 8, 4, 5},
        {PoolName::Mode2_Mine, WeaponType::Explosives, 60, 0, 5},
        {PoolName::Mode2_SpikeTrap, WeaponType::Machine, 12, 0, 2},
    };
    for (const Row& r : rows) {
      ItemKillThemDescriptionData::ItemDescription e;
      e.name = r.id;
      e.type = r.type;
      // One picture for the three levels until the weapons bring a look per level.
      for (int level = 0; level < 3; ++level) {
        // The three lists grow together, indexed by level. Repeated calls return the cached
        // sprite.
        e.icon.push_back(ItemIcon(r.id, r.type));
        e.scale.push_back(1.0f);
        e.rotation.push_back(eng::Quaternion::identity());
      }
      e.isNativeSize = true;
      e.damage = r.damage;
      e.speed = r.speed;
      e.zone = r.zone;
      d->itemDescriptions.push_back(std::move(e));
    }
    return d;
  }();
  return data.get();
}

}  // namespace content
