// The drawing target: a resizable window, or an offscreen software surface for headless runs
// (no video driver needed), drawn by an exact software rasteriser. Owns the platform window, the
// renderer back-end and the back-end copies of textures; game code never sees the platform types.
// One display per process; close it before SDL_Quit.
#pragma once

#include <cstdint>
#include <string>

#include "engine/math/math.h"

namespace eng {

class Display {
 public:
  static constexpr int kDefaultWidth = 1280;
  static constexpr int kDefaultHeight = 720;

  // A resizable window (vsync off: the loop caps the frame rate). Closes any open display first.
  // False (logged) when no window can be made.
  static bool OpenWindow(int w, int h, const std::string& title);
  // An offscreen w x h surface drawn by the software renderer. Sizes are clamped to 1..8192.
  static bool OpenHeadless(int w, int h);
  static void Close();
  static bool isOpen();
  static bool headless();

  // The drawing size in pixels; the default 1280 x 720 while nothing is open, so cameras and
  // layouts work in tests without a display.
  static int width();
  static int height();
  // The window's id for matching platform events (0 headless or closed).
  static uint32_t windowId();
  // The window was resized (from the event pump); headless, the surface is remade at this size.
  static void OnWindowResized(int w, int h);
  static void ToggleFullscreen();
  static bool fullscreen();

  // Saves a PNG of the frame being drawn when it ends. False when nothing is open or the path is empty.
  static bool RequestScreenshot(const std::string& pngPath);
  static bool screenshotPending();
  // Requested screenshots that could not be written since the display was opened.
  static int failedScreenshots();
  // Saves a PNG of the last drawn frame now (atomically, as File::WriteAllText). False (logged)
  // when it cannot be captured, encoded (out of memory included) or written.
  static bool SaveScreenshotNow(const std::string& pngPath);
  // Colour of one pixel of the last drawn frame (bottom-left origin); clear outside it.
  static Color ReadPixel(int x, int y);

  // Texture uploads the back-end has made since the display was opened (for tests).
  static uint64_t uploadCount();
  // Frames submitted since the display was opened.
  static uint64_t frameCount();
};

}  // namespace eng
