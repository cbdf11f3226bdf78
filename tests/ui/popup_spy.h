// A popup that records what the screens ask of it, in place of the popups' own panels: each
// request's popup, description, values and actions, so a test can press a popup's buttons or close
// it.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/ui/canvas_manager.h"
#include "game/ui/popup_canvas.h"

class PopupSpy : public PopupCanvas {
 public:
  std::string TypeName() const override { return "PopupSpy"; }
  struct Request {
    Popup popup = Popup::None;
    std::string description;
    std::vector<int> value;
    std::function<void()> first, second, afterClose;
  };
  std::vector<Request> requests;

  void Show(Popup p, std::function<void()> afterPopup) override {
    if (p != Popup::None) requests.push_back({p, "", {}, {}, {}, std::move(afterPopup)});
  }
  void Show(Popup p, const std::string& description, std::function<void()> onActionFirst,
            std::function<void()> onActionSecond, const std::vector<int>& value) override {
    if (p != Popup::None) requests.push_back({p, description, value, std::move(onActionFirst), std::move(onActionSecond), {}});
  }
  void Hide() override {}

  // Adds a spy to the manager's popups.
  static PopupSpy* Install(CanvasManager* cm) {
    auto* spy = eng::Object::Create("PopupSpy")->AddComponent<PopupSpy>();
    cm->popupCanvas.emplace_back(spy);
    return spy;
  }
  // The popup closes: the manager forgets it and its after-close action runs.
  void Close(CanvasManager* cm) {
    cm->HidePopup(cm->popup);
    if (requests.empty()) return;
    std::function<void()> after = requests.back().afterClose;
    if (after) after();
  }
};
