// The player's sound settings: the mute switch (isSound, which the music player follows) and the
// effects volume (volumeSound), kept in the saved sound record. Each change is saved at once, so it
// survives a run that ends without a clean quit; there is no settings screen yet, so this is the
// way in for code (and, later, the screen's switch and slider).
#pragma once

#include "game/framework/save_records.h"

struct SoundSettings {
  // The loaded record (a fresh one when none was read).
  static SoundSerializable& Record();
  // Reads the record from its file when none is loaded yet (start-up).
  static void Load();

  static bool SoundOn();
  // Stores and saves it; the music mutes or unmutes at once.
  static void SetSoundOn(bool on);
  static float Volume();
  // Clamped to [0, 1] (NaN refused); stores and saves it; the effect sources glide to it.
  static void SetVolume(float volume);
};
