// The upgrade popup's tabs, rows, info panel and purchase.
#include "game/ui/popup_upgrade.h"

#include <algorithm>
#include <charconv>
#include <optional>

#include "engine/core/enum_table.h"
#include "engine/core/log.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "game/framework/pool_name.h"
#include "game/framework/runtime_storage_data.h"
#include "game/framework/static_variable.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/ui/canvas_manager.h"
#include "game/shell/manager.h"

namespace {

// Creates the player record on first use, so callers get a usable reference and need no null
// check.
PlayerSerializable& Player() {
  if (!RuntimeStorageData::Player) RuntimeStorageData::Player = PlayerSerializable{};
  return *RuntimeStorageData::Player;
}

// Follows child indices counted from 0: {2, 2, 1} is the second child of the third child of the
// third child. A missing step gives null, so a row template without some part loses that part and
// nothing else.
eng::Transform* Child(eng::Object* o, std::initializer_list<int> path) {
  eng::Transform* t = o ? o->transform() : nullptr;
  for (int i : path) {
    if (!t || i >= t->childCount()) return nullptr;
    t = t->GetChild(i);
  }
  return t;
}

template <class T>
T* ChildComponent(eng::Object* o, std::initializer_list<int> path) {
  eng::Transform* t = Child(o, path);
  return t ? t->gameObject()->GetComponent<T>() : nullptr;
}

// The default float-to-text: the shortest text that reads back as the same float.
std::string FloatText(float v) {
  char buf[32];
  // to_chars writes no terminating zero, so the end of the text comes from the returned pointer.
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  return std::string(buf, r.ptr);
}

// One of the three level looks; arrays shorter than three fall back to their last entry.
template <class V>
const V* LevelEntry(const std::vector<V>& values, int k) {
  if (values.empty()) return nullptr;
  return &values[static_cast<size_t>(std::clamp(k, 0, static_cast<int>(values.size()) - 1))];
}

// Without an icon the image keeps the sprite it had; a missing scale counts as 1 and a missing
// rotation as none.
void ShowPicture(eng::Image* img, const PopupUpgrade::ItemInfo& info, int k) {
  if (!img) return;
  if (const auto* icon = LevelEntry(info.icon, k)) {
    img->set_sprite(*icon);
    img->SetNativeSize();
  }
  const float* scale = LevelEntry(info.scale, k);
  const float s = PopupUpgrade::kPictureScale * (scale ? *scale : 1.0f);
  img->transform()->SetLocalScale({s, s, s});
  const eng::Quaternion* rot = LevelEntry(info.rotation, k);
  img->transform()->SetLocalRotation(rot ? *rot : eng::Quaternion::identity());
}

}  // namespace

// Reading has a side effect: an item without an entry gets one at level 1, and Purchase relies on
// that. Stored values outside the range are clamped in the answer but left as they are in the
// record.
int PopupUpgrade::StoredLevel(PoolName id) {
  PlayerSerializable& p = Player();
  PlayerSerializable::ItemLevel* entry = p.GetItemData(id);
  if (!entry) {
    p.ItemLevels.emplace_back(id, 1);
    return 1;
  }
  return std::clamp(entry->Level, 1, kMaxLevel);
}

const PopupUpgrade::ItemInfo* PopupUpgrade::Find(PoolName id) const {
  GameManager* gm = GameManager::Get();
  const ItemKillThemDescriptionData* data = gm ? gm->DataKillThemItem : nullptr;
  return data ? data->GetItemById(id) : nullptr;
}

void PopupUpgrade::Show(Popup p, std::function<void()> afterPopup) {
  // Taken before the base call, which sets IsActive. A repeated show of the open popup therefore
  // keeps the tab the player is on.
  const bool opening = p == popup && !IsActive;
  PopupCanvas::Show(p, std::move(afterPopup));
  if (opening) SelectTab("Melee");
}

void PopupUpgrade::SelectTab(const std::string& tabId) {
  if (tabId == "Melee") HandleTabSelect(0);
  else if (tabId == "Gun") HandleTabSelect(1);
  else if (tabId == "Boom") HandleTabSelect(2);
}

void PopupUpgrade::HandleTabSelect(int index) {
  for (size_t i = 0; i < Tabs.size(); ++i)
    if (eng::Transform* mark = Child(Tabs[i].Get(), {0, 1})) mark->gameObject()->SetActive(static_cast<int>(i) == index);
  // The tab index is used directly as the weapon type, so the first values of WeaponType must stay
  // in the order of the tabs.
  SpawnItemUI(static_cast<WeaponType>(index));
}

// Hands out the first hidden row, or builds one and adds it to the pool. A row counts as free when
// it is inactive, so the caller has to hide the old rows first.
eng::Object* PopupUpgrade::TakeRow() {
  for (const auto& ref : rowPool_)
    if (eng::Object* o = ref.Get(); o && !o->activeSelf()) {
      o->SetActive(true);
      return o;
    }
  eng::Object* parent = itemContainer.Get();
  if (!parent || !rowTemplate) return nullptr;
  eng::Object* row = rowTemplate(parent);
  if (!row) return nullptr;
  rowPool_.emplace_back(row);
  // Bound once per row, to whatever item the row shows when pressed: replacing the buttons'
  // listeners would also drop the guard against repeated taps that sits on the upgrade button.
  eng::Ref<eng::Object> ref(row);
  // The row's object name is the link to its item: ItemSetup writes it and this parses it back at
  // the press. A name that is no PoolName gives nullopt and the press does nothing.
  auto shown = [ref]() -> std::optional<PoolName> {
    eng::Object* o = ref.Get();
    return o ? eng::EnumParse<PoolName>(o->name()) : std::nullopt;
  };
  if (auto* button = row->GetComponent<eng::Button>())
    button->onClick.AddListener([this, shown] {
      if (auto id = shown()) SelectItem(*id);
    });
  if (auto* upgrade = ChildComponent<eng::Button>(row, {2, 2, 1}))
    upgrade->onClick.AddListener([this, ref, shown] {
      if (auto id = shown()) Upgrade(ref, *id);
    });
  return row;
}

// Collects the visible rows under the container; hidden ones still carry the name of an earlier
// item and must not be matched.
std::vector<eng::Object*> PopupUpgrade::Rows() const {
  std::vector<eng::Object*> rows;
  eng::Object* parent = itemContainer.Get();
  if (!parent) return rows;
  for (int i = 0; i < parent->transform()->childCount(); ++i) {
    eng::Object* o = parent->transform()->GetChild(i)->gameObject();
    if (o->activeSelf()) rows.push_back(o);
  }
  return rows;
}

void PopupUpgrade::SpawnItemUI(WeaponType type) {
  // Every row is hidden before any is taken, so the rows of the last tab are used again and do not
  // stay on screen.
  for (auto it = rowPool_.rbegin(); it != rowPool_.rend(); ++it)
    if (eng::Object* o = it->Get()) o->SetActive(false);
  if (eng::Object* c = itemContainer.Get())
    if (auto* rt = c->GetComponent<eng::RectTransform>()) rt->SetAnchoredY(itemContainerTopY);
  GameManager* gm = GameManager::Get();
  const ItemKillThemDescriptionData* data = gm ? gm->DataKillThemItem : nullptr;
  if (!data) return;
  bool first = true;
  for (const ItemInfo& info : data->itemDescriptions) {
    if (info.type != type) continue;
    eng::Object* row = TakeRow();
    if (!row) return;
    ItemSetup(row, info);
    // Runs after ItemSetup because SelectItem finds the row by the name set there. The rows that
    // follow start with their mark off.
    if (first) SelectItem(info.name);
    first = false;
  }
}

void PopupUpgrade::ItemSetup(eng::Object* row, const ItemInfo& info) {
  row->set_name(PoolNameText(info.name));
  if (eng::Transform* mark = Child(row, {0})) mark->gameObject()->SetActive(false);
  if (auto* name = ChildComponent<eng::Text>(row, {2, 0})) {
    std::string text = PoolNameText(info.name);
    // The prefix is six characters long: "Mode2_LaserGun" is cut to "LaserGun" for the label. The
    // object name keeps the prefix, since it has to parse back to the id.
    if (text.rfind("Mode2_", 0) == 0) text.erase(0, 6);
    name->set_text(StaticVariable::AddSpaceBeforeUppercase(text));
  }
  ReloadLevel(row, info);
}

// Shows the stored level on one row. At level 2 the pips 0 and 1 are lit and the picture is the
// look at index 1; at the top level the upgrade button disappears.
void PopupUpgrade::ReloadLevel(eng::Object* row, const ItemInfo& info) {
  const int level = StoredLevel(info.name);
  if (eng::Transform* pips = Child(row, {2, 1}))
    for (int i = 0; i < pips->childCount(); ++i)
      if (eng::Transform* lit = Child(pips->GetChild(i)->gameObject(), {0})) lit->gameObject()->SetActive(i < level);
  ShowPicture(ChildComponent<eng::Image>(row, {1, 0}), info, std::min(level, kMaxLevel) - 1);
  if (eng::Transform* t = Child(row, {2, 2, 1})) t->gameObject()->SetActive(level < kMaxLevel);
}

// Marks are set by comparing row names, so choosing one row also clears the others. An id without
// data leaves the info panel as it was.
void PopupUpgrade::SelectItem(PoolName id) {
  const ItemInfo* info = Find(id);
  const std::string name = PoolNameText(id);
  for (eng::Object* row : Rows())
    if (eng::Transform* mark = Child(row, {0})) mark->gameObject()->SetActive(row->name() == name);
  if (info) ReloadInfo(*info);
}

// Takes the price and raises the level by one, and returns true only when both have happened.
// Listeners are told after the new level is stored.
bool PopupUpgrade::Purchase(PoolName id) {
  // The level is tested here, not only by the hidden button: the confirm path must not buy past
  // the top level nor store a level above it.
  if (StoredLevel(id) >= kMaxLevel) return false;
  bool paid = false;
  // The flag is a local captured by reference and read right after, so this depends on the
  // callback running before the call returns. A callback that does not run means not paid.
  Manager::CaculateQCoin(-kPrice, [&paid](int) { paid = true; });
  if (!paid) return false;
  // The entry exists here because StoredLevel above adds a missing one. Clamping comes before the
  // increment, so a stored 0 counts as 1 and becomes 2.
  PlayerSerializable::ItemLevel* entry = Player().GetItemData(id);
  entry->Level = std::clamp(entry->Level, 1, kMaxLevel) + 1;
  GameEvent::OnMode2UpgradeMethod(GameEvent::Mode2UpgradeInfo(id, entry->Level));
  return true;
}

void PopupUpgrade::AfterPurchase(eng::Ref<eng::Object> row, PoolName id) {
  const ItemInfo* info = Find(id);
  if (!info) return;
  if (eng::Object* r = row.Get()) ReloadLevel(r, *info);
  ReloadInfo(*info);
}

// With enough coins the purchase is made at once. Otherwise a confirm popup offers two ways on:
// the first action tries the purchase again, with the balance tested anew, and the second closes
// the popups and goes to the coin shop.
void PopupUpgrade::Upgrade(eng::Ref<eng::Object> row, PoolName id) {
  if (Manager::IsEnoughQCoin(kPrice)) {
    if (Purchase(id)) AfterPurchase(row, id);
    return;
  }
  CanvasManager* cm = CanvasManager::Current();
  if (!cm) return;
  // The actions run later, when this popup or the row may be gone, so both are held as references
  // and looked up at that time.
  eng::Ref<PopupUpgrade> self(this);
  cm->ShowPopup(
      Popup::Confirm, kShortText,
      [self, row, id] {
        PopupUpgrade* popupUpgrade = self.Get();
        if (popupUpgrade && popupUpgrade->Purchase(id)) popupUpgrade->AfterPurchase(row, id);
      },
      [] {
        CanvasManager* manager = CanvasManager::Current();
        if (manager) manager->HideAllPopup();
        if (CoinShopScreen* shop = InScene<CoinShopScreen>()) shop->SelectShopFromKillThem();
        else if (manager) manager->SelectCanvas("QCoin");
      },
      {kPrice});
}

void PopupUpgrade::ReloadInfo(const ItemInfo& info) {
  const int level = StoredLevel(info.name);
  int k = level - 1;
  eng::Text* price = PriceUpgrade.Get();
  eng::Transform* decoration = price ? Child(price->gameObject(), {0}) : nullptr;
  // Past level 2 there is nothing left to buy: the price gives way to the top-level text, its
  // decoration is hidden and the look stays at index 2, the third.
  if (level > 2) {
    if (price) price->set_text(kMaxText);
    if (decoration) decoration->gameObject()->SetActive(false);
    k = 2;
  } else {
    if (price) price->set_text(kPriceText);
    if (decoration) decoration->gameObject()->SetActive(true);
  }
  ShowPicture(ItemUpgrade.Get(), info, k);
  // Weapon types fill different numbers of lines, so all are emptied first; a melee weapon after a
  // gun would otherwise keep the gun's speed and zone.
  for (const auto& line : Infos)
    if (eng::Text* t = line.Get()) t->set_text("");

  // Growth is linear on the base value, not compounded. If kLevelGain were 0.5, a base of 10 at
  // level 2 would have factor 1.5 and read 15 with a gain of 5, and level 3 would read 20.
  const float factor = 1.0f + kLevelGain * static_cast<float>(level - 1);
  const bool withGain = level < kMaxLevel;
  auto line = [&](const char* head, float base) {
    std::string text = head + FloatText(base * factor);
    if (withGain) text += " <color=green> (+" + FloatText(base * kLevelGain) + "\u25B2)</color>";
    return text;
  };
  const std::string damage = line("Damage:           ", info.damage);
  const std::string speed = line("Speed:               ", info.speed);
  const std::string zone = line("Attack Zone:    ", info.zone);
  std::vector<std::string> lines;
  switch (info.type) {
    case WeaponType::Melee: lines = {damage}; break;
    case WeaponType::Gun: lines = {damage, speed, zone}; break;
    case WeaponType::Explosives: lines = {damage, zone}; break;
    default: break;
  }
  // Stops at the shorter of the two lists, so a panel with fewer text fields shows the first lines
  // and drops the rest.
  for (size_t i = 0; i < lines.size() && i < Infos.size(); ++i)
    if (eng::Text* t = Infos[i].Get()) t->set_text(lines[i]);
}
