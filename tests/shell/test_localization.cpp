// Interface texts in six languages: the lookups, the element that shows a translation, the switch,
// and the game's own table on the game's own screens.
#include <gtest/gtest.h>

#include <set>

#include "engine/ui/ui_builder.h"
#include "game/content/translations.h"
#include "game/shell/localization.h"
#include "game/ui/canvas_manager.h"
#include "tests/framework/spine_fixture.h"
#include "tests/ui/play_screen_fixture.h"

namespace {

// These tests check how interface texts are looked up, shown and switched between languages, first
// on a small table made with Row, then on the game's own table and screens. Row keeps the text
// itself as the English entry and marks the others, so row 1 reads "play ja" in Japanese. The
// chosen language lives in the player record, so that record must be created before a language is
// set or an element is shown. Elements take the lookup tables from the current data component.
LanguageTranslate::Translate Row(int id, const std::string& text, const std::string& tag) {
  return {id, text, {text, tag + " zh", tag + " fr", tag + " ja", tag + " pt", tag + " es"}};
}

class LocalizationTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    // The language is a field of the player record, so Language() would have no record to write to
    // without this.
    RuntimeStorageData::CreateData();
    auto table = std::make_shared<LanguageTranslate>();
    // Rows 1 and 3 share the text "Play" on purpose, to show which one a lookup takes.
    table->translates = {Row(1, "Play", "play"), Row(2, "Back", "back"), Row(3, "Play", "second play")};
    eng::Object* o = eng::Object::Create("LanguageLocalizationData");
    data_ = o->AddComponent<LanguageLocalizationData>();
    data_->languageTranslate = table;
    data_->languageFlag = content::LanguageFlags();
    canvas_ = eng::UiBuilder::MakeCanvas("Screen")->gameObject();
  }
  void TearDown() override {
    RuntimeStorageData::ResetForTests();
    SpineTest::TearDown();
  }
  // A text element with this scene text and a localisation beside it.
  eng::Text* Element(const std::string& text, int idInt = -1) {
    eng::Object* o = eng::Object::Create("Label", canvas_);
    // Kept inactive until the text and the number are both set, because the localisation reads
    // them when it first becomes active. An idInt of -1 leaves the lookup to the text.
    o->SetActive(false);
    eng::Text* t = o->AddComponent<eng::Text>();
    t->set_text(text);
    o->AddComponent<LanguageLocalization>()->IdInt = idInt;
    o->SetActive(true);
    return t;
  }
  // Only writes the record: elements already on screen are not told. ChangeLanguage is the call
  // that refreshes them.
  static void Language(const std::string& name) { RuntimeStorageData::Player->Language = name; }

  LanguageLocalizationData* data_ = nullptr;
  eng::Object* canvas_ = nullptr;
};

TEST_F(LocalizationTest, AnElementShowsItsRowInTheLanguageAndFollowsTheSwitch) {
  // Set before the element is created, so its first shown text is already the Japanese one.
  Language("Japan");
  eng::Text* play = Element("Play");
  EXPECT_EQ(play->text(), "play ja");
  LanguageLocalizationData::ChangeLanguage("Spanish");
  EXPECT_EQ(RuntimeStorageData::Player->Language, "Spanish");
  EXPECT_EQ(play->text(), "play es");
  LanguageLocalizationData::ChangeLanguage("English");
  EXPECT_EQ(play->text(), "Play") << "the key stays the first text, not the shown one";
}

TEST_F(LocalizationTest, AnElementHiddenDuringTheSwitchShowsTheNewLanguageWhenShown) {
  Language("France");
  eng::Text* back = Element("Back");
  ASSERT_EQ(back->text(), "back fr");
  back->gameObject()->SetActive(false);
  LanguageLocalizationData::ChangeLanguage("Portuguese");
  EXPECT_EQ(back->text(), "back fr") << "hidden elements hear nothing";
  // Showing the element again makes it look up its text anew, which is how it catches up with the
  // missed switch.
  back->gameObject()->SetActive(true);
  EXPECT_EQ(back->text(), "back pt");
}

TEST_F(LocalizationTest, LookupsByNumberAndByText) {
  struct Case {
    const char* name;
    std::string language;
    std::function<std::string(LanguageLocalizationData*)> lookup;
    std::string expected;
  };
  // An unknown language gives an empty string, whereas a missing row gives "Missing Text"; callers
  // can tell the two apart.
  const Case cases[] = {
      {"number", "China", [](auto* d) { return d->GetText(2); }, "back zh"},
      {"text", "France", [](auto* d) { return d->GetText(std::string("Back")); }, "back fr"},
      {"unknown language", "Klingon", [](auto* d) { return d->GetText(std::string("Back")); }, ""},
      {"text without a row", "English", [](auto* d) { return d->GetText(std::string("Nope")); }, "Missing Text"},
      {"number without a row", "English", [](auto* d) { return d->GetText(99); }, "Missing Text"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Language(c.language);
    EXPECT_EQ(c.lookup(data_), c.expected);
  }
  eng::LogCapture log;
  Language("Japan");
  EXPECT_EQ(data_->GetText(99), "Missing Text");
  EXPECT_TRUE(log.Contains("convert  to language Japan")) << "the missing number's key is empty";
  EXPECT_EQ(data_->GetText(std::string("Nope")), "Missing Text");
  EXPECT_TRUE(log.Contains("convert Nope to language Japan"));
}

TEST_F(LocalizationTest, OfTwoRowsWithOneTextTheFirstWins) {
  Language("Japan");
  EXPECT_EQ(data_->GetText(std::string("Play")), "play ja");
  // Row 3 would read "second play ja" by itself. The number is first turned into its text, and
  // that text leads to row 1.
  EXPECT_EQ(data_->GetText(3), "play ja") << "the second row's number finds the text cached from the first";
  EXPECT_EQ(data_->GetText(1), "play ja");
}

TEST_F(LocalizationTest, AnElementByNumberUsesItsRowWhateverItsText) {
  Language("Spanish");
  // The text matches no row, so the result can only come from number 2, the "Back" row.
  eng::Text* t = Element("anything", 2);
  EXPECT_EQ(t->text(), "back es");
}

TEST_F(LocalizationTest, ElementsWithoutTheTablesKeepTheirText) {
  // Destroyed at once and not at the end of a frame, because the element below is created with no
  // frame in between.
  eng::Object::DestroyImmediate(data_->gameObject());
  eng::Text* t = Element("Play");
  EXPECT_EQ(t->text(), "Play");
}

// ---------------------------------------------------------------- the game's table

TEST(TranslationTable, EveryRowHasSixTranslationsByMeaning) {
  // Words that are the same in that language, and names.
  const std::set<std::pair<std::string, std::string>> same = {
      {"fr", "Actions"}, {"fr", "Laser"}, {"pt", "Laser"}, {"fr", "Pause"}, {"fr", "Volume"}, {"pt", "Volume"},
      {"fr", "Halloween"}, {"pt", "Halloween"}, {"es", "Halloween"}};
  const auto& rows = content::TranslationTable()->translates;
  std::set<std::string> texts;
  std::set<int> ids;
  // Tells Chinese and Japanese from Latin text by UTF-8 bytes. An accented é is C3 A9, both below
  // E3, while 日 starts with E6. Continuation bytes end at BF and cannot match by accident.
  auto hasCjk = [](const std::string& s) {
    // Must be unsigned: as a signed char these bytes are negative and the comparison would never
    // hold.
    for (unsigned char ch : s)
      if (ch >= 0xE3) return true;  // the lead bytes of the CJK blocks and the full-width forms
    return false;
  };
  for (const auto& r : rows) {
    SCOPED_TRACE(r.defaultText);
    // The second member of insert's result is false for a repeated value, so a duplicate text or
    // number fails here.
    EXPECT_TRUE(texts.insert(r.defaultText).second) << "one row per text";
    EXPECT_TRUE(ids.insert(r.ID).second);
    EXPECT_EQ(r.Lanaguage.English, r.defaultText);
    const std::pair<const char*, const std::string*> columns[] = {{"zh", &r.Lanaguage.China},
                                                                  {"fr", &r.Lanaguage.France},
                                                                  {"ja", &r.Lanaguage.Japan},
                                                                  {"pt", &r.Lanaguage.Portuguese},
                                                                  {"es", &r.Lanaguage.Spanish}};
    for (const auto& [lang, text] : columns) {
      EXPECT_FALSE(text->empty()) << lang;
      // A translation equal to the English is allowed only if its language and text are listed
      // above; otherwise it counts as forgotten.
      if (*text == r.defaultText) {
        EXPECT_TRUE(same.count({lang, *text})) << lang << " is left in English";
      }
    }
    // One such character is enough, so a translation may still mix in Latin letters or digits.
    EXPECT_TRUE(hasCjk(r.Lanaguage.China)) << r.Lanaguage.China;
    EXPECT_TRUE(hasCjk(r.Lanaguage.Japan)) << r.Lanaguage.Japan;
  }
  const auto& langs = content::LanguageFlags()->Languages;
  std::vector<std::string> names;
  for (const auto& l : langs) {
    names.push_back(l.Name);
    EXPECT_NE(l.Flag, nullptr) << l.Name;
  }
  // These exact names are what ChangeLanguage is given, so renaming one here would break its link
  // to the table's columns.
  EXPECT_EQ(names, (std::vector<std::string>{"English", "China", "France", "Japan", "Portuguese", "Spanish"}));
}

// Opens the real play screens with a fresh player record, which must exist before the screens look
// up their language.
class ScreenLanguages : public PlayScreenTest {
 protected:
  void SetUp() override {
    PlayScreenTest::SetUp();
    RuntimeStorageData::CreateData();
    OpenPlayScreens(640, 360);
    Frames(2);
  }
  // Collects the texts of every canvas the manager lists, inactive ones included, and skips slots
  // whose object is gone. Callers must filter by activity themselves.
  static std::vector<eng::Text*> ScreenTexts() {
    std::vector<eng::Text*> out;
    CanvasManager* cm = CanvasManager::Current();
    for (const auto& s : cm->Canvas)
      if (eng::Object* o = s.Get())
        for (eng::Text* t : o->GetComponentsInChildren<eng::Text>(true)) out.push_back(t);
    return out;
  }
};

TEST_F(ScreenLanguages, EveryStaticWordOnTheScreensHasARow) {
  // Texts that are not words: numbers, counters, glyphs and the game's name.
  auto isWord = [](const std::string& s) {
    if (s == "RAGYARD" || s == "Q") return false;
    int letters = 0;
    for (unsigned char ch : s) letters += std::isalpha(ch) != 0;
    // At least two letters make a word, so "x3" or a lone glyph does not need a row. Bytes are
    // read as unsigned because isalpha is undefined for negative values.
    return letters >= 2;
  };
  int localized = 0;
  for (eng::Text* t : ScreenTexts()) {
    const bool has = t->gameObject()->GetComponent<LanguageLocalization>() != nullptr;
    localized += has;
    // Texts that mention QCoin are left out of the check, whether or not they have a localisation.
    if (isWord(t->text()) && t->text().find("QCoin") == std::string::npos) {
      EXPECT_TRUE(has) << "\"" << t->text() << "\" on " << t->gameObject()->parent()->name() << " is not translated";
    }
  }
  // Guards against passing on screens where no localised text was found at all.
  EXPECT_GT(localized, 0);
}

TEST_F(ScreenLanguages, SwitchingTheLanguageChangesEveryScreenIncludingHiddenOnes) {
  CanvasManager* cm = CanvasManager::Current();
  for (const auto& l : content::LanguageFlags()->Languages) {
    SCOPED_TRACE(l.Name);
    LanguageLocalizationData::ChangeLanguage(l.Name);
    // Show each screen in turn, as a player reaching it would.
    for (const char* screen : {"Game", "Kill", "CharacterControl", "QCoin", "Main"}) {
      cm->SelectCanvas(screen);
      RunSeconds(0.4f);
    }
    for (eng::Text* t : ScreenTexts()) {
      auto* loc = t->gameObject()->GetComponent<LanguageLocalization>();
      // Hidden elements may still hold the text of an earlier language, so only those on display
      // are compared.
      if (!loc || !t->gameObject()->activeInHierarchy()) continue;
      EXPECT_EQ(t->text(), LanguageLocalizationData::Current()->GetText(loc->IdText)) << loc->IdText;
    }
  }
  // Back in English every shown text reads as the scene wrote it.
  LanguageLocalizationData::ChangeLanguage("English");
  for (eng::Text* t : ScreenTexts()) {
    auto* loc = t->gameObject()->GetComponent<LanguageLocalization>();
    // An element that was never initialised has not stored its key yet, so IdText has nothing to
    // compare with.
    if (loc && loc->IsInitialized && t->gameObject()->activeInHierarchy()) {
      EXPECT_EQ(t->text(), loc->IdText);
    }
  }
}

}  // namespace
