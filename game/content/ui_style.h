// The interface's shared look: the palette of the screens and the HUD, and rounded-rectangle
// sprites painted at the size they are shown (so corners keep their shape), cached per size.
#pragma once

#include <memory>

#include "engine/math/color.h"
#include "engine/render/sprite.h"

namespace content::ui_style {

inline const eng::Color kPanel = eng::Color::FromHex(0x1E2233, 0.92f);
inline const eng::Color kPanelEdge = eng::Color::FromHex(0x3A4466);
inline const eng::Color kButton = eng::Color::FromHex(0x2E3650);
inline const eng::Color kAccent = eng::Color::FromHex(0xFFD23F);
inline const eng::Color kText = eng::Color::FromHex(0xF4F4F8);

// A white rounded rectangle, tinted by the image colour; ringOnly leaves a frame `ring` px wide.
std::shared_ptr<eng::Sprite> Rounded(int w, int h, int radius, bool ringOnly = false, int ring = 5);

}  // namespace content::ui_style
