// Interface tweens on top of the tween scheduler: canvas-group and graphic fades and colours,
// image fills, rect positions and sizes, slider values and the text typing effect. Each tween is
// made on the component it changes, so Tweens::KillAll(component) stops it.
#pragma once

#include "engine/core/tween.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace eng {

struct UiTw {
  static Tween Fade(CanvasGroup* g, float to, float d) {
    return Tw::To<float>(g, [g] { return g->alpha(); }, [g](float a) { g->set_alpha(a); }, to, d);
  }
  static Tween Fade(Graphic* g, float toAlpha, float d) {
    return Tw::Fade(g, [g] { return g->color(); }, [g](Color c) { g->set_color(c); }, toAlpha, d);
  }
  static Tween ColorTo(Graphic* g, Color to, float d) {
    return Tw::To<Color>(g, [g] { return g->color(); }, [g](Color c) { g->set_color(c); }, to, d);
  }
  static Tween Fill(Image* i, float to, float d) {
    return Tw::To<float>(i, [i] { return i->fillAmount(); }, [i](float f) { i->set_fillAmount(f); }, to, d);
  }
  static Tween AnchorPos(RectTransform* r, Vector2 to, float d) {
    return Tw::To<Vector2>(r, [r] { return r->anchoredPosition(); }, [r](Vector2 v) { r->set_anchoredPosition(v); },
                           to, d);
  }
  static Tween AnchorPosX(RectTransform* r, float to, float d) {
    return Tw::To<float>(r, [r] { return r->anchoredPosition().x; }, [r](float x) { r->SetAnchoredX(x); }, to, d);
  }
  static Tween AnchorPosY(RectTransform* r, float to, float d) {
    return Tw::To<float>(r, [r] { return r->anchoredPosition().y; }, [r](float y) { r->SetAnchoredY(y); }, to, d);
  }
  static Tween SizeDelta(RectTransform* r, Vector2 to, float d) {
    return Tw::To<Vector2>(r, [r] { return r->sizeDelta(); }, [r](Vector2 v) { r->set_sizeDelta(v); }, to, d);
  }
  // Notifies onValueChanged on every step that changes the value.
  static Tween Value(Slider* s, float to, float d) {
    return Tw::To<float>(s, [s] { return s->value(); }, [s](float v) { s->set_value(v); }, to, d);
  }
  // Types the current text out: characters appear in order, tags never show or count, and the
  // layout does not move while it types.
  static Tween Typing(Text* t, float d) {
    t->set_maxVisibleCharacters(0);
    int n = t->visibleCharacterCount();
    return Tw::To<int>(t, [t] { return std::max(0, t->maxVisibleCharacters()); },
                       [t, n](int v) { t->set_maxVisibleCharacters(v >= n ? -1 : v); }, n, d);
  }
  // Sets the text and types it out.
  static Tween Typing(Text* t, std::string text, float d) {
    t->set_text(std::move(text));
    return Typing(t, d);
  }
};

}  // namespace eng
