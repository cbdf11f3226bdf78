// Localisation of the interface texts. Two tables: the languages with their flags (LanguageFlag,
// in the order the settings popup cycles through) and the translations (LanguageTranslate), whose
// rows are keyed by a number and by their English text. A LanguageLocalization beside a text
// element keeps the element's first text as its key and shows its translation into the current
// language (the player record's Language), again on every enabling and whenever the hub raises
// OnChangeLanguage. LanguageLocalizationData is the play scene's holder of both tables and answers
// the lookups. Main thread only.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/ref.h"
#include "engine/render/sprite.h"
#include "engine/ui/text.h"
#include "game/framework/mono_singleton.h"

struct LanguageTranslate {
  struct Lanaguage {
    std::string English, China, France, Japan, Portuguese, Spanish;
  };
  struct Translate {
    int ID = 0;
    std::string defaultText;
    LanguageTranslate::Lanaguage Lanaguage;
  };
  std::vector<Translate> translates;
};

struct LanguageFlag {
  struct Language {
    std::string ID;
    std::string Name;  // what the player record stores; selects the translation column
    std::shared_ptr<eng::Sprite> Flag;
  };
  std::vector<Language> Languages;
};

class LanguageLocalizationData : public MonoSingleton<LanguageLocalizationData> {
 public:
  std::string TypeName() const override { return "LanguageLocalizationData"; }

  static constexpr const char* kMissingText = "Missing Text";

  std::shared_ptr<const LanguageFlag> languageFlag;
  std::shared_ptr<const LanguageTranslate> languageTranslate;
  std::map<std::string, LanguageTranslate::Lanaguage> translate;  // by default text, filled on demand

  // The translation into the current language, or "Missing Text".
  std::string GetText(int idText);
  std::string GetText(const std::string& IdText);
  // The column named by language ("" for a name outside the six).
  static std::string GetTextIntoIDictionary(const LanguageTranslate::Lanaguage& lanaguages, const std::string& language);
  // The player record's language ("English" without a record).
  static std::string GetLanguage();
  const LanguageFlag* GetLanguageFlag() const { return languageFlag.get(); }

  // Stores the language in the player record and raises OnChangeLanguage, so every live element
  // shows it (the settings popup's language row calls this).
  static void ChangeLanguage(const std::string& name);

  static LanguageLocalizationData* Current() { return m_Instance.Get(); }

 private:
  std::string Result(const std::string& key);
};

class LanguageLocalization : public eng::Component {
 public:
  std::string TypeName() const override { return "LanguageLocalization"; }

  int IdInt = -1;  // -1: look up by text
  std::string IdText;
  bool IsInitialized = false;
  eng::Ref<eng::Text> textObject;

  void OnChangeLanguage();
  void OnEnable() override;
  void OnDisable() override;
};
