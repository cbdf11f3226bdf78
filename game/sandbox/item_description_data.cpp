/*
 * Searches the two catalogues by linear scan, draws a random sandbox item and edits the sandbox
 * list in place. Lookups return pointers into the vectors, so a caller must not keep one across an
 * edit: appending may move the storage, and reordering may put another entry at the same address.
 */
#include "game/sandbox/item_description_data.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/text.h"

const ItemDescriptionData::ItemDescription* ItemDescriptionData::FindItemWithId(PoolName Id) const {
  for (const auto& e : itemDescriptions)
    if (e.name == Id) return &e;
  eng::Log::Warning(eng::Format("Item: {0} not found", Id));
  return nullptr;
}

const ItemDescriptionData::ItemDescription* ItemDescriptionData::RandomItem() const {
  // Drawing among the eligible entries gives the same odds as redrawing until one comes up, and
  // ends even when there is none.
  std::vector<const ItemDescription*> eligible;
  for (const auto& e : itemDescriptions)
    if (e.type == WeaponType::Melee || e.type == WeaponType::Gun || e.type == WeaponType::Material)
      eligible.push_back(&e);
  if (eligible.empty()) {
    eng::Log::Error("RandomItem: the catalogue has no Melee, Gun or Material entry");
    return nullptr;
  }
  return eligible[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(eligible.size())))];
}

void ItemDescriptionData::CaculateNewItemToUp() {
  // Stable, so tile order survives within each group: A, B (new), C, D (new) becomes B, D, A, C.
  std::stable_partition(itemDescriptions.begin(), itemDescriptions.end(),
                        [](const ItemDescription& e) { return e.isNew; });
}

void ItemDescriptionData::AddCharacter() {
  if (itemDescriptions.empty()) {
    eng::Log::Error("AddCharacter: the catalogue has no entry to follow");
    return;
  }
  // Counts on from the last entry in list order, not from the highest id present, so reordering
  // the list changes which name is added.
  int next = static_cast<int>(itemDescriptions.back().name) + 1;
  if (next < 0 || next >= kPoolNameCount) {
    eng::Log::Error("AddCharacter: no PoolName follows " + PoolNameText(itemDescriptions.back().name));
    return;
  }
  ItemDescription e;
  e.name = static_cast<PoolName>(next);
  e.nameItem = PoolNameText(e.name);
  e.scale = 1.0f;
  e.isNativeSize = true;
  e.type = WeaponType::None;
  itemDescriptions.push_back(std::move(e));
}

void ItemDescriptionData::SetName() {
  for (auto& e : itemDescriptions) e.nameItem = PoolNameText(e.name);
}

const ItemKillThemDescriptionData::ItemDescription* ItemKillThemDescriptionData::GetItemById(PoolName id) const {
  for (const auto& e : itemDescriptions)
    if (e.name == id) return &e;
  // A miss is silent here, unlike in FindItemWithId, so callers have to test for null.
  return nullptr;
}
