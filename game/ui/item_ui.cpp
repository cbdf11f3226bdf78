/*
 * Fills the spawn menu's tiles and links them to the selection hub. A HUD takes a tile with
 * TakeTile and then runs one of the two Init overloads, which write the new item's id, name, label
 * and picture over those of the last use. A tap does not touch the mark: it publishes the id
 * through GameEvent, and the hub's call back to the enabled tiles moves the mark from the old
 * choice to the new one. Listening follows enable and disable, so a tile resting in the menu hears
 * nothing.
 */
#include "game/ui/item_ui.h"

#include <algorithm>

#include "engine/core/event.h"
#include "engine/core/log.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/runtime_storage_data.h"
#include "game/framework/static_variable.h"
#include "game/sandbox/game_event.h"

void ItemUI::SetUpCommon(PoolName name) {
  if (select) select->SetActive(false);
  id = name;
  const std::string enumName = eng::EnumName(name);
  gameObject()->set_name(enumName);
  if (text) text->set_text(StaticVariable::AddSpaceBeforeUppercase(enumName));
}

void ItemUI::SetPicture(const std::shared_ptr<eng::Sprite>& sprite, float scale, eng::Quaternion rotation) {
  if (!icon) return;
  eng::Transform* t = icon->transform();
  t->SetLocalScale({scale, scale, scale});
  t->SetLocalRotation(rotation);
  // The sprite goes in before SetNativeSize, which takes its size from the sprite the image holds
  // at that moment.
  icon->set_sprite(sprite);
  icon->SetNativeSize();
}

void ItemUI::Init(const ItemDescriptionData::ItemDescription& entry) {
  SetUpCommon(entry.name);
  SetPicture(entry.icon, entry.scale, entry.rotation);
}

void ItemUI::Init(const ItemKillThemDescriptionData::ItemDescription& entry) {
  SetUpCommon(entry.name);
  int level = 1;
  // Without a player record the tile shows level 1 and nothing is stored.
  if (auto& player = RuntimeStorageData::Player) {
    if (!player->IsItemData(entry.name)) player->ItemLevels.emplace_back(entry.name, 1);
    if (const auto* stored = player->GetItemData(entry.name)) level = stored->Level;
  }
  // The level looks come in arrays that content should fill to three; a shorter one shows its
  // last look rather than reading past its end.
  int k = std::clamp(std::min(level, 3) - 1, 0, 2);
  // Each array is indexed by its own length. Level 5 gives k = 2; with two icons pick returns 1,
  // the last one. An empty array gives -1, which becomes no sprite, scale 1 or no rotation.
  const auto pick = [k](const auto& v) -> int { return v.empty() ? -1 : std::min<int>(k, static_cast<int>(v.size()) - 1); };
  const int ki = pick(entry.icon), ks = pick(entry.scale), kr = pick(entry.rotation);
  SetPicture(ki < 0 ? nullptr : entry.icon[static_cast<size_t>(ki)], ks < 0 ? 1.0f : entry.scale[static_cast<size_t>(ks)],
             kr < 0 ? eng::Quaternion::identity() : entry.rotation[static_cast<size_t>(kr)]);
}

void ItemUI::OnClick() { GameEvent::OnItemSelectedMethod(id); }

void ItemUI::OnItemSelected(PoolName poolName) {
  if (select) select->SetActive(poolName == id);
}

void ItemUI::OnEnable() { GameEvent::OnItemSelected.Add(eng::bind<&ItemUI::OnItemSelected>(this)); }

void ItemUI::OnDisable() { GameEvent::OnItemSelected.Remove(eng::bind<&ItemUI::OnItemSelected>(this)); }

ItemUI* ItemUI::TakeTile(const ObjectTemplate* tile, eng::Object* parent) {
  if (!tile || !parent) return nullptr;
  eng::Object* o = nullptr;
  if (PoolByID* pool = PoolByID::Get()) {
    o = pool->GetPrefab(tile, parent->transform());
  } else {
    for (eng::Transform* c : parent->transform()->children())
      if (!c->gameObject()->activeSelf() && c->gameObject()->GetComponent<ItemUI>()) {
        o = c->gameObject();
        o->SetActive(true);
        break;
      }
    if (!o) o = tile->Instantiate(parent->transform());
  }
  return o ? o->GetComponent<ItemUI>() : nullptr;
}
