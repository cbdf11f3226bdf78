// The languages the settings popup cycles through, in cycle order, and the switch to one of them:
// the player record keeps its name and every localised text re-reads itself.
#pragma once

#include <string>
#include <vector>

namespace language_choice {

struct Language {
  std::string ID;    // "en"
  std::string Name;  // "English": what the record keeps and the popup shows
};

const std::vector<Language>& Languages();
// The index of the last entry of that name, or -1.
int IndexOf(const std::string& name);
// The stored language's name.
std::string Current();
void Apply(const std::string& name);

}  // namespace language_choice
