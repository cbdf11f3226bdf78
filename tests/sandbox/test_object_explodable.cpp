// Shattering and the effect helpers: ObjectExplodable's explode, park and re-use, the explosion
// force, EffectHandle, DisableObject's timer and ObjectFollow; and the effect templates of the play
// scene's pool table.
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/render/particle_system.h"
#include "engine/render/sprite_renderer.h"
#include "game/content/effect_templates.h"
#include "game/sandbox/object_explodable.h"
#include "tests/sandbox/sandbox_scene.h"

namespace {

class ExplodableTest : public SandboxSceneTest {
 protected:
  void SetUp() override {
    SandboxSceneTest::SetUp();
    BuildScene();
    // Without gravity the explosion alone sets the velocities, so their directions can be checked
    // by sign.
    eng::PhysicsWorld::Get().SetGravity({0, 0});
  }
  // A 2 x 2 unit crate sprite with an ObjectExplodable.
  ObjectExplodable* Crate(eng::Vector3 at = {0, 0, 0}) {
    eng::Object* o = eng::Object::Create("Crate");
    o->transform()->SetPosition(at);
    // 32 pixels make up the 2 units of the crate, which is 16 pixels to the unit.
    auto tex = eng::Texture::Create(32, 32);
    tex->Fill(eng::Color(0.7f, 0.45f, 0.25f, 1));
    o->AddComponent<eng::SpriteRenderer>()->sprite = eng::Sprite::Create(tex);
    auto* e = o->AddComponent<ObjectExplodable>();
    e->extraPoints = 6;
    e->seed = 7;
    // The layer is given by name; the fragments are expected to carry its number, 19.
    e->fragmentLayer = "Fragments";
    e->orderInLayer = 5;
    return e;
  }
};

TEST_F(ExplodableTest, NoFragmentsAndNoRuntimeCuttingDoesNothing) {
  ObjectExplodable* e = Crate();
  // Nothing was prepared and runtime cutting was not switched on, so the call must neither cut the
  // crate nor add children to it.
  e->explode();
  EXPECT_TRUE(e->fragments.empty());
  EXPECT_EQ(e->transform()->childCount(), 0);
}

TEST_F(ExplodableTest, RuntimeCuttingMakesConsistentFragmentsAndThrowsThemOut) {
  ObjectExplodable* e = Crate({1, 1, 0});
  e->allowRuntimeFragmentation = true;
  e->explode();
  // An assertion that ends the test, since the loops below would pass on an empty list without
  // checking anything.
  ASSERT_GE(e->fragments.size(), 3u);
  // The three lists run in parallel: one index stands for the same piece in each, and remove()
  // must bring every piece back to the pose at its own index.
  EXPECT_EQ(e->fragmentPositions.size(), e->fragments.size());
  EXPECT_EQ(e->fragmentRotations.size(), e->fragments.size());
  for (const auto& f : e->fragments) {
    ASSERT_TRUE(f);
    EXPECT_EQ(f->transform()->parent(), nullptr) << "detached";
    EXPECT_TRUE(f->activeSelf());
    EXPECT_EQ(f->layer(), 19);
    EXPECT_EQ(f->GetComponent<eng::Renderer2D>()->sortingOrder(), 5);
  }
  Frames(3);
  for (size_t i = 0; i < e->fragments.size(); ++i) {
    eng::Object* f = e->fragments[i].Get();
    eng::Vector2 out = eng::Vector2{f->transform()->position().x - 1.0f, f->transform()->position().y - 1.0f};
    eng::Vector2 v = f->GetComponent<eng::Rigidbody2D>()->velocity();
    // A piece almost at the centre has no clear outward direction and is left out. For the others
    // a positive dot product means that they move away from the crate's place at (1, 1).
    if (out.magnitude() > 0.05f) {
      EXPECT_GT(eng::Vector2::Dot(out, v), 0.0f) << "fragment " << i << " flew inward";
    }
  }
}

TEST_F(ExplodableTest, RemoveParksTheSameFragmentsAtTheirRecordedPosesForTheNextShattering) {
  ObjectExplodable* e = Crate();
  // Prepares the pieces in advance, which is why explode() works below although runtime cutting is
  // not allowed.
  e->fragmentInEditor();
  ASSERT_FALSE(e->fragments.empty());
  EXPECT_EQ(e->polygons.size(), e->fragments.size());
  std::vector<eng::Object*> first;
  for (const auto& f : e->fragments) {
    EXPECT_FALSE(f->activeSelf()) << "prepared fragments wait hidden";
    EXPECT_EQ(f->transform()->parent(), e->transform());
    // Raw pointers are kept to show later that the very same objects return, not newly cut ones.
    first.push_back(f.Get());
  }
  e->explode();
  // Gives the pieces time to fly off, so the poses after remove() cannot be right merely because
  // nothing had moved.
  Frames(10);
  e->remove();
  for (size_t i = 0; i < e->fragments.size(); ++i) {
    eng::Object* f = e->fragments[i].Get();
    EXPECT_EQ(f, first[i]);
    EXPECT_FALSE(f->activeSelf());
    EXPECT_EQ(f->transform()->parent(), e->transform());
    EXPECT_NEAR(f->transform()->localPosition().x, e->fragmentPositions[i].x, 1e-4f);
    EXPECT_NEAR(f->transform()->localPosition().y, e->fragmentPositions[i].y, 1e-4f);
    // Compared without a tolerance: the recorded rotation itself has to be put back.
    EXPECT_EQ(f->transform()->localRotation(), e->fragmentRotations[i]);
  }
  e->explode();
  for (size_t i = 0; i < e->fragments.size(); ++i) EXPECT_TRUE(e->fragments[i]->activeSelf());
  e->deleteFragments();
  EXPECT_TRUE(e->fragments.empty());
}

TEST_F(ExplodableTest, ForceFallsOffLinearlyAndTheCentreGetsNoRadialPush) {
  ObjectExplodable* e = Crate();
  auto body = [](eng::Vector3 at) {
    eng::Object* o = eng::Object::Create("b");
    o->transform()->SetPosition(at);
    auto* rb = o->AddComponent<eng::Rigidbody2D>();
    o->AddComponent<eng::CircleCollider2D>()->set_radius(0.1f);
    // Equal masses and colliders make the ratio of two velocities the ratio of the forces.
    rb->set_mass(1.0f);
    return rb;
  };
  eng::Rigidbody2D* near = body({1, 0, 0});
  eng::Rigidbody2D* far = body({0, -4, 0});
  eng::Rigidbody2D* centre = body({0, 0, 0});
  eng::Rigidbody2D* beyond = body({6, 0, 0});
  e->AddExplosionForce(near, 300, {0, 0, 0}, 5, 0);
  e->AddExplosionForce(far, 300, {0, 0, 0}, 5, 0);
  e->AddExplosionForce(centre, 300, {0, 0, 0}, 5, 0);
  e->AddExplosionForce(beyond, 300, {0, 0, 0}, 5, 0);
  e->AddExplosionForce(near, 300, {0, 0, 0}, 0, 0);  // a zero radius is refused, not a division by zero
  Frames(1);
  EXPECT_GT(near->velocity().x, 0.0f);
  EXPECT_LT(far->velocity().y, 0.0f);
  // The factor is 1 - distance / radius: 1 - 1/5 = 0.8 for near and 1 - 4/5 = 0.2 for far, a ratio
  // of 4. At distance 6 it is -0.2, which pulls the body inward. The ratio would also be off if
  // the zero-radius call had added to near.
  EXPECT_NEAR(near->velocity().x / -far->velocity().y, 0.8f / 0.2f, 0.05f);
  EXPECT_NEAR(centre->velocity().magnitude(), 0.0f, 1e-5f);
  EXPECT_LT(beyond->velocity().x, 0.0f) << "beyond the radius the factor turns negative";
  // The uplift follows the component's own setting.
  e->upliftModifer = 1.0f;
  // The centre body gets no radial push, so any upward speed must come from the uplift.
  e->AddExplosionForce(centre, 300, {0, 0, 0}, 5, 1.0f);
  Frames(1);
  EXPECT_GT(centre->velocity().y, 0.0f);
}

TEST_F(ExplodableTest, UnknownShatterTypeSaysSo) {
  ObjectExplodable* e = Crate();
  e->shatterType = static_cast<ObjectExplodable::ShatterType>(7);
  eng::LogCapture log;
  // Called directly and not through explode(), so the message belongs to the choice of the cut.
  e->generateFragments();
  EXPECT_TRUE(log.Contains("invalid choice"));
  EXPECT_TRUE(e->fragments.empty());
}

TEST_F(ExplodableTest, TriangleCutToo) {
  ObjectExplodable* e = Crate();
  e->shatterType = ObjectExplodable::ShatterType::Triangle;
  e->generateFragments();
  EXPECT_GE(e->fragments.size(), 2u);
}

// ---- effects ----

TEST_F(ExplodableTest, EffectHandlePlacesTurnsAndColours) {
  ObjectCore* person = spawn->SpawnWithId({0, 0, 0}, PoolName::Character);
  // Placed under an arm, so the handle has a character whose torso CaculateDirection can compare
  // its side with.
  eng::Object* fx = eng::Object::Create("fx", person->gameObject()->FindChild("arm"));
  auto* ps = fx->AddComponent<eng::ParticleSystem>();
  auto* handle = fx->AddComponent<EffectHandle>();
  handle->particleSystems.emplace_back(ps);
  // Hidden first, so that SetObject itself has to show the effect.
  fx->SetActive(false);
  handle->SetObject({0.2f, 0.1f, 3.0f}, 0.5f);
  EXPECT_TRUE(fx->activeSelf());
  // The z of 3 passed in is flattened to 0, and the scale of 0.5 leaves z at 0 as well.
  EXPECT_NEAR(fx->transform()->localPosition().z, 0.0f, 1e-6f);
  EXPECT_NEAR(fx->transform()->localScale().x, 0.5f, 1e-6f);
  EXPECT_NEAR(fx->transform()->localScale().z, 0.0f, 1e-6f);
  handle->SetColor(eng::Color::green());
  EXPECT_EQ(ps->main.startColor.min, eng::Color::green());
  // Right of the torso: faces right; moved left of it: turned round.
  handle->CaculateDirection();
  EXPECT_NEAR(fx->transform()->eulerAngles().y, 0.0f, 1e-3f);
  fx->transform()->SetPosition({-2, 1, 0});
  handle->CaculateDirection();
  EXPECT_NEAR(fx->transform()->eulerAngles().y, 180.0f, 1e-3f);
}

TEST_F(ExplodableTest, DisableObjectReturnsAfterItsTimeOfGameTimeEachShowing) {
  PoolTable::AddEffect(PoolName::TorchFireRed, [](eng::Object* r) {
    auto* d = r->AddComponent<DisableObject>();
    d->poolName = PoolName::TorchFireRed;
  }, 80);
  eng::Object::DestroyImmediate(pool->gameObject());
  // The effect was added after BuildScene had made its pool, so a new pool is created that finds
  // it in the table.
  pool = eng::Object::Create("PoolManager")->AddComponent<PoolManager>();
  eng::Object* fx = pool->PopPool(PoolName::TorchFireRed, {0, 0, 0}, eng::Quaternion::identity());
  Frames(29);  // just under 0.5 s
  EXPECT_TRUE(fx->activeSelf());
  eng::Time::SetTimeScale(0.0f);
  // A whole second of real time at time scale 0 must not count. With 29 frames before the pause,
  // the 2 after it make 31, just past the 30 of 0.5 s.
  Frames(60);
  EXPECT_TRUE(fx->activeSelf()) << "paused time counted";
  eng::Time::SetTimeScale(1.0f);
  Frames(2);
  EXPECT_FALSE(fx->activeSelf());

  // Shown again after an early return: the full time again.
  fx = pool->PopPool(PoolName::TorchFireRed, {0, 0, 0}, eng::Quaternion::identity());
  Frames(20);
  pool->PushPool(fx, PoolName::TorchFireRed);
  fx = pool->PopPool(PoolName::TorchFireRed, {0, 0, 0}, eng::Quaternion::identity());
  // With the 20 frames of the showing cut short this would make 45, past the limit of 30, so a
  // timer that was not restarted would have hidden the effect. Seven more make 32.
  Frames(25);
  EXPECT_TRUE(fx->activeSelf()) << "the partial time of the last showing was kept";
  Frames(7);
  EXPECT_FALSE(fx->activeSelf());
}

TEST_F(ExplodableTest, ObjectFollowTracksItsTargetAndGoesWhenItGoes) {
  ObjectCore* box = spawn->SpawnWithId({2, 3, 0}, PoolName::Wood);
  eng::Object* aura = eng::Object::Create("aura");
  auto* follow = aura->AddComponent<ObjectFollow>();
  follow->SetTarget(box->gameObject());
  Frames(1);
  EXPECT_NEAR(aura->transform()->position().x, 2.0f, 1e-4f);
  box->transform()->SetPosition({-1, 0, 0});
  Frames(1);
  EXPECT_NEAR(aura->transform()->position().x, -1.0f, 1e-4f);
  // Puts the box back in the pool without destroying it, so the follower has to notice a parked
  // target and not just a missing one.
  box->RemoveObject();
  Frames(1);
  EXPECT_FALSE(aura->activeSelf());
  // Letting go of the target matters because the pool may hand the same box out again.
  EXPECT_FALSE(follow->target);
}

TEST_F(ExplodableTest, EveryEffectOfThePoolTablePopsQuietlyAndShows) {
  PoolTable::ResetForTests();
  content::RegisterEffectTemplates();
  eng::Object::DestroyImmediate(pool->gameObject());
  pool = eng::Object::Create("PoolManager")->AddComponent<PoolManager>();
  int created = 0;
  // Counts the creation events; the total must still be 0 after the whole table, since showing an
  // effect is not to be announced as a new object.
  GameEvent::OnCreateObject.Add(nullptr, "count", [&](eng::Object*) { ++created; });
  for (const content::EffectRow& row : content::EffectRows()) {
    SCOPED_TRACE(PoolNameText(row.id));
    EXPECT_TRUE(pool->IsEffect(row.id));
    EXPECT_GT(pool->GetPrefabMaxNumber(row.id), 0);
    eng::Object* fx = pool->PopPool(row.id, {0, 0, 0}, eng::Quaternion::identity());
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->layer(), content::kEffectLayer);
    auto* ps = fx->GetComponent<eng::ParticleSystem>();
    // A row is either a particle effect, which needs an EffectHandle as well, or a plain sprite.
    if (ps) {
      // The test does not start the emitter, so particles after ten frames show that activation
      // did.
      Frames(10);
      EXPECT_GT(ps->particleCount(), 0) << "the emitter did not play on activation";
      EXPECT_NE(fx->GetComponent<EffectHandle>(), nullptr);
    } else {
      EXPECT_NE(fx->GetComponent<eng::SpriteRenderer>(), nullptr);
    }
    pool->PushPool(fx, row.id);
  }
  EXPECT_EQ(created, 0);
}

}  // namespace
