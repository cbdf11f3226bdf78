/*
 * Answers screen size, safe area, orientation and reachability from one process-wide state. The
 * safe area and orientation go through the size getters, so a size set for tests carries into
 * both.
 */
#include "engine/services/device_info.h"

#include "engine/render/display.h"

namespace eng::services {

namespace {
struct State {
  int width = 0, height = 0;  // 0: the display's
  float left = 0, bottom = 0, right = 0, top = 0;
  bool reachable = true;
};
State& S() {
  static State s;
  return s;
}
}  // namespace

int DeviceInfo::screenWidth() { return S().width > 0 ? S().width : Display::width(); }
int DeviceInfo::screenHeight() { return S().height > 0 ? S().height : Display::height(); }

SafeArea DeviceInfo::safeArea() {
  const State& s = S();
  // Insets are taken off both sides: a 1000 by 2000 screen with bottom 50 and top 100 gives x 0, y
  // 50, width 1000, height 1850.
  return {s.left, s.bottom, static_cast<float>(screenWidth()) - s.left - s.right,
          static_cast<float>(screenHeight()) - s.bottom - s.top};
}

ScreenOrientation DeviceInfo::orientation() {
  // A square screen counts as landscape.
  return screenWidth() >= screenHeight() ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait;
}

bool DeviceInfo::internetReachable() { return S().reachable; }
void DeviceInfo::SetInternetReachable(bool on) { S().reachable = on; }

void DeviceInfo::SetScreenForTests(int width, int height) {
  S().width = width;
  S().height = height;
}

void DeviceInfo::SetInsetsForTests(float left, float bottom, float right, float top) {
  S().left = left;
  S().bottom = bottom;
  S().right = right;
  S().top = top;
}

void DeviceInfo::ResetForTests() { S() = State{}; }

}  // namespace eng::services
