// ColorSpread: floods its sprite with one colour, one pixel per frame, breadth-first from
// startPixel over the whole texture (it does not stop at colour borders). It owns its working
// texture and one sprite over it, edited in place. Nothing else in the game calls it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"

class ColorSpread : public eng::Component {
 public:
  ColorSpread() { SetTickFlags(eng::kTickNone); }
  std::string TypeName() const override { return "ColorSpread"; }

  eng::Ref<eng::SpriteRenderer> spriteRenderer;
  std::shared_ptr<eng::Texture> texture;   // working texture
  eng::Vector2Int startPixel;              // scene data
  eng::Color targetColor = eng::Color::white();
  std::vector<std::vector<bool>> visitedPixels;  // [x][y]
  eng::RoutineHandle spreadRoutine;

  // Takes the texture of the renderer's sprite, clears the grid and starts the flood.
  void Start() override;
  // A clear width x height grid.
  void Initialize();
  // Stops a running flood and starts again from startPixel.
  void StartColorSpread();
  // In-range 4-neighbours in the order x-1, x+1, y-1, y+1.
  std::vector<eng::Vector2Int> GetNeighbors(eng::Vector2Int pixel) const;
  std::shared_ptr<eng::Texture> SpriteToTexture2D(const eng::Sprite& sprite) const;
  // Pivot centred, always 16 pixels per unit.
  std::shared_ptr<eng::Sprite> TextureToSprite2D(std::shared_ptr<eng::Texture> t) const;

  // Pixels coloured so far by the running or last flood.
  int paintedCount() const { return painted_; }
  bool running() const;

 private:
  eng::Routine Spread();
  std::shared_ptr<eng::Sprite> sprite_;
  int painted_ = 0;
};
