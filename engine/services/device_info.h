// Facts about the device the kit reads: screen size in pixels, the safe area (the whole screen
// unless insets are set, as for a notch) and the orientation (landscape when wider than tall).
#pragma once

namespace eng::services {

struct SafeArea {
  float x = 0, y = 0, width = 0, height = 0;  // bottom-left origin, pixels
};

enum class ScreenOrientation { Portrait, LandscapeLeft, LandscapeRight };

struct DeviceInfo {
  static int screenWidth();
  static int screenHeight();
  static SafeArea safeArea();
  static ScreenOrientation orientation();
  // Whether the device has any internet connection (the stand-in: on unless switched off).
  static bool internetReachable();
  static void SetInternetReachable(bool on);

  // Tests (and a simulated notch): a fixed screen size and the insets of the safe area.
  static void SetScreenForTests(int width, int height);
  static void SetInsetsForTests(float left, float bottom, float right, float top);
  static void ResetForTests();
};

}  // namespace eng::services
