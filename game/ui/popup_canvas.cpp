// The popup base: show, hide and the open/close animations.
#include "game/ui/popup_canvas.h"

#include "engine/core/log.h"
#include "engine/ui/ui_tweens.h"
#include "game/ui/canvas_manager.h"

namespace {
// A panel's tweens sit on its rect (slides) or on its transform (scales).
void KillPanelTweens(eng::RectTransform* rt) {
  // Both targets are cleared because a tween is found by the object it was started on, and slides
  // and scales start on different ones.
  eng::Tweens::KillAll(rt);
  eng::Tweens::KillAll(rt->transform());
}
}  // namespace

std::optional<Popup> ParsePopup(const std::string& name) { return eng::EnumParse<Popup>(name); }

// Decides whether a show request goes on to the animation. A request for another popup closes this
// one, and a repeated request while open changes nothing, so the first after-close action stays in
// place.
bool PopupCanvas::Open(Popup p, std::function<void()> afterPopup) {
  if (p != popup) {
    Hide();
    return false;
  }
  if (IsActive) return false;
  IsActive = true;
  onCloseAction = std::move(afterPopup);
  gameObject()->SetActive(true);
  return true;
}

void PopupCanvas::Show(Popup p, std::function<void()> afterPopup) {
  if (!Open(p, std::move(afterPopup))) return;
  eng::RectTransform* rt = panel.Get();
  if (!rt) return;
  switch (popupAnimation) {
    case PopupAnimation::Punch:
      // A punch closing shrinks the panel to zero, so full size is restored before the punch,
      // which swings around the scale it starts from.
      rt->transform()->SetLocalScale({1, 1, 1});
      KillPanelTweens(rt);
      eng::Tw::PunchScale(rt->transform(), {0.1f, 0.1f, 0.1f}, kPunchTime, 2, 0.2f);
      break;
    case PopupAnimation::MoveToUp:
      rt->set_anchoredPosition({rt->anchoredPosition().x, -kSlideDistance});
      // Also stops a closing slide that is still under way. Its completion would call Finish,
      // which would run the new after-close action while the popup is open.
      KillPanelTweens(rt);
      eng::UiTw::AnchorPosY(rt, 0.0f, kSlideTime);
      break;
    case PopupAnimation::MoveToRight:
      rt->set_anchoredPosition({kSlideDistance, rt->anchoredPosition().y});
      KillPanelTweens(rt);
      eng::UiTw::AnchorPosX(rt, 0.0f, kSlideTime);
      break;
    case PopupAnimation::None:
      break;
  }
}

void PopupCanvas::Show(Popup p, const std::string&, std::function<void()>, std::function<void()>,
                       const std::vector<int>&) {
  if (!Open(p, nullptr)) return;
  eng::RectTransform* rt = panel.Get();
  if (!rt) return;
  switch (popupAnimation) {
    case PopupAnimation::Punch:
      rt->transform()->SetLocalScale({1, 1, 1});
      KillPanelTweens(rt);
      eng::Tw::PunchScale(rt->transform(), {0.1f, 0.1f, 0.1f}, kPunchTime, 2, 0.2f);
      break;
    case PopupAnimation::MoveToUp:
      rt->set_anchoredPosition({rt->anchoredPosition().x, -kSlideDistance});
      KillPanelTweens(rt);
      eng::UiTw::AnchorPosY(rt, 0.0f, kSlideTime);
      break;
    case PopupAnimation::MoveToRight:
    case PopupAnimation::None:
      // The confirm form opens these in place. A slide left half-way by an earlier closing would
      // otherwise stay where it stopped.
      KillPanelTweens(rt);
      if (popupAnimation == PopupAnimation::MoveToRight) rt->SetAnchoredX(0.0f);
      break;
  }
}

void PopupCanvas::Hide() {
  if (!IsActive) return;
  // Cleared before the manager is told, so a call that comes back into Hide from there returns at
  // once.
  IsActive = false;
  if (onCloseAction) eng::Log::Info("Call back event after close popup");
  if (CanvasManager* cm = CanvasManager::Current()) cm->HidePopup(popup);
  eng::RectTransform* rt = panel.Get();
  if (!rt) {
    Finish();
    return;
  }
  switch (popupAnimation) {
    case PopupAnimation::MoveToUp:
      KillPanelTweens(rt);
      // The callback holds a bare this, so the tween is tied to the popup's life and cannot call
      // into a destroyed one.
      eng::UiTw::AnchorPosY(rt, -kSlideDistance, kSlideTime).SetLife(eng::LifeToken::Of(this)).OnComplete([this] {
        Finish();
      });
      break;
    case PopupAnimation::Punch:
      KillPanelTweens(rt);
      eng::Tw::Scale(rt->transform(), eng::Vector3{0, 0, 0}, kPunchTime).SetLife(eng::LifeToken::Of(this)).OnComplete([this] {
        Finish();
      });
      break;
    // These two close without a motion, so the after-close action runs within the call to Hide.
    case PopupAnimation::MoveToRight:
    case PopupAnimation::None:
      Finish();
      break;
  }
}

void PopupCanvas::Finish() {
  // Taken out first: the action may open this popup again.
  std::function<void()> action = std::move(onCloseAction);
  // A moved-from std::function may still hold something, so it is emptied explicitly; otherwise
  // the action could run a second time.
  onCloseAction = nullptr;
  if (action) action();
  // If the action opened this popup again, IsActive is true by now and the object must stay
  // visible.
  if (!IsActive) gameObject()->SetActive(false);
}
