// The game's two localisation tables: the six languages with their flags, and one translation row
// per static interface text (its English text as shown on the screens and popups).
#pragma once

#include <memory>

#include "game/shell/localization.h"

namespace content {

const std::shared_ptr<const LanguageFlag>& LanguageFlags();
const std::shared_ptr<const LanguageTranslate>& TranslationTable();

// The play scene's holder of both tables.
LanguageLocalizationData* BuildLanguageLocalizationData();

// Gives every text element under root whose text is a row of the table a LanguageLocalization
// (the screens' static texts; texts written at run time start empty or are not rows).
void LocalizeTexts(eng::Object* root);

}  // namespace content
