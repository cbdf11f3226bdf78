// The interface's shared look: the palette of the screens and the HUD, and rounded-rectangle
// sprites painted at the size they are shown (so corners keep their shape), cached per size.
#pragma once

#include <memory>

#include <string>

#include "engine/math/color.h"
#include "engine/render/sprite.h"
#include "engine/ui/ui_builder.h"

namespace content::ui_style {

inline const eng::Color kPanel = eng::Color::FromHex(0x1E2233, 0.92f);
inline const eng::Color kPanelEdge = eng::Color::FromHex(0x3A4466);
inline const eng::Color kButton = eng::Color::FromHex(0x2E3650);
inline const eng::Color kAccent = eng::Color::FromHex(0xFFD23F);
inline const eng::Color kText = eng::Color::FromHex(0xF4F4F8);

// A white rounded rectangle, tinted by the image colour; ringOnly leaves a frame `ring` px wide.
std::shared_ptr<eng::Sprite> Rounded(int w, int h, int radius, bool ringOnly = false, int ring = 5);

}  // namespace content::ui_style

// Building blocks shared by the screens and the popups.
namespace content::ui_kit {

using ui_style::kText;

// A rounded panel of the rect's size.
eng::Image* RoundPanel(eng::Object* parent, const std::string& name, const eng::UiRect& r, eng::Color c,
                       int radius = 24);
// A label that lets touches through.
eng::Text* Label(eng::Object* parent, const std::string& name, const eng::UiRect& r, const std::string& text, int size,
                 eng::Color c = kText, eng::TextAnchor align = eng::TextAnchor::MiddleCenter, bool bold = true);
// A rounded button with a bold label filling it.
eng::Button* RoundButton(eng::Object* parent, const std::string& name, const eng::UiRect& r, const std::string& label,
                         eng::Color c, int fontSize = 36);

}  // namespace content::ui_kit
