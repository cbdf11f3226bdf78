// The missile, the robot, the drone and the drone's package.
#include "game/content/guided_bomb_templates.h"

#include <algorithm>

#include "engine/physics/collider2d.h"
#include "engine/physics/rigidbody2d.h"
#include "game/content/procedural_art.h"
#include "game/framework/object_template.h"
#include "game/framework/pool_manager.h"
#include "game/items/guided_bombs.h"
#include "game/pixelart/pixel_art.h"

namespace content {

namespace {

using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<eng::Texture>;
using P = PoolName;
using namespace pixelart;

// Builds three self-moving bombs and the parcel one of them drops, each from small pictures drawn
// in code. A builder sets up the body, solid collider and sprites, then adds the bomb component
// and links it to those parts; the three bombs also get a larger trigger child. Textures are
// function statics, painted on first use and shared by later copies. The bombs go into the pool
// table, while the parcel is a named template that the drone's builder looks up, so it is
// registered first.
constexpr int kPoolMax = 8;

// The outline is added after all the other shapes, so it follows the finished silhouette. Parts
// that should have no outline, such as the spark, the lamp and the propellers, call Draw directly.
TexPtr Paint(int w, int h, Look ops) { return Draw(w, h, ops + Look{Outline()}); }

const Ink kSteel = Rgb(art::palette::kSteel), kSteelDark = Rgb(art::palette::kSteelDark);
const Ink kRed = Rgb(0xD8342A), kFire = Rgb(art::palette::kFire), kSpark = Rgb(art::palette::kFireLight);

// Adds a child box that is a trigger, so it reports overlaps without pushing anything. Each caller
// passes a size larger than its solid box; the missile, for one, uses 28 by 9 pixels around a 24
// by 5 box. The tag matches the root's.
void Query(eng::Object* root, Vector2 size, Vector2 offset = {}) {
  eng::Object* ray = eng::Object::Create("raycast", root);
  ray->set_tag("Weapon");
  ray->set_layer(ObjectCore::kDropLayer);
  auto* q = ray->AddComponent<eng::BoxCollider2D>();
  q->set_size(size);
  q->set_offset(offset);
  q->set_isTrigger(true);
}

// Leaves gravity and rotation at the body's defaults; the caller changes them on the returned
// body, which it also needs for the bomb component.
eng::Rigidbody2D* WeaponRoot(eng::Object* root) {
  root->set_tag("Weapon");
  root->set_layer(0);
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  rb->set_angularDrag(0.5f);
  return rb;
}

// A grey cruise missile pointing +x: nose cone, body with a red band, tail fins and a flame.
void BuildTomahawk(eng::Object* root) {
  static const TexPtr tex = Paint(28, 9,
                                  {Fill(Rect(3, 3, 19, 4), kSteel), Fill(Rect(3, 5, 19, 1), Rgb(0xC4CCD4)),
                                   Polygon({{22, 3}, {22, 7}, {27, 5}}, kSteel),  // nose
                                   Fill(Rect(16, 3, 2, 4), kRed),                 // band
                                   Polygon({{3, 7}, {7, 7}, {3, 9}}, kSteelDark),  // fins
                                   Polygon({{3, 3}, {7, 3}, {3, 0}}, kSteelDark),
                                   Fill(Rect(10, 7, 4, 1), kSteelDark),  // wing
                                   Fill(Rect(0, 4, 3, 2), kFire), Dot(0, 5, kSpark)});
  auto* rb = WeaponRoot(root);
  // With no gravity and no rotation the missile does not sink by itself, and a knock cannot turn
  // its nose away.
  rb->set_gravityScale(0.0f);
  rb->set_freezeRotation(true);
  auto* box = root->AddComponent<eng::BoxCollider2D>();
  // Smaller than the 28 by 9 picture, so the fin tips and the end of the flame do not bump into
  // things; the trigger below covers the full size.
  box->set_size({24.0f / art::kPixelsPerUnit, 5.0f / art::kPixelsPerUnit});
  box->set_friction(0.6f);
  art::SpriteObject("sprite", root, tex, Vector3::zero(), art::kOrderObjects);
  Query(root, {28.0f / art::kPixelsPerUnit, 9.0f / art::kPixelsPerUnit});
  auto* b = root->AddComponent<TomahawkBomb>();
  b->WeaponType = WeaponType::Explosives;
  b->rb = rb;
  b->WeaponDamage = 90.0f;
  b->DamageZone = 5.0f;
  b->particleType = ParticleType::Fire;
  b->speed = 8.0f;
  b->_count = 30;
}

// A boxy walking robot: a head with a visor, a body with a bomb belly, two legs; an antenna spark
// while it walks and a red lamp that blinks on its fuse.
void BuildRobot(eng::Object* root) {
  static const TexPtr bodyTex = Paint(14, 16,
                                      {RoundRect(Rect(1, 0, 12, 9), 2, kSteel),          // body
                                       Circle(7, 4.5f, 3.0f, Rgb(0x2A2A2A)),            // bomb belly
                                       Dot(8, 5, Rgb(0x6A6A6A)),
                                       RoundRect(Rect(2, 9, 10, 6), 1, Rgb(0xB8C0C8)),  // head
                                       Fill(Rect(3, 11, 8, 2), Rgb(0x35E0FF)),          // visor
                                       Dot(9, 12, kWhite), Fill(Rect(6, 15, 2, 1), kSteelDark)});
  static const TexPtr legTex = Paint(4, 4, {Fill(Rect(1, 1, 2, 3), kSteelDark), Fill(Rect(0, 0, 4, 1), Rgb(0x3A3A3A))});
  static const TexPtr sparkTex = Draw(5, 5, {Circle(2.5f, 2.5f, 2.5f, kSpark), Dot(2, 2, kWhite)});
  static const TexPtr lampTex = Draw(4, 4, {Circle(2, 2, 2.0f, Rgb(0xFF2A2A)), Dot(1, 2, Rgb(0xFFB0B0))});
  auto* rb = WeaponRoot(root);
  // Keeps the robot upright when it is hit. Gravity is left on, unlike for the missile and the
  // drone, as this one walks.
  rb->set_freezeRotation(true);
  // The body box ends 0.4 below the root, above where the ground probe starts.
  const float unit = 1.0f / art::kPixelsPerUnit;
  auto* box = root->AddComponent<eng::BoxCollider2D>();
  box->set_size({12.0f * unit, 19.0f * unit});
  // In pixels, the centre is 3 above the root and half the height is 9.5, so the box runs from
  // -6.5 to 12.5. Changing the size or the offset alone moves the lower end, which must stay above
  // the start of the ground probe.
  box->set_offset({0.0f, 3.0f * unit});
  box->set_friction(0.2f);
  auto* feet = root->AddComponent<eng::CircleCollider2D>();
  feet->set_radius(3.0f * unit);
  feet->set_offset({0.0f, -3.4f * unit});

  // The visible parts hang under this child while the colliders stay on the root, so the picture
  // can be moved or flipped without disturbing the physics.
  eng::Object* robot = eng::Object::Create("robot", root);
  art::SpriteObject("sprite", robot, bodyTex, {0.0f, 4.5f * unit, 0.0f}, art::kOrderObjects);
  auto* anim = robot->AddComponent<RobotAnimator>();
  for (float x : {-3.0f, 3.0f}) {
    // The hip is an empty joint, and the leg's sprite is pinned to it by its top centre, pivot
    // (0.5, 1). Turning the hip therefore swings the leg from the top instead of spinning it about
    // its middle.
    eng::Object* hip = eng::Object::Create("leg", robot);
    hip->transform()->SetLocalPosition({x * unit, -3.5f * unit, 0.0f});
    art::SpriteObject("sprite", hip, legTex, Vector3::zero(), art::kOrderObjects - 1, {0.5f, 1.0f});
    anim->legs.emplace_back(hip);
  }
  eng::Object* lamp = art::SpriteObject("lamp", robot, lampTex, {0.0f, 13.5f * unit, 0.0f}, art::kOrderObjects + 1);
  // The lamp and the spark both start hidden. The lamp is handed to the animator, the spark to the
  // bomb component.
  lamp->SetActive(false);
  anim->lamp = lamp;
  eng::Object* active = art::SpriteObject("active", robot, sparkTex, {2.0f * unit, 14.5f * unit, 0.0f},
                                          art::kOrderObjects + 1);
  active->SetActive(false);
  // The trigger is centred 1 pixel up with a half height of 11.5, so it runs from -10.5 to 12.5:
  // level with the solid box at the top, but 4 pixels lower at the bottom, which takes in the
  // legs.
  Query(root, {14.0f * unit, 23.0f * unit}, {0.0f, 1.0f * unit});

  auto* b = root->AddComponent<RobotBomb>();
  b->WeaponType = WeaponType::Explosives;
  b->rb = rb;
  b->WeaponDamage = 80.0f;
  b->DamageZone = 4.0f;
  b->particleType = ParticleType::Fire;
  b->robot = robot;
  b->active = active;
  b->animator = anim;
  b->moveSpeed = 2.0f;
}

// Shared by the parcel itself and by the picture of it under the drone, so the two look alike.
TexPtr PackageTexture() {
  // A small brown parcel with a red cross of tape and a fuse tip.
  static const TexPtr tex = Paint(8, 8,
                                  {Fill(Rect(0, 0, 8, 7), Rgb(0xB8864E)), Fill(Rect(3, 0, 2, 7), kRed),
                                   Fill(Rect(0, 3, 8, 1), kRed), Fill(Rect(3, 7, 2, 1), kSpark)});
  return tex;
}

// The dropped parcel; the drone doubles its size when it takes one.
void BuildPackage(eng::Object* root) {
  root->set_tag("Weapon");
  root->set_layer(0);
  // Gravity and rotation stay at their defaults, so the parcel falls and can tumble.
  auto* rb = root->AddComponent<eng::Rigidbody2D>();
  auto* box = root->AddComponent<eng::BoxCollider2D>();
  box->set_size({6.0f / art::kPixelsPerUnit, 5.0f / art::kPixelsPerUnit});
  art::SpriteObject("sprite", root, PackageTexture(), Vector3::zero(), art::kOrderObjects);
  auto* b = root->AddComponent<DronePackageBomb>();
  b->WeaponType = WeaponType::Explosives;
  b->rb = rb;
  b->WeaponDamage = 40.0f;
  b->DamageZone = 3.0f;
  b->particleType = ParticleType::Fire;
}

// A quad drone seen from the side: a dark body with a red eye, two arms with propellers, and the
// package hanging under it.
void BuildDrone(eng::Object* root) {
  const float unit = 1.0f / art::kPixelsPerUnit;
  static const TexPtr bodyTex = Paint(30, 9,
                                      {Fill(Rect(1, 6, 28, 2), Rgb(0x3A3E44)),               // arms
                                       RoundRect(Rect(8, 1, 14, 7), 2, Rgb(0x2A2E34)),      // body
                                       Fill(Rect(9, 5, 12, 1), Rgb(0x4A5058)),
                                       Circle(15, 3.5f, 1.6f, Rgb(0xFF3030)),              // eye
                                       Fill(Rect(0, 5, 4, 3), kSteelDark).Mirrored(),      // motors
                                       Fill(Rect(13, 0, 4, 1), kSteelDark)});              // hook
  static const TexPtr propTex = Draw(12, 2, {Fill(Rect(0, 0, 12, 2), Rgb(0xC8D0D8, 0.9f)), Fill(Rect(5, 0, 2, 2), Rgb(0x2A2A2A))});
  auto* rb = WeaponRoot(root);
  rb->set_gravityScale(0.0f);
  rb->set_freezeRotation(true);
  auto* box = root->AddComponent<eng::BoxCollider2D>();
  box->set_size({28.0f * unit, 7.0f * unit});
  art::SpriteObject("sprite", root, bodyTex, Vector3::zero(), art::kOrderObjects);
  // Added before the propellers are made, because the loop below stores each of them in its list.
  auto* b = root->AddComponent<DroneBomb>();
  for (float x : {-13.0f, 13.0f}) {
    // The propellers are separate objects so that they can turn while the body stays still.
    eng::Object* prop = art::SpriteObject("propeller", root, propTex, {x * unit, 5.5f * unit, 0.0f},
                                          art::kOrderObjects + 1);
    b->rotations.emplace_back(prop);
  }
  // The package hangs 0.55 under the drone: clear of the drone's box when it drops.
  eng::Object* demo = art::SpriteObject("package", root, PackageTexture(), {0.0f, -9.0f * unit, 0.0f},
                                        art::kOrderObjects);
  // Matches the doubling of the real parcel. Doubled, that parcel's box is 10 pixels high, so
  // centred at -9 it tops out at -4, half a pixel under the drone's own box, which ends at -3.5.
  demo->transform()->SetLocalScale({2.0f, 2.0f, 1.0f});
  Query(root, {30.0f * unit, 9.0f * unit});
  b->WeaponType = WeaponType::Explosives;
  b->rb = rb;
  // The drone does no damage itself; the 40 points belong to the parcel.
  b->WeaponDamage = 0.0f;
  b->packageBombDemo = demo;
  // Looked up each time a drone is built, so the parcel's template must be registered by then.
  b->packageBomb = ObjectTemplate::Find(kDronePackageTemplate);
  // High in the arena, under the ceiling at 4.8.
  b->maxHeight = 3.0f;
  b->amplitude = 1.0f;
}

// Searches the pool table's current rows, so it also sees rows added by other code or by an
// earlier call.
bool HasRow(PoolName id) {
  const auto& rows = PoolTable::OtherRows();
  return std::any_of(rows.begin(), rows.end(), [id](const PoolNameAndNamePrefab& r) { return r.poolName == id; });
}

}  // namespace

void RegisterGuidedBombTemplates() {
  // Comes before the bomb rows, so no drone can be built without its parcel. The check lets the
  // function run again without registering the name twice.
  if (!ObjectTemplate::Find(kDronePackageTemplate)) ObjectTemplate::Register(kDronePackageTemplate, BuildPackage);
  // Plain function pointers are enough, since the builders capture nothing and keep their textures
  // in their own statics.
  const std::pair<PoolName, void (*)(eng::Object*)> rows[] = {
      {P::Tomahawk, BuildTomahawk}, {P::RobotBoomb, BuildRobot}, {P::DroneBomb, BuildDrone}};
  for (const auto& [id, build] : rows)
    if (!HasRow(id)) PoolTable::AddOther(id, build, kPoolMax);
}

}  // namespace content
