// The mixer: 64 voices on SDL_mixer's channels, the listener, and the record of what was played.
//
// The voices run on a state machine of their own, on the unscaled clock (so audio ignores the time
// scale), whether or not a sound device is open: with a device the same voices also sound; with
// none (headless runs, a machine without sound) everything runs silently and alike, and the record
// tells tests and dumps what played and when. Opening the device never fails the game.
//
// When all 64 voices sound, a new sound takes the voice of the oldest sound that does not loop;
// when every voice loops, the new sound is dropped (logged once). Main thread only.
#pragma once

#include <cstdint>
#include <cstddef>
#include <iterator>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/math.h"

namespace eng {

class AudioClip;
class AudioSource;

// One call the mixer was asked to run, or one it had to make.
struct AudioEvent {
  enum class Kind {
    Play,     // a source's set clip started
    OneShot,  // a one-shot started
    Stop,     // a source's set clip was stopped
    Pause,
    UnPause,
    Steal,    // a sound was cut to free its voice for a new one
    Drop,     // a sound could not start: every voice loops
  };
  Kind kind = Kind::Play;
  float time = 0.0f;   // the audio clock (unscaled seconds)
  int frame = 0;       // the frame it happened in
  // Names are kept once for the whole run (recording a sound copies no string).
  std::string_view source;  // the name of the source's object
  std::string_view clip;    // the clip's name ("" when none)
  float gain = 0.0f;        // loudness at the start, 0..1
  float pan = 0.0f;         // -1 left .. 1 right
  bool loop = false;
};

// The newest recorded events, oldest first. A ring over storage taken once, so recording costs
// no allocation in a running game.
class AudioHistory {
 public:
  explicit AudioHistory(size_t limit) : limit_(limit) {}
  size_t size() const { return events_.size(); }
  bool empty() const { return events_.empty(); }
  const AudioEvent& operator[](size_t i) const { return events_[(head_ + i) % events_.size()]; }
  const AudioEvent& front() const { return (*this)[0]; }
  const AudioEvent& back() const { return (*this)[size() - 1]; }
  void clear() {
    events_.clear();
    head_ = 0;
  }
  void push_back(const AudioEvent& e) {
    if (events_.capacity() < limit_) events_.reserve(limit_);
    if (events_.size() < limit_) {
      events_.push_back(e);
    } else {
      events_[head_] = e;
      head_ = (head_ + 1) % limit_;
    }
  }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = AudioEvent;
    using difference_type = std::ptrdiff_t;
    using pointer = const AudioEvent*;
    using reference = const AudioEvent&;
    const_iterator(const AudioHistory* h, size_t i) : h_(h), i_(i) {}
    reference operator*() const { return (*h_)[i_]; }
    pointer operator->() const { return &(*h_)[i_]; }
    const_iterator& operator++() {
      ++i_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator t = *this;
      ++i_;
      return t;
    }
    bool operator==(const const_iterator& o) const { return i_ == o.i_; }

   private:
    const AudioHistory* h_;
    size_t i_;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, size()}; }

 private:
  size_t limit_;
  size_t head_ = 0;  // index of the oldest event once the ring is full
  std::vector<AudioEvent> events_;
};

// A sound that is playing (or paused) now.
struct AudioVoice {
  std::string source;
  std::string clip;
  float startTime = 0.0f;  // clock time its current pass began
  float gain = 0.0f;
  float pan = 0.0f;
  bool loop = false;
  bool oneShot = false;
  bool paused = false;
};

struct Audio {
  static constexpr int kVoices = 64;
  // Newest events kept in the record (older ones are forgotten, so a long session stays small).
  static constexpr size_t kHistoryLimit = 20000;

  // Opens the sound device: 44.1 kHz, 16-bit stereo. False (logged) when there is none; the game
  // then runs silently. Opening twice keeps the open device.
  static bool Open();
  // Stops the clip workers, ends every sound and closes the device.
  static void Close();
  static bool deviceOpen();
  // The driver in use ("" when no device is open).
  static std::string driverName();

  // Adds the per-frame work (positional loudness and pan, freeing ended voices) to the frame loop.
  static void Install();
  // What Install runs once a frame; tests may call it directly.
  static void Update();

  // The audio clock: unscaled seconds since start.
  static float Now();

  // The record, oldest first.
  static const AudioHistory& History();
  static void ClearHistory();
  // Events of this kind for a clip (any clip when clip is empty), for tests and tools.
  static std::vector<AudioEvent> Find(AudioEvent::Kind kind, const std::string& clip = "");
  static const char* KindName(AudioEvent::Kind kind);

  // Sounds playing or paused now.
  static std::vector<AudioVoice> Voices();
  static int ActiveVoiceCount();

  // The listener: where the main camera is and how far its view reaches either side (the pan is
  // full at that distance). Read from the main camera once a frame; a scene without one hears
  // from the origin with a reach of 10.
  static Vector2 listenerPosition();
  static float listenerReach();

  // Prepares the samples of these clips on worker threads, earliest in the list first, so the first
  // play of each costs nothing. Close stops them (waiting for the clips being made); what they did
  // not reach is made on its first play.
  static void PrepareInBackground(std::vector<std::shared_ptr<AudioClip>> clips);

  // The global pause (full-screen ads): one switch, so pausing twice and un-pausing once plays
  // again. It holds every sound, and sounds started meanwhile begin when it ends.
  static void SetPaused(bool paused);
  static bool paused();

  // Ends every voice and forgets the record (the device stays as it is).
  static void ResetForTests();
};

namespace audio_detail {

// A checked id of one sound on a voice: stale once that sound has ended.
struct VoiceId {
  int slot = -1;
  uint64_t serial = 0;
};

VoiceId Start(AudioSource* source, std::shared_ptr<AudioClip> clip, bool oneShot, bool loop, float scale,
              float offsetSeconds);
// Sounding or paused.
bool Alive(VoiceId v);
bool Paused(VoiceId v);
// Ends the sound (a short fade on the device).
void Stop(VoiceId v);
void Pause(VoiceId v);
void Resume(VoiceId v);
// Seconds into its clip.
float Position(VoiceId v);
// Applies the source's volume, mute and place to its voices now.
void Refresh(const AudioSource* source);
// Loudness and pan a source gives a sound of this volume scale now.
float GainOf(const AudioSource* source, float scale);
float PanOf(const AudioSource* source);
void Record(const AudioEvent& e);
// The one lasting copy of a name recorded in events (stored on first use).
std::string_view InternName(std::string_view name);

}  // namespace audio_detail

}  // namespace eng
