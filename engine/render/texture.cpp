/*
 * Holds pixels as one row-by-row array and bounds-checks the coordinate and block accesses to it.
 * Writes that get past their checks end in MarkDirty, which sets the dirty flag and takes a fresh
 * number from a counter shared by all textures. A back-end can compare that number with the one it
 * last uploaded. On destruction, a texture that has a back-end handle is passed to the registered
 * release hook.
 */
#include "engine/render/texture.h"

#include <atomic>
#include <cstdint>

#include "engine/core/log.h"
#include "engine/render/texture_backend.h"

namespace eng {

namespace {
constexpr int kMaxSize = 8192;

int ClampSize(int v, const char* what) {
  if (v < 1 || v > kMaxSize) {
    Log::Warning(std::string("Texture::Create: ") + what + " " + std::to_string(v) + " clamped to 1.." +
                 std::to_string(kMaxSize));
    return v < 1 ? 1 : kMaxSize;
  }
  return v;
}

// A block rectangle is usable when its sides are not negative and its area fits the biggest texture;
// anything else would be an allocation bomb or an overflow.
bool ValidBlock(RectInt r, const char* op) {
  // Widening to 64 bits before multiplying matters: 65536 x 65536 would wrap in 32 bits. Only the
  // area is capped, so 16384 x 4096 passes, and so does an empty block.
  if (r.width < 0 || r.height < 0 ||
      static_cast<int64_t>(r.width) * static_cast<int64_t>(r.height) >
          static_cast<int64_t>(kMaxSize) * kMaxSize) {
    Log::Error(std::string("Texture::") + op + ": bad block " + std::to_string(r.width) + "x" +
               std::to_string(r.height));
    return false;
  }
  return true;
}
}  // namespace

namespace detail {
// Returned by reference so a back-end can assign its function; null until then, and the destructor
// skips a null hook.
TextureReleaseHook& TextureRelease() {
  static TextureReleaseHook hook = nullptr;
  return hook;
}
}  // namespace detail

std::shared_ptr<Texture> Texture::Create(int w, int h, FilterMode filter) {
  w = ClampSize(w, "width");
  h = ClampSize(h, "height");
  // The constructor is private, so std::make_shared could not call it.
  return std::shared_ptr<Texture>(new Texture(w, h, filter));
}

uint64_t Texture::NextRevision() {
  static std::atomic<uint64_t> next{1};
  // Starts at 1 while uploadedRevision starts at 0, so a new texture never looks uploaded. Relaxed
  // order is enough because only uniqueness matters.
  return next.fetch_add(1, std::memory_order_relaxed);
}

Texture::Texture(int w, int h, FilterMode f)
    : width_(w), height_(h), filter_(f), pixels_(static_cast<size_t>(w) * static_cast<size_t>(h), Color::clear()) {}

Texture::~Texture() {
  if (backendHandle)
    if (auto hook = detail::TextureRelease()) hook(this);
}

Color Texture::GetPixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return Color::clear();
  // With a width of 4, pixel (1, 2) is index 2 * 4 + 1 = 9.
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

void Texture::SetPixel(int x, int y, Color c) {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  pixels_[static_cast<size_t>(y) * width_ + x] = c;
  MarkDirty();
}

std::vector<Color> Texture::GetPixels(RectInt r) const {
  if (!ValidBlock(r, "GetPixels")) return {};
  // Cells outside the texture keep this clear fill. With r.x = -1, column 0 stays clear and column
  // 1 reads x = 0.
  std::vector<Color> out(static_cast<size_t>(r.width) * r.height, Color::clear());
  for (int j = 0; j < r.height; ++j) {
    int y = r.y + j;
    if (y < 0 || y >= height_) continue;
    for (int i = 0; i < r.width; ++i) {
      int x = r.x + i;
      if (x < 0 || x >= width_) continue;
      out[static_cast<size_t>(j) * r.width + i] = pixels_[static_cast<size_t>(y) * width_ + x];
    }
  }
  return out;
}

void Texture::SetPixels(RectInt r, const std::vector<Color>& colors) {
  if (!ValidBlock(r, "SetPixels")) return;
  size_t need = static_cast<size_t>(r.width) * r.height;
  // Surplus colours are accepted and ignored here; the whole-texture overload demands an exact
  // count.
  if (colors.size() < need) {
    Log::Error("Texture::SetPixels: " + std::to_string(colors.size()) + " colours for a block of " +
               std::to_string(need));
    return;
  }
  for (int j = 0; j < r.height; ++j) {
    int y = r.y + j;
    if (y < 0 || y >= height_) continue;
    for (int i = 0; i < r.width; ++i) {
      int x = r.x + i;
      if (x < 0 || x >= width_) continue;
      pixels_[static_cast<size_t>(y) * width_ + x] = colors[static_cast<size_t>(j) * r.width + i];
    }
  }
  MarkDirty();
}

void Texture::SetPixels(const std::vector<Color>& colors) {
  if (colors.size() != pixels_.size()) {
    Log::Error("Texture::SetPixels: " + std::to_string(colors.size()) + " colours for a texture of " +
               std::to_string(pixels_.size()));
    return;
  }
  pixels_ = colors;
  MarkDirty();
}

void Texture::Fill(Color c) {
  for (Color& p : pixels_) p = c;
  MarkDirty();
}

std::shared_ptr<Texture> Texture::Copy() const {
  // The copy gets its own revision, starts dirty and has no back-end handle, so it shares no
  // upload state with the source.
  auto t = std::shared_ptr<Texture>(new Texture(width_, height_, filter_));
  t->pixels_ = pixels_;
  t->name = name;
  return t;
}

}  // namespace eng
