/*
 * Reads and changes the one sound record held in RuntimeStorageData. A setter updates the record
 * in memory, saves it, then passes the new state to whichever manager exists at that moment, so a
 * scene without one still keeps the setting.
 */
#include "game/framework/sound_settings.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "game/framework/runtime_storage_data.h"
#include "game/framework/sound_manager.h"

namespace {
void SaveRecord() {
  RuntimeStorageData::SaveData(RuntimeStorageData::_dataSound(), RuntimeStorageData::Sound);
}
}  // namespace

SoundSerializable& SoundSettings::Record() {
  if (!RuntimeStorageData::Sound) RuntimeStorageData::Sound = SoundSerializable{};
  return *RuntimeStorageData::Sound;
}

// Must run before the first getter or setter: Record() fills an empty slot with defaults, after
// which this returns without reading the file.
void SoundSettings::Load() {
  if (RuntimeStorageData::Sound) return;
  RuntimeStorageData::Sound =
      RuntimeStorageData::ReadData<SoundSerializable>(RuntimeStorageData::DATATYPE::SOUND);
}

bool SoundSettings::SoundOn() { return Record().isSound; }

void SoundSettings::SetSoundOn(bool on) {
  Record().isSound = on;
  SaveRecord();
  // Music gets the combined state, not `on`: with isMusic off, turning sound on leaves it muted.
  if (MusicManager* m = MusicManager::Current()) m->Turn(MusicAudible());
  if (SoundManager* s = SoundManager::Current()) s->Turn(on);
}

bool SoundSettings::MusicOn() { return Record().isMusic; }

void SoundSettings::SetMusicOn(bool on) {
  Record().isMusic = on;
  SaveRecord();
  if (MusicManager* m = MusicManager::Current()) m->Turn(MusicAudible());
}

float SoundSettings::Volume() { return Record().volumeSound; }

void SoundSettings::SetVolume(float volume) {
  // std::clamp would let NaN through, as comparisons with it are false.
  if (std::isnan(volume)) {
    eng::Log::Error("SoundSettings: NaN volume refused");
    return;
  }
  volume = std::clamp(volume, 0.0f, 1.0f);
  Record().volumeSound = volume;
  SaveRecord();
  if (SoundManager* s = SoundManager::Current()) s->VolumeChange(volume);
}
