/*
 * Turns each frame's DrawList into pixels, shows them in a window or keeps them in memory, and
 * reads them back for PNG files and pixel checks. The state sits in one Backend, reached through
 * B(), which the open calls fill and Close resets. DisplaySubmit first matches the frame to the
 * window size, then passes the list to SubmitSoft or SubmitGpu, which upload changed textures on
 * the way. DisplayEndFrame comes after it, writing a requested screenshot and then presenting. The
 * `textures` set records which textures hold a back-end copy that must be freed before the
 * renderer goes.
 */
#include "engine/render/display.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <unordered_set>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/render/display_backend.h"
#include "engine/render/renderer.h"
#include "engine/render/soft_raster.h"
#include "engine/render/texture.h"
#include "engine/render/texture_backend.h"

namespace eng {

namespace {

// Largest side a caller may ask for. An 8192 x 8192 frame at 4 bytes a pixel already takes
// 268,435,456 bytes, and ReadFrame makes a second copy of that size.
constexpr int kMaxSize = 8192;

// Two ways to draw a frame: through a GPU renderer (windows), or with the exact software
// rasteriser into `surface` (offscreen, and windows without a GPU renderer).
struct Backend {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;  // windows only
  SDL_Surface* surface = nullptr;    // the software frame
  SDL_Texture* target = nullptr;     // GPU: frames are drawn here so they can be read back any time;
                                     // software window: the streaming copy of `surface` shown
  int w = Display::kDefaultWidth, h = Display::kDefaultHeight;
  // `soft` picks the drawing path and also tells FreeHandle the real type behind each
  // backendHandle, so it must not change while `textures` has entries. `ownsVideo` is set when
  // OpenWindow started SDL's video, and Close shuts it down only then.
  bool open = false, headless = false, soft = false, fullscreen = false, ownsVideo = false;
  bool frameDrawn = false;
  std::unordered_set<Texture*> textures;  // the textures holding a back-end copy
  uint64_t uploads = 0, frames = 0;
  std::vector<SDL_Vertex> verts;
  std::string pendingShot;
  int failedShots = 0;
  detail::SoftFrameCache frameCache;  // the software frame's unchanged leading commands
};

// Never freed: textures held in statics may die after every other static.
Backend& B() {
  static Backend* b = new Backend();
  return *b;
}

// Adding 0.5 rounds to the nearest byte where a plain cast would cut down: 0.5 gives 127.5 + 0.5 =
// 128, and 1.0 gives 255.5, cut to 255.
uint8_t ToByte(float v) {
  // NaN fails both tests and becomes 0.
  float c = v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f;
  return static_cast<uint8_t>(c * 255.0f + 0.5f);
}

float Clamp01(float v) { return v > 0.0f ? (v < 1.0f ? v : 1.0f) : 0.0f; }

// Leaves `textures` alone, so DropTextures can call it while walking the set; the caller removes
// the entry. The casts are unchecked, so `soft` must still be as it was when the handle was made.
void FreeHandle(Texture* t) {
  if (B().soft)
    delete static_cast<detail::SoftTexture*>(t->backendHandle);
  else
    SDL_DestroyTexture(static_cast<SDL_Texture*>(t->backendHandle));
  t->backendHandle = nullptr;
  t->uploadedRevision = 0;
}

// Both open calls install this as the texture release hook. The hook stays set after Close, but
// the set is empty then, so the lookup returns early, as it does for a texture that was not
// uploaded.
void ReleaseTexture(Texture* t) {
  Backend& b = B();
  auto it = b.textures.find(t);
  if (it == b.textures.end()) return;
  FreeHandle(t);
  b.textures.erase(it);
}

// Frees every back-end texture copy (the back-end is going away); the textures upload again later.
void DropTextures() {
  Backend& b = B();
  for (Texture* t : b.textures) FreeHandle(t);
  b.textures.clear();
}

// Texture rows bottom-up, as RGBA8, into `row(y)` destinations.
template <class RowFn>
void ConvertPixels(const Texture& t, RowFn&& row) {
  const std::vector<Color>& src = t.pixels();
  const int w = t.width(), h = t.height();
  for (int y = 0; y < h; ++y) {
    uint8_t* dst = row(y);
    const Color* s = &src[static_cast<size_t>(y) * w];
    for (int x = 0; x < w; ++x) {
      dst[4 * x + 0] = ToByte(s[x].r);
      dst[4 * x + 1] = ToByte(s[x].g);
      dst[4 * x + 2] = ToByte(s[x].b);
      dst[4 * x + 3] = ToByte(s[x].a);
    }
  }
}

const detail::SoftTexture* UploadSoft(Texture* t) {
  Backend& b = B();
  auto* st = static_cast<detail::SoftTexture*>(t->backendHandle);
  if (!st) {
    st = new detail::SoftTexture();
    t->backendHandle = st;
    t->uploadedRevision = 0;
    b.textures.insert(t);
  }
  // An equal revision means the copy is current, so a texture drawn many times between edits is
  // converted once.
  if (t->uploadedRevision == t->revision()) return st;
  st->CopyFrom(*t);
  t->uploadedRevision = t->revision();
  t->ClearDirty();
  ++b.uploads;
  return st;
}

SDL_Texture* UploadGpu(Texture* t) {
  Backend& b = B();
  auto* st = static_cast<SDL_Texture*>(t->backendHandle);
  if (!st) {
    st = SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, t->width(), t->height());
    if (!st) {
      Log::LogOnce(LogLevel::Error, "Display.createTexture", std::string("Display: cannot make a texture: ") + SDL_GetError());
      return nullptr;
    }
    t->backendHandle = st;
    t->uploadedRevision = 0;
    b.textures.insert(t);
  }
  if (t->uploadedRevision == t->revision()) return st;
  void* pixels = nullptr;
  int pitch = 0;
  if (SDL_LockTexture(st, nullptr, &pixels, &pitch) != 0) {
    Log::LogOnce(LogLevel::Error, "Display.lockTexture", std::string("Display: cannot update a texture: ") + SDL_GetError());
    // The old contents stay in use and uploadedRevision is not advanced, so the next draw tries
    // the upload again.
    return st;
  }
  // Texture rows run bottom-up, the back-end's top-down.
  const int h = t->height();
  // The lock's pitch can be wider than width * 4 bytes, so rows are placed by pitch. With h = 4,
  // texture row 0 lands in row 3 and row 3 in row 0.
  ConvertPixels(*t, [&](int y) { return static_cast<uint8_t*>(pixels) + static_cast<size_t>(h - 1 - y) * pitch; });
  SDL_UnlockTexture(st);
  SDL_SetTextureScaleMode(st, t->filterMode() == FilterMode::Point ? SDL_ScaleModeNearest : SDL_ScaleModeLinear);
  t->uploadedRevision = t->revision();
  t->ClearDirty();
  ++b.uploads;
  return st;
}

bool MakeSurface(int w, int h) {
  Backend& b = B();
  // The cache stands for commands drawn into the old surface, so it is emptied before that surface
  // is replaced.
  b.frameCache.Reset();
  if (b.surface) SDL_FreeSurface(b.surface);
  b.surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  if (!b.surface) {
    Log::Error(std::string("Display: cannot make the frame surface: ") + SDL_GetError());
    return false;
  }
  SDL_FillRect(b.surface, nullptr, SDL_MapRGBA(b.surface->format, 0, 0, 0, 255));
  b.w = w;
  b.h = h;
  return true;
}

// Windowed: follow the window's drawable size and keep the frame texture (and surface) that size.
void SyncWindowSize() {
  // Called at open, on a resize, on a full-screen change and again before each submitted frame, so
  // a size change without an event is still picked up.
  Backend& b = B();
  if (b.headless || !b.renderer) return;
  int w = 0, h = 0;
  if (SDL_GetRendererOutputSize(b.renderer, &w, &h) != 0 || w <= 0 || h <= 0) return;
  // A missing target forces the rebuild even at the same size, which is how the first call from
  // OpenWindow, with `w` and `h` already set, still makes one.
  if (b.target && w == b.w && h == b.h) return;
  b.w = w;
  b.h = h;
  if (b.target) SDL_DestroyTexture(b.target);
  b.target = nullptr;
  if (b.soft) {
    if (!MakeSurface(w, h)) return;
    b.target = SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STREAMING, w, h);
    return;
  }
  SDL_RendererInfo info;
  // Without target-texture support `target` stays null; SubmitGpu, ReadFrame and DisplayEndFrame
  // then work on the window's own back buffer.
  if (SDL_GetRendererInfo(b.renderer, &info) == 0 && (info.flags & SDL_RENDERER_TARGETTEXTURE)) {
    b.target = SDL_CreateTexture(b.renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET, w, h);
    if (b.target) SDL_SetTextureScaleMode(b.target, SDL_ScaleModeNearest);
  }
}

int ClampSize(int v, int fallback) {
  // Zero and negative sizes take the fallback, larger ones are capped: ClampSize(0, 1280) is 1280
  // and ClampSize(10000, 1280) is 8192.
  if (v <= 0) return fallback;
  return std::min(v, kMaxSize);
}

// The whole frame as top-down RGBA rows.
bool ReadFrame(std::vector<uint8_t>& out) {
  Backend& b = B();
  if (!b.open) return false;
  out.assign(static_cast<size_t>(b.w) * b.h * 4, 0);
  if (b.soft) {
    if (!b.surface) return false;
    for (int row = 0; row < b.h; ++row)
      std::memcpy(&out[static_cast<size_t>(row) * b.w * 4],
                  static_cast<const uint8_t*>(b.surface->pixels) + static_cast<size_t>(row) * b.surface->pitch,
                  static_cast<size_t>(b.w) * 4);
    return true;
  }
  // The current target is put back afterwards, so a read in the middle of a frame does not send
  // later drawing elsewhere.
  SDL_Texture* prev = SDL_GetRenderTarget(b.renderer);
  if (b.target) SDL_SetRenderTarget(b.renderer, b.target);
  int rc = SDL_RenderReadPixels(b.renderer, nullptr, SDL_PIXELFORMAT_RGBA32, out.data(), b.w * 4);
  SDL_SetRenderTarget(b.renderer, prev);
  if (rc != 0) {
    Log::Error(std::string("Display: cannot read the frame back: ") + SDL_GetError());
    return false;
  }
  return true;
}

// The SDL_VIDEODRIVER list (comma-separated) names this driver.
bool VideoDriverAskedFor(const char* driver) {
  const char* asked = SDL_getenv("SDL_VIDEODRIVER");
  if (!asked) return false;
  std::string_view list(asked);
  while (!list.empty()) {
    // For "x11,dummy" the first pass takes "x11" and drops 4 characters; the second finds no
    // comma, so substr takes all the rest, "dummy".
    size_t comma = list.find(',');
    std::string_view name = list.substr(0, comma);
    if (name.size() == std::strlen(driver) && SDL_strncasecmp(name.data(), driver, name.size()) == 0) return true;
    if (comma == std::string_view::npos) break;
    list.remove_prefix(comma + 1);
  }
  return false;
}

}  // namespace

// ---------------------------------------------------------------- open and close

bool Display::OpenWindow(int w, int h, const std::string& title) {
  // One display at a time. The failures after video has started call Close too, so a half-made
  // window or renderer is undone and the display ends up closed.
  Close();
  Backend& b = B();
  w = ClampSize(w, kDefaultWidth);
  h = ClampSize(h, kDefaultHeight);
  if (!SDL_WasInit(SDL_INIT_VIDEO)) {
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
      Log::Error(std::string("Display: no video: ") + SDL_GetError());
      return false;
    }
    b.ownsVideo = true;
  }
  // With no display SDL falls back to a driver that shows nothing: a window nobody sees is no
  // window. Those drivers are fine when asked for by name (tests, SDL_VIDEODRIVER=dummy).
  if (const char* driver = SDL_GetCurrentVideoDriver(); driver && !VideoDriverAskedFor(driver) &&
                                                        (std::strcmp(driver, "offscreen") == 0 ||
                                                         std::strcmp(driver, "dummy") == 0)) {
    Log::Error(std::string("Display: no display to open a window on (SDL chose its \"") + driver + "\" driver)");
    Close();
    return false;
  }
  // SDL reads these hints when it makes the renderer and its textures, so they must be set before
  // either exists.
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
  SDL_SetHint(SDL_HINT_RENDER_VSYNC, "0");
  b.window = SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w, h, SDL_WINDOW_RESIZABLE);
  if (!b.window) {
    Log::Error(std::string("Display: cannot open a window: ") + SDL_GetError());
    Close();
    return false;
  }
  b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE);
  // The fallback when no accelerated renderer can be made. `soft` below then sends frames through
  // our own rasteriser, and this renderer only shows the result.
  if (!b.renderer) b.renderer = SDL_CreateRenderer(b.window, -1, SDL_RENDERER_SOFTWARE);
  if (!b.renderer) {
    Log::Error(std::string("Display: cannot make a renderer: ") + SDL_GetError());
    Close();
    return false;
  }
  SDL_RendererInfo info;
  // SDL's own software triangles drop the last texel row and column; ours are exact.
  b.soft = SDL_GetRendererInfo(b.renderer, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE);
  b.open = true;
  b.headless = false;
  b.w = w;
  b.h = h;
  SyncWindowSize();
  if (b.soft && !b.surface) {
    Close();
    return false;
  }
  detail::TextureRelease() = &ReleaseTexture;
  Renderer::Install();
  return true;
}

bool Display::OpenHeadless(int w, int h) {
  Close();
  Backend& b = B();
  if (w <= 0 || h <= 0 || w > kMaxSize || h > kMaxSize)
    Log::Warning("Display::OpenHeadless: size " + std::to_string(w) + "x" + std::to_string(h) + " clamped");
  // Each side is treated alone: a request for 0 x 9000 opens as 1280 x 8192.
  w = ClampSize(w, kDefaultWidth);
  h = ClampSize(h, kDefaultHeight);
  b.soft = true;
  if (!MakeSurface(w, h)) {
    Close();
    return false;
  }
  b.open = true;
  b.headless = true;
  detail::TextureRelease() = &ReleaseTexture;
  Renderer::Install();
  return true;
}

void Display::Close() {
  Backend& b = B();
  // The order matters: FreeHandle still needs `soft`, and SDL textures must go before the renderer
  // that made them, which goes before its window.
  DropTextures();
  if (b.target) SDL_DestroyTexture(b.target);
  if (b.renderer) SDL_DestroyRenderer(b.renderer);
  if (b.surface) SDL_FreeSurface(b.surface);
  if (b.window) SDL_DestroyWindow(b.window);
  if (b.ownsVideo) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  // Comes last, as it wipes the handles used above. It puts the size back to 1280 x 720, zeroes
  // the counters and drops a waiting screenshot without counting it as failed.
  b = Backend();
}

bool Display::isOpen() { return B().open; }
bool Display::headless() { return B().open && B().headless; }
int Display::width() { return B().w; }
int Display::height() { return B().h; }
uint32_t Display::windowId() { return B().window ? SDL_GetWindowID(B().window) : 0; }
bool Display::fullscreen() { return B().fullscreen; }
uint64_t Display::uploadCount() { return B().uploads; }
uint64_t Display::frameCount() { return B().frames; }

void Display::OnWindowResized(int w, int h) {
  Backend& b = B();
  if (!b.open) return;
  if (b.headless) {
    // The current size is the fallback, so a side of 0 keeps its old value instead of jumping to
    // the default.
    w = ClampSize(w, b.w);
    h = ClampSize(h, b.h);
    if (w == b.w && h == b.h) return;
    if (!MakeSurface(w, h)) Close();
    return;
  }
  SyncWindowSize();
}

void Display::ToggleFullscreen() {
  Backend& b = B();
  if (!b.window) return;
  bool on = !b.fullscreen;
  if (SDL_SetWindowFullscreen(b.window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
    Log::Warning(std::string("Display: full screen failed: ") + SDL_GetError());
    return;
  }
  b.fullscreen = on;
  SyncWindowSize();
}

// ---------------------------------------------------------------- screenshots

bool Display::RequestScreenshot(const std::string& png) {
  Backend& b = B();
  if (!b.open || png.empty()) {
    Log::Warning("Display::RequestScreenshot: no display open or no file name");
    return false;
  }
  // Holds one path: a second request before the end of the frame replaces the first.
  b.pendingShot = png;
  return true;
}

bool Display::screenshotPending() { return !B().pendingShot.empty(); }

int Display::failedScreenshots() { return B().failedShots; }

bool Display::SaveScreenshotNow(const std::string& png) {
  Backend& b = B();
  if (png.empty()) {
    Log::Error("Display::SaveScreenshotNow: no file name");
    return false;
  }
  // A folder is not made for a picture: a mistyped path is an error, not a new folder.
  std::error_code ec;
  // A bare file name has an empty parent path and skips the check. The error_code overload keeps a
  // failed lookup from throwing; it counts as no folder.
  if (std::string folder = std::filesystem::path(png).parent_path().string();
      !folder.empty() && !std::filesystem::is_directory(folder, ec)) {
    Log::Error("Display: cannot write the screenshot " + png + ": its folder does not exist");
    return false;
  }
  // A large frame needs a few hundred megabytes; running out is a failed screenshot, not a crash.
  try {
    std::vector<uint8_t> px;
    if (!ReadFrame(px)) {
      Log::Error("Display::SaveScreenshotNow: nothing to capture");
      return false;
    }
    // The screen is opaque whatever alpha the blending left behind.
    for (size_t i = 3; i < px.size(); i += 4) px[i] = 255;
    int len = 0;
    unsigned char* encoded = stbi_write_png_to_mem(px.data(), b.w * 4, b.w, b.h, 4, &len);
    if (!encoded) {
      Log::Error("Display: cannot encode the screenshot " + png + " (out of memory)");
      return false;
    }
    // Written by us rather than stb, which ignores write errors: a full disk must not pass as saved.
    std::string_view bytes(reinterpret_cast<const char*>(encoded), static_cast<size_t>(len));
    // `bytes` only views `encoded`, so the buffer is freed after the write, and before the result
    // is tested so that both outcomes free it.
    bool ok = File::WriteAllText(png, bytes);
    STBIW_FREE(encoded);
    if (!ok) {
      Log::Error("Display: cannot write the screenshot " + png);
      return false;
    }
  } catch (const std::bad_alloc&) {
    Log::Error("Display: out of memory saving the screenshot " + png);
    return false;
  }
  Log::Info("Screenshot saved: " + png);
  return true;
}

Color Display::ReadPixel(int x, int y) {
  Backend& b = B();
  if (!b.open || x < 0 || y < 0 || x >= b.w || y >= b.h) return Color::clear();
  // Frame rows run top-down while y counts up: with h = 720, y = 0 reads row 719 and y = 719 reads
  // row 0.
  int row = b.h - 1 - y;
  uint8_t p[4] = {0, 0, 0, 0};
  if (b.soft) {
    if (!b.surface) return Color::clear();
    std::memcpy(p, static_cast<const uint8_t*>(b.surface->pixels) + static_cast<size_t>(row) * b.surface->pitch + 4 * x, 4);
  } else {
    SDL_Texture* prev = SDL_GetRenderTarget(b.renderer);
    if (b.target) SDL_SetRenderTarget(b.renderer, b.target);
    SDL_Rect r{x, row, 1, 1};
    SDL_RenderReadPixels(b.renderer, &r, SDL_PIXELFORMAT_RGBA32, p, 4);
    SDL_SetRenderTarget(b.renderer, prev);
  }
  return Color::FromBytes(p[0], p[1], p[2], p[3]);
}

// ---------------------------------------------------------------- frames

namespace {

void SubmitSoft(const DrawList& list) {
  Backend& b = B();
  auto* px = static_cast<uint8_t*>(b.surface->pixels);
  // Uploads happen here, once per changed texture and frame; the list holds const pointers but the
  // upload bookkeeping is the back-end's own.
  b.frameCache.Render(list, px, b.w, b.h, b.surface->pitch, 0xff000000u,
                      [](const Texture* t) { return UploadSoft(const_cast<Texture*>(t)); });
}

void SubmitGpu(const DrawList& list) {
  Backend& b = B();
  if (b.target) SDL_SetRenderTarget(b.renderer, b.target);
  SDL_RenderSetClipRect(b.renderer, nullptr);
  SDL_SetRenderDrawBlendMode(b.renderer, SDL_BLENDMODE_NONE);
  SDL_SetRenderDrawColor(b.renderer, 0, 0, 0, 255);
  SDL_RenderClear(b.renderer);

  const auto& src = list.vertices();
  const float H = static_cast<float>(b.h);
  b.verts.resize(src.size());
  for (size_t i = 0; i < src.size(); ++i) {
    const Vertex2D& v = src[i];
    SDL_Vertex& d = b.verts[i];
    // Lists count y up from the bottom, SDL down from the top: with b.h = 720, a vertex at y = 100
    // goes to 620. The v coordinate is flipped below too, because UploadGpu stores the top row
    // first.
    d.position = {v.position.x, H - v.position.y};
    d.color = {ToByte(v.color.r), ToByte(v.color.g), ToByte(v.color.b), ToByte(v.color.a)};
    // The back-ends do not wrap texture coordinates; callers that tile split their geometry.
    d.tex_coord = {Clamp01(v.uv.x), Clamp01(1.0f - v.uv.y)};
  }

  // These mirror the clip SDL holds, starting from the reset above, so SDL is called only when the
  // clip changes.
  bool clipOn = false;
  RectInt clip;
  const auto& idx = list.indices();
  for (const DrawCommand& c : list.commands()) {
    if (c.indexCount <= 0) continue;
    if (c.clip) {
      if (c.clipRect.width <= 0 || c.clipRect.height <= 0) continue;
      if (!clipOn || clip != c.clipRect) {
        // SDL places a rectangle by its top edge: in a 720-high frame, y = 100 with height 50
        // becomes 720 - 150 = 570.
        SDL_Rect r{c.clipRect.x, b.h - (c.clipRect.y + c.clipRect.height), c.clipRect.width, c.clipRect.height};
        SDL_RenderSetClipRect(b.renderer, &r);
        clipOn = true;
        clip = c.clipRect;
      }
    } else if (clipOn) {
      SDL_RenderSetClipRect(b.renderer, nullptr);
      clipOn = false;
    }
    SDL_BlendMode mode = c.blend == BlendMode::Additive ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_BLEND;
    SDL_Texture* st = nullptr;
    if (c.texture) {
      st = UploadGpu(const_cast<Texture*>(c.texture));
      if (!st) continue;
      // Set for each command, because the same texture may be drawn with both blend modes in one
      // list.
      SDL_SetTextureBlendMode(st, mode);
    } else {
      SDL_SetRenderDrawBlendMode(b.renderer, mode);
    }
    // Indices count from the command's first vertex, so the vertex pointer is moved there to
    // match.
    if (SDL_RenderGeometry(b.renderer, st, &b.verts[c.firstVertex], c.vertexCount, &idx[c.firstIndex], c.indexCount) != 0)
      Log::LogOnce(LogLevel::Error, "Display.geometry", std::string("Display: drawing failed: ") + SDL_GetError());
  }
  if (clipOn) SDL_RenderSetClipRect(b.renderer, nullptr);
  SDL_RenderFlush(b.renderer);
}

}  // namespace

namespace detail {

bool DisplaySubmit(const DrawList& list) {
  Backend& b = B();
  if (!b.open) return false;
  // Comes before the surface check below, since a resize remakes the surface and that can fail.
  SyncWindowSize();
  if (b.soft) {
    if (!b.surface) return false;
    SubmitSoft(list);
  } else {
    if (!b.renderer) return false;
    SubmitGpu(list);
  }
  b.frameDrawn = true;
  ++b.frames;
  return true;
}

void DisplayEndFrame() {
  Backend& b = B();
  if (!b.open) return;
  // Done before the present, since SDL does not promise the back buffer's contents after it, and
  // without a `target` that buffer is all ReadFrame has.
  if (!b.pendingShot.empty()) {
    std::string path = std::move(b.pendingShot);
    // Emptied before saving, so a failed screenshot is counted once and not tried again next
    // frame.
    b.pendingShot.clear();
    if (!Display::SaveScreenshotNow(path)) ++b.failedShots;
  }
  if (!b.headless && b.renderer && b.frameDrawn) {
    if (b.soft && b.target && b.surface) SDL_UpdateTexture(b.target, nullptr, b.surface->pixels, b.surface->pitch);
    if (b.target) {
      SDL_SetRenderTarget(b.renderer, nullptr);
      SDL_RenderSetClipRect(b.renderer, nullptr);
      SDL_RenderCopy(b.renderer, b.target, nullptr, nullptr);
    }
    SDL_RenderPresent(b.renderer);
  }
  b.frameDrawn = false;
}

}  // namespace detail

}  // namespace eng
