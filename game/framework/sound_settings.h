// The player's sound settings: the mute switch (isSound: effects and music), the music switch
// (isMusic) and the effects volume (volumeSound), kept in the saved sound record. Each change is
// saved at once, so it survives a run that ends without a clean quit. The settings popup's
// switches and slider come through here.
#pragma once

#include "game/framework/save_records.h"

struct SoundSettings {
  // The loaded record (a fresh one when none was read).
  static SoundSerializable& Record();
  // Reads the record from its file when none is loaded yet (start-up).
  static void Load();

  static bool SoundOn();
  // Stores and saves it; effects and music mute or unmute at once.
  static void SetSoundOn(bool on);
  static bool MusicOn();
  // Stores and saves it; the music mutes or unmutes at once (it plays only while sound is on too).
  static void SetMusicOn(bool on);
  // Whether the music is heard: sound and music both on.
  static bool MusicAudible() { return SoundOn() && MusicOn(); }
  static float Volume();
  // Clamped to [0, 1] (NaN refused); stores and saves it; the effect sources glide to it.
  static void SetVolume(float volume);
};
