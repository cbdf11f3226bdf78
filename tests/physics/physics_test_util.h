// Small scene builders shared by the physics tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/core/engine.h"
#include "engine/core/object.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics.h"

namespace physics_test {

using namespace eng;

// The engine and the physics world are shared by all tests, so both are reset on either side of a
// test to keep its objects out of the next one.
class PhysicsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    Engine::Get().ResetForTests();
    PhysicsWorld::ResetForTests();
  }
  void TearDown() override {
    Engine::Get().ResetForTests();
    PhysicsWorld::ResetForTests();
  }
  // Runs frames of 1/60 s until `steps` more fixed steps have run.
  static void Steps(int steps) {
    uint32_t target = PhysicsWorld::Get().stepCount() + static_cast<uint32_t>(steps);
    // Frames and fixed steps do not pair up one to one: at 0.02 s a step, 50 steps take about 60
    // frames. The guard, 208 frames for 50 steps, ends the loop when no step runs at all, as with
    // a zero time scale, so a caller can then get fewer steps than it asked for.
    for (int guard = 0; PhysicsWorld::Get().stepCount() < target && guard < steps * 4 + 8; ++guard)
      Engine::Get().RunFrame(1.0f / 60.0f);
  }
};

inline Object* MakeBox(const std::string& name, Vector2 pos, Vector2 size, bool withBody,
                       RigidbodyType2D type = RigidbodyType2D::Dynamic, Object* parent = nullptr) {
  Object* o = Object::Create(name, parent);
  // Set after parenting and in world space, so pos is where the box ends up even under a moved
  // parent.
  o->transform()->SetPosition(Vector3(pos.x, pos.y, 0));
  auto* box = o->AddComponent<BoxCollider2D>();
  box->set_size(size);
  // Without a body the collider stands alone and type has no effect.
  if (withBody) o->AddComponent<Rigidbody2D>()->set_bodyType(type);
  return o;
}

inline Object* MakeBall(const std::string& name, Vector2 pos, float radius, bool withBody = true) {
  Object* o = Object::Create(name);
  o->transform()->SetPosition(Vector3(pos.x, pos.y, 0));
  o->AddComponent<CircleCollider2D>()->set_radius(radius);
  if (withBody) o->AddComponent<Rigidbody2D>();
  return o;
}

// Counts contact callbacks and keeps the last collision's data.
class ContactLog : public Component {
 public:
  int enters = 0, stays = 0, exits = 0, triggerEnters = 0, triggerStays = 0, triggerExits = 0;
  Vector2 relativeVelocity, normal, point;  // of the last enter
  // Collision enter, collision exit and trigger enter all write this, so it names whichever came
  // last.
  Collider2D* other = nullptr;
  Collider2D* own = nullptr;
  Rigidbody2D* otherBody = nullptr;
  Vector2 stayRelativeVelocity;
  int contactCount = 0;
  uint32_t enterStep = 0;
  bool inStepAtCall = false;
  std::function<void(const Collision2D&)> onEnter;

  void OnCollisionEnter2D(const Collision2D& c) override {
    ++enters;
    Keep(c);
    enterStep = PhysicsWorld::Get().stepCount();
    // Runs last, so the hook already finds the fields of this contact filled in.
    if (onEnter) onEnter(c);
  }
  void OnCollisionStay2D(const Collision2D& c) override {
    ++stays;
    stayRelativeVelocity = c.relativeVelocity;
  }
  void OnCollisionExit2D(const Collision2D& c) override {
    ++exits;
    other = c.collider;
  }
  void OnTriggerEnter2D(Collider2D* o) override {
    ++triggerEnters;
    other = o;
  }
  void OnTriggerStay2D(Collider2D*) override { ++triggerStays; }
  void OnTriggerExit2D(Collider2D*) override { ++triggerExits; }

 private:
  void Keep(const Collision2D& c) {
    inStepAtCall = PhysicsWorld::Get().inStep();
    relativeVelocity = c.relativeVelocity;
    other = c.collider;
    own = c.otherCollider;
    otherBody = c.rigidbody;
    contactCount = c.contactCount;
    // With no contact points, normal and point keep the values of an earlier enter.
    if (c.contactCount > 0) {
      normal = c.GetContact(0).normal;
      point = c.GetContact(0).point;
    }
  }
};

}  // namespace physics_test
