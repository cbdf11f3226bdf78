// The two item catalogues (data assets made by content code): ItemDescriptionData lists the sandbox
// items in tile order, ItemKillThemDescriptionData the upgradable KillThem items. Lookups by
// PoolName; the authoring operations reorder and fill the sandbox catalogue by hand.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/enum_variable.h"

class ItemDescriptionData {
 public:
  struct ItemDescription {
    std::string nameItem;                      // label: the text of `name` (SetName)
    PoolName name = PoolName::None;            // the item's pool id
    WeaponType type = WeaponType::None;        // the category tab that lists it
    std::shared_ptr<eng::Sprite> icon;         // the tile picture
    float scale = 1.0f;                        // scale of the tile picture
    eng::Quaternion rotation = eng::Quaternion::identity();  // rotation of the tile picture
    bool isNativeSize = false;                 // authoring flag
    bool isNew = false;                        // authoring flag: sorted first by CaculateNewItemToUp
  };

  std::vector<ItemDescription> itemDescriptions;

  // The first entry with that id; none (logged "Item: {0} not found" with the id's name) otherwise.
  const ItemDescription* FindItemWithId(PoolName Id) const;
  // A uniformly random entry among those of type Melee, Gun or Material; none (logged) when the
  // catalogue has no such entry.
  const ItemDescription* RandomItem() const;

  // Authoring: every isNew entry first, both groups in their previous order.
  void CaculateNewItemToUp();
  // Authoring: appends the PoolName after the last entry's, labelled, scale 1, native size, type
  // None. Nothing (logged) for an empty catalogue or past the last PoolName.
  void AddCharacter();
  // Authoring: every nameItem becomes the text of its name.
  void SetName();
};

class ItemKillThemDescriptionData {
 public:
  struct ItemDescription {
    PoolName name = PoolName::None;
    WeaponType type = WeaponType::None;             // the KillThem tab that lists it
    std::vector<std::shared_ptr<eng::Sprite>> icon;  // pictures of levels 1, 2, 3
    std::vector<float> scale;                        // picture scale per level
    std::vector<eng::Quaternion> rotation;           // picture rotation per level
    bool isNativeSize = false;
    bool isNew = false;
    // Base values of the three upgrade statistics the upgrade popup shows.
    float damage = 0.0f;
    float speed = 0.0f;
    float zone = 0.0f;
  };

  std::vector<ItemDescription> itemDescriptions;

  // The first entry with that id, or none.
  const ItemDescription* GetItemById(PoolName id) const;
};
