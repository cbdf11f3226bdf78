#include "engine/audio/audio.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <thread>
#include <unordered_set>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/ref.h"
#include "engine/core/time.h"
#include "engine/render/camera.h"

namespace eng {

namespace {

// A stopped sound fades this long on the device, so it ends without a click.
constexpr int kStopFadeMs = 12;
// The device may lag the clock by its buffer; an ended sound keeps its samples this long at most.
constexpr double kDrainSeconds = 0.5;
constexpr float kDefaultReach = 10.0f;
// Clips up to this long are made on the spot when first played (a few milliseconds at most);
// longer ones never hold up a frame.
constexpr float kMakeAtOnceSeconds = 1.0f;

struct Slot {
  enum class State { Free, Active, Draining };
  State state = State::Free;
  Ref<AudioSource> source;
  std::string_view sourceName;  // interned
  std::shared_ptr<AudioClip> clip;
  uint64_t serial = 0;
  double start = 0.0;  // clock time the clip's first sample (of this pass) played, or would have
  double pausedAt = 0.0;
  double drainUntil = 0.0;
  bool paused = false;
  bool loop = false;
  bool oneShot = false;
  float scale = 1.0f;
  float gain = 0.0f;  // as last applied
  float pan = 0.0f;
  // A start inside the clip plays this tail first; a loop then goes on with the whole clip.
  Mix_Chunk view{};
  bool loopAfterView = false;
  // A long clip whose samples are still being made: the device joins in once they exist.
  bool waitingForSamples = false;
  bool heldByGlobalPause = false;  // paused by Audio::SetPaused, resumed with it
};

struct Mixer {
  Slot slots[Audio::kVoices];
  bool globalPaused = false;
  uint64_t nextSerial = 1;
  bool device = false;
  bool ownsSubsystem = false;
  std::string driver;
  AudioHistory history{Audio::kHistoryLimit};
  Vector2 listener;
  float reach = kDefaultReach;
  std::vector<std::thread> workers;
  std::atomic<bool> stopWorkers{false};

  void StopWorkers() {
    stopWorkers.store(true);
    for (std::thread& t : workers)
      if (t.joinable()) t.join();
    workers.clear();
  }
  // A run that never closed the device lets go of it here, before the clips it plays are freed.
  ~Mixer() {
    StopWorkers();
    if (device) {
      Mix_HaltChannel(-1);
      Mix_CloseAudio();
    }
  }
};

Mixer& M() {
  static Mixer m;
  return m;
}

class AudioModule : public EngineModule {
 public:
  void OnPhase(Phase phase) override {
    if (phase == Phase::EndOfFrame) Audio::Update();
  }
};

double Clock() { return static_cast<double>(Time::unscaledTime()); }

bool Valid(audio_detail::VoiceId v) {
  return v.slot >= 0 && v.slot < Audio::kVoices && M().slots[v.slot].serial == v.serial && v.serial != 0;
}

void DeviceApply(int i, float gain, float pan) {
  Mix_Volume(i, static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)));
  // A balance: the centre keeps both sides at full, a side sound fades the other side out.
  const float l = std::clamp(1.0f - pan, 0.0f, 1.0f), r = std::clamp(1.0f + pan, 0.0f, 1.0f);
  Mix_SetPanning(i, static_cast<Uint8>(std::lround(l * 255.0f)), static_cast<Uint8>(std::lround(r * 255.0f)));
}

// Gives the voice a new loudness and pan (the device hears of it only when they changed).
void SetGain(int i, Slot& s, float gain, float pan) {
  if (std::fabs(gain - s.gain) <= 1e-4f && std::fabs(pan - s.pan) <= 1e-4f) return;
  s.gain = gain;
  s.pan = pan;
  if (M().device) DeviceApply(i, gain, pan);
}

void Free(int i) {
  Slot& s = M().slots[i];
  if (M().device && s.state != Slot::State::Free) Mix_HaltChannel(i);
  s.state = Slot::State::Free;
  s.source.Reset();
  s.clip.reset();
  s.serial = 0;
  s.paused = false;
  s.loopAfterView = false;
  s.waitingForSamples = false;
}

// Ends a sound: without a device its voice is free at once; with one it keeps its samples until
// the device has let go of them.
void End(int i, bool fade) {
  Slot& s = M().slots[i];
  if (!M().device) {
    Free(i);
    return;
  }
  if (fade) Mix_FadeOutChannel(i, kStopFadeMs);
  s.state = Slot::State::Draining;
  s.serial = 0;
  s.drainUntil = Clock() + kDrainSeconds;
}

// A sound that does not loop ends when the clock passes its last sample.
void Expire(int i) {
  Slot& s = M().slots[i];
  if (s.state != Slot::State::Active || s.paused || s.loop || !s.clip) return;
  if (Clock() >= s.start + static_cast<double>(s.clip->length())) End(i, false);
}

void RefreshListener() {
  Mixer& m = M();
  if (Camera* cam = Camera::main()) {
    Vector3 p = cam->transform()->position();
    m.listener = {p.x, p.y};
    float reach = cam->orthographicSize() * cam->aspect();
    m.reach = std::isfinite(reach) && reach > 0.0f ? reach : kDefaultReach;
  } else {
    m.listener = {};
    m.reach = kDefaultReach;
  }
}

void Push(const AudioEvent& e) { M().history.push_back(e); }

AudioEvent EventFor(AudioEvent::Kind kind, const Slot& s) {
  AudioEvent e;
  e.kind = kind;
  e.time = Time::unscaledTime();
  e.frame = Time::frameCount();
  e.source = s.sourceName;
  e.clip = s.clip ? audio_detail::InternName(s.clip->name()) : std::string_view();
  e.gain = s.gain;
  e.pan = s.pan;
  e.loop = s.loop;
  return e;
}

// A voice for a new sound: a free one, else one whose sound has ended, else the oldest sound that
// does not loop (cut); -1 when every voice loops.
int Allocate() {
  Mixer& m = M();
  for (int i = 0; i < Audio::kVoices; ++i) Expire(i);
  for (int i = 0; i < Audio::kVoices; ++i)
    if (m.slots[i].state == Slot::State::Free) return i;
  for (int i = 0; i < Audio::kVoices; ++i)
    if (m.slots[i].state == Slot::State::Draining) {
      Free(i);
      return i;
    }
  int oldest = -1;
  for (int i = 0; i < Audio::kVoices; ++i) {
    const Slot& s = m.slots[i];
    if (s.state == Slot::State::Active && !s.loop && (oldest < 0 || s.serial < m.slots[oldest].serial)) oldest = i;
  }
  if (oldest >= 0) {
    Push(EventFor(AudioEvent::Kind::Steal, m.slots[oldest]));
    Free(oldest);
  }
  return oldest;
}

void DeviceStart(int i, Slot& s, double offsetSeconds) {
  if (!s.clip->ready() && s.clip->length() > kMakeAtOnceSeconds) {
    // The voice runs on the clock from now; the device joins in at the same place once the
    // samples exist (a slow start's first music), so the frame does not wait for them.
    bool asked = false;
    for (const Slot& o : M().slots) asked = asked || (&o != &s && o.waitingForSamples && o.clip == s.clip);
    s.waitingForSamples = true;
    if (!asked) Audio::PrepareInBackground({s.clip});
    return;
  }
  Mix_Chunk* full = s.clip->chunk();
  if (!full) return;
  const int bytesPerFrame = static_cast<int>(sizeof(int16_t)) * AudioClip::kChannels;
  const int frame = std::clamp(static_cast<int>(offsetSeconds * AudioClip::kFrequency), 0, s.clip->frames() - 1);
  DeviceApply(i, s.gain, s.pan);
  int result;
  if (frame == 0) {
    result = Mix_PlayChannel(i, full, s.loop ? -1 : 0);
  } else {
    s.view = *full;
    s.view.abuf = full->abuf + static_cast<size_t>(frame) * static_cast<size_t>(bytesPerFrame);
    s.view.alen = full->alen - static_cast<Uint32>(frame) * static_cast<Uint32>(bytesPerFrame);
    s.loopAfterView = s.loop;
    result = Mix_PlayChannel(i, &s.view, 0);
  }
  if (result < 0) Log::LogOnce(LogLevel::Warning, "audio-play", std::string("The mixer refused a sound: ") + Mix_GetError());
}

}  // namespace

// ---- Audio

bool Audio::Open() {
  Mixer& m = M();
  if (m.device) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO)) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      Log::Warning(std::string("No sound device (") + SDL_GetError() + "): the game runs silently");
      return false;
    }
    m.ownsSubsystem = true;
  }
  // The exact format the clips hold; SDL converts for hardware that wants another.
  if (Mix_OpenAudioDevice(AudioClip::kFrequency, AUDIO_S16SYS, AudioClip::kChannels, 1024, nullptr, 0) != 0) {
    Log::Warning(std::string("No sound device (") + Mix_GetError() + "): the game runs silently");
    if (m.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m.ownsSubsystem = false;
    return false;
  }
  Mix_AllocateChannels(kVoices);
  m.device = true;
  const char* d = SDL_GetCurrentAudioDriver();
  m.driver = d ? d : "";
  // Sounds that began before the device opened go on silently; new ones sound.
  Log::Info("Sound: " + m.driver + " driver, 44100 Hz stereo, " + std::to_string(kVoices) + " voices");
  return true;
}

void Audio::Close() {
  Mixer& m = M();
  // Clips not begun yet are left for their first play.
  m.StopWorkers();
  if (!m.device) return;
  Mix_HaltChannel(-1);
  for (int i = 0; i < kVoices; ++i)
    if (m.slots[i].state == Slot::State::Draining) Free(i);
  m.device = false;  // active voices stay on the silent clock
  Mix_CloseAudio();
  if (m.ownsSubsystem) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  m.ownsSubsystem = false;
  m.driver.clear();
}

bool Audio::deviceOpen() { return M().device; }
std::string Audio::driverName() { return M().driver; }

void Audio::Install() {
  static AudioModule module;
  Engine::Get().AddModule(&module);
}

void Audio::Update() {
  Mixer& m = M();
  RefreshListener();
  const double now = Clock();
  for (int i = 0; i < kVoices; ++i) {
    Slot& s = m.slots[i];
    if (s.state == Slot::State::Draining) {
      if (!m.device || !Mix_Playing(i) || now >= s.drainUntil) Free(i);
      continue;
    }
    if (s.state != Slot::State::Active) continue;
    Expire(i);
    if (s.state != Slot::State::Active) continue;
    AudioSource* src = s.source.Get();
    if (!src) {
      End(i, true);
      continue;
    }
    SetGain(i, s, audio_detail::GainOf(src, s.scale), audio_detail::PanOf(src));
    if (s.waitingForSamples && m.device && !s.paused && s.clip->ready()) {
      s.waitingForSamples = false;
      double at = now - s.start;
      if (s.loop) at = std::fmod(at, static_cast<double>(s.clip->length()));
      DeviceStart(i, s, at);
    }
    if (s.loopAfterView && m.device && !s.paused && !Mix_Playing(i)) {
      s.loopAfterView = false;
      if (Mix_Chunk* full = s.clip->chunk()) Mix_PlayChannel(i, full, -1);
    }
  }
}

float Audio::Now() { return Time::unscaledTime(); }

const AudioHistory& Audio::History() { return M().history; }
void Audio::ClearHistory() { M().history.clear(); }

std::vector<AudioEvent> Audio::Find(AudioEvent::Kind kind, const std::string& clip) {
  std::vector<AudioEvent> out;
  for (const AudioEvent& e : M().history)
    if (e.kind == kind && (clip.empty() || e.clip == clip)) out.push_back(e);
  return out;
}

const char* Audio::KindName(AudioEvent::Kind kind) {
  switch (kind) {
    case AudioEvent::Kind::Play: return "play";
    case AudioEvent::Kind::OneShot: return "oneshot";
    case AudioEvent::Kind::Stop: return "stop";
    case AudioEvent::Kind::Pause: return "pause";
    case AudioEvent::Kind::UnPause: return "unpause";
    case AudioEvent::Kind::Steal: return "steal";
    case AudioEvent::Kind::Drop: return "drop";
  }
  return "?";
}

std::vector<AudioVoice> Audio::Voices() {
  std::vector<AudioVoice> out;
  for (int i = 0; i < kVoices; ++i) {
    Expire(i);
    const Slot& s = M().slots[i];
    if (s.state != Slot::State::Active) continue;
    AudioVoice v;
    v.source = s.sourceName;
    v.clip = s.clip ? s.clip->name() : "";
    v.startTime = static_cast<float>(s.start);
    v.gain = audio_detail::GainOf(s.source.Get(), s.scale);
    v.pan = audio_detail::PanOf(s.source.Get());
    v.loop = s.loop;
    v.oneShot = s.oneShot;
    v.paused = s.paused;
    out.push_back(std::move(v));
  }
  return out;
}

int Audio::ActiveVoiceCount() {
  int n = 0;
  for (int i = 0; i < kVoices; ++i) {
    Expire(i);
    if (M().slots[i].state == Slot::State::Active) ++n;
  }
  return n;
}

Vector2 Audio::listenerPosition() {
  RefreshListener();
  return M().listener;
}

float Audio::listenerReach() {
  RefreshListener();
  return M().reach;
}

void Audio::PrepareInBackground(std::vector<std::shared_ptr<AudioClip>> clips) {
  // A few workers take the clips in order. The first clip (the one a start plays at once) is made
  // at full speed; the rest below the main thread, so they never slow the game's own start.
  auto list = std::make_shared<std::vector<std::shared_ptr<AudioClip>>>(std::move(clips));
  auto next = std::make_shared<std::atomic<size_t>>(0);
  const unsigned cores = std::max(2u, std::thread::hardware_concurrency());
  const size_t workers = std::min<size_t>({4, cores - 1, list->size()});
  Mixer& m = M();
  m.stopWorkers.store(false);
  for (size_t w = 0; w < workers; ++w)
    m.workers.emplace_back([list, next, &stop = m.stopWorkers] {
      bool lowered = false;
      for (size_t i = (*next)++; i < list->size() && !stop.load(); i = (*next)++) {
        if (i > 0 && !lowered) {
          setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 10);
          lowered = true;
        }
        if (const auto& c = (*list)[i]) c->Prepare();
      }
    });
}

void Audio::SetPaused(bool paused) {
  Mixer& m = M();
  if (m.globalPaused == paused) return;
  m.globalPaused = paused;
  for (int i = 0; i < kVoices; ++i) {
    Slot& s = m.slots[i];
    if (s.state != Slot::State::Active) continue;
    audio_detail::VoiceId id{i, s.serial};
    if (paused && !s.paused) {
      audio_detail::Pause(id);
      s.heldByGlobalPause = true;
    } else if (!paused && s.heldByGlobalPause) {
      s.heldByGlobalPause = false;
      audio_detail::Resume(id);
    }
  }
}

bool Audio::paused() { return M().globalPaused; }

void Audio::ResetForTests() {
  M().globalPaused = false;
  for (int i = 0; i < kVoices; ++i) Free(i);
  M().history.clear();
  M().listener = {};
  M().reach = kDefaultReach;
}

// ---- voices

namespace audio_detail {

VoiceId Start(AudioSource* source, std::shared_ptr<AudioClip> clip, bool oneShot, bool loop, float scale,
              float offsetSeconds) {
  if (!source || !clip) return {};
  Mixer& m = M();
  RefreshListener();
  const int i = Allocate();
  if (i < 0) {
    AudioEvent e;
    e.kind = AudioEvent::Kind::Drop;
    e.time = Time::unscaledTime();
    e.frame = Time::frameCount();
    e.source = source->gameObject() ? InternName(source->gameObject()->name()) : std::string_view();
    e.clip = InternName(clip->name());
    Push(e);
    Log::LogOnce(LogLevel::Warning, "audio-full", "Every voice plays a loop: a new sound was dropped");
    return {};
  }
  Slot& s = m.slots[i];
  s.state = Slot::State::Active;
  s.source = source;
  s.sourceName = source->gameObject() ? InternName(source->gameObject()->name()) : std::string_view();
  s.clip = std::move(clip);
  s.serial = m.nextSerial++;
  s.loop = loop;
  s.oneShot = oneShot;
  s.scale = scale;
  s.paused = false;
  s.loopAfterView = false;
  double offset = std::isfinite(offsetSeconds) ? std::clamp<double>(offsetSeconds, 0.0, s.clip->length()) : 0.0;
  if (offset >= s.clip->length()) offset = 0.0;
  s.start = Clock() - offset;
  s.gain = GainOf(source, scale);
  s.pan = PanOf(source);
  if (m.device) DeviceStart(i, s, offset);
  s.heldByGlobalPause = false;
  VoiceId id{i, s.serial};
  // Started during the global pause: it waits, and begins when the pause ends.
  if (m.globalPaused) {
    Pause(id);
    s.heldByGlobalPause = true;
  }
  return id;
}

bool Alive(VoiceId v) {
  if (!Valid(v)) return false;
  Expire(v.slot);
  return Valid(v) && M().slots[v.slot].state == Slot::State::Active;
}

bool Paused(VoiceId v) { return Alive(v) && M().slots[v.slot].paused; }

void Stop(VoiceId v) {
  if (!Alive(v)) return;
  End(v.slot, true);
}

void Pause(VoiceId v) {
  if (!Alive(v)) return;
  Slot& s = M().slots[v.slot];
  if (s.paused) return;
  s.paused = true;
  s.pausedAt = Clock();
  if (M().device) Mix_Pause(v.slot);
}

void Resume(VoiceId v) {
  if (!Alive(v)) return;
  Slot& s = M().slots[v.slot];
  if (!s.paused) return;
  s.start += Clock() - s.pausedAt;
  s.paused = false;
  if (M().device) Mix_Resume(v.slot);
}

float Position(VoiceId v) {
  if (!Alive(v)) return 0.0f;
  const Slot& s = M().slots[v.slot];
  double t = (s.paused ? s.pausedAt : Clock()) - s.start;
  const double len = s.clip->length();
  if (s.loop && len > 0.0) t = std::fmod(t, len);
  return static_cast<float>(std::clamp(t, 0.0, len));
}

void Refresh(const AudioSource* source) {
  if (!source) return;
  for (int i = 0; i < Audio::kVoices; ++i) {
    Slot& s = M().slots[i];
    if (s.state == Slot::State::Active && s.source.Get() == source)
      SetGain(i, s, GainOf(source, s.scale), PanOf(source));
  }
}

float GainOf(const AudioSource* source, float scale) {
  if (!source || source->mute()) return 0.0f;
  float gain = source->volume() * scale;
  const float blend = std::clamp(source->spatialBlend, 0.0f, 1.0f);
  if (blend > 0.0f) {
    Vector3 p = source->transform()->position();
    const Vector2 d{p.x - M().listener.x, p.y - M().listener.y};
    const float dist = std::sqrt(d.x * d.x + d.y * d.y);
    const float near = std::max(0.0f, source->minDistance);
    const float far = std::max(near + 1e-3f, source->maxDistance);
    const float rolloff = dist <= near ? 1.0f : dist >= far ? 0.0f : (far - dist) / (far - near);
    gain *= 1.0f + (rolloff - 1.0f) * blend;
  }
  return std::isfinite(gain) ? std::clamp(gain, 0.0f, 1.0f) : 0.0f;
}

float PanOf(const AudioSource* source) {
  if (!source) return 0.0f;
  const float blend = std::clamp(source->spatialBlend, 0.0f, 1.0f);
  if (blend <= 0.0f) return 0.0f;
  const float dx = source->transform()->position().x - M().listener.x;
  const float pan = std::clamp(dx / M().reach, -1.0f, 1.0f) * blend;
  return std::isfinite(pan) ? pan : 0.0f;
}

void Record(const AudioEvent& e) { Push(e); }

std::string_view InternName(std::string_view name) {
  struct Hash {
    using is_transparent = void;
    size_t operator()(std::string_view v) const { return std::hash<std::string_view>{}(v); }
  };
  // Node-based: a stored name never moves. Only the main thread records.
  static std::unordered_set<std::string, Hash, std::equal_to<>> names;
  auto it = names.find(name);
  if (it == names.end()) it = names.emplace(name).first;
  return *it;
}

}  // namespace audio_detail

}  // namespace eng
