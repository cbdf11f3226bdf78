/*
 * Produces and shapes samples one float at a time. The waveforms of an Oscillator share one phase,
 * which Step advances once per call, so calling two of them on one object for the same sample
 * moves it twice. The filters also carry state between calls and need one object per signal,
 * whereas the envelope functions depend only on their arguments. Peak, Normalise, FadeEdges and
 * FoldLoop then work on the finished vector.
 */
#include "engine/audio/synth.h"

#include <algorithm>
#include <cmath>

namespace eng::synth {

namespace {

// The polyBLEP correction around a step of the waveform at phase 0.
float Blep(double t, double dt) {
  // Just after the step the result climbs from -1 to 0, and just before it from 0 to 1. With dt =
  // 0.1, t = 0.05 gives -0.25 and t = 0.95 gives 0.25. A dt of 0 takes neither branch, so nothing
  // divides by it.
  if (t < dt) {
    t /= dt;
    return static_cast<float>(t + t - t * t - 1.0);
  }
  if (t > 1.0 - dt) {
    t = (t - 1.0) / dt;
    return static_cast<float>(t * t + t + t + 1.0);
  }
  return 0.0f;
}

}  // namespace

int Frames(float seconds) { return std::max(0, static_cast<int>(std::lround(seconds * kRate))); }

float NoteHz(float midi) { return 440.0f * std::pow(2.0f, (midi - 69.0f) / 12.0f); }

float Noise::Next() {
  // xorshift32
  state_ ^= state_ << 13;
  // A zero state would stay zero forever, so the constructor replaces seed 0; a nonzero state
  // never reaches zero through these shifts.
  state_ ^= state_ >> 17;
  state_ ^= state_ << 5;
  return static_cast<float>(state_) / 2147483648.0f - 1.0f;
}

float Noise::Range(float a, float b) { return a + (b - a) * (Next() * 0.5f + 0.5f); }

double Oscillator::Step(float hz, double* dt) {
  *dt = std::clamp(static_cast<double>(hz) / kRate, 0.0, 0.5);
  double p = phase;
  phase += *dt;
  // Subtracting the floor also brings back a public phase that was set well above 1.
  if (phase >= 1.0) phase -= std::floor(phase);
  return p;
}

float Oscillator::Sine(float hz) {
  double dt;
  return static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * Step(hz, &dt)));
}

float Oscillator::Square(float hz, float duty) {
  double dt;
  const double p = Step(hz, &dt);
  const double d = std::clamp(static_cast<double>(duty), 0.01, 0.99);
  float v = p < d ? 1.0f : -1.0f;
  v += Blep(p, dt);
  // q is the phase measured from the falling edge at d, wrapped to stay non-negative: d = 0.25 and
  // p = 0.1 give 0.85.
  double q = p - d;
  if (q < 0.0) q += 1.0;
  v -= Blep(q, dt);
  return v;
}

float Oscillator::Saw(float hz) {
  double dt;
  const double p = Step(hz, &dt);
  // The saw drops by 2 where the phase wraps, the reverse of the square's rising edge, hence the
  // minus.
  return static_cast<float>(2.0 * p - 1.0) - Blep(p, dt);
}

float Oscillator::Triangle(float hz) {
  double dt;
  const double p = Step(hz, &dt);
  return static_cast<float>(4.0 * std::fabs(p - 0.5) - 1.0);
}

float OnePole::LowPass(float x, float hz) {
  if (hz != hz_) {
    hz_ = hz;
    a_ = 1.0f - std::exp(-kTwoPi * std::max(hz, 1.0f) / kRate);
  }
  y_ += a_ * (x - y_);
  return y_;
}

float OnePole::HighPass(float x, float hz) { return x - LowPass(x, hz); }

void Svf::Run(float x, float hz, float q) {
  if (hz != hz_ || q != q_) {
    hz_ = hz;
    q_ = q;
    // tan grows without bound towards half the sample rate, so the cutoff stops at 0.45 of it,
    // 19845 Hz.
    g_ = std::tan(kPi * std::clamp(hz, 10.0f, kRate * 0.45f) / kRate);
    k_ = 1.0f / std::max(q, 0.05f);
  }
  const float g = g_, k = k_;
  const float a1 = 1.0f / (1.0f + g * (g + k));
  const float a2 = g * a1;
  const float a3 = g * a2;
  const float v3 = x - ic2_;
  const float v1 = a1 * ic1_ + a2 * v3;
  const float v2 = ic2_ + a2 * ic1_ + a3 * v3;
  // Trapezoidal integrator update: v1 and v2 must both be worked out from the old states before
  // either is overwritten.
  ic1_ = 2.0f * v1 - ic1_;
  ic2_ = 2.0f * v2 - ic2_;
  low_ = v2;
  band_ = v1;
  high_ = x - k * v1 - v2;
}

float Svf::LowPass(float x, float hz, float q) {
  Run(x, hz, q);
  return low_;
}

float Svf::BandPass(float x, float hz, float q) {
  Run(x, hz, q);
  return band_;
}

float Svf::HighPass(float x, float hz, float q) {
  Run(x, hz, q);
  return high_;
}

float Decay(float t, float tau) { return t <= 0.0f ? 1.0f : std::exp(-t / std::max(tau, 1e-6f)); }

float Rise(float t, float seconds) {
  // Tested first, so a rise of zero length gives 1 at t = 0 instead of dividing by zero.
  if (t >= seconds) return 1.0f;
  if (t <= 0.0f) return 0.0f;
  return 0.5f - 0.5f * std::cos(kPi * t / seconds);
}

float Glide(float from, float to, float f) {
  f = std::clamp(f, 0.0f, 1.0f);
  // Equal steps of f multiply by equal ratios: 100 to 400 at f = 0.5 gives 200. Both ends must be
  // nonzero and share a sign.
  return from * std::pow(to / from, f);
}

float SoftClip(float x) { return std::tanh(x); }

float Peak(const std::vector<float>& s) {
  float p = 0.0f;
  for (float v : s) p = std::max(p, std::fabs(v));
  return p;
}

void Normalise(std::vector<float>& s, float peak) {
  const float p = Peak(s);
  if (p <= 1e-9f) return;
  const float k = peak / p;
  for (float& v : s) v *= k;
}

void FadeEdges(std::vector<float>& s, float inSeconds, float outSeconds) {
  const int n = static_cast<int>(s.size());
  const int in = std::min(n, Frames(inSeconds)), out = std::min(n, Frames(outSeconds));
  // The end sample itself reaches exactly zero.
  for (int i = 0; i < in; ++i) s[static_cast<size_t>(i)] *= Rise(static_cast<float>(i), static_cast<float>(in));
  for (int i = 0; i < out; ++i)
    s[static_cast<size_t>(n - 1 - i)] *= Rise(static_cast<float>(i), static_cast<float>(out));
}

void FoldLoop(std::vector<float>& s, int loopFrames, int overlap, bool equalPower) {
  loopFrames = std::clamp(loopFrames, 0, static_cast<int>(s.size()));
  // The overlap can't exceed the samples past the loop: 1000 samples with loopFrames 900 and
  // overlap 200 blend only 100.
  overlap = std::clamp(overlap, 0, std::min(loopFrames, static_cast<int>(s.size()) - loopFrames));
  for (int i = 0; i < overlap; ++i) {
    // w runs 0 -> 1 across the overlap: the loop's start takes over from the sound that ran on.
    const float w = (static_cast<float>(i) + 0.5f) / static_cast<float>(overlap);
    float head = w, tail = 1.0f - w;
    if (equalPower) {
      // The squares of the two gains add up to 1, which keeps the power of unrelated signals
      // level.
      head = std::sin(0.5f * kPi * w);
      tail = std::cos(0.5f * kPi * w);
    }
    const size_t k = static_cast<size_t>(i);
    s[k] = s[k] * head + s[static_cast<size_t>(loopFrames) + k] * tail;
  }
  s.resize(static_cast<size_t>(loopFrames));
}

}  // namespace eng::synth
