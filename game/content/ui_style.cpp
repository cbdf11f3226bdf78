/*
 * Paints white rounded-rectangle sprites and assembles panels, labels and buttons from them.
 * Sprites stay in a cache for the life of the program and are shared by widgets of equal size and
 * shape, so colour comes from the image's tint and not from the pixels. A button is built without
 * text, then given its sprite and, if wanted, a label as its child.
 */
#include "game/content/ui_style.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "engine/render/paint.h"
#include "engine/render/texture.h"

namespace content::ui_style {

std::shared_ptr<eng::Sprite> Rounded(int w, int h, int radius, bool ringOnly, int ring) {
  static std::map<std::tuple<int, int, int, bool, int>, std::shared_ptr<eng::Sprite>> cache;
  auto key = std::make_tuple(w, h, radius, ringOnly, ring);
  if (auto it = cache.find(key); it != cache.end()) return it->second;
  auto tex = eng::Texture::Create(w, h, eng::FilterMode::Bilinear);
  // Transparent white and not transparent black: bilinear filtering mixes neighbouring texels at
  // the edge, and dark ones would leave a grey rim.
  tex->Fill(eng::Color(1, 1, 1, 0));
  eng::Paint::FillRoundedRect(*tex, eng::RectInt{0, 0, w, h}, radius, eng::Color::white());
  // The hole is made by painting transparency over the white. With radius 24 and ring 5 it gets
  // radius 19, which keeps the frame even round the corners.
  if (ringOnly)
    eng::Paint::FillRoundedRect(*tex, eng::RectInt{ring, ring, w - 2 * ring, h - 2 * ring}, std::max(1, radius - ring),
                                eng::Color(1, 1, 1, 0));
  tex->Apply();
  auto s = eng::Sprite::Create(tex, eng::Rect{0, 0, static_cast<float>(w), static_cast<float>(h)});
  cache[key] = s;
  return s;
}

}  // namespace content::ui_style

namespace content::ui_kit {

using ui_style::Rounded;

eng::Image* RoundPanel(eng::Object* parent, const std::string& name, const eng::UiRect& r, eng::Color c, int radius) {
  return eng::UiBuilder::MakeImage(parent, name, r,
                                   Rounded(static_cast<int>(r.size.x), static_cast<int>(r.size.y), radius), c);
}

eng::Text* Label(eng::Object* parent, const std::string& name, const eng::UiRect& r, const std::string& text, int size,
                 eng::Color c, eng::TextAnchor align, bool bold) {
  eng::Text* t = eng::UiBuilder::MakeText(parent, name, r, text, size, c, align);
  if (bold) t->set_fontStyle(eng::FontStyle::Bold);
  t->set_raycastTarget(false);
  return t;
}

eng::Button* RoundButton(eng::Object* parent, const std::string& name, const eng::UiRect& r, const std::string& label,
                         eng::Color c, int fontSize) {
  eng::Button* b = eng::UiBuilder::MakeButton(parent, name, r, "", c);
  if (auto* img = b->gameObject()->GetComponent<eng::Image>())
    img->set_sprite(Rounded(static_cast<int>(r.size.x), static_cast<int>(r.size.y), 18));
  if (!label.empty()) Label(b->gameObject(), "Text", eng::UiRect::Fill(8, 4, 8, 4), label, fontSize);
  return b;
}

}  // namespace content::ui_kit
