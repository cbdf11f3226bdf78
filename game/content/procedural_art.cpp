// Shared painting helpers of the content builders.
#include "game/content/procedural_art.h"

namespace art {

// Forwards texture, sprite and generator requests from the content builders to the pixelart
// helpers, adding no state of its own. SpriteObject combines them: it creates a child object,
// places it locally and gives it a renderer with the whole texture and a drawing order.
std::shared_ptr<eng::Texture> NewTexture(int w, int h) { return pixelart::NewCanvas(w, h); }

std::shared_ptr<eng::Sprite> WholeSprite(const std::shared_ptr<eng::Texture>& tex, eng::Vector2 pivot) {
  return pixelart::WholeSprite(tex, pivot);
}

eng::Object* SpriteObject(const std::string& name, eng::Object* parent, const std::shared_ptr<eng::Texture>& tex,
                          eng::Vector3 localPosition, int order, eng::Vector2 pivot) {
  eng::Object* o = eng::Object::Create(name, parent);
  o->transform()->SetLocalPosition(localPosition);
  auto* r = o->AddComponent<eng::SpriteRenderer>();
  r->sprite = WholeSprite(tex, pivot);
  r->set_sortingOrder(order);
  return o;
}

eng::RandomStream Painter(uint64_t seed) { return pixelart::NoiseStream(seed); }

}  // namespace art
