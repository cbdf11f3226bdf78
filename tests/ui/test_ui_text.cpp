/*
 * Checks how tagged strings become styled runs, how UTF-8 is decoded, how text is measured and
 * when a Text component renders its texture. The parser, decoder and measuring tests call their
 * functions directly, with no canvas. The two UiTest cases build a canvas, call UI::Draw and then
 * read the texture or font size the draw left on the component, so a change must be followed by a
 * draw before its effect is checked.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/rich_text.h"
#include "tests/ui/ui_test_util.h"

using namespace eng;
using uitest::UiTest;

namespace {

// One expected run with its resolved style; bold defaults to false so that only the bold case has
// to state it.
struct RunWant {
  std::string text;
  Color color;
  float size;
  bool bold = false;
};

struct RichCase {
  const char* name;
  const char* input;
  std::vector<RunWant> runs;
};

TEST(UiRichText, ParsesNestedTagsAndShowsMalformedOnesLiterally) {
  RichStyle base;
  base.color = Color::white();
  base.size = 20;
  const Color w = Color::white(), red = Color(1, 0, 0, 1);
  // Literal text next to a rejected tag stays in one run, so "a</size>b" gives one run, not three.
  // In the crossed case </b> does not match the innermost open tag, colour, so it is kept as red
  // text; <b> is then never closed and stays literal too, without making anything bold. Alpha 80
  // in hex is 128, hence 128 / 255.
  const RichCase cases[] = {
      {"plain", "hello", {{"hello", w, 20}}},
      {"hex colour", "a<color=#FF0000>b</color>c", {{"a", w, 20}, {"b", red, 20}, {"c", w, 20}}},
      {"hex with alpha", "<color=#00FF0080>g</color>", {{"g", Color(0, 1, 0, 128 / 255.0f), 20}}},
      {"short hex", "<color=#F00>r</color>", {{"r", red, 20}}},
      {"named", "<color=green>g</color>", {{"g", Color::FromBytes(0, 128, 0), 20}}},
      {"quoted", "<color=\"yellow\">y</color>", {{"y", Color(1, 1, 0, 1), 20}}},
      {"nested colour and size",
       "<size=40>big <color=red>red <size=10>tiny</size></color> big</size>",
       {{"big ", w, 40}, {"red ", red, 40}, {"tiny", red, 10}, {" big", w, 40}}},
      {"bold", "<b>x</b>y", {{"x", w, 20, true}, {"y", w, 20}}},
      {"unclosed", "<color=red>no end", {{"<color=red>no end", w, 20}}},
      {"stray close", "a</size>b", {{"a</size>b", w, 20}}},
      {"bad colour", "<color=nope>x</color>", {{"<color=nope>x</color>", w, 20}}},
      {"bad size", "<size=abc>x</size>", {{"<size=abc>x</size>", w, 20}}},
      {"zero size", "<size=0>x</size>", {{"<size=0>x</size>", w, 20}}},
      {"unknown tag", "<blink>x</blink>", {{"<blink>x</blink>", w, 20}}},
      {"less-than sign", "1 < 2 > 0", {{"1 < 2 > 0", w, 20}}},
      {"crossed tags", "<b><color=red>x</b></color>",
       {{"<b>", w, 20}, {"x</b>", red, 20}}},
      {"unterminated bracket", "a <color=red", {{"a <color=red", w, 20}}},
  };
  for (const RichCase& c : cases) {
    auto runs = ParseRichText(c.input, base);
    // Must be an ASSERT: the loop below indexes c.runs by the size of runs and would read past its
    // end if the parser returned more.
    ASSERT_EQ(runs.size(), c.runs.size()) << c.name;
    for (size_t i = 0; i < runs.size(); ++i) {
      EXPECT_EQ(runs[i].text, c.runs[i].text) << c.name << " run " << i;
      EXPECT_EQ(runs[i].style.color, c.runs[i].color) << c.name << " run " << i;
      EXPECT_FLOAT_EQ(runs[i].style.size, c.runs[i].size) << c.name << " run " << i;
      EXPECT_EQ(runs[i].style.bold, c.runs[i].bold) << c.name << " run " << i;
    }
  }
  // Rich text off: everything literal.
  auto plain = ParseRichText("<b>x</b>", base, false);
  ASSERT_EQ(plain.size(), 1u);
  EXPECT_EQ(plain[0].text, "<b>x</b>");
  EXPECT_EQ(StripRichText("<color=red>▲</color> 5"), "▲ 5");
}

TEST(UiRichText, Utf8DecodingSurvivesBrokenBytes) {
  // Two CJK characters, a space and the triangle: 4 code points in 10 bytes.
  EXPECT_EQ(CountCodePoints("中国 ▲"), 4u);
  std::string broken = "a\xE4\xB8";  // a truncated three-byte sequence
  // Starts at the lead byte 0xE4, which promises two more bytes where only one is left. The
  // decoder must give U+FFFD and keep the index within the 3 bytes of the string.
  size_t i = 1;
  EXPECT_EQ(DecodeUtf8(broken, &i), 0xFFFDu);
  EXPECT_LE(i, broken.size());
}

TEST(UiTextLayout, WrapsFallsBackForCjkAndFitsBest) {
  TextMetrics one = Text::Measure("hello world again", 20, FontStyle::Normal, true, 0);
  // A zero width would also make the wrap limit below zero, which means no wrapping, so the later
  // checks would prove nothing.
  ASSERT_GT(one.width, 0) << "fonts missing?";
  EXPECT_EQ(one.lineCount, 1);
  TextMetrics wrapped = Text::Measure("hello world again", 20, FontStyle::Normal, true, one.width * 0.6f);
  EXPECT_GE(wrapped.lineCount, 2);
  EXPECT_LE(wrapped.width, one.width * 0.6f + 0.5f);
  EXPECT_NEAR(wrapped.height, one.height * wrapped.lineCount, 1.0f);
  // The newline at the end opens a third, empty line.
  EXPECT_EQ(Text::Measure("a\nb\n", 20, FontStyle::Normal, true, 0).lineCount, 3);
  // The CJK characters come from the fallback face: each takes about a full em.
  TextMetrics cjk = Text::Measure("中国日本", 20, FontStyle::Normal, true, 0);
  // Four full ems at size 20 would be 80; the bound accepts anything above 64.
  EXPECT_GT(cjk.width, 4 * 20 * 0.8f);
  // Size tags change the measured size; tags themselves take no room.
  EXPECT_NEAR(Text::Measure("<color=red>ab</color>", 20, FontStyle::Normal, true, 0).width,
              Text::Measure("ab", 20, FontStyle::Normal, true, 0).width, 0.5f);
  EXPECT_GT(Text::Measure("<size=40>ab</size>", 20, FontStyle::Normal, true, 0).width,
            Text::Measure("ab", 20, FontStyle::Normal, true, 0).width * 1.5f);
}

TEST_F(UiTest, TextRendersOncePerChangeAndBestFitShrinks) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Text* t = UiBuilder::MakeText(c->gameObject(), "T", UiRect::Centered({300, 80}), "Score ▲ 12", 40);
  EXPECT_FALSE(t->raycastTarget());
  DrawList list;
  UI::Draw(list);
  auto first = t->texture();
  ASSERT_TRUE(first);
  EXPECT_GT(first->width(), 10);
  // Alpha and position do not re-render; the string does.
  t->set_alpha(0.5f);
  t->rectTransform()->set_anchoredPosition({10, 10});
  list.Clear();
  UI::Draw(list);
  // An unchanged texture is the evidence that the second draw did not render the string again.
  EXPECT_EQ(t->texture(), first);
  t->set_text("Score ▲ 13");
  list.Clear();
  UI::Draw(list);
  EXPECT_NE(t->texture(), first);

  t->set_text("a long sentence that cannot possibly fit at the largest size in this small box");
  t->set_resizeTextForBestFit(true);
  t->SetBestFitRange(8, 60);
  list.Clear();
  UI::Draw(list);
  // The range allows up to 60, so a size under 40 shows that the box set the limit, not the range.
  EXPECT_LT(t->lastUsedFontSize(), 40);
  EXPECT_GE(t->lastUsedFontSize(), 8);
}

TEST_F(UiTest, TypingShowsCharactersWithoutCountingTags) {
  Canvas* c = UiBuilder::MakeCanvas("C");
  Text* t = UiBuilder::MakeText(c->gameObject(), "T", UiRect::Centered({600, 80}), "<color=red>ab</color>c\nd", 30);
  // Counts a, b, c and d; neither the tags nor the newline add to it.
  EXPECT_EQ(t->visibleCharacterCount(), 4);
  t->set_maxVisibleCharacters(0);
  DrawList list;
  UI::Draw(list);
  EXPECT_FALSE(t->texture());  // nothing typed yet: nothing drawn
  t->set_maxVisibleCharacters(2);
  UI::Draw(list);
  ASSERT_TRUE(t->texture());
}

}  // namespace
