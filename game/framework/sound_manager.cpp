/*
 * Plays effects, positioned sounds and music. The awake steps turn the scene's tables into
 * id-to-clip maps, which later lookups use, and the start steps then apply the saved volume and
 * mute. SoundManager shares two sources, one normal and one special, between its calls, while
 * positioned sounds use a queue of Audio3D players that return to it after their clip. Sources are
 * held by references that are checked before use, so a call finding its source destroyed plays
 * nothing.
 */
#include "game/framework/sound_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/sound_settings.h"

namespace {

constexpr float kWithPlayingDelay = 0.2f;
constexpr float kVolumeGlide = 3.0f;

// The clip once on a source (nothing for no source or no clip).
void OneShot(eng::AudioSource* source, const AudioClipPtr& clip) {
  if (source && clip) source->PlayOneShot(clip, 1.0f);
}

// Builds an id -> clip map from a table: a repeated id is logged and its later rows skipped, and
// the rows after it still count.
template <class Id, class Row, class Field>
std::map<Id, AudioClipPtr> BuildMap(const std::vector<Row>& rows, Field field, const char* owner) {
  std::map<Id, AudioClipPtr> map;
  for (const Row& row : rows) {
    // The member pointer lets one template read both SoundTable::sound and MusicTable::music.
    const Id id = row.*field;
    if (!map.emplace(id, row.clip).second)
      eng::Log::Error(std::string(owner) + ": " + eng::EnumName(id) + " is in the table twice; the first row is kept");
  }
  return map;
}

}  // namespace

// ---- Audio3D

void Audio3D::SpawnAudio3D(const AudioClipPtr& clip, eng::Vector3 worldPosition, float volumeMultiply,
                           std::function<void()> action) {
  eng::AudioSource* source = sound.Get();
  // The wait below disables the source at its end, so a reused player must be enabled again before
  // it plays.
  if (source) source->set_enabled(true);
  transform()->SetPosition(worldPosition);
  // Without a clip the wait is 0 seconds, so the callback still runs and the player is handed
  // back.
  timer = clip ? clip->length() : 0.0f;
  c_Action = std::move(action);
  if (source && clip) source->PlayOneShot(clip, volumeMultiply);
  // A wait left from an earlier call would otherwise run the new callback too early and disable
  // the source mid-clip.
  wait_.Stop();
  // The player and time are passed as parameters, not captured: a coroutine copies parameters into
  // its frame, while captures live in the lambda object, which is gone after this statement.
  wait_ = eng::Routines::Start(this, [](Audio3D* self, float seconds) -> eng::Routine {
    co_await eng::WaitSeconds{seconds};
    if (self->c_Action) {
      // The callback is moved out and the field cleared before the call, so it runs once and a
      // callback set during the call is not wiped.
      auto done = std::move(self->c_Action);
      self->c_Action = nullptr;
      done();
    }
    if (eng::AudioSource* s = self->sound.Get()) s->set_enabled(false);
  }(this, timer));
}

// ---- SoundManager

void SoundManager::SingletonAwake() { soundDics = BuildMap<Sound>(sounds, &SoundTable::sound, "SoundManager"); }

void SoundManager::Start() {
  // Both effect sources start at the player's saved volume.
  SetVolumes(SoundSettings::Volume());
  Turn(SoundSettings::SoundOn());
  queue3d.clear();
}

AudioClipPtr SoundManager::GetClip(Sound sound) const {
  auto it = soundDics.find(sound);
  return it == soundDics.end() ? nullptr : it->second;
}

void SoundManager::SetVolumes(float v) {
  if (eng::AudioSource* n = audioSourceNormal.Get()) n->set_volume(v);
  if (eng::AudioSource* s = audioSourceSpecial.Get()) s->set_volume(v);
}

void SoundManager::PlayOnShot(Sound sound, float) { OneShot(audioSourceNormal.Get(), GetClip(sound)); }

void SoundManager::PlaySound(Sound id, float) { OneShot(audioSourceNormal.Get(), GetClip(id)); }

void SoundManager::PlayOneShotSpecial(Sound sound, float) { OneShot(audioSourceSpecial.Get(), GetClip(sound)); }

void SoundManager::PlaySoundWithPlaying(Sound sound) {
  eng::AudioSource* normal = audioSourceNormal.Get();
  // Called every frame by the skills that hum: one start at a time, or the hum restarts and stutters.
  if (!normal || normal->isPlaying() || pendingStart_.IsActive()) return;
  eng::Ref<SoundManager> self = this;
  AudioClipPtr clip = GetClip(sound);
  // The clip is chosen now, but the source is looked up again when the delay ends, as the manager
  // or its source may be gone by then.
  pendingStart_ = CoroutineUtils::PlayCoroutine(
      [self, clip] {
        SoundManager* m = self.Get();
        if (!m) return;
        if (eng::AudioSource* n = m->audioSourceNormal.Get()) {
          n->set_clip(clip);
          n->Play();
        }
      },
      kWithPlayingDelay);
}

void SoundManager::Stop() {
  // A start still waiting would otherwise bring the stopped sound back.
  pendingStart_.Kill();
  if (eng::AudioSource* n = audioSourceNormal.Get()) {
    n->set_clip(nullptr);
    n->Stop();
  }
}

// Glides from the normal source's present volume, and each step sets both sources. With the normal
// one at 0.8 and the special one at 0.3, both follow the glide that starts from 0.8.
void SoundManager::VolumeChange(float toVolume) {
  eng::AudioSource* n = audioSourceNormal.Get();
  if (!n) return;
  eng::Ref<SoundManager> self = this;
  eng::Tw::To<float>(
      this, [self] {
        SoundManager* m = self.Get();
        eng::AudioSource* src = m ? m->audioSourceNormal.Get() : nullptr;
        return src ? src->volume() : 0.0f;
      },
      [self](float v) {
        if (SoundManager* m = self.Get()) m->SetVolumes(v);
      },
      toVolume, kVolumeGlide);
}

void SoundManager::PlayOnShot(const AudioClipPtr& clip, float) { OneShot(audioSourceNormal.Get(), clip); }

void SoundManager::Play(const AudioClipPtr& audioClip, bool isActive, bool isLoop) {
  if (!isActive) {
    // Stop also cancels a delayed start and drops the clip, unlike PlaySpecial, which keeps its
    // clip when inactive.
    Stop();
    return;
  }
  eng::AudioSource* n = audioSourceNormal.Get();
  if (!n) return;
  if (n->isPlaying()) n->Stop();
  n->set_loop(isLoop);
  n->set_clip(audioClip);
  n->Play();
}

void SoundManager::PlaySpecial(const AudioClipPtr& audioClip, bool isActive, bool isLoop) {
  eng::AudioSource* s = audioSourceSpecial.Get();
  if (!s) return;
  if (!isActive) {
    s->Stop();
    return;
  }
  if (s->isPlaying()) s->Stop();
  s->set_loop(isLoop);
  s->set_clip(audioClip);
  s->Play();
}

void SoundManager::PlaySoundUpdateVolume(const AudioClipPtr& audioClip, float minVolume, float maxVolume) {
  Play(audioClip, true, false);
  eng::AudioSource* n = audioSourceNormal.Get();
  if (!n) return;
  // Set before the tween is made, because the getter reads the volume it starts from: with 0.2 and
  // 1.0 it rises from 0.2 to 1.0.
  n->set_volume(minVolume);
  eng::Ref<eng::AudioSource> source = n;
  eng::Tw::To<float>(
      n, [source] { return source ? source->volume() : 0.0f; },
      [source](float v) {
        if (eng::AudioSource* s = source.Get()) s->set_volume(v);
      },
      maxVolume, kVolumeGlide);
}

void SoundManager::PlayLoopInfinity(Sound sound) {
  if (eng::AudioSource* n = audioSourceNormal.Get()) {
    n->set_clip(GetClip(sound));
    n->Play();
  }
}

void SoundManager::PlayLoopSpecial(Sound sound) {
  if (eng::AudioSource* s = audioSourceSpecial.Get()) {
    s->set_clip(GetClip(sound));
    s->set_loop(false);
    s->Play();
  }
}

void SoundManager::PlayLoopSpecial(const AudioClipPtr& clip) {
  if (eng::AudioSource* s = audioSourceSpecial.Get()) {
    s->set_clip(clip);
    s->set_loop(true);
    s->Play();
  }
}

void SoundManager::StopSpecial() {
  if (eng::AudioSource* s = audioSourceSpecial.Get()) {
    s->set_clip(nullptr);
    s->Stop();
  }
}

// Changes mute alone, so turning sound back on brings back the volume set before.
void SoundManager::Turn(bool isEnable) {
  if (eng::AudioSource* n = audioSourceNormal.Get()) n->set_mute(!isEnable);
  if (eng::AudioSource* s = audioSourceSpecial.Get()) s->set_mute(!isEnable);
}

float SoundManager::GetSoundLength(Sound sound) const {
  AudioClipPtr clip = GetClip(sound);
  return clip ? clip->length() : 0.0f;
}

eng::Routine SoundManager::AsyncPlay(AudioClipPtr clip, float wait) {
  isPlayingAsync = true;
  OneShot(audioSourceNormal.Get(), clip);
  co_await eng::WaitSeconds{wait};
  isPlayingAsync = false;
}

void SoundManager::PlaySoundAsync(Sound sound) { PlaySoundAsyncWithDelay(sound, 0.0f); }

void SoundManager::PlaySoundAsyncWithDelay(Sound sound, float delay) {
  if (isPlayingAsync) return;
  AudioClipPtr clip = GetClip(sound);
  // With a 1.5 s clip and a delay of 0.5, further requests are ignored for 2 seconds. A missing
  // clip still blocks them for the delay.
  eng::Routines::Start(this, AsyncPlay(clip, (clip ? clip->length() : 0.0f) + delay));
}

eng::Routine SoundManager::CounterPlay(AudioClipPtr clip, int counter) {
  // A 0.5 s clip with counter 3 starts at about 0, 0.5 and 1 s; a counter of 0 or less plays
  // nothing.
  for (int i = 0; i < counter; ++i) {
    OneShot(audioSourceNormal.Get(), clip);
    co_await eng::WaitSeconds{clip ? clip->length() : 0.0f};
  }
}

void SoundManager::PlaySoundWithCounter(Sound sound, int counter) {
  eng::Routines::Start(this, CounterPlay(GetClip(sound), counter));
}

eng::Routine SoundManager::RepeatedPlay(eng::Ref<eng::AudioSource> source, AudioClipPtr clip, float after,
                                        int numberPlay) {
  co_await eng::WaitSeconds{after};
  for (int i = 0; i < numberPlay; ++i) {
    // The reference is resolved on each repeat, so destroying the source silences the rest while
    // the waits run on.
    OneShot(source.Get(), clip);
    co_await eng::WaitSeconds{clip ? clip->length() : 0.0f};
  }
}

eng::Routine SoundManager::PlayOnShotCustom(Sound sound, float, float after, int numberPlay) {
  // The clip is looked up now, before the wait; the routine is returned for the caller to run.
  return RepeatedPlay(audioSourceNormal, GetClip(sound), after, numberPlay);
}

eng::Routine SoundManager::PlayOnShotSpecial(Sound sound, float, float after, int numberPlay) {
  return RepeatedPlay(audioSourceSpecial, GetClip(sound), after, numberPlay);
}

void SoundManager::PlaySoundAtLocation(Sound id, eng::Vector3 worldPosition, float volumeMultiply) {
  // A player is made only when none is queued: three overlapping sounds need three, and later ones
  // reuse them oldest first.
  if (queue3d.empty()) {
    eng::Object* o = eng::Object::Create("AudioSource", gameObject());
    auto* player = o->AddComponent<Audio3D>();
    auto* source = o->AddComponent<eng::AudioSource>();
    // Heard fully anywhere on screen, panned across it, fading out beyond it.
    source->spatialBlend = 1.0f;
    source->minDistance = 10.0f;
    source->maxDistance = 40.0f;
    player->sound = source;
    queue3d.push_back(player);
  }
  Audio3D* player = nullptr;
  // Players destroyed while queued are dropped here until a live one turns up.
  while (!queue3d.empty() && !player) {
    player = queue3d.front().Get();
    queue3d.pop_front();
  }
  if (!player) return;
  eng::Ref<SoundManager> self = this;
  eng::Ref<Audio3D> back = player;
  player->SpawnAudio3D(GetClip(id), worldPosition, volumeMultiply, [self, back] {
    // Runs when the clip's length has passed; a player destroyed meanwhile is not queued again.
    if (SoundManager* m = self.Get(); m && back) m->queue3d.push_back(back);
  });
}

// ---- MusicManager

void MusicManager::SingletonAwake() { musicDics = BuildMap<Music>(musics, &MusicTable::music, "MusicManager"); }

void MusicManager::Start() {
  if (!audioSource) audioSource = GetComponent<eng::AudioSource>();
  // The saved mute holds from the first note.
  if (eng::AudioSource* s = audioSource.Get()) s->set_mute(!SoundSettings::MusicAudible());
  if (!musics.empty()) PlaySound(Music::Login, 1.0f);
}

void MusicManager::PlaySound(Music sound, float _volume) {
  eng::AudioSource* s = audioSource.Get();
  if (!s) return;
  s->Pause();
  auto it = musicDics.find(sound);
  // An id without a row clears the clip, so the earlier piece does not go on.
  s->set_clip(it == musicDics.end() ? nullptr : it->second);
  s->set_loop(true);
  s->set_volume(_volume);
  s->Play();
}

void MusicManager::PauseSound() {
  if (eng::AudioSource* s = audioSource.Get()) s->Pause();
}

void MusicManager::UnPauseSound() {
  if (eng::AudioSource* s = audioSource.Get()) s->UnPause();
}

// Changes mute alone; PauseSound and UnPauseSound control whether the piece advances.
void MusicManager::Turn(bool isEnble) {
  if (eng::AudioSource* s = audioSource.Get()) s->set_mute(!isEnble);
}

// ---- SoundButton

void SoundButton::OnPointerDown(eng::PointerEventData&) {
  // Without a current SoundManager the press is silent.
  if (SoundManager* m = SoundManager::Current()) m->PlayOnShot(_audio, 1.0f);
}
