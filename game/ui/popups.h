// The play scene's popups, one PopupCanvas subclass per Popup value, all asked for through
// CanvasManager::ShowPopup so that at most one is open: the rate prompt, the settings, the confirm
// with a QCoin cost, the map choice, the three sliders of the action panel (gravity, size,
// auto-attack radius) and the KillThem result popups. AutoSizeHandle is the in-world frame the
// auto-attack radius popup shows around the selected object.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/ui/image.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "game/ui/popup_canvas.h"

class ObjectCore;

class PopupRate : public PopupCanvas {
 public:
  std::string TypeName() const override { return "PopupRate"; }
  static std::string DefaultStoreAddress();
  static void DefaultOpen(const std::string& address);

  // The store page a five-star rating opens (a build setting); empty: nothing is opened.
  std::string storeAddress = DefaultStoreAddress();
  // How the platform opens an address; tests replace it.
  static inline std::function<void(const std::string&)> openAddress = &PopupRate::DefaultOpen;

  void Hide() override;
  void Rate();
  void Rate1Star();

 private:
  void Rated();
};

class PopupSetting : public PopupCanvas {
 public:
  std::string TypeName() const override { return "PopupSetting"; }
  eng::Ref<eng::Text> language;
  eng::Ref<eng::Image> languageFlag;  // the chosen language's flag
  std::string languageStr;
  int languageInt = 0;
  eng::Ref<eng::Slider> volume;  // effects volume
  eng::Ref<eng::Toggle> sound;   // the mute switch of every sound
  eng::Ref<eng::Toggle> music;   // the music on its own

  void Show(Popup p, std::function<void()> afterPopup) override;
  void SelectLanguage(int add);
  void Hide() override;

 private:
  void ShowLanguage();
  void Bind();
  bool bound_ = false;
};

class PopupConfirm : public PopupCanvas {
 public:
  std::string TypeName() const override { return "PopupConfirm"; }
  eng::Ref<eng::Text> description;
  eng::Ref<eng::Button> btnFirst;
  eng::Ref<eng::Button> btnSecond;
  int valueQCoin = 0;

  void Show(Popup p, const std::string& text, std::function<void()> onActionFirst,
            std::function<void()> onActionSecond, const std::vector<int>& value) override;
  void Hide() override;
  void Update() override;

 private:
  // Each button closes the popup and runs its action, once per opening.
  void Press(std::function<void()>& action);
  std::function<void()> first_;
  std::function<void()> second_;
  bool armed_ = false;
};

class PopupMap : public PopupCanvas {
 public:
  std::string TypeName() const override { return "PopupMap"; }
  std::vector<eng::Ref<eng::Object>> mapUIObjects;  // "Map_" + map name, mark as child 0
  void MapSelect(const std::string& mapName);
  // Marks the map the arena shows now.
  void Show(Popup p, std::function<void()> afterPopup) override;

 private:
  void Mark(const std::string& mapName);
};

// The gravity and size sliders: one slider, one "{0} %" reading and a reset.
class PopupSlider : public PopupCanvas {
 public:
  eng::Ref<eng::Slider> SliderObject;
  eng::Ref<eng::Text> ScaleValueText;

  void Show(Popup p, std::function<void()> afterPopup) override;
  virtual void OnValueChange() = 0;
  void ResetValue();

 protected:
  // The slider position the selected object's rate gives.
  virtual float StartValue(const ObjectCore& selected) const = 0;
  void ShowPercent(float percent);
};

class PopupGravity : public PopupSlider {
 public:
  std::string TypeName() const override { return "PopupGravity"; }
  void OnValueChange() override;

 protected:
  float StartValue(const ObjectCore& selected) const override;
};

class PopupResize : public PopupSlider {
 public:
  std::string TypeName() const override { return "PopupResize"; }
  static constexpr float kMinSlider = 0.1f;
  void OnValueChange() override;

 protected:
  float StartValue(const ObjectCore& selected) const override;
};

class PopupAttackSize : public PopupCanvas {
 public:
  std::string TypeName() const override { return "PopupAttackSize"; }
  static constexpr float kMarkerTime = 0.3f;
  eng::Ref<eng::Slider> SliderObject;
  eng::Ref<eng::Text> ScaleValueText;
  float TimeAutoHide = 2.0f;
  float timer = 0.0f;

  void Show(Popup p, std::function<void()> afterPopup) override;
  void OnValueChange();
  void Hide() override;
  void Update() override;
};

class PopupVictory : public PopupCanvas {
 public:
  std::string TypeName() const override { return "PopupVictory"; }
  void Next() { Hide(); }
};

class PopupDefeat : public PopupCanvas {
 public:
  std::string TypeName() const override { return "PopupDefeat"; }
  void Replay() { Hide(); }
};

// The auto-attack range frame: follows the selected object and keeps its edges 0.12 units thick
// whatever its own scale.
class AutoSizeHandle : public eng::Component {
 public:
  std::string TypeName() const override { return "AutoSizeHandle"; }
  static constexpr float kEdge = 0.12f;
  std::vector<eng::Ref<eng::Object>> objectScaleX;  // vertical edges
  std::vector<eng::Ref<eng::Object>> objectScaleY;  // horizontal edges
  eng::Ref<eng::Object> target;
  ObjectCore* targetScript() const;

  void OnEnable() override;
  void Update() override;
};

// "{0} %" with the value cut to a whole number.
std::string PercentText(float value);
