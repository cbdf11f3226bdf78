/*
 * Owns the ad units built from the configuration table and lets one full-screen ad run at a time.
 * Initialize builds and registers the units, then starts mediation; its completion preloads the
 * marked rows and opens the front for shows. A show marks the front busy and takes a ticket, later
 * requests wait in a queue, and a close or refusal resumes the game, restores banners and starts
 * the next request. Callbacks that may outlive the front hold a weak pointer to alive_ and give up
 * once it has expired.
 */
#include "game/ads/quorvex_ads_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/services/device_info.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/ad_loading_gate.h"
#include "game/ads/admob_mediation.h"
#include "game/ads/game_apps_flyer.h"
#include "game/ads/main_thread_dispatcher.h"
#include "game/ads/ump_consent.h"
#include "game/ads/zen_native_units.h"

namespace qvkit::ads::main {

using admob::GoogleAdsAppOpen;
using admob::GoogleAdsBanner;
using admob::GoogleAdsInterstitial;
using admob::GoogleAdsRewardedVideo;
using quorvex::QuorvexAdsBanner;
using quorvex::QuorvexAdsInterstitial;
using quorvex::QuorvexAdsRewarded;
using zennative::ZenNativeAdsBanner;
using zennative::ZenNativeAdsInterstitial;

namespace {
// Set by Awake and cleared by OnDestroy, so Instance() can return null and callers have to test
// it.
eng::Ref<QuorvexAdsManager> g_instance;

std::string Name(AD_TYPE k) { return eng::EnumName(k); }

// Lets callers pass an empty completion without testing it at each exit.
void Complete(const QuorvexAdsManager::Completion& c, bool ok) {
  if (c) c(ok);
}

// How one unit is shown: the first full-screen form it has.
struct ShowForm {
  // The functions built in FormOf capture the unit's shared_ptr, so a copied form keeps its unit
  // alive through a delayed show.
  std::function<bool()> ready;
  std::function<void()> load;
  std::function<void(QuorvexAdsManager::Completion)> show;
  // Raw pointers into the unit. They stay valid as long as the form, whose functions own that
  // unit.
  AdEvent* onAdShow = nullptr;
  AdEvent* onLoadSucceed = nullptr;
  bool callsBack = true;  // the network app-open unit never calls its show callback
};

// Turns a unit into one uniform set of functions, so the show paths need not know its kind. A
// native key is accepted only with the interstitial decorator; other keys take the first interface
// that matches, in the order rewarded, app open, interstitial. No match gives nullopt, and the
// caller must answer the request itself.
std::optional<ShowForm> FormOf(const std::shared_ptr<AdsObject>& unit, bool nativeKey) {
  if (nativeKey) {
    auto d = std::dynamic_pointer_cast<QuorvexAdsInterstitial>(unit);
    if (!d) return std::nullopt;
    return ShowForm{[d] { return d->IsReady(); }, [d] { d->Load(); },
                    [d](QuorvexAdsManager::Completion c) { d->Show(std::move(c)); }, &d->OnAdShow(),
                    &d->OnLoadSucceed()};
  }
  // The unit has two callbacks where the front has one: the first is answered as true, the second
  // as false.
  if (auto r = std::dynamic_pointer_cast<IAdsRewarded>(unit))
    return ShowForm{[r] { return r->IsReady(); }, [r] { r->Load(); },
                    [r](QuorvexAdsManager::Completion c) { r->Show([c] { Complete(c, true); }, [c] { Complete(c, false); }); },
                    &r->OnAdShow(), &r->OnLoadSucceed()};
  if (auto a = std::dynamic_pointer_cast<IAppOpenAds>(unit)) {
    // A network app-open unit is ready only while its ad may still be shown.
    auto g = std::dynamic_pointer_cast<GoogleAdsAppOpen>(unit);
    // The app-open callback can only report true. Clearing callsBack below lets RunShow supply the
    // false answer when the show does not start.
    ShowForm f{[a, g] { return g ? g->IsAvailable() : a->IsReady(); }, [a] { a->Load(); },
               [a](QuorvexAdsManager::Completion c) { a->Show([c] { Complete(c, true); }); }, &a->OnAdShow(),
               &a->OnLoadSucceed()};
    f.callsBack = false;
    return f;
  }
  if (auto i = std::dynamic_pointer_cast<IAdsInterstitial>(unit))
    return ShowForm{[i] { return i->IsReady(); }, [i] { i->Load(); },
                    [i](QuorvexAdsManager::Completion c) { i->Show(std::move(c)); }, &i->OnAdShow(),
                    &i->OnLoadSucceed()};
  return std::nullopt;
}

// Starts a show. A show that did not start and will never call back (an app-open ad that expired)
// is answered as refused.
void RunShow(const ShowForm& f, const QuorvexAdsManager::Completion& unitDone) {
  // The handler writes to this local by reference, so it is unsubscribed before the function
  // returns. Only a show event raised during f.show() counts as started.
  bool shown = false;
  AdEvent::Token t = f.onAdShow ? f.onAdShow->Subscribe([&shown] { shown = true; }) : 0;
  f.show(unitDone);
  if (f.onAdShow) f.onAdShow->Unsubscribe(t);
  if (!shown && !f.callsBack) unitDone(false);
}
}  // namespace

QuorvexAdsManager::QuorvexAdsManager() = default;

// Expiry of alive_ disarms callbacks still waiting elsewhere. The paid event is static and
// outlives the front, so its subscription has to be removed here.
QuorvexAdsManager::~QuorvexAdsManager() {
  *alive_ = false;
  admob::GoogleAdsMediation::OnPaid().Unsubscribe(paidToken_);
  // Null when Initialize was not called, for example on a duplicate front destroyed in Awake.
  if (mediation_) mediation_->OnMediationInitializeCompleted().Unsubscribe(initToken_);
}

QuorvexAdsManager* QuorvexAdsManager::Instance() { return g_instance.Get(); }

void QuorvexAdsManager::Awake() {
  if (g_instance && g_instance.Get() != this) {
    eng::Object::Destroy(gameObject());  // a second front takes its whole object with it
    return;
  }
  g_instance = this;
  eng::Object::KeepAcrossLoads(gameObject());
}

void QuorvexAdsManager::OnDestroy() {
  // A duplicate also passes through here when it is destroyed; the comparison keeps it from
  // unregistering the first front.
  if (g_instance.Get() == this) g_instance.Reset();
}

void QuorvexAdsManager::ResetForTests() { g_instance.Reset(); }

// ---- start-up ----

void QuorvexAdsManager::Initialize(std::function<void()> cb) {
  // A repeated call is ignored together with its callback: only the callback of the first call is
  // stored.
  if (_initializing || _initialized) return;
  _initializing = true;
  onInitialized = std::move(cb);
  OnInitialize();
}

// The order matters. Units are registered and the events subscribed before manager->Initialize(),
// so a completion raised during that call still finds its handler and a filled registry.
void QuorvexAdsManager::OnInitialize() {
  eng::services::MobileAds::Get().SetRequestConfiguration(testDeviceIds);
  auto config = std::make_shared<admob::GoogleAdsConfig>();
  auto consent = std::make_shared<admob::GoogleUMPConsent>();
  consent->debugGeography = eng::services::ump::DebugGeography::EEA;
  mediation_ = std::make_shared<admob::GoogleAdsMediation>();
  // Must exist before RegisterAdUnits, because AddRemovableAd does nothing without a manager.
  manager = std::make_unique<AdsManager>(consent, false);
  manager->configs = {config};
  manager->mediations = {mediation_};
  RegisterAdUnits();
  std::weak_ptr<bool> alive = alive_;
  paidToken_ = admob::GoogleAdsMediation::OnPaid().Subscribe([this, alive](admob::AdValue v) {
    if (alive.lock()) OnAdPaid(v);
  });
  initToken_ = mediation_->OnMediationInitializeCompleted().Subscribe([this, alive] {
    if (alive.lock()) InitializeDone();
  });
  manager->onRequestShowATT = [this, alive] {
    if (alive.lock()) RequestShowATT();
  };
  manager->Initialize();
}

// The flags change first because LoadAllAds refuses to run while _initialized is false. The
// caller's callback goes out after the preloads have been requested, not after they have finished.
void QuorvexAdsManager::InitializeDone() {
  _initializing = false;
  _initialized = true;
  LoadAllAds();
  MainThreadDispatcher::Enqueue(onInitialized ? onInitialized : std::function<void()>{});
}

// Rows without a registered unit are passed over. No completion is given, so the outcome of these
// loads is not reported here.
void QuorvexAdsManager::LoadAllAds() {
  if (!_initialized) {
    eng::Log::Warning("QuorvexAdsManager do not initialize");
    return;
  }
  for (const AdUnitConfig& row : adsData.GetAdUnitConfigs())
    if (row.preload_ad)
      if (auto u = Unit(row.ad_type)) PreloadUnit(u, nullptr);
}

// ---- registry ----

std::shared_ptr<AdsObject> QuorvexAdsManager::Unit(AD_TYPE key) const {
  // An unregistered key gives null, which the callers treat as "no such unit".
  auto it = _adUnits.find(Key(key));
  return it == _adUnits.end() ? nullptr : it->second;
}

eng::Rect QuorvexAdsManager::GetRectFromTransform(const eng::RectTransform* rect) {
  const float w = static_cast<float>(eng::services::DeviceInfo::screenWidth());
  const float h = static_cast<float>(eng::services::DeviceInfo::screenHeight());
  // Without a transform the result is a strip 100 high across the full width: a 1080 by 1920
  // screen gives {0, 1820, 1080, 100}.
  if (!rect) return {0, h - 100, w, 100};
  eng::Vector3 c[4];
  rect->GetWorldCorners(c);
  // Corners 0 and 2 are diagonal opposites, so their difference is the size: (100, 50) and (420,
  // 100) give {100, 50, 320, 50}.
  return {c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y};
}

// The layout argument is unnamed and ignored; the result depends only on whether the unit carries
// two ads.
std::string QuorvexAdsManager::GetQuitLayoutNative(NATIVE_LAYOUT_QUIT_INTER, bool isMultiAd) {
  return isMultiAd ? "inter2" : "inter3";
}

// The template argument is ignored here too. Only the portrait flag decides, so changing a row's
// template has no effect through this function.
std::string QuorvexAdsManager::GetLayoutTemplateNative(NATIVE_TEMPLATE_TYPE, bool useOnlyPortrait) {
  return useOnlyPortrait ? "portrait" : "";
}

admob::AdSize QuorvexAdsManager::GetAdSize() const {
  switch (_bannerType) {
    case BANNER_TYPE::BANNER: return {320, 50};
    case BANNER_TYPE::MEDIUM_RECTANGLE: return {300, 250};
    case BANNER_TYPE::IABBANNER: return {468, 60};
    case BANNER_TYPE::LEADERBOARD: return {728, 90};
    default: break;
  }
  // Anchored adaptive: the full screen width, taller on wide screens.
  int w = eng::services::DeviceInfo::screenWidth();
  // The step lies at 720: a width of 719 gives a height of 50, a width of 720 gives 90.
  return {w, w < 720 ? 50 : 90};
}

// Builds one unit per row, chosen by the key's family and by whether it is native, then attaches
// the shared handlers once the registry is filled. Banners are tested first, so the numeric ranges
// further down apply to the remaining non-native keys.
void QuorvexAdsManager::RegisterAdUnits() {
  for (const AdUnitConfig& row : adsData.GetAdUnitConfigs()) {
    const AD_TYPE k = row.ad_type;
    const int key = Key(k);
    const bool native = IsNative(k);
    std::shared_ptr<AdsObject> unit;
    if (IsBannerFamily(k) || IsBannerCollapseFamily(k)) {
      const bool collapse = IsBannerCollapseFamily(k);
      // The placement rectangle is read once, at registration. It is used only by native banners;
      // the others take a size and a position instead.
      eng::Rect r = GetRectFromTransform(collapse ? _rectBannerCollapseNative.Get() : _rectBannerNative.Get());
      if (!native) {
        unit = QuorvexAdsBanner::Make(GoogleAdsBanner::Make(row.ad_id(), GetAdSize(), _bannerPosition, false), 1.0f);
      } else {
        auto b = std::make_shared<ZenNativeAdsBanner>(row.ad_id(), r, 15, false);
        if (collapse)
          b->SetCollapse(true, row.has_close).SetQuitButtonScale(ad_scale_btn).SetQuitButtonCoverScale(ad_scale_btn_cover);
        else
          b->SetCollapse(false, false);
        unit = QuorvexAdsBanner::Make(b, 1.0f);
      }
    } else if (!native) {
      // For non-native keys the number picks the kind: 40 to 59 is rewarded, 60 to 79 is app open,
      // anything else is an interstitial. So 59 builds a rewarded unit, 60 an app-open one and 80
      // an interstitial.
      if (key >= 40 && key < 60) {
        auto d = QuorvexAdsRewarded::Make(std::make_shared<GoogleAdsRewardedVideo>(row.ad_id()), 1.0f);
        d->SetReloadOnFail(row.reload_on_fail);
        unit = d;
      } else if (key >= 60 && key < 80) {
        unit = std::make_shared<GoogleAdsAppOpen>(row.ad_id(), 5);
      } else {
        auto d = QuorvexAdsInterstitial::Make(std::make_shared<GoogleAdsInterstitial>(row.ad_id()), 1.0f);
        d->SetReloadOnFail(row.reload_on_fail);
        unit = d;
      }
    } else {
      // Both the flag and a second id are needed. A row with the flag alone is built as a single
      // ad, including its quit layout.
      const bool multi = row.is_multi_ad && !row.ad_id_2().empty();
      auto n = std::make_shared<ZenNativeAdsInterstitial>(
          row.ad_id(), true, GetQuitLayoutNative(row.layout_quit_native, multi),
          GetLayoutTemplateNative(row.layout_template_native, row.use_only_portrait), reload_on_click);
      if (row.use_only_portrait) n->SetUseOnlyPortrait(true);
      if (multi) n->SetMultiAd(row.ad_id_2());
      auto d = QuorvexAdsInterstitial::Make(n, 1.0f);
      // Among the units built here, only preloaded native interstitials are told to reload after a
      // show.
      if (row.preload_ad) d->SetReloadAfterShow(true);
      d->SetReloadOnFail(row.reload_on_fail);
      unit = d;
    }
    // _order keeps the first position of a key and holds it once. A repeated row replaces the unit
    // in the map without adding a second entry, so handlers are attached once, to the last unit.
    if (!_adUnits.count(key)) _order.push_back(k);
    _adUnits[key] = unit;
    // Has to follow the map assignment, because AddRemovableAd looks the unit up by its key.
    if (row.removable) AddRemovableAd(k);
  }
  HandleAdUnits();
}

namespace {
// Gives a full-screen unit its display options each time it loads (the close-button cover only
// where the unit has one), and frees the front when it closes.
template <class U>
void ConfigureOnLoad(const std::shared_ptr<U>& unit, long refreshTime, float cover,
                     const std::function<void()>& onClose) {
  // The handler is stored inside the unit's own event. A strong pointer would make the unit own
  // itself and keep it from being freed.
  std::weak_ptr<U> w = unit;
  unit->OnLoadSucceed().Subscribe([w, refreshTime, cover] {
    if (auto u = w.lock()) {
      u->SetRefreshTime(refreshTime);
      u->SetQuitButtonScale(QuorvexAdsManager::ad_scale_btn);
      // Decided at compile time, so one template also accepts unit types that lack this method.
      if constexpr (requires { u->SetQuitButtonCoverScale(cover); }) u->SetQuitButtonCoverScale(cover);
    }
  });
  unit->OnClosed().Subscribe(onClose);
}
}  // namespace

// Attaches load and close handlers by the first matching interface. Interstitials get the
// configured refresh time, while rewarded and app-open units get -1. Units that match none of the
// three are left as they are.
void QuorvexAdsManager::HandleAdUnits() {
  std::weak_ptr<bool> alive = alive_;
  auto onClose = [this, alive] {
    if (!alive.lock()) return;
    ReleaseAfterShow();
  };
  for (AD_TYPE k : _order) {
    auto unit = Unit(k);
    if (auto i = std::dynamic_pointer_cast<IAdsInterstitial>(unit))
      ConfigureOnLoad(i, ad_refesh_time, ad_scale_btn_cover, onClose);
    else if (auto r = std::dynamic_pointer_cast<IAdsRewarded>(unit))
      ConfigureOnLoad(r, -1, ad_scale_btn_cover, onClose);
    else if (auto a = std::dynamic_pointer_cast<IAppOpenAds>(unit))
      ConfigureOnLoad(a, -1, ad_scale_btn_cover, onClose);
  }
}

void QuorvexAdsManager::AddRemovableAd(AD_TYPE key) {
  if (!manager) return;
  if (auto r = std::dynamic_pointer_cast<IAdsRemovable>(Unit(key))) manager->removables.push_back(r);
}

bool QuorvexAdsManager::IsRemovedUnit(const std::shared_ptr<AdsObject>& unit) const {
  if (!manager || !manager->AdsRemoved()) return false;
  // The list stores another base type, so each entry is cast to AdsObject before comparison; two
  // base pointers to one object may hold different addresses.
  for (const auto& r : manager->removables)
    if (dynamic_cast<AdsObject*>(r.get()) == unit.get()) return true;
  return false;
}

// The list is rebuilt from the registry on each call, in registration order, and its pointers keep
// the banners alive while the caller walks through them.
std::vector<std::shared_ptr<QuorvexAdsBanner>> QuorvexAdsManager::Banners() const {
  std::vector<std::shared_ptr<QuorvexAdsBanner>> out;
  for (AD_TYPE k : _order)
    if (IsBannerFamily(k) || IsBannerCollapseFamily(k))
      if (auto b = std::dynamic_pointer_cast<QuorvexAdsBanner>(Unit(k))) out.push_back(b);
  return out;
}

// ---- showing ----

bool QuorvexAdsManager::QueueIfBusy(AD_TYPE key, const Completion& onComplete, std::function<void()> again) {
  // Returning true means the request has been dealt with, queued or refused, and the caller must
  // return at once.
  if (!_isAdBusy) return false;
  // Compares with waiting requests only, not with the ad on screen. While an interstitial shows, a
  // second request for its key is queued and a third is refused with false.
  for (const Pending& p : _pendingAdRequests)
    if (p.key == key) {
      eng::Log::Info(eng::Format("[GameAds] Đã có request {0} trong queue, bỏ qua request trùng.", Name(key)));
      Complete(onComplete, false);  // a dropped request still hears its answer
      return true;
    }
  eng::Log::Info(eng::Format("[GameAds] Ad khác đang loading/show, queue lại request: {0}", Name(key)));
  // Stores a call to the whole show function, so the checks for removal, start-up and connection
  // are made afresh when its turn comes.
  _pendingAdRequests.push_back({key, std::move(again)});
  return true;
}

// The new ticket identifies this show. Completions created from now on compare against it, so a
// late answer from an earlier show cannot release this one.
void QuorvexAdsManager::BeginShow() {
  SetAdBusy(true);
  ticket_ = std::make_shared<ShowTicket>();
}

// The show path through the loading gate. Early exits answer the caller without marking the front
// busy; past BeginShow, each failing exit must also free the front, or the queue would stand
// still.
void QuorvexAdsManager::ShowAd(AD_TYPE key, Completion onComplete, std::optional<float> minShowDelayOverride) {
  if (_creativeMode) {
    Complete(onComplete, true);
    return;
  }
  auto unit = Unit(key);
  if (!unit) {
    eng::Log::Warning(eng::Format("[GameAds] Không tìm thấy ad unit key: {0}", Name(key)));
    Complete(onComplete, false);
    return;
  }
  // Answered as true, as in creative mode, so a game flow waiting on the ad goes on as if it had
  // been shown.
  if (IsRemovedUnit(unit)) {
    Complete(onComplete, true);
    return;
  }
  // No ad networks (no consent, or not started yet): nothing is requested.
  if (!_initialized) {
    Complete(onComplete, false);
    return;
  }
  // Runs before the busy check, so banners are hidden even when the request is only queued. The
  // release after the running show brings the marked ones back.
  HideBannerNoneSetEnable();
  if (QueueIfBusy(key, onComplete, [this, key, onComplete, minShowDelayOverride] {
        ShowAd(key, onComplete, minShowDelayOverride);
      }))
    return;
  BeginShow();
  std::optional<ShowForm> form = FormOf(unit, IsNative(key));
  if (!form) {
    eng::Log::Warning(eng::Format("[GameAds] Ad unit key {0} không hỗ trợ show: {1}", Name(key), unit->TypeName()));
    ShowBannerCheckEnable();
    Complete(onComplete, false);
    // Dropped by hand because this exit goes straight to the queue instead of through
    // ReleaseAfterShow.
    ticket_.reset();
    OnProcessNextQueue();
    return;
  }
  AdLoadingGate* gate = AdLoadingGate::Instance();
  if (!gate) {
    eng::Log::Warning("[GameAds] No loading gate: " + Name(key) + " is not shown");
    Complete(onComplete, false);
    ReleaseAfterShow();
    return;
  }
  std::weak_ptr<bool> alive = alive_;
  // Created after BeginShow, since it captures the current ticket.
  Completion unitDone = ReleasingCompletion(onComplete);
  // Holds its own copy of the form because it runs later, from the dispatcher, when the local one
  // is gone. The front may have gone as well, hence the fresh test.
  auto showStep = [alive, key, form = *form, unitDone] {
    if (!alive.lock()) return;
    eng::Log::Info(eng::Format("[GameAds] Ad showing: {0}", Name(key)));
    RunShow(form, unitDone);
  };
  gate->RequestShowAd([this] { return CanPossiblyShowAds(); }, form->ready, form->load,
                      [showStep] { MainThreadDispatcher::Enqueue(showStep); },
                      [this, alive, onComplete](bool ok) {
                        // A true result needs no action here: the unit's own completion and close
                        // event finish the show. Only a gate failure is answered and released from
                        // this callback.
                        if (ok || !alive.lock()) return;
                        ShowBannerCheckEnable();
                        Complete(onComplete, false);
                        ReleaseAfterShow();
                      },
                      minShowDelayOverride);
}

// Accepts the key as text; a name that does not parse is answered with false rather than mapped to
// a default.
void QuorvexAdsManager::ShowAd(const std::string& key, std::function<void(bool)> onComplete,
                               std::optional<float> minShowDelayOverride) {
  std::optional<AD_TYPE> k = eng::EnumParse<AD_TYPE>(key);
  if (!k) {
    eng::Log::Warning(eng::Format("[GameAds] Không tìm thấy ad unit key: {0}", key));
    Complete(onComplete, false);
    return;
  }
  ShowAd(*k, std::move(onComplete), minShowDelayOverride);
}

QuorvexAdsManager::Completion QuorvexAdsManager::ReleasingCompletion(Completion onComplete) {
  std::weak_ptr<bool> alive = alive_;
  std::weak_ptr<ShowTicket> ticket = ticket_;
  // The completion the unit calls: false (refused, failed) releases the front as a close would,
  // once, and only for the show it belongs to.
  return [this, alive, ticket, onComplete](bool ok) {
    // Only false releases here; after true the front stays busy until the unit's close event. The
    // weak ticket has expired once the show was released, so a refusal that arrives after the
    // close does not release again.
    if (!ok && alive.lock() && ticket.lock() && ticket.lock() == ticket_) ReleaseAfterShow();
    Complete(onComplete, ok);
  };
}

// The shared end of a show, reached from close events, refusals and gate failures. Dropping the
// ticket, which ticket_ alone owns, invalidates completions still pointing at it.
void QuorvexAdsManager::ReleaseAfterShow() {
  if (ticket_) {
    if (ticket_->released) return;
    ticket_->released = true;
    ticket_.reset();
  }
  ForceHidePanelShowAd();
  OnProcessNextQueue();
}

void QuorvexAdsManager::ForceHidePanelShowAd() {
  if (AdLoadingGate* gate = AdLoadingGate::Instance()) gate->ResumeGame(true);
  ShowBannerCheckEnable();
}

// Clearing the busy flag comes first because the next request is not started while it is set. Both
// steps run in one main-thread task.
void QuorvexAdsManager::OnProcessNextQueue() {
  std::weak_ptr<bool> alive = alive_;
  RunOnMain([this, alive] {
    if (!alive.lock()) return;
    SetAdBusy(false);
    ProcessNextPendingAdRequest();
  });
}

void QuorvexAdsManager::ProcessNextPendingAdRequest() {
  if (_isAdBusy || _pendingAdRequests.empty()) return;
  Pending p = std::move(_pendingAdRequests.front());
  // Removed before the action runs, since the action calls a show function that may look through
  // the queue or add to it.
  _pendingAdRequests.pop_front();
  if (p.action) p.action();
}

// Besides the busy flag this keeps _pendingShowAdOpen, which blocks the app-open ad on return and
// outlasts the show by three seconds: an ad closed at second 10 keeps it set until second 13. A
// new show in that time cancels the timer, so an old one cannot clear the flag mid-show.
void QuorvexAdsManager::SetAdBusy(bool busy) {
  if (clearingRoutine_) eng::Routines::Stop(clearingRoutine_);
  clearingRoutine_ = {};
  _isAdBusy = busy;
  if (busy) {
    _pendingShowAdOpen = true;
    return;
  }
  // The front is passed as a parameter, not captured. A coroutine copies its parameters into its
  // frame, while a lambda's captures are lost with the lambda itself. The Ref is tested again
  // after the wait.
  auto clear = [](eng::Ref<QuorvexAdsManager> self) -> eng::Routine {
    co_await eng::WaitSeconds{3.0f};
    if (QuorvexAdsManager* m = self.Get()) {
      m->_pendingShowAdOpen = false;
      m->clearingRoutine_ = {};
    }
  };
  if (gameObject() && gameObject()->activeInHierarchy()) clearingRoutine_ = eng::Routines::Start(this, clear(this));
}

void QuorvexAdsManager::ShowMultiAd(Completion onComplete, bool onlyLastAdCallback, const std::vector<AD_TYPE>& keys) {
  if (_creativeMode || keys.empty()) {
    // Creative mode answers true; an empty list outside it answers false.
    Complete(onComplete, _creativeMode);
    return;
  }
  // Requests the loads up front, so later ads can load while the first is showing.
  for (AD_TYPE k : keys)
    if (auto u = Unit(k)) PreloadUnit(u, nullptr);
  // The first ad takes the front and the rest normally queue behind it. For three keys with
  // onlyLastAdCallback set, the first two get no completion and the third gets the caller's. The
  // first uses the default delay, the second and third the multi-ad one. Without the flag, the
  // completion is passed to all three and can run three times.
  for (size_t i = 0; i < keys.size(); ++i) {
    Completion c = (onlyLastAdCallback && i + 1 != keys.size()) ? Completion{} : onComplete;
    std::optional<float> d;
    if (i > 0) d = _multiAdMinShowDelaySeconds;
    ShowAd(keys[i], c, d);
  }
}

// Takes this key's waiting requests out of the queue without calling their completions, then stops
// the decorator's retries. An ad of this key already on screen is not closed.
void QuorvexAdsManager::StopLoadingAd(AD_TYPE key) {
  std::deque<Pending> kept;
  for (Pending& p : _pendingAdRequests)
    if (p.key != key) kept.push_back(std::move(p));
  _pendingAdRequests = std::move(kept);
  auto u = Unit(key);
  if (auto i = std::dynamic_pointer_cast<QuorvexAdsInterstitial>(u)) i->CancelReloadOnFail();
  if (auto r = std::dynamic_pointer_cast<QuorvexAdsRewarded>(u)) r->CancelReloadOnFail();
}

void QuorvexAdsManager::SetStopTrackingPaused() {
  _stopCheckingPausedApp = true;
  // Each call restarts the three seconds: calls at second 0 and second 2 keep the check off until
  // second 5.
  if (suspensionRoutine_) eng::Routines::Stop(suspensionRoutine_);
  auto end = [](eng::Ref<QuorvexAdsManager> self) -> eng::Routine {
    co_await eng::WaitSeconds{3.0f};
    if (QuorvexAdsManager* m = self.Get()) m->_stopCheckingPausedApp = false;
  };
  suspensionRoutine_ = eng::Routines::Start(this, end(this));
}

void QuorvexAdsManager::SetAdsRemoved() {
  if (manager) manager->SetAdsRemoved(true);
}

bool QuorvexAdsManager::CanPossiblyShowAds() const { return eng::services::DeviceInfo::internetReachable(); }

// The amount is passed on in micros, not converted to whole units: a value of 1.5 goes out as
// 1500000.0.
void QuorvexAdsManager::OnAdPaid(const admob::AdValue& v) {
  ::quorvex::GameAppsFlyer::SendAdRevenue(static_cast<double>(v.valueMicros), v.currencyCode);
}

void QuorvexAdsManager::RequestShowATT() {
  if (!AdsManager::IsPlatformIOS()) eng::Log::Info("Platform != IOS do not need author");
}

// ---- app open on return ----

void QuorvexAdsManager::OnApplicationPause(bool paused) {
  // Only a return to the foreground matters, and only after start-up has completed.
  if (!paused && _initialized) TryShowAppOpenOnForeground();
}

void QuorvexAdsManager::TryShowAppOpenOnForeground() {
  // Any one of these stops the attempt: the check is not armed, tracking is suspended, another ad
  // is running or has just closed, or an attempt is already waiting.
  if (!_startCheckShowAppOpenAds || _stopCheckingPausedApp || _pendingShowAdOpen || _isWaitingToShowAppOpen) return;
  if (AdLoadingGate* gate = AdLoadingGate::Instance(); gate && gate->IsAdShowing()) return;
  eng::Log::Info("[ShowAppOpen] TryShowAppOpenOnForeground Done");
  // Set before the routine starts, so a second resume within the 0.2 seconds does not launch
  // another show.
  _isWaitingToShowAppOpen = true;
  auto show = [](eng::Ref<QuorvexAdsManager> self) -> eng::Routine {
    co_await eng::WaitSeconds{0.2f};
    if (QuorvexAdsManager* m = self.Get()) {
      m->_isWaitingToShowAppOpen = false;
      m->ShowAd(m->_adTypeAppOpen, m->OnClosedOpenAd);
    }
  };
  eng::Routines::Start(this, show(this));
}

// ---- preloading ----

bool QuorvexAdsManager::IsPreloadAd(AD_TYPE key) const {
  // With several rows for one key, a single row marked for preloading is enough.
  for (const AdUnitConfig& row : const_cast<AdsScriptableObj&>(adsData).GetAdUnitConfigs())
    if (row.ad_type == key && row.preload_ad) return true;
  return false;
}

void QuorvexAdsManager::PreloadAdsWaitShow(AD_TYPE key, Completion onComplete) {
  auto u = Unit(key);
  if (!u || !_initialized) {
    Complete(onComplete, false);
    return;
  }
  PreloadUnit(u, std::move(onComplete));
}

namespace {
template <class U>
void HookLoadResult(const std::shared_ptr<U>& unit, QuorvexAdsManager::Completion onComplete) {
  if (!onComplete) return;
  // Both handlers need both tokens, but a token exists only after Subscribe returns. The shared
  // pair lets the handlers read values filled in afterwards.
  auto tokens = std::make_shared<std::pair<AdEvent::Token, AdEvent::Token>>(0, 0);
  std::weak_ptr<U> weak = unit;
  auto finish = [weak, tokens, onComplete](bool ok) {
    auto u = weak.lock();
    // Two zero tokens mean the answer has been given. If a load fails and a retry then succeeds,
    // only the first result reaches the caller.
    if (!u || (!tokens->first && !tokens->second)) return;
    u->OnLoadSucceed().Unsubscribe(tokens->first);
    u->OnLoadFailed().Unsubscribe(tokens->second);
    // Cleared before the completion runs, so a new load event raised from inside it does not
    // answer a second time.
    tokens->first = tokens->second = 0;
    onComplete(ok);
  };
  tokens->first = unit->OnLoadSucceed().Subscribe([finish] { finish(true); });
  tokens->second = unit->OnLoadFailed().Subscribe([finish] { finish(false); });
}
}  // namespace

void QuorvexAdsManager::PreloadUnit(const std::shared_ptr<AdsObject>& unit, Completion onComplete) {
  auto withForm = [&](auto u) {
    // A unit that already holds its ad answers at once: its load would do nothing.
    if (onComplete && u->IsReady()) {
      onComplete(true);
      return;
    }
    // The handlers go on before the load starts; a result raised during Load() would otherwise be
    // missed.
    HookLoadResult(u, onComplete);
    u->Load();
  };
  if (auto r = std::dynamic_pointer_cast<IAdsRewarded>(unit)) return withForm(r);
  if (auto a = std::dynamic_pointer_cast<IAppOpenAds>(unit)) return withForm(a);
  if (auto i = std::dynamic_pointer_cast<IAdsInterstitial>(unit)) return withForm(i);
  // Unit kinds without one of these interfaces are not loaded here, and the caller hears false.
  Complete(onComplete, false);
}

bool QuorvexAdsManager::AdsIsReady(AD_TYPE key) {
  auto u = Unit(key);
  if (!u) return false;
  // In all-native mode only the interstitial decorator counts; a unit of another kind is reported
  // as not ready.
  if (_useAllNative) {
    auto d = std::dynamic_pointer_cast<QuorvexAdsInterstitial>(u);
    return d && d->IsReady();
  }
  if (auto r = std::dynamic_pointer_cast<IAdsRewarded>(u)) return r->IsReady();
  if (auto a = std::dynamic_pointer_cast<IAppOpenAds>(u)) return a->IsReady();
  if (auto i = std::dynamic_pointer_cast<IAdsInterstitial>(u)) return i->IsReady();
  return false;
}

// Unlike ShowAd, this waits for an ad that is not loaded yet and shows it without the loading
// gate, after the gate's minimum delay. It may run several times for one request, since the load
// handler calls it again from the top.
void QuorvexAdsManager::ShowAdUntilLoaded(AD_TYPE key, bool hideBanner, Completion onComplete) {
  eng::Log::Info("ShowAdUntilLoaded called: " + Name(key));
  if (_creativeMode) {
    Complete(onComplete, true);
    return;
  }
  auto unit = Unit(key);
  if (!unit) {
    eng::Log::Warning(eng::Format("[QuorvexAdsManager] Không tìm thấy ad unit key: {0}", Name(key)));
    Complete(onComplete, false);
    return;
  }
  if (!CanPossiblyShowAds()) {
    Complete(onComplete, false);
    return;
  }
  if (IsRemovedUnit(unit)) {
    Complete(onComplete, true);
    return;
  }
  if (!_initialized) {
    Complete(onComplete, false);
    return;
  }
  if (QueueIfBusy(key, onComplete, [this, key, hideBanner, onComplete] { ShowAdUntilLoaded(key, hideBanner, onComplete); }))
    return;

  std::shared_ptr<QuorvexAdsBanner> banner;
  std::optional<ShowForm> form;
  // Just these two collapse keys are shown as banners on this path. Other keys need a full-screen
  // form.
  if (key == AD_TYPE::BANNER_COLLAPSE || key == AD_TYPE::BANNER_COLLAPSE_NATIVE) {
    banner = std::dynamic_pointer_cast<QuorvexAdsBanner>(unit);
  } else if (IsNative(key)) {
    form = FormOf(unit, true);
  } else {
    form = FormOf(unit, false);
    if (!form) {
      eng::Log::Warning(eng::Format("[GameAds] Ad unit key {0} không hỗ trợ show: {1}", Name(key), unit->TypeName()));
      ShowBannerCheckEnable();
      Complete(onComplete, false);
      OnProcessNextQueue();
      return;
    }
  }
  if (!banner && !form) {
    Complete(onComplete, false);  // a native banner key: nothing to show this way
    return;
  }
  const bool ready = banner ? banner->IsReady() : form->ready();
  // The front is not marked busy while waiting for the load, so other ads can still be shown in
  // the meantime.
  if (!ready) {
    // Waits for as many loads as it takes (the decorators reload by themselves).
    AdEvent& succeed = banner ? banner->OnLoadSucceed() : *form->onLoadSucceed;
    auto token = std::make_shared<AdEvent::Token>(0);
    std::weak_ptr<bool> alive = alive_;
    AdEvent* ev = &succeed;
    std::weak_ptr<AdsObject> keepUnit = unit;
    *token = succeed.Subscribe([this, alive, ev, token, keepUnit, key, hideBanner, onComplete] {
      // Holds the unit for the length of the handler; the event that ev points to lives inside it.
      auto u = keepUnit.lock();
      if (!u) return;
      // Unsubscribed first, so each load event restarts the request once. If the front has become
      // busy by then, the new call joins the queue.
      ev->Unsubscribe(*token);
      if (alive.lock()) ShowAdUntilLoaded(key, hideBanner, onComplete);
    });
    if (banner)
      banner->Load();
    else
      form->load();
    return;
  }
  BeginShow();
  // Done after BeginShow, so a banner that loads from here on sees the busy flag and does not put
  // itself on screen.
  if (hideBanner) HideBannerNoneSetEnable();
  std::weak_ptr<bool> alive = alive_;
  std::function<void()> step;
  if (banner) {
    // A banner show is not waited on until it closes: the request is answered and the front freed
    // right after Show().
    step = [this, alive, banner, onComplete] {
      if (!alive.lock()) return;
      banner->Show();
      ShowBannerCheckEnable();
      Complete(onComplete, true);
      ticket_.reset();
      OnProcessNextQueue();
    };
  } else {
    step = [alive, f = *form, unitDone = ReleasingCompletion(onComplete)] {
      if (alive.lock()) RunShow(f, unitDone);
    };
  }
  auto after = [](float delay, std::function<void()> s) -> eng::Routine {
    // Waits in real time, so a game paused through its time scale does not hold the ad back.
    co_await eng::WaitRealSeconds{delay};
    MainThreadDispatcher::Enqueue(s);
  };
  eng::Routines::Start(this, after(AdLoadingGate::MinShowDelaySeconds(), step));
}

// ---- banners ----

void QuorvexAdsManager::HoldBannerLoadHandler(const std::shared_ptr<QuorvexAdsBanner>& b) {
  // Held once per banner: an earlier subscription goes first.
  auto it = bannerLoadTokens_.find(b.get());
  // Without this, repeated ShowBanner calls would stack handlers and try to show the banner
  // several times per load.
  if (it != bannerLoadTokens_.end()) b->OnLoadSucceed().Unsubscribe(it->second);
  std::weak_ptr<bool> alive = alive_;
  bannerLoadTokens_[b.get()] = b->OnLoadSucceed().Subscribe([this, alive] {
    if (alive.lock()) OnBannerLoadSucceedTryShow();
  });
}

// Returns the banner only when it still has to be loaded. Null means either that the key has no
// banner or that a ready one has just been shown, so callers simply stop.
std::shared_ptr<QuorvexAdsBanner> QuorvexAdsManager::EnableBanner(AD_TYPE key) {
  _enableBanner = true;
  auto b = std::dynamic_pointer_cast<QuorvexAdsBanner>(Unit(key));
  if (!b) return nullptr;
  if (b->IsReady()) {
    b->Show();
    return nullptr;
  }
  b->SetRefreshTime(-1);
  HoldBannerLoadHandler(b);
  return b;
}

void QuorvexAdsManager::OnBannerLoadSucceedTryShow() {
  // A banner that loads during a full-screen ad stays off the screen; the release after that ad
  // runs the same check again.
  if (!_isAdBusy) ShowBannerCheckEnable();
}

void QuorvexAdsManager::ShowBanner(AD_TYPE key) {
  if (!IsBannerFamily(key)) {
    eng::Log::Warning(eng::Format(
        "[QuorvexAdsManager] ShowBanner chỉ dùng cho BANNER/BANNER_2/BANNER_NATIVE/BANNER_NATIVE_2, không hỗ trợ {0}",
        Name(key)));
    return;
  }
  if (auto b = EnableBanner(key)) b->Load();
}

void QuorvexAdsManager::ShowBannerCollapse(AD_TYPE key, std::function<void()> onComplete) {
  if (!IsBannerCollapseFamily(key)) {
    eng::Log::Warning(eng::Format(
        "[QuorvexAdsManager] ShowBannerCollapse chỉ dùng cho BANNER_COLLAPSE/BANNER_COLLAPSE_NATIVE*, không hỗ trợ {0}",
        Name(key)));
    return;
  }
  auto b = EnableBanner(key);
  if (!b) return;
  // Keeps completions from earlier calls from running again, but also removes handlers that other
  // code put on this event.
  b->ClearOnHiddenEvent();
  std::weak_ptr<bool> alive = alive_;
  b->OnHidden().Subscribe([this, alive, onComplete] {
    if (alive.lock()) _enableBanner = false;
    if (onComplete) onComplete();
  });
  b->Load();
}

void QuorvexAdsManager::HideBanner(AD_TYPE key) {
  // One flag serves the whole front, so hiding a single banner also stops the automatic return of
  // the others until a banner is enabled again.
  _enableBanner = false;
  if (auto b = std::dynamic_pointer_cast<QuorvexAdsBanner>(Unit(key))) b->Hide();
}

void QuorvexAdsManager::HideAllBanner() {
  _enableBanner = false;
  for (auto& b : Banners()) b->Hide();
}

void QuorvexAdsManager::HideBannerNoneSetEnable() {
  for (auto& b : Banners()) {
    // The mark has to be set before Hide(), while the banner still reports itself as shown. A
    // banner that was already off is not marked here, so it does not reappear after the ad.
    if (b->IsShowed()) b->SetHideByOtherAd(true);
    b->Hide();
  }
}

void QuorvexAdsManager::ShowBannerCheckEnable() {
  // With banners switched off by HideBanner or HideAllBanner, even marked ones stay hidden after
  // an ad.
  if (_creativeMode || !_enableBanner) return;
  for (auto& b : Banners())
    if (b->HideByOtherAd()) b->Show();
  eng::Log::Info("ShowBannerCheckEnable Done");
}

void QuorvexAdsManager::SetBannerNativeTheme(AD_TYPE key, const std::string& theme) {
  // A key without a banner unit is ignored silently.
  if (auto b = std::dynamic_pointer_cast<QuorvexAdsBanner>(Unit(key))) b->SetBannerTheme(theme);
}

}  // namespace qvkit::ads::main
