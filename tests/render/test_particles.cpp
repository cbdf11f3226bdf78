/*
 * Checks the particle system: when particles are born and die, how they move, and what is drawn.
 * Most tests take a stopped system from Make, change its settings, start it with Play or add
 * particles with Emit, then step it through Run, which calls Simulate with fixed steps. A few go
 * through Engine::RunFrame instead, where time scale and object activity matter, or through
 * Renderer::BuildFrame for the quads. Directions and colours may be random, so those checks use
 * bounds rather than exact values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "engine/render/particle_system.h"
#include "render_fixture.h"

using namespace eng;
using render_test::RenderTest;

namespace {

class Particles : public RenderTest {
 protected:
  // Physics state is reset on both sides of a test, since gravity is read from it and must not
  // carry over between tests.
  void SetUp() override {
    RenderTest::SetUp();
    PhysicsWorld::ResetForTests();
  }
  void TearDown() override {
    RenderTest::TearDown();
    PhysicsWorld::ResetForTests();
  }
  // A stopped system (no play on activation) with long-lived particles and no rate.
  static ParticleSystem* Make(const char* name = "Fx", Vector3 pos = {}) {
    Object* o = Object::Create(name);
    o->transform()->SetPosition(pos);
    auto* ps = o->AddComponent<ParticleSystem>();
    ps->main.playOnAwake = false;
    // Far longer than the time any test simulates, so unless a test shortens it, the particle
    // count equals the number emitted.
    ps->main.startLifetime = 100.0f;
    ps->emission.rateOverTime = 0.0f;
    return ps;
  }
  // Splits the time into equal steps and drives the system directly, so neither the engine's frame
  // loop nor its time scale takes part.
  static void Run(ParticleSystem* ps, float seconds, int frames) {
    for (int i = 0; i < frames; ++i) ps->Simulate(seconds / static_cast<float>(frames));
  }
};

// A burst holds its time, lowest and highest count, cycles and the interval between them. Three
// cycles of 10 from 0 at 0.1 s apart come at 0, 0.1 and 0.2, so after 0.15 s there are 20
// particles and after 0.5 s there are 30.
TEST_F(Particles, BurstsEmitTheirCountsAtTheirTimes) {
  struct Case {
    const char* what;
    ParticleBurst burst;
    int maxParticles;
    float seconds;
    int lo, hi;  // expected count range after `seconds`
  };
  const Case cases[] = {
      {"one burst at the start", {0.0f, 30, 30, 1, 0.01f}, 1000, 0.1f, 30, 30},
      {"not before its time", {0.5f, 12, 12, 1, 0.01f}, 1000, 0.4f, 0, 0},
      {"at its time", {0.5f, 12, 12, 1, 0.01f}, 1000, 0.6f, 12, 12},
      {"three cycles", {0.0f, 10, 10, 3, 0.1f}, 1000, 0.5f, 30, 30},
      {"two of three cycles so far", {0.0f, 10, 10, 3, 0.1f}, 1000, 0.15f, 20, 20},
      {"count drawn in its range", {0.0f, 5, 8, 1, 0.01f}, 1000, 0.1f, 5, 8},
      {"capped by maxParticles", {0.0f, 50, 50, 1, 0.01f}, 20, 0.1f, 20, 20},
      {"after the duration: never", {2.0f, 10, 10, 1, 0.01f}, 1000, 3.0f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Get().ResetForTests();
    ParticleSystem* ps = Make();
    ps->main.duration = 1.0f;
    ps->main.loop = false;
    ps->main.maxParticles = c.maxParticles;
    ps->emission.bursts = {c.burst};
    ps->Play();
    // Rounding up gives steps of about 1/60 s or a little less that still add up to the wanted
    // time.
    Run(ps, c.seconds, static_cast<int>(std::ceil(c.seconds * 60.0f)));
    EXPECT_GE(ps->particleCount(), c.lo);
    EXPECT_LE(ps->particleCount(), c.hi);
  }
}

TEST_F(Particles, LoopingRepeatsTheBurstEachLoop) {
  ParticleSystem* ps = Make();
  ps->main.duration = 0.5f;
  ps->main.loop = true;
  // The burst time counts from the start of each loop, not from Play; the long lifetime keeps the
  // earlier bursts alive, so three loops add up to 12.
  ps->emission.bursts = {{0.1f, 4, 4, 1, 0.01f}};
  ps->Play();
  Run(ps, 1.2f, 72);  // bursts at 0.1, 0.6 and 1.1
  EXPECT_EQ(ps->particleCount(), 12);
  EXPECT_TRUE(ps->IsPlaying());
}

TEST_F(Particles, RateOverTimeEmitsItsRateOverOneSecond) {
  struct Case {
    float rate;
    int frames;
  };
  // The total must not depend on the step size. At 25 per second a 1/60 s step earns about 0.42 of
  // a particle, so the fraction has to carry over; 7 in a single step needs several births at
  // once.
  for (Case c : {Case{10, 60}, Case{25, 60}, Case{7, 1}, Case{60, 30}, Case{3, 100}}) {
    SCOPED_TRACE("rate " + std::to_string(c.rate) + " over " + std::to_string(c.frames) + " steps");
    Engine::Get().ResetForTests();
    ParticleSystem* ps = Make();
    // Longer than the simulated second, so no loop boundary falls inside the measurement.
    ps->main.duration = 5.0f;
    ps->emission.rateOverTime = c.rate;
    ps->Play();
    Run(ps, 1.0f, c.frames);
    EXPECT_EQ(ps->particleCount(), static_cast<int>(c.rate));
  }
}

TEST_F(Particles, ParticlesDieAtTheEndOfTheirLifetime) {
  ParticleSystem* ps = Make();
  ps->main.loop = false;
  ps->main.duration = 0.2f;
  ps->main.startLifetime = 0.5f;
  ps->emission.bursts = {{0.0f, 10, 10, 1, 0.01f}};
  ps->Play();
  Run(ps, 0.4f, 24);
  EXPECT_EQ(ps->particleCount(), 10);
  // The 0.2 s of emission are over at 0.4 s, but particles born at the start live until 0.5 s, and
  // they keep the system alive.
  EXPECT_TRUE(ps->IsAlive());
  Run(ps, 0.2f, 12);
  EXPECT_EQ(ps->particleCount(), 0);
  // A finished one-shot is no longer playing or alive.
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_FALSE(ps->IsAlive());
}

TEST_F(Particles, StopLetsLiveParticlesFinishClearRemovesThem) {
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 1.0f;
  ps->emission.rateOverTime = 40.0f;
  ps->Play();
  Run(ps, 0.5f, 30);
  const int live = ps->particleCount();
  // 40 per second for 0.5 s; none has yet reached its lifetime of 1 s.
  ASSERT_EQ(live, 20);

  ps->Stop();
  EXPECT_FALSE(ps->IsPlaying());
  EXPECT_TRUE(ps->IsAlive());
  Run(ps, 0.25f, 15);
  EXPECT_GT(ps->particleCount(), 0);
  EXPECT_LE(ps->particleCount(), live);  // none new
  // Brings the time since Stop to 1.25 s, past the lifetime of even the youngest particle.
  Run(ps, 1.0f, 60);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());

  // Stop with clear: gone at once.
  ps->Play();
  Run(ps, 0.5f, 30);
  ASSERT_GT(ps->particleCount(), 0);
  ps->Stop(true);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_FALSE(ps->IsAlive());

  // Clear alone keeps playing.
  ps->Play();
  Run(ps, 0.5f, 30);
  ps->Clear();
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->IsPlaying());
  Run(ps, 0.5f, 30);
  // Clear removed the first 20 but left emission running, so another half second yields 20 new
  // ones.
  EXPECT_EQ(ps->particleCount(), 20);
}

TEST_F(Particles, PlayOnActivationRestartsEmpty) {
  ParticleSystem* ps = Make();
  ps->main.playOnAwake = true;
  ps->main.duration = 1.0f;
  ps->main.loop = false;
  ps->emission.bursts = {{0.0f, 5, 5, 1, 0.01f}};
  Object* o = ps->gameObject();
  // Switching the object off and on is what triggers play on activation, since the setting was
  // changed after the component had been added.
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_TRUE(ps->IsPlaying());
  // Activation starts the clock but emits nothing by itself; the burst at time 0 comes with the
  // first simulated step.
  EXPECT_EQ(ps->particleCount(), 0);
  Run(ps, 0.7f, 42);
  EXPECT_EQ(ps->particleCount(), 5);
  EXPECT_NEAR(ps->time(), 0.7f, 1e-3f);

  // A pooled effect shown again starts from the loop's start, with nothing left over.
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_TRUE(ps->IsPlaying());
  EXPECT_FLOAT_EQ(ps->time(), 0.0f);
  Run(ps, 0.1f, 6);
  EXPECT_EQ(ps->particleCount(), 5);  // the start burst again

  // Without play on activation nothing starts.
  ps->main.playOnAwake = false;
  // Clears the play state and particles left from before, so anything found later could only come
  // from the activation.
  ps->Stop(true);
  o->SetActive(false);
  o->SetActive(true);
  EXPECT_FALSE(ps->IsPlaying());
  Run(ps, 0.1f, 6);
  EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(Particles, StartColourChangeAppliesToNewParticlesOnly) {
  ParticleSystem* ps = Make();
  ps->main.startColor = Color::red();
  ps->Emit(3);
  ps->main.startColor = Color::blue();
  ps->Emit(2);
  ASSERT_EQ(ps->particleCount(), 5);
  int red = 0, blue = 0;
  for (int i = 0; i < 5; ++i) {
    // A comparison adds 1 or 0. Colour is fixed at birth, so the three red particles stay red
    // after the setting turns blue.
    red += ps->particle(i).color == Color::red();
    blue += ps->particle(i).color == Color::blue();
  }
  EXPECT_EQ(red, 3);
  EXPECT_EQ(blue, 2);

  // Random between two: every channel between the bounds.
  ps->Clear();
  ps->main.startColor = ParticleColor(Color(0.2f, 0.0f, 0.5f, 1.0f), Color(0.8f, 0.0f, 0.5f, 0.5f));
  ps->Emit(50);
  bool varied = false;
  for (int i = 0; i < ps->particleCount(); ++i) {
    Color c = ps->particle(i).color;
    EXPECT_GE(c.r, 0.2f - 1e-5f);
    EXPECT_LE(c.r, 0.8f + 1e-5f);
    EXPECT_NEAR(c.b, 0.5f, 1e-5f);
    // Recovers the random position from red and predicts alpha: red 0.5 is halfway from 0.2 to
    // 0.8, so alpha must be halfway from 1 to 0.5, that is 0.75. Separate draws per channel would
    // break this.
    EXPECT_NEAR(1.0f - c.a, (c.r - 0.2f) / 0.6f * 0.5f, 1e-4f);  // one draw for all channels
    varied = varied || std::fabs(c.r - ps->particle(0).color.r) > 1e-3f;
  }
  EXPECT_TRUE(varied);
}

TEST_F(Particles, ConeEmitsAlongTheAimedForward) {
  struct Case {
    const char* what;
    Vector2 aim;
    ParticleSimulationSpace space;
  };
  const Case cases[] = {
      {"right, world", {1, 0}, ParticleSimulationSpace::World},
      {"up, world", {0, 1}, ParticleSimulationSpace::World},
      {"down-left, world", {-0.6f, -0.8f}, ParticleSimulationSpace::World},
      {"left, local", {-1, 0}, ParticleSimulationSpace::Local},
      {"up-right, local", {0.6f, 0.8f}, ParticleSimulationSpace::Local},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Engine::Get().ResetForTests();
    ParticleSystem* ps = Make("Cone", {2, 3, 0});
    ps->main.simulationSpace = c.space;
    ps->main.startSpeed = 5.0f;
    ps->shape.shapeType = ParticleShapeType::Cone;
    ps->shape.angle = 10.0f;
    // With no radius they start at the system's position, so the offset measured later comes from
    // velocity alone.
    ps->shape.radius = 0.0f;
    ps->gameObject()->transform()->SetRotation(Quaternion::LookRotation(Vector3(c.aim.x, c.aim.y, 0)));
    ps->Emit(20);
    Run(ps, 0.5f, 30);
    for (int i = 0; i < ps->particleCount(); ++i) {
      Vector3 w = ps->ParticleWorldPosition(i);
      Vector2 d = Vector2(w.x - 2.0f, w.y - 3.0f);
      // 2.5 units out, within the cone's 10 degrees of the aim.
      EXPECT_GT(d.magnitude(), 2.4f);
      EXPECT_LT(d.magnitude(), 2.51f);
      EXPECT_LT(Vector2::Angle(d, c.aim), 10.5f);
    }
  }
}

TEST_F(Particles, TiltedAboutXTheConePointsUpAndUnturnedItOpensOnTheScreen) {
  ParticleSystem* ps = Make("Fountain");
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->shape.angle = 0.0f;
  ps->shape.radius = 0.0f;
  ps->main.startSpeed = 2.0f;
  // The turn about x points the forward axis at +y, so speed 2 for one second ends at y = 2.
  ps->gameObject()->transform()->SetEulerAngles({-90, 0, 0});
  ps->Emit(5);
  Run(ps, 1.0f, 10);
  for (int i = 0; i < ps->particleCount(); ++i) {
    EXPECT_NEAR(ps->ParticleWorldPosition(i).x, 0.0f, 1e-4f);
    EXPECT_NEAR(ps->ParticleWorldPosition(i).y, 2.0f, 1e-3f);
  }
  // An unturned cone runs toward the viewer: on the screen plane only its spread shows.
  ps->Clear();
  ps->gameObject()->transform()->SetRotation(Quaternion::identity());
  ps->shape.angle = 30.0f;
  ps->Emit(40);
  Run(ps, 1.0f, 10);
  for (int i = 0; i < ps->particleCount(); ++i) {
    Vector3 w = ps->ParticleWorldPosition(i);
    // The sideways share of speed 2 at 30 degrees is 2 * sin(30°) = 1, so no particle may appear
    // further than 1 unit from the centre.
    EXPECT_LE(Vector2(w.x, w.y).magnitude(), 2.0f * std::sin(30.0f * Mathf::Deg2Rad) + 1e-3f);
  }
}

TEST_F(Particles, CircleEmitsOutwardWithinItsArc) {
  ParticleSystem* ps = Make("Ring");
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->shape.shapeType = ParticleShapeType::Circle;
  ps->shape.radius = 1.0f;
  ps->shape.radiusThickness = 0.0f;  // on the rim
  ps->shape.arc = 90.0f;
  ps->main.startSpeed = 1.0f;
  ps->Emit(50);
  Run(ps, 1.0f, 10);
  for (int i = 0; i < ps->particleCount(); ++i) {
    Vector3 w = ps->ParticleWorldPosition(i);
    // Starts on the rim at radius 1 and moves outward 1 unit. The 90 degree arc runs from +x to
    // +y, so neither coordinate goes below zero beyond rounding.
    EXPECT_NEAR(Vector2(w.x, w.y).magnitude(), 2.0f, 1e-3f);
    EXPECT_GE(w.x, -1e-4f);
    EXPECT_GE(w.y, -1e-4f);
  }
}

TEST_F(Particles, GravityDampingAndScale) {
  // Gravity modifier 1: falls with the physics gravity.
  ParticleSystem* ps = Make("Drop");
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->main.startSpeed = 0.0f;
  ps->main.gravityModifier = 1.0f;
  ps->Emit(1);
  Run(ps, 1.0f, 100);
  // Starting at rest, one second of acceleration leaves a velocity equal to gravity itself.
  EXPECT_NEAR(ps->particle(0).velocity.y, Physics2D::gravity().y, 1e-3f);

  // Damping slows a particle down.
  ps->Clear();
  ps->main.gravityModifier = 0.0f;
  ps->main.startSpeed = 4.0f;
  ps->damping.enabled = true;
  ps->damping.drag = 2.0f;
  ps->Emit(1);
  Run(ps, 1.0f, 100);
  // Expects exponential decay, 4 * e^-2 or about 0.541. Multiplying by 1 - 2 * 0.01 in each of the
  // 100 steps would give about 0.530, just outside the tolerance.
  EXPECT_NEAR(ps->particle(0).velocity.magnitude(), 4.0f * std::exp(-2.0f), 1e-2f);

  // A system scaled by half is a half-size copy: size and speed halve.
  ps->Clear();
  ps->damping.enabled = false;
  ps->main.startSize = 2.0f;
  // The z scale is 0 and the cone fires along its local z, so scaling velocity axis by axis would
  // stop the particle. The expected speed of 4 * 0.5 = 2 needs one factor taken from the x and y
  // scale.
  ps->gameObject()->transform()->SetLocalScale({0.5f, 0.5f, 0.0f});
  ps->gameObject()->transform()->SetRotation(Quaternion::LookRotation({1, 0, 0}));
  ps->shape.angle = 0.0f;
  ps->Emit(1);
  EXPECT_NEAR(ps->ParticleSizeNow(0), 1.0f, 1e-5f);
  EXPECT_NEAR(ps->particle(0).velocity.magnitude(), 2.0f, 1e-4f);
}

TEST_F(Particles, ColourAndSizeOverLifetime) {
  ParticleSystem* ps = Make();
  ps->main.startLifetime = 2.0f;
  ps->main.startSize = 3.0f;
  ps->main.startColor = Color(1, 0.5f, 0, 1);
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = ParticleGradient::Fade(Color::white(), Color::white().WithAlpha(0.0f));
  ps->sizeOverLifetime.enabled = true;
  ps->sizeOverLifetime.size = ParticleCurve::Linear(1.0f, 0.0f);
  ps->Emit(1);
  Run(ps, 1.0f, 20);
  // Halfway through the 2 s life the curve from 1 to 0 stands at 0.5, and it multiplies the start
  // size of 3.
  EXPECT_NEAR(ps->ParticleSizeNow(0), 1.5f, 1e-3f);
  // The gradient multiplies the start colour: white keeps red and green as they were, and its
  // alpha of 0.5 halves the alpha.
  EXPECT_EQ(ps->ParticleColorNow(0), Color(1, 0.5f, 0, 0.5f));
}

TEST_F(Particles, TimeScaleZeroFreezesThemInTheFrameLoop) {
  ParticleSystem* ps = Make("Frozen");
  ps->main.simulationSpace = ParticleSimulationSpace::World;
  ps->main.startSpeed = 3.0f;
  ps->emission.rateOverTime = 30.0f;
  ps->gameObject()->transform()->SetRotation(Quaternion::LookRotation({0, 1, 0}));
  ps->Play();
  // Uses whole engine frames because the time scale applies there; 30 frames make 0.5 s, which at
  // 30 per second is 15 particles.
  for (int i = 0; i < 30; ++i) Engine::Get().RunFrame(1.0f / 60.0f);
  const int count = ps->particleCount();
  ASSERT_EQ(count, 15);
  const Vector3 first = ps->ParticleWorldPosition(0);

  Time::SetTimeScale(0.0f);
  for (int i = 0; i < 30; ++i) Engine::Get().RunFrame(1.0f / 60.0f);
  EXPECT_EQ(ps->particleCount(), count);
  EXPECT_EQ(ps->ParticleWorldPosition(0), first);

  Time::SetTimeScale(1.0f);
  Engine::Get().RunFrame(1.0f / 60.0f);
  // One frame at normal speed is enough to move it on along +y, so freezing kept its velocity.
  EXPECT_GT(ps->ParticleWorldPosition(0).y, first.y);
}

TEST_F(Particles, InactiveSystemsDoNotTick) {
  ParticleSystem* ps = Make();
  ps->emission.rateOverTime = 60.0f;
  ps->Play();
  ps->gameObject()->SetActive(false);
  // An active system would have emitted about 10 particles in these frames.
  for (int i = 0; i < 10; ++i) Engine::Get().RunFrame(1.0f / 60.0f);
  EXPECT_EQ(ps->particleCount(), 0);
  EXPECT_EQ(ParticleSystem::activeCount(), 0);
}

TEST_F(Particles, DrawsOneQuadPerParticleWithItsBlend) {
  MakeCamera(5.0f);
  ParticleSystem* ps = Make();
  ps->blend = BlendMode::Additive;
  ps->main.startSize = 0.5f;
  ps->shape.radius = 0.5f;
  ps->Emit(25);
  DrawList list;
  Renderer::BuildFrame(list, 1280, 720);
  int quads = 0;
  for (const DrawCommand& cmd : list.commands()) {
    // Other commands, such as the background, use another texture. Quads of one system may share a
    // command, so they are counted by indexes, six to a quad.
    if (cmd.texture != ParticleSystem::DefaultDot()->texture().get()) continue;
    EXPECT_EQ(cmd.blend, BlendMode::Additive);
    quads += cmd.indexCount / 6;
  }
  EXPECT_EQ(quads, 25);

  // A size of 0.5 units at 72 pixels per unit (720 pixels show 10 units): 36 pixels wide.
  const auto& v = list.vertices();
  ASSERT_GE(v.size(), 4u);
  // The particles are drawn last, so the final four vertices are one particle's quad; corners 0
  // and 1 span one side.
  const Vertex2D* q = &v[v.size() - 4];
  EXPECT_NEAR((q[1].position - q[0].position).magnitude(), 36.0f, 1e-3f);
}

TEST_F(Particles, BadSettingsAreHandled) {
  ParticleSystem* ps = Make();
  ps->main.duration = -1.0f;
  ps->main.maxParticles = -5;
  ps->Play();  // logged, a 1 s loop
  EXPECT_TRUE(ps->IsPlaying());
  ps->Emit(10);
  // A negative maximum leaves room for no particles rather than lifting the limit.
  EXPECT_EQ(ps->particleCount(), 0);
  ps->main.maxParticles = 4;
  ps->main.startLifetime = 0.0f;  // nothing can live
  ps->Emit(10);
  EXPECT_EQ(ps->particleCount(), 0);
  ps->main.startLifetime = 1.0f;
  ps->Emit(10);
  // Ten are asked for, but the maximum of 4 applies to Emit as well as to bursts.
  EXPECT_EQ(ps->particleCount(), 4);
  // Steps that are not a number or run backwards must leave the particles as they are.
  ps->Simulate(std::nanf(""));
  ps->Simulate(-1.0f);
  EXPECT_EQ(ps->particleCount(), 4);
}

}  // namespace
