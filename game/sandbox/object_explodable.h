// The small helpers of arena objects and effects:
//   ObjectExplodable shatters a sprite object into fragment objects and throws them apart, and parks
//     the fragments back under it so the pooled object can shatter again. It owns its fragment lists;
//     the cutting itself is the engine's sprite shatterer.
//   EffectHandle places, turns and colours a pooled particle effect attached to a body.
//   DisableObject returns a pooled effect to its pool a fixed time after it was shown.
//   ObjectFollow keeps a pooled effect on a moving target and returns it when the target goes away.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "game/framework/pool_name.h"

class ObjectExplodable : public eng::Component {
 public:
  enum class ShatterType { Triangle = 0, Voronoi = 1 };

  std::string TypeName() const override { return "ObjectExplodable"; }

  float force = 300.0f;          // explosion force on each fragment
  float radius = 5.0f;           // explosion radius
  float upliftModifer = 0.0f;    // extra upward push; 0 = none
  bool allowRuntimeFragmentation = false;
  int extraPoints = 0;           // extra split points given to the splitter
  int subshatterSteps = 0;       // further split rounds
  std::string fragmentLayer = "Default";     // physics layer of the fragments, by name
  std::string sortingLayerName = "Default";  // drawing layer of the fragments
  int orderInLayer = 0;
  ShatterType shatterType = ShatterType::Voronoi;
  uint32_t seed = 1;  // the same seed cuts the same fragments
  std::vector<eng::Ref<eng::Object>> fragments;
  std::vector<eng::Vector2> fragmentPositions;
  std::vector<eng::Quaternion> fragmentRotations;
  std::vector<std::vector<eng::Vector2>> polygons;  // outlines in the object's frame (authoring)

  // Shatter now: fragments made if there are none and that is allowed, else the parked ones are
  // detached and shown; then each is pushed away from the object.
  void explode();
  // Parks every fragment back under the object, hidden, at its recorded local pose.
  void remove();
  // Force dir x F x (1 - d / R) away from the centre, plus an upward F x (1 - u / R) when this
  // component has an uplift.
  void AddExplosionForce(eng::Rigidbody2D* body, float explosionForce, eng::Vector3 explosionPosition,
                         float explosionRadius, float upliftModifier);
  void generateFragments();

  // Authoring: fragments made in advance, parked and hidden; all fragments destroyed; outlines.
  void fragmentInEditor();
  void deleteFragments();
  void setPolygonsForDrawing();

  // The physics layer of a layer name ("Default" 0, "Fragments" 19, ...); -1 when unknown.
  static int LayerFromName(std::string_view name);
};

class EffectHandle : public eng::Component {
 public:
  std::string TypeName() const override { return "EffectHandle"; }

  eng::Ref<eng::Object> center;                          // found when first needed
  std::vector<eng::Ref<eng::ParticleSystem>> particleSystems;

  // The start colour of every particle system.
  void SetColor(eng::Color color);
  // Faces away from the body's centre: y angle 0 when the effect lies right of it, else 180.
  void CaculateDirection();
  // Local position and rotation; not shown by this form.
  void SetObject(eng::Vector3 localPosition, eng::Quaternion rotation);
  // Local position and scale (s, s, 0), shown.
  void SetObject(eng::Vector3 localPosition, float localScale);
  // Local scale (s, s, 0), shown.
  void SetObject(float localScale);
  // World rotation and local scale (s, s, 0), shown.
  void SetObject(eng::Quaternion rotation, float localScale);
  eng::Object* GetObject() const { return gameObject(); }
};

class DisableObject : public eng::Component {
 public:
  std::string TypeName() const override { return "DisableObject"; }

  PoolName poolName = PoolName::None;
  float timer = 0.5f;
  float t = 0.0f;  // seconds shown

  // Every showing counts from zero, even when the last one was cut short.
  void OnEnable() override { t = 0.0f; }
  void Update() override;
};

class ObjectFollow : public eng::Component {
 public:
  std::string TypeName() const override { return "ObjectFollow"; }

  eng::Ref<eng::Object> target;

  void SetTarget(eng::Object* _target);
  void Update() override;

 private:
  bool following_ = false;
  uint32_t targetLife_ = 0;
};
