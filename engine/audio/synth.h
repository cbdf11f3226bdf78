// Building blocks for sounds made in code: oscillators, noise, filters, envelopes, and the
// finishing steps every clip needs (edge fades, peak level, seamless loops). Mono, at the mixer's
// 44.1 kHz; deterministic (the noise has its own seed, never the game's random generator), so the
// same recipe always gives the same samples.
#pragma once

#include <cstdint>
#include <vector>

namespace eng::synth {

inline constexpr int kRate = 44100;
inline constexpr float kPi = 3.14159265358979f;
inline constexpr float kTwoPi = 2.0f * kPi;

// Whole frames in `seconds` (rounded).
int Frames(float seconds);
inline float TimeOf(int frame) { return static_cast<float>(frame) / static_cast<float>(kRate); }
// Frequency of a MIDI note number (69 = A4 = 440 Hz).
float NoteHz(float midi);

// White noise in [-1, 1]: the same sequence for the same seed.
class Noise {
 public:
  explicit Noise(uint32_t seed = 1) : state_(seed ? seed : 1) {}
  float Next();
  // Uniform in [a, b).
  float Range(float a, float b);

 private:
  uint32_t state_;
};

// A phase accumulator, so the frequency may change every sample without a jump. The square and
// saw are band-limited (polyBLEP): no aliasing whistle on high notes.
class Oscillator {
 public:
  float Sine(float hz);
  float Square(float hz, float duty = 0.5f);
  float Saw(float hz);
  float Triangle(float hz);
  // In [0, 1).
  double phase = 0.0;

 private:
  // The phase before this sample and the step it advances by.
  double Step(float hz, double* dt);
};

// One-pole filters (6 dB per octave).
class OnePole {
 public:
  float LowPass(float x, float hz);
  float HighPass(float x, float hz);

 private:
  float y_ = 0.0f;
  float hz_ = -1.0f, a_ = 0.0f;  // the coefficient of the last cutoff (most callers keep one)
};

// A state-variable filter (12 dB per octave) with resonance q (0.5 gentle .. 10 ringing).
class Svf {
 public:
  float LowPass(float x, float hz, float q = 0.707f);
  float BandPass(float x, float hz, float q = 0.707f);
  float HighPass(float x, float hz, float q = 0.707f);

 private:
  void Run(float x, float hz, float q);
  float ic1_ = 0.0f, ic2_ = 0.0f, low_ = 0.0f, band_ = 0.0f, high_ = 0.0f;
  float hz_ = -1.0f, q_ = -1.0f, g_ = 0.0f, k_ = 0.0f;  // the coefficients of the last cutoff and q
};

// exp(-t / tau): 1 at t = 0.
float Decay(float t, float tau);
// A smooth 0 -> 1 rise over `seconds` (1 after it).
float Rise(float t, float seconds);
// From `from` to `to` at fraction f (0..1) on a log scale, as a pitch sweep sounds even.
float Glide(float from, float to, float f);
// A gentle saturation: near x for small x, never beyond ±1.
float SoftClip(float x);

// Largest absolute sample.
float Peak(const std::vector<float>& s);
// Scales the whole clip so its peak is `peak` (a silent clip stays silent).
void Normalise(std::vector<float>& s, float peak);
// Raised-cosine fades at both ends, so a clip starts and ends at silence (no click).
void FadeEdges(std::vector<float>& s, float inSeconds, float outSeconds);
// Makes a loop without a seam: s holds loopFrames + overlap samples, the overlap being what the
// sound does past the loop's end; that part is cross-faded into the loop's start and s is cut to
// loopFrames. equalPower suits sounds unrelated across the seam (noise); a linear fade suits a
// sound that repeats exactly.
void FoldLoop(std::vector<float>& s, int loopFrames, int overlap, bool equalPower);

}  // namespace eng::synth
