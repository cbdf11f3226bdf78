/*
 * Turns float samples, a generator's output or a WAV file into 16-bit stereo PCM and wraps it in a
 * Mix_Chunk for the mixer. All three routes end in Adopt, which stores the samples, builds the
 * chunk over them and then raises the ready flag. Clips from memory or a WAV file are filled
 * before they are returned; a deferred one waits for Prepare, which the sample accessors call
 * first. Each filling goes through the clip's once flag, so threads asking together get one set of
 * samples.
 */
#include "engine/audio/audio_clip.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/core/log.h"

namespace eng {

namespace {

int16_t ToPcm(float v) {
  // Must come before the clamp, which lets NaN through; lround has no defined result for it.
  if (!(v == v)) v = 0.0f;  // NaN
  v = std::clamp(v, -1.0f, 1.0f);
  // Scaling by 32767 keeps both ends in range: 1.0 gives 32767, -1.0 gives -32767 and 0.5 gives
  // 16384.
  return static_cast<int16_t>(std::lround(v * 32767.0f));
}

}  // namespace

AudioClip::AudioClip(std::string name, int frames) : name_(std::move(name)), frames_(frames) {}

AudioClip::~AudioClip() = default;

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::string name, const std::vector<float>& mono, int frequency) {
  if (mono.empty() || frequency < 1) {
    Log::Error("AudioClip " + name + ": no samples");
    return nullptr;
  }
  std::vector<float> at;
  const std::vector<float>* use = &mono;
  if (frequency != kFrequency) {
    // Linear resampling: enough for the odd file or tool; the game's own sounds are made at the
    // mixer's rate.
    const double step = static_cast<double>(frequency) / kFrequency;
    // step is source samples per output frame: at 22050 Hz it is 0.5, so 100 samples become 200
    // frames. The floor of 1 keeps a tiny high-rate sound from rounding to nothing.
    const size_t n = std::max<size_t>(1, static_cast<size_t>(std::llround(mono.size() / step)));
    at.resize(n);
    for (size_t i = 0; i < n; ++i) {
      double pos = i * step;
      // With a step of 0.5, frame 3 reads position 1.5, halfway between samples 1 and 2. Both
      // indices stop at the last sample, so the tail holds its value.
      size_t a = std::min(static_cast<size_t>(pos), mono.size() - 1);
      size_t b = std::min(a + 1, mono.size() - 1);
      float f = static_cast<float>(pos - static_cast<double>(a));
      at[i] = mono[a] + (mono[b] - mono[a]) * f;
    }
    use = &at;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), static_cast<int>(use->size())));
  std::call_once(clip->once_, [&] { clip->Fill(*use); });
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Deferred(std::string name, int frames, Generator generate) {
  if (frames < 1 || !generate) {
    Log::Error("AudioClip " + name + ": no frames or no generator");
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), frames));
  clip->generate_ = std::move(generate);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
  SDL_AudioSpec format{};
  Uint8* buffer = nullptr;
  Uint32 length = 0;
  if (!SDL_LoadWAV(path.c_str(), &format, &buffer, &length)) {
    Log::Error("Cannot read the sound " + path + ": " + SDL_GetError());
    return nullptr;
  }
  SDL_AudioCVT cvt;
  if (SDL_BuildAudioCVT(&cvt, format.format, format.channels, format.freq, AUDIO_S16SYS, kChannels, kFrequency) < 0) {
    Log::Error("Cannot convert the sound " + path + ": " + SDL_GetError());
    SDL_FreeWAV(buffer);
    return nullptr;
  }
  // SDL converts in place and may need len_mult times the input size on the way, so the buffer is
  // sized for that.
  std::vector<Uint8> work(static_cast<size_t>(length) * static_cast<size_t>(std::max(1, cvt.len_mult)));
  std::copy(buffer, buffer + length, work.begin());
  SDL_FreeWAV(buffer);
  cvt.buf = work.data();
  cvt.len = static_cast<int>(length);
  if (cvt.needed && SDL_ConvertAudio(&cvt) < 0) {
    Log::Error("Cannot convert the sound " + path + ": " + SDL_GetError());
    return nullptr;
  }
  const int bytes = cvt.needed ? cvt.len_cvt : static_cast<int>(length);
  // A frame is 4 bytes, and the division drops an incomplete one at the end: 10 bytes give 2
  // frames.
  const int frames = bytes / static_cast<int>(sizeof(int16_t) * kChannels);
  if (frames < 1) {
    Log::Error("The sound " + path + " holds no samples");
    return nullptr;
  }
  std::string name = path;
  if (size_t slash = name.find_last_of('/'); slash != std::string::npos) name = name.substr(slash + 1);
  // "sounds/hit.wav" is named "hit"; a name whose only dot comes first, such as ".wav", stays
  // whole.
  if (size_t dot = name.find_last_of('.'); dot != std::string::npos && dot > 0) name = name.substr(0, dot);
  std::shared_ptr<AudioClip> clip(new AudioClip(std::move(name), frames));
  std::vector<int16_t> pcm(static_cast<size_t>(frames) * kChannels);
  std::memcpy(pcm.data(), work.data(), pcm.size() * sizeof(int16_t));
  std::call_once(clip->once_, [&] { clip->Adopt(std::move(pcm)); });
  return clip;
}

void AudioClip::Fill(const std::vector<float>& mono) const {
  if (static_cast<int>(mono.size()) != frames_)
    Log::Warning("AudioClip " + name_ + ": " + std::to_string(mono.size()) + " samples made for " +
                 std::to_string(frames_) + " frames");
  // frames_ never changes, so length() stays as announced whatever count arrives.
  std::vector<int16_t> pcm(static_cast<size_t>(frames_) * kChannels, 0);
  const int n = std::min(frames_, static_cast<int>(mono.size()));
  for (int i = 0; i < n; ++i) {
    int16_t v = ToPcm(mono[static_cast<size_t>(i)]);
    pcm[static_cast<size_t>(i) * 2] = v;
    pcm[static_cast<size_t>(i) * 2 + 1] = v;
  }
  Adopt(std::move(pcm));
}

void AudioClip::Adopt(std::vector<int16_t> pcm) const {
  // The chunk below points into pcm_, so the move comes first and pcm_ must not be resized
  // afterwards.
  pcm_ = std::move(pcm);
  // A chunk the mixer never frees: the samples belong to the clip.
  chunk_ = std::make_unique<Mix_Chunk>();
  chunk_->allocated = 0;
  chunk_->abuf = reinterpret_cast<Uint8*>(pcm_.data());
  chunk_->alen = static_cast<Uint32>(pcm_.size() * sizeof(int16_t));
  chunk_->volume = MIX_MAX_VOLUME;
  // Raised last, so a thread that reads true also sees the finished samples and chunk.
  ready_.store(true);
}

bool AudioClip::ready() const { return ready_.load(); }

void AudioClip::Prepare() const {
  if (ready_.load()) return;
  std::call_once(once_, [this] {
    std::vector<float> mono;
    try {
      mono = generate_ ? generate_() : std::vector<float>{};
    } catch (const std::exception& e) {
      Log::Exception("AudioClip " + name_ + ": " + e.what());
    }
    // After a caught exception mono is empty, so the clip becomes silence of its full length and
    // the generator is not run again.
    Fill(mono);
  });
}

float AudioClip::Sample(int frame, int channel) const {
  // Checked before Prepare, so a request outside the clip does not run the generator.
  if (frame < 0 || frame >= frames_ || channel < 0 || channel >= kChannels) return 0.0f;
  Prepare();
  return static_cast<float>(pcm_[static_cast<size_t>(frame) * kChannels + static_cast<size_t>(channel)]) / 32767.0f;
}

const std::vector<int16_t>& AudioClip::pcm() const {
  Prepare();
  return pcm_;
}

// The clip owns the chunk, so the pointer is valid only while the clip lives.
Mix_Chunk* AudioClip::chunk() const {
  Prepare();
  return chunk_.get();
}

}  // namespace eng
