// Effect and test-object templates: painted sprites on pooled roots.
#include "game/content/effect_templates.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/paint.h"
#include "engine/render/sprite_slicer.h"
#include "game/characters/count_down_clock.h"
#include "game/content/procedural_art.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/object_explodable.h"
#include "engine/render/particle_system.h"

namespace content {
namespace {

using art::Hex;
using eng::Color;
using eng::Texture;
namespace Paint = eng::Paint;
using TexPtr = std::shared_ptr<Texture>;

// The value picks a case in two switches, PaintEffect for the texture and SetUpEmitter for the
// particles. Neither has a default, so a new value needs a case in both. Without one in
// PaintEffect the returned texture pointer stays null.
enum class Look { Spray, Flash, Sparks, Flame, Fireball, Cluster, Mist, Shards, Snow, Glitter, Smoke, Splash, Clock };

// One row describes a whole effect: the pool id and cap, the painting and emitter style, two
// colours and two measures. RegisterEffectTemplates copies the row into the pool's builder, so it
// must stay cheap to copy and own all it holds.
struct EffectSpec {
  PoolName id;
  int maxCount;
  Look look;
  Color main;
  Color light;
  // Sets the painted texture's side for every look but Spray, and through SetUpEmitter the world
  // size that many emitters scale by, so changing it alters both the picture and the motion.
  int size;  // pixels
  // The scale the game shows the effect at (blood 0.12 on a part, hit effects 0.35, a titan's
  // blood 0.2): the emitter is laid out so that, shown at that scale, it has the world size it is
  // painted for.
  float useScale = 1.0f;
};

// The table is built on the first call and lives until the program ends, so references to its rows
// stay valid. Rows that leave out the last value keep a useScale of 1.
const std::vector<EffectSpec>& Specs() {
  static const std::vector<EffectSpec> specs = {
      {PoolName::BloodSprayShort, 60, Look::Spray, art::palette::kBlood, Hex(0xE03A3A), 12, 0.12f},
      {PoolName::MuzzleFlashSpikyRed, 15, Look::Flash, art::palette::kFire, art::palette::kFireLight, 16},
      {PoolName::BulletExplosionRed, 60, Look::Sparks, Hex(0xFFC83A), Hex(0xFFF4B0), 12, 0.35f},
      {PoolName::BloodExplosionDirectional, 60, Look::Spray, Hex(0x9E1010), art::palette::kBlood, 16, 0.35f},
      {PoolName::TorchFireRed, 80, Look::Flame, art::palette::kFire, art::palette::kFireLight, 12},
      {PoolName::RocketExplosionRed, 15, Look::Fireball, art::palette::kFire, art::palette::kFireLight, 32},
      {PoolName::ClusterExplosionRed, 15, Look::Cluster, Hex(0xE8452A), art::palette::kFire, 32},
      {PoolName::TorchIceBlue, 80, Look::Mist, art::palette::kIce, Hex(0xFFFFFF), 12},
      {PoolName::IceBroker, 30, Look::Shards, art::palette::kIce, Hex(0xE8FBFF), 16},
      {PoolName::FireballExplosionRed, 15, Look::Fireball, Hex(0xFF9A3A), Hex(0xFFFFFF), 28},
      {PoolName::StormExplosion, 15, Look::Snow, Hex(0xCFF4FF), Hex(0xFFFFFF), 32},
      {PoolName::GlitterExplosionRed, 15, Look::Glitter, Hex(0xFF4FA8), Hex(0xFFE066), 32},
      {PoolName::SmokeEffect, 15, Look::Smoke, Hex(0x8C8C8C), Hex(0xB8B8B8), 64},
      {PoolName::AcidExplosionPurple, 15, Look::Splash, art::palette::kViolet, Hex(0xC89BFF), 24},
      {PoolName::BloodTitan, 60, Look::Spray, Hex(0x7A0C0C), Hex(0xB01818), 24, 0.2f},
      {PoolName::AcidExplosion, 30, Look::Splash, art::palette::kAcid, Hex(0xD8FF8A), 16},
      {PoolName::ClockStunDown, 30, Look::Clock, Hex(0xF2F2F2), Hex(0x303030), 12},
  };
  return specs;
}

void Star(Texture& t, int cx, int cy, int arms, float rOuter, float rInner, Color c, float turn) {
  // A filled star: a pixel is inside when its distance is under the radius for its angle.
  for (int y = 0; y < t.height(); ++y)
    for (int x = 0; x < t.width(); ++x) {
      // The half moves the sample to the pixel's centre. With an even size, cx = n / 2 falls on
      // the border between the two middle pixels, which keeps the star symmetrical.
      float dx = x + 0.5f - cx, dy = y + 0.5f - cy;
      // Adding turn to the angle moves the first spike to minus turn: 0.3 turns the star by -0.3
      // radians.
      float a = std::atan2(dy, dx) + turn;
      // A whole number of arms matters here: atan2 jumps by a full circle at the negative x axis,
      // and only a whole multiple of that jump leaves the cosine unchanged, without a seam.
      float k = 0.5f + 0.5f * std::cos(a * arms);
      // Squaring k narrows the spikes, since halfway values drop from 0.5 to 0.25 while the tips
      // and valleys stay put.
      float r = rInner + (rOuter - rInner) * k * k;
      if (dx * dx + dy * dy <= r * r) t.SetPixel(x, y, c);
    }
}

TexPtr PaintEffect(const EffectSpec& s) {
  const int n = s.size;
  // Seeding from the id gives each effect its own random sequence, so adding or reordering rows
  // does not disturb the pictures of the others.
  eng::RandomStream rng = art::Painter(static_cast<uint64_t>(s.id) + 100);
  TexPtr t;
  switch (s.look) {
    case Look::Spray:
      // One drop, drawn white so the particle colour (the wound colour) tints it: a full disc
      // with a lighter glint.
      t = art::NewTexture(8, 8);
      // The grey body takes 82 percent of a multiplied tint and the white glint all of it, so one
      // picture serves any blood colour with its shading intact.
      Paint::FillCircle(*t, 4.0f, 4.0f, 3.6f, Color(0.82f, 0.82f, 0.82f, 1.0f));
      Paint::FillCircle(*t, 3.0f, 5.0f, 1.2f, Color::white());
      break;
    case Look::Flash:
      t = art::NewTexture(n, n);
      // Both stars share the same turn so that their spikes line up. The light one is smaller and
      // must come second, or the main colour would cover it.
      Star(*t, n / 2, n / 2, 5, n * 0.5f, n * 0.16f, s.main, 0.3f);
      Star(*t, n / 2, n / 2, 5, n * 0.3f, n * 0.1f, s.light, 0.3f);
      break;
    case Look::Sparks:
      t = art::NewTexture(n, n);
      Star(*t, n / 2, n / 2, 4, n * 0.5f, n * 0.08f, s.main, 0.0f);
      Paint::FillCircle(*t, n / 2.0f, n / 2.0f, n * 0.15f, s.light);
      break;
    case Look::Flame:
      // The four extra rows hold the tip. For n = 12 the picture is 12 by 16, and the star centred
      // at height 8 with radius 6.6 reaches 14.6. The turn of -1.57 points one of its three spikes
      // along rising y.
      t = art::NewTexture(n, n + 4);
      Paint::FillEllipse(*t, {1, 0, n - 2, n}, s.main);
      Star(*t, n / 2, n / 2 + 2, 3, n * 0.55f, n * 0.3f, s.main, -1.57f);
      Paint::FillEllipse(*t, {n / 4, 1, n / 2, n / 2}, s.light);
      break;
    case Look::Fireball:
    case Look::Cluster: {
      t = art::NewTexture(n, n);
      const int puffs = s.look == Look::Cluster ? 3 : 1;
      for (int i = 0; i < puffs; ++i) {
        // For n = 32 the three cluster puffs sit at (9.6, 11.2), (16, 16) and (22.4, 11.2) with
        // radius 8.32, close enough to overlap. The single fireball sits at (16, 16) with radius
        // 14.72.
        float cx = puffs == 1 ? n / 2.0f : n * (0.3f + 0.2f * i), cy = puffs == 1 ? n / 2.0f : n * (0.35f + 0.15f * (i % 2));
        float r = puffs == 1 ? n * 0.46f : n * 0.26f;
        Paint::FillCircle(*t, cx, cy, r, Paint::Shade(s.main, 0.8f));
        Paint::FillCircle(*t, cx, cy, r * 0.75f, s.main);
        // The highlight's farthest point is about 0.61 r from the centre, inside the 0.75 r body,
        // so the darker rim stays unbroken.
        Paint::FillCircle(*t, cx - r * 0.15f, cy + r * 0.15f, r * 0.4f, s.light);
      }
      break;
    }
    case Look::Mist:
      t = art::NewTexture(n, n);
      Paint::FillCircle(*t, n / 2.0f, n / 2.0f, n * 0.45f, Color(s.main.r, s.main.g, s.main.b, 0.55f));
      for (int i = 0; i < 8; ++i) t->SetPixel(rng.Range(0, n), rng.Range(0, n), s.light);
      break;
    case Look::Shards:
      t = art::NewTexture(n, n);
      for (int i = 0; i < 6; ++i) {
        // Starting points keep away from the far edges because each line runs on towards higher x
        // and y.
        int x = rng.Range(1, n - 4), y = rng.Range(1, n - 4);
        Paint::Line(*t, x, y, x + rng.Range(1, 4), y + rng.Range(2, 5), s.main);
        t->SetPixel(x, y, s.light);
      }
      break;
    case Look::Snow:
    case Look::Glitter: {
      t = art::NewTexture(n, n);
      const Color glitter[] = {s.main, s.light, Hex(0x5AD7FF), Hex(0x8CFF6A), Hex(0xFFFFFF)};
      for (int i = 0; i < n * 2; ++i) {
        // An even spread of distances crowds the dots towards the centre, as the same number falls
        // on small rings as on large ones. The limit of 0.48 n keeps them inside: for n = 32 the
        // coordinates run from 0 to 31.
        float a = rng.Range(0.0f, 6.2831853f), d = rng.Range(0.0f, n * 0.48f);
        int x = static_cast<int>(n / 2.0f + std::cos(a) * d), y = static_cast<int>(n / 2.0f + std::sin(a) * d);
        t->SetPixel(x, y, s.look == Look::Snow ? (i % 2 ? s.main : s.light) : glitter[i % 5]);
      }
      break;
    }
    case Look::Smoke:
      // For n = 64 the picture is 64 by 40. The largest puff, radius 12.8, at the highest centre,
      // 26.88, reaches 39.68 and so just fits below the upper edge.
      t = art::NewTexture(n, n * 5 / 8);
      for (int i = 0; i < 9; ++i)
        Paint::FillCircle(*t, rng.Range(n * 0.2f, n * 0.8f), rng.Range(n * 0.18f, n * 0.42f), rng.Range(n * 0.12f, n * 0.2f),
                          Color(s.main.r, s.main.g, s.main.b, 0.7f));
      Paint::FillCircle(*t, n * 0.45f, n * 0.35f, n * 0.14f, Color(s.light.r, s.light.g, s.light.b, 0.7f));
      break;
    case Look::Splash:
      t = art::NewTexture(n, n);
      Star(*t, n / 2, n / 2, 7, n * 0.48f, n * 0.25f, s.main, 0.2f);
      Paint::FillCircle(*t, n / 2.0f, n / 2.0f, n * 0.18f, s.light);
      break;
    case Look::Clock:
      // The face only: the two hands are sprites of their own that turn.
      t = art::NewTexture(n, n);
      Paint::FillCircle(*t, n / 2.0f, n / 2.0f, n * 0.5f, s.main);
      for (int k = 0; k < 4; ++k) {
        // For n = 12 the four marks land at (6, 10), (10, 6), (6, 1) and (1, 6).
        const int x = k == 1 ? n - 2 : (k == 3 ? 1 : n / 2), y = k == 0 ? n - 2 : (k == 2 ? 1 : n / 2);
        t->SetPixel(x, y, s.light);
      }
      Paint::Outline(*t, 0.5f);
      break;
  }
  return t;
}

// The stun clock's hands, turning about the face's centre, and the clock that turns them.
void AddClockHands(eng::Object* root, const EffectSpec& s) {
  auto hand = [&](const char* name, int length, Color c) {
    TexPtr t = art::NewTexture(1, length);
    t->Fill(c);
    return art::SpriteObject(name, root, t, eng::Vector3::zero(), art::kOrderEffects + 1, {0.5f, 0.0f});
  };
  auto* clock = root->AddComponent<CountDownClock>();
  // The lengths come from the face: size 12 gives hands of 3 and 5 pixels. A clock row needs a
  // size of at least 8, as anything smaller leaves this hand no length.
  clock->clockWiseFixedPos = hand("fixed", s.size / 2 - 3, Hex(0xC03030));
  clock->clockWiseActivity = hand("activity", s.size / 2 - 1, s.light);
}

bool HasRow(const std::vector<PoolNameAndNamePrefab>& rows, PoolName id) {
  return std::any_of(rows.begin(), rows.end(), [id](const PoolNameAndNamePrefab& r) { return r.poolName == id; });
}

// The emitter of each look: bursts fly out of a disc, torches and smoke rise from a short edge, the
// directional blood leaves along the effect's forward (the caller aims it).
void SetUpEmitter(eng::ParticleSystem& ps, const EffectSpec& s) {
  using eng::ParticleBurst;
  using eng::ParticleShapeType;
  const float unit = s.size / art::kPixelsPerUnit;  // the effect's size in world units
  // The shown scale cancels this factor. At useScale 0.35 a speed of 5 is stored as about 14.3 and
  // appears as 5 again. useScale must not be zero.
  const float k = 1.0f / s.useScale;                // world lengths to the emitter's own
  ps.main.playOnAwake = true;
  ps.main.simulationSpace = eng::ParticleSimulationSpace::World;
  ps.main.startColor = eng::ParticleColor(s.main, s.light);
  ps.colorOverLifetime.enabled = true;
  ps.colorOverLifetime.color = eng::ParticleGradient::Fade(Color::white(), Color(1, 1, 1, 0));
  ps.sizeOverLifetime.enabled = true;
  ps.set_sortingOrder(art::kOrderEffects);
  ps.blend = eng::BlendMode::Additive;
  // Fires a fixed number of particles at once and stops, with lifetimes, speeds and sizes spread
  // below the given maxima. It overwrites duration, bursts and shape, so a look's own adjustments
  // must come after the call.
  auto burst = [&](int count, float life, float speed, float size, float gravity) {
    ps.main.loop = false;
    ps.main.duration = life;
    ps.main.startLifetime = {life * 0.5f, life};
    ps.main.startSpeed = {speed * 0.4f, speed};
    ps.main.startSize = {size * 0.5f, size};
    ps.main.gravityModifier = gravity;
    ps.emission.rateOverTime = 0.0f;
    ps.emission.bursts = {ParticleBurst{0.0f, count, count, 1, 0.01f}};
    ps.shape.shapeType = ParticleShapeType::Circle;
    ps.shape.radius = unit * 0.15f;
  };
  // Emits steadily and loops until stopped from outside. The number alive settles near rate times
  // mean lifetime: the flame's 30 a second, living 0.3 to 0.5 seconds, gives about 12. As with
  // burst, adjustments to shape or duration must follow the call.
  auto stream = [&](float rate, float life, float speed, float size, float gravity) {
    ps.main.loop = true;
    ps.main.duration = 1.0f;
    ps.main.startLifetime = {life * 0.6f, life};
    ps.main.startSpeed = {speed * 0.5f, speed};
    ps.main.startSize = {size * 0.6f, size};
    ps.main.gravityModifier = gravity;
    ps.emission.rateOverTime = rate;
    ps.shape.shapeType = ParticleShapeType::Edge;
    ps.shape.radius = unit * 0.3f;
  };
  switch (s.look) {
    case Look::Spray:
      // Drops of a tenth of a unit and more, thrown a unit or two and falling, over most of a
      // second: blood that reads at the play zoom.
      burst(24, 0.8f, 3.5f * unit * k, (0.1f + 0.1f * unit) * k, 1.0f);
      ps.shape.radius = 0.08f * k;
      // Additive blending can only brighten what lies behind, so dark blood would turn into a
      // glow; alpha blending lets it cover.
      ps.blend = eng::BlendMode::Alpha;
      ps.sizeOverLifetime.enabled = false;
      // Opaque drops that fade only at the end (half-clear red reads as mud over the grass).
      ps.colorOverLifetime.color = {{{0.0f, Color::white()}, {0.7f, Color::white()}, {1.0f, Color(1, 1, 1, 0)}}};
      if (s.id == PoolName::BloodExplosionDirectional) {
        ps.shape.shapeType = ParticleShapeType::Cone;
        ps.shape.angle = 30.0f;
        ps.main.duration = 1.0f;
      }
      break;
    case Look::Sparks:
      burst(14, 0.35f, 5.0f * k, 0.22f * k, 0.5f);
      ps.shape.radius = 0.05f * k;
      break;
    case Look::Fireball: burst(30, 0.8f, 2.5f * unit, 0.5f * unit, -0.1f); break;
    case Look::Cluster:
      burst(20, 0.9f, 2.0f * unit, 0.4f * unit, -0.1f);
      // Replaces the single burst with three rounds of 20, at 0, 0.15 and 0.3 seconds, 60
      // particles in all.
      ps.emission.bursts = {ParticleBurst{0.0f, 20, 20, 3, 0.15f}};
      break;
    case Look::Shards:
      burst(10, 0.5f, 3.0f, 0.15f, 1.5f);
      ps.blend = eng::BlendMode::Alpha;
      break;
    case Look::Snow: burst(40, 1.5f, 3.0f * unit, 0.12f, 0.2f); break;
    case Look::Glitter:
      burst(50, 1.5f, 3.5f * unit, 0.1f, 0.3f);
      ps.main.startColor = eng::ParticleColor(Hex(0x5AD7FF), s.light);
      break;
    case Look::Splash:
      burst(24, 1.0f, 2.5f * unit, 0.25f * unit, 0.8f);
      ps.blend = eng::BlendMode::Alpha;
      break;
    case Look::Flame: stream(30.0f, 0.5f, 1.5f, 0.35f, -0.2f); break;
    case Look::Mist:
      stream(20.0f, 0.8f, 0.6f, 0.3f, -0.05f);
      ps.main.startColor = eng::ParticleColor(Color(s.main.r, s.main.g, s.main.b, 0.6f), s.light);
      break;
    case Look::Smoke:
      stream(12.0f, 4.0f, 0.6f, 1.2f, -0.02f);
      ps.shape.radius = 2.0f;  // four units wide
      ps.main.duration = 15.0f;
      ps.blend = eng::BlendMode::Alpha;
      ps.main.startColor = eng::ParticleColor(Color(s.main.r, s.main.g, s.main.b, 0.7f),
                                              Color(s.light.r, s.light.g, s.light.b, 0.7f));
      break;
    // These two looks are plain sprites, and RegisterEffectTemplates returns before it would add
    // an emitter for them.
    case Look::Flash:
    case Look::Clock: break;
  }
}

}  // namespace

// Derived from the same specs that registration uses, so ids and caps cannot drift apart. Built
// once, on the first call.
const std::vector<EffectRow>& EffectRows() {
  static const std::vector<EffectRow> rows = [] {
    std::vector<EffectRow> out;
    for (const EffectSpec& s : Specs()) out.push_back({s.id, s.maxCount});
    return out;
  }();
  return rows;
}

void RegisterEffectTemplates() {
  for (const EffectSpec& spec : Specs()) {
    // A row already in the table wins, which also makes a second call harmless. Checking before
    // PaintEffect avoids painting a texture nobody would use.
    if (HasRow(PoolTable::EffectRows(), spec.id)) continue;
    TexPtr tex = PaintEffect(spec);
    // The builder runs after this loop has moved on, so it captures the spec by value and shares
    // ownership of the texture. Roots built from one row thus use the same painted texture instead
    // of painting their own.
    PoolTable::AddEffect(
        spec.id,
        [tex, spec](eng::Object* root) {
          root->set_layer(kEffectLayer);
          // The muzzle flash is one painted frame and the stun clock a face with hands; the rest
          // are emitters, coloured through their EffectHandle.
          if (spec.look == Look::Flash || spec.look == Look::Clock) {
            auto* r = root->AddComponent<eng::SpriteRenderer>();
            r->sprite = art::WholeSprite(tex);
            r->set_sortingOrder(art::kOrderEffects);
            if (spec.look == Look::Clock) AddClockHands(root, spec);
            return;
          }
          auto* ps = root->AddComponent<eng::ParticleSystem>();
          SetUpEmitter(*ps, spec);
          // Blood flies as painted drops; the other emitters keep the soft dot.
          if (spec.look == Look::Spray) ps->sprite = art::WholeSprite(tex);
          root->AddComponent<EffectHandle>()->particleSystems.emplace_back(ps);
        },
        spec.maxCount);
  }
}

}  // namespace content
