// Sound effects and music.
//
// SoundManager (play scene) plays effects by Sound id on two sources: the normal one for nearly
// everything, the special one for sounds that must not cut the others; positional effects go
// through pooled Audio3D players placed at a world point. MusicManager (application lifetime)
// keeps one looping music source. SoundButton plays a clip when an interface element is pressed.
// The volume arguments of the one-shot calls are accepted and not applied (callers pass 1). Sound
// requests are fire-and-forget: a scene without a SoundManager simply stays silent (see Current).
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/ref.h"
#include "engine/core/routine.h"
#include "engine/core/tween.h"
#include "engine/ui/pointer.h"
#include "game/framework/mono_singleton.h"
#include "game/framework/sound_id.h"

using AudioClipPtr = std::shared_ptr<eng::AudioClip>;

// A positional player: one audio source that plays a clip at a world point, then hands itself back.
class Audio3D : public eng::Component {
 public:
  Audio3D() { SetTickFlags(eng::kTickNone); }
  std::string TypeName() const override { return "Audio3D"; }

  eng::Ref<eng::AudioSource> sound;
  std::function<void()> c_Action;  // run once the clip has ended (puts the player back in the pool)
  float timer = 0.0f;              // the clip's length

  // Enables the source, moves the player to worldPosition and plays the clip once at
  // volumeMultiply; after the clip's length (game time) runs action and disables the source.
  void SpawnAudio3D(const AudioClipPtr& clip, eng::Vector3 worldPosition, float volumeMultiply,
                    std::function<void()> action);

 private:
  eng::RoutineHandle wait_;
};

class SoundManager : public MonoSingleton<SoundManager> {
 public:
  struct SoundTable {
    Sound sound;
    AudioClipPtr clip;
  };

  std::string TypeName() const override { return "SoundManager"; }

  eng::Ref<eng::AudioSource> audioSourceNormal;
  eng::Ref<eng::AudioSource> audioSourceSpecial;
  std::vector<SoundTable> sounds;      // the sound table, read when the manager is made
  std::map<Sound, AudioClipPtr> soundDics;
  std::deque<eng::Ref<Audio3D>> queue3d;  // idle positional players
  bool isPlayingAsync = false;

  // The registered manager, never made on demand: sound requests are fire-and-forget, so where
  // there is none nothing plays.
  static SoundManager* Current() { return m_Instance.Get(); }

  // ---- used by the game
  // The clip once on the normal source, overlapping whatever plays there.
  void PlayOnShot(Sound sound, float volume);
  void PlaySound(Sound id, float volumeMultiply = 1.0f);
  // The clip once on the special source.
  void PlayOneShotSpecial(Sound sound, float volume);
  // Only while the normal source is silent and no such start is pending: 0.2 s of real time later
  // the clip is set on the normal source and played with its loop setting.
  void PlaySoundWithPlaying(Sound sound);
  // Clears the normal source's clip and stops it (a pending delayed start with it).
  void Stop();
  // Glides both sources' volume from the normal source's volume to toVolume over 3 s.
  void VolumeChange(float toVolume);

  // ---- further operations
  void PlayOnShot(const AudioClipPtr& clip, float volume);
  void Play(const AudioClipPtr& audioClip, bool isActive, bool isLoop);
  void PlaySpecial(const AudioClipPtr& audioClip, bool isActive, bool isLoop);
  void PlaySoundUpdateVolume(const AudioClipPtr& audioClip, float minVolume, float maxVolume);
  void PlayLoopInfinity(Sound sound);
  // Once (loop off) on the special source.
  void PlayLoopSpecial(Sound sound);
  // Repeating (loop on) on the special source.
  void PlayLoopSpecial(const AudioClipPtr& clip);
  void StopSpecial();
  // Both sources muted exactly when isEnable is false.
  void Turn(bool isEnable);
  float GetSoundLength(Sound sound) const;
  void PlaySoundAsync(Sound sound);
  void PlaySoundAsyncWithDelay(Sound sound, float delay);
  void PlaySoundWithCounter(Sound sound, int counter);
  // Routines, not started: wait `after`, then numberPlay times play once and wait the clip's length.
  eng::Routine PlayOnShotCustom(Sound sound, float volume, float after, int numberPlay);
  eng::Routine PlayOnShotSpecial(Sound sound, float volume, float after, int numberPlay);
  void PlaySoundAtLocation(Sound id, eng::Vector3 worldPosition, float volumeMultiply = 1.0f);
  void DisableLoopSound() {}

  // The clip registered for the id, or none.
  AudioClipPtr GetClip(Sound sound) const;
  // A delayed start of PlaySoundWithPlaying is waiting.
  bool startPending() const { return pendingStart_.IsActive(); }

  void Start() override;

 protected:
  void SingletonAwake() override;

 private:
  void SetVolumes(float v);
  eng::Routine AsyncPlay(AudioClipPtr clip, float wait);
  eng::Routine CounterPlay(AudioClipPtr clip, int counter);
  eng::Routine RepeatedPlay(eng::Ref<eng::AudioSource> source, AudioClipPtr clip, float after, int numberPlay);

  eng::Tween pendingStart_;
};

// The application's music: one looping source, the music table, and the saved mute.
class MusicManager : public MonoSingletonGlobal<MusicManager> {
 public:
  struct MusicTable {
    Music music;
    AudioClipPtr clip;
  };

  std::string TypeName() const override { return "MusicManager"; }

  std::vector<MusicTable> musics;  // the music table, read when the manager is made
  eng::Ref<eng::AudioSource> audioSource;
  std::map<Music, AudioClipPtr> musicDics;

  static MusicManager* Current() { return m_Instance.Get(); }

  // Pauses the source, sets the clip, loop on, the volume, and plays.
  void PlaySound(Music sound, float _volume);
  void PauseSound();
  void UnPauseSound();
  // Muted exactly when isEnble is false.
  void Turn(bool isEnble);

  void Start() override;

 protected:
  void SingletonAwake() override;
};

// On an interface element: a press plays its clip once on SoundManager's normal source.
class SoundButton : public eng::Component, public eng::IPointerDownHandler, public eng::IPointerUpHandler {
 public:
  SoundButton() { SetTickFlags(eng::kTickNone); }
  std::string TypeName() const override { return "SoundButton"; }

  AudioClipPtr _audio;

  void OnPointerDown(eng::PointerEventData& e) override;
  void OnPointerUp(eng::PointerEventData&) override {}
};
