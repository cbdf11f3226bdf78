/*
 * Lays out styled text and draws it into a texture with SDL_ttf. ParseRichText gives runs, which
 * are cut into atoms (words, spaces, newlines) and those into segments of one font; DoLayout
 * gathers them into lines, for measuring and drawing alike. Layout works in pixels, and sizes are
 * divided by the canvas scale on the way out. Draw makes the texture again only when its key
 * changes. Fonts come from one shared cache, and segments hold bare pointers into it, so a layout
 * must not outlive the start of the next one.
 */
#include "engine/ui/text.h"

#include <SDL2/SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <tuple>

#include "engine/core/log.h"
#include "engine/ui/canvas.h"

namespace eng {

namespace {

// The order must match kFaceFiles, which is indexed by these values.
enum Face { kRegular, kBold, kItalic, kBoldItalic, kCjk, kFaceCount };
const char* const kFaceFiles[kFaceCount] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-Oblique.ttf",
    "/usr/share/fonts/truetype/dejavu/DejaVuSans-BoldOblique.ttf",
    "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc",
};
constexpr int kMaxPixelSize = 1000;
// Bounds the pixel buffer and texture that Draw makes; larger text is cut.
constexpr int kMaxTextureSide = 4096;
constexpr size_t kMaxOpenFonts = 96;

// Open fonts by (face, pixel size, synthetic style). Fonts stay open for the process; the cache is
// flushed when it grows past a bound (best fit tries many sizes), but only between layouts, since a
// layout holds the fonts of its segments.
class FontLibrary {
 public:
  static FontLibrary& Get() {
    static FontLibrary lib;
    return lib;
  }
  // Closed at exit, so the leak checker sees every font released.
  ~FontLibrary() { Flush(); }
  // The library keeps ownership, so callers must not close the font. Null comes back only when
  // SDL_ttf cannot start or the regular face cannot be opened either.
  TTF_Font* Font(int face, int px, int style = TTF_STYLE_NORMAL) {
    if (!Init()) return nullptr;
    px = std::clamp(px, 1, kMaxPixelSize);
    auto key = std::make_tuple(face, px, style);
    auto it = fonts_.find(key);
    if (it != fonts_.end()) return it->second;
    TTF_Font* f = TTF_OpenFont(kFaceFiles[face], px);
    if (!f) {
      Log::LogOnce(LogLevel::Error, std::string("ui.font.") + kFaceFiles[face],
                   std::string("Text: cannot open font ") + kFaceFiles[face] + ": " + TTF_GetError());
      if (face != kRegular) return Font(kRegular, px, style);
      return nullptr;
    }
    // The style is set on the font object itself, so it has to be part of the key, or a plain user
    // of the same face and size would get it too.
    if (style != TTF_STYLE_NORMAL) TTF_SetFontStyle(f, style);
    fonts_[key] = f;
    return f;
  }
  void TrimBetweenLayouts() {
    if (fonts_.size() >= kMaxOpenFonts) Flush();
  }

 private:
  bool Init() {
    if (ready_) return true;
    if (failed_) return false;
    // Skips starting SDL_ttf when it already runs. A failure is remembered, so it is neither
    // retried nor logged again.
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
      failed_ = true;
      Log::Error(std::string("Text: TTF_Init failed: ") + TTF_GetError());
      return false;
    }
    ready_ = true;
    return true;
  }
  // Every pointer handed out by Font is dead after this.
  void Flush() {
    for (auto& [k, f] : fonts_) TTF_CloseFont(f);
    fonts_.clear();
  }
  std::map<std::tuple<int, int, int>, TTF_Font*> fonts_;
  bool ready_ = false;
  bool failed_ = false;
};

// A character in these ranges becomes an atom by itself, so a line can wrap beside it without a
// space. Hangul syllables (from 0xAC00) and full-width forms (from 0xFF00) are included.
bool IsCjk(char32_t c) {
  return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
         (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}

// A stretch of text in one font and colour, the unit of one render call. Append sets x; chars
// counts code points, so Draw can limit how many are shown.
struct Seg {
  std::string text;
  TTF_Font* font = nullptr;
  Color color;
  float x = 0;  // from the line start, pixels
  float w = 0;
  int ascent = 0;
  int chars = 0;
};

// The unit of wrapping. It has several segments when its characters need different fonts, and w is
// their sum.
struct Atom {
  enum Kind { Word, Space, Newline } kind = Word;
  std::vector<Seg> segs;
  float w = 0;
};

struct Line {
  std::vector<Seg> segs;
  float width = 0;
  float height = 0;
  int ascent = 0;
};

// Sizes are in pixels. ChooseSize reads brokeWords to reject a size at which a word had to be
// split.
struct Layout {
  std::vector<Line> lines;
  float width = 0;
  float height = 0;
  bool brokeWords = false;
};

int FaceFor(FontStyle base, const RichStyle& st) {
  // Markup adds to the base style and cannot take away from it: <i> inside bold text gives bold
  // italic.
  bool bold = st.bold || base == FontStyle::Bold || base == FontStyle::BoldItalic;
  bool italic = st.italic || base == FontStyle::Italic || base == FontStyle::BoldItalic;
  return bold ? (italic ? kBoldItalic : kBold) : (italic ? kItalic : kRegular);
}

int PixelSize(float size, float scale) {
  float px = std::round(size * scale);
  // Checked before the cast, since converting NaN or infinity to int is undefined. A size of 13 at
  // scale 1.5 is 19.5 and rounds to 20.
  if (!std::isfinite(px)) return 1;
  return std::clamp(static_cast<int>(px), 1, kMaxPixelSize);
}

// Cuts a piece of one style into segments of one font: the main face, or the CJK face for
// characters the main face lacks.
std::vector<Seg> MakeSegs(std::string_view s, const RichStyle& st, FontStyle base, float scale) {
  std::vector<Seg> out;
  FontLibrary& lib = FontLibrary::Get();
  int px = PixelSize(st.size, scale);
  int face = FaceFor(base, st);
  TTF_Font* main = lib.Font(face, px);
  // Without any font the piece yields no segments, so it takes no room and is not drawn.
  if (!main) return out;
  TTF_Font* cjk = nullptr;
  for (size_t i = 0; i < s.size();) {
    size_t start = i;
    char32_t cp = DecodeUtf8(s, &i);
    TTF_Font* f = main;
    if (!TTF_GlyphIsProvided32(main, cp)) {
      // Opened on the first missing character only, so text the main face covers never loads this
      // font.
      if (!cjk) {
        // There is one CJK file for all styles, so bold and italic are synthesized by SDL_ttf.
        int style = (face == kBold || face == kBoldItalic) ? TTF_STYLE_BOLD : TTF_STYLE_NORMAL;
        if (face == kItalic || face == kBoldItalic) style |= TTF_STYLE_ITALIC;
        cjk = lib.Font(kCjk, px, style);
      }
      // When neither font has the character the main face keeps it.
      if (cjk && TTF_GlyphIsProvided32(cjk, cp)) f = cjk;
    }
    if (out.empty() || out.back().font != f) {
      Seg g;
      g.font = f;
      g.color = st.color;
      g.ascent = TTF_FontAscent(f);
      out.push_back(std::move(g));
    }
    out.back().text.append(s.substr(start, i - start));
    out.back().chars += 1;
  }
  for (Seg& g : out) {
    // Measures the whole segment, not character by character, so kerning counts. If measuring
    // fails the width stays 0.
    int w = 0, h = 0;
    if (TTF_SizeUTF8(g.font, g.text.c_str(), &w, &h) == 0) g.w = static_cast<float>(w);
  }
  return out;
}

std::vector<Atom> MakeAtoms(const std::vector<RichRun>& runs, FontStyle base, float scale) {
  std::vector<Atom> atoms;
  // Atoms do not cross runs, so a style change inside a word is also a place where a line may
  // wrap.
  for (const RichRun& r : runs) {
    std::string_view s = r.text;
    size_t i = 0;
    while (i < s.size()) {
      size_t start = i;
      char32_t cp = DecodeUtf8(s, &i);
      Atom a;
      if (cp == '\n') {
        a.kind = Atom::Newline;
        atoms.push_back(std::move(a));
        continue;
      }
      // Dropped, so "\r\n" makes one line break.
      if (cp == '\r') continue;
      if (cp == ' ' || cp == '\t') {
        a.kind = Atom::Space;
        while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
      } else if (!IsCjk(cp)) {
        while (i < s.size()) {
          // Looks ahead with a copy of the index, so the character that ends the word is left for
          // the next atom.
          size_t j = i;
          char32_t n = DecodeUtf8(s, &j);
          if (n == ' ' || n == '\t' || n == '\n' || n == '\r' || IsCjk(n)) break;
          i = j;
        }
      }
      std::string piece(s.substr(start, i - start));
      // Each tab becomes one space, which lets FinishLine and Draw test for ' ' alone.
      for (char& c : piece)
        if (c == '\t') c = ' ';
      a.segs = MakeSegs(piece, r.style, base, scale);
      for (const Seg& g : a.segs) a.w += g.w;
      atoms.push_back(std::move(a));
    }
  }
  return atoms;
}

// Closes the current line, adds it to the layout and empties it for reuse. The caller has to reset
// its own x.
void FinishLine(Layout& L, Line& line, TTF_Font* fallback, float lineSpacing) {
  // Trailing spaces take no room at a line end.
  while (!line.segs.empty() && line.segs.back().text.find_first_not_of(' ') == std::string::npos) {
    line.segs.pop_back();
  }
  line.width = line.segs.empty() ? 0.0f : line.segs.back().x + line.segs.back().w;
  int skip = 0, asc = 0;
  // The tallest font sets the line's height and the largest ascent its baseline, so mixed sizes
  // share a line without overlap.
  for (const Seg& g : line.segs) {
    skip = std::max(skip, TTF_FontLineSkip(g.font));
    asc = std::max(asc, g.ascent);
  }
  // A blank line has no segments to measure, so it takes its height from the base font.
  if (line.segs.empty() && fallback) {
    skip = TTF_FontLineSkip(fallback);
    asc = TTF_FontAscent(fallback);
  }
  line.height = skip * lineSpacing;
  line.ascent = asc;
  L.width = std::max(L.width, line.width);
  L.height += line.height;
  L.lines.push_back(std::move(line));
  line = Line{};
}

// Places segments from x on and moves x past them. They are copied, so the atoms stay as they
// were.
void Append(Line& line, float& x, const std::vector<Seg>& segs) {
  for (Seg g : segs) {
    g.x = x;
    x += g.w;
    line.segs.push_back(std::move(g));
  }
}

// Fills lines greedily. A wrap of 0 or less turns wrapping off, and then only newlines end a line.
Layout DoLayout(std::string_view text, const RichStyle& base, FontStyle fs, bool rich, float scale, float wrap,
                float lineSpacing) {
  Layout L;
  // Has to come before the first Font call here, since a flush later on would close fonts the new
  // segments point to.
  FontLibrary::Get().TrimBetweenLayouts();
  std::vector<RichRun> runs = ParseRichText(text, base, rich);
  std::vector<Atom> atoms = MakeAtoms(runs, fs, scale);
  TTF_Font* fallback = FontLibrary::Get().Font(FaceFor(fs, base), PixelSize(base.size, scale));
  Line line;
  float x = 0;
  bool wrappedStart = false;  // the current line began at a wrap, so leading spaces go
  for (const Atom& a : atoms) {
    if (a.kind == Atom::Newline) {
      FinishLine(L, line, fallback, lineSpacing);
      x = 0;
      wrappedStart = false;
      continue;
    }
    if (a.kind == Atom::Space) {
      // Spaces go only after a wrap; those that indent the text or follow a newline are kept.
      if (x == 0 && wrappedStart) continue;
      Append(line, x, a.segs);
      continue;
    }
    // With wrap 100, x 60 and a word of 50, 110 is too wide and a new line starts. The x > 0 test
    // avoids an empty line before a word too wide for any line, and the small margin absorbs
    // rounding in the sums.
    if (wrap > 0 && x > 0 && x + a.w > wrap + 0.01f) {
      FinishLine(L, line, fallback, lineSpacing);
      x = 0;
      wrappedStart = true;
    }
    if (wrap > 0 && a.w > wrap + 0.01f) {
      // A word longer than the line: break it between characters.
      L.brokeWords = true;
      for (const Seg& g : a.segs) {
        std::string_view s = g.text;
        for (size_t i = 0; i < s.size();) {
          size_t st = i;
          DecodeUtf8(s, &i);
          // Copies the segment to keep its font, colour and ascent, then narrows it to one
          // character.
          Seg c = g;
          c.text = std::string(s.substr(st, i - st));
          c.chars = 1;
          int w = 0, h = 0;
          TTF_SizeUTF8(c.font, c.text.c_str(), &w, &h);
          c.w = static_cast<float>(w);
          // A line takes at least one character even if that is wider than wrap, so a tiny width
          // gives no empty lines.
          if (x > 0 && x + c.w > wrap + 0.01f) {
            FinishLine(L, line, fallback, lineSpacing);
            x = 0;
            wrappedStart = true;
          }
          Append(line, x, {c});
        }
      }
      continue;
    }
    Append(line, x, a.segs);
  }
  // Runs even with nothing pending: empty text is one line high, and a trailing newline adds a
  // blank line.
  FinishLine(L, line, fallback, lineSpacing);
  return L;
}

// Composites a white-on-clear glyph surface, tinted, into the float pixels at (dx, dy) from the
// top-left (rows stored bottom-up).
void Blit(std::vector<Color>& px, int tw, int th, SDL_Surface* s, int dx, int dy, Color c, int maxWidth) {
  // Gives a known layout with alpha in the top byte, whatever format came in.
  SDL_Surface* conv = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
  if (!conv) return;
  SDL_LockSurface(conv);
  int w = std::min(conv->w, maxWidth);
  for (int y = 0; y < conv->h; ++y) {
    int ty = dy + y;
    // Rows and columns outside the buffer are skipped, which is how oversized text gets cut.
    if (ty < 0 || ty >= th) continue;
    // Steps by pitch in bytes, because a row may be padded beyond its pixels.
    const uint32_t* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(conv->pixels) + y * conv->pitch);
    for (int x = 0; x < w; ++x) {
      int tx = dx + x;
      if (tx < 0 || tx >= tw) continue;
      float a = ((row[x] >> 24) & 0xff) / 255.0f * c.a;
      if (a <= 0.0f) continue;
      // Row 0 from the top lands in the last stored row, th - 1.
      Color& d = px[static_cast<size_t>(th - 1 - ty) * tw + tx];
      // Ordinary "over" blending with colours not multiplied by alpha, hence the division by outA.
      // Alpha 0.5 over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
      float outA = a + d.a * (1.0f - a);
      if (outA <= 0.0f) continue;
      d.r = (c.r * a + d.r * d.a * (1.0f - a)) / outA;
      d.g = (c.g * a + d.g * d.a * (1.0f - a)) / outA;
      d.b = (c.b * a + d.b * d.a * (1.0f - a)) / outA;
      d.a = outA;
    }
  }
  SDL_UnlockSurface(conv);
  SDL_FreeSurface(conv);
}

// Counts code points, not bytes, so a character is never cut in half. A shorter text comes back
// whole.
std::string FirstCodePoints(std::string_view s, int n) {
  size_t i = 0;
  for (int k = 0; k < n && i < s.size(); ++k) DecodeUtf8(s, &i);
  return std::string(s.substr(0, i));
}

}  // namespace

// Holds everything the picture depends on; a new setting that changes the picture must be added
// here or Draw will show a stale one. Alpha is left out because it is applied when drawing, so a
// fade does not render the text again.
struct Text::Key {
  struct Params {
    int fontSize, bestMin, bestMax, maxVisible, rectW, rectH;
    FontStyle style;
    TextAnchor align;
    bool wrap, truncate, rich, bestFit;
    float lineSpacing, scale, r, g, b;
    bool operator==(const Params&) const = default;
  };
  std::string text;
  Params params;
};

Text::Text() {
  raycastTarget_ = false;
}
Text::~Text() = default;

void Text::set_text(std::string t) {
  // Compares before the move below, which takes the contents of t.
  Mark(t != text_);
  text_ = std::move(t);
}

void Text::set_fontSize(int s) {
  if (s < 1 || s > 500) {
    Log::Warning("Text: font size " + std::to_string(s) + " clamped to 1..500");
    s = std::clamp(s, 1, 500);
  }
  Mark(s != fontSize_);
  fontSize_ = s;
}

void Text::set_lineSpacing(float s) {
  if (!std::isfinite(s) || s <= 0) {
    Log::Error("Text: line spacing must be positive");
    // The previous spacing stays in force.
    return;
  }
  Mark(s != lineSpacing_);
  lineSpacing_ = s;
}

void Text::SetBestFitRange(int minSize, int maxSize) {
  minSize = std::clamp(minSize, 1, 500);
  maxSize = std::clamp(maxSize, 1, 500);
  // Swapped bounds are accepted, which keeps the search in ChooseSize from starting with an empty
  // range.
  if (minSize > maxSize) std::swap(minSize, maxSize);
  bestMin_ = minSize;
  bestMax_ = maxSize;
}

// Counts after markup is removed. Spaces count and line breaks do not, so "a b\n" gives 3.
int Text::visibleCharacterCount() const {
  size_t n = 0;
  for (const RichRun& r : ParseRichText(text_, RichStyle{}, rich_))
    for (size_t i = 0; i < r.text.size();) {
      char32_t c = DecodeUtf8(r.text, &i);
      if (c != '\n' && c != '\r') ++n;
    }
  return static_cast<int>(n);
}

TextMetrics Text::Measure(std::string_view text, int pixelSize, FontStyle style, bool rich, float wrapWidth,
                          float lineSpacing) {
  RichStyle base;
  base.size = static_cast<float>(std::max(1, pixelSize));
  // Lays out at scale 1, so the base size and wrap width are taken as pixels.
  Layout L = DoLayout(text, base, style, rich, 1.0f, wrapWidth, lineSpacing);
  return {L.width, L.height, static_cast<int>(L.lines.size()), L.brokeWords};
}

int Text::ChooseSize(float scale, Vector2 rectPx) {
  if (!bestFit_) return fontSize_;
  int lo = bestMin_, hi = bestMax_, best = bestMin_;
  // Binary search for the largest size that fits, on the assumption that smaller sizes fit as
  // well. For 10..40 it tries 25 first, then continues in 26..40 or 10..24. If nothing fits, the
  // minimum is used.
  while (lo <= hi) {
    int mid = (lo + hi) / 2;
    TextMetrics m = Measure(text_, PixelSize(static_cast<float>(mid), scale), fontStyle_, rich_,
                            wrap_ ? rectPx.x : 0.0f, lineSpacing_);
    // With wrapping on, the width is met by breaking lines, so only a split word counts as too
    // wide.
    bool fits = m.height <= rectPx.y + 0.5f && (wrap_ ? !m.brokeWords : m.width <= rectPx.x + 0.5f);
    if (fits) {
      best = mid;
      lo = mid + 1;
    } else {
      hi = mid - 1;
    }
  }
  return best;
}

TextMetrics Text::CachedMeasure(int slot, int px, float wrapPx) {
  // Layout passes ask every frame; measure again only when something that matters changed.
  MeasureKey& k = measureKey_[slot];
  // The text comes last, so the string comparison is skipped when a cheaper field already differs.
  if (!k.valid || k.px != px || k.wrapPx != wrapPx || k.style != fontStyle_ || k.rich != rich_ ||
      k.lineSpacing != lineSpacing_ || k.text != text_) {
    k.valid = true;
    k.px = px;
    k.wrapPx = wrapPx;
    k.style = fontStyle_;
    k.rich = rich_;
    k.lineSpacing = lineSpacing_;
    k.text = text_;
    measured_[slot] = Measure(text_, px, fontStyle_, rich_, wrapPx, lineSpacing_);
  }
  return measured_[slot];
}

float Text::preferredWidth() {
  // The floor keeps the division below valid at a scale of 0. A width of 100 pixels at scale 2 is
  // reported as 50 units.
  float k = std::max(1e-3f, UiScaleOf(gameObject()));
  return CachedMeasure(0, PixelSize(static_cast<float>(fontSize_), k), 0.0f).width / k;
}

float Text::preferredHeight() {
  float k = std::max(1e-3f, UiScaleOf(gameObject()));
  // Depends on the rect's present width, so that must be settled before this is asked.
  float wrapPx = wrap_ ? std::max(0.0f, rectTransform()->rect().width * k) : 0.0f;
  return CachedMeasure(1, PixelSize(static_cast<float>(fontSize_), k), wrapPx).height / k;
}

Vector2 Text::PreferredSize(float canvasScale) { return {preferredWidth(), preferredHeight()}; }

void Text::Draw(UiDrawContext& ctx) {
  if (!ctx.list) return;
  float k = std::max(1e-3f, ctx.canvasScale);
  Rect rect = rectTransform()->rect();
  // Rect size in pixels; the layout below stays in pixels until quad_ is set.
  Vector2 rectPx = rect.size() * k;
  const Key::Params params{fontSize_, bestMin_, bestMax_, maxVisible_,
                           static_cast<int>(std::lround(rectPx.x)), static_cast<int>(std::lround(rectPx.y)),
                           fontStyle_, alignment_, wrap_, truncate_, rich_, bestFit_, lineSpacing_, k,
                           color_.r, color_.g, color_.b};
  // Compared in place: the text is copied only when the picture has to be made again.
  if (!key_ || !(key_->params == params) || key_->text != text_) {
    // Stored before the work, so text that yields no picture is not laid out again each frame.
    key_ = std::make_unique<Key>(Key{text_, params});
    texture_.reset();
    usedSize_ = ChooseSize(k, rectPx);
    RichStyle base;
    // Opaque on purpose: the text's alpha is multiplied in when the quad is drawn.
    base.color = Color(color_.r, color_.g, color_.b, 1.0f);
    base.size = static_cast<float>(usedSize_);
    Layout L = DoLayout(text_, base, fontStyle_, rich_, k, wrap_ ? rectPx.x : 0.0f, lineSpacing_);
    if (truncate_) {
      float h = 0;
      size_t keep = 0;
      for (; keep < L.lines.size(); ++keep) {
        // The first line stays even if it is too tall. In a rect 40 high, lines of 18 give 36
        // after two, and the third would reach 54, so two are kept.
        if (keep > 0 && h + L.lines[keep].height > rectPx.y + 0.5f) break;
        h += L.lines[keep].height;
      }
      L.lines.resize(keep);
      L.height = h;
    }
    float fx = AnchorFractionX(alignment_), fd = AnchorFractionDown(alignment_);
    // Shares out the spare height: a fraction of 0.5 leaves half of it above the text. It turns
    // negative when the text is taller than the rect.
    float top = (rectPx.y - L.height) * fd;
    float minX = 1e30f, maxX = -1e30f;
    std::vector<float> offs;
    for (const Line& ln : L.lines) {
      // Whole pixels keep the glyphs from being blurred by filtering.
      float off = std::round((rectPx.x - ln.width) * fx);
      // Added for blank lines too, so that offs and L.lines share an index.
      offs.push_back(off);
      if (!ln.segs.empty()) {
        minX = std::min(minX, off);
        maxX = std::max(maxX, off + ln.width);
      }
    }
    top = std::round(top);
    if (maxX > minX && L.height > 0) {
      // A clear border of one pixel lets bilinear filtering fade the outermost glyph pixels
      // instead of cutting them.
      constexpr int kPad = 1;
      int tw = static_cast<int>(std::ceil(maxX - minX)) + 2 * kPad;
      int th = static_cast<int>(std::ceil(L.height)) + 2 * kPad;
      if (tw > kMaxTextureSide || th > kMaxTextureSide) {
        Log::LogOnce(LogLevel::Warning, "ui.text.big", "Text: text larger than 4096 px is cut");
        tw = std::min(tw, kMaxTextureSide);
        th = std::min(th, kMaxTextureSide);
      }
      std::vector<Color> px(static_cast<size_t>(tw) * th, Color::clear());
      // A negative limit means no limit. The whole text was laid out before this, so characters
      // shown one by one do not shift those already there.
      int remaining = maxVisible_ < 0 ? 1 << 30 : maxVisible_;
      float y = 0;
      bool drewAny = false;
      for (size_t li = 0; li < L.lines.size() && remaining > 0; ++li) {
        const Line& ln = L.lines[li];
        for (const Seg& g : ln.segs) {
          if (remaining <= 0) break;
          // With 5 characters left and segments of 3 and 4, the second draws its first 2.
          std::string s = g.chars > remaining ? FirstCodePoints(g.text, remaining) : g.text;
          remaining -= std::min(g.chars, remaining);
          // Blank segments need no rendering, but they have already been counted against the
          // limit.
          if (s.find_first_not_of(' ') == std::string::npos) continue;
          SDL_Surface* surf = TTF_RenderUTF8_Blended(g.font, s.c_str(), SDL_Color{255, 255, 255, 255});
          if (!surf) continue;
          int dx = static_cast<int>(std::lround(offs[li] - minX + g.x)) + kPad;
          // Lines up baselines: in a line of ascent 20, a segment of ascent 14 is drawn 6 pixels
          // lower.
          int dy = static_cast<int>(std::lround(y + (ln.ascent - g.ascent))) + kPad;
          Blit(px, tw, th, surf, dx, dy, g.color, surf->w);
          SDL_FreeSurface(surf);
          drewAny = true;
        }
        y += ln.height;
      }
      if (!drewAny) return;  // typing has not reached a visible character yet
      texture_ = Texture::Create(tw, th, FilterMode::Bilinear);
      texture_->name = "Text";
      texture_->SetPixels(px);
      texture_->Apply();
      float left = minX - kPad, topPx = top - kPad;
      // Converts to local units with y upward. topPx runs down from the rect's top edge, so at
      // scale 1 a height of 50, topPx 10 and th 20 put the quad's bottom 20 above rect.y.
      quad_ = {rect.x + left / k, rect.y + rect.height - (topPx + th) / k, tw / k, th / k};
    }
  }
  // Reached on each later frame while the key holds, and empty when the text gave no picture.
  if (!texture_) return;
  Color c = Color(1, 1, 1, color_.a) * tint_;
  c.a *= ctx.alpha;
  if (c.a <= 0.0f) return;
  const Matrix4x4& w = transform()->localToWorldMatrix();
  auto P = [&](float x, float y) {
    Vector3 p = w.MultiplyPoint({x, y, 0});
    return Vector2{p.x, p.y};
  };
  // The corners run from bottom left, in step with the uvs; v = 0 is the bottom because the pixels
  // are stored bottom-up.
  const Vector2 corners[4] = {P(quad_.x, quad_.y), P(quad_.x + quad_.width, quad_.y),
                              P(quad_.x + quad_.width, quad_.y + quad_.height), P(quad_.x, quad_.y + quad_.height)};
  const Vector2 uvs[4] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  ctx.list->AddQuad(texture_.get(), corners, c, uvs);
}

}  // namespace eng
