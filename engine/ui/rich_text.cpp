/*
 * Turns marked-up text into runs of one style each, and holds the colour and UTF-8 code that this
 * needs. Text is cut into literal and tag tokens, tags are paired with a stack, and paired tags
 * then push and pop styles while literals are emitted under the style on top. Tokens keep the raw
 * form of a tag, because one that finds no partner is emitted as plain text. No input is refused:
 * bad markup shows as it was typed.
 */
#include "engine/ui/rich_text.h"

#include <cctype>
#include <cstdlib>
#include <cmath>
#include <optional>

namespace eng {

// The caller must pass *i below s.size(), since the lead byte is read without a check. Each way
// out moves *i on by at least one, so a loop over broken bytes still ends.
char32_t DecodeUtf8(std::string_view s, size_t* i) {
  auto at = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  size_t p = *i;
  unsigned char c = at(p);
  // The top bits of the lead byte give the length: 0xC3 >> 5 is 6, so two bytes. A continuation
  // byte such as 0x80 fits no pattern and gives 0.
  int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
  if (len == 0 || p + len > s.size()) {
    *i = p + 1;
    return 0xFFFD;
  }
  char32_t cp = len == 1 ? c : len == 2 ? (c & 0x1F) : len == 3 ? (c & 0x0F) : (c & 0x07);
  for (int k = 1; k < len; ++k) {
    unsigned char b = at(p + k);
    // Only the lead byte is skipped on failure, so the byte that broke the sequence is decoded
    // afresh and may start a valid character.
    if ((b & 0xC0) != 0x80) {
      *i = p + 1;
      return 0xFFFD;
    }
    // Each continuation byte adds six bits: 0xC3 0xA9 gives (0x03 << 6) | 0x29 = 0xE9.
    cp = (cp << 6) | (b & 0x3F);
  }
  *i = p + len;
  return cp;
}

size_t CountCodePoints(std::string_view s) {
  size_t n = 0;
  for (size_t i = 0; i < s.size();) {
    DecodeUtf8(s, &i);
    ++n;
  }
  return n;
}

// The value's range picks the length and each continuation byte carries six bits, so U+00E9
// becomes 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xC0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xE0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  } else {
    out += static_cast<char>(0xF0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (cp & 0x3F));
  }
}

namespace {

// Red sits in the top byte and alpha in the lowest. Names must be lower case, because
// ParseRichColor lowers its input before comparing.
struct NamedColor {
  const char* name;
  uint32_t rgba;
};
// HTML colour names as markup writers expect them.
constexpr NamedColor kNames[] = {
    {"aqua", 0x00ffffff},      {"black", 0x000000ff},   {"blue", 0x0000ffff},   {"brown", 0xa52a2aff},
    {"cyan", 0x00ffffff},      {"darkblue", 0x0000a0ff}, {"fuchsia", 0xff00ffff}, {"green", 0x008000ff},
    {"grey", 0x808080ff},      {"gray", 0x808080ff},    {"lightblue", 0xadd8e6ff}, {"lime", 0x00ff00ff},
    {"magenta", 0xff00ffff},   {"maroon", 0x800000ff},  {"navy", 0x000080ff},   {"olive", 0x808000ff},
    {"orange", 0xffa500ff},    {"purple", 0x800080ff},  {"red", 0xff0000ff},    {"silver", 0xc0c0c0ff},
    {"teal", 0x008080ff},      {"white", 0xffffffff},   {"yellow", 0xffff00ff},
};

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string Lower(std::string_view s) {
  std::string o(s);
  // The cast to unsigned char matters: tolower is undefined for the negative values a plain char
  // can hold.
  for (char& c : o) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return o;
}

// Takes off one matching pair of quotes. A lone or mismatched quote stays and makes the value fail
// to parse.
std::string_view Unquote(std::string_view v) {
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front())
    return v.substr(1, v.size() - 2);
  return v;
}

enum class TagKind { Color, Size, Bold, Italic };

// The tokenizer fills everything but matched, which Match sets later. The colour and size have
// meaning only in an opening tag of that kind.
struct Token {
  bool isTag = false;
  bool close = false;
  bool matched = false;
  TagKind kind = TagKind::Bold;
  Color color;
  float size = 0;
  std::string text;  // literal text, or the tag's raw form
};

// Parses the inside of <...>; false when it is not a tag we know in a valid form.
bool ParseTag(std::string_view body, Token* t) {
  // On failure t may already be partly filled, so the caller must drop it, as Tokenize does.
  if (body.empty()) return false;
  t->close = body.front() == '/';
  if (t->close) body.remove_prefix(1);
  size_t eq = body.find('=');
  // Without '=' eq is npos, and substr(0, eq) takes the whole body as the name.
  std::string name = Lower(body.substr(0, eq));
  std::string_view value = eq == std::string_view::npos ? std::string_view{} : Unquote(body.substr(eq + 1));
  bool hasValue = eq != std::string_view::npos;
  if (name == "b" || name == "i") {
    if (hasValue) return false;
    t->kind = name == "b" ? TagKind::Bold : TagKind::Italic;
    return true;
  }
  if (name == "color" || name == "size") {
    t->kind = name == "color" ? TagKind::Color : TagKind::Size;
    // A closing tag may not carry a value, so </size=3> is not a tag.
    if (t->close) return !hasValue;
    if (!hasValue) return false;
    if (t->kind == TagKind::Color) return ParseRichColor(value, &t->color);
    // strtod needs a terminated string, which a view does not promise.
    std::string v(value);
    if (v.empty()) return false;
    char* end = nullptr;
    double d = std::strtod(v.c_str(), &end);
    // The number must use up the whole value, so "12px" fails, as do zero and anything above 1000.
    if (end != v.c_str() + v.size() || !std::isfinite(d) || d <= 0 || d > 1000) return false;
    t->size = static_cast<float>(d);
    return true;
  }
  return false;
}

std::vector<Token> Tokenize(std::string_view s) {
  std::vector<Token> out;
  auto literal = [&](std::string_view lit) {
    // Joins neighbouring literals, so a stray '<' does not split the text around it.
    if (!out.empty() && !out.back().isTag) {
      out.back().text += lit;
    } else {
      Token t;
      t.text = std::string(lit);
      out.push_back(std::move(t));
    }
  };
  size_t i = 0;
  while (i < s.size()) {
    size_t lt = s.find('<', i);
    if (lt == std::string_view::npos) {
      literal(s.substr(i));
      break;
    }
    if (lt > i) literal(s.substr(i, lt - i));
    size_t gt = s.find('>', lt + 1);
    size_t nextLt = s.find('<', lt + 1);
    Token t;
    // Another '<' before the next '>' means this one opens no tag. In "a < b <i>" the first is
    // kept as text and the scan resumes right after it.
    if (gt != std::string_view::npos && (nextLt == std::string_view::npos || gt < nextLt) &&
        ParseTag(s.substr(lt + 1, gt - lt - 1), &t)) {
      t.isTag = true;
      t.text = std::string(s.substr(lt, gt - lt + 1));
      out.push_back(std::move(t));
      i = gt + 1;
    } else {
      literal("<");
      i = lt + 1;
    }
  }
  return out;
}

// Pairs opening and closing tags; whatever stays unpaired becomes literal text.
void Match(std::vector<Token>& tokens) {
  // Holds the indices of openers still waiting. Only the innermost can pair: in <b><i>x</b> the
  // closer meets <i> on top, so nothing pairs and all three tags stay text.
  std::vector<size_t> stack;
  for (size_t i = 0; i < tokens.size(); ++i) {
    Token& t = tokens[i];
    if (!t.isTag) continue;
    if (!t.close) {
      stack.push_back(i);
    } else if (!stack.empty() && tokens[stack.back()].kind == t.kind) {
      tokens[stack.back()].matched = true;
      t.matched = true;
      stack.pop_back();
    }
  }
}

}  // namespace

// Writes *out only on success. Names match in any case; hex digits are checked before use, so
// HexDigit cannot return -1 below.
bool ParseRichColor(std::string_view value, Color* out) {
  if (value.empty()) return false;
  if (value.front() == '#') {
    std::string_view h = value.substr(1);
    if (h.size() != 3 && h.size() != 4 && h.size() != 6 && h.size() != 8) return false;
    for (char c : h)
      if (HexDigit(c) < 0) return false;
    // Alpha starts at 1 and stays so for the forms without an alpha digit.
    float ch[4] = {1, 1, 1, 1};
    if (h.size() <= 4) {
      // Multiplying by 17 doubles the digit: 'f' gives 255 and '8' gives 136, which is 0x88.
      for (size_t k = 0; k < h.size(); ++k) ch[k] = HexDigit(h[k]) * 17 / 255.0f;
    } else {
      for (size_t k = 0; k < h.size() / 2; ++k) ch[k] = (HexDigit(h[2 * k]) * 16 + HexDigit(h[2 * k + 1])) / 255.0f;
    }
    *out = {ch[0], ch[1], ch[2], ch[3]};
    return true;
  }
  std::string n = Lower(value);
  for (const auto& c : kNames)
    if (n == c.name) {
      *out = Color::FromBytes((c.rgba >> 24) & 0xff, (c.rgba >> 16) & 0xff, (c.rgba >> 8) & 0xff, c.rgba & 0xff);
      return true;
    }
  return false;
}

std::vector<RichRun> ParseRichText(std::string_view text, const RichStyle& base, bool rich) {
  std::vector<RichRun> runs;
  auto emit = [&](const std::string& s, const RichStyle& st) {
    if (s.empty()) return;
    // Joins text whose style equals the last run's, so "a<b></b>b" comes out as one run.
    if (!runs.empty() && runs.back().style == st)
      runs.back().text += s;
    else
      runs.push_back({s, st});
  };
  if (!rich) {
    emit(std::string(text), base);
    return runs;
  }
  std::vector<Token> tokens = Tokenize(text);
  Match(tokens);
  // The base style lies at the bottom and is never popped. Match pairs tags strictly nested, so
  // each paired closer pops the style its own opener pushed.
  std::vector<RichStyle> styles{base};
  for (const Token& t : tokens) {
    if (!t.isTag || !t.matched) {
      emit(t.text, styles.back());
      continue;
    }
    if (t.close) {
      if (styles.size() > 1) styles.pop_back();
      continue;
    }
    // Starts from the enclosing style and changes one field, so nested tags add up: <b><i> is both
    // bold and italic.
    RichStyle s = styles.back();
    switch (t.kind) {
      case TagKind::Color: s.color = t.color; break;
      case TagKind::Size: s.size = t.size; break;
      case TagKind::Bold: s.bold = true; break;
      case TagKind::Italic: s.italic = true; break;
    }
    styles.push_back(s);
  }
  return runs;
}

// Uses the same parser as drawing, so unpaired tags stay in the result. The base style has no
// effect, as only the text is joined.
std::string StripRichText(std::string_view text) {
  std::string out;
  for (const auto& r : ParseRichText(text, RichStyle{})) out += r.text;
  return out;
}

}  // namespace eng
