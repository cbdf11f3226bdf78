// The sandbox HUD's behaviour: tabs and tiles, modes, the action panel, the counter and the
// auto-attack switch.
#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "game/sandbox/tool_system.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/ui/ui_builder.h"
#include "engine/ui/ui_system.h"
#include "game/content/hud_layout.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/spawn_system.h"
#include "game/sandbox/utility_core.h"
#include "tests/sandbox/interface_spies.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/item_ui.h"
#include "game/ui/sandbox_hud.h"
#include "tests/sandbox/sandbox_fixture.h"

namespace {

// A clean sandbox with the game manager and spawn system, and the HUD built by its layout code on
// a 1920x1080 canvas over a small catalogue whose tabs interleave, so tile order can be checked.
// The screens the HUD asks for, recording what it asks.
class ScreensSpy : public CanvasManager {
 public:
  // The overrides replace the base behaviour completely, so no screen or popup opens and the test
  // needs none of them in the scene. Popups are kept by enum name, such as "Gravity".
  std::vector<std::string> screens, popups;
  void SelectCanvas(const std::string& s) override { screens.push_back(s); }
  void ShowPopup(Popup p) override { popups.push_back(eng::EnumName(p)); }
};
// A character root recording the action words it is given.
std::vector<std::string>* g_applied = nullptr;
// Words go to the list g_applied points at and are dropped while it is null. A test that points it
// at a local vector must clear it before that vector goes out of scope. The using declaration
// keeps the base's other overloads callable, which the override would otherwise hide.
class UtilitySpy : public UtilityCore {
 public:
  void SetActionIntoObject(const std::string& w) override {
    if (g_applied) g_applied->push_back(w);
  }
  using UtilityCore::SetActionIntoObject;
};

class SandboxHudTest : public SandboxTest {
 protected:
  void SetUp() override {
    SandboxTest::SetUp();
    // The UI system's state is global, so it is cleared both here and in TearDown to keep one
    // test's canvases out of the next.
    eng::UI::ResetForTests();
    eng::UI::SetScreenSize(1920, 1080);
    gm = eng::Object::Create("GameManager")->AddComponent<GameManager>();
    spawn = eng::Object::Create("SpawnSystem")->AddComponent<SpawnSystem>();
    eng::Object::Create("ToolSystem")->AddComponent<ToolSystem>();
    // Character entries sit at 0, 2 and 4 and guns at 1 and 3, so a tab has to filter the list and
    // still keep its order. The grenade is there as the explosive that cannot be selected.
    catalogue.itemDescriptions = {Entry(PoolName::Zombie, WeaponType::None), Entry(PoolName::AK47, WeaponType::Gun),
                                  Entry(PoolName::Character, WeaponType::None),
                                  Entry(PoolName::Pistol, WeaponType::Gun), Entry(PoolName::Robot, WeaponType::None),
                                  Entry(PoolName::Grenade, WeaponType::Explosives)};
    gm->DataItem = &catalogue;
    canvas = eng::UiBuilder::MakeCanvas("Canvas");
    screen = eng::UiBuilder::MakeObject(canvas->gameObject(), "GameUICanvas", eng::UiRect::Fill());
    // The layout code puts the GameUICanvas component on the screen object, so the lookup has to
    // come after it.
    content::BuildGameHud(screen);
    hud = screen->GetComponent<GameUICanvas>();
    GameEvent::OnItemSelected.Add(gm, "test", [this](PoolName p) { selected.push_back(p); });
    // Keeps a message as its name and first argument, for example "auto_attack_message:1". With no
    // arguments nothing follows the colon.
    GameEvent::OnReciveMessage.Add(gm, "test", [this](std::string m, std::vector<std::string> a) {
      messages.push_back(m + ":" + (a.empty() ? "" : a[0]));
    });
  }
  void TearDown() override {
    eng::UI::ResetForTests();
    SandboxTest::TearDown();
  }

  static ItemDescriptionData::ItemDescription Entry(PoolName id, WeaponType type) {
    ItemDescriptionData::ItemDescription e;
    e.name = id;
    e.type = type;
    return e;
  }

  // Names of the shown tiles in sibling (layout) order.
  std::vector<std::string> ShownTiles() const {
    std::vector<std::string> out;
    // Tiles are reused between tabs, and those a shorter tab does not need stay as inactive
    // children, so these are left out.
    for (eng::Transform* c : hud->itemParent->transform()->children())
      if (c->gameObject()->activeSelf()) out.push_back(c->gameObject()->name());
    return out;
  }
  // Looks at shown tiles only, as a hidden one may still carry the name of an earlier tab's item.
  // Gives null when the item is not shown.
  ItemUI* Tile(const std::string& name) const {
    for (eng::Transform* c : hud->itemParent->transform()->children())
      if (c->gameObject()->activeSelf() && c->gameObject()->name() == name) return c->gameObject()->GetComponent<ItemUI>();
    return nullptr;
  }
  // Which tab borders are lit, as a string of 0/1 in tab order.
  std::string Borders() const {
    std::string s;
    // Only the first buttonSpawnSize entries of buttonMenuRects are tabs; the list goes on with
    // other menu buttons. An entry without a SelectTool child counts as 0.
    for (int i = 0; i < hud->buttonSpawnSize; ++i) {
      eng::Transform* b = hud->buttonMenuRects[static_cast<size_t>(i)]->transform()->Find("SelectTool");
      s += b && b->gameObject()->activeSelf() ? '1' : '0';
    }
    return s;
  }

  GameManager* gm = nullptr;
  SpawnSystem* spawn = nullptr;
  // Owned by the fixture; the game manager is given only its address.
  ItemDescriptionData catalogue;
  eng::Canvas* canvas = nullptr;
  eng::Object* screen = nullptr;
  GameUICanvas* hud = nullptr;
  std::vector<PoolName> selected;
  std::vector<std::string> messages;
};


using eng::Object;

TEST_F(SandboxHudTest, OpeningATabFillsItsTilesInCatalogueOrderAndPicksTheFirst) {
  hud->TabSelect("Character");
  EXPECT_TRUE(hud->isTab);
  EXPECT_EQ(hud->previeusTabId, "Character");
  EXPECT_EQ(ShownTiles(), (std::vector<std::string>{"Zombie", "Character", "Robot"}));
  EXPECT_EQ(Borders(), "10000000");
  EXPECT_EQ(hud->tabText->text(), "Character");
  ASSERT_FALSE(selected.empty());
  // Opening the tab raises the item event for the first tile by itself, without a tap.
  EXPECT_EQ(selected.back(), PoolName::Zombie);
  EXPECT_TRUE(Tile("Zombie")->select->activeSelf());
  EXPECT_FALSE(Tile("Robot")->select->activeSelf());

  // Another tab reuses the same tiles: nothing new is made for a tab no larger than the last.
  const int made = hud->itemParent->transform()->childCount();
  // The id has to be spelt exactly as the HUD knows it, since an unknown one opens an empty panel.
  hud->TabSelect("Firearrms");
  EXPECT_EQ(ShownTiles(), (std::vector<std::string>{"AK47", "Pistol"}));
  EXPECT_EQ(Borders(), "00100000");
  EXPECT_EQ(hud->itemParent->transform()->childCount(), made);
  EXPECT_EQ(selected.back(), PoolName::AK47);

  // The play state turns to Spawn 0.1 s of real time after the fill, even while time is stopped.
  gm->State = Gameplay::Ingame;
  eng::Time::SetTimeScale(0.0f);
  Frames(9);
  EXPECT_EQ(gm->State, Gameplay::Spawn);
}

TEST_F(SandboxHudTest, TabSelectCases) {
  struct Case {
    const char* what;
    std::vector<std::string> presses;
    bool isTab;
    std::string previous;
    bool lastRaisedNone;  // the last press cleared the item choice
    std::string borders;
  };
  // The toggle "" hides the panel but keeps the id. In the fourth case the last press of Character
  // therefore counts as a second press on the same tab, and closes it instead of opening it again.
  const Case cases[] = {
      {"the same tab again closes it", {"Character", "Character"}, false, "", true, "00000000"},
      {"\"1\" closes the open tab", {"Stabbing", "1"}, false, "", true, "00000000"},
      {"the toggle keeps the last id", {"Character", ""}, false, "Character", false, "10000000"},
      {"so that tab next closes", {"Character", "", "Character"}, false, "", true, "00000000"},
      {"an unknown id opens an empty panel", {"Nope"}, false, "Nope", false, "00000000"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Closes whatever the case before left open. The events this raises are then dropped, so that
    // only the presses of this case count.
    hud->TabSelect("1");
    selected.clear();
    for (const auto& p : c.presses) hud->TabSelect(p);
    EXPECT_EQ(hud->isTab, c.isTab);
    EXPECT_EQ(hud->previeusTabId, c.previous);
    // The emptiness check comes first because back() must not be called on an empty list, and an
    // empty list means that nothing was cleared.
    EXPECT_EQ(!selected.empty() && selected.back() == PoolName::None, c.lastRaisedNone);
    EXPECT_EQ(Borders(), c.borders);
  }
  // The toggle folds the menu: every rect heads for x = 75.
  hud->TabSelect("");
  EXPECT_FALSE(hud->IsMenuShow);
}

TEST_F(SandboxHudTest, PausedTabsAndButtonsDoNothing) {
  hud->Pause();
  EXPECT_EQ(gm->GameState, GameState::Pause);
  EXPECT_EQ(eng::Time::timeScale(), 0.0f);
  // While paused, these calls have to return before they change any mode.
  hud->TabSelect("Character");
  hud->Tool();
  hud->Map();
  EXPECT_FALSE(hud->isTab);
  EXPECT_FALSE(hud->IsTool);
  hud->Play();
  EXPECT_EQ(eng::Time::timeScale(), 1.0f);
  // The same call works after Play, so it was the pause that blocked it before and not the id.
  hud->TabSelect("Character");
  EXPECT_TRUE(hud->isTab);
}

TEST_F(SandboxHudTest, MenuPositionsFollowTheTabCount) {
  // An exact count, because the loop below indexes all 17 entries.
  ASSERT_EQ(hud->buttonMenuRects.size(), 17u);
  hud->ShowMenu();
  // The entries glide to their places, so positions are read only after the movement has had time
  // to end.
  Frames(30);
  for (int i = 0; i < 17; ++i) {
    // Two rows with a step of 125: entries 0 to 8 run from 75 to 1075, then entry 9 starts again
    // at 75 and entry 16 ends at 950.
    const float want = i <= 8 ? 75.0f + 125.0f * i : 75.0f + 125.0f * (i - 9);
    EXPECT_NEAR(hud->buttonMenuRects[static_cast<size_t>(i)]->anchoredPosition().x, want, 0.01f) << i;
  }
  hud->HideMenu();
  Frames(30);
  for (auto& r : hud->buttonMenuRects) EXPECT_NEAR(r->anchoredPosition().x, 75.0f, 0.01f);
}

TEST_F(SandboxHudTest, TappingATileChoosesItsItem) {
  hud->TabSelect("Character");
  ItemUI* robot = Tile("Robot");
  ASSERT_TRUE(robot);
  // Opening the tab also leads to Spawn after a delay. No frame runs between here and the check,
  // so the change has to come from the press.
  gm->State = Gameplay::Ingame;
  robot->gameObject()->GetComponent<eng::Button>()->Press();
  EXPECT_EQ(selected.back(), PoolName::Robot);
  EXPECT_EQ(gm->State, Gameplay::Spawn);
  // Counting the marks shows that the first tile, picked when the tab opened, has lost its own.
  int marked = 0;
  for (const auto& name : ShownTiles()) marked += Tile(name)->select->activeSelf() ? 1 : 0;
  EXPECT_EQ(marked, 1);
  EXPECT_TRUE(robot->select->activeSelf());
}

TEST_F(SandboxHudTest, ModesAreMutuallyExclusive) {
  std::vector<PowerType> powers;
  GameEvent::OnSelectPower.Add(gm, "test", [&](PowerType p) { powers.push_back(p); });
  hud->Power();
  EXPECT_TRUE(hud->IsPower);
  EXPECT_TRUE(hud->powerSelectObject->activeSelf());
  // Drops what entering the power mode raised, so the first event left comes from the switch to
  // the tool mode.
  powers.clear();
  hud->Tool();
  EXPECT_FALSE(hud->IsPower);
  EXPECT_TRUE(hud->IsTool);
  ASSERT_FALSE(powers.empty());
  // The old power is cancelled before anything else is raised, hence front and not back.
  EXPECT_EQ(powers.front(), PowerType::None);

  hud->Remove();
  EXPECT_FALSE(hud->IsTool);
  EXPECT_TRUE(hud->IsRemove);
  EXPECT_EQ(gm->State, Gameplay::Remove);
  // Opening a tab counts as a mode too and ends the removing.
  hud->TabSelect("Character");
  EXPECT_FALSE(hud->IsRemove);
  EXPECT_TRUE(hud->isTab);

  // A touch anywhere closes the tool panel while no tool is chosen, and an open tab.
  hud->Tool();
  EXPECT_TRUE(hud->IsTool);
  EXPECT_FALSE(hud->isTab);
  hud->OnTouchPBegan({10, 10});
  EXPECT_FALSE(hud->IsTool);
  // With a tool chosen the panel stays.
  hud->Tool();
  // This overload picks a tool inside the panel, while the one without an argument opens the
  // panel.
  hud->Tool("Rope");
  EXPECT_EQ(gm->State, Gameplay::Tool);
  hud->OnTouchPBegan({10, 10});
  EXPECT_TRUE(hud->IsTool);
  // The tool's own border lies one level below its button, so the path names both.
  auto* rope = hud->toolContent->transform()->Find("Rope/SelectTool");
  ASSERT_TRUE(rope);
  EXPECT_TRUE(rope->gameObject()->activeSelf());
}

// Adds hand-made raycast hits, so a test can tap an object without placing it in the world and
// querying the physics.
class SandboxHudActionTest : public SandboxHudTest {
 protected:
  // A selectable object: its root carries the ObjectCore, a child the collider.
  eng::RaycastHit2D Target(const std::string& tag, PoolName id, std::vector<std::string> actions = {}) {
    Object* root = Object::Create(eng::EnumName(id));
    root->set_tag(tag);
    auto* core = root->AddComponent<UtilitySpy>();
    // Id and tag are what the HUD chooses the buttons by. The tag is set on the object and on its
    // core, so both agree.
    core->Id = id;
    core->Tag = tag;
    core->Actions = std::move(actions);
    // The collider sits on a child, as on a body part, so the HUD has to climb to the root to find
    // the core.
    Object* part = Object::Create("part", root);
    eng::RaycastHit2D hit;
    hit.collider = part->AddComponent<eng::BoxCollider2D>();
    hit.point = {0, 0};
    return hit;
  }
  // Lists the buttons in the order of lstActive, so the expected lists in the tests must follow
  // that order as well.
  std::vector<std::string> ShownActions() const {
    std::vector<std::string> out;
    for (const auto& b : hud->lstActive)
      if (b->activeSelf()) out.push_back(b->name());
    return out;
  }
};

TEST_F(SandboxHudActionTest, ActionButtonsPerTappedObject) {
  MakeCamera();
  struct Case {
    const char* tag;
    PoolName id;
    std::vector<std::string> shown;
  };
  // The tag alone does not decide. Both People rows offer weightlessness, resizing and cleaning,
  // but only the titan gets Control, and only the ordinary character gets Active, AutoAttack,
  // FolowCamera and Frezze. Among the weapons, OpticBlast lacks the Flip that AK47 has.
  const Case cases[] = {
      {"People", PoolName::TitanTVMan, {"Act_Control", "Act_MakeWeightless", "Act_Resize", "Act_Clean"}},
      {"People",
       PoolName::Character,
       {"Act_Active", "Act_AutoAttack", "Act_FolowCamera", "Act_MakeWeightless", "Act_Frezze", "Act_Resize",
        "Act_Clean"}},
      {"Weapon", PoolName::OpticBlast, {"Act_MakeWeightless", "Act_Frezze", "Act_Resize", "Act_Clean", "Act_Aim"}},
      {"Weapon",
       PoolName::AK47,
       {"Act_Flip", "Act_MakeWeightless", "Act_Frezze", "Act_Resize", "Act_Clean", "Act_Aim"}},
      {"Vehicle", PoolName::Jeep, {"Act_Active"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(eng::EnumName(c.id));
    eng::RaycastHit2D hit = Target(c.tag, c.id);
    hud->OnTouchBegan(hit);
    EXPECT_EQ(ShownActions(), c.shown);
    // The selection is the root, not the part that carries the touched collider.
    EXPECT_EQ(gm->ObjectSelection.Get(), hit.collider->gameObject()->parent());
  }
}

TEST_F(SandboxHudActionTest, EveryActionWordTheGameKnowsIsOffered) {
  // Collects the words over all five sample objects, since no single one offers them all.
  std::set<std::string> offered;
  for (auto [tag, id] : {std::pair{"People", PoolName::TitanTVMan}, {"People", PoolName::Character},
                         {"Weapon", PoolName::OpticBlast}, {"Weapon", PoolName::AK47}, {"Vehicle", PoolName::Jeep}})
    for (int i : GameUICanvas::ActionIndices(tag, id)) {
      // Checked before the index is used on the list in the next line.
      ASSERT_LT(i, static_cast<int>(hud->lstActive.size()));
      // "Act_Flip" splits into "Act" and "Flip", and the second piece is the action word.
      offered.insert(eng::Split(hud->lstActive[static_cast<size_t>(i)]->name(), '_')[1]);
    }
  // The spellings are part of the contract: a word here must equal the end of its button's name,
  // letter by letter.
  for (const char* w : {"Control", "Active", "AutoAttack", "Flip", "FolowCamera", "MakeWeightless", "Frezze",
                        "Resize", "Clean", "Aim"})
    EXPECT_TRUE(offered.count(w)) << w;
}

TEST_F(SandboxHudActionTest, NothingIsSelectedForBombsBrokenOrUntaggedObjects) {
  eng::RaycastHit2D bomb = Target("Weapon", PoolName::Grenade);  // an Explosives entry of the catalogue
  // The grenade carries the Weapon tag like a gun does, so it is the Explosives type in the
  // catalogue that rules it out.
  hud->OnTouchBegan(bomb);
  EXPECT_EQ(gm->ObjectSelection.Get(), nullptr);
  eng::RaycastHit2D material = Target("Object", PoolName::Wood);
  hud->OnTouchBegan(material);
  EXPECT_EQ(gm->ObjectSelection.Get(), nullptr);
  eng::RaycastHit2D broken = Target("People", PoolName::Character);
  // Set before the tap, on a character that could otherwise be selected, so the state alone makes
  // the difference.
  broken.collider->gameObject()->parent()->GetComponent<ObjectCore>()->UtilityState = UtilityState::Broken;
  hud->OnTouchBegan(broken);
  EXPECT_EQ(gm->ObjectSelection.Get(), nullptr);
  // An empty hit has no collider, as when a touch lands on nothing, and must be accepted quietly.
  hud->OnTouchBegan({});
  EXPECT_EQ(gm->ObjectSelection.Get(), nullptr);
  g_applied = nullptr;
}

TEST_F(SandboxHudActionTest, OnMarksFollowTheObjectsActions) {
  // Walk has no button of its own, so it must not light any mark.
  eng::RaycastHit2D hit = Target("People", PoolName::Character, {"Frezze", "Walk"});
  hud->OnTouchBegan(hit);
  for (const auto& b : hud->lstActive) {
    // Marks of hidden buttons say nothing about this object and are skipped.
    if (!b->activeSelf()) continue;
    const bool on = b->transform()->GetChild(0)->gameObject()->activeSelf();
    EXPECT_EQ(on, b->name() == "Act_Frezze") << b->name();
  }
}

TEST_F(SandboxHudActionTest, ATapOpensThePanelADragDoesNot) {
  MakeCamera();
  // The two distances lie just either side of the half-unit limit between a tap and a drag.
  for (auto [d, opens] : {std::pair{0.49f, true}, {0.51f, false}}) {
    SCOPED_TRACE(d);
    // The round before left an object selected and perhaps the panel open, so both are cleared to
    // let each distance start afresh.
    hud->HideActionPanel();
    gm->ObjectSelection = nullptr;
    eng::RaycastHit2D hit = Target("People", PoolName::Character);
    hud->OnTouchBegan(hit);
    // The start point is taken here and compared with the end point on release, so the panel can
    // open only at OnTouchEnded.
    hud->OnTouchPBegan(Screen({0, 0}));
    hud->OnTouchEnded(Screen({d, 0}));
    EXPECT_EQ(hud->IsActionState, opens);
    EXPECT_NE(gm->ObjectSelection.Get(), nullptr);  // selected either way
  }
}

TEST_F(SandboxHudActionTest, AimOnTheSelectionBlocksOtherObjects) {
  // The gun already has Aim among its actions, and that is what locks the selection.
  eng::RaycastHit2D gun = Target("Weapon", PoolName::AK47, {"Aim"});
  hud->OnTouchBegan(gun);
  Object* first = gm->ObjectSelection.Get();
  hud->OnTouchBegan(Target("People", PoolName::Character));
  EXPECT_EQ(gm->ObjectSelection.Get(), first);
}

TEST_F(SandboxHudActionTest, ActionWordsAreRouted) {
  std::vector<std::string> applied;
  g_applied = &applied;
  // The spy takes the place of the canvas manager, so the HUD's requests for screens and popups
  // end up in its lists.
  auto* cm = Object::Create("CanvasManager")->AddComponent<ScreensSpy>();
  // Taken by reference, so entries added by later calls are visible without fetching the lists
  // again.
  const std::vector<std::string>& screens = cm->screens;
  const std::vector<std::string>& popups = cm->popups;
  const std::vector<std::string>& toasts = Object::Create("TutorialCanvas")->AddComponent<TutorialSpy>()->toasts;
  // The titan-control screen with one skill button for the TV titan.
  auto* control = Object::Create("CharacterControlUICanvas")->AddComponent<CharacterControlUICanvas>();
  control->skillDescription.skillDatas = {{PoolName::TitanTVMan, {SkillInfo{.name = "tv"}}}};
  Object* skill = Object::Create("Skill0");
  // Starts hidden, so finding it active later proves that entering the control mode set up the
  // skill buttons.
  skill->SetActive(false);
  control->skillItems = {eng::Ref<Object>(skill)};
  cm->ControlUICanvas = control;

  hud->OnTouchBegan(Target("People", PoolName::Character));
  hud->OnActionSelected("Act_Control");
  // An ordinary character cannot be controlled: the player gets a message and the screen stays as
  // it is.
  EXPECT_EQ(toasts, std::vector<std::string>{GameUICanvas::kTitanOnlyToast});
  EXPECT_TRUE(screens.empty());
  hud->OnActionSelected("Act_MakeWeightless");
  hud->OnActionSelected("Act_Resize");
  hud->OnActionSelected("Act_AutoAttack");  // not on yet: the range popup sets it
  // These three words need a value from the player, so they open a popup and nothing reaches the
  // object yet.
  EXPECT_EQ(popups, (std::vector<std::string>{"Gravity", "Resize", "AttackSize"}));
  hud->OnActionSelected("Act_Frezze");
  // The object receives the bare word, without the "Act_" of the button's name.
  EXPECT_EQ(applied, std::vector<std::string>{"Frezze"});
  // A name without a word is ignored rather than read past its end.
  hud->OnActionSelected("Frezze");
  hud->OnActionSelected("");
  EXPECT_EQ(applied.size(), 1u);
  EXPECT_FALSE(hud->IsActionState);

  hud->OnTouchBegan(Target("People", PoolName::TitanTVMan));
  hud->OnActionSelected("Act_Control");
  EXPECT_EQ(screens, std::vector<std::string>{"CharacterControl"});
  EXPECT_EQ(gm->State, Gameplay::Control);
  EXPECT_TRUE(skill->activeSelf()) << "the skill buttons were set up for the TV titan";
  EXPECT_TRUE(gm->ObjectSelection->GetComponent<UtilityCore>()->IsControlCharacter);
  // Leaving the control screen undoes the whole entry: the game screen, the play state and an
  // empty selection.
  hud->JoystickToGame();
  EXPECT_EQ(screens.back(), "Game");
  EXPECT_EQ(gm->State, Gameplay::Ingame);
  EXPECT_EQ(gm->ObjectSelection.Get(), nullptr);
  // The list is local to this test, so the global pointer must not outlive it.
  g_applied = nullptr;
}

TEST_F(SandboxHudTest, CounterShowsLiveCharactersOfTheCap) {
  Frames(1);
  EXPECT_EQ(hud->tmp_NumberOfCharacter->text(), "0 / 10");
  spawn->NumberOfCharacter = 3;
  Frames(1);
  EXPECT_EQ(hud->tmp_NumberOfCharacter->text(), "3 / 10");
  // A higher cap alone leaves the text as it is. The new cap shows only together with the next
  // count, so 3 / 10 turns straight into 4 / 12.
  spawn->MaxNumberOfCharacter = 12;
  Frames(1);
  EXPECT_EQ(hud->tmp_NumberOfCharacter->text(), "3 / 10") << "updates on a count change only";
  spawn->NumberOfCharacter = 4;
  Frames(1);
  EXPECT_EQ(hud->tmp_NumberOfCharacter->text(), "4 / 12");
}

TEST_F(SandboxHudTest, AutoAttackSwitchStaysInStepWithTheCharacters) {
  Object* button = eng::World::Get().Find("ButtonAutoAttack");
  ASSERT_TRUE(button);
  // The switch shows its state by its second child.
  Object* mark = button->transform()->GetChild(1)->gameObject();
  hud->ScreenAutoAttack();
  EXPECT_TRUE(gm->IsAutoAttack);
  EXPECT_TRUE(mark->activeSelf());
  EXPECT_EQ(messages, std::vector<std::string>{"auto_attack_message:1"});

  // Away to the titan-control screen and back: the switch and the characters still agree.
  screen->SetActive(false);
  screen->SetActive(true);
  EXPECT_TRUE(gm->IsAutoAttack);
  EXPECT_TRUE(mark->activeSelf());
  // Showing the screen again must not send the message a second time, as the characters already
  // know the state.
  EXPECT_EQ(messages.size(), 1u);

  // Clear turns it off and tells them, before the arena is emptied.
  hud->Clear();
  EXPECT_FALSE(gm->IsAutoAttack);
  EXPECT_FALSE(mark->activeSelf());
  EXPECT_EQ(messages.back(), "auto_attack_message:0");
  // Clear opens the Character tab again a moment later, so time has to pass before the id can be
  // checked.
  RunSeconds(0.15f);
  EXPECT_EQ(hud->previeusTabId, "Character");  // the delayed reopening ran

  // A new round resets it, telling the characters only when it was on.
  hud->ScreenAutoAttack();
  hud->ResetAutoAttack();
  EXPECT_FALSE(gm->IsAutoAttack);
  EXPECT_EQ(messages.back(), "auto_attack_message:0");
  // With the switch already off, the second reset must send nothing, so the count is remembered
  // before it.
  const size_t n = messages.size();
  hud->ResetAutoAttack();
  EXPECT_EQ(messages.size(), n);
}

TEST_F(SandboxHudTest, HomeLeavesForTheMainScreen) {
  const std::vector<std::string>& screens = Object::Create("CanvasManager")->AddComponent<ScreensSpy>()->screens;
  // Both are switched on first, so that leaving has something to undo.
  hud->ScreenAutoAttack();
  hud->TabSelect("Character");
  hud->Home();
  EXPECT_EQ(screens, std::vector<std::string>{"Main"});
  EXPECT_EQ(gm->State, Gameplay::None);
  EXPECT_FALSE(hud->isTab);
  EXPECT_FALSE(gm->IsAutoAttack);
  EXPECT_EQ(messages.back(), "auto_attack_message:0");
}

TEST_F(SandboxHudTest, PauseFadesThePanelOnRealTimeAndLetsPlayThrough) {
  auto* group = hud->GameUI_GamePanel->GetComponent<eng::CanvasGroup>();
  hud->Pause();
  // Pausing sets the time scale to 0, so a fade that followed game time would leave the panel at
  // full alpha.
  Frames(20);
  EXPECT_NEAR(group->alpha(), 0.0f, 1e-4f);
  // An invisible panel that still blocked raycasts would catch touches meant for what lies beneath
  // it.
  EXPECT_FALSE(group->blocksRaycasts());
  hud->Play();
  Frames(20);
  EXPECT_NEAR(group->alpha(), 1.0f, 1e-4f);
  EXPECT_TRUE(group->blocksRaycasts());
}

}  // namespace
