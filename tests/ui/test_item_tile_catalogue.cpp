// The sandbox catalogue behind the tiles: rows per tab in order, one per item, and icons drawn from
// the item's template when there is one.
#include <set>

#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/content/item_catalogue.h"
#include "tests/framework/spine_fixture.h"

namespace {

class ItemTileCatalogueTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    content::ResetItemCatalogueForTests();
  }
  void TearDown() override {
    content::ResetItemCatalogueForTests();
    SpineTest::TearDown();
  }
};

TEST_F(ItemTileCatalogueTest, RowsFollowTheTabsAndListEveryItemOnce) {
  auto data = content::BuildSandboxCatalogue();
  std::vector<PoolName> expected;
  for (const auto& tab : content::CatalogueTabs()) expected.insert(expected.end(), tab.ids.begin(), tab.ids.end());
  ASSERT_EQ(data->itemDescriptions.size(), expected.size());
  std::set<PoolName> seen;
  for (size_t i = 0; i < expected.size(); ++i) {
    const auto& e = data->itemDescriptions[i];
    EXPECT_EQ(e.name, expected[i]);
    EXPECT_TRUE(seen.insert(e.name).second) << eng::EnumName(e.name) << " listed twice";
    ASSERT_TRUE(e.icon) << eng::EnumName(e.name);
    EXPECT_EQ(e.icon->texture()->width(), content::kItemIconSize);
  }
  // Effects, the unused ids and the KillThem weapons have no sandbox tile.
  for (PoolName id : {PoolName::None, PoolName::BloodSprayShort, PoolName::SmokeEffect, PoolName::JumpPoleMachine,
                      PoolName::Mode2_SawBlade, PoolName::Mode2_Mine, PoolName::ClockStunDown})
    EXPECT_FALSE(seen.count(id)) << eng::EnumName(id);
  // Every figure is on the Character tab, titans last.
  const auto& characters = content::CatalogueTabs().front();
  EXPECT_EQ(characters.type, WeaponType::None);
  EXPECT_EQ(characters.ids.front(), PoolName::Character);
  EXPECT_EQ(characters.ids.back(), PoolName::TitanGman);

  // And every other id of the game is spawnable from some tab.
  const std::set<int> notItems = {0,  1,  2,  3,  4,  5,  6,  7,  23, 25, 33, 48, 56, 58, 72, 78, 108, 114,
                                  125, 126, 127, 128, 129, 130, 131, 132, 134};
  for (int i = 0; i <= static_cast<int>(PoolName::Prototype); ++i)
    EXPECT_EQ(seen.count(static_cast<PoolName>(i)) == 1, notItems.count(i) == 0) << eng::EnumName(static_cast<PoolName>(i));
}

TEST_F(ItemTileCatalogueTest, IconsComeFromTheItemsTemplate) {
  // A template of one red 8x4 sprite: its icon is that sprite, scaled to fit, on a clear ground.
  PoolTable::AddOther(PoolName::Pistol, [](eng::Object* root) {
    auto tex = eng::Texture::Create(8, 4);
    tex->Fill(eng::Color(1, 0, 0, 1));
    root->AddComponent<eng::SpriteRenderer>(eng::Sprite::Create(tex));
  }, 3);
  auto icon = content::ItemIcon(PoolName::Pistol, WeaponType::Gun);
  ASSERT_TRUE(icon);
  const eng::Texture& t = *icon->texture();
  const int n = content::kItemIconSize;
  EXPECT_EQ(t.GetPixel(n / 2, n / 2), eng::Color(1, 0, 0, 1));
  EXPECT_EQ(t.GetPixel(n / 2, 2).a, 0.0f);  // wider than tall: rows above and below stay clear
  EXPECT_EQ(t.GetPixel(1, n / 2).a, 0.0f);  // the margin
  // Made once, offscreen: nothing of the copy is left in the scene.
  EXPECT_EQ(eng::World::Get().Find("IconStudio"), nullptr);
  EXPECT_EQ(content::ItemIcon(PoolName::Pistol, WeaponType::Gun), icon);

  // Without a template: the category's painted picture, never empty.
  auto painted = content::ItemIcon(PoolName::TankT90, WeaponType::Vehicle);
  ASSERT_TRUE(painted);
  int opaque = 0;
  for (const eng::Color& c : painted->texture()->pixels()) opaque += c.a > 0.5f ? 1 : 0;
  EXPECT_GT(opaque, n * n / 8);
}

}  // namespace
