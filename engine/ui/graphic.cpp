/*
 * Works out an element's vertex colour; group alpha scales only its alpha.
 */
#include "engine/ui/graphic.h"

namespace eng {

Graphic::Graphic() { SetTickFlags(kTickNone); }

Color Graphic::DrawColor(const UiDrawContext& ctx) const {
  Color c = color_ * tint_;
  c.a *= ctx.alpha;
  return c;
}

}  // namespace eng
