/*
 * Keeps the state of ads, consent and banners in AdPresenter and mirrors it onto two canvases
 * built on first need. Showing, closing, answering and changing a banner's visibility update the
 * state first, then call SyncView, which pushes it to the panels. A component on the modal canvas
 * calls Refresh to move the countdown on between those changes. The drawn buttons go through
 * UserClose and UserChoose, so a click and a direct call follow the same rules.
 */
#include "engine/services/ad_presenter.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/services/sim_world.h"
#include "engine/ui/ui_builder.h"

namespace eng::services {

namespace {

constexpr int kModalOrder = 32000;   // above every game canvas and the loading panel
constexpr int kBannerOrder = 31000;  // above the game, below a full-screen ad

// Per-frame hook of the drawn panels: countdowns move on the real clock.
class AdPresenterView : public Component {
 public:
  std::string TypeName() const override { return "AdPresenterView"; }
  void Update() override { AdPresenter::Get().Refresh(); }
};

// The drawn side of the model. Handles are tested before use, since the objects behind them can go
// away independently of the presenter; strips pairs a banner id with its object.
struct View {
  Ref<Canvas> modal;
  Ref<Object> fullScreen, consent;
  Ref<Text> header, body, countdown;
  Ref<Button> close;
  Ref<Canvas> bannerCanvas;
  std::vector<std::pair<int, Ref<Object>>> strips;
};
View& V() {
  static View v;
  return v;
}

// Rounds up so a countdown shows 1 until the time is really over: 0.2 gives 1, 2.1 gives 3, and
// negative values give 0.
std::string Seconds(double s) { return std::to_string(static_cast<int>(std::ceil(std::max(0.0, s)))); }

void BuildModal() {
  View& v = V();
  // Both panels share this canvas, so one build serves ads and consent alike. If the canvas is
  // gone, the next SyncView that needs it builds it again.
  if (v.modal) return;
  Canvas* c = UiBuilder::MakeCanvas("AdStandIn", kModalOrder);
  Object::KeepAcrossLoads(c->gameObject());
  c->gameObject()->AddComponent<AdPresenterView>();
  v.modal = c;
  Object* root = c->gameObject();

  Image* panel = UiBuilder::MakePanel(root, "FullScreenAd", UiRect::Fill(), Color(0.08f, 0.09f, 0.12f, 1));
  Object* fs = panel->gameObject();
  UiBuilder::MakePanel(fs, "Stripe", UiRect{{0, 1}, {1, 1}, {0.5f, 1}, {0, 0}, {0, 90}}, Color(0.95f, 0.75f, 0.1f, 1));
  v.header = UiBuilder::MakeText(fs, "Header", UiRect{{0, 1}, {1, 1}, {0.5f, 1}, {0, -10}, {-300, 70}},
                                 "STAND-IN ADVERTISEMENT - not a real ad", 40, Color(0.1f, 0.1f, 0.1f, 1));
  v.body = UiBuilder::MakeText(fs, "Body", UiRect::Centered({1400, 300}, {0, 60}), "", 56, Color::white());
  v.countdown = UiBuilder::MakeText(fs, "Countdown", UiRect::Centered({1200, 100}, {0, -180}), "", 44,
                                    Color(0.85f, 0.85f, 0.9f, 1));
  v.close = UiBuilder::MakeButton(fs, "Close", UiRect{{1, 1}, {1, 1}, {1, 1}, {-20, -110}, {220, 90}}, "Close",
                                  Color(0.8f, 0.2f, 0.2f, 1), Color::white(), 40);
  v.close->onClick.AddListener([] { AdPresenter::Get().UserClose(); });
  v.fullScreen = fs;

  Image* dim = UiBuilder::MakePanel(root, "ConsentForm", UiRect::Fill(), Color(0, 0, 0, 0.7f));
  Object* cf = dim->gameObject();
  Image* box = UiBuilder::MakePanel(cf, "Dialog", UiRect::Centered({1100, 560}), Color(0.96f, 0.96f, 0.98f, 1));
  Object* b = box->gameObject();
  UiBuilder::MakeText(b, "Title", UiRect{{0, 1}, {1, 1}, {0.5f, 1}, {0, -30}, {-60, 80}},
                      "Your privacy (stand-in consent form)", 44, Color(0.1f, 0.1f, 0.15f, 1));
  UiBuilder::MakeText(b, "Message", UiRect::Centered({1000, 220}, {0, 40}),
                      "May we and our partners use your data to show you personalised advertisements?", 34,
                      Color(0.2f, 0.2f, 0.25f, 1));
  Button* yes = UiBuilder::MakeButton(b, "Consent", UiRect{{0.5f, 0}, {0.5f, 0}, {0, 0}, {20, 40}, {420, 100}},
                                      "Consent", Color(0.2f, 0.55f, 0.3f, 1));
  Button* no = UiBuilder::MakeButton(b, "DoNotConsent", UiRect{{0.5f, 0}, {0.5f, 0}, {1, 0}, {-20, 40}, {420, 100}},
                                     "Do not consent", Color(0.45f, 0.45f, 0.5f, 1));
  yes->onClick.AddListener([] { AdPresenter::Get().UserChoose(true); });
  no->onClick.AddListener([] { AdPresenter::Get().UserChoose(false); });
  v.consent = cf;
}

void BuildBannerCanvas() {
  View& v = V();
  if (v.bannerCanvas) return;
  Canvas* c = UiBuilder::MakeCanvas("AdStandInBanners", kBannerOrder);
  Object::KeepAcrossLoads(c->gameObject());
  v.bannerCanvas = c;
}

}  // namespace

AdPresenter& AdPresenter::Get() {
  static AdPresenter p;
  return p;
}

double AdPresenter::shownSeconds() const { return fullScreen_ ? SimWorld::Get().now() - shownAt_ : 0.0; }

// The small tolerance absorbs rounding in the clock subtraction, so a wait of 5 s is not missed at
// 4.9999999.
bool AdPresenter::closeEnabled() const { return fullScreen_ && shownSeconds() + 1e-6 >= visual_.closeAfter; }

bool AdPresenter::ShowFullScreen(const FullScreenVisual& v, std::function<void(double)> onClose) {
  // A refused request leaves the current ad and its callback untouched; the new onClose is dropped
  // without being called.
  if (fullScreen_) {
    Log::Warning("[AdStandIn] A full-screen ad is already on screen; " + v.unitId + " not shown");
    return false;
  }
  fullScreen_ = true;
  visual_ = v;
  // Must be set before SyncView, which calls Refresh and so already reads the elapsed time.
  shownAt_ = SimWorld::Get().now();
  onClose_ = std::move(onClose);
  SyncView();
  return true;
}

bool AdPresenter::UserClose() {
  if (!closeEnabled()) return false;
  // Read before the flag is cleared, because shownSeconds returns 0 once no ad is up.
  double watched = shownSeconds();
  fullScreen_ = false;
  // The callback is moved out and the state cleared before it runs, so it may show another ad at
  // once without being refused or having its new callback overwritten.
  auto cb = std::move(onClose_);
  onClose_ = nullptr;
  SyncView();
  if (cb) cb(watched);
  return true;
}

bool AdPresenter::ShowConsent(std::function<void(bool)> onAnswer) {
  // Only one question can be open; a second caller gets false and its onAnswer is never called.
  if (consent_) return false;
  consent_ = true;
  onAnswer_ = std::move(onAnswer);
  SyncView();
  return true;
}

bool AdPresenter::UserChoose(bool consent) {
  if (!consent_) return false;
  consent_ = false;
  // Same order as in UserClose: the dialog is already closed when the answer is delivered, so the
  // handler can open it again.
  auto cb = std::move(onAnswer_);
  onAnswer_ = nullptr;
  SyncView();
  if (cb) cb(consent);
  return true;
}

int AdPresenter::AddBanner(const BannerVisual& v) {
  // Ids count up from 1 and are not reused after removal. The strip starts hidden, so nothing
  // needs redrawing until SetBannerVisible.
  banners_.push_back({++nextBanner_, v, false});
  return nextBanner_;
}

void AdPresenter::SetBannerVisible(int id, bool visible) {
  for (Banner& b : banners_)
    if (b.id == id) b.visible = visible;
  SyncView();
}

void AdPresenter::RemoveBanner(int id) {
  // An unknown id removes nothing, though the strips are still rebuilt.
  banners_.erase(std::remove_if(banners_.begin(), banners_.end(), [id](const Banner& b) { return b.id == id; }),
                 banners_.end());
  SyncView();
}

bool AdPresenter::bannerVisible(int id) const {
  for (const Banner& b : banners_)
    if (b.id == id) return b.visible;
  return false;
}

int AdPresenter::visibleBannerCount() const {
  return static_cast<int>(std::count_if(banners_.begin(), banners_.end(), [](const Banner& b) { return b.visible; }));
}

void AdPresenter::Refresh() {
  View& v = V();
  // Consent alone has no countdown, so there is nothing to update without a full-screen ad.
  if (!fullScreen_ || !v.countdown) return;
  double t = shownSeconds();
  std::string line;
  // A reward time of 0 or more takes over the line, and the close wait is then not shown. With
  // rewardAfter 30 at 12.4 s, 17.6 s remain and the text says 18.
  if (visual_.rewardAfter >= 0)
    line = t < visual_.rewardAfter ? "Reward in " + Seconds(visual_.rewardAfter - t) + " s (closing now gives nothing)"
                                   : "Reward earned - you may close";
  else
    line = t < visual_.closeAfter ? "Close in " + Seconds(visual_.closeAfter - t) : "";
  // Runs every frame but the text changes about once a second, so unchanged text is not set again.
  if (v.countdown->text() != line) v.countdown->set_text(line);
  if (Object* c = v.close ? v.close->gameObject() : nullptr) {
    // The button stays hidden until UserClose would accept a click.
    bool on = closeEnabled();
    if (c->activeSelf() != on) c->SetActive(on);
  }
}

void AdPresenter::SyncView() {
  // Off the main thread only the model changes; the panels catch up at the next SyncView on the
  // main thread.
  if (!Routines::IsMainThread()) return;
  View& v = V();
  if (fullScreen_ || consent_) BuildModal();
  if (v.modal) {
    if (v.fullScreen) v.fullScreen->SetActive(fullScreen_);
    if (v.consent) v.consent->SetActive(consent_);
    // Modal only while a panel is up, so the canvas does not claim input after both have closed.
    v.modal->set_modal(fullScreen_ || consent_);
    if (v.body) v.body->set_text(visual_.format + "\n" + visual_.unitId);
    v.modal->gameObject()->SetActive(fullScreen_ || consent_);
    // Sets the countdown and close button now, so a new ad does not first appear with those of the
    // previous one.
    Refresh();
  }
  if (!banners_.empty()) BuildBannerCanvas();
  if (v.bannerCanvas) {
    // One strip object per banner, rebuilt when the set changes (banners change rarely).
    for (auto& [id, obj] : v.strips)
      if (obj) Object::Destroy(obj.Get());
    v.strips.clear();
    for (const Banner& b : banners_) {
      if (!b.visible) continue;
      // Banner sizes are in window pixels and the canvas has its own units: 50 px at scale 2
      // become 25 units. The floor keeps the divisions below away from zero.
      const float scale = std::max(0.01f, v.bannerCanvas->scaleFactor());
      float h = static_cast<float>(b.visual.heightPx) / scale;
      bool top = b.visual.edge == BannerEdge::Top;
      // Anchors run from 0 to 1 across, so the strip spans the full width; anchor and pivot y of 1
      // or 0 hold it against the top or bottom edge.
      UiRect r{{0, top ? 1.0f : 0.0f}, {1, top ? 1.0f : 0.0f}, {0.5f, top ? 1.0f : 0.0f}, {0, 0}, {0, h}};
      if (b.visual.hasRect) {
        h = b.visual.height / scale;
        // Anchored at the top left, where canvas y points up, hence the minus: yFromTop 100 at
        // scale 2 gives -50.
        r = UiRect{{0, 1}, {0, 1}, {0, 1}, {b.visual.x / scale, -b.visual.yFromTop / scale}, {b.visual.width / scale, h}};
      }
      Image* strip = UiBuilder::MakePanel(v.bannerCanvas->gameObject(), "Banner " + b.visual.unitId, r,
                                          Color(0.97f, 0.93f, 0.75f, 1));
      // The label takes 45% of the strip's height but at least 12: a height of 50 gives 22, and 20
      // would give 9, so 12 is used.
      UiBuilder::MakeText(strip->gameObject(), "Label", UiRect::Fill(10, 0, 10, 0),
                          "Ad  |  stand-in banner  " + b.visual.unitId, std::max(12, static_cast<int>(h * 0.45f)),
                          Color(0.2f, 0.2f, 0.2f, 1));
      v.strips.emplace_back(b.id, strip->gameObject());
    }
  }
}

// Pending callbacks are dropped without being called, and the view handles are forgotten so the
// next show builds new canvases. The banner id counter runs on, so old ids do not match new
// banners.
void AdPresenter::ResetForTests() {
  fullScreen_ = false;
  consent_ = false;
  onClose_ = nullptr;
  onAnswer_ = nullptr;
  banners_.clear();
  visual_ = {};
  V() = View{};
}

}  // namespace eng::services
