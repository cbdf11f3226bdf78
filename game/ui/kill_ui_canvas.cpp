/*
 * Runs the KillThem round from preparation to result. ShowMenu resets the round, SelectTab fills
 * the container with weapon tiles or switches to removing or upgrading, and Mode2Play sets Timer,
 * which Update then counts down. Both Mode2Stop and the end of the countdown go through EndMatch,
 * where judged_ lets a single result popup through. Closing that popup runs ReloadGame, which
 * clears the arena and comes back to ShowMenu. Gameplay state lives in GameManager, and a pause
 * there stops the countdown and blocks Remove, Clear and Home.
 */
#include "game/ui/kill_ui_canvas.h"

#include <cmath>

#include "engine/core/life_token.h"
#include "engine/core/time.h"
#include "engine/ui/ui_tweens.h"
#include "game/characters/character_control.h"
#include "game/characters/character_part.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/sound_manager.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/spawn_system.h"
#include "game/ui/item_ui.h"

namespace {

void Click() {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(Sound::Click, 1.0f);
}

// Ties a tab's text id to the weapon type it lists and to the index in lstButton of the button
// whose border it lights.
struct KillTab {
  const char* id;
  WeaponType type;
  int border;
};
// The weapon tabs; "Remove" lights border 0 and "Upgrade" none.
constexpr KillTab kWeaponTabs[] = {
    {"Melee", WeaponType::Melee, 2},
    {"Gun", WeaponType::Gun, 3},
    {"Boom", WeaponType::Explosives, 4},
    {"Machine", WeaponType::Machine, 5},
};

}  // namespace

bool KillUICanvas::IsPaused() {
  GameManager* gm = GameManager::Get();
  return gm && gm->GameState == GameState::Pause;
}

std::string KillUICanvas::TimingText(float seconds) {
  // The fraction is cut off, not rounded: 29.98 seconds reads "00:29".
  return "00:" + std::to_string(static_cast<int>(seconds));
}

void KillUICanvas::SlidePanel(float x) {
  eng::RectTransform* panel = tabPanel.Get();
  if (!panel) return;
  // A slide still running is stopped first, or two tweens would pull the panel towards different
  // places.
  eng::Tweens::KillAll(panel);
  eng::UiTw::AnchorPosX(panel, x, kSlideTime).SetLife(eng::LifeToken::Of(gameObject()));
}

void KillUICanvas::ShowMenu() {
  IsRemove = false;
  Timer = 0.0f;
  judged_ = false;
  if (eng::Text* t = tmp_TextTiming.Get()) t->set_text(TimingText(kMatchSeconds));
  SlidePanel(0.0f);
}

void KillUICanvas::ReturnTiles() {
  eng::Object* parent = itemContainer.Get();
  if (!parent) return;
  eng::Transform* pt = parent->transform();
  // Goes from the last child to the first, so a tile that leaves the container when it is pushed
  // does not shift the indices still to be visited.
  for (int i = pt->childCount() - 1; i >= 0; --i) {
    eng::Object* tile = pt->GetChild(i)->gameObject();
    if (PoolByID* pool = PoolByID::Get())
      pool->PushToPool(tile, true);
    else
      tile->SetActive(false);
  }
}

void KillUICanvas::SelectTab(const std::string& tab) {
  Click();
  ReturnTiles();
  if (eng::Object* c = itemContainer.Get()) {
    eng::Vector3 p = c->transform()->localPosition();
    p.x = kContainerX;
    c->transform()->SetLocalPosition(p);
  }
  if (tab == "Remove") {
    // The order matters: BorderSelectTab clears IsRemove, so the toggle inside Remove that follows
    // turns removing on, even when the tab is pressed twice in a row.
    BorderSelectTab(0);
    Remove();
    return;
  }
  if (tab == "Upgrade") {
    GameManager* gm = GameManager::Get();
    // The pause holds the countdown and the buttons while the popup is up; the action passed to
    // ShowPopup lifts it after closing.
    if (gm) gm->GameState = GameState::Pause;
    if (CanvasManager* cm = CanvasManager::Current())
      cm->ShowPopup(Popup::Upgrade, [] {
        if (GameManager* g = GameManager::Get()) g->GameState = GameState::Default;
      });
    BorderSelectTab(-1);
    if (gm) gm->State = Gameplay::Ingame;
    return;
  }
  for (const KillTab& t : kWeaponTabs)
    if (tab == t.id) {
      SpawnItemUI(t.type);
      BorderSelectTab(t.border);
      return;
    }
}

// Lists the weapons of one type in data order and chooses the first of them at once, so the player
// can place something without tapping a tile.
void KillUICanvas::SpawnItemUI(WeaponType type) {
  GameManager* gm = GameManager::Get();
  eng::Object* parent = itemContainer.Get();
  if (!gm || !gm->DataKillThemItem || !parent || !itemTemplate) return;
  bool first = true;
  for (const auto& entry : gm->DataKillThemItem->itemDescriptions) {
    if (entry.type != type) continue;
    ItemUI* ui = ItemUI::TakeTile(itemTemplate, parent);
    if (!ui) continue;
    ui->Init(entry);
    if (!first) continue;
    first = false;
    // Sent after Init, since the tile compares the chosen name with the id that Init has just
    // given it.
    GameEvent::OnItemSelectedMethod(entry.name);
    // Drops the wait of an earlier tab, so quick tab changes leave one pending switch to Spawn
    // instead of several.
    spawnDelay_.Kill();
    spawnDelay_ = CoroutineUtils::PlayCoroutine(
        [] {
          if (GameManager* g = GameManager::Get()) g->State = Gameplay::Spawn;
        },
        kDelay, eng::LifeToken::Of(gameObject()));
  }
}

// Lights the border at this index and turns the others off; -1 matches no button and leaves all
// dark. It also ends remove mode, whichever tab is chosen.
void KillUICanvas::BorderSelectTab(int index) {
  IsRemove = false;
  for (size_t i = 0; i < lstButton.size(); ++i) {
    eng::Object* b = lstButton[i].Get();
    if (eng::Object* border = b ? b->FindChild("SelectTool") : nullptr)
      border->SetActive(static_cast<int>(i) == index);
  }
}

void KillUICanvas::Remove() {
  if (IsPaused()) return;
  Click();
  IsRemove = !IsRemove;
  if (GameManager* gm = GameManager::Get()) gm->State = IsRemove ? Gameplay::Remove : Gameplay::Ingame;
}

void KillUICanvas::Mode2Play() {
  // A running countdown makes a second press do nothing, so the match cannot be restarted or
  // prolonged.
  if (Timer > 0.0f) return;
  Timer = kMatchSeconds;
  // No whole second equals -1, so the first counted frame already checks whether anyone is
  // standing.
  TimerCache = -1;
  judged_ = false;
  SlidePanel(kPanelOutX);
  ReturnTiles();
  if (SpawnSystem* s = SpawnSystem::Get()) {
    for (eng::Object* o : s->GetAllCharacter()) {
      eng::Ref<CharacterControl> c = o->GetComponent<CharacterControl>();
      if (!c) continue;
      // The characters' bodies turn dynamic shortly after the start. The wait is tied to the
      // character's own life, and the reference is looked up again when it ends, because the
      // character may be gone by then.
      CoroutineUtils::PlayCoroutine(
          [c] {
            if (CharacterControl* cc = c.Get())
              for (const eng::Ref<CharacterPart>& r : cc->GetCharacterParts())
                if (CharacterPart* p = r.Get())
                  if (eng::Rigidbody2D* b = p->GetRB()) b->set_bodyType(eng::RigidbodyType2D::Dynamic);
          },
          kDelay, eng::LifeToken::Of(o));
    }
  }
  GameEvent::OnItemSelectedMethod(PoolName::None);
  GameEvent::OnMode2PlayMethod();
}

void KillUICanvas::EndMatch() {
  // Judged once: a Stop followed by the countdown's end must not show (and reload) twice.
  if (judged_) return;
  // Set before the popup is shown, because closing the popup leads to ShowMenu, which clears the
  // flag for the next match.
  judged_ = true;
  CheckingAfterGame();
  GameEvent::OnMode2StopMethod();
}

void KillUICanvas::Mode2Stop() { EndMatch(); }

void KillUICanvas::CheckingAfterGame() {
  SpawnSystem* s = SpawnSystem::Get();
  const bool won = !s || s->NumberOfCharacter <= 0;
  // The popup can outlive this canvas, so its action holds a reference that is checked and not a
  // bare this.
  eng::Ref<KillUICanvas> self = this;
  if (CanvasManager* cm = CanvasManager::Current())
    cm->ShowPopup(won ? Popup::Victory : Popup::Defeat, [self] {
      if (KillUICanvas* k = self.Get()) k->ReloadGame();
    });
}

// One character in the Normal state is enough to leave the clock alone. With none, the time is cut
// but never raised: 17.9 becomes 4, while 3.2 stays 3.2.
void KillUICanvas::CheckingAutoVictory() {
  SpawnSystem* s = SpawnSystem::Get();
  if (s)
    for (eng::Object* o : s->GetAllCharacter())
      if (ObjectCore* core = o->GetComponent<ObjectCore>(); core && core->UtilityState == UtilityState::Normal) return;
  if (Timer > kEndAfterAllDown) Timer = kEndAfterAllDown;
}

void KillUICanvas::ReloadGame() {
  Clear();
  ShowMenu();
  SelectTab("Gun");
}

// Empties the arena and, a moment later, puts one new character at the origin. The spawn system is
// looked up again when the wait ends.
void KillUICanvas::Clear() {
  if (IsPaused()) return;
  Click();
  if (SpawnSystem* s = SpawnSystem::Get()) s->ClearAllObject();
  if (TutorialScreen* tutorial = InScene<TutorialScreen>()) tutorial->CheckingTutoralPhase("game_reset");
  CoroutineUtils::PlayCoroutine(
      [] {
        if (SpawnSystem* s = SpawnSystem::Get()) s->SpawnWithId({0, 0, 0}, PoolName::Character);
      },
      kDelay, eng::LifeToken::Of(gameObject()));
}

void KillUICanvas::Home() {
  if (IsPaused()) return;
  Click();
  // A tab chosen just before must not turn placing back on over the main screen.
  spawnDelay_.Kill();
  if (CanvasManager* cm = CanvasManager::Current()) cm->SelectCanvas("Main");
  if (GameManager* gm = GameManager::Get()) gm->State = Gameplay::None;
  if (SpawnSystem* s = SpawnSystem::Get()) s->ClearAllObject();
}

void KillUICanvas::Update() {
  if (SpawnSystem* s = SpawnSystem::Get()) {
    const int n = s->NumberOfObject();
    // The object counter is kept up even while paused, and its text is rebuilt only when the count
    // has changed.
    if (n != numberOfObject) {
      numberOfObject = n;
      if (eng::Text* t = tmp_NumberOfObject.Get())
        t->set_text(std::to_string(n) + " / " + std::to_string(s->MaxNumberOfObject));
    }
  }
  if (IsPaused()) return;
  if (Timer <= 0.0f) return;
  Timer -= eng::Time::deltaTime();
  if (eng::Text* t = tmp_TextTiming.Get()) t->set_text(TimingText(Timer));
  if (Timer <= 0.0f) EndMatch();
  const int whole = static_cast<int>(Timer);
  // Looks for standing characters when the whole second changes, not on every frame: going from
  // 18.01 to 17.99 triggers it, going from 17.99 to 17.97 does not.
  if (whole != TimerCache) {
    TimerCache = whole;
    CheckingAutoVictory();
  }
}
