// A particle emitter and renderer: emits coloured, optionally textured quads from a shape, moves
// them on game time (frozen at time scale 0) and draws one quad per live particle. Owns a
// fixed-capacity particle array (grown only when maxParticles rises), so a warmed-up system does
// not allocate per frame. Random draws come from the particles' own stream, never the game's.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/renderer2d.h"
#include "engine/render/sprite.h"

namespace eng {

class RandomStream;

enum class ParticleSimulationSpace { Local, World };
// Hierarchy: the system scales with the transform's lossy scale; Local: with its local scale only.
enum class ParticleScalingMode { Hierarchy, Local };
enum class ParticleShapeType { Cone, Circle, Box, Edge };

// A value fixed or drawn uniformly between two bounds.
struct ParticleRange {
  float min = 0, max = 0;
  constexpr ParticleRange() = default;
  constexpr ParticleRange(float v) : min(v), max(v) {}  // NOLINT: a plain value reads naturally
  constexpr ParticleRange(float lo, float hi) : min(lo), max(hi) {}
  float Draw(RandomStream& rng) const;
};

// A colour fixed or drawn between two (each channel lerped by one draw).
struct ParticleColor {
  Color min = Color::white(), max = Color::white();
  bool random = false;
  ParticleColor() = default;
  ParticleColor(Color c) : min(c), max(c) {}  // NOLINT
  ParticleColor(Color a, Color b) : min(a), max(b), random(true) {}
  Color Draw(RandomStream& rng) const;
};

struct ParticleBurst {
  float time = 0;           // seconds into each loop
  int minCount = 10, maxCount = 10;
  int cycles = 1;           // 0 or less: repeat for the whole loop
  float interval = 0.01f;   // seconds between cycles
};

// Colour keys over a particle's life (0..1); colours between keys are lerped, the ends held.
struct ParticleGradient {
  struct Key {
    float time;
    Color color;
  };
  std::vector<Key> keys;
  Color Evaluate(float t) const;
  static ParticleGradient Fade(Color from, Color to) { return {{{0.0f, from}, {1.0f, to}}}; }
};

// A multiplier over a particle's life (0..1), piecewise linear through its keys.
struct ParticleCurve {
  struct Key {
    float time;
    float value;
  };
  std::vector<Key> keys;
  float Evaluate(float t) const;
  static ParticleCurve Linear(float start, float end) { return {{{0.0f, start}, {1.0f, end}}}; }
};

class ParticleSystem : public Renderer2D {
 public:
  ParticleSystem();
  ~ParticleSystem() override;
  std::string TypeName() const override { return "ParticleSystem"; }

  struct MainModule {
    float duration = 5.0f;  // seconds of one emission loop
    bool loop = true;
    bool playOnAwake = true;  // play, from empty, each time the object is activated
    ParticleRange startLifetime{5.0f};
    ParticleRange startSpeed{5.0f};
    ParticleRange startSize{1.0f};
    ParticleColor startColor;
    ParticleRange startRotation{0.0f};  // degrees
    float gravityModifier = 0.0f;       // times the physics gravity
    ParticleSimulationSpace simulationSpace = ParticleSimulationSpace::Local;
    ParticleScalingMode scalingMode = ParticleScalingMode::Hierarchy;
    int maxParticles = 1000;
  } main;

  struct EmissionModule {
    bool enabled = true;
    float rateOverTime = 10.0f;  // particles per second
    std::vector<ParticleBurst> bursts;
  } emission;

  // Cone: the axis is the transform's local +z projected on the screen plane (a LookRotation aims
  // it), spreading by `angle` from a base disc of `radius`. Circle: outward in the local xy plane
  // from a disc of `radius` within `arc` degrees from +x (radiusThickness 1 = the whole disc, 0 =
  // its rim). Box: inside `box` (local xy), along +z. Edge: on a segment of length 2 x radius
  // along local x, along +y. randomizeDirection blends each direction toward a random one.
  struct ShapeModule {
    bool enabled = true;
    ParticleShapeType shapeType = ParticleShapeType::Cone;
    float angle = 25.0f;
    float radius = 1.0f;
    float radiusThickness = 1.0f;
    float arc = 360.0f;
    Vector2 box{1.0f, 1.0f};
    float randomizeDirection = 0.0f;
  } shape;

  struct ColorOverLifetimeModule {
    bool enabled = false;
    ParticleGradient color;
  } colorOverLifetime;

  struct SizeOverLifetimeModule {
    bool enabled = false;
    ParticleCurve size = ParticleCurve::Linear(1.0f, 0.0f);
  } sizeOverLifetime;

  // Velocity damping: the speed falls by this fraction per second (exponentially).
  struct DampingModule {
    bool enabled = false;
    float drag = 1.0f;
  } damping;

  // Texture of every particle; without one, a soft round dot.
  std::shared_ptr<Sprite> sprite;
  BlendMode blend = BlendMode::Alpha;

  // Starts emitting from the loop's start; a playing system is left alone. Live particles stay.
  void Play();
  // Stops emitting; live particles finish their lives unless clear is set.
  void Stop(bool clear = false);
  void Clear();
  // Emits n particles at once (playing or not); the count is capped by maxParticles.
  void Emit(int n);
  bool IsPlaying() const { return playing_; }
  // Playing, or particles still alive.
  bool IsAlive() const { return playing_ || count_ > 0; }
  int particleCount() const { return count_; }
  // Seconds into the current loop.
  float time() const { return time_; }
  // Advances by dt seconds (the engine calls it each frame with the game delta).
  void Simulate(float dt);

  // A live particle in the system's simulation space (world, or unscaled local for Local).
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age = 0, lifetime = 1;
    float size = 1;  // start size (scaled)
    float rotation = 0;
    Color color;
  };
  const Particle& particle(int i) const { return particles_[static_cast<size_t>(i)]; }
  // World position of live particle i (xy on the screen plane).
  Vector3 ParticleWorldPosition(int i) const;
  // Colour and size it is drawn with now.
  Color ParticleColorNow(int i) const;
  float ParticleSizeNow(int i) const;

  Bounds bounds() const override;
  void Draw(DrawContext& ctx) override;

  void OnEnable() override;
  void OnDisable() override;

  // The procedural soft dot used without a sprite.
  static std::shared_ptr<Sprite> DefaultDot();
  // Systems ticking now (enabled, on active objects).
  static int activeCount();

 private:
  Vector2 ScaleXY() const;
  void Untick();
  void Reserve(int n);
  void EmitOne(const Matrix4x4& world, Vector2 scale);
  void RunEmission(float t0, float t1);
  int BurstTarget(const ParticleBurst& b) const;

  std::vector<Particle> particles_;
  int count_ = 0;
  std::vector<int> burstCycles_;  // cycles fired this loop, per burst
  std::vector<Vertex2D> verts_;
  std::vector<int> indices_;
  float time_ = 0;
  float rateCarry_ = 0;
  bool playing_ = false;
  int tickIndex_ = -1;
};

}  // namespace eng
