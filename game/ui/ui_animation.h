// Small interface animation components attached to elements by the screen builders: DWAnimation
// (canned tween animations played in order), AntiSpamClick (a button guard against repeated taps),
// SetPosY (a delayed vertical placement) and LoadingAdsText (the animated "Loading Ads" label).
// Each owns only its own tweens or routine.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/math/math.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

class DWAnimation : public eng::Component {
 public:
  enum class DWAnimtionType : int {
    Scale = 0,
    LoopScale = 1,
    LoopHorizontal = 2,
    LoopVertical = 3,
    MoveVerticalToCenter = 4,
  };
  std::string TypeName() const override { return "DWAnimation"; }

  std::vector<DWAnimtionType> dWAnimtionTypes;
  eng::Vector3 scaleOrigin;  // the scale before a pop-in
  eng::Vector3 scaleBig;     // 1.2 times it
  float maxY = 0, minY = 0, maxX = 0, minX = 0;

  // Plays one animation; callBack runs when a finite one ends (never for the endless loops).
  void PlayAnimation(DWAnimtionType type, std::function<void()> callBack);

  void Start() override;

 private:
  eng::Routine PlayList();
  bool boundsY_ = false;
  bool boundsX_ = false;
};

class AntiSpamClick : public eng::Component {
 public:
  std::string TypeName() const override { return "AntiSpamClick"; }
  eng::Ref<eng::Button> button;
  float time = 0.5f;
  float timer = 0.0f;

  void Start() override;
  void Update() override;
};

class SetPosY : public eng::Component {
 public:
  std::string TypeName() const override { return "SetPosY"; }
  eng::Ref<eng::RectTransform> rect;
  float posY = 0.0f;
  float timeDelay = 0.0f;

  // Runs the delayed placement again.
  void Test();
  void OnEnable() override;
};

class LoadingAdsText : public eng::Component {
 public:
  std::string TypeName() const override { return "LoadingAdsText"; }
  eng::Ref<eng::Text> label;
  std::string baseText = "Loading Ads";
  float dotInterval = 0.4f;
  int maxDots = 3;

  bool isRunning() const { return routine_.IsRunning(); }
  void OnEnable() override;
  void OnDisable() override;

 private:
  eng::Routine Dots();
  eng::RoutineHandle routine_;
};
