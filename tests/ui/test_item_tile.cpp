// Item tiles: set-up from both catalogues, the selection mark and the hub subscription.
#include "engine/render/texture.h"
#include "engine/ui/ui_builder.h"
#include "game/framework/runtime_storage_data.h"
#include "game/ui/item_ui.h"
#include "tests/framework/spine_fixture.h"

namespace {

using eng::Object;

// Builds tiles by hand, with just the icon, label and mark that ItemUI works on, so that no screen
// or catalogue is needed.
class ItemTileTest : public SpineTest {
 protected:
  // The component joins an active object, so the tile already listens for selections when this
  // returns. Tests therefore send events without running a frame first.
  ItemUI* MakeTile() {
    Object* o = Object::Create("tile");
    auto* ui = o->AddComponent<ItemUI>();
    ui->icon = eng::UiBuilder::MakeImage(o, "Icon", eng::UiRect::Centered({10, 10}), nullptr);
    ui->text = eng::UiBuilder::MakeText(o, "Text", eng::UiRect::Centered({100, 30}), "");
    ui->select = Object::Create("Select", o);
    return ui;
  }
  // Every call makes a new sprite, so comparing sprites tells which picture was chosen, even
  // between equal sizes.
  static std::shared_ptr<eng::Sprite> Picture(int w, int h) {
    return eng::Sprite::Create(eng::Texture::Create(w, h));
  }
};

// The icon takes the sprite's own size, 48 by 32, in place of the 10 by 10 it was built with. The
// object keeps the enum spelling "TankT90", while the label gets a space: "Tank T90".
TEST_F(ItemTileTest, SandboxSetUp) {
  ItemUI* tile = MakeTile();
  tile->select->SetActive(true);  // left over from its last life
  ItemDescriptionData::ItemDescription e;
  e.name = PoolName::TankT90;
  e.icon = Picture(48, 32);
  e.scale = 0.8f;
  e.rotation = eng::Quaternion::Euler(0, 0, 45);
  tile->Init(e);
  EXPECT_EQ(tile->id, PoolName::TankT90);
  EXPECT_EQ(tile->gameObject()->name(), "TankT90");
  EXPECT_EQ(tile->text->text(), "Tank T90");
  EXPECT_FALSE(tile->select->activeSelf());
  EXPECT_EQ(tile->icon->sprite(), e.icon);
  EXPECT_EQ(tile->icon->rectTransform()->sizeDelta(), (eng::Vector2{48, 32}));
  EXPECT_FLOAT_EQ(tile->icon->transform()->localScale().x, 0.8f);
  EXPECT_NEAR(tile->icon->transform()->localEulerAngles().z, 45.0f, 0.01f);
}

// The look is the stored level minus one, held to the last of three: level 2 shows index 1 and
// level 5 shows index 2. Without an entry the tile shows index 0, and setting it up also stores an
// entry at level 1.
TEST_F(ItemTileTest, KillThemSetUpShowsTheStoredLevel) {
  RuntimeStorageData::Player.emplace();
  auto& levels = RuntimeStorageData::Player->ItemLevels;
  ItemKillThemDescriptionData::ItemDescription e;
  e.name = PoolName::Mode2_SawBlade;
  e.icon = {Picture(10, 10), Picture(20, 20), Picture(30, 30)};
  e.scale = {1.0f, 1.1f, 1.2f};
  e.rotation = {eng::Quaternion::identity(), eng::Quaternion::identity(), eng::Quaternion::identity()};

  struct Case {
    const char* what;
    int stored;  // 0: no entry
    int shownIcon;
  };
  for (Case c : {Case{"never upgraded", 0, 0}, Case{"level 2", 2, 1}, Case{"above 3", 5, 2}}) {
    SCOPED_TRACE(c.what);
    levels.clear();
    // The level is stored before the tile is set up, because Init reads it there. For the first
    // case the list stays empty.
    if (c.stored > 0) levels.emplace_back(e.name, c.stored);
    ItemUI* tile = MakeTile();
    tile->Init(e);
    EXPECT_EQ(tile->icon->sprite(), e.icon[static_cast<size_t>(c.shownIcon)]);
    EXPECT_FLOAT_EQ(tile->icon->transform()->localScale().x, e.scale[static_cast<size_t>(c.shownIcon)]);
    ASSERT_EQ(levels.size(), 1u);
    EXPECT_EQ(levels[0].Level, c.stored > 0 ? c.stored : 1);
  }
}

// Level 3 would ask for index 2, but there is one icon and no scale or rotation at all. The icon
// falls back to index 0 and the scale to 1.
TEST_F(ItemTileTest, KillThemLooksShorterThanThreeDoNotReadPastTheirEnd) {
  RuntimeStorageData::Player.emplace();
  RuntimeStorageData::Player->ItemLevels.emplace_back(PoolName::Mode2_Mine, 3);
  ItemKillThemDescriptionData::ItemDescription e;
  e.name = PoolName::Mode2_Mine;
  e.icon = {Picture(10, 10)};
  ItemUI* tile = MakeTile();
  tile->Init(e);
  EXPECT_EQ(tile->icon->sprite(), e.icon[0]);
  EXPECT_FLOAT_EQ(tile->icon->transform()->localScale().x, 1.0f);
}

TEST_F(ItemTileTest, MarksFollowTheChosenItemWhileSubscribed) {
  ItemUI* a = MakeTile();
  ItemUI* b = MakeTile();
  a->id = PoolName::AK47;
  b->id = PoolName::Pistol;
  GameEvent::OnItemSelectedMethod(PoolName::Pistol);
  EXPECT_FALSE(a->select->activeSelf());
  EXPECT_TRUE(b->select->activeSelf());

  // Off, on, off: subscribed exactly while enabled, once.
  a->gameObject()->SetActive(false);
  a->gameObject()->SetActive(true);
  a->gameObject()->SetActive(false);
  GameEvent::OnItemSelectedMethod(PoolName::AK47);
  EXPECT_FALSE(a->select->activeSelf());
  a->gameObject()->SetActive(true);
  // The extra listener counts deliveries of the event. The total of 3 is what exposes a doubled
  // subscription: if switching the tile off and on had added a second one, it would be 4.
  int calls = 0;
  GameEvent::OnItemSelected.Add(a, "count", [&](PoolName) { ++calls; });
  GameEvent::OnItemSelectedMethod(PoolName::AK47);
  EXPECT_TRUE(a->select->activeSelf());
  EXPECT_FALSE(b->select->activeSelf());
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(GameEvent::OnItemSelected.count(), 3) << "two tiles and the counter";
}

// The tap must reach an outside listener as well as mark the tile itself, without Init having been
// called.
TEST_F(ItemTileTest, ATapChoosesTheTilesItem) {
  ItemUI* a = MakeTile();
  a->id = PoolName::Grenade;
  PoolName got = PoolName::None;
  GameEvent::OnItemSelected.Add(a, "t", [&](PoolName p) { got = p; });
  a->OnClick();
  EXPECT_EQ(got, PoolName::Grenade);
  EXPECT_TRUE(a->select->activeSelf());
}

}  // namespace
