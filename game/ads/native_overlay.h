// The game side of the native-overlay plug-in: the client that speaks the plug-in's bridge
// contract, the options and their builder, the handle of one loaded ad (which freezes the game
// while a full-screen ad shows, when asked), the load error and the forwarding of application
// pause and resume to every live overlay.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/services/native_overlay_plugin.h"
#include "game/ads/ads_contracts.h"

namespace eng {
class RectTransform;
}

namespace zenkit::monetize::ads {

using PaidValue = eng::services::AdValue;
using qvkit::ads::AdEvent;

// Carries either a Java error or a plain message, depending on which constructor ran; the other
// member stays empty. Both constructors are explicit, so a bare string does not turn into an error
// by accident.
class LoadAdError {
 public:
  explicit LoadAdError(std::shared_ptr<eng::services::JavaError> error) : error_(std::move(error)) {}
  explicit LoadAdError(std::string message) : message_(std::move(message)) {}
  // The message; else the Java error's description; "(android error)" when that cannot be read.
  std::optional<std::string> Message() const;
  // Gives printable text even when Message() returns no value, by falling back to the class name.
  // Code that must tell a missing message apart has to call Message() instead.
  std::string ToString() const { return Message().value_or("LoadAdError"); }

 private:
  std::shared_ptr<eng::services::JavaError> error_;
  std::optional<std::string> message_;
};

// The interface through which NativeOverlay holds its client, so the handle does not depend on the
// Android class. The events are returned by reference: subscribers attach to the client's own
// event objects and need the client alive for as long as they use them.
class INativeOverlay {
 public:
  virtual ~INativeOverlay() = default;
  virtual AdEvent& OnImpression() = 0;
  virtual AdEvent& OnClicked() = 0;
  virtual AdEvent& OnClosed() = 0;
  virtual AdEvent& OnLoadSucceed() = 0;
  // The two events with a payload have their own types; the four above carry no data and share
  // AdEvent.
  virtual eng::ThreadSafeEvent<PaidValue>& OnAdPaid() = 0;
  virtual eng::ThreadSafeEvent<LoadAdError>& OnLoadFailed() = 0;
  virtual void Load() = 0;
  virtual void Show() = 0;
  virtual void Hide() = 0;
  virtual void Destroy() = 0;
  virtual void OnApplicationPause(bool pauseStatus) = 0;
  virtual void setQuitButtonScale(float scale) = 0;
  virtual void setBannerTheme(const std::string& theme) = 0;
  virtual void setRefreshTime(int64_t seconds) = 0;
  virtual void setQuitButtonCoverScale(float scale) = 0;
  virtual void setEnforceMinViewTimeBeforeHide(bool on) = 0;
};

// The client: builds the plug-in's bridge object and hops its callbacks to the main thread.
class AndroidNativeOverlay : public INativeOverlay,
                             public eng::services::NativeOverlayBridgeCallback,
                             public std::enable_shared_from_this<AndroidNativeOverlay> {
 public:
  // Returns the client already owned by a shared_ptr. The class derives from
  // enable_shared_from_this, and shared_from_this works only on an object that has such an owner.
  static std::shared_ptr<AndroidNativeOverlay> Make(const eng::services::NativeBridgeArgs& args);

  AdEvent& OnImpression() override { return onImpression_; }
  AdEvent& OnClicked() override { return onClicked_; }
  AdEvent& OnClosed() override { return onClosed_; }
  AdEvent& OnLoadSucceed() override { return onLoadSucceed_; }
  eng::ThreadSafeEvent<PaidValue>& OnAdPaid() override { return onAdPaid_; }
  eng::ThreadSafeEvent<LoadAdError>& OnLoadFailed() override { return onLoadFailed_; }
  void Load() override;
  void Show() override;
  void Hide() override;
  void Destroy() override;
  void OnApplicationPause(bool pauseStatus) override;
  void setQuitButtonScale(float scale) override;
  void setBannerTheme(const std::string& theme) override;
  void setRefreshTime(int64_t seconds) override;
  void setQuitButtonCoverScale(float scale) override;
  void setEnforceMinViewTimeBeforeHide(bool on) override;

  // From the plug-in, on any thread.
  void onLoadSucceed() override;
  // The Java error arrives as a shared pointer, the form the first LoadAdError constructor takes.
  void onLoadFailed(std::shared_ptr<eng::services::JavaError> error) override;
  void onClosed() override;
  void onClicked() override;
  void onImpression() override;
  void onAdPaid(std::shared_ptr<eng::services::JavaAdValue> value) override;

  const std::shared_ptr<eng::services::NativeOverlayBridge>& nativeOverlayAd() const { return nativeOverlayAd_; }

 private:
  // The pointer to member picks which event to raise, so one helper can serve the four AdEvent
  // fields. The paid and load-failed events have other types and cannot be passed to it.
  void RaiseOnMain(AdEvent AndroidNativeOverlay::*event);
  std::shared_ptr<eng::services::NativeOverlayBridge> nativeOverlayAd_;
  AdEvent onImpression_, onClicked_, onClosed_, onLoadSucceed_;
  eng::ThreadSafeEvent<PaidValue> onAdPaid_;
  eng::ThreadSafeEvent<LoadAdError> onLoadFailed_;
};

// Plain values that start at the defaults below and are filled through the nested Builder. The
// fields are public, so code that writes them directly skips the checks made by Build.
class NativeOptions {
 public:
  static constexpr const char* BANNER_THEME_LIGHT = "light";
  static constexpr const char* BANNER_THEME_DARK = "dark";
  static constexpr const char* TEMPLATE_BANNER = "banner";
  static constexpr const char* TEMPLATE_PORTRAIT = "portrait";
  static constexpr const char* TEMPLATE_LANDSCAPE = "landscape";
  static constexpr const char* TEMPLATE_FULLSCREEN = "fullscreen";
  static constexpr const char* TEMPLATE_FULLSCREEN2 = "fullscreen2";
  // The constant's name and its text differ: the word is "landscape_2", not a "fullscreen" one.
  // The next two constants differ from their text in the same way, so search for the value as well
  // as the name.
  static constexpr const char* TEMPLATE_FULLSCREEN_MEDIA_2 = "landscape_2";
  static constexpr const char* TEMPLATE_LANDSCAPE_FAN = "landscape_3";
  static constexpr const char* TEMPLATE_LANDSCAPE_BANNER = "landscape_4";
  static constexpr const char* INTER_QUIT = "inter";
  static constexpr const char* INTER_QUIT_2 = "inter2";
  static constexpr const char* INTER_QUIT_3 = "inter3";
  static constexpr const char* NATIVE_QUIT = "native";
  static constexpr const char* NONE_QUIT = "none";
  // Same text as TEMPLATE_PORTRAIT, and the landscape pair matches too. All are plain strings, so
  // the compiler cannot notice a template word passed where an orientation is wanted.
  static constexpr const char* ORIENTATION_PORTRAIT = "portrait";
  static constexpr const char* ORIENTATION_LANDSCAPE = "landscape";
  static constexpr int PADDING_20 = 20;
  static constexpr int PADDING_40 = 40;

  // Counted in seconds, as the Refresh setter's parameter shows.
  int64_t _refresh = 0;
  std::string _adUnitId;
  float _x = 0, _y = 0, _width = 0, _height = 0;
  std::string _template;
  std::string _orientation;
  float _paddingStart = 0, _paddingTop = 0, _paddingEnd = 0, _paddingBottom = 0;
  std::string _quitType;
  bool _pauseApplication = false;
  bool _muted = false;
  bool _reloadOnClick = false;
  // This is the flag IsPauseOnShow() reports. _pauseApplication is a separate field, and setting
  // one does not change the other.
  bool _isPauseOnShow = false;
  // In seconds; 3 applies unless SetTimeClose gives another value.
  int _timeClose = 3;
  bool _forceAdPortrait = false;

  bool IsPauseOnShow() const { return _isPauseOnShow; }
  std::shared_ptr<INativeOverlay> GetClient() const;
  static std::string AutoOrientation();
  static std::string AutoTemplate(const std::string& t);

  // The setters return the builder, so calls can be chained. Build reports a refusal through its
  // error argument rather than by an exception, so check the result before using it.
  class Builder {
   public:
    Builder();
    Builder& SetForceAdPortrait(bool on);
    Builder& SetOptionFullScreen(const std::string& templateWord);
    Builder& Quit(const std::string& type, float paddingTop, float paddingEnd);
    Builder& Refresh(int64_t seconds);
    Builder& SetPauseOnShow(bool on);
    Builder& SetTimeClose(int seconds);
    Builder& SetReloadOnClick(bool on);
    Builder& Template(const std::string& t);
    Builder& Orientation(const std::string& o);
    // A rectangle with its origin at the bottom left, turned to the plug-in's top-left origin.
    Builder& PositionAndSize(eng::Rect r, bool minSizeMedia);
    // Takes the rectangle as four separate numbers and, unlike the two other overloads, has no
    // minimum-size switch.
    Builder& PositionAndSize(float x, float y, float width, float height);
    Builder& PositionAndSize(const eng::RectTransform* rect, bool minSizeMedia);
    // The options, or the reason they cannot be built ("AdUnitID must be set.", then "Template
    // must be set.").
    std::shared_ptr<NativeOptions> Build(const std::string& adUnitId, std::string* error);

   private:
    std::shared_ptr<NativeOptions> options_;
  };
};

// The constructor is private, so outside code gets an overlay through Make or a Load callback, in
// both cases owned by a shared_ptr. The handle keeps its own events apart from the client's and
// stores subscription tokens for later removal.
class NativeOverlay : public std::enable_shared_from_this<NativeOverlay> {
 public:
  using LoadCallback = std::function<void(std::shared_ptr<NativeOverlay>, std::optional<LoadAdError>)>;

  // The result comes through the callback, not a return value. The error is optional there, so
  // test it before touching the overlay.
  static void Load(const std::shared_ptr<NativeOptions>& options, LoadCallback callback);
  static void Load(const std::string& adUnitId, int64_t refresh, LoadCallback callback);
  // The close time and the click flag come after the callback and have no defaults, so callers of
  // this overload must pass both.
  static void Load(const std::string& adUnitId, int64_t refresh, bool supportMedia, const std::string& layoutQuit,
                   const std::string& templateWord, LoadCallback callback, int timeClose, bool reloadOnClick);
  // Right and top insets of the safe area.
  static std::pair<float, float> GetPadding();

  static std::shared_ptr<NativeOverlay> Make(std::shared_ptr<INativeOverlay> client, bool isPauseOnShow);
  ~NativeOverlay();

  void Show();
  void Hide();
  void Destroy();
  void SetScaleButtonQuit(float s);
  void SetScaleButtonQuitCover(float s);
  void SetBannerTheme(const std::string& theme);
  void SetRefreshTime(int64_t seconds);
  // Only stores the flag and returns the overlay for chaining. It neither freezes nor resumes the
  // game itself, so changing it does not act at that moment on an ad already on screen.
  NativeOverlay& SetPauseOnShow(bool on) {
    isPauseOnShow = on;
    return *this;
  }
  void OnResetEvent();

  // These are the handle's own event objects, not references to the client's events of the same
  // names, so a subscription made here does not reach the client directly.
  AdEvent OnImpression, OnClicked, OnClosed;
  eng::ThreadSafeEvent<PaidValue> OnAdPaid;
  bool isPauseOnShow = false;
  const std::shared_ptr<INativeOverlay>& client() const { return _client; }

  static void ResetForTests();

 private:
  NativeOverlay() = default;
  void Unsubscribe();
  std::shared_ptr<INativeOverlay> _client;
  float _timeScale = 1.0f;
  // Four slots, as many as the public events above; all start at zero. The pause token is kept
  // apart from them.
  uint64_t tokens_[4] = {0, 0, 0, 0};
  uint64_t pauseToken_ = 0;
};

// Forwards the application's pause and resume to every live overlay.
class AdsLifecycle : public eng::Component {
 public:
  std::string TypeName() const override { return "AdsLifecycle"; }
  // Static, so an overlay can subscribe without holding a lifecycle object. The engine's pause
  // call reaches a component, though, which is why Ensure has to have made one.
  static eng::ThreadSafeEvent<bool>& AdsOnApplicationPause();
  // Makes the lifecycle object on first use (main thread).
  static void Ensure();
  void OnApplicationPause(bool paused) override;
};

}  // namespace zenkit::monetize::ads
