// The toast, the inert phase hook and the hand-pointer sequences.
#include "game/ui/tutorial_canvas.h"

#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_tweens.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/settings_override.h"
#include "game/items/weapon_core.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/spawn_system.h"

void TutorialCanvas::Start() {
  // Sets IsTutorial, so from here on CheckingTutoralPhase returns at its first test.
  CheckingCompleteTutorial();
  HideHand();
}

void TutorialCanvas::SingletonDestroy() { tutorialAutoHide.Kill(); }

void TutorialCanvas::ShowTutorial(const std::string& text) {
  // The previous toast's timer must go first, or it would blank the new message early.
  tutorialAutoHide.Kill();
  eng::Text* t = tutorialText.Get();
  if (!t) return;
  // Stops typing still in progress from an older message, which would keep writing into the label.
  eng::Tweens::KillAll(t);
  t->set_text("");
  eng::UiTw::Typing(t, text, kTypingTime).SetRealTime();
  eng::Ref<eng::Text> ref(t);
  // Real time: a toast shown during a pause still goes away.
  tutorialAutoHide = CoroutineUtils::PlayCoroutine(
      [ref] {
        if (eng::Text* line = ref.Get()) {
          eng::Tweens::KillAll(line);
          line->set_text("");
        }
      },
      kShowTime, eng::LifeToken::Of(this));
}

void TutorialCanvas::CheckingCompleteTutorial() { IsTutorial = true; }

void TutorialCanvas::CheckingTutoralPhase(const std::string& info) {
  if (IsTutorial) return;
  // The saved flag limits this toast to one showing, across sessions as well as within one.
  if (info == "selection_item" && !SettingsOverride::GetBool(TutorialUseWeapon, false)) {
    SettingsOverride::SetBool(TutorialUseWeapon, true);
    ShowTutorial(kUseWeaponToast);
  }
}

// ---- hand pointer

void TutorialCanvas::HideHand() {
  if (eng::Object* hand = handTutorial.Get()) hand->SetActive(false);
}

// Plays a chain of about 1.4 seconds: BG shrinks onto the anchor (0.3), the hand glides to
// EndPosition (0.7), then the caption types out (0.4). Each step starts from the previous one's
// completion, so a missing BG or Hand ends the chain and the caption stays blank.
void TutorialCanvas::PointAt(eng::Vector3 anchor, eng::Vector3 bgScale, const std::string& caption, CaptionSide side) {
  eng::Object* pointer = handTutorial.Get();
  eng::Text* captionText = handText.Get();
  if (!pointer) return;
  eng::Object* bg = pointer->FindChild("BG");
  eng::Object* hand = pointer->FindChild("Hand");
  eng::Object* end = pointer->FindChild("EndPosition");
  if (captionText) {
    eng::Tweens::KillAll(captionText);
    captionText->set_text("");
    if (side != CaptionSide::AsIs) {
      // The flip is relative to the current X: 120 becomes -120, and the next mirrored call brings
      // back 120. AsIs leaves the side and alignment of the last call in place.
      if (auto* rt = captionText->gameObject()->GetComponent<eng::RectTransform>())
        rt->SetAnchoredX(-rt->anchoredPosition().x);
      captionText->set_alignment(side == CaptionSide::MirroredRight ? eng::TextAnchor::MiddleRight
                                                                    : eng::TextAnchor::MiddleLeft);
    }
  }
  pointer->transform()->SetPosition(anchor);
  if (hand) {
    // A glide left from an earlier call would otherwise keep moving the hand after its reset.
    eng::Tweens::KillAll(hand->transform());
    hand->transform()->SetPosition({0, 0, 0});
    hand->SetActive(false);
  }
  pointer->SetActive(true);
  if (!bg) return;
  bg->SetActive(true);
  bg->transform()->SetLocalScale({10, 10, 10});
  // The callbacks run after this function has returned, so they hold references they can test
  // rather than raw pointers.
  eng::Ref<eng::Object> handRef(hand), endRef(end);
  eng::Ref<eng::Text> captionRef(captionText);
  eng::Tw::Scale(bg->transform(), bgScale, 0.3f).OnComplete([handRef, endRef, captionRef, caption] {
    eng::Object* h = handRef.Get();
    if (!h) return;
    h->SetActive(true);
    // The target is read when the shrink ends, not when the call is made. Without EndPosition the
    // hand stays put, but the tween still runs and the caption follows.
    const eng::Vector3 to = endRef.Get() ? endRef.Get()->transform()->position() : h->transform()->position();
    eng::Tw::Move(h->transform(), to, 0.7f).OnComplete([captionRef, caption] {
      if (eng::Text* c = captionRef.Get()) eng::UiTw::Typing(c, caption, 0.4f);
    });
  });
}

namespace {
// An unset marker yields the origin, so the pointer still appears, at zero.
eng::Vector3 At(const eng::Ref<eng::Object>& o) { return o.Get() ? o.Get()->transform()->position() : eng::Vector3{}; }
}  // namespace

void TutorialCanvas::ShowDropItemTutorial() {
  PointAt(At(dropPosition), {1, 1, 1}, "Tap to drop the object.", CaptionSide::AsIs);
}

void TutorialCanvas::ShowSelectionWeapon() {
  SpawnSystem* spawn = SpawnSystem::Existing();
  if (!spawn) return;
  // Walks the list from the back, so the last active gun in it is chosen. With no gun the pointer
  // stays as it was.
  for (auto it = spawn->lstObject.rbegin(); it != spawn->lstObject.rend(); ++it) {
    eng::Object* o = it->Get();
    WeaponCore* gun = o && o->activeInHierarchy() ? o->GetComponent<WeaponCore>() : nullptr;
    if (!gun || gun->WeaponType != WeaponType::Gun) continue;
    PointAt(gun->GetPosition(), {1, 1, 1}, "Hold the item and then click in front to adjust the aim.",
            CaptionSide::AsIs);
    return;
  }
}

void TutorialCanvas::ShowFireTutorial() {
  eng::Transform* drop = dropPosition.Get() ? dropPosition.Get()->transform() : nullptr;
  if (drop) {
    eng::Vector3 p = drop->position();
    // Moves the shared marker itself, from x 3 to -3 for example, so later hints using
    // dropPosition point at the mirrored spot until another call flips it back.
    p.x = -p.x;
    drop->SetPosition(p);
  }
  // Doubles the label's own size, 36 giving 72, through a rich-text tag; the label's font size is
  // untouched, so other captions keep theirs.
  const int size = handText.Get() ? handText.Get()->fontSize() * 2 : 72;
  PointAt(At(dropPosition), {1, 1, 1}, "<size=" + std::to_string(size) + ">Tap or hold to the screen to shoot.</size>",
          CaptionSide::AsIs);
}

void TutorialCanvas::ShowResetGameScreen() {
  PointAt(At(resetPosition), {0.8f, 0.8f, 0.8f}, "Click on the refresh button to restart the level.", CaptionSide::AsIs);
}

void TutorialCanvas::ShowToolGameScreen() {
  PointAt(At(toolPosition), {0.65f, 0.5f, 1}, "Click here to select tools.", CaptionSide::MirroredRight);
}

void TutorialCanvas::ShowToolTutorial() {
  SpawnSystem* spawn = SpawnSystem::Existing();
  ObjectCore* target = nullptr;
  if (spawn) {
    for (const auto& ref : spawn->lstObject) {
      eng::Object* o = ref.Get();
      // Prefers the first active People object that has an ObjectCore; one without it is passed
      // over and the search goes on.
      if (o && o->activeInHierarchy() && o->tag() == "People") {
        target = o->GetComponent<ObjectCore>();
        if (target) break;
      }
    }
    // The fallback looks at the front entry only, whatever its tag and even if it is inactive.
    if (!target && !spawn->lstObject.empty())
      if (eng::Object* first = spawn->lstObject.front().Get()) target = first->GetComponent<ObjectCore>();
  }
  if (!target) {
    // Hides a pointer left from an earlier hint, so it does not stay up beside the toast.
    HideHand();
    ShowTutorial(kNoObjectToast);
    return;
  }
  PointAt(target->GetPosition(), {1.2f, 1.2f, 1.2f}, "Create links by selecting wire and pointing at items.",
          CaptionSide::MirroredLeft);
}

void TutorialCanvas::ShowPowerGameScreen() {
  PointAt(At(powerPosition), {0.65f, 0.5f, 1}, "Click here to select powers.", CaptionSide::MirroredRight);
}

void TutorialCanvas::ShowPowerTutorial() {
  PointAt(At(dropPosition), {1, 1, 1}, "Click on map to use.", CaptionSide::MirroredLeft);
}
