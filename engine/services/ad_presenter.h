// How our stand-in advertisements and consent form appear: a full-window modal panel of our own
// (clearly marked as a stand-in) with a countdown and a close button, a modal consent dialog with
// its two answers, and banner strips along the window's edge that leave the rest of the interface
// usable. It keeps a model of what is on screen (tests and headless runs read it and press its
// buttons through UserClose / UserChoose) and draws it on a canvas above every other one, on the
// real clock, so it runs while the game is paused.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace eng::services {

struct FullScreenVisual {
  std::string format;  // "Interstitial", "Rewarded", "App open"...
  std::string unitId;
  double closeAfter = 0;    // the close button is usable from this many seconds on
  double rewardAfter = -1;  // rewarded: seconds to watch for the reward (< 0: no reward)
};

enum class BannerEdge { Top, Bottom };

struct BannerVisual {
  std::string unitId;
  BannerEdge edge = BannerEdge::Bottom;
  int heightPx = 50;  // in window pixels
  // A place of its own instead of the whole edge: window pixels, origin at the top left.
  bool hasRect = false;
  float x = 0, yFromTop = 0, width = 0, height = 0;
};

class AdPresenter {
 public:
  static AdPresenter& Get();

  // Shows a full-screen stand-in (replacing none: a second one while one is up is refused, false).
  // onClose gets the seconds it was on screen when the player closed it.
  bool ShowFullScreen(const FullScreenVisual& v, std::function<void(double watched)> onClose);
  bool fullScreenShowing() const { return fullScreen_; }
  const FullScreenVisual& fullScreen() const { return visual_; }
  double shownSeconds() const;
  bool closeEnabled() const;
  // Closes the full-screen ad as its close button does; false when none is up or its close is not
  // usable yet.
  bool UserClose();

  // Shows the consent dialog; onAnswer(true) for consent, false for refusal.
  bool ShowConsent(std::function<void(bool consent)> onAnswer);
  bool consentShowing() const { return consent_; }
  bool UserChoose(bool consent);

  // Banner strips: one per id; visible ones are drawn. Returns the strip's id.
  int AddBanner(const BannerVisual& v);
  void SetBannerVisible(int id, bool visible);
  void RemoveBanner(int id);
  bool bannerVisible(int id) const;
  int visibleBannerCount() const;

  // Keeps the drawn panels in step with the model (the view's per-frame update calls it).
  void Refresh();
  void ResetForTests();

 private:
  AdPresenter() = default;
  struct Banner {
    int id = 0;
    BannerVisual visual;
    bool visible = false;
  };
  void SyncView();

  bool fullScreen_ = false;
  FullScreenVisual visual_;
  double shownAt_ = 0;
  std::function<void(double)> onClose_;
  bool consent_ = false;
  std::function<void(bool)> onAnswer_;
  std::vector<Banner> banners_;
  int nextBanner_ = 0;
};

}  // namespace eng::services
