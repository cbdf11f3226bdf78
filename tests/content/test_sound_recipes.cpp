// The made sounds and music: each id has a clip of its intended length, nothing clips, one-shots
// start and end at silence, loops join without a step, and each sound has the character of what it
// names (a rising pop, a falling zap, a sharp gunshot, a low rumble...).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/core/enum_table.h"
#include "game/content/sound_recipes.h"

namespace {

constexpr float kRate = 44100.0f;

const std::vector<float>& Samples(Sound id) {
  static std::map<Sound, std::vector<float>> made;
  auto it = made.find(id);
  if (it == made.end()) it = made.emplace(id, content::SynthesiseSound(id)).first;
  return it->second;
}

float Rms(const std::vector<float>& s, size_t from, size_t to) {
  to = std::min(to, s.size());
  if (to <= from) return 0.0f;
  double e = 0.0;
  for (size_t i = from; i < to; ++i) e += static_cast<double>(s[i]) * s[i];
  return static_cast<float>(std::sqrt(e / static_cast<double>(to - from)));
}

// Sign changes a second over [from, to): a rough pitch (or brightness, for noise).
float CrossingRate(const std::vector<float>& s, size_t from, size_t to) {
  int n = 0;
  for (size_t i = from + 1; i < to && i < s.size(); ++i) n += (s[i - 1] < 0.0f) != (s[i] < 0.0f);
  return static_cast<float>(n) * kRate / static_cast<float>(to - from);
}

// Energy at one frequency (Goertzel), normalised by length.
float EnergyAt(const std::vector<float>& s, float hz) {
  const double w = 2.0 * 3.14159265358979 * hz / kRate, c = 2.0 * std::cos(w);
  double a = 0.0, b = 0.0;
  for (float x : s) {
    const double y = x + c * a - b;
    b = a;
    a = y;
  }
  return static_cast<float>((a * a + b * b - c * a * b) / static_cast<double>(s.size()));
}

float MaxStep(const std::vector<float>& s) {
  float m = 0.0f;
  for (size_t i = 1; i < s.size(); ++i) m = std::max(m, std::fabs(s[i] - s[i - 1]));
  return m;
}

// The second-difference energy of `len` samples from `from`, reading the clip round and round.
float Roughness(const std::vector<float>& s, long from, int len) {
  const long n = static_cast<long>(s.size());
  auto at = [&](long i) { return s[static_cast<size_t>(((i % n) + n) % n)]; };
  double e = 0.0;
  for (long i = from; i < from + len; ++i) {
    const double d = at(i + 1) - 2.0 * at(i) + at(i - 1);
    e += d * d;
  }
  return static_cast<float>(e);
}

// A loop read round: no bigger step at the join than anywhere inside, no rougher there than the
// roughest stretch inside, and no bigger change of loudness across it than across any point inside
// (a piece's bar lines change it too; a fade at either end would change it far more).
void ExpectSeamless(const std::vector<float>& s, const std::string& name) {
  ASSERT_GT(s.size(), 8820u) << name;
  EXPECT_LE(std::fabs(s.front() - s.back()), MaxStep(s) * 1.01f) << name << ": a step at the join";
  const int window = 220;  // 5 ms
  float roughest = 0.0f;
  for (long i = window; i + 2 * window < static_cast<long>(s.size()); i += window / 2)
    roughest = std::max(roughest, Roughness(s, i, window));
  EXPECT_LE(Roughness(s, -window / 2, window), roughest * 1.2f) << name << ": a click at the join";
  const size_t side = 2205;  // 50 ms
  const float before = Rms(s, s.size() - side, s.size()), after = Rms(s, 0, side);
  EXPECT_GT(before, 0.01f) << name << ": silent at its end";
  EXPECT_GT(after, 0.01f) << name << ": silent at its start";
  float lowest = 1e9f, highest = 0.0f;
  for (size_t at = side; at + side <= s.size(); at += side) {
    const float r = Rms(s, at, at + side) / std::max(Rms(s, at - side, at), 1e-6f);
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
  }
  const float join = after / before;
  EXPECT_GE(join, lowest * 0.9f) << name << ": the level drops at the join";
  EXPECT_LE(join, highest * 1.1f) << name << ": the level jumps at the join";
}

struct LengthRow {
  Sound id;
  float seconds;
};

TEST(SoundRecipes, EveryIdHasAClipOfItsIntendedLength) {
  // What the game waits on (positional players, the async plays) is each clip's length.
  const LengthRow rows[] = {
      {Sound::Spawned, 0.08f},    {Sound::RagdollHit, 0.12f}, {Sound::AK47, 0.15f},
      {Sound::Sniper, 0.45f},     {Sound::Shotgun, 0.3f},     {Sound::Pistol, 0.1f},
      {Sound::Bow, 0.3f},         {Sound::RobotHit, 0.2f},    {Sound::SpawnedRagdoll, 0.15f},
      {Sound::SpawnedRobot, 0.25f}, {Sound::TankT90, 0.6f},   {Sound::Cyberpunk, 0.15f},
      {Sound::Click, 0.015f},     {Sound::Wall, 0.15f},       {Sound::Laser, 0.12f},
      {Sound::Scifi, 0.4f},       {Sound::LaserLoop, 2.0f},   {Sound::SwordSlash, 0.2f},
      {Sound::BlackHole, 3.0f},   {Sound::Catapult, 0.4f},    {Sound::AcidExplosion, 0.4f},
      {Sound::Liquid, 0.15f},     {Sound::Tap, 0.01f},        {Sound::MachineSwitch, 0.06f},
      {Sound::PumpkinHop, 0.22f}, {Sound::TeslaZap, 0.35f},   {Sound::TrapSnap, 0.3f},
      {Sound::MaterialBreak, 0.35f}, {Sound::GlassBreak, 0.5f}, {Sound::SyringeInject, 0.25f},
  };
  ASSERT_EQ(std::size(rows), static_cast<size_t>(kSoundCount));
  for (const LengthRow& r : rows) {
    const std::string name = eng::EnumName(r.id);
    const auto& clip = content::SoundClip(r.id);
    ASSERT_TRUE(clip) << name;
    EXPECT_EQ(clip->name(), name);
    EXPECT_NEAR(clip->length(), r.seconds, 1e-4f) << name;
    EXPECT_FALSE(clip->ready()) << name << ": made before anything needed it";
    EXPECT_EQ(Samples(r.id).size(), static_cast<size_t>(clip->frames())) << name;
    EXPECT_EQ(content::SoundLoops(r.id), r.id == Sound::LaserLoop || r.id == Sound::BlackHole) << name;
  }
  EXPECT_NEAR(content::MusicClip(Music::Login)->length(), 16.0f, 1e-4f);
  EXPECT_NEAR(content::MusicClip(Music::Main)->length(), 32.0f, 1e-4f);
  EXPECT_EQ(content::AllAudioClips().front(), content::MusicClip(Music::Login)) << "the first music comes first";
  EXPECT_EQ(content::AllAudioClips().size(), static_cast<size_t>(kSoundCount + kMusicCount));
}

TEST(SoundRecipes, NothingClipsAndEveryOneShotStartsAndEndsAtSilence) {
  for (int i = 0; i < kSoundCount; ++i) {
    const Sound id = static_cast<Sound>(i);
    const std::string name = eng::EnumName(id);
    const std::vector<float>& s = Samples(id);
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.99f) << name << " reaches full scale";
    EXPECT_GT(peak, 0.2f) << name << " is next to silent";
    // And the stored clip keeps clear of the 16-bit limits too.
    const auto& pcm = content::SoundClip(id)->pcm();
    EXPECT_EQ(std::count_if(pcm.begin(), pcm.end(), [](int16_t v) { return v >= 32767 || v <= -32767; }), 0)
        << name;
    if (content::SoundLoops(id)) continue;
    EXPECT_LT(std::fabs(s.front()), 1e-3f) << name;
    EXPECT_LT(std::fabs(s.back()), 1e-3f) << name;
    EXPECT_LT(std::fabs(s[1]), 0.02f) << name << " jumps in at its start";
    EXPECT_LT(std::fabs(s[s.size() - 2]), 0.02f) << name << " is cut off at its end";
  }
}

TEST(SoundRecipes, TheHumsLoopWithoutAJoinAndHoldTheirLevel) {
  for (Sound id : {Sound::LaserLoop, Sound::BlackHole}) {
    const std::vector<float>& s = Samples(id);
    ExpectSeamless(s, eng::EnumName(id));
    // Steady all the way: a hum does not fade.
    const size_t quarter = s.size() / 4;
    const float whole = Rms(s, 0, s.size());
    for (size_t q = 0; q < 4; ++q)
      EXPECT_NEAR(Rms(s, q * quarter, (q + 1) * quarter) / whole, 1.0f, 0.35f) << eng::EnumName(id) << " quarter " << q;
  }
}

TEST(SoundRecipes, TheMusicLoopsWithoutAJoinAndNeverFallsSilent) {
  for (Music id : {Music::Login, Music::Main}) {
    const std::string name = eng::EnumName(id);
    const std::vector<float> s = content::SynthesiseMusic(id);
    ASSERT_EQ(s.size(), static_cast<size_t>(std::lround(content::MusicLength(id) * kRate))) << name;
    float peak = 0.0f;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    EXPECT_LT(peak, 0.7f) << name << " sits under the effects";
    ExpectSeamless(s, name);
    for (size_t at = 0; at + 22050 <= s.size(); at += 22050)
      EXPECT_GT(Rms(s, at, at + 22050), 0.02f) << name << " falls silent at " << at / kRate << " s";
  }
  // The calm piece is calm: slower notes than the upbeat one, seen as fewer loudness swings.
  auto swings = [](const std::vector<float>& s) {
    int n = 0;
    float last = 0.0f;
    for (size_t at = 0; at + 441 <= s.size(); at += 441) {
      const float r = Rms(s, at, at + 441);
      if (r > last * 1.5f && r > 0.02f) ++n;
      last = r;
    }
    return static_cast<float>(n) / (static_cast<float>(s.size()) / kRate);
  };
  EXPECT_LT(swings(content::SynthesiseMusic(Music::Login)), swings(content::SynthesiseMusic(Music::Main)));
}

TEST(SoundRecipes, EachSoundHasTheCharacterOfItsName) {
  // Pitch sweeps, read as crossing rates of the first and last thirds.
  struct Sweep {
    Sound id;
    bool rising;
  } sweeps[] = {{Sound::Spawned, true},    {Sound::SpawnedRagdoll, true}, {Sound::Cyberpunk, false},
                {Sound::Laser, false},     {Sound::SwordSlash, false},    {Sound::TankT90, false}};
  for (const Sweep& w : sweeps) {
    const std::vector<float>& s = Samples(w.id);
    const size_t third = s.size() / 3;
    const float early = CrossingRate(s, 0, third), late = CrossingRate(s, 2 * third, s.size());
    if (w.rising)
      EXPECT_GT(late, early * 1.3f) << eng::EnumName(w.id) << " should rise";
    else
      EXPECT_LT(late, early / 1.3f) << eng::EnumName(w.id) << " should fall";
  }

  // Ticks and hums at their pitch: the named frequency carries more than its neighbours.
  struct Tone {
    Sound id;
    float hz;
  } tones[] = {{Sound::Click, 2000.0f}, {Sound::Tap, 1000.0f}, {Sound::LaserLoop, 110.0f}, {Sound::Scifi, 400.0f}};
  for (const Tone& t : tones) {
    const std::vector<float>& s = Samples(t.id);
    const float at = EnergyAt(s, t.hz);
    for (float other : {t.hz * 0.6f, t.hz * 1.7f})
      EXPECT_GT(at, EnergyAt(s, other) * 4.0f) << eng::EnumName(t.id) << " at " << t.hz << " vs " << other;
  }

  // Hits and shots: loudest at once, mostly gone by their last quarter.
  for (Sound id : {Sound::AK47, Sound::Sniper, Sound::Shotgun, Sound::Pistol, Sound::RagdollHit, Sound::Wall,
                   Sound::RobotHit, Sound::TankT90}) {
    const std::vector<float>& s = Samples(id);
    const size_t peakAt = static_cast<size_t>(
        std::max_element(s.begin(), s.end(), [](float a, float b) { return std::fabs(a) < std::fabs(b); }) - s.begin());
    EXPECT_LT(peakAt / kRate, 0.03f) << eng::EnumName(id) << " should hit at once";
    EXPECT_LT(Rms(s, s.size() * 3 / 4, s.size()), Rms(s, 0, s.size() / 4) * 0.25f) << eng::EnumName(id);
  }
  // Gunshots crack: bright at their start, unlike a dull thud.
  EXPECT_GT(CrossingRate(Samples(Sound::Pistol), 0, 441), CrossingRate(Samples(Sound::Wall), 0, 441) * 3.0f);
  // The sniper's report rolls on after the pistol's snap has gone.
  auto tail = [](Sound id) { return Rms(Samples(id), 4410, 8820) / Rms(Samples(id), 0, 2205); };
  EXPECT_GT(tail(Sound::Sniper), tail(Sound::Pistol) * 3.0f);
  // The black hole rumbles low: nearly all of it below 100 Hz, as the crossings show.
  EXPECT_LT(CrossingRate(Samples(Sound::BlackHole), 0, Samples(Sound::BlackHole).size()), 200.0f);
  // The tank's boom is deep next to a rifle's crack.
  EXPECT_GT(EnergyAt(Samples(Sound::TankT90), 60.0f), EnergyAt(Samples(Sound::AK47), 60.0f));
}

}  // namespace
