// Syringe templates and their effects.
#include "game/content/syringe_templates.h"

#include <algorithm>
#include <map>
#include <memory>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/particle_system.h"
#include "game/content/procedural_art.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/items/syringe_core.h"
#include "game/pixelart/pixel_art.h"
#include "game/sandbox/object_explodable.h"

namespace content {

namespace {

using eng::Color;
using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<eng::Texture>;
using P = PoolName;
using namespace pixelart;

// Picture size in pixels; the colliders are sized from it too, so changing it also changes the
// physical shape.
constexpr int kW = 6, kH = 18;

// The kind's liquid colour, which the syringe also hands over as its tint (the zombie syringe hands
// over its own grey).
Color LiquidOf(PoolName id) {
  // The liquid in the picture and the tint handed to the syringe both come from here, so they
  // cannot drift apart. White is the fallback for ids that are not syringes.
  switch (id) {
    case P::AcidSyringe: return {0.56f, 1.0f, 0.0f, 1.0f};
    case P::DeadSyringe: return {0.25f, 0.0f, 0.35f, 1.0f};
    case P::HeartSyringe: return {1.0f, 0.4f, 0.6f, 1.0f};
    case P::ZombieSyringe: return ZombieSyringe::kInfectionGrey;
    case P::SupermanSyringe: return {1.0f, 0.82f, 0.2f, 1.0f};
    default: return Color::white();
  }
}

// Needle up: the plunger at the bottom, the barrel of liquid, the needle on top.
const TexPtr& Picture(PoolName id) {
  // Each kind is painted once and then shared. The first lookup creates an empty entry that is
  // filled below; map entries stay in place when others are added, so the returned reference
  // remains valid.
  static std::map<PoolName, TexPtr> cache;
  TexPtr& t = cache[id];
  if (t) return t;
  const Color liquid = LiquidOf(id);
  // Shapes are painted in order from the bottom row up, later ones over earlier ones. The barrel
  // covers rows 3 to 12 and the liquid rows 4 to 11, one pixel in from each side, which leaves a
  // rim of glass. The needle fills rows 15 to 17, the top of the 18-row picture.
  t = Draw(kW, kH,
           {Fill(Rect(0, 0, 6, 1), Rgb(0xD8DDE2)), Fill(Rect(2, 1, 2, 2), Rgb(0xB8BEC6)),  // thumb rest and rod
            Fill(Rect(0, 3, 6, 10), Rgb(Color(0.9f, 0.95f, 1.0f, 0.8f))),                     // the barrel
            Fill(Rect(1, 4, 4, 8), Rgb(liquid)), Fill(Rect(1, 10, 1, 2), Rgb(liquid, 1.4f)),
            Stripes(Rect(4, 5, 2, 7), Rgb(0x5C646C), 2, 1).OverOpaque(),                         // marks
            Fill(Rect(1, 13, 4, 1), Rgb(0x9AA3AC)), Fill(Rect(2, 14, 2, 1), Rgb(0x9AA3AC)),     // hub
            Fill(Rect(2, 15, 1, 3), Rgb(0xE8ECF0)),                                            // needle
            Outline(0.7f)});
  return t;
}

// A short burst of the colours given, as a PoolByID effect.
void BuildBurst(eng::Object* root, Color a, Color b, int count, float speed, float size, bool heart) {
  root->set_layer(19);
  auto* ps = root->AddComponent<eng::ParticleSystem>();
  ps->main.playOnAwake = true;
  ps->main.loop = false;
  ps->main.duration = 0.8f;
  ps->main.startLifetime = {0.4f, 0.8f};
  // Speed and size arguments are upper limits. A puff with speed 1.5 and size 0.12 gets speeds
  // from 0.6 to 1.5 and sizes from 0.06 to 0.12, so the particles spread unevenly.
  ps->main.startSpeed = {speed * 0.4f, speed};
  ps->main.startSize = {size * 0.5f, size};
  // Negative gravity makes hearts float up, while other bursts sink slightly.
  ps->main.gravityModifier = heart ? -0.2f : 0.1f;
  ps->main.simulationSpace = eng::ParticleSimulationSpace::World;
  ps->main.startColor = eng::ParticleColor(a, b);
  // With no steady rate, the particles come from the single burst at time 0.
  ps->emission.rateOverTime = 0.0f;
  ps->emission.bursts = {eng::ParticleBurst{0.0f, count, count, 1, 0.01f}};
  ps->shape.shapeType = eng::ParticleShapeType::Circle;
  ps->shape.radius = 0.1f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = eng::ParticleGradient::Fade(Color::white(), Color(1, 1, 1, 0));
  ps->blend = eng::BlendMode::Additive;
  ps->set_sortingOrder(art::kOrderEffects);
  if (heart) {
    // Painted when the first heart burst is built and shared by later ones.
    static const TexPtr heartTex = Draw(7, 6, {Circle(2, 4, 2.0f, kWhite), Circle(5, 4, 2.0f, kWhite), Polygon({{0, 4}, {7, 4}, {3.5f, 0}}, kWhite)});
    ps->sprite = art::WholeSprite(heartTex);
  }
}

void BuildAura(eng::Object* root) {
  root->set_layer(19);
  auto* ps = root->AddComponent<eng::ParticleSystem>();
  ps->main.playOnAwake = true;
  ps->main.loop = true;
  ps->main.duration = 1.0f;
  ps->main.startLifetime = {0.5f, 0.9f};
  ps->main.startSpeed = {0.3f, 0.8f};
  ps->main.startSize = {0.1f, 0.25f};
  ps->main.gravityModifier = -0.3f;
  // Particles stay where they were emitted in the world, so a moving character leaves a trail of
  // glow instead of dragging the cloud along.
  ps->main.simulationSpace = eng::ParticleSimulationSpace::World;
  ps->main.startColor = eng::ParticleColor(art::Hex(0xFFD23F), art::Hex(0xFFF4B0));
  // At 30 a second, each living 0.5 to 0.9 seconds, roughly 15 to 27 particles are alive at once.
  ps->emission.rateOverTime = 30.0f;
  ps->shape.shapeType = eng::ParticleShapeType::Circle;
  ps->shape.radius = 0.6f;
  ps->colorOverLifetime.enabled = true;
  ps->colorOverLifetime.color = eng::ParticleGradient::Fade(Color::white(), Color(1, 1, 1, 0));
  ps->blend = eng::BlendMode::Additive;
  ps->set_sortingOrder(art::kOrderEffects);
  root->AddComponent<ObjectFollow>();
}

void BuildSyringe(eng::Object* root, PoolName id) {
  const Vector2 size{kW / art::kPixelsPerUnit, kH / art::kPixelsPerUnit};
  root->set_tag("Syringe");
  root->set_layer(0);
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_angularDrag(0.5f);
  rb->set_mass(0.2f);
  auto* col = root->AddComponent<eng::BoxCollider2D>();
  col->set_size(size);
  col->set_friction(0.6f);
  art::SpriteObject("sprite", root, Picture(id), Vector3::zero(), art::kOrderObjects);
  // A second box of the same size on the drop layer. It is a trigger, so queries on that layer can
  // find the syringe without adding another solid contact.
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag("Syringe");
  ray->set_layer(ObjectCore::kDropLayer);
  auto* query = ray->AddComponent<eng::BoxCollider2D>();
  query->set_size(size);
  query->set_isTrigger(true);

  const Color tint = LiquidOf(id);
  SyringeCore* core = nullptr;
  // Each case keeps the concrete type long enough to set the fields that belong to it, then hands
  // the pointer to core for the shared setup below the switch.
  switch (id) {
    case P::AcidSyringe: {
      auto* s = root->AddComponent<AcidSyringe>();
      s->colorSyringe = tint;
      core = s;
      break;
    }
    case P::DeadSyringe: {
      auto* s = root->AddComponent<DeadSyringe>();
      s->colorSyringe = tint;
      core = s;
      break;
    }
    case P::HeartSyringe: {
      auto* s = root->AddComponent<HeartSyringe>();
      s->colorSyringe = tint;
      s->HeartEffect = ObjectTemplate::Find(kHeartBurstTemplate);
      core = s;
      break;
    }
    // No tint is set here: this kind supplies its own grey, the same constant its picture uses.
    case P::ZombieSyringe: core = root->AddComponent<ZombieSyringe>(); break;
    case P::SupermanSyringe: {
      auto* s = root->AddComponent<SupermanSyringe>();
      s->colorSyringe = tint;
      s->SupermanEffect = ObjectTemplate::Find(kSuperAuraTemplate);
      core = s;
      break;
    }
    // Any other id leaves before core is used, since it would still be null.
    default: return;
  }
  core->Collider = col;
  core->Rigidbody = rb;
  core->moveSpeed = 2.0f;
  core->damageSyringe = 20.0f;
  // Found by name while the syringe is being built, so the effect template has to be registered by
  // then.
  core->Effect = ObjectTemplate::Find(kSyringePuffTemplate);
}

}  // namespace

void RegisterSyringeTemplates() {
  // Effects go in before the syringes because the syringe builder looks them up. The Find tests
  // make a repeated call harmless to templates that already exist.
  if (!ObjectTemplate::Find(kSyringePuffTemplate))
    ObjectTemplate::Register(kSyringePuffTemplate, [](eng::Object* root) {
      BuildBurst(root, Color(0.85f, 0.95f, 1.0f, 1.0f), Color::white(), 14, 1.5f, 0.12f, false);
    });
  if (!ObjectTemplate::Find(kHeartBurstTemplate))
    ObjectTemplate::Register(kHeartBurstTemplate, [](eng::Object* root) {
      BuildBurst(root, art::Hex(0xFF6A9A), art::Hex(0xFFB0C8), 10, 1.2f, 0.3f, true);
    });
  if (!ObjectTemplate::Find(kSuperAuraTemplate)) ObjectTemplate::Register(kSuperAuraTemplate, BuildAura);
  for (PoolName id : {P::HeartSyringe, P::AcidSyringe, P::DeadSyringe, P::ZombieSyringe, P::SupermanSyringe}) {
    if (PoolTable::HasOther(id)) continue;
    // The id is captured by value: the builder may run after the loop variable is gone.
    PoolTable::AddOther(id, [id](eng::Object* root) { BuildSyringe(root, id); }, kSyringePoolMax);
  }
}

}  // namespace content
