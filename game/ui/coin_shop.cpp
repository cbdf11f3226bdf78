/*
 * Opens, closes and switches the tabs of the coin shop, and pays out coins for watched ads. The
 * shop is either laid over a running screen by OpenOver or shown as a screen of its own by Shop;
 * LastCanvas records which, and Shop("Main") reads it to choose the way out. Opening the shop also
 * wires its Special packages to FreeCoins, which asks Front() for an ad and pays through Manager
 * when success is reported.
 */
#include "game/ui/coin_shop.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/routine.h"
#include "engine/core/text.h"
#include "engine/ui/canvas.h"
#include "engine/ui/selectable.h"
#include "engine/ui/ui_tweens.h"
#include "game/framework/sound_manager.h"
#include "game/shell/manager.h"

namespace {

void Click() {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(Sound::Click, 1.0f);
}

// Until the advertising kit is in the scene: the ad is "watched" one frame later.
class WatchedNextFrame final : public AdShowFront {
 public:
  void ShowAd(const std::string& key, std::function<void(bool)> onComplete, std::optional<float>) override {
    eng::Log::Info("No advertising kit: the " + key + " ad counts as watched");
    eng::Routines::Start(Complete(std::move(onComplete)));
  }

 private:
  // Static and given its own copy of the callback, so a pending completion does not depend on the
  // front object, which SetAdFrontForTests may replace.
  static eng::Routine Complete(std::function<void(bool)> onComplete) {
    co_await eng::WaitCache::nextFrame();
    if (onComplete) onComplete(true);
  }
};

std::shared_ptr<AdShowFront>& StandIn() {
  static std::shared_ptr<AdShowFront> front = std::make_shared<WatchedNextFrame>();
  return front;
}

AdShowFront* Front() {
  if (AdShowFront* kit = InScene<AdShowFront>()) return kit;
  return StandIn().get();
}

}  // namespace

void QCoinUICanvas::SetAdFrontForTests(std::shared_ptr<AdShowFront> front) {
  StandIn() = front ? std::move(front) : std::make_shared<WatchedNextFrame>();
}

QCoinUICanvas* QCoinUICanvas::Current() {
  CanvasManager* cm = CanvasManager::Current();
  eng::Object* screen = cm ? cm->QCoinUICanvas.Get() : nullptr;
  return screen ? screen->GetComponent<QCoinUICanvas>() : nullptr;
}

void QCoinUICanvas::CaculateShopInfo() {
  eng::Object* content = ShopContent.Get();
  if (!content) return;
  // Walks a copy of the child list, so changes to the real one cannot upset the loop.
  for (eng::Transform* child : std::vector<eng::Transform*>(content->transform()->children())) {
    eng::Object* package = child->gameObject();
    const std::vector<std::string> parts = eng::Split(package->name(), '-');
    // Package names are split at hyphens and need at least three parts. "Special-1-Free" would be
    // wired, while "Special-1-Soon" and "Coin-1-5" would be skipped.
    if (parts.size() < 3 || parts[2] == "Soon") continue;
    if (parts[0] != "Special") continue;
    eng::Button* button = package->GetComponentInChildren<eng::Button>(true);
    if (!button) continue;
    // This runs again at each opening, so without the removal the listeners would pile up on the
    // button.
    button->onClick.RemoveAllListeners();
    eng::Ref<QCoinUICanvas> self(this);
    button->onClick.AddListener([self] {
      if (QCoinUICanvas* shop = self.Get()) shop->FreeCoins();
    });
  }
}

void QCoinUICanvas::FreeCoins() {
  // One request at a time: presses are ignored until the ad callback clears the flag, which it
  // does after success and failure alike.
  if (_isProcessingSpecial) return;
  _isProcessingSpecial = true;
  eng::Log::Info("add qcoin free");
  // One payment per request, however often the kit reports it.
  auto paid = std::make_shared<bool>(false);
  eng::Ref<QCoinUICanvas> self(this);
  Front()->ShowAd(kAdKey,
                  [self, paid](bool success) {
                    if (success && !*paid) {
                      *paid = true;
                      // Paid before the shop is looked up, so the coins arrive even if the shop
                      // was destroyed during the ad.
                      Manager::CaculateQCoin(eng::Random::Range(kFreeMin, kFreeMax + 1));
                    }
                    if (QCoinUICanvas* shop = self.Get()) shop->_isProcessingSpecial = false;
                  },
                  std::nullopt);
}

// Packages are matched by the start of their name, tabs by the whole name: "Coin" shows a package
// "Coin-1-5" and lights only the tab called "Coin".
void QCoinUICanvas::ShopSelectTab(const std::string& TabId) {
  Click();
  if (eng::Object* content = ShopContent.Get())
    for (eng::Transform* child : std::vector<eng::Transform*>(content->transform()->children()))
      child->gameObject()->SetActive(eng::StartsWith(child->gameObject()->name(), TabId));
  for (const auto& ref : ShopTabs) {
    eng::Object* tab = ref.Get();
    if (!tab || tab->transform()->childCount() == 0) continue;
    // The first child of a tab is its selected mark; the tab itself stays visible.
    tab->transform()->GetChild(0)->gameObject()->SetActive(tab->name() == TabId);
  }
}

void QCoinUICanvas::OpenOver(const std::string& last) {
  CaculateShopInfo();
  LastCanvas = last;
  // A closing fade may still be running, and its completion would hide the shop that is being
  // opened.
  fade_.Kill();
  Screen()->SetActive(true);
  if (auto* group = Screen()->GetComponent<eng::CanvasGroup>()) {
    eng::Tweens::KillAll(group);
    fade_ = eng::UiTw::Fade(group, 1.0f, kFadeTime);
  }
  ShopSelectTab("Coin");
}

void QCoinUICanvas::SelectShopFromGame() { OpenOver("Game"); }

void QCoinUICanvas::SelectShopFromKillThem() { OpenOver("KillThem"); }

// Runs then only after the screen has been hidden, or immediately if there is no canvas group to
// fade.
void QCoinUICanvas::FadeOut(std::function<void()> then) {
  fade_.Kill();
  auto* group = Screen()->GetComponent<eng::CanvasGroup>();
  eng::Ref<eng::Object> screen(Screen());
  auto done = [screen, then = std::move(then)] {
    if (eng::Object* o = screen.Get()) o->SetActive(false);
    if (then) then();
  };
  if (!group) {
    done();
    return;
  }
  eng::Tweens::KillAll(group);
  fade_ = eng::UiTw::Fade(group, 0.0f, kFadeTime).OnComplete(done);
}

void QCoinUICanvas::Shop(const std::string& TabId) {
  CaculateShopInfo();
  Click();
  // Any page name but "Main" opens the shop as a full screen; "Main" is the request to leave it.
  if (TabId != "Main") {
    // A full-screen visit has nothing under it to return to.
    LastCanvas.clear();
    ShopSelectTab(TabId);
    if (CanvasManager* cm = CanvasManager::Current()) cm->SelectCanvas("QCoin");
    return;
  }
  // Every way out forgets where the shop was laid over.
  const std::string last = LastCanvas;
  LastCanvas.clear();
  // The screen below was left active by OpenOver, so fading the shop out is enough to return to
  // it.
  if (last == "Game") {
    FadeOut(nullptr);
  } else if (last == "KillThem") {
    FadeOut([] {
      if (KillMenuScreen* kill = InScene<KillMenuScreen>()) kill->SelectTab("Upgrade");
    });
  } else if (CanvasManager* cm = CanvasManager::Current()) {
    // Reached when LastCanvas was empty, as after a full-screen visit.
    cm->SelectCanvas("Main");
  }
}
