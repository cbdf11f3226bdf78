/*
 * Runs particle effects from birth to quads. Enabled systems sit in one shared list, and a single
 * engine module steps them each animation phase through Simulate, which ages and moves live
 * particles and then emits new ones by rate and by bursts. Live particles fill the front of a
 * preallocated array, with count_ marking where they end; a dead one is replaced by the last, so
 * array order is not age order. Draw turns the live part into one triangle batch. Play must size
 * the array before timed emission can add anything, and Emit does so for itself.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"

namespace eng {

namespace {

// Hard ceiling applied by both Reserve and EmitOne, whatever maxParticles asks for.
constexpr int kMaxParticlesCap = 100000;

// Steps every ticking system in the animation phase, on the scaled frame delta.
class ParticleModule final : public EngineModule {
 public:
  void OnPhase(Phase p) override;
  // Plain pointers, not owned. Each system remembers its own slot in tickIndex_, and the two must
  // agree for Untick to find it.
  std::vector<ParticleSystem*> active;
  bool added = false;
};

ParticleModule& Module() {
  // Built on first use, so enabling a system or asking for activeCount works whichever comes
  // first.
  static ParticleModule m;
  return m;
}

void ParticleModule::OnPhase(Phase p) {
  if (p != Phase::Animation) return;
  float dt = Time::deltaTime();
  if (!(dt > 0.0f)) return;
  // Simulate runs no game code, so the list cannot change under the walk.
  for (size_t i = 0; i < active.size(); ++i) active[i]->Simulate(dt);
}

}  // namespace

// Equal bounds skip the draw, so a fixed value does not advance the random stream.
float ParticleRange::Draw(RandomStream& rng) const { return min == max ? min : rng.Range(min, max); }

Color ParticleColor::Draw(RandomStream& rng) const {
  if (!random) return min;
  return Color::Lerp(min, max, rng.value());
}

Color ParticleGradient::Evaluate(float t) const {
  if (keys.empty()) return Color::white();
  if (t <= keys.front().time) return keys.front().color;
  // Keys must be in rising time order, as the first key at or after t ends the search. Two keys at
  // the same time make a hard step: t equal to it takes the earlier key, anything later starts
  // from the second.
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      return Color::Lerp(keys[i - 1].color, keys[i].color, u);
    }
  }
  return keys.back().color;
}

float ParticleCurve::Evaluate(float t) const {
  if (keys.empty()) return 1.0f;
  if (t <= keys.front().time) return keys.front().value;
  for (size_t i = 1; i < keys.size(); ++i) {
    if (t <= keys[i].time) {
      float span = keys[i].time - keys[i - 1].time;
      // With keys 0 at time 0, 1 at 0.2 and 0 at 1, t = 0.6 falls halfway through the last span
      // and gives 0.5.
      float u = span > 0 ? (t - keys[i - 1].time) / span : 1.0f;
      return keys[i - 1].value + (keys[i].value - keys[i - 1].value) * u;
    }
  }
  return keys.back().value;
}

ParticleSystem::ParticleSystem() = default;
// Covers destruction while still listed, which would leave the module a dangling pointer.
ParticleSystem::~ParticleSystem() { Untick(); }

int ParticleSystem::activeCount() { return static_cast<int>(Module().active.size()); }

void ParticleSystem::OnEnable() {
  Renderer2D::OnEnable();
  ParticleModule& m = Module();
  if (!m.added) {
    m.added = true;
    Engine::Get().AddModule(&m);
  }
  // A system already listed keeps its slot, so a repeated enable does not step it twice per frame.
  if (tickIndex_ < 0) {
    tickIndex_ = static_cast<int>(m.active.size());
    m.active.push_back(this);
  }
  if (main.playOnAwake) {
    // A pooled effect shown again starts over, empty.
    Clear();
    // Play returns at once for a playing system, so the flag must drop first or the restart would
    // not reset the clock and bursts. OnDisable leaves these alone, so without playOnAwake an
    // effect resumes where it stopped.
    playing_ = false;
    Play();
  }
}

void ParticleSystem::OnDisable() {
  Renderer2D::OnDisable();
  Untick();
}

void ParticleSystem::Untick() {
  ParticleModule& m = Module();
  if (tickIndex_ >= 0 && tickIndex_ < static_cast<int>(m.active.size()) && m.active[tickIndex_] == this) {
    // Removes in constant time by moving the last entry into this slot: taking A from A, B, C
    // leaves C, B. When this system is itself the last, the index written here is its own, which
    // is why tickIndex_ is set to -1 after the block.
    ParticleSystem* last = m.active.back();
    m.active[tickIndex_] = last;
    last->tickIndex_ = tickIndex_;
    m.active.pop_back();
  }
  tickIndex_ = -1;
}

void ParticleSystem::Reserve(int n) {
  n = std::clamp(n, 0, kMaxParticlesCap);
  // The array does not shrink. A lowered maxParticles is honoured by the cap in EmitOne instead.
  if (static_cast<int>(particles_.size()) >= n) return;
  particles_.resize(static_cast<size_t>(n));
  verts_.reserve(static_cast<size_t>(n) * 4);
  indices_.reserve(static_cast<size_t>(n) * 6);
}

void ParticleSystem::Play() {
  if (playing_) return;
  // Simulate advances the loop clock toward duration, so zero, negative or NaN would leave it no
  // slice to emit in. The replacement is written back to main and stays.
  if (!(main.duration > 0.0f) || !std::isfinite(main.duration)) {
    Log::Warning("ParticleSystem.Play: bad duration on \"" + name() + "\", using 1 s");
    main.duration = 1.0f;
  }
  Reserve(main.maxParticles);
  playing_ = true;
  time_ = 0;
  rateCarry_ = 0;
  burstCycles_.assign(emission.bursts.size(), 0);
}

void ParticleSystem::Stop(bool clear) {
  playing_ = false;
  if (clear) Clear();
}

// The slots keep their old contents; EmitOne overwrites every field when it reuses one.
void ParticleSystem::Clear() { count_ = 0; }

Vector2 ParticleSystem::ScaleXY() const {
  Vector3 s = main.scalingMode == ParticleScalingMode::Hierarchy ? transform()->lossyScale()
                                                                : transform()->localScale();
  return {s.x, s.y};
}

void ParticleSystem::Emit(int n) {
  if (n <= 0) return;
  // Emit may come before any Play, when the array is still empty.
  Reserve(main.maxParticles);
  const Matrix4x4& world = transform()->localToWorldMatrix();
  Vector2 scale = ScaleXY();
  for (int i = 0; i < n; ++i) EmitOne(world, scale);
}

void ParticleSystem::EmitOne(const Matrix4x4& world, Vector2 scale) {
  // Raising maxParticles during play has no effect past the array's size until Reserve runs again,
  // through Emit or a Play after stopping. Particles over the cap are dropped, not queued.
  int cap = std::min(std::clamp(main.maxParticles, 0, kMaxParticlesCap), static_cast<int>(particles_.size()));
  if (count_ >= cap) return;
  RandomStream& rng = Random::Particles();
  float lifetime = main.startLifetime.Draw(rng);
  // Checked before a slot is taken. A positive lifetime is also what makes the later age /
  // lifetime divisions valid.
  if (!(lifetime > 0.0f)) return;

  Vector3 pos, dir{0, 0, 1};
  if (shape.enabled) {
    switch (shape.shapeType) {
      case ParticleShapeType::Cone: {
        Vector2 d = rng.insideUnitCircle();
        pos = Vector3(d.x * shape.radius, d.y * shape.radius, 0);
        // The tilt grows toward the rim of the base, as a cone opening from it.
        Vector2 tilt = shape.radius > 1e-5f ? d : rng.insideUnitCircle();
        // The distance from the centre, 0 to 1, scales the angle: at 25 degrees, a particle
        // halfway out tilts 12.5. With almost no radius the base position says nothing useful, so
        // a separate draw supplies the tilt.
        float a = Mathf::Clamp(shape.angle, 0.0f, 90.0f) * Mathf::Deg2Rad * std::fmin(1.0f, tilt.magnitude());
        float phi = std::atan2(tilt.y, tilt.x);
        dir = Vector3(std::sin(a) * std::cos(phi), std::sin(a) * std::sin(phi), std::cos(a));
        break;
      }
      case ParticleShapeType::Circle: {
        float arc = Mathf::Clamp(shape.arc, 0.0f, 360.0f) * Mathf::Deg2Rad;
        float th = rng.value() * arc;
        float outer = std::fabs(shape.radius);
        float inner = outer * (1.0f - Mathf::Clamp01(shape.radiusThickness));
        // The square root spreads particles evenly by area; a plain lerp would crowd the inner
        // edge. Radius 2 with thickness 0.5 has inner radius 1, and a draw of 0.5 gives 1.58
        // rather than 1.5.
        float r = std::sqrt(inner * inner + rng.value() * (outer * outer - inner * inner));
        dir = Vector3(std::cos(th), std::sin(th), 0);
        pos = dir * r;
        break;
      }
      case ParticleShapeType::Box:
        pos = Vector3((rng.value() - 0.5f) * shape.box.x, (rng.value() - 0.5f) * shape.box.y, 0);
        dir = Vector3(0, 0, 1);
        break;
      case ParticleShapeType::Edge:
        pos = Vector3((rng.value() * 2.0f - 1.0f) * shape.radius, 0, 0);
        dir = Vector3(0, 1, 0);
        break;
    }
    if (shape.randomizeDirection > 0.0f) {
      Vector3 rnd = rng.insideUnitSphere().normalized();
      // Normalized again because a blend of two unit vectors is shorter than one, which would slow
      // the particle.
      dir = Vector3::Lerp(dir, rnd, shape.randomizeDirection).normalized();
    }
  }

  Particle& p = particles_[static_cast<size_t>(count_++)];
  float speed = main.startSpeed.Draw(rng);
  // One factor for both axes, with signs dropped so mirroring does not give a negative size: scale
  // (2, -4) gives 3.
  float sizeScale = (std::fabs(scale.x) + std::fabs(scale.y)) * 0.5f;
  if (main.simulationSpace == ParticleSimulationSpace::World) {
    Quaternion rot = transform()->rotation();
    Vector3 origin = world.GetPosition();
    // World particles take position, rotation and scale at birth and then ignore the emitter. The
    // offset uses ScaleXY instead of the full matrix so that scalingMode is respected.
    p.position = origin + rot * Vector3(pos.x * scale.x, pos.y * scale.y, pos.z);
    p.velocity = rot * dir * (speed * sizeScale);
    p.size = main.startSize.Draw(rng) * sizeScale;
  } else {
    // Stored unscaled; the transform places it and ScaleXY sizes it when it is read or drawn, so
    // it follows the emitter.
    p.position = pos;
    p.velocity = dir * speed;
    p.size = main.startSize.Draw(rng);
  }
  p.age = 0;
  p.lifetime = lifetime;
  p.rotation = main.startRotation.Draw(rng);
  p.color = main.startColor.Draw(rng);
}

int ParticleSystem::BurstTarget(const ParticleBurst& b) const {
  // Bounds may come in either order and negatives become 0: 8 and 3 are read as 3 to 8.
  int lo = std::max(0, std::min(b.minCount, b.maxCount)), hi = std::max(0, std::max(b.minCount, b.maxCount));
  return lo == hi ? lo : Random::Particles().Range(lo, hi + 1);
}

void ParticleSystem::RunEmission(float t0, float t1) {
  if (!emission.enabled) return;
  const Matrix4x4& world = transform()->localToWorldMatrix();
  Vector2 scale = ScaleXY();
  float rate = std::isfinite(emission.rateOverTime) ? std::max(0.0f, emission.rateOverTime) : 0.0f;
  // Fractions carry over between frames: at 10 per second and 60 frames per second each frame adds
  // about 0.167, so every sixth emits one.
  rateCarry_ += rate * (t1 - t0);
  // A hair of slack so 60 frames of 1/60 s at 10 per second give exactly 10.
  int n = static_cast<int>(std::floor(rateCarry_ + 1e-4f));
  if (n > 0) {
    // The slack can round up a carry just below a whole number, and the floor at 0 stops that from
    // becoming a debt.
    rateCarry_ = std::max(0.0f, rateCarry_ - static_cast<float>(n));
    for (int i = 0; i < n; ++i) EmitOne(world, scale);
  }
  // The burst list may be edited during play; existing counters keep their place and new ones
  // start at 0.
  if (burstCycles_.size() != emission.bursts.size()) burstCycles_.resize(emission.bursts.size(), 0);
  for (size_t i = 0; i < emission.bursts.size(); ++i) {
    const ParticleBurst& b = emission.bursts[i];
    // The minimum spacing keeps a burst with endless cycles and zero interval moving toward t1.
    float interval = std::max(b.interval, 1e-3f);
    for (int guard = 0; guard < 10000; ++guard) {
      int k = burstCycles_[i];
      if (b.cycles > 0 && k >= b.cycles) break;
      float at = b.time + static_cast<float>(k) * interval;
      // A cycle due exactly at t1 waits for the next slice, so it fires once. There is no test
      // against t0, since the counter records what has fired and overdue cycles catch up. Time
      // 0.5, interval 0.2 and 3 cycles fire at 0.5, 0.7 and 0.9; anything due at or past duration
      // is skipped.
      if (at >= t1 || at >= main.duration) break;
      int count = BurstTarget(b);
      for (int j = 0; j < count; ++j) EmitOne(world, scale);
      ++burstCycles_[i];
    }
  }
}

void ParticleSystem::Simulate(float dt) {
  if (!(dt > 0.0f) || !std::isfinite(dt)) return;

  // Move and age the live ones first, so new particles start at the emitter.
  if (count_ > 0) {
    Vector3 g;
    if (main.gravityModifier != 0.0f) {
      Vector2 g2 = Physics2D::gravity() * main.gravityModifier;
      g = main.simulationSpace == ParticleSimulationSpace::World
              ? Vector3(g2.x, g2.y, 0)
              : transform()->InverseTransformVector(Vector3(g2.x, g2.y, 0));
    }
    // The exponential makes damping independent of frame rate: two half steps multiply to one full
    // step. Drag 1 over 0.5 s keeps about 0.61 of the speed.
    float keep = damping.enabled ? std::exp(-std::max(0.0f, damping.drag) * dt) : 1.0f;
    for (int i = 0; i < count_;) {
      Particle& p = particles_[static_cast<size_t>(i)];
      p.age += dt;
      if (p.age >= p.lifetime) {
        // i stays put because the particle moved into this slot has not been stepped yet.
        p = particles_[static_cast<size_t>(--count_)];
        continue;
      }
      p.velocity = (p.velocity + g * dt) * keep;
      p.position += p.velocity * dt;
      ++i;
    }
  }

  // A stopped system gets this far, so its remaining particles still finish their lives.
  if (!playing_) return;
  float remaining = dt;
  for (int guard = 0; remaining > 0.0f && guard < 1000; ++guard) {
    if (time_ >= main.duration) {
      if (!main.loop) break;
      time_ = 0;
      std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
    }
    // A step crossing the loop's end is split there: at 0.9 of a 1 s loop, dt 0.3 emits for 0.9 to
    // 1 and then 0 to 0.2. Bursts are rearmed between the slices.
    float end = std::min(time_ + remaining, main.duration);
    RunEmission(time_, end);
    remaining -= end - time_;
    time_ = end;
    if (main.loop && time_ >= main.duration) {
      time_ = 0;
      std::fill(burstCycles_.begin(), burstCycles_.end(), 0);
    }
  }
  // A finished one-shot stops playing once its last particle is gone.
  if (!main.loop && time_ >= main.duration && count_ == 0) playing_ = false;
}

Vector3 ParticleSystem::ParticleWorldPosition(int i) const {
  if (i < 0 || i >= count_) return {};
  const Particle& p = particles_[static_cast<size_t>(i)];
  if (main.simulationSpace == ParticleSimulationSpace::World) return p.position;
  return transform()->localToWorldMatrix().MultiplyPoint(p.position);
}

Color ParticleSystem::ParticleColorNow(int i) const {
  if (i < 0 || i >= count_) return Color::clear();
  const Particle& p = particles_[static_cast<size_t>(i)];
  if (!colorOverLifetime.enabled) return p.color;
  // Draw repeats this colour rule and the size rule below inline, so a change must be made in both
  // places.
  return p.color * colorOverLifetime.color.Evaluate(p.age / p.lifetime);
}

float ParticleSystem::ParticleSizeNow(int i) const {
  if (i < 0 || i >= count_) return 0;
  const Particle& p = particles_[static_cast<size_t>(i)];
  float s = p.size;
  if (main.simulationSpace == ParticleSimulationSpace::Local) {
    Vector2 sc = ScaleXY();
    s *= (std::fabs(sc.x) + std::fabs(sc.y)) * 0.5f;
  }
  if (sizeOverLifetime.enabled) s *= sizeOverLifetime.size.Evaluate(p.age / p.lifetime);
  return std::fmax(0.0f, s);
}

Bounds ParticleSystem::bounds() const {
  if (count_ == 0) return {transform()->position(), Vector3::zero()};
  Vector3 c = ParticleWorldPosition(0);
  // Seeded from a particle rather than the origin, which would otherwise stretch the box.
  Bounds b{c, Vector3::zero()};
  for (int i = 0; i < count_; ++i) {
    Vector3 w = ParticleWorldPosition(i);
    float h = ParticleSizeNow(i) * 0.5f;
    b.Encapsulate(w - Vector3(h, h, 0));
    b.Encapsulate(w + Vector3(h, h, 0));
  }
  return b;
}

std::shared_ptr<Sprite> ParticleSystem::DefaultDot() {
  static std::shared_ptr<Sprite> dot = [] {
    const int n = 32;
    auto tex = Texture::Create(n, n, FilterMode::Bilinear);
    tex->name = "ParticleDot";
    for (int y = 0; y < n; ++y) {
      for (int x = 0; x < n; ++x) {
        float dx = (x + 0.5f) / n * 2.0f - 1.0f, dy = (y + 0.5f) / n * 2.0f - 1.0f;
        float r = std::sqrt(dx * dx + dy * dy);
        float a = Mathf::Clamp01(1.0f - r);
        // Smoothstep of the falloff: full at the centre, 0.5 halfway out and 0 from the rim to the
        // corners.
        tex->SetPixel(x, y, Color(1, 1, 1, a * a * (3.0f - 2.0f * a)));
      }
    }
    return Sprite::Create(tex, static_cast<float>(n));
  }();
  return dot;
}

void ParticleSystem::Draw(DrawContext& ctx) {
  if (count_ == 0) return;
  std::shared_ptr<Sprite> spr = sprite ? sprite : DefaultDot();
  const Texture* tex = spr && spr->texture() ? spr->texture().get() : nullptr;
  Rect uv = tex ? spr->uvRect() : Rect{0, 0, 1, 1};
  float aspect = 1.0f;
  if (spr && spr->rect().width > 0) aspect = spr->rect().height / spr->rect().width;
  const ScreenMap& sm = ctx.worldToScreen;
  // Pixels per world unit along the screen's x (orthographic: the same in y).
  float ppu = std::sqrt(sm.m[0][0] * sm.m[0][0] + sm.m[1][0] * sm.m[1][0]);
  const bool local = main.simulationSpace == ParticleSimulationSpace::Local;
  const Matrix4x4& world = transform()->localToWorldMatrix();
  float sizeScale = 1.0f;
  if (local) {
    Vector2 sc = ScaleXY();
    sizeScale = (std::fabs(sc.x) + std::fabs(sc.y)) * 0.5f;
  }

  verts_.clear();
  indices_.clear();
  float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
  for (int i = 0; i < count_; ++i) {
    const Particle& p = particles_[static_cast<size_t>(i)];
    float t = p.age / p.lifetime;
    Color c = p.color;
    if (colorOverLifetime.enabled) c = c * colorOverLifetime.color.Evaluate(t);
    if (c.a <= 0.0f) continue;
    float size = p.size * sizeScale;
    if (sizeOverLifetime.enabled) size *= sizeOverLifetime.size.Evaluate(t);
    if (!(size > 0.0f)) continue;
    Vector3 w = local ? world.MultiplyPoint(p.position) : p.position;
    Vector2 center = sm.Apply(w);
    float hx = size * ppu * 0.5f, hy = hx * aspect;
    float rad = p.rotation * Mathf::Deg2Rad;
    float cs = std::cos(rad), sn = std::sin(rad);
    // Half-width and half-height as rotated vectors; the four corners are sums and differences of
    // them.
    Vector2 ax{cs * hx, sn * hx}, ay{-sn * hy, cs * hy};
    // Taken from the vertex count, not from i, because skipped particles add no vertices.
    int base = static_cast<int>(verts_.size());
    verts_.push_back({center - ax - ay, c, {uv.x, uv.y}});
    verts_.push_back({center + ax - ay, c, {uv.x + uv.width, uv.y}});
    verts_.push_back({center + ax + ay, c, {uv.x + uv.width, uv.y + uv.height}});
    verts_.push_back({center - ax + ay, c, {uv.x, uv.y + uv.height}});
    for (int k : {0, 1, 2, 0, 2, 3}) indices_.push_back(base + k);
    // Half-width plus half-height covers the quad at any rotation without finding its corners: 8
    // and 4 give 12, while the true reach is about 8.9.
    float ext = std::fabs(hx) + std::fabs(hy);
    x0 = std::fmin(x0, center.x - ext);
    y0 = std::fmin(y0, center.y - ext);
    x1 = std::fmax(x1, center.x + ext);
    y1 = std::fmax(y1, center.y + ext);
  }
  if (verts_.empty()) return;
  const Vector2 box[2] = {{x0, y0}, {x1, y1}};
  if (ctx.AllOutside(box, 2)) return;
  ctx.list.AddTriangles(tex, verts_.data(), static_cast<int>(verts_.size()), indices_.data(),
                        static_cast<int>(indices_.size()), blend);
}

}  // namespace eng
