// ItemUI: one tile of a spawn menu (sandbox and KillThem). It shows an item's picture and name,
// marks itself while its item is the chosen one, and on a tap makes its item the one to spawn. It
// owns nothing: the icon, label and mark are scene objects of the tile template; the HUDs take the
// tiles from the template pool and set them up again at every reuse.
#pragma once

#include <string>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_name.h"
#include "game/sandbox/item_description_data.h"

class ItemUI : public eng::Component {
 public:
  std::string TypeName() const override { return "ItemUI"; }

  eng::Ref<eng::Image> icon;     // the item picture
  eng::Ref<eng::Text> text;      // the item's displayed name
  eng::Ref<eng::Object> select;  // the selection mark
  PoolName id = PoolName::None;  // the item this tile stands for

  // Sandbox set-up: mark hidden, named after the id, label with spaces before capitals, picture
  // scale, rotation and sprite at its native size.
  void Init(const ItemDescriptionData::ItemDescription& entry);
  // KillThem set-up: the same, with the picture of the item's stored upgrade level (levels above 3
  // show level 3); an item never upgraded gets a level-1 entry in the player record.
  void Init(const ItemKillThemDescriptionData::ItemDescription& entry);

  // The tile's button.
  void OnClick();
  // Hub handler: the mark shows exactly when the chosen item is this tile's.
  void OnItemSelected(PoolName poolName);

  void OnEnable() override;
  void OnDisable() override;

  // A tile from `tile` under `parent`: from the template pool when the scene has one, otherwise a
  // free tile already under the parent (in sibling order) or a new one. Null when none can be made.
  static ItemUI* TakeTile(const ObjectTemplate* tile, eng::Object* parent);

 private:
  void SetUpCommon(PoolName name);
  void SetPicture(const std::shared_ptr<eng::Sprite>& sprite, float scale, eng::Quaternion rotation);
};
