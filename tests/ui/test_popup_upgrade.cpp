// The KillThem upgrade popup: its rows, level pips, info panel and prices, and what a purchase
// costs and stores, including the way to the coin shop when the balance is short.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/texture.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/sandbox/game_event.h"
#include "game/ui/popup_upgrade.h"
#include "game/ui/popups.h"
#include "tests/ui/popup_scene_fixture.h"

namespace {

// Drives the upgrade popup inside the play scene and compares what it shows with what is stored.
// The fixture hangs a six-item catalogue on the game manager, opens the popup through the canvas
// manager and lets frames run before a test touches it. Tests then press the buttons of a row and
// read back the stored level, the coin balance, the raised events and the info lines. Rows are
// found by item name but their parts by child index, so a change of the row layout has to be
// matched in the fixture's helpers.
std::shared_ptr<eng::Sprite> Icon(int w) {
  auto tex = eng::Texture::Create(w, 16);
  tex->Fill(eng::Color::white());
  tex->Apply();
  return eng::Sprite::Create(tex, eng::Rect{0, 0, static_cast<float>(w), 16});
}

// Each level gets a look of its own: icons 10, 20 and 30 wide, a growing scale, and a turn on the
// third only. A look taken from the wrong level therefore shows up in a comparison.
ItemKillThemDescriptionData::ItemDescription Item(PoolName id, WeaponType type, float damage, float speed, float zone) {
  ItemKillThemDescriptionData::ItemDescription d;
  d.name = id;
  d.type = type;
  d.icon = {Icon(10), Icon(20), Icon(30)};
  d.scale = {1.0f, 1.2f, 1.4f};
  d.rotation = {eng::Quaternion::identity(), eng::Quaternion::identity(), eng::Quaternion::Euler({0, 0, 45})};
  d.damage = damage;
  d.speed = speed;
  d.zone = zone;
  return d;
}

class UpgradePopup : public PopupSceneTest {
 protected:
  void SetUp() override {
    PopupSceneTest::SetUp();
    // Tests rely on this order: entry 0 is the saw blade, and rows are expected in catalogue
    // order. The spike trap is the one Machine item and appears under none of the three tabs.
    catalogue.itemDescriptions = {
        Item(PoolName::Mode2_SawBlade, WeaponType::Melee, 11, 5, 5),
        Item(PoolName::Mode2_MorningStar, WeaponType::Melee, 12, 4, 4),
        Item(PoolName::Mode2_CrossBow, WeaponType::Gun, 15, 1.5f, 5),
        Item(PoolName::Mode2_AcidGun, WeaponType::Gun, 8, 4, 5),
        Item(PoolName::Mode2_Mine, WeaponType::Explosives, 60, 0, 5),
        Item(PoolName::Mode2_SpikeTrap, WeaponType::Machine, 12, 0, 2),
    };
    gm->DataKillThemItem = &catalogue;
    upgrade = Find<PopupUpgrade>();
    confirm = Find<PopupConfirm>();
    // A fatal failure here makes gtest skip the test body, so the tests can use both pointers
    // unchecked.
    ASSERT_NE(upgrade, nullptr);
    ASSERT_NE(confirm, nullptr);
    GameEvent::OnMode2Upgrade.Add(upgrade, "test", [this](std::string info) { events.push_back(info); });
  }
  void TearDown() override {
    // TearDown also runs after a failed SetUp, hence the null check. The catalogue is a member of
    // this fixture, so the manager's pointer to it is cleared before the base takes the scene
    // down.
    if (gm) gm->DataKillThemItem = nullptr;
    PopupSceneTest::TearDown();
  }

  // Each opening passes a callback that adds to closes, so a test can tell that the popup reported
  // its closing and how often.
  void Open() {
    cm->ShowPopup(Popup::Upgrade, [this] { ++closes; });
    Frames(30);
  }
  // Searches only the rows of the open tab and gives null when the name is not among them. LitPips
  // and UpgradeButton do not check for null.
  eng::Object* Row(const std::string& name) const {
    for (eng::Object* r : upgrade->Rows())
      if (r->name() == name) return r;
    return nullptr;
  }
  // Walks down by child index: {2, 2, 1} means child 2, then its child 2, then that one's child 1.
  // An empty path gives the object itself.
  static eng::Object* At(eng::Object* o, std::initializer_list<int> path) {
    eng::Transform* t = o->transform();
    for (int i : path) t = t->GetChild(i);
    return t->gameObject();
  }
  // A pip counts as lit when its own first child is active, so the result is the level the row
  // shows, not the stored one.
  static int LitPips(eng::Object* row) {
    eng::Object* pips = At(row, {2, 1});
    int lit = 0;
    for (int i = 0; i < pips->transform()->childCount(); ++i) lit += At(pips, {i, 0})->activeSelf() ? 1 : 0;
    return lit;
  }
  static eng::Button* UpgradeButton(eng::Object* row) { return At(row, {2, 2, 1})->GetComponent<eng::Button>(); }
  // Unused text slots are left empty and skipped here, so the length of the list is the number of
  // stat lines shown: three for a gun, two for explosives, one for melee.
  std::vector<std::string> InfoLines() const {
    std::vector<std::string> lines;
    for (const auto& t : upgrade->Infos)
      if (!t->text().empty()) lines.push_back(t->text());
    return lines;
  }
  // Gives 0 when the player has no entry for the item, which tells an untouched item from one at
  // level 1.
  int StoredLevel(PoolName id) const {
    const auto* e = RuntimeStorageData::Player->GetItemData(id);
    return e ? e->Level : 0;
  }

  ItemKillThemDescriptionData catalogue;
  PopupUpgrade* upgrade = nullptr;
  PopupConfirm* confirm = nullptr;
  std::vector<std::string> events;
  int closes = 0;
};

TEST_F(UpgradePopup, OpensOnTheMeleeTabWithItsFirstItemAtLevelOne) {
  Open();
  ASSERT_TRUE(upgrade->IsActive);
  const auto rows = upgrade->Rows();
  ASSERT_EQ(rows.size(), 2u) << "the two melee items, in catalogue order";
  EXPECT_EQ(rows[0]->name(), "Mode2_SawBlade");
  EXPECT_EQ(At(rows[0], {2, 0})->GetComponent<eng::Text>()->text(), "Saw Blade");
  EXPECT_EQ(At(rows[1], {2, 0})->GetComponent<eng::Text>()->text(), "Morning Star");
  EXPECT_TRUE(At(rows[0], {0})->activeSelf()) << "the first item is selected";
  EXPECT_FALSE(At(rows[1], {0})->activeSelf());
  EXPECT_EQ(LitPips(rows[0]), 1);
  EXPECT_TRUE(UpgradeButton(rows[0])->gameObject()->activeSelf());
  EXPECT_EQ(upgrade->PriceUpgrade->text(), "Price: <color=yellow>100</color>");
  // The gain is a fifth of the level-one value: 11 * 0.2 = 2.2.
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{"Damage:           11 <color=green> (+2.2\u25B2)</color>"}));
  EXPECT_EQ(StoredLevel(PoolName::Mode2_SawBlade), 1) << "the record gains a level-1 entry";
  EXPECT_EQ(upgrade->ItemUpgrade->sprite().get(), catalogue.itemDescriptions[0].icon[0].get());
  // The catalogue's scale for level one is 1.0, so the picture is not shown at the bare catalogue
  // value.
  EXPECT_FLOAT_EQ(upgrade->ItemUpgrade->transform()->localScale().x, 1.5f);
}

TEST_F(UpgradePopup, EachTabListsItsItemsAndTheStatLinesOfTheirKind) {
  Open();
  struct Case {
    const char* tab;
    std::vector<std::string> rows;
    std::vector<std::string> lines;  // of the first item, at level 1
  };
  // The order takes the panel from three lines to two to one, so a line left over from the tab
  // before would be caught. Ending on Melee also sets up the check after the loop.
  const Case cases[] = {
      {"Gun",
       {"Mode2_CrossBow", "Mode2_AcidGun"},
       {"Damage:           15 <color=green> (+3\u25B2)</color>", "Speed:               1.5 <color=green> (+0.3\u25B2)</color>",
        "Attack Zone:    5 <color=green> (+1\u25B2)</color>"}},
      {"Boom",
       {"Mode2_Mine"},
       {"Damage:           60 <color=green> (+12\u25B2)</color>", "Attack Zone:    5 <color=green> (+1\u25B2)</color>"}},
      {"Melee", {"Mode2_SawBlade", "Mode2_MorningStar"}, {"Damage:           11 <color=green> (+2.2\u25B2)</color>"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    upgrade->SelectTab(c.tab);
    std::vector<std::string> names;
    for (eng::Object* r : upgrade->Rows()) names.push_back(r->name());
    EXPECT_EQ(names, c.rows);
    EXPECT_EQ(InfoLines(), c.lines);
    for (size_t i = 0; i < upgrade->Tabs.size(); ++i)
      EXPECT_EQ(At(upgrade->Tabs[i].Get(), {0, 1})->activeSelf(), upgrade->Tabs[i]->name() == c.tab);
  }
  upgrade->SelectTab("Machine");  // not a tab of this popup
  // The catalogue holds one Machine item, so a count of two means the Melee rows were left in
  // place.
  EXPECT_EQ(upgrade->Rows().size(), 2u);
}

TEST_F(UpgradePopup, AHundredALevelUpToThreeThenTheConfirmLeadsToTheShop) {
  // Enough for one step at 100; the 50 left over is short of the second.
  SetBalance(150);
  Open();
  eng::Object* saw = Row("Mode2_SawBlade");
  ASSERT_NE(saw, nullptr);
  UpgradeButton(saw)->Press();
  EXPECT_EQ(Balance(), 50);
  EXPECT_EQ(StoredLevel(PoolName::Mode2_SawBlade), 2);
  EXPECT_EQ(events, (std::vector<std::string>{"Mode2_SawBlade|2"}));
  EXPECT_EQ(LitPips(saw), 2);
  // The text is compared as printed: 11 + 2.2 in float arithmetic comes out as 13.200001. The gain
  // is still a fifth of the level-one value, not of the current one.
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{"Damage:           13.200001 <color=green> (+2.2\u25B2)</color>"}));

  // Short by 50: the confirm offers the shop, its buy button disabled.
  RunSeconds(0.6f);  // the upgrade button ignores taps for a moment after each one
  UpgradeButton(saw)->Press();
  Frames(30);
  EXPECT_TRUE(confirm->IsActive);
  EXPECT_FALSE(upgrade->IsActive);
  EXPECT_EQ(closes, 1) << "the upgrade popup's close ends the HUD's pause";
  EXPECT_EQ(confirm->description->text(), PopupUpgrade::kShortText);
  EXPECT_FALSE(confirm->btnFirst->interactable());
  EXPECT_EQ(Balance(), 50);
  confirm->btnSecond->Press();
  Frames(30);
  EXPECT_EQ(cm->popup, Popup::None);
  EXPECT_FALSE(confirm->gameObject()->activeSelf());
  EXPECT_TRUE(cm->FindCanvas("QCoinUICanvas")->activeSelf()) << "the coin shop opens";

  // With coins again, up to the top level: no button, the top stats without a gain.
  SetBalance(1000);
  Open();
  saw = Row("Mode2_SawBlade");
  UpgradeButton(saw)->Press();
  EXPECT_EQ(StoredLevel(PoolName::Mode2_SawBlade), 3);
  // The step from level 2 to 3 costs the same 100 as the first.
  EXPECT_EQ(Balance(), 900);
  EXPECT_FALSE(UpgradeButton(saw)->gameObject()->activeSelf());
  EXPECT_EQ(LitPips(saw), 3);
  EXPECT_EQ(upgrade->PriceUpgrade->text(), "<color=green>Max Level</color>");
  EXPECT_FALSE(upgrade->PriceUpgrade->transform()->GetChild(0)->gameObject()->activeSelf());
  // Two gains on top of the base: 11 + 2 * 2.2 = 15.4, with no green part because nothing is left
  // to gain.
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{"Damage:           15.4"}));
  EXPECT_EQ(upgrade->ItemUpgrade->sprite().get(), catalogue.itemDescriptions[0].icon[2].get());
}

TEST_F(UpgradePopup, TheConfirmPathNeverBuysPastTheTopLevel) {
  // Level 2, short of coins: the confirm opens; coins arrive; a double press and a stale confirm
  // for an item already at the top must not pay or store level 4.
  RuntimeStorageData::Player->ItemLevels = {{PoolName::Mode2_SawBlade, 2}};
  SetBalance(0);
  Open();
  UpgradeButton(Row("Mode2_SawBlade"))->Press();
  Frames(2);
  ASSERT_TRUE(confirm->IsActive);
  SetBalance(1000);
  // The confirm compares the balance with the cost frame by frame, so its buy button needs this
  // frame to become pressable.
  Frames(1);
  confirm->btnFirst->Press();
  confirm->btnFirst->Press();
  EXPECT_EQ(StoredLevel(PoolName::Mode2_SawBlade), 3);
  EXPECT_EQ(Balance(), 900) << "paid once";
  Frames(30);

  Open();
  // The morning star is not in the seeded list, so it starts from level 1 and this purchase leaves
  // a step open for the next press.
  UpgradeButton(Row("Mode2_MorningStar"))->Press();  // 100 of 900: bought at once
  EXPECT_EQ(Balance(), 800);
  SetBalance(50);
  RunSeconds(0.6f);
  UpgradeButton(Row("Mode2_MorningStar"))->Press();  // short: the confirm
  Frames(2);
  ASSERT_TRUE(confirm->IsActive);
  // Changes the record behind the open confirm, which was shown for a step that no longer exists.
  RuntimeStorageData::Player->GetItemData(PoolName::Mode2_MorningStar)->Level = 3;  // reached meanwhile
  SetBalance(500);
  Frames(1);
  confirm->btnFirst->Press();
  // 500 would cover the price, so only a fresh look at the stored level can hold the payment back.
  EXPECT_EQ(Balance(), 500);
  EXPECT_EQ(StoredLevel(PoolName::Mode2_MorningStar), 3);
}

TEST_F(UpgradePopup, BrokenStoredLevelsAndShortLookListsShowWithinTheThreeLevels) {
  // One level below the range and one above: 0 has to show as level 1 and 7 as level 3.
  RuntimeStorageData::Player->ItemLevels = {{PoolName::Mode2_SawBlade, 0}, {PoolName::Mode2_MorningStar, 7}};
  // With one icon and no scales, the popup must cope with lists shorter than the three levels.
  catalogue.itemDescriptions[0].icon.resize(1);
  catalogue.itemDescriptions[0].scale.clear();
  Open();
  EXPECT_EQ(LitPips(Row("Mode2_SawBlade")), 1);
  EXPECT_EQ(upgrade->ItemUpgrade->sprite().get(), catalogue.itemDescriptions[0].icon[0].get());
  upgrade->SelectItem(PoolName::Mode2_MorningStar);
  EXPECT_EQ(LitPips(Row("Mode2_MorningStar")), 3);
  EXPECT_FALSE(UpgradeButton(Row("Mode2_MorningStar"))->gameObject()->activeSelf());
  // The stats are clamped like the pips: 12 + 2 * 2.4 = 16.8 is level 3, not a value worked out
  // for level 7.
  EXPECT_EQ(InfoLines(), (std::vector<std::string>{"Damage:           16.8"}));
}

}  // namespace
