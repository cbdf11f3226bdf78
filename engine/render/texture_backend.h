// Internal to engine/render: lets a back-end free its copy of a texture when the texture dies.
#pragma once

namespace eng {
class Texture;
namespace detail {
using TextureReleaseHook = void (*)(Texture*);
// Set by the back-end that fills Texture::backendHandle; called from ~Texture.
TextureReleaseHook& TextureRelease();
}  // namespace detail
}  // namespace eng
