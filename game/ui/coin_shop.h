// QCoinUICanvas: the coin shop screen. Its packages sit under ShopContent, each named
// kind-id-flag ("Coin-0-Link", "Special-1-Free"), grouped into tabs by the name's start. It opens
// full-screen from the main screen, or over the sandbox, titan-control or KillThem screen, and
// returns to where it came from. The "Special" package pays 10 to 29 QCoin for one watched
// advertisement.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "game/ui/canvas_manager.h"

// The advertising kit's front as the shop sees it: one operation, showing the ad of this key and
// reporting whether it was watched. The kit implements it; found in the scene (InScene).
class AdShowFront {
 public:
  virtual ~AdShowFront() = default;
  virtual void ShowAd(const std::string& key, std::function<void(bool)> onComplete,
                      std::optional<float> minShowDelayOverride) = 0;
};

class QCoinUICanvas : public eng::Component, public CoinShopScreen {
 public:
  std::string TypeName() const override { return "QCoinUICanvas"; }

  static constexpr float kFadeTime = 0.3f;
  static constexpr int kFreeMin = 10;
  static constexpr int kFreeMax = 29;
  static constexpr const char* kAdKey = "OPEN_AD_NATIVE";

  eng::Ref<eng::Object> ShopContent;
  std::vector<eng::Ref<eng::Object>> ShopTabs;
  std::string LastCanvas;  // "Game", "KillThem" or empty
  bool _isProcessingSpecial = false;

  void SelectShopFromGame() override;
  void SelectShopFromKillThem();
  void Shop(const std::string& TabId) override;
  void ShopSelectTab(const std::string& TabId) override;
  void CaculateShopInfo();

  // The shop of the play scene (its screen need not be shown), or nullptr.
  static QCoinUICanvas* Current();

  // Without a kit in the scene the shop uses this stand-in, which reports the ad watched on the
  // next frame. Tests may replace it (nullptr puts it back).
  static void SetAdFrontForTests(std::shared_ptr<AdShowFront> front);

 private:
  void OpenOver(const std::string& last);
  void FreeCoins();
  void FadeOut(std::function<void()> then);
  eng::Object* Screen() const { return gameObject(); }
  eng::Tween fade_;
};
