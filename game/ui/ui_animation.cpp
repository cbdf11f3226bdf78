// The interface animation components.
#include "game/ui/ui_animation.h"

#include <memory>

#include "engine/core/time.h"
#include "game/framework/coroutine_utils.h"

// ---- DWAnimation

void DWAnimation::Start() { eng::Routines::Start(this, PlayList()); }

// Walks the copied list one entry at a time, suspending until PlayAnimation reports the end of the
// current one. The endless loop kinds do not report an end, so the entries after one of them are
// not reached; such a kind belongs last in the list.
eng::Routine DWAnimation::PlayList() {
  // Copied: the list is scene data, but a change while it plays must not move the walk.
  const std::vector<DWAnimtionType> list = dWAnimtionTypes;
  for (DWAnimtionType type : list) {
    // Shared between this frame and the tween's completion callback, so the flag stays valid
    // whichever of the two is destroyed first.
    auto done = std::make_shared<bool>(false);
    PlayAnimation(type, [done] { *done = true; });
    // Named, not temporaries: the waits outlive a suspension in the frame.
    const eng::WaitUntil finished{[done] { return *done; }};
    co_await finished;
    co_await eng::WaitCache::Get(0.1f);
  }
}

void DWAnimation::PlayAnimation(DWAnimtionType type, std::function<void()> callBack) {
  eng::Transform* t = transform();
  // The wrapper lets callers pass an empty function; calling an empty std::function directly would
  // throw.
  auto call = [callBack] {
    if (callBack) callBack();
  };
  const eng::LifeToken life = eng::LifeToken::Of(this);
  switch (type) {
    case DWAnimtionType::Scale: {
      // The original scale must be read before it is zeroed. A scale of 2 goes to 0, grows to 2.4
      // in 0.5 s, then bounces back to 2 in 0.3 s. KillAll runs before the new tween exists, so it
      // cannot take that one with it.
      scaleOrigin = t->localScale();
      scaleBig = scaleOrigin * 1.2f;
      t->SetLocalScale({0, 0, 0});
      eng::Tweens::KillAll(t);
      const eng::Vector3 back = scaleOrigin;
      eng::Tw::Scale(t, scaleBig, 0.5f).SetEase(eng::Ease::InOutSine).SetLife(life).OnComplete([t, back, call, life] {
        eng::Tw::Scale(t, back, 0.3f).SetEase(eng::Ease::OutBounce).SetLife(life).OnComplete(call);
      });
      break;
    }
    case DWAnimtionType::LoopScale:
      // The targets are absolute scales, 1.1 and 0.9, whatever the element's own scale was.
      eng::Tw::Sequence()
          .Append(eng::Tw::Scale(t, 1.1f, 0.5f).SetEase(eng::Ease::InOutSine))
          .Append(eng::Tw::Scale(t, 0.9f, 0.5f).SetEase(eng::Ease::InOutSine))
          .SetLoops(-1)
          .SetTarget(t)
          .SetLife(life);
      break;
    case DWAnimtionType::LoopHorizontal: {
      // The limits are taken on the first play only, so a replay that starts off-centre keeps the
      // same band. A y of 2 gives 2.5 and 1.5.
      if (!boundsY_) {
        maxY = t->position().y + 0.5f;
        minY = t->position().y - 0.5f;
        boundsY_ = true;
      }
      eng::Tw::Sequence()
          .Append(eng::Tw::MoveY(t, maxY, 1.0f).SetEase(eng::Ease::InOutSine))
          .Append(eng::Tw::MoveY(t, minY, 1.0f).SetEase(eng::Ease::InOutSine))
          .SetLoops(-1)
          .SetTarget(t)
          .SetLife(life);
      break;
    }
    case DWAnimtionType::LoopVertical: {
      if (!boundsX_) {
        maxX = t->position().x + 0.5f;
        minX = t->position().x - 0.5f;
        boundsX_ = true;
      }
      eng::Tw::Sequence()
          .Append(eng::Tw::MoveX(t, maxX, 1.0f).SetEase(eng::Ease::InOutSine))
          .Append(eng::Tw::MoveX(t, minX, 1.0f).SetEase(eng::Ease::InOutSine))
          .SetLoops(-1)
          .SetTarget(t)
          .SetLife(life);
      break;
    }
    case DWAnimtionType::MoveVerticalToCenter:
      eng::Tw::LocalMoveX(t, 0.0f, 2.0f).SetLife(life).OnComplete(call);
      break;
    default:
      // An unknown value completes at once, so PlayList moves on instead of waiting forever.
      call();
      break;
  }
}

// ---- AntiSpamClick

void AntiSpamClick::Start() {
  button = GetComponent<eng::Button>();
  if (eng::Button* b = button.Get()) {
    b->onClick.AddListener([this] {
      if (!gameObject()->activeInHierarchy()) return;
      if (eng::Button* btn = button.Get()) btn->set_enabled(false);
    });
  }
}

void AntiSpamClick::Update() {
  eng::Button* b = button.Get();
  // Time is counted only while the button is disabled. The comparison is strict: with time at 0.5
  // and frames of 0.125 s, the button returns on the fifth frame.
  if (!b || b->enabled()) return;
  timer += eng::Time::deltaTime();
  if (timer > time) {
    timer = 0.0f;
    b->set_enabled(true);
  }
}

// ---- SetPosY

void SetPosY::OnEnable() { Test(); }

void SetPosY::Test() {
  // Both values are copied now, so a change to the fields during the delay does not affect a
  // placement already pending.
  eng::Ref<eng::RectTransform> target = rect;
  const float y = posY;
  DelayCall::Call(
      timeDelay,
      [target, y] {
        if (eng::RectTransform* r = target.Get()) r->SetAnchoredY(y);
      },
      eng::LifeToken::Of(this));
}

// ---- LoadingAdsText

void LoadingAdsText::OnEnable() { routine_ = eng::Routines::Start(this, Dots()); }

void LoadingAdsText::OnDisable() {
  eng::Routines::Stop(routine_);
  routine_ = {};
}

eng::Routine LoadingAdsText::Dots() {
  int dots = 0;
  const int cycle = std::max(0, maxDots) + 1;  // a negative count shows the bare text
  for (;;) {
    if (eng::Text* t = label.Get()) t->set_text(baseText + std::string(static_cast<size_t>(dots), '.'));
    co_await eng::WaitCache::GetReal(dotInterval);
    // With maxDots at 3 the cycle is 4, giving 0, 1, 2, 3 dots and then none again.
    dots = (dots + 1) % cycle;
  }
}
