// AudioClip: the samples of one sound, kept in the mixer's own format (16-bit stereo at 44.1 kHz)
// so the device plays them without conversion. A clip is made from samples in memory, from a
// generator run on first need (its length is known at once, its samples are made once, on
// whichever thread asks first), or from a WAV file. Immutable once its samples exist; shared by
// every source that plays it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct Mix_Chunk;

namespace eng {

class AudioClip {
 public:
  static constexpr int kFrequency = 44100;
  static constexpr int kChannels = 2;

  // Mono samples in [-1, 1] (beyond it they are clamped) at `frequency` Hz, resampled to the
  // mixer's rate when it differs. Nullptr (logged) for an empty list or a rate below 1.
  static std::shared_ptr<AudioClip> FromSamples(std::string name, const std::vector<float>& mono,
                                                int frequency = kFrequency);
  // A clip of `frames` frames whose mono samples (at 44.1 kHz) `generate` makes on first need. A
  // generator giving another count is padded with silence or cut (logged). Nullptr for no frames.
  using Generator = std::function<std::vector<float>()>;
  static std::shared_ptr<AudioClip> Deferred(std::string name, int frames, Generator generate);
  // A WAV file converted to the mixer's format; nullptr (logged) when it cannot be read.
  static std::shared_ptr<AudioClip> LoadWav(const std::string& path);

  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return name_; }
  int frames() const { return frames_; }
  int frequency() const { return kFrequency; }
  // Seconds.
  float length() const { return static_cast<float>(frames_) / static_cast<float>(kFrequency); }

  // Whether the samples exist yet.
  bool ready() const;
  // Makes the samples now when they do not exist yet (thread-safe).
  void Prepare() const;
  // One sample of a channel (0 left, 1 right) in [-1, 1]; 0 outside the clip. Prepares.
  float Sample(int frame, int channel = 0) const;
  // Interleaved left/right 16-bit samples. Prepares.
  const std::vector<int16_t>& pcm() const;
  // The mixer's view of the samples. Prepares.
  Mix_Chunk* chunk() const;

 private:
  AudioClip(std::string name, int frames);
  void Fill(const std::vector<float>& mono) const;
  void Adopt(std::vector<int16_t> pcm) const;

  std::string name_;
  int frames_ = 0;
  Generator generate_;
  mutable std::once_flag once_;
  mutable std::vector<int16_t> pcm_;
  mutable std::unique_ptr<Mix_Chunk> chunk_;
  mutable std::atomic<bool> ready_{false};
};

}  // namespace eng
