/*
 * Turns raw 64-bit generator output into floats, integers and points, and holds the process-wide
 * streams. Float results start from value(), while integer ranges reduce a raw draw directly. The
 * streams live in one static object that Random::Seed resets together. Some calls use a varying
 * number of draws, so a seeded run repeats only if each stream gets the same calls in the same
 * order.
 */
#include "engine/core/random.h"

#include <chrono>
#include <cmath>

#include "engine/core/log.h"

namespace eng {

float RandomStream::UnitFromBits(uint64_t bits) {
  constexpr uint64_t kMax = (uint64_t{1} << 24) - 1;  // every step exact in a float
  return static_cast<float>(static_cast<double>(bits >> 40) / static_cast<double>(kMax));
}

float RandomStream::MapRange(float a, float b, float u) {
  // a + (b - a) * u, except that std::lerp is exact at both ends (the plain form can miss b by an
  // ulp) and monotonic.
  return std::lerp(a, b, Mathf::Clamp01(u));
}

int RandomStream::Range(int min, int max) {
  if (max <= min) return min;
  // Widened first because the difference can overflow int: INT_MIN to INT_MAX spans 4294967295.
  // The early return above keeps span nonzero for the modulo.
  const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
  // Reject the top partial block so every value is equally likely.
  const uint64_t limit = UINT64_MAX - (UINT64_MAX % span + 1) % span;
  // With span 10, 2^64 leaves remainder 6, so the six highest values are redrawn.
  uint64_t x = gen_();
  while (x > limit) x = gen_();
  return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(x % span));
}

float RandomStream::value() { return UnitFromBits(gen_()); }

float RandomStream::Range(float a, float b) {
  // Returns before value(), so a bad bound uses up no draw.
  if (!std::isfinite(a) || !std::isfinite(b)) {
    Log::LogOnce(LogLevel::Warning, "random-range-nonfinite", "Random range with a non-finite bound");
    return std::isfinite(a) ? a : 0.0f;
  }
  return MapRange(a, b, value());
}

Vector2 RandomStream::insideUnitCircle() {
  while (true) {
    // Braced initializers evaluate left to right, which fixes x as the first draw. About 79% of
    // points (pi/4) are accepted.
    Vector2 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector3 RandomStream::insideUnitSphere() {
  while (true) {
    Vector3 p{Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f)};
    if (p.sqrMagnitude() <= 1.0f) return p;
  }
}

Vector2 RandomStream::onUnitCircle() {
  float a = value() * 2.0f * Mathf::PI;
  return {std::cos(a), std::sin(a)};
}

namespace {
constexpr uint64_t kDefaultSeed = 0x52616779617264ull;
constexpr uint64_t kParticlesStream = 1;
constexpr uint64_t kServicesStream = 2;

struct Streams {
  uint64_t seed = kDefaultSeed;
  RandomStream main{kDefaultSeed};
  RandomStream particles{Random::DeriveSeed(kDefaultSeed, kParticlesStream)};
  RandomStream services{Random::DeriveSeed(kDefaultSeed, kServicesStream)};
};

// Built on first use, so static initializers elsewhere can already draw.
Streams& S() {
  static Streams s;
  return s;
}
}  // namespace

uint64_t Random::DeriveSeed(uint64_t seed, uint64_t stream) {
  // splitmix64 of seed + stream * golden ratio: nearby seeds give unrelated streams.
  uint64_t z = seed + stream * 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Reseeds in place, so references from Main(), Particles() and Services() stay valid.
void Random::Seed(uint64_t seed) {
  Streams& s = S();
  s.seed = seed;
  s.main.Seed(seed);
  s.particles.Seed(DeriveSeed(seed, kParticlesStream));
  s.services.Seed(DeriveSeed(seed, kServicesStream));
}

uint64_t Random::seed() { return S().seed; }

uint64_t Random::SeedFromClock() {
  auto now = std::chrono::system_clock::now().time_since_epoch().count();
  // Stream 0 adds no offset, so this only scrambles the clock count.
  uint64_t seed = DeriveSeed(static_cast<uint64_t>(now), 0);
  Seed(seed);
  return seed;
}

RandomStream& Random::Main() { return S().main; }
RandomStream& Random::Particles() { return S().particles; }
RandomStream& Random::Services() { return S().services; }

}  // namespace eng
