// PopupUpgrade: the KillThem upgrade popup. Three tabs (Melee, Gun, Boom) list the KillThem items
// as rows with a picture, a name, level pips and an upgrade button; the info panel shows the chosen
// item's price and its stats at its level with the gain of the next one. An upgrade costs 100 QCoin
// and raises the item's saved level by one, up to 3; the KillThem weapons hear the new level
// through the hub. A short balance leads to the confirm popup and from there to the coin shop.
//
// Row structure: child 0 selection mark; child 1 / 0 picture; child 2 / 0 name; child 2 / 1 level
// pips (lit part as each pip's child 0); child 2 / 2 / 1 upgrade button; a Button on the row.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/framework/save_records.h"
#include "game/sandbox/item_description_data.h"
#include "game/ui/popup_canvas.h"

class PopupUpgrade : public PopupCanvas {
 public:
  using ItemInfo = ItemKillThemDescriptionData::ItemDescription;

  std::string TypeName() const override { return "PopupUpgrade"; }

  static constexpr int kPrice = 100;
  static constexpr int kMaxLevel = 3;
  static constexpr float kLevelGain = 0.2f;
  static constexpr float kPictureScale = 1.5f;
  static constexpr const char* kShortText = "Need 100 <color=#FFD200>QCoin</color> to <color=#17FF00>Upgrade.</color>";
  static constexpr const char* kPriceText = "Price: <color=yellow>100</color>";
  static constexpr const char* kMaxText = "<color=green>Max Level</color>";

  std::vector<eng::Ref<eng::Object>> Tabs;  // Melee, Gun, Boom; child 0 / 1 is the selected mark
  std::function<eng::Object*(eng::Object* parent)> rowTemplate;  // makes one row under the parent
  eng::Ref<eng::Object> itemContainer;
  float itemContainerTopY = -300.0f;  // the list's local y when a tab opens (its top)
  std::vector<eng::Ref<eng::Text>> Infos;
  eng::Ref<eng::Image> ItemUpgrade;
  eng::Ref<eng::Text> PriceUpgrade;  // child 0 is shown only with a price

  void Show(Popup p, std::function<void()> afterPopup) override;
  void SelectTab(const std::string& tabId);
  void SelectItem(PoolName id);

  // The rows shown now, in list order.
  std::vector<eng::Object*> Rows() const;
  // The stored level of an item, an entry of level 1 added when there is none; clamped to 1..3.
  static int StoredLevel(PoolName id);

 private:
  void HandleTabSelect(int index);
  void SpawnItemUI(WeaponType type);
  void ItemSetup(eng::Object* row, const ItemInfo& info);
  void ReloadLevel(eng::Object* row, const ItemInfo& info);
  void ReloadInfo(const ItemInfo& info);
  void Upgrade(eng::Ref<eng::Object> row, PoolName id);
  // Pays and raises the level, only below the top level; false when nothing was bought.
  bool Purchase(PoolName id);
  void AfterPurchase(eng::Ref<eng::Object> row, PoolName id);
  const ItemInfo* Find(PoolName id) const;
  eng::Object* TakeRow();

  std::vector<eng::Ref<eng::Object>> rowPool_;
};
