// Projectile templates: one table row per template, a painter per look, one builder for all.
#include "game/content/projectile_templates.h"

#include <cmath>
#include <functional>
#include <memory>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/paint.h"
#include "game/content/procedural_art.h"
#include "game/items/bullet_core.h"
#include "game/sandbox/object_explodable.h"

namespace content {
namespace {

using art::Hex;
using eng::Color;
using eng::RectInt;
using eng::Texture;
using eng::Vector2;
using eng::Vector3;
namespace Paint = eng::Paint;
using TexPtr = std::shared_ptr<Texture>;

// Turns a table of specs into registered templates for the projectiles. Each row picks a behaviour
// class, a painted look and a collider shape. Registration paints the row's texture once and
// stores it with the row in a lambda, which calls Build when the template is run. Build lays down
// tag, layer, sprite, body and collider, then AddClass adds the behaviour and connects it to those
// parts. The nail takes the same path but is kept outside the registry.
enum class Cls { Gun, Tv, Acid, Arrow, Cyber, Rocket, Tank, Stone, TOS, Titan, TitanCamera };
enum class Look { Slug, Bolt, Orb, Arrow, Nail, Candy, Rocket, Diamond, Blob, Shell, Boulder, GuidedRocket, Noise };
enum class Shape { Box, Circle };

// Rows fill these fields by position, so a new field belongs at the end; put in the middle, it
// would shift the values of the rows that go past the picture size.
struct Spec {
  std::string name;
  Cls cls;
  Look look;
  Color main;
  Color light;
  int w, h;                 // picture in pixels (outline included)
  // Sets the size in the world as well as the sharpness: the 18 pixel arrow at 48 per unit is
  // 0.375 units long, just as long as the 6 pixel Bullet at 16.
  float ppu = art::kPixelsPerUnit;
  ::DamageType damageType = ::DamageType::Damage;
  ::ParticleType particleType = ::ParticleType::None;
  float sizeEffect = 1.0f;
  float speed = 4.0f;       // template speed (shooters' Init replaces it, except where noted)
  float damage = 0.0f;
  Vector3 direction;
  Shape shape = Shape::Box;
  float gravity = 0.0f;
};

// The list is built on the first call and kept until the program ends, so references into it stay
// valid. Its order is the registration order.
const std::vector<Spec>& Specs() {
  static const std::vector<Spec> specs = [] {
    std::vector<Spec> s;
    auto add = [&](Spec sp) { s.push_back(std::move(sp)); };
    // A row that stops after the height keeps the defaults above: 16 pixels per unit, plain
    // damage, no particles, speed 4, a box collider and no gravity.
    add({"Bullet", Cls::Gun, Look::Slug, Hex(0xFFD23F), Hex(0xFFF4B0), 6, 3});
    add({"PlasmaBolt", Cls::Gun, Look::Bolt, Hex(0x3AE0FF), Hex(0xE8FFFF), 8, 4, art::kPixelsPerUnit,
         ::DamageType::Damage, ::ParticleType::Lighting});
    Spec orb{"SineOrb", Cls::Gun, Look::Orb, Hex(0xE040E0), Hex(0xFFC8FF), 6, 6};
    orb.shape = Shape::Circle;
    add(orb);
    add({"arrow", Cls::Arrow, Look::Arrow, art::palette::kWood, art::palette::kSteel, 18, 5, 48.0f});
    Spec candy{"candy", Cls::Gun, Look::Candy, Hex(0xFF5FA0), Hex(0xFFFFFF), 10, 5};
    candy.sizeEffect = 0.8f;
    add(candy);
    add({"Rocket", Cls::Rocket, Look::Rocket, Hex(0x8C949C), Hex(0xD83A2A), 10, 5, art::kPixelsPerUnit,
         ::DamageType::AreaDamage, ::ParticleType::Fire, 1.5f});
    Spec bolt{"CyberBolt", Cls::Cyber, Look::Diamond, Hex(0xFF2FD0), Hex(0xFFD0F6), 7, 7, art::kPixelsPerUnit,
              ::DamageType::Damage, ::ParticleType::Lighting};
    add(bolt);
    Spec blob{"AcidBlob", Cls::Acid, Look::Blob, art::palette::kAcid, Hex(0xD8FF8A), 6, 6, art::kPixelsPerUnit,
              ::DamageType::Damage, ::ParticleType::Biohazard};
    blob.shape = Shape::Circle;
    add(blob);
    add({"TankShell", Cls::Tank, Look::Shell, Hex(0xD9A441), Hex(0xF2D27A), 8, 4, art::kPixelsPerUnit,
         ::DamageType::AreaDamage, ::ParticleType::Fire, 2.0f});
    Spec stone{"Stone", Cls::Stone, Look::Boulder, Hex(0x8A8A84), Hex(0xB8B8B0), 14, 14};
    stone.sizeEffect = 2.0f;
    stone.shape = Shape::Circle;
    stone.gravity = 1.0f;
    add(stone);
    add({"TOSRocket", Cls::TOS, Look::GuidedRocket, Hex(0xD8302A), Hex(0xF4F4F4), 12, 5, art::kPixelsPerUnit,
         ::DamageType::AreaDamage, ::ParticleType::Fire, 1.5f});
    // The titan slugs fly at the template's speed and damage; their push points back (triggers
    // push against their direction), so the left-flying one carries +x.
    Spec left{"TitanBullet-L", Cls::Titan, Look::Slug, Hex(0xFF8A1F), Hex(0xFFD23F), 8, 4};
    left.speed = 30.0f;
    left.damage = 20.0f;
    left.direction = {1.0f, 0.0f, 0.0f};
    add(left);
    // Starts as a copy of the left slug, so speed 30 and damage 20 are set once; only the name and
    // the direction differ.
    Spec right = left;
    right.name = "TitanBullet-R";
    right.direction = {-1.0f, 0.0f, 0.0f};
    add(right);
    add({"TitanCameraBullet", Cls::TitanCamera, Look::Slug, Hex(0xF4F4F4), Hex(0xFFFFFF), 8, 4});
    Spec tv{"TvBullet", Cls::Tv, Look::Noise, Hex(0x9A9A9A), Hex(0xF0F0F0), 6, 6};
    tv.speed = 25.0f;
    tv.damage = 8.0f;
    add(tv);
    return s;
  }();
  return specs;
}

// Uses the arrow's class with another look and size: 12 pixels at 48 per unit make it 0.25 units
// long. As a row of the table it would be skipped, since the bow's arrow already holds the name.
Spec NailSpec() {
  return {"arrow", Cls::Arrow, Look::Nail, art::palette::kSteel, art::palette::kSteelDark, 12, 4, 48.0f};
}

// ---- painting: the shape on a one-pixel margin, then a darker outline around it ----

Color Dark(Color c) { return Paint::Shade(c, 0.6f); }

// The shapes leave the outer ring of pixels clear, because the outline is added around them at the
// end and needs that room.
TexPtr PaintProjectile(const Spec& s) {
  TexPtr t = art::NewTexture(s.w, s.h);
  Texture& tex = *t;
  const int W = s.w, H = s.h;
  const Color shade = Paint::Shade(s.main, 0.8f);
  // Seeding by name keeps one picture independent of how many were painted before it. Only the
  // Boulder and Noise looks draw numbers from it.
  eng::RandomStream rng = art::Painter(static_cast<uint64_t>(std::hash<std::string>{}(s.name)));
  switch (s.look) {
    case Look::Slug:
      // At 6 pixels wide the body covers columns 1 to 4, the nose repaints 3 and 4, and the shaded
      // row covers 1 and 2, ending where the nose begins.
      Paint::FillRoundedRect(tex, {1, 1, W - 2, H - 2}, 1, s.main);
      Paint::FillRect(tex, {W - 3, 1, 2, H - 2}, s.light);  // bright nose
      Paint::FillRect(tex, {1, 1, W - 4, 1}, shade);
      break;
    case Look::Bolt:
      Paint::FillEllipse(tex, {1, 1, W - 2, H - 2}, s.main);
      // Picks the middle row: for a height of 5 that is row 2, and for 4 it is row 1, the first of
      // the two middle rows.
      Paint::FillRect(tex, {2, H / 2 - 1 + (H % 2), W - 4, 1}, s.light);
      break;
    case Look::Orb:
    case Look::Blob:
      // At 6 pixels the radius is 2, which leaves one clear pixel on each side for the outline.
      Paint::FillCircle(tex, W * 0.5f, H * 0.5f, W * 0.5f - 1.0f, s.main);
      Paint::FillCircle(tex, W * 0.5f - 0.8f, H * 0.5f + 0.8f, 1.0f, s.light);
      break;
    case Look::Arrow: {
      // With 18 by 5 pixels the middle row is 2: fletching in columns 1 to 3, shaft in 4 to 13,
      // head in 14 and 15, and the single tip pixel in 16. The point faces +x, the template's
      // heading.
      int mid = H / 2;
      Paint::FillRect(tex, {4, mid, W - 8, 1}, s.main);                 // shaft
      Paint::FillRect(tex, {W - 4, mid - 1, 2, 3}, s.light);            // head
      Paint::FillRect(tex, {W - 2, mid, 1, 1}, s.light);
      Paint::FillRect(tex, {1, mid - 1, 3, 1}, Hex(0xE8E0D0));           // fletching
      Paint::FillRect(tex, {1, mid + 1, 3, 1}, Hex(0xE8E0D0));
      Paint::FillRect(tex, {1, mid, 3, 1}, art::palette::kWoodDark);
      break;
    }
    case Look::Nail: {
      int mid = H / 2;
      // For the 12 by 4 nail the shank fills columns 3 to 9 on rows 1 and 2, the point is one
      // pixel in column 10, and the broad head sits at the back in columns 1 and 2.
      Paint::FillRect(tex, {3, mid - 1, W - 5, 2}, s.main);
      Paint::FillRect(tex, {W - 2, mid, 1, 1}, s.main);                 // point
      Paint::FillRect(tex, {1, 0 + 1, 2, H - 2}, s.light);              // head
      break;
    }
    case Look::Candy:
      Paint::FillEllipse(tex, {3, 1, W - 6, H - 2}, s.main);
      Paint::Stripes(tex, {3, 1, W - 6, H - 2}, s.light, 3, 1, Paint::StripeDirection::Diagonal, true);
      Paint::FillRect(tex, {1, H / 2 - 1, 2, 3}, Hex(0xFFE066));        // wrapper ends
      Paint::FillRect(tex, {W - 3, H / 2 - 1, 2, 3}, Hex(0xFFE066));
      break;
    case Look::Rocket:
    case Look::GuidedRocket: {
      // The two rockets swap their colours so that one drawing serves both: the plain one has its
      // main colour on the body, the guided one on nose, fins and band.
      Color body = s.look == Look::Rocket ? s.main : s.light;
      Color nose = s.look == Look::Rocket ? s.light : s.main;
      // For a height of 5 this gives rows 1 to 3, the full space inside the margin. The fins are
      // drawn later and repaint the body's corners at the tail.
      Paint::FillRect(tex, {2, 1 + (H - 2) / 4, W - 5, (H - 2) - (H - 2) / 2 + 1}, body);
      Paint::FillRect(tex, {W - 3, H / 2 - 1, 2, 3}, nose);
      Paint::FillRect(tex, {1, 1, 2, 1}, nose);                          // fins
      Paint::FillRect(tex, {1, H - 2, 2, 1}, nose);
      if (s.look == Look::GuidedRocket) Paint::FillRect(tex, {W / 2 - 1, 1 + (H - 2) / 4, 2, 1}, s.main);
      break;
    }
    case Look::Diamond: {
      // The same centre serves both axes, so the picture has to be square. At 7 pixels the centre
      // is 3 and the test keeps pixels whose column and row distances add up to at most 2, which
      // reaches columns 1 to 5.
      float c = (W - 1) * 0.5f;
      for (int x = 1; x < W - 1; ++x)
        for (int y = 1; y < H - 1; ++y)
          if (std::abs(x - c) + std::abs(y - c) <= c - 1.0f) tex.SetPixel(x, y, s.main);
      tex.SetPixel(W / 2, H / 2, s.light);
      break;
    }
    case Look::Shell:
      // At 8 pixels wide the casing covers columns 1 to 4 and the tip 4 to 6; the shared column
      // takes the tip's colour because the tip is painted second.
      Paint::FillRect(tex, {1, 1, W - 4, H - 2}, s.main);
      Paint::FillRoundedRect(tex, {W - 4, 1, 3, H - 2}, 1, s.light);
      Paint::FillRect(tex, {1, 1, 1, H - 2}, Paint::Shade(s.main, 0.7f));
      break;
    case Look::Boulder:
      Paint::FillEllipse(tex, {1, 1, W - 2, H - 2}, s.main);
      Paint::VerticalGradient(tex, {1, 1, W - 2, H - 2}, Paint::Shade(s.main, 0.75f), s.light, true);
      for (int i = 0; i < 5; ++i) {
        int x = 3 + rng.Range(0, W - 6), y = 3 + rng.Range(0, H - 6);
        tex.SetPixel(x, y, Paint::Shade(s.main, 0.65f));
      }
      break;
    case Look::Noise:
      // Each inner pixel takes its own random mix of the two colours, so a 6 by 6 picture is a 4
      // by 4 patch of static. Changing the loop order would change the pattern.
      for (int x = 1; x < W - 1; ++x)
        for (int y = 1; y < H - 1; ++y) tex.SetPixel(x, y, Color::Lerp(s.main, s.light, rng.value()));
      break;
  }
  // Comes last, since it follows the finished shape. The usual outline is the main colour shaded
  // by 0.8 and again by 0.6; the static uses its main colour shaded once.
  Paint::OutlineOutside(tex, Dark(s.look == Look::Noise ? s.main : shade));
  return t;
}

// ---- building ----

void AddClass(eng::Object* root, const Spec& s, eng::Object* sprite, eng::Collider2D* col) {
  // Each case has to set this, because the shared fields after the switch are written through it
  // without a check. A new class value therefore needs a case of its own.
  BulletCore* core = nullptr;
  switch (s.cls) {
    case Cls::Gun: {
      auto* b = root->AddComponent<GunBullet>();
      b->speed = s.speed;
      b->spriteBullet = sprite;
      core = b;
      break;
    }
    case Cls::Tv: {
      auto* b = root->AddComponent<TvBullet>();
      b->speed = s.speed;
      b->spriteBullet = sprite;
      core = b;
      break;
    }
    case Cls::Acid: {
      auto* b = root->AddComponent<AcidBullet>();
      b->speed = s.speed;
      core = b;
      break;
    }
    case Cls::Arrow: {
      auto* b = root->AddComponent<ArrowBullet>();
      b->speed = s.speed;
      b->spriteBullet = sprite;
      b->cl = col;
      core = b;
      break;
    }
    case Cls::Cyber: {
      auto* b = root->AddComponent<CyberpunkBullet>();
      b->speed = s.speed;
      b->spriteBullet = sprite;
      b->time = 5.0f;
      core = b;
      break;
    }
    case Cls::Rocket: {
      auto* b = root->AddComponent<RocketBullet>();
      b->speed = s.speed;
      b->spriteBullet = sprite;
      core = b;
      break;
    }
    case Cls::Tank: {
      auto* b = root->AddComponent<TankBullet>();
      b->speed = s.speed;
      b->spriteBullet = sprite;
      core = b;
      break;
    }
    case Cls::Stone: {
      // The shatterer is added before the bullet class so that StoneBullet can be given a pointer
      // to it. The row's speed is not passed on for the stone.
      auto* shatter = root->AddComponent<ObjectExplodable>();
      shatter->shatterType = ObjectExplodable::ShatterType::Voronoi;
      shatter->extraPoints = 6;
      shatter->force = 150.0f;
      shatter->radius = 3.0f;
      shatter->fragmentLayer = "Fragments";
      shatter->allowRuntimeFragmentation = true;
      shatter->orderInLayer = art::kOrderObjects + 5;
      auto* b = root->AddComponent<StoneBullet>();
      b->objectExplodable = shatter;
      core = b;
      break;
    }
    case Cls::TOS: {
      auto* b = root->AddComponent<TOSBullet>();
      b->speed = s.speed;
      b->col = col;
      core = b;
      break;
    }
    case Cls::Titan: {
      auto* b = root->AddComponent<TitanBullet>();
      b->speed = s.speed;
      b->spriteBullet = sprite;
      eng::Object* nose = eng::Object::Create("contact", root);
      // Marks the front edge of the collider: for a slug 8 pixels wide, 6 * 0.5 / 16 = 0.1875
      // units ahead of the root's centre.
      nose->transform()->SetLocalPosition({(s.w - 2) * 0.5f / s.ppu, 0.0f, 0.0f});
      b->contact = nose;
      core = b;
      break;
    }
    case Cls::TitanCamera: {
      auto* b = root->AddComponent<TitanCameraBullet>();
      b->speed = s.speed;
      b->spriteBullet = sprite;
      core = b;
      break;
    }
  }
  core->damageType = s.damageType;
  core->particleType = s.particleType;
  core->sizeEffect = s.sizeEffect;
  core->damage = s.damage;
  core->direction = s.direction;
}

// The order matters: AddClass takes pointers to the sprite object and the collider, so both must
// exist before it runs.
void Build(eng::Object* root, const Spec& s, const TexPtr& tex) {
  root->set_tag("Bullet");
  root->set_layer(kProjectileLayer);
  eng::Object* sprite = nullptr;
  // Built directly rather than through art::WholeSprite, which is fixed at 16 pixels per unit,
  // while the arrow and the nail need 48.
  auto sp = eng::Sprite::Create(tex, eng::Rect{0, 0, static_cast<float>(tex->width()), static_cast<float>(tex->height())},
                                {0.5f, 0.5f}, s.ppu);
  // For the stone the sprite pointer stays null, as there is no child object to hand to the class.
  if (s.cls == Cls::Stone) {
    // The shatterer cuts the root's own sprite.
    auto* r = root->AddComponent<eng::SpriteRenderer>(sp);
    r->set_sortingOrder(art::kOrderObjects + 5);
  } else {
    sprite = eng::Object::Create("sprite", root);
    sprite->set_layer(kProjectileLayer);
    auto* r = sprite->AddComponent<eng::SpriteRenderer>(sp);
    r->set_sortingOrder(art::kOrderObjects + 5);
  }
  auto* body = root->AddComponent<eng::Rigidbody2D>();
  body->set_gravityScale(s.gravity);
  body->set_freezeRotation(true);
  body->set_collisionDetectionMode(eng::CollisionDetectionMode2D::Continuous);
  // The collider covers the painted shape, not the outline.
  Vector2 size{(s.w - 2) / s.ppu, (s.h - 2) / s.ppu};
  eng::Collider2D* col = nullptr;
  if (s.shape == Shape::Circle) {
    auto* c = root->AddComponent<eng::CircleCollider2D>();
    // Only the width counts here, so circle rows should be square. The stone gives (14 - 2) / 16 =
    // 0.75 across, a radius of 0.375.
    c->set_radius(size.x * 0.5f);
    col = c;
  } else {
    auto* c = root->AddComponent<eng::BoxCollider2D>();
    // The 6 by 3 Bullet gets a box of 0.25 by 0.0625 units.
    c->set_size(size);
    col = c;
  }
  // Only the titan slugs are triggers; the other projectiles have solid colliders.
  col->set_isTrigger(s.cls == Cls::Titan);
  col->set_density(s.cls == Cls::Stone ? 2.0f : 0.5f);
  AddClass(root, s, sprite, col);
}

}  // namespace

// Copied from the table on the first call. The nail adds no entry, as it is not a row there.
const std::vector<std::string>& ProjectileTemplateNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> n;
    for (const Spec& s : Specs()) n.push_back(s.name);
    return n;
  }();
  return names;
}

void RegisterProjectileTemplates() {
  for (const Spec& s : Specs()) {
    // The check comes before painting, so a repeated call paints nothing for names that are
    // already taken.
    if (ObjectTemplate::Find(s.name)) continue;
    TexPtr tex = PaintProjectile(s);
    // The lambda holds its own copy of the row and a share of the texture, so both last as long as
    // the stored builder does.
    ObjectTemplate::Register(s.name, [s, tex](eng::Object* root) { Build(root, s, tex); });
  }
}

// The static pointer keeps ownership, so callers must not delete the result, and each call returns
// the same template.
const ObjectTemplate* NailTemplate() {
  static const std::unique_ptr<ObjectTemplate> nail = [] {
    Spec s = NailSpec();
    TexPtr tex = PaintProjectile(s);
    return std::make_unique<ObjectTemplate>(s.name, [s, tex](eng::Object* root) { Build(root, s, tex); });
  }();
  return nail.get();
}

}  // namespace content
