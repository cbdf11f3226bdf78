/*
 * Plays clips for a component through mixer voices it knows only by id: one for the set clip and a
 * list for the one-shots. Ids go stale when their sounds end, so methods test them with Alive or
 * prune the list before relying on it. Starting a sound passes CanPlay, then Start, and is
 * recorded only when Start returns a voice. Volume and mute changes reach running voices through
 * Refresh.
 */
#include "engine/audio/audio_source.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/time.h"

namespace eng {

AudioSource::AudioSource() { SetTickFlags(kTickNone); }

void AudioSource::set_clip(std::shared_ptr<AudioClip> c) {
  if (c == clip_) return;
  // Stop has to run before clip_ is replaced, because it records the name of clip_ as the clip
  // that ended.
  if (audio_detail::Alive(main_)) Stop();
  clip_ = std::move(c);
}

void AudioSource::set_volume(float v) {
  // std::clamp would let NaN through; refusing it keeps the previous volume.
  if (std::isnan(v)) {
    Log::Error("AudioSource " + name() + ": NaN volume refused");
    return;
  }
  volume_ = std::clamp(v, 0.0f, 1.0f);
  audio_detail::Refresh(this);
}

void AudioSource::set_mute(bool m) {
  mute_ = m;
  audio_detail::Refresh(this);
}

bool AudioSource::CanPlay(const char* what) const {
  if (isActiveAndEnabled()) return true;
  Log::LogOnce(LogLevel::Warning, std::string("audio-disabled-") + name(),
               std::string("AudioSource ") + name() + ": " + what + " on a disabled source does nothing");
  return false;
}

void AudioSource::Record(AudioEvent::Kind kind, const AudioClip* c, float gain, bool looping) const {
  AudioEvent e;
  e.kind = kind;
  e.time = Audio::Now();
  e.frame = Time::frameCount();
  // The event holds only views, so the names must come from the lasting store, not from the object
  // or clip, which may die first.
  e.source = gameObject() ? audio_detail::InternName(gameObject()->name()) : std::string_view();
  e.clip = c ? audio_detail::InternName(c->name()) : std::string_view();
  e.gain = gain;
  e.pan = CurrentPan();
  e.loop = looping;
  audio_detail::Record(e);
}

void AudioSource::Play() {
  if (!clip_ || !CanPlay("Play")) return;
  // Ends the old pass directly instead of through this class's Stop, so a restart records a Play
  // here but no Stop.
  audio_detail::Stop(main_);
  main_ = audio_detail::Start(this, clip_, false, loop_, 1.0f, 0.0f);
  if (main_.serial != 0) Record(AudioEvent::Kind::Play, clip_.get(), CurrentGain(), loop_);
}

void AudioSource::Stop() {
  // Read before the voice is ended, so stopping an idle source records nothing.
  const bool was = audio_detail::Alive(main_);
  audio_detail::Stop(main_);
  main_ = {};
  if (was) Record(AudioEvent::Kind::Stop, clip_.get(), 0.0f, false);
}

void AudioSource::Pause() {
  Prune();
  bool any = false;
  auto pause = [&](audio_detail::VoiceId v) {
    if (audio_detail::Alive(v) && !audio_detail::Paused(v)) {
      audio_detail::Pause(v);
      any = true;
    }
  };
  pause(main_);
  for (auto v : oneShots_) pause(v);
  // One event covers the whole source, however many sounds it held; if all were paused already,
  // none is recorded.
  if (any) Record(AudioEvent::Kind::Pause, clip_.get(), CurrentGain(), loop_);
}

void AudioSource::UnPause() {
  Prune();
  bool any = false;
  auto resume = [&](audio_detail::VoiceId v) {
    if (audio_detail::Paused(v)) {
      audio_detail::Resume(v);
      any = true;
    }
  };
  resume(main_);
  for (auto v : oneShots_) resume(v);
  if (any) Record(AudioEvent::Kind::UnPause, clip_.get(), CurrentGain(), loop_);
}

bool AudioSource::isPlaying() const {
  auto sounding = [](audio_detail::VoiceId v) { return audio_detail::Alive(v) && !audio_detail::Paused(v); };
  if (sounding(main_)) return true;
  Prune();
  return std::any_of(oneShots_.begin(), oneShots_.end(), sounding);
}

float AudioSource::time() const { return audio_detail::Position(main_); }

void AudioSource::set_time(float seconds) {
  if (!audio_detail::Alive(main_) || !clip_) return;
  // Seeking ends the voice and starts a new one at the offset, so the paused state is saved here
  // and put back after. The new voice also takes the current loop_ value.
  const bool paused = audio_detail::Paused(main_);
  audio_detail::Stop(main_);
  main_ = audio_detail::Start(this, clip_, false, loop_, 1.0f, seconds);
  if (paused) audio_detail::Pause(main_);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
  if (!c || !CanPlay("PlayOneShot")) return;
  if (std::isnan(volumeScale)) volumeScale = 1.0f;
  volumeScale = std::max(0.0f, volumeScale);
  Prune();
  audio_detail::VoiceId v = audio_detail::Start(this, c, true, false, volumeScale, 0.0f);
  if (v.serial == 0) return;  // dropped (recorded as such)
  oneShots_.push_back(v);
  // The recorded gain includes volumeScale, unlike CurrentGain, which uses a scale of 1.
  Record(AudioEvent::Kind::OneShot, c.get(), audio_detail::GainOf(this, volumeScale), false);
}

float AudioSource::CurrentGain() const { return audio_detail::GainOf(this, 1.0f); }
float AudioSource::CurrentPan() const { return audio_detail::PanOf(this); }

void AudioSource::Prune() const {
  oneShots_.erase(std::remove_if(oneShots_.begin(), oneShots_.end(),
                                 [](audio_detail::VoiceId v) { return !audio_detail::Alive(v); }),
                  oneShots_.end());
}

// Unlike Stop, this ends the one-shots too and records no event from here. Clearing the ids leaves
// nothing to resume when the source is enabled again.
void AudioSource::OnDisable() {
  audio_detail::Stop(main_);
  main_ = {};
  for (auto v : oneShots_) audio_detail::Stop(v);
  oneShots_.clear();
}

}  // namespace eng
