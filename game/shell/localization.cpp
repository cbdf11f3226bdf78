/*
 * Translates interface texts and refreshes them when the language changes. A text element asks the
 * data holder by number or by its first text. The holder finds the row, caches its six
 * translations under the default text and picks the column for the player's language.
 * ChangeLanguage stores the new name and raises the hub event, which makes enabled elements ask
 * again.
 */
#include "game/shell/localization.h"

#include "engine/core/log.h"
#include "game/framework/runtime_storage_data.h"
#include "game/sandbox/game_event.h"

std::string LanguageLocalizationData::GetTextIntoIDictionary(const LanguageTranslate::Lanaguage& l,
                                                             const std::string& language) {
  if (language == "English") return l.English;
  if (language == "China") return l.China;
  if (language == "France") return l.France;
  if (language == "Japan") return l.Japan;
  if (language == "Portuguese") return l.Portuguese;
  if (language == "Spanish") return l.Spanish;
  return "";
}

std::string LanguageLocalizationData::GetLanguage() {
  const auto& player = RuntimeStorageData::Player;
  return player ? player->Language : std::string("English");
}

std::string LanguageLocalizationData::Result(const std::string& key) {
  auto it = translate.find(key);
  if (it != translate.end()) return GetTextIntoIDictionary(it->second, GetLanguage());
  eng::Log::Info("convert " + key + " to language " + GetLanguage());
  return kMissingText;
}

std::string LanguageLocalizationData::GetText(int idText) {
  std::string key;
  if (languageTranslate)
    for (const auto& row : languageTranslate->translates)
      if (row.ID == idText) {
        key = row.defaultText;
        // The number only serves to find the default text, so both kinds of lookup share one
        // cache. try_emplace leaves an entry that is already there untouched.
        translate.try_emplace(key, row.Lanaguage);
        break;
      }
  return Result(key);
}

std::string LanguageLocalizationData::GetText(const std::string& IdText) {
  // The table is scanned only while the key is not cached, and the first matching row wins. An
  // unknown key is not cached, so it is searched for again at the next request.
  if (!translate.count(IdText) && languageTranslate)
    for (const auto& row : languageTranslate->translates)
      if (row.defaultText == IdText) {
        translate.emplace(IdText, row.Lanaguage);
        break;
      }
  return Result(IdText);
}

void LanguageLocalizationData::ChangeLanguage(const std::string& name) {
  // The name must be stored before the event is raised, since listeners read it back through
  // GetLanguage while they handle the event.
  if (auto& player = RuntimeStorageData::Player) player->Language = name;
  GameEvent::OnChangeLanguageMethod();
}

void LanguageLocalization::OnEnable() {
  GameEvent::OnChangeLanguage.Add(eng::bind<&LanguageLocalization::OnChangeLanguage>(this));
  // The key is captured once: after the first translation the element shows translated text, which
  // would not match a default text.
  if (!IsInitialized) {
    IsInitialized = true;
    textObject = gameObject()->GetComponent<eng::Text>();
    if (eng::Text* t = textObject.Get()) IdText = t->text();
  }
  // Every enabling translates (the key stays the first text): a screen hidden while the language
  // changed shows the new one when it comes back.
  OnChangeLanguage();
}

void LanguageLocalization::OnDisable() {
  GameEvent::OnChangeLanguage.Remove(eng::bind<&LanguageLocalization::OnChangeLanguage>(this));
}

void LanguageLocalization::OnChangeLanguage() {
  eng::Text* t = textObject.Get();
  LanguageLocalizationData* data = LanguageLocalizationData::Existing();
  if (!t || !data) return;
  t->set_text(IdInt == -1 ? data->GetText(IdText) : data->GetText(IdInt));
}
