#include "game/ads/native_overlay.h"

#include <algorithm>

#include "engine/audio/audio.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/time.h"
#include "engine/services/device_info.h"
#include "engine/ui/rect_transform.h"
#include "game/ads/kit_wait.h"

namespace zenkit::monetize::ads {

using eng::services::DeviceInfo;

namespace {
float g_cachedPaddingX = -1.0f;
float g_cachedPaddingY = -1.0f;
eng::Ref<AdsLifecycle> g_lifecycle;
// Clients whose load has not answered yet: the plug-in holds them on the phone, we hold them here.
std::vector<std::shared_ptr<INativeOverlay>>& PendingClients() {
  static std::vector<std::shared_ptr<INativeOverlay>> v;
  return v;
}
void ForgetPending(const INativeOverlay* c) {
  auto& v = PendingClients();
  v.erase(std::remove_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; }), v.end());
}

// The engine's clamp semantics: min first, then max.
float ClampTo(float v, float lo, float hi) {
  if (v < lo) v = lo;
  if (v > hi) v = hi;
  return v;
}
}  // namespace

// ---- load error ----

std::optional<std::string> LoadAdError::Message() const {
  if (message_ && !message_->empty()) return message_;
  if (!error_) return std::nullopt;
  try {
    return error_->toString();
  } catch (...) {
    return std::string("(android error)");
  }
}

// ---- client ----

std::shared_ptr<AndroidNativeOverlay> AndroidNativeOverlay::Make(const eng::services::NativeBridgeArgs& args) {
  auto c = std::make_shared<AndroidNativeOverlay>();
  c->nativeOverlayAd_ = eng::services::NativeOverlayPlugin::Get().Create(c, args);
  return c;
}

void AndroidNativeOverlay::Load() {
  if (nativeOverlayAd_) nativeOverlayAd_->load();
}
void AndroidNativeOverlay::Show() {
  if (nativeOverlayAd_) nativeOverlayAd_->show();
}
void AndroidNativeOverlay::Hide() {
  if (nativeOverlayAd_) nativeOverlayAd_->hide();
}
void AndroidNativeOverlay::Destroy() {
  if (nativeOverlayAd_) nativeOverlayAd_->destroy();
}
void AndroidNativeOverlay::OnApplicationPause(bool pauseStatus) {
  if (nativeOverlayAd_) nativeOverlayAd_->onApplicationPause(pauseStatus);
}
void AndroidNativeOverlay::setQuitButtonScale(float scale) {
  if (nativeOverlayAd_) nativeOverlayAd_->setQuitButtonScale(scale);
}
void AndroidNativeOverlay::setBannerTheme(const std::string& theme) {
  if (nativeOverlayAd_) nativeOverlayAd_->setBannerTheme(theme);
}
void AndroidNativeOverlay::setRefreshTime(int64_t seconds) {
  if (nativeOverlayAd_) nativeOverlayAd_->setRefreshTime(seconds);
}
void AndroidNativeOverlay::setQuitButtonCoverScale(float scale) {
  if (nativeOverlayAd_) nativeOverlayAd_->setQuitButtonCoverScale(scale);
}
void AndroidNativeOverlay::setEnforceMinViewTimeBeforeHide(bool on) {
  if (nativeOverlayAd_) nativeOverlayAd_->setEnforceMinViewTimeBeforeHide(on);
}

void AndroidNativeOverlay::RaiseOnMain(AdEvent AndroidNativeOverlay::*event) {
  std::weak_ptr<AndroidNativeOverlay> weak = weak_from_this();
  qvkit::ads::RunOnMain([weak, event] {
    auto self = weak.lock();
    if (self && ((*self).*event).count() > 0) ((*self).*event).Raise();
  });
}

void AndroidNativeOverlay::onLoadSucceed() { RaiseOnMain(&AndroidNativeOverlay::onLoadSucceed_); }
void AndroidNativeOverlay::onClosed() { RaiseOnMain(&AndroidNativeOverlay::onClosed_); }
void AndroidNativeOverlay::onClicked() { RaiseOnMain(&AndroidNativeOverlay::onClicked_); }
void AndroidNativeOverlay::onImpression() { RaiseOnMain(&AndroidNativeOverlay::onImpression_); }

void AndroidNativeOverlay::onLoadFailed(std::shared_ptr<eng::services::JavaError> error) {
  std::weak_ptr<AndroidNativeOverlay> weak = weak_from_this();
  qvkit::ads::RunOnMain([weak, error] {
    auto self = weak.lock();
    if (self && self->onLoadFailed_.count() > 0) self->onLoadFailed_.Raise(LoadAdError(error));
  });
}

void AndroidNativeOverlay::onAdPaid(std::shared_ptr<eng::services::JavaAdValue> value) {
  std::weak_ptr<AndroidNativeOverlay> weak = weak_from_this();
  qvkit::ads::RunOnMain([weak, value] {
    auto self = weak.lock();
    if (!self || !value) return;
    // A value that cannot be read is dropped without a word.
    try {
      PaidValue v{value->getValueMicros(), value->getCurrencyCode(), value->getPrecisionType()};
      if (self->onAdPaid_.count() > 0) self->onAdPaid_.Raise(v);
    } catch (...) {
    }
  });
}

// ---- options ----

std::shared_ptr<INativeOverlay> NativeOptions::GetClient() const {
  eng::services::NativeBridgeArgs a;
  a.unitId = _adUnitId;
  a.refresh = _refresh;
  a.x = _x;
  a.yFromTop = _y;
  a.width = _width;
  a.height = _height;
  a.templateWord = _template;
  a.quitType = _quitType;
  a.paddingStart = _paddingStart;
  a.paddingEnd = _paddingEnd;
  a.paddingTop = _paddingTop;
  a.paddingBottom = _paddingBottom;
  a.forcePortrait = _forceAdPortrait;
  a.timeClose = _timeClose;
  a.reloadOnClick = _reloadOnClick;
  return AndroidNativeOverlay::Make(a);
}

std::string NativeOptions::AutoOrientation() {
  auto o = DeviceInfo::orientation();
  return o == eng::services::ScreenOrientation::LandscapeLeft || o == eng::services::ScreenOrientation::LandscapeRight
             ? ORIENTATION_LANDSCAPE
             : ORIENTATION_PORTRAIT;
}

std::string NativeOptions::AutoTemplate(const std::string& t) { return t.empty() ? AutoOrientation() : t; }

NativeOptions::Builder::Builder() : options_(std::make_shared<NativeOptions>()) {
  options_->_timeClose = 3;
  options_->_refresh = 15;
  options_->_muted = true;
  options_->_reloadOnClick = true;
}

NativeOptions::Builder& NativeOptions::Builder::SetForceAdPortrait(bool on) {
  options_->_forceAdPortrait = on;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::SetOptionFullScreen(const std::string& templateWord) {
  options_->_template = AutoTemplate(templateWord);
  options_->_orientation = AutoOrientation();
  options_->_x = 0;
  options_->_y = 0;
  options_->_width = static_cast<float>(DeviceInfo::screenWidth());
  options_->_height = static_cast<float>(DeviceInfo::screenHeight());
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::Quit(const std::string& type, float paddingTop, float paddingEnd) {
  options_->_quitType = type;
  options_->_paddingTop = paddingTop;
  options_->_paddingEnd = paddingEnd;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::Refresh(int64_t seconds) {
  options_->_refresh = seconds;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::SetPauseOnShow(bool on) {
  options_->_isPauseOnShow = on;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::SetTimeClose(int seconds) {
  options_->_timeClose = seconds;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::SetReloadOnClick(bool on) {
  options_->_reloadOnClick = on;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::Template(const std::string& t) {
  options_->_template = t;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::Orientation(const std::string& o) {
  options_->_orientation = o;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::PositionAndSize(eng::Rect r, bool) {
  options_->_x = r.x;
  options_->_y = static_cast<float>(DeviceInfo::screenHeight()) - r.y - r.height;
  options_->_width = r.width;
  options_->_height = r.height;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::PositionAndSize(float x, float y, float width, float height) {
  options_->_x = x;
  options_->_y = y;
  options_->_width = width;
  options_->_height = height;
  return *this;
}
NativeOptions::Builder& NativeOptions::Builder::PositionAndSize(const eng::RectTransform* rect, bool minSizeMedia) {
  if (!rect) return *this;
  eng::Vector3 c[4];
  rect->GetWorldCorners(c);
  return PositionAndSize(eng::Rect{c[0].x, c[0].y, c[2].x - c[0].x, c[2].y - c[0].y}, minSizeMedia);
}

std::shared_ptr<NativeOptions> NativeOptions::Builder::Build(const std::string& adUnitId, std::string* error) {
  std::string why;
  if (adUnitId.empty())
    why = "AdUnitID must be set.";
  else if (options_->_template.empty())
    why = "Template must be set.";
  if (!why.empty()) {
    if (error) *error = why;
    return nullptr;
  }
  options_->_adUnitId = adUnitId;
  return options_;
}

// ---- handle ----

std::pair<float, float> NativeOverlay::GetPadding() {
  auto safe = DeviceInfo::safeArea();
  g_cachedPaddingX = static_cast<float>(DeviceInfo::screenWidth()) - (safe.x + safe.width);
  g_cachedPaddingY = static_cast<float>(DeviceInfo::screenHeight()) - (safe.y + safe.height);
  return {g_cachedPaddingX, g_cachedPaddingY};
}

void NativeOverlay::Load(const std::shared_ptr<NativeOptions>& options, LoadCallback callback) {
  if (!options) return;
  auto client = options->GetClient();
  if (!client) return;
  const bool pause = options->IsPauseOnShow();
  // One handle per client: both load handlers go after the first result, so a plug-in that
  // reports its load again (a refresh, a reload after a click) makes no second handle.
  auto tokens = std::make_shared<std::pair<uint64_t, uint64_t>>(0, 0);
  std::weak_ptr<INativeOverlay> weakClient = client;
  auto done = [tokens, weakClient] {
    if (auto c = weakClient.lock()) {
      c->OnLoadSucceed().Unsubscribe(tokens->first);
      c->OnLoadFailed().Unsubscribe(tokens->second);
      ForgetPending(c.get());
    }
  };
  PendingClients().push_back(client);
  tokens->first = client->OnLoadSucceed().Subscribe([weakClient, pause, callback, done] {
    auto c = weakClient.lock();
    if (!c) return;
    done();
    if (callback) callback(NativeOverlay::Make(c, pause), std::nullopt);
  });
  tokens->second = client->OnLoadFailed().Subscribe([callback, done](LoadAdError e) {
    done();
    if (callback) callback(nullptr, e);
  });
  client->Load();
  eng::Log::Info("[NativeOverlay] Load " + options->_adUnitId + " (" + options->_template + ")");
}

void NativeOverlay::Load(const std::string& adUnitId, int64_t refresh, LoadCallback callback) {
  auto [x, y] = GetPadding();
  std::string error;
  auto options = NativeOptions::Builder()
                     .SetForceAdPortrait(true)
                     .SetOptionFullScreen("")
                     .Quit(NativeOptions::INTER_QUIT_3, y, x)
                     .Refresh(refresh)
                     .SetPauseOnShow(true)
                     .Build(adUnitId, &error);
  if (!options) {
    if (callback) callback(nullptr, LoadAdError(error));
    return;
  }
  Load(options, std::move(callback));
}

void NativeOverlay::Load(const std::string& adUnitId, int64_t refresh, bool, const std::string& layoutQuit,
                         const std::string& templateWord, LoadCallback callback, int timeClose, bool reloadOnClick) {
  auto [x, y] = GetPadding();
  std::string error;
  auto options = NativeOptions::Builder()
                     .SetOptionFullScreen(templateWord)
                     .Quit(layoutQuit, y, x)
                     .Refresh(refresh)
                     .SetPauseOnShow(true)
                     .SetTimeClose(timeClose)
                     .SetReloadOnClick(reloadOnClick)
                     .Build(adUnitId, &error);
  if (!options) {
    if (callback) callback(nullptr, LoadAdError(error));
    return;
  }
  Load(options, std::move(callback));
}

std::shared_ptr<NativeOverlay> NativeOverlay::Make(std::shared_ptr<INativeOverlay> client, bool isPauseOnShow) {
  std::shared_ptr<NativeOverlay> h(new NativeOverlay());
  h->_client = std::move(client);
  h->isPauseOnShow = isPauseOnShow;
  std::weak_ptr<NativeOverlay> weak = h;
  h->tokens_[0] = h->_client->OnImpression().Subscribe([weak] {
    if (auto s = weak.lock()) s->OnImpression.Raise();
  });
  h->tokens_[1] = h->_client->OnClicked().Subscribe([weak] {
    if (auto s = weak.lock()) s->OnClicked.Raise();
  });
  h->tokens_[2] = h->_client->OnAdPaid().Subscribe([weak](PaidValue v) {
    if (auto s = weak.lock()) s->OnAdPaid.Raise(v);
  });
  h->tokens_[3] = h->_client->OnClosed().Subscribe([weak] {
    auto s = weak.lock();
    if (!s) return;
    if (s->isPauseOnShow) {
      eng::Time::SetTimeScale(s->_timeScale);
      eng::Audio::SetPaused(false);
    }
    s->OnClosed.Raise();
  });
  AdsLifecycle::Ensure();
  std::weak_ptr<INativeOverlay> weakClient = h->_client;
  h->pauseToken_ = AdsLifecycle::AdsOnApplicationPause().Subscribe([weakClient](bool paused) {
    if (auto c = weakClient.lock()) c->OnApplicationPause(paused);
  });
  return h;
}

NativeOverlay::~NativeOverlay() { Unsubscribe(); }

void NativeOverlay::Unsubscribe() {
  AdsLifecycle::AdsOnApplicationPause().Unsubscribe(pauseToken_);
  pauseToken_ = 0;
  if (!_client) return;
  _client->OnImpression().Unsubscribe(tokens_[0]);
  _client->OnClicked().Unsubscribe(tokens_[1]);
  _client->OnAdPaid().Unsubscribe(tokens_[2]);
  _client->OnClosed().Unsubscribe(tokens_[3]);
}

void NativeOverlay::Show() {
  if (isPauseOnShow) {
    _timeScale = eng::Time::timeScale();
    eng::Time::SetTimeScale(0.0f);
    eng::Audio::SetPaused(true);
  }
  if (_client) _client->Show();
}

void NativeOverlay::Hide() {
  if (_client) _client->Hide();
}

void NativeOverlay::Destroy() {
  if (!_client) return;
  Unsubscribe();
  _client->Destroy();
  _client.reset();
}

void NativeOverlay::SetScaleButtonQuit(float s) {
  if (_client) _client->setQuitButtonScale(ClampTo(s, 0.1f, 1.0f));
}
void NativeOverlay::SetScaleButtonQuitCover(float s) {
  if (_client) _client->setQuitButtonCoverScale(ClampTo(s, 0.5f, 2.0f));
}
void NativeOverlay::SetBannerTheme(const std::string& theme) {
  if (_client) _client->setBannerTheme(theme);
}
void NativeOverlay::SetRefreshTime(int64_t seconds) {
  if (_client) _client->setRefreshTime(seconds);
}

void NativeOverlay::OnResetEvent() {
  OnImpression.Clear();
  OnClicked.Clear();
  OnClosed.Clear();
  OnAdPaid.Clear();
}

void NativeOverlay::ResetForTests() {
  PendingClients().clear();
  g_cachedPaddingX = -1.0f;
  g_cachedPaddingY = -1.0f;
}

// ---- lifecycle ----

eng::ThreadSafeEvent<bool>& AdsLifecycle::AdsOnApplicationPause() {
  static eng::ThreadSafeEvent<bool> e;
  return e;
}

void AdsLifecycle::Ensure() {
  if (g_lifecycle || !eng::Routines::IsMainThread()) return;
  eng::Object* o = eng::Object::Create("ZenKitAdsLifecycle");
  eng::Object::KeepAcrossLoads(o);
  g_lifecycle = o->AddComponent<AdsLifecycle>();
}

void AdsLifecycle::OnApplicationPause(bool paused) { AdsOnApplicationPause().Raise(paused); }

}  // namespace zenkit::monetize::ads
