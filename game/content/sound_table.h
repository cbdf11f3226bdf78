// The sound and music players of the game's scenes, with their tables filled from the recipes.
#pragma once

#include "engine/core/object.h"

class MusicManager;
class SoundManager;
namespace eng {
class Button;
}

namespace content {

// "SoundManager" with its two sources ("AudioSourceNormal", which loops the skill hums until they
// are stopped, and "AudioSourceSpecial", which does not) and a table row for every Sound id.
SoundManager* BuildSoundManager();
// "MusicManager" with its looping source and both pieces; the first one of a run is kept across
// scene loads, later ones remove themselves.
MusicManager* BuildMusicManager();
// Gives an interface button the click on press; returns the button.
eng::Button* WithClickSound(eng::Button* button);

}  // namespace content
