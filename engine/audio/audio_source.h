// AudioSource: a component that plays clips. It has one set clip (played from the start by Play,
// looping or not) and any number of one-shots overlapping on it (PlayOneShot). Volume and mute
// act at once on everything it plays. A positional source (spatialBlend above 0) is quieter the
// farther it is from the listener, the main camera, and panned by its x offset from it.
//
// isPlaying holds while the set clip or any of its one-shots sounds (paused sounds do not count).
// Stop ends the set clip only; one-shots play out. Disabling the source, or its object leaving the
// active hierarchy, ends everything it plays. Main thread only.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/core/object.h"

namespace eng {

class AudioClip;

class AudioSource : public Component {
 public:
  AudioSource();
  std::string TypeName() const override { return "AudioSource"; }

  const std::shared_ptr<AudioClip>& clip() const { return clip_; }
  // A different clip ends the set clip that is playing (one-shots go on).
  void set_clip(std::shared_ptr<AudioClip> c);

  float volume() const { return volume_; }
  // Clamped to [0, 1]; NaN is refused (logged).
  void set_volume(float v);
  bool mute() const { return mute_; }
  void set_mute(bool m);
  // Whether Play repeats the set clip; read when it starts.
  bool loop() const { return loop_; }
  void set_loop(bool l) { loop_ = l; }

  // 0: plain stereo sound; 1: fully positional. Between: a blend of both.
  float spatialBlend = 0.0f;
  // Full volume up to minDistance from the listener, silent from maxDistance, linear between.
  float minDistance = 1.0f;
  float maxDistance = 500.0f;

  // The set clip from its start (what played of it before ends). Nothing without a clip, or while
  // the source is disabled or its object inactive (logged once).
  void Play();
  void Stop();
  // Pauses, and resumes, everything the source plays.
  void Pause();
  void UnPause();
  bool isPlaying() const;
  // Seconds into the set clip; 0 when it is not playing. Setting it while it plays jumps there
  // (0 rewinds); while it does not play, nothing happens.
  float time() const;
  void set_time(float seconds);
  // The clip once, overlapping whatever the source plays, louder or softer by volumeScale (0 or
  // more; NaN reads as 1).
  void PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale = 1.0f);

  // Loudness (0..1) and pan (-1 left .. 1 right) the source gives its sounds now.
  float CurrentGain() const;
  float CurrentPan() const;

  void OnDisable() override;

 private:
  bool CanPlay(const char* what) const;
  void Record(AudioEvent::Kind kind, const AudioClip* c, float gain, bool looping) const;
  // Forgets one-shots that have ended.
  void Prune() const;

  std::shared_ptr<AudioClip> clip_;
  float volume_ = 1.0f;
  bool mute_ = false;
  bool loop_ = false;
  audio_detail::VoiceId main_;
  mutable std::vector<audio_detail::VoiceId> oneShots_;
};

}  // namespace eng
