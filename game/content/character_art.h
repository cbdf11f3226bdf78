// The ragdoll characters' pictures, as rows of pixel-art operations: one row per head kind, hair
// kind and chest kind (with the hips that go with the chest), and rows for the limbs and the bones
// every character shares. A look's colours fill the rows' palette slots.
#pragma once

#include <array>
#include <memory>

#include "engine/render/texture.h"
#include "game/content/character_templates.h"

namespace content {

enum PartTex { kHead, kChest, kPelvis, kUpperArm, kForearm, kThigh, kShin, kPartTexCount };

struct CharacterArt {
  std::array<std::shared_ptr<eng::Texture>, kPartTexCount> part;
  // The bones shown by a lightning flash, each the size of its part.
  std::array<std::shared_ptr<eng::Texture>, kPartTexCount> bone;
};

// The pictures of a look, painted on first use and kept for the run.
const CharacterArt& CharacterArtFor(const CharacterLook& look);

}  // namespace content
