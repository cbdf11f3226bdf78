// Interface text: a string (optionally rich text), size, colour, 3x3 alignment, wrapping and best
// fit. Laid out and rendered through the font library into one texture at the final pixel size
// (canvas scale x font size), kept until something that changes the pixels changes. Colour alpha
// and tints only change the vertex colour, so fades do not re-render.
#pragma once

#include <memory>
#include <string>

#include "engine/render/texture.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rich_text.h"
#include "engine/ui/ui_types.h"

namespace eng {

enum class FontStyle { Normal, Bold, Italic, BoldItalic };

// Measured block of laid-out text, in pixels.
struct TextMetrics {
  float width = 0;
  float height = 0;
  int lineCount = 0;
  bool brokeWords = false;  // a word wider than the line had to be split
};

class Text : public Graphic {
 public:
  Text();
  ~Text() override;
  std::string TypeName() const override { return "Text"; }

  const std::string& text() const { return text_; }
  void set_text(std::string t);
  int fontSize() const { return fontSize_; }
  // 1..500; anything else is clamped (logged).
  void set_fontSize(int s);
  FontStyle fontStyle() const { return fontStyle_; }
  void set_fontStyle(FontStyle s) { Mark(fontStyle_ != s); fontStyle_ = s; }
  TextAnchor alignment() const { return alignment_; }
  void set_alignment(TextAnchor a) { alignment_ = a; }
  // Wrap at the rect's width (default), or let lines run over it.
  bool wrap() const { return wrap_; }
  void set_wrap(bool w) { Mark(wrap_ != w); wrap_ = w; }
  // Drop lines that do not fit the rect's height (default off: they run over it).
  bool truncateVertical() const { return truncate_; }
  void set_truncateVertical(bool t) { truncate_ = t; }
  bool supportRichText() const { return rich_; }
  void set_supportRichText(bool r) { Mark(rich_ != r); rich_ = r; }
  float lineSpacing() const { return lineSpacing_; }
  void set_lineSpacing(float s);
  // Best fit: the largest size in [min, max] whose text fits the rect.
  bool resizeTextForBestFit() const { return bestFit_; }
  void set_resizeTextForBestFit(bool b) { bestFit_ = b; }
  int resizeTextMinSize() const { return bestMin_; }
  int resizeTextMaxSize() const { return bestMax_; }
  void SetBestFitRange(int minSize, int maxSize);
  // Size used for the last layout (best fit result, or fontSize).
  int lastUsedFontSize() const { return usedSize_; }

  // Typing effect: show only the first n visible characters (tags never count); -1 shows all.
  int maxVisibleCharacters() const { return maxVisible_; }
  void set_maxVisibleCharacters(int n) { maxVisible_ = n < 0 ? -1 : n; }
  // Visible characters of the current text (tags excluded).
  int visibleCharacterCount() const;

  // Unwrapped width and the height wrapped at the current width, in canvas units.
  float preferredWidth();
  float preferredHeight();
  Vector2 PreferredSize(float canvasScale) override;

  void Draw(UiDrawContext& ctx) override;
  // The texture of the last render (tests and tools); may be null.
  const std::shared_ptr<Texture>& texture() const { return texture_; }

  // Lays out text at pixel size, wrapping at wrapWidth (<= 0: no wrapping). Usable without an object.
  static TextMetrics Measure(std::string_view text, int pixelSize, FontStyle style, bool rich, float wrapWidth,
                             float lineSpacing = 1.0f);

 protected:
  void OnColorChanged() override {}

 private:
  // What a layout reads of a text changed: its preferred size may be another.
  static void Mark(bool changed) {
    if (changed) interface_epoch::Bump();
  }
  struct Key;
  int ChooseSize(float scale, Vector2 rectPx);
  TextMetrics CachedMeasure(int slot, int px, float wrapPx);
  // What each measure slot was worked out for; compared in place, so a steady frame allocates nothing.
  struct MeasureKey {
    bool valid = false;
    int px = 0;
    float wrapPx = 0;
    FontStyle style = FontStyle::Normal;
    bool rich = false;
    float lineSpacing = 0;
    std::string text;
  };
  MeasureKey measureKey_[2];
  TextMetrics measured_[2];
  std::string text_;
  int fontSize_ = 14;
  FontStyle fontStyle_ = FontStyle::Normal;
  TextAnchor alignment_ = TextAnchor::UpperLeft;
  bool wrap_ = true;
  bool truncate_ = false;
  bool rich_ = true;
  float lineSpacing_ = 1.0f;
  bool bestFit_ = false;
  int bestMin_ = 10;
  int bestMax_ = 40;
  int usedSize_ = 14;
  int maxVisible_ = -1;
  std::shared_ptr<Texture> texture_;
  std::unique_ptr<Key> key_;
  Rect quad_;  // local rect the texture covers
};

}  // namespace eng
