// Seedable random numbers with stable sequences: mt19937_64 under our own range mapping (the std
// distributions differ between library versions, which would break seeded runs and replays).
// Random is the game's one generator; Particles() and Services() are separate streams derived
// from the same seed, so effects and stand-in timing never shift game outcomes. Main thread only.
#pragma once

#include <cstdint>
#include <random>

#include "engine/math/vector.h"

namespace eng {

class RandomStream {
 public:
  explicit RandomStream(uint64_t seed = 0) : gen_(seed) {}
  void Seed(uint64_t seed) { gen_.seed(seed); }

  // Integer in [min, max); max <= min gives min. Unbiased (rejection), one or more draws.
  int Range(int min, int max);
  // a + (b - a) * u with u in [0, 1]: both ends reachable, a > b allowed. Non-finite bounds give
  // a when it is finite, else 0 (logged once).
  float Range(float a, float b);
  // Uniform in [0, 1], both ends included.
  float value();
  // Uniform in the unit disc / ball; a point on the unit circle.
  Vector2 insideUnitCircle();
  Vector3 insideUnitSphere();
  Vector2 onUnitCircle();
  uint64_t NextBits() { return gen_(); }

  // The mappings, exposed so tests can check the end points exactly.
  // u = top 24 bits / (2^24 - 1): 0 for all-zero bits, exactly 1 for all-one bits.
  static float UnitFromBits(uint64_t bits);
  // a at u = 0 and exactly b at u = 1, monotonic between.
  static float MapRange(float a, float b, float u);

 private:
  std::mt19937_64 gen_;
};

struct Random {
  // Reseeds the main generator and the derived streams.
  static void Seed(uint64_t seed);
  static uint64_t seed();
  // Seeds from the clock and returns the seed, for a windowed run to log.
  static uint64_t SeedFromClock();

  static int Range(int min, int max) { return Main().Range(min, max); }
  static float Range(float a, float b) { return Main().Range(a, b); }
  static float value() { return Main().value(); }
  static Vector2 insideUnitCircle() { return Main().insideUnitCircle(); }
  static Vector3 insideUnitSphere() { return Main().insideUnitSphere(); }
  static Vector2 onUnitCircle() { return Main().onUnitCircle(); }

  static RandomStream& Main();
  static RandomStream& Particles();
  static RandomStream& Services();
  // Seed of a derived stream: a fixed offset from the main seed, scrambled.
  static uint64_t DeriveSeed(uint64_t seed, uint64_t stream);
};

}  // namespace eng
