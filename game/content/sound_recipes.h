// The game's sounds and music, made in code: one recipe per Sound and Music id (44.1 kHz mono).
// Clips are made once per run; their samples on first need (a play on an open device, or a read),
// so a headless run or a test pays only for what it listens to.
#pragma once

#include <memory>
#include <vector>

#include "game/framework/sound_id.h"

namespace eng {
class AudioClip;
}

namespace content {

// The samples of the recipe, made now.
std::vector<float> SynthesiseSound(Sound id);
std::vector<float> SynthesiseMusic(Music id);
// Seconds each lasts (known without making it).
float SoundLength(Sound id);
float MusicLength(Music id);
// Whether the sound is made to repeat without a seam (the skill hums); music always is.
bool SoundLoops(Sound id);

// The clip of each id, shared for the whole run; named after the id.
const std::shared_ptr<eng::AudioClip>& SoundClip(Sound id);
const std::shared_ptr<eng::AudioClip>& MusicClip(Music id);
// Every sound and music clip, the first music first.
std::vector<std::shared_ptr<eng::AudioClip>> AllAudioClips();

}  // namespace content
