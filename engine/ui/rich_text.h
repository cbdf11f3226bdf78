// Rich-text markup for interface text: <color=#RRGGBB[AA]>, <color=name>, <size=N>, <b> and <i>,
// nested. A tag shows literally unless it is well formed and properly closed, so stray angle
// brackets in translated strings never vanish.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace eng {

struct RichStyle {
  Color color = Color::white();
  float size = 14.0f;
  bool bold = false;
  bool italic = false;
  bool operator==(const RichStyle& o) const {
    return color == o.color && size == o.size && bold == o.bold && italic == o.italic;
  }
};

struct RichRun {
  std::string text;  // UTF-8
  RichStyle style;
};

// Splits text into runs of one style. With rich false the whole text is one literal run.
std::vector<RichRun> ParseRichText(std::string_view text, const RichStyle& base, bool rich = true);
// The text without its (valid) tags.
std::string StripRichText(std::string_view text);
// A rich-text colour value: "#RGB", "#RGBA", "#RRGGBB", "#RRGGBBAA" or an HTML colour name.
bool ParseRichColor(std::string_view value, Color* out);

// UTF-8 helpers: decode one code point at i (advancing i; invalid bytes give U+FFFD), count them.
char32_t DecodeUtf8(std::string_view s, size_t* i);
size_t CountCodePoints(std::string_view s);
void AppendUtf8(std::string& out, char32_t cp);

}  // namespace eng
