/*
 * Keeps the fixed list of languages and stores the player's choice by name, with English as the
 * answer while no player record exists.
 */
#include "game/ui/language_choice.h"

#include "game/framework/runtime_storage_data.h"
#include "game/sandbox/game_event.h"

namespace language_choice {

const std::vector<Language>& Languages() {
  static const std::vector<Language> list = {{"en", "English"},  {"zh", "China"},      {"fr", "France"},
                                             {"ja", "Japan"},    {"pt", "Portuguese"}, {"es", "Spanish"}};
  return list;
}

int IndexOf(const std::string& name) {
  const auto& list = Languages();
  for (int i = static_cast<int>(list.size()) - 1; i >= 0; --i)
    if (list[static_cast<size_t>(i)].Name == name) return i;
  return -1;
}

std::string Current() { return RuntimeStorageData::Player ? RuntimeStorageData::Player->Language : "English"; }

void Apply(const std::string& name) {
  if (!RuntimeStorageData::Player) RuntimeStorageData::Player = PlayerSerializable{};
  // The name is stored before the event goes out, so a listener that calls Current() already gets
  // the new language.
  RuntimeStorageData::Player->Language = name;
  GameEvent::OnChangeLanguageMethod();
}

}  // namespace language_choice
