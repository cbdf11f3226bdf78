// Sound recipes. Each effect is a few oscillators and filtered noise under fast envelopes, peak
// levelled (quieter for the interface ticks, loudest for the guns) and faded at both ends so it
// starts and stops at silence. The two hums are built from waves that fit a whole number of
// cycles in the loop, plus noise folded across the seam, so they repeat without a join.
#include "game/content/sound_recipes.h"

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>

#include "engine/audio/audio_clip.h"
#include "engine/audio/synth.h"
#include "engine/core/enum_table.h"

namespace content {

namespace {

using namespace eng::synth;

struct Recipe {
  float seconds;
  bool loops;
  std::function<std::vector<float>()> make;
};

// A clip of `seconds` whose sample i is f(t, i).
template <class F>
std::vector<float> Make(float seconds, F f) {
  const int n = Frames(seconds);
  std::vector<float> s(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) s[static_cast<size_t>(i)] = f(TimeOf(i));
  return s;
}

// Level and edge fades of a one-shot: `in` short enough to keep a gun's attack sharp.
std::vector<float> Finish(std::vector<float> s, float peak, float in = 0.001f, float out = 0.010f) {
  Normalise(s, peak);
  FadeEdges(s, in, out);
  return s;
}

std::vector<float> Spawned() {
  constexpr float len = 0.08f;
  Oscillator o;
  return Finish(Make(len,
                     [&](float t) {
                       const float f = Glide(300.0f, 600.0f, t / len);
                       return o.Sine(f) * Rise(t, 0.004f) * Decay(t, 0.035f);
                     }),
                0.6f, 0.002f);
}

std::vector<float> RagdollHit() {
  Noise n(11);
  Svf lp;
  Oscillator body;
  return Finish(Make(0.12f,
                     [&](float t) {
                       const float thud = lp.LowPass(n.Next(), 500.0f) * Decay(t, 0.025f);
                       const float low = body.Sine(Glide(110.0f, 80.0f, t / 0.12f)) * Decay(t, 0.045f);
                       return thud * 1.4f + low;
                     }),
                0.8f);
}

// A gun: a bright noise crack, a duller noise blast and a low body, saturated together.
struct Gun {
  float seconds;
  float crackGain, crackTau, crackHp;  // the report: bright, a few milliseconds
  float blastGain, blastTau, blastLp;  // the muzzle blast: duller, longer
  float bodyGain, bodyTau, bodyFrom, bodyTo;  // the thump, a falling low tone
  float drive, peak;
  uint32_t seed;
};

std::vector<float> Gunshot(const Gun& g, const std::function<float(float, Noise&)>& extra = nullptr) {
  Noise n(g.seed);
  OnePole hp;
  Svf lp;
  Oscillator body;
  return Finish(Make(g.seconds,
                     [&](float t) {
                       const float white = n.Next();
                       const float crack = hp.HighPass(white, g.crackHp) * Decay(t, g.crackTau) * g.crackGain;
                       const float blast = lp.LowPass(white, g.blastLp) * Decay(t, g.blastTau) * g.blastGain;
                       const float low =
                           body.Sine(Glide(g.bodyFrom, g.bodyTo, t / g.seconds)) * Decay(t, g.bodyTau) * g.bodyGain;
                       float v = crack + blast + low;
                       if (extra) v += extra(t, n);
                       return SoftClip(v * g.drive);
                     }),
                g.peak, 0.0005f, 0.012f);
}

std::vector<float> AK47() {
  // Short enough to repeat ten times a second without smearing.
  return Gunshot({0.15f, 3.0f, 0.01f, 1000.0f, 2.0f, 0.03f, 3000.0f, 0.5f, 0.03f, 190.0f, 140.0f, 1.5f, 0.9f, 21});
}

std::vector<float> Sniper() {
  // A loud crack and a long rolling tail (the report echoing off the far side).
  Svf tail;
  return Gunshot({0.45f, 3.5f, 0.008f, 800.0f, 2.0f, 0.025f, 4000.0f, 0.6f, 0.05f, 150.0f, 90.0f, 1.8f, 0.95f, 31},
                 [&](float t, Noise& n) {
                   const float cutoff = Glide(1400.0f, 250.0f, t / 0.45f);
                   return tail.LowPass(n.Next(), cutoff) * Decay(t, 0.15f) * Rise(t, 0.02f) * 1.6f;
                 });
}

std::vector<float> Shotgun() {
  return Gunshot({0.3f, 2.5f, 0.012f, 1200.0f, 3.0f, 0.07f, 2500.0f, 0.5f, 0.08f, 100.0f, 60.0f, 1.5f, 0.95f, 41});
}

std::vector<float> Pistol() {
  Oscillator click;
  return Gunshot({0.1f, 3.0f, 0.008f, 1500.0f, 1.2f, 0.012f, 3500.0f, 0.35f, 0.02f, 220.0f, 180.0f, 1.6f, 0.85f, 51},
                 [&](float t, Noise&) { return click.Sine(400.0f) * Decay(t, 0.006f); });
}

std::vector<float> Bow() {
  // A plucked string (a noise burst ringing in a delay line one period long) and the arrow's whoosh.
  constexpr float len = 0.3f;
  const int period = static_cast<int>(std::lround(kRate / 180.0f));
  std::vector<float> line(static_cast<size_t>(period));
  Noise n(61);
  for (float& v : line) v = n.Next();
  size_t at = 0;
  Svf whoosh;
  return Finish(Make(len,
                     [&](float t) {
                       const size_t next = (at + 1) % line.size();
                       const float string = line[at];
                       line[at] = 0.498f * (line[at] + line[next]);
                       at = next;
                       const float centre = Glide(2500.0f, 700.0f, t / len);
                       const float air = whoosh.BandPass(n.Next(), centre, 1.5f) * Rise(t, 0.06f) * Decay(t - 0.06f, 0.08f);
                       return string * 0.8f * Decay(t, 0.12f) + air * 1.5f;
                     }),
                0.75f, 0.0005f);
}

std::vector<float> RobotHit() {
  // Metal: three inharmonic partials that die at their own rates, over a tick.
  Oscillator a, b, c;
  Noise n(71);
  OnePole hp;
  return Finish(Make(0.2f,
                     [&](float t) {
                       return a.Sine(520.0f) * Decay(t, 0.08f) + 0.7f * b.Sine(1130.0f) * Decay(t, 0.05f) +
                              0.5f * c.Sine(1870.0f) * Decay(t, 0.03f) +
                              0.6f * hp.HighPass(n.Next(), 2000.0f) * Decay(t, 0.003f);
                     }),
                0.8f, 0.0005f);
}

std::vector<float> SpawnedRagdoll() {
  constexpr float len = 0.15f;
  Oscillator o, sub;
  return Finish(Make(len,
                     [&](float t) {
                       // Fast at first, then settling: a bubble's bloop.
                       const float f = Glide(200.0f, 500.0f, std::sqrt(t / len));
                       return (o.Sine(f) + 0.25f * sub.Triangle(f * 0.5f)) * Rise(t, 0.005f) * Decay(t, 0.06f);
                     }),
                0.6f, 0.003f);
}

std::vector<float> SpawnedRobot() {
  // A servo whirring up, then a beep.
  Oscillator servo, wobble, beep;
  Svf bp;
  return Finish(Make(0.25f,
                     [&](float t) {
                       float v = 0.0f;
                       if (t < 0.165f) {
                         const float f = Glide(140.0f, 260.0f, t / 0.16f) * (1.0f + 0.03f * wobble.Sine(30.0f));
                         v += bp.BandPass(servo.Saw(f), 900.0f, 2.0f) * 2.0f * Rise(t, 0.01f) *
                              (1.0f - Rise(t - 0.13f, 0.03f));
                       }
                       if (t >= 0.17f) v += 0.35f * beep.Square(880.0f) * Rise(t - 0.17f, 0.004f);
                       return v;
                     }),
                0.55f);
}

std::vector<float> TankT90() {
  Oscillator boom;
  Noise n(101);
  Svf rumble;
  OnePole hp;
  constexpr float len = 0.6f;
  return Finish(Make(len,
                     [&](float t) {
                       const float white = n.Next();
                       const float low = boom.Sine(Glide(85.0f, 40.0f, t / 0.4f)) * Decay(t, 0.22f);
                       const float body = rumble.LowPass(white, Glide(1500.0f, 200.0f, t / len)) * Decay(t, 0.12f);
                       const float crack = hp.HighPass(white, 1500.0f) * Decay(t, 0.012f);
                       return SoftClip((low * 1.2f + body * 2.5f + crack * 2.0f) * 1.6f);
                     }),
                0.95f, 0.0005f, 0.02f);
}

std::vector<float> Cyberpunk() {
  constexpr float len = 0.15f;
  Oscillator saw, sq;
  OnePole lp;
  return Finish(Make(len,
                     [&](float t) {
                       const float f = Glide(1200.0f, 200.0f, t / len);
                       const float v = saw.Saw(f) + 0.3f * sq.Square(f * 1.01f);
                       return lp.LowPass(v, 6000.0f) * Rise(t, 0.002f) * Decay(t, 0.06f);
                     }),
                0.7f);
}

std::vector<float> Click() {
  Oscillator o;
  Noise n(121);
  OnePole hp;
  return Finish(Make(0.015f,
                     [&](float t) {
                       return o.Sine(2000.0f) * Decay(t, 0.003f) + 0.3f * hp.HighPass(n.Next(), 4000.0f) * Decay(t, 0.001f);
                     }),
                0.5f, 0.0004f, 0.004f);
}

std::vector<float> Wall() {
  Oscillator o;
  Noise n(131);
  Svf lp;
  return Finish(Make(0.15f,
                     [&](float t) {
                       return o.Sine(Glide(110.0f, 70.0f, t / 0.15f)) * Decay(t, 0.04f) +
                              lp.LowPass(n.Next(), 600.0f) * Decay(t, 0.02f) * 1.5f;
                     }),
                0.8f);
}

std::vector<float> Laser() {
  constexpr float len = 0.12f;
  Oscillator o;
  OnePole lp;
  return Finish(Make(len,
                     [&](float t) {
                       return lp.LowPass(o.Square(Glide(1500.0f, 300.0f, t / len)), 5000.0f) * Rise(t, 0.002f) *
                              Decay(t, 0.05f);
                     }),
                0.55f);
}

std::vector<float> Scifi() {
  // A 400 Hz tone frequency-modulated at 30 Hz: a wobbling energy shot.
  constexpr float len = 0.4f;
  return Finish(Make(len,
                     [&](float t) {
                       const float mod = 4.0f * std::sin(kTwoPi * 30.0f * t);
                       const float v = std::sin(kTwoPi * 400.0f * t + mod) + 0.3f * std::sin(kTwoPi * 800.0f * t + 2.0f * mod);
                       return v * Rise(t, 0.01f) * std::pow(1.0f - t / len, 1.5f);
                     }),
                0.6f, 0.002f);
}

std::vector<float> LaserLoop() {
  // 110 and 220 Hz saws (and a 110.5 Hz one beating against the first once per loop), low-passed,
  // with a 4 Hz shimmer: every rate fits whole cycles in 2 s. The saws come from the exact phase
  // of t, so the waveform at the end runs on into the start.
  constexpr float len = 2.0f;
  auto saw = [](double phase) {
    const double p = phase - std::floor(phase);
    return static_cast<float>(2.0 * p - 1.0);
  };
  std::vector<float> s = Make(len, [&](float t) {
    const double td = t;
    const float v = saw(110.0 * td) + 0.6f * saw(110.5 * td) + 0.5f * saw(220.0 * td);
    return v * (0.85f + 0.15f * std::sin(kTwoPi * 4.0f * t));
  });
  // A low-pass run twice round the loop, so its state where the loop starts is its state at the end.
  Svf lp;
  for (int pass = 0; pass < 2; ++pass) {
    std::vector<float> out(s.size());
    for (size_t i = 0; i < s.size(); ++i) out[i] = lp.LowPass(s[i], 1800.0f, 0.8f);
    if (pass == 1) s = std::move(out);
  }
  Normalise(s, 0.5f);
  return s;
}

std::vector<float> SwordSlash() {
  // A noise band sweeping down: a blade through the air.
  constexpr float len = 0.2f;
  Noise n(171);
  Svf bp;
  return Finish(Make(len,
                     [&](float t) {
                       const float centre = Glide(2000.0f, 600.0f, t / len);
                       return bp.BandPass(n.Next(), centre, 2.5f) * Rise(t, 0.04f) * Decay(t - 0.04f, 0.06f);
                     }),
                0.7f, 0.002f);
}

std::vector<float> BlackHole() {
  // Low sines between 40 and 60 Hz beating slowly (each fits whole cycles in 3 s) under a
  // low-passed noise rumble folded across the seam.
  constexpr float len = 3.0f;
  const int frames = Frames(len), overlap = Frames(0.3f);
  const float hz[] = {40.0f, 140.0f / 3.0f, 50.0f, 160.0f / 3.0f, 60.0f};
  std::vector<float> s = Make(len, [&](float t) {
    float v = 0.0f;
    for (int k = 0; k < 5; ++k) v += std::sin(kTwoPi * hz[k] * t + static_cast<float>(k));
    const float swell = 0.75f + 0.25f * std::sin(kTwoPi * t / len);
    return v * 0.25f * swell;
  });
  Noise n(181);
  Svf lp;
  std::vector<float> rumble(static_cast<size_t>(frames + overlap));
  for (float& v : rumble) v = lp.LowPass(n.Next(), 120.0f, 1.0f) * 3.0f;
  FoldLoop(rumble, frames, overlap, true);
  for (size_t i = 0; i < s.size(); ++i) s[i] += rumble[i];
  Normalise(s, 0.7f);
  return s;
}

std::vector<float> Catapult() {
  // A wooden creak (a train of ticks ringing a resonant band), then the arm's swoosh.
  constexpr float len = 0.4f;
  Noise n(191), gap(193);
  Svf wood, air;
  float nextTick = 0.0f;
  return Finish(Make(len,
                     [&](float t) {
                       float tick = 0.0f;
                       if (t < 0.22f && t >= nextTick) {
                         tick = 1.0f;
                         nextTick = t + gap.Range(0.012f, 0.025f);
                       }
                       const float creak = wood.BandPass(tick, 700.0f, 8.0f) * 6.0f * (1.0f - Rise(t - 0.18f, 0.04f));
                       const float centre = t < 0.3f ? Glide(500.0f, 1800.0f, (t - 0.15f) / 0.15f)
                                                     : Glide(1800.0f, 600.0f, (t - 0.3f) / 0.1f);
                       const float swoosh =
                           air.BandPass(n.Next(), centre, 1.8f) * Rise(t - 0.15f, 0.08f) * Decay(t - 0.23f, 0.06f);
                       return creak + swoosh * 1.5f;
                     }),
                0.75f);
}

std::vector<float> AcidExplosion() {
  // A splash with bubbles popping out of it, fewer as it settles.
  constexpr float len = 0.4f;
  Noise n(201), pick(203);
  Svf lp;
  std::vector<float> s = Make(len, [&](float t) { return lp.LowPass(n.Next(), 1800.0f) * Decay(t, 0.06f) * 0.7f; });
  for (int b = 0; b < 26; ++b) {
    const float u = pick.Range(0.0f, 1.0f);
    const float onset = 0.33f * u * u;
    const float dur = pick.Range(0.02f, 0.05f), f0 = pick.Range(300.0f, 1100.0f), amp = pick.Range(0.25f, 0.5f);
    const int start = Frames(onset), count = Frames(dur);
    double phase = 0.0;
    for (int i = 0; i < count && start + i < static_cast<int>(s.size()); ++i) {
      const float t = TimeOf(i);
      phase += f0 * (1.0f + 2.0f * t / dur) / kRate;
      s[static_cast<size_t>(start + i)] += amp * std::sin(kPi * t / dur) * static_cast<float>(std::sin(kTwoPi * phase));
    }
  }
  return Finish(std::move(s), 0.8f, 0.002f);
}

std::vector<float> Liquid() {
  Noise n(211);
  Svf bp;
  Oscillator gurgle;
  return Finish(Make(0.15f,
                     [&](float t) {
                       const float squirt = bp.BandPass(n.Next(), 800.0f, 3.0f) * Rise(t, 0.01f) * Decay(t, 0.05f);
                       const float f = 300.0f + 120.0f * std::sin(kTwoPi * 37.0f * t);
                       return squirt * 2.5f + 0.5f * gurgle.Sine(f) * Decay(t, 0.07f);
                     }),
                0.6f, 0.002f);
}

std::vector<float> Tap() {
  Oscillator o;
  return Finish(Make(0.01f, [&](float t) { return o.Sine(1000.0f) * Decay(t, 0.003f); }), 0.35f, 0.0005f, 0.003f);
}

// ---- machines, materials and syringes

// A relay clack: a short square blip over a tick of noise.
std::vector<float> MachineSwitch() {
  Noise n(61);
  OnePole hp;
  Oscillator o;
  return Finish(Make(0.06f,
                     [&](float t) {
                       return o.Square(Glide(900.0f, 600.0f, t / 0.06f), 0.3f) * Decay(t, 0.012f) * 0.6f +
                              hp.HighPass(n.Next(), 3000.0f) * Decay(t, 0.004f);
                     }),
                0.45f);
}

// A hollow boing rising as the pumpkin leaves the ground.
std::vector<float> PumpkinHop() {
  Oscillator o, wobble;
  constexpr float len = 0.22f;
  return Finish(Make(len,
                     [&](float t) {
                       const float f = Glide(140.0f, 360.0f, t / len) * (1.0f + 0.06f * wobble.Sine(18.0f));
                       return o.Triangle(f) * Rise(t, 0.005f) * Decay(t, 0.09f);
                     }),
                0.5f);
}

// A crackling electric discharge: buzzing saw bursts gated by noise.
std::vector<float> TeslaZap() {
  Noise n(71), gate(72);
  Svf bp;
  Oscillator buzz;
  float g = 1.0f;
  int held = 0;
  return Finish(Make(0.35f,
                     [&](float t) {
                       if (--held <= 0) {
                         g = gate.Range(0.2f, 1.0f);
                         held = 200 + static_cast<int>(gate.Range(0.0f, 600.0f));
                       }
                       const float crackle = bp.BandPass(n.Next(), 2500.0f, 1.5f) * 2.0f;
                       return SoftClip((crackle + buzz.Saw(120.0f) * 0.5f) * g * Decay(t, 0.12f) * 2.0f);
                     }),
                0.7f, 0.0005f, 0.02f);
}

// Steel jaws slamming: a hard click and a ringing clang.
std::vector<float> TrapSnap() {
  Noise n(81);
  OnePole hp;
  Oscillator a, b;
  return Finish(Make(0.3f,
                     [&](float t) {
                       const float click = hp.HighPass(n.Next(), 2000.0f) * Decay(t, 0.006f) * 1.5f;
                       const float ring = (a.Sine(1240.0f) + 0.6f * b.Sine(1870.0f)) * Decay(t, 0.08f) * 0.5f;
                       return click + ring;
                     }),
                0.75f, 0.0005f);
}

// A block breaking: a dull crunch of low noise and a thud.
std::vector<float> MaterialBreak() {
  Noise n(91);
  Svf lp;
  Oscillator body;
  return Finish(Make(0.35f,
                     [&](float t) {
                       const float crunch = lp.LowPass(n.Next(), Glide(2500.0f, 400.0f, t / 0.35f)) * Decay(t, 0.09f) * 1.6f;
                       const float thud = body.Sine(Glide(90.0f, 50.0f, t / 0.2f)) * Decay(t, 0.05f);
                       return SoftClip(crunch + thud);
                     }),
                0.8f);
}

// Glass shattering: bright noise and a scatter of high tinkles.
std::vector<float> GlassBreak() {
  Noise n(101);
  Svf hp;
  std::array<Oscillator, 4> bells;
  const std::array<float, 4> hz = {3100.0f, 4200.0f, 5300.0f, 6600.0f};
  const std::array<float, 4> at = {0.0f, 0.05f, 0.11f, 0.19f};
  return Finish(Make(0.5f,
                     [&](float t) {
                       float v = hp.HighPass(n.Next(), 4000.0f) * Decay(t, 0.05f) * 1.5f;
                       for (size_t k = 0; k < bells.size(); ++k)
                         if (t >= at[k]) v += bells[k].Sine(hz[k]) * Decay(t - at[k], 0.06f) * 0.4f;
                       return v;
                     }),
                0.7f, 0.0005f);
}

// A needle going in: a soft pop and a short hiss.
std::vector<float> SyringeInject() {
  Noise n(111);
  Svf bp;
  Oscillator pop;
  return Finish(Make(0.25f,
                     [&](float t) {
                       const float p = pop.Sine(Glide(700.0f, 300.0f, t / 0.03f)) * Decay(t, 0.012f);
                       const float hiss = bp.BandPass(n.Next(), 6000.0f, 1.0f) * Rise(t, 0.03f) * Decay(t, 0.08f);
                       return p + hiss * 0.8f;
                     }),
                0.5f);
}

const std::array<Recipe, kSoundCount>& Recipes() {
  static const std::array<Recipe, kSoundCount> table = {{
      {0.08f, false, Spawned},        {0.12f, false, RagdollHit},   {0.15f, false, AK47},
      {0.45f, false, Sniper},         {0.3f, false, Shotgun},       {0.1f, false, Pistol},
      {0.3f, false, Bow},             {0.2f, false, RobotHit},      {0.15f, false, SpawnedRagdoll},
      {0.25f, false, SpawnedRobot},   {0.6f, false, TankT90},       {0.15f, false, Cyberpunk},
      {0.015f, false, Click},         {0.15f, false, Wall},         {0.12f, false, Laser},
      {0.4f, false, Scifi},           {2.0f, true, LaserLoop},      {0.2f, false, SwordSlash},
      {3.0f, true, BlackHole},        {0.4f, false, Catapult},      {0.4f, false, AcidExplosion},
      {0.15f, false, Liquid},         {0.01f, false, Tap},          {0.06f, false, MachineSwitch},
      {0.22f, false, PumpkinHop},     {0.35f, false, TeslaZap},     {0.3f, false, TrapSnap},
      {0.35f, false, MaterialBreak},  {0.5f, false, GlassBreak},    {0.25f, false, SyringeInject},
  }};
  return table;
}

// ---- music

// A note of a part: when (beats from the loop start), how long (beats), which (MIDI), how loud.
struct Note {
  float beat, beats;
  int midi;
  float velocity;
};

enum class Wave { Pulse50, Pulse25, Pulse12, Triangle };

struct Instrument {
  Wave wave;
  float attack, decay, sustain, release;  // seconds, seconds, level, seconds
  float gain;
  float vibratoHz = 0.0f, vibratoDepth = 0.0f;  // depth as a fraction of the pitch
};

// "E5:1.5 D5:0.5 r:1 ..." read from `startBeat` on: note names with octaves (C4 = 60), sharps as #,
// rests as r; each with its length in beats.
std::vector<Note> Line(float startBeat, const char* text, float velocity) {
  std::vector<Note> out;
  float beat = startBeat;
  const char* p = text;
  while (*p) {
    while (*p == ' ') ++p;
    if (!*p) break;
    int midi = -1;
    if (*p == 'r') {
      ++p;
    } else {
      static const int offsets[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G
      midi = offsets[*p - 'A'];
      ++p;
      if (*p == '#') {
        ++midi;
        ++p;
      }
      midi += 12 * (*p - '0' + 1);
      ++p;
    }
    float beats = 0.0f;
    if (*p == ':') {
      char* end = nullptr;
      beats = std::strtof(p + 1, &end);
      p = end;
    }
    if (midi >= 0) out.push_back({beat, beats, midi, velocity});
    beat += beats;
  }
  return out;
}

float WaveAt(Oscillator& o, Wave w, float hz) {
  switch (w) {
    case Wave::Pulse50: return o.Square(hz, 0.5f);
    case Wave::Pulse25: return o.Square(hz, 0.25f);
    case Wave::Pulse12: return o.Square(hz, 0.125f);
    case Wave::Triangle: return o.Triangle(hz);
  }
  return 0.0f;
}

// Adds the notes into the loop `out`; what rings past its end comes back in at its start.
void RenderPart(std::vector<float>& out, float bpm, const std::vector<Note>& notes, const Instrument& ins) {
  const float spb = 60.0f / bpm;
  const int n = static_cast<int>(out.size());
  for (const Note& note : notes) {
    Oscillator o;
    const float hz = NoteHz(static_cast<float>(note.midi));
    const float gate = note.beats * spb * 0.92f;
    const int start = Frames(note.beat * spb), count = Frames(gate + ins.release);
    // The decay toward the sustain level, one factor a sample (an exp per sample is the cost here).
    const float step = std::exp(-1.0f / (ins.decay * kRate));
    float decay = 1.0f;
    for (int i = 0; i < count; ++i) {
      const float t = TimeOf(i);
      float env = 1.0f;
      if (t < ins.attack) {
        env = t / ins.attack;
      } else {
        env = ins.sustain + (1.0f - ins.sustain) * decay;
        decay *= step;
      }
      if (t > gate) env *= 1.0f - Rise(t - gate, ins.release);
      const float vib = ins.vibratoDepth > 0.0f ? 1.0f + ins.vibratoDepth * std::sin(kTwoPi * ins.vibratoHz * t) : 1.0f;
      out[static_cast<size_t>((start + i) % n)] += WaveAt(o, ins.wave, hz * vib) * env * note.velocity * ins.gain;
    }
  }
}

enum class Drum { Kick, Snare, Hat };

void RenderDrums(std::vector<float>& out, float bpm, const std::vector<std::pair<float, Drum>>& hits, float gain) {
  const float spb = 60.0f / bpm;
  const int n = static_cast<int>(out.size());
  Noise noise(301);
  for (const auto& [beat, kind] : hits) {
    Oscillator o;
    OnePole hp;
    const float len = kind == Drum::Kick ? 0.25f : kind == Drum::Snare ? 0.18f : 0.05f;
    const int start = Frames(beat * spb), count = Frames(len);
    for (int i = 0; i < count; ++i) {
      const float t = TimeOf(i);
      float v = 0.0f;
      switch (kind) {
        case Drum::Kick: v = o.Sine(Glide(150.0f, 45.0f, t / 0.12f)) * Decay(t, 0.09f); break;
        case Drum::Snare:
          v = 0.7f * hp.HighPass(noise.Next(), 1500.0f) * Decay(t, 0.06f) + 0.5f * o.Sine(190.0f) * Decay(t, 0.03f);
          break;
        case Drum::Hat: v = 0.3f * hp.HighPass(noise.Next(), 7000.0f) * Decay(t, 0.015f); break;
      }
      v *= Rise(t, 0.001f) * (1.0f - Rise(t - (len - 0.01f), 0.01f));
      out[static_cast<size_t>((start + i) % n)] += v * gain;
    }
  }
}

// A chord's tones (MIDI), root first.
struct Chord {
  int root, third, fifth;
};

// The mix, softened by a low-pass run twice round the loop (its state at the start is that of the
// end), then levelled under the effects.
std::vector<float> Master(std::vector<float> s) {
  OnePole lp;
  for (int pass = 0; pass < 2; ++pass)
    for (float& v : s) {
      const float y = lp.LowPass(v, 9000.0f);
      if (pass == 1) v = y;
    }
  Normalise(s, 0.5f);
  return s;
}

std::vector<float> Login() {
  // Calm: A minor at 90 bpm, six bars; a triangle bass, a soft arpeggio, a singing lead.
  constexpr float bpm = 90.0f;
  std::vector<float> s(static_cast<size_t>(Frames(16.0f)));
  const Chord chords[6] = {{57, 60, 64}, {53, 57, 60}, {60, 64, 67}, {55, 59, 62}, {50, 53, 57}, {52, 56, 59}};
  std::vector<Note> bass, arp;
  for (int bar = 0; bar < 6; ++bar) {
    const Chord& c = chords[bar];
    const float b0 = 4.0f * bar;
    int root = c.root - 12;
    if (root > 47) root -= 12;
    bass.push_back({b0, 1.5f, root, 1.0f});
    bass.push_back({b0 + 1.5f, 0.5f, root + 7, 0.8f});
    bass.push_back({b0 + 2.0f, 2.0f, root, 0.9f});
    const int tones[8] = {c.root, c.third, c.fifth, c.root + 12, c.fifth, c.third, c.root + 12, c.fifth};
    for (int k = 0; k < 8; ++k) arp.push_back({b0 + 0.5f * k, 0.45f, tones[k], k % 2 ? 0.6f : 0.8f});
  }
  const std::vector<Note> lead = Line(0.0f,
                                      "E5:1.5 D5:0.5 C5:1 E5:1  F5:1.5 E5:0.5 C5:2  G5:1.5 E5:0.5 C5:1 D5:1 "
                                      "D5:1.5 B4:0.5 G4:2  A4:1 D5:1 F5:1 E5:1  E5:2 G#4:1 B4:1",
                                      1.0f);
  std::vector<std::pair<float, Drum>> shaker;
  for (int k = 0; k < 24; ++k) shaker.push_back({k + 0.5f, Drum::Hat});
  RenderPart(s, bpm, bass, {Wave::Triangle, 0.01f, 0.3f, 0.6f, 0.12f, 0.6f});
  RenderPart(s, bpm, arp, {Wave::Pulse25, 0.004f, 0.12f, 0.2f, 0.1f, 0.13f});
  RenderPart(s, bpm, lead, {Wave::Pulse50, 0.03f, 0.4f, 0.6f, 0.25f, 0.22f, 5.0f, 0.004f});
  RenderDrums(s, bpm, shaker, 0.5f);
  return Master(std::move(s));
}

std::vector<float> MainTheme() {
  // Upbeat: C major at 120 bpm, sixteen bars; drums, a running bass, a lead, an arpeggio that joins
  // in the second half.
  constexpr float bpm = 120.0f;
  std::vector<float> s(static_cast<size_t>(Frames(32.0f)));
  const Chord C{60, 64, 67}, G{55, 59, 62}, Am{57, 60, 64}, F{53, 57, 60}, Em{52, 55, 59};
  const Chord bars[16] = {C, G, Am, F, C, G, Am, F, F, G, Em, Am, F, G, C, G};
  std::vector<Note> bass, arp;
  std::vector<std::pair<float, Drum>> drums;
  for (int bar = 0; bar < 16; ++bar) {
    const Chord& c = bars[bar];
    const float b0 = 4.0f * bar;
    const int root = c.root - 12;
    const int run[8] = {root, root, root + 12, root, root + 7, root, root + 12, root + 7};
    for (int k = 0; k < 8; ++k) bass.push_back({b0 + 0.5f * k, 0.45f, run[k], k % 2 ? 0.75f : 1.0f});
    if (bar >= 8)
      for (int k = 0; k < 16; ++k) {
        const int tones[4] = {c.root, c.third, c.fifth, c.third};
        arp.push_back({b0 + 0.25f * k, 0.22f, tones[k % 4] + 12, 0.7f});
      }
    drums.push_back({b0, Drum::Kick});
    drums.push_back({b0 + 2.0f, Drum::Kick});
    if (bar % 2 == 1) drums.push_back({b0 + 2.5f, Drum::Kick});
    drums.push_back({b0 + 1.0f, Drum::Snare});
    drums.push_back({b0 + 3.0f, Drum::Snare});
    for (int k = 0; k < 8; ++k) drums.push_back({b0 + 0.5f * k, Drum::Hat});
  }
  const std::vector<Note> lead = Line(0.0f,
                                      // C G Am F
                                      "E5:0.5 G5:0.5 C6:1 B5:0.5 G5:0.5 E5:1  D5:0.5 G5:0.5 B5:1 A5:0.5 G5:0.5 D5:1 "
                                      "C5:0.5 E5:0.5 A5:1 G5:0.5 E5:0.5 C5:1  F5:0.5 A5:0.5 C6:1 A5:0.5 G5:0.5 F5:0.5 E5:0.5 "
                                      // C G Am F, answered
                                      "G5:1 E5:0.5 G5:0.5 C6:1.5 r:0.5  B5:1 G5:0.5 B5:0.5 D6:1.5 r:0.5 "
                                      "A5:1 E5:0.5 A5:0.5 C6:1 B5:1  A5:1 F5:0.5 A5:0.5 G5:2 "
                                      // F G Em Am
                                      "A5:1.5 G5:0.5 F5:1 E5:1  D5:1.5 E5:0.5 F5:1 G5:1  E5:1.5 D5:0.5 E5:1 G5:1  A5:3 r:1 "
                                      // F G C G, back to the top
                                      "C6:1 A5:1 F5:1 A5:1  B5:1 G5:1 D5:1 G5:1  C6:2 G5:1 E5:1  D5:1 G5:1 B5:1 D6:1",
                                      1.0f);
  RenderPart(s, bpm, bass, {Wave::Triangle, 0.005f, 0.15f, 0.7f, 0.05f, 0.7f});
  RenderPart(s, bpm, arp, {Wave::Pulse12, 0.002f, 0.08f, 0.3f, 0.05f, 0.1f});
  RenderPart(s, bpm, lead, {Wave::Pulse50, 0.01f, 0.2f, 0.55f, 0.08f, 0.24f, 6.0f, 0.003f});
  RenderDrums(s, bpm, drums, 0.9f);
  return Master(std::move(s));
}

struct Song {
  float seconds;
  std::vector<float> (*make)();
};

const Song& SongOf(Music id) {
  static const Song songs[kMusicCount] = {{16.0f, Login}, {32.0f, MainTheme}};
  return songs[static_cast<int>(id)];
}

bool ValidSound(Sound id) { return static_cast<int>(id) >= 0 && static_cast<int>(id) < kSoundCount; }
bool ValidMusic(Music id) { return static_cast<int>(id) >= 0 && static_cast<int>(id) < kMusicCount; }

}  // namespace

std::vector<float> SynthesiseSound(Sound id) { return ValidSound(id) ? Recipes()[static_cast<size_t>(id)].make() : std::vector<float>{}; }
std::vector<float> SynthesiseMusic(Music id) { return ValidMusic(id) ? SongOf(id).make() : std::vector<float>{}; }
float SoundLength(Sound id) { return ValidSound(id) ? Recipes()[static_cast<size_t>(id)].seconds : 0.0f; }
float MusicLength(Music id) { return ValidMusic(id) ? SongOf(id).seconds : 0.0f; }
bool SoundLoops(Sound id) { return ValidSound(id) && Recipes()[static_cast<size_t>(id)].loops; }

const std::shared_ptr<eng::AudioClip>& SoundClip(Sound id) {
  static const std::array<std::shared_ptr<eng::AudioClip>, kSoundCount> clips = [] {
    std::array<std::shared_ptr<eng::AudioClip>, kSoundCount> a;
    for (int i = 0; i < kSoundCount; ++i) {
      const Sound s = static_cast<Sound>(i);
      a[static_cast<size_t>(i)] =
          eng::AudioClip::Deferred(eng::EnumName(s), Frames(SoundLength(s)), [s] { return SynthesiseSound(s); });
    }
    return a;
  }();
  static const std::shared_ptr<eng::AudioClip> none;
  return ValidSound(id) ? clips[static_cast<size_t>(id)] : none;
}

const std::shared_ptr<eng::AudioClip>& MusicClip(Music id) {
  static const std::array<std::shared_ptr<eng::AudioClip>, kMusicCount> clips = [] {
    std::array<std::shared_ptr<eng::AudioClip>, kMusicCount> a;
    for (int i = 0; i < kMusicCount; ++i) {
      const Music m = static_cast<Music>(i);
      a[static_cast<size_t>(i)] =
          eng::AudioClip::Deferred(eng::EnumName(m), Frames(MusicLength(m)), [m] { return SynthesiseMusic(m); });
    }
    return a;
  }();
  static const std::shared_ptr<eng::AudioClip> none;
  return ValidMusic(id) ? clips[static_cast<size_t>(id)] : none;
}

std::vector<std::shared_ptr<eng::AudioClip>> AllAudioClips() {
  // In the order a starting game needs them: the first music, the effects, the rest.
  std::vector<std::shared_ptr<eng::AudioClip>> all{MusicClip(Music::Login)};
  for (int i = 0; i < kSoundCount; ++i) all.push_back(SoundClip(static_cast<Sound>(i)));
  for (int i = 0; i < kMusicCount; ++i)
    if (static_cast<Music>(i) != Music::Login) all.push_back(MusicClip(static_cast<Music>(i)));
  return all;
}

}  // namespace content
