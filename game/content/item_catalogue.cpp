// The sandbox catalogue rows and their icons.
#include "game/content/item_catalogue.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/render/paint.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture.h"
#include "game/framework/pool_manager.h"
#include "game/framework/static_variable.h"

namespace content {

using eng::Color;
using eng::Vector2;
using eng::Vector3;
using P = PoolName;

namespace {

// Both ends are included, and a range whose first id comes after its last is empty. It walks the
// numeric values of the enum, so an enumerator declared between the two joins the tab by itself,
// and reordering the enum changes the tab.
std::vector<PoolName> Range(P first, P last) {
  std::vector<PoolName> out;
  for (int i = static_cast<int>(first); i <= static_cast<int>(last); ++i) out.push_back(static_cast<PoolName>(i));
  return out;
}

// Keeps the order of the parts and of the ids inside them. Duplicates are not dropped and would
// give two tiles.
std::vector<PoolName> Join(std::initializer_list<std::vector<PoolName>> parts) {
  std::vector<PoolName> out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Filled by ItemIcon and emptied by ResetItemCatalogueForTests. The key is the id alone, so an
// item keeps one icon whatever category it is asked for with.
std::map<PoolName, std::shared_ptr<eng::Sprite>>& IconCache() {
  static std::map<PoolName, std::shared_ptr<eng::Sprite>> cache;
  return cache;
}

// Owns the catalogue that SandboxCatalogue hands out as a bare pointer; null until the first
// request.
std::unique_ptr<ItemDescriptionData>& Shared() {
  static std::unique_ptr<ItemDescriptionData> data;
  return data;
}

// Skips rows with an empty poolRef, so the caller can use poolRef without a check of its own. The
// result points at the table's row, not at a copy.
const PoolNameAndNamePrefab* RowOf(PoolName id) {
  for (const auto& r : PoolTable::OtherRows())
    if (r.poolName == id && r.poolRef) return &r;
  return nullptr;
}

// Searching backwards from position 0 can match at the front alone, which makes this a prefix test
// on the enumerator's name.
bool IsTitanId(PoolName id) { return eng::EnumName(id).rfind("Titan", 0) == 0; }

// Long guns and vehicles are drawn a little smaller, titans smaller still, so tiles read evenly.
float IconScale(PoolName id, WeaponType type) {
  if (type == WeaponType::None) return IsTitanId(id) ? 0.7f : 1.0f;
  if (type == WeaponType::Vehicle) return 0.8f;
  if (type == WeaponType::Gun) {
    // A long gun missing from this list is drawn at full size, so a new one has to be added here
    // as well as to its tab.
    switch (id) {
      case P::AK47: case P::AR15: case P::Sniper: case P::MiniGun: case P::PKMGun: case P::PlasmaGun:
      case P::Shotgun: case P::Rocket: case P::JavalinWeapon: case P::FlameThrower:
        return 0.8f;
      default:
        return 1.0f;
    }
  }
  return 1.0f;
}

// The painted blade and syringe stand upright, and this turn gives their tiles the slant. Icons
// drawn from templates get the same turn, as it depends on the category alone.
eng::Quaternion IconRotation(WeaponType type) {
  if (type == WeaponType::Melee) return eng::Quaternion::Euler(0, 0, 45);
  if (type == WeaponType::Biohazard) return eng::Quaternion::Euler(0, 0, -45);
  return eng::Quaternion::identity();
}

// True when the object and every ancestor up to (not including) stop are active.
bool ShownBelow(const eng::Object* o, const eng::Object* stop) {
  // Reads activeSelf step by step because the studio is inactive, which makes the whole copy
  // inactive in the hierarchy. Running out of parents before meeting stop counts as shown.
  for (; o && o != stop; o = o->parent())
    if (!o->activeSelf()) return false;
  return true;
}

}  // namespace

// Built on the first call and shared afterwards. The order here is the order of the catalogue's
// rows, and a tab's type also decides the colour, scale and rotation of its items, so moving an id
// to another tab changes its look too.
const std::vector<CatalogueTab>& CatalogueTabs() {
  static const std::vector<CatalogueTab> tabs = {
      {WeaponType::None,
       Join({{P::Character, P::Zombie, P::Robot, P::Zonic, P::Shinzonic}, Range(P::RedSprinky, P::ShinKnucle),
             {P::SonicUpgrade}, Range(P::Tung, P::Prototype),
             {P::TitanSpeakerMan, P::TitanTVMan, P::TitanCameraMan, P::TitanClockMan},
             Range(P::TitanSpeaker2, P::TitanZombie), Range(P::TitanDrill2, P::TitanGman)})},
      {WeaponType::Explosives,
       {P::Grenade, P::TimeBomb, P::MolotovCocktail, P::LandMine, P::TNTBomb, P::PetroGas, P::NuclearBomb,
        P::SmokeBomb, P::XmasBomb, P::FireworkBomb, P::FireworkBox, P::BlackHoleBomb, P::Tomahawk, P::RobotBoomb,
        P::DroneBomb}},
      {WeaponType::Gun,
       {P::Pistol, P::AK47, P::AR15, P::Shotgun, P::Sniper, P::MiniGun, P::PKMGun, P::PlasmaGun, P::SineBlaster,
        P::Bow, P::ClickGun, P::CandyGun, P::PaperGun, P::Rocket, P::CyberpunkGun, P::AcidGun, P::JavalinWeapon,
        P::SonicGun, P::TeslaGun, P::GaintLight, P::SmallGun, P::OpticBlast, P::FlameThrower, P::GravityWeapon}},
      {WeaponType::Melee,
       {P::Knife, P::Axe, P::Hammer, P::BaseballBat, P::Katarina, P::IceSword, P::Trident, P::Excalibur,
        P::LightSaberBlue, P::LightSaberRed, P::ShainSaw, P::SpikeSaw, P::Beowulf, P::Aquila, P::Thunder,
        P::YonduWeapon}},
      {WeaponType::Vehicle,
       {P::Jeep, P::Truck, P::Motorcycle, P::Bus, P::Santa, P::Excavator, P::Gatling, P::Turet, P::TankT90,
        P::NavalTurret, P::HeavyCatapult, P::TOS}},
      {WeaponType::Machine,
       {P::BlueCatholeLight, P::RedCatholeLight, P::ElectricHydraulicTriple, P::Conveyor, P::JetEngineMachine,
        P::JetPack, P::Parachute, P::PumpkinHaloween, P::TeslaCoil, P::Trap, P::JumpPole}},
      {WeaponType::Material,
       {P::Wood, P::BrickCube, P::IronBlock, P::Steel, P::Glass, P::IronBarrel, P::Ton, P::Chair, P::Table, P::Door,
        P::Roof, P::Stair, P::WheelWden, P::WheelMetal, P::Tree, P::XmasTree, P::Grasses, P::ChristmasBox}},
      {WeaponType::Biohazard,
       {P::HeartSyringe, P::AcidSyringe, P::DeadSyringe, P::ZombieSyringe, P::SupermanSyringe}},
  };
  return tabs;
}

// Also the starting colour of the painted icons. A type without a case of its own gets the default
// purple.
Color CategoryColor(WeaponType type) {
  switch (type) {
    case WeaponType::None: return Color::FromHex(0x3A6FD8);
    case WeaponType::Explosives: return Color::FromHex(0xE0533A);
    case WeaponType::Gun: return Color::FromHex(0x5C646C);
    case WeaponType::Melee: return Color::FromHex(0x9AA3AC);
    case WeaponType::Vehicle: return Color::FromHex(0x4E8A3A);
    case WeaponType::Machine: return Color::FromHex(0xD9A441);
    case WeaponType::Material: return Color::FromHex(0xB07440);
    case WeaponType::Biohazard: return Color::FromHex(0x90D020);
    default: return Color::FromHex(0x8A3CFF);
  }
}

// Copies the item's template, gathers the sprites that would show, measures their common bounds
// and draws that square into a texture. Null tells ItemIcon to paint a placeholder instead.
std::shared_ptr<eng::Sprite> RenderTemplateIcon(PoolName id) {
  const PoolNameAndNamePrefab* row = RowOf(id);
  if (!row) return nullptr;
  // Built under an inactive holder, so none of the copy's hooks run: it never enters play.
  eng::Object* studio = eng::Object::Create("IconStudio");
  // Has to come before Instantiate: under an active parent the copy would wake up.
  studio->SetActive(false);
  eng::Object* copy = row->poolRef->Instantiate(studio->transform());
  std::shared_ptr<eng::Sprite> result;
  if (copy) {
    std::vector<eng::SpriteRenderer*> shown;
    // The true argument brings in inactive children, without which nothing would be found under
    // the inactive studio. The test below then drops the parts the template itself hides.
    for (eng::SpriteRenderer* r : copy->GetComponentsInChildren<eng::SpriteRenderer>(true))
      if (r->sprite && r->sprite->texture() && r->enabled() && ShownBelow(r->gameObject(), studio))
        shown.push_back(r);
    // Back to front, as the world draws them.
    std::stable_sort(shown.begin(), shown.end(),
                     [](auto* a, auto* b) { return a->sortingOrder() < b->sortingOrder(); });
    // Starts inside out, so the first corner measured replaces all four values.
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (eng::SpriteRenderer* r : shown) {
      Vector3 c[4];
      r->LocalCorners(c);
      for (Vector3 p : c) {
        // Corners go through the transform, so rotated and scaled parts are measured where they
        // really appear.
        Vector3 w = r->transform()->TransformPoint(p);
        minX = std::min(minX, w.x), maxX = std::max(maxX, w.x);
        minY = std::min(minY, w.y), maxY = std::max(maxY, w.y);
      }
    }
    // Rejects a copy with nothing to show and bounds without width or height. Past this point span
    // is above zero, so the drawn square has a real size.
    if (!shown.empty() && maxX > minX && maxY > minY) {
      const int n = kItemIconSize;
      const int margin = 6;
      const float span = std::max(maxX - minX, maxY - minY);
      // The longer side fills the icon less its margins, 96 - 12 = 84 pixels. A template 2.1 units
      // wide and 0.84 high gives 2.1 / 84 = 0.025 units per pixel and a square 0.025 * 96 = 2.4
      // units wide, centred on the picture. The margin leaves room for the outline.
      const float unitsPerPixel = span / static_cast<float>(n - 2 * margin);
      const float cx = (minX + maxX) * 0.5f, cy = (minY + maxY) * 0.5f;
      const float side = unitsPerPixel * static_cast<float>(n);
      std::vector<eng::Renderer2D*> layers(shown.begin(), shown.end());
      auto tex = eng::Renderer::DrawToTexture(layers, eng::Rect{cx - side * 0.5f, cy - side * 0.5f, side, side}, n, n);
      // The tile outline: two dark pixels around the picture.
      eng::Paint::OutlineOutside(*tex, Color(0.08f, 0.08f, 0.1f, 1));
      eng::Paint::OutlineOutside(*tex, Color(0.08f, 0.08f, 0.1f, 1));
      tex->Apply();
      result = eng::Sprite::Create(tex, eng::Rect{0, 0, static_cast<float>(n), static_cast<float>(n)}, {0.5f, 0.5f},
                                   eng::Sprite::kDefaultPixelsPerUnit);
    }
  }
  // Reached whether or not the copy succeeded, and takes the copy with it. The renderer pointers
  // gathered above are dead from here on; the result needs just the texture.
  eng::Object::DestroyImmediate(studio);
  return result;
}

// Paints a simple figure per category in three shades of one colour. The coordinates are fixed for
// a 96 pixel square with y growing upwards, so they have to be redrawn if kItemIconSize changes.
std::shared_ptr<eng::Sprite> PaintPlaceholderIcon(PoolName id, WeaponType type) {
  using eng::Paint::FillCircle;
  using eng::Paint::FillEllipse;
  using eng::Paint::FillRect;
  using eng::Paint::FillRoundedRect;
  using eng::RectInt;
  const int n = kItemIconSize;
  auto tex = eng::Texture::Create(n, n);
  tex->Fill(Color::clear());
  // Each item gets its own shade of the category colour, so neighbouring tiles differ.
  const int k = static_cast<int>(id);
  // The factor runs from 0.85 to 1.15 in eleven steps. Id 5 gives 185 % 11 = 9 and 1.12, id 6
  // gives 222 % 11 = 2 and 0.91. Consecutive ids land four steps apart, and the pattern repeats
  // after eleven ids.
  const Color base = eng::Paint::Shade(CategoryColor(type), 0.85f + 0.3f * static_cast<float>((k * 37) % 11) / 10.0f);
  const Color dark = eng::Paint::Shade(base, 0.6f);
  const Color light = eng::Paint::Shade(base, 1.35f);
  switch (type) {
    case WeaponType::Explosives:  // round bomb with a fuse
      FillCircle(*tex, 46, 40, 28, base);
      FillCircle(*tex, 38, 50, 8, light);
      FillRect(*tex, RectInt{42, 66, 10, 8}, dark);
      eng::Paint::Line(*tex, 47, 74, 60, 86, Color::FromHex(0xB07440));
      FillCircle(*tex, 62, 88, 4, Color::FromHex(0xFFD23F));
      break;
    case WeaponType::Gun:  // pistol side view
      FillRoundedRect(*tex, RectInt{12, 52, 72, 18}, 4, base);
      FillRect(*tex, RectInt{12, 66, 72, 4}, light);
      FillRoundedRect(*tex, RectInt{22, 22, 16, 34}, 4, dark);
      FillRect(*tex, RectInt{38, 40, 14, 4}, dark);
      FillRect(*tex, RectInt{78, 70, 4, 4}, dark);
      break;
    case WeaponType::Melee:  // blade and hilt, upright (the tile turns it)
      FillRect(*tex, RectInt{43, 34, 10, 54}, light);
      // Covers the right half of the light strip, leaving a bright edge on the left.
      FillRect(*tex, RectInt{48, 34, 5, 54}, base);
      FillRect(*tex, RectInt{30, 28, 36, 6}, Color::FromHex(0xD9A441));
      FillRoundedRect(*tex, RectInt{44, 8, 8, 20}, 3, Color::FromHex(0x7A4A26));
      break;
    case WeaponType::Vehicle:  // car body on two wheels
      FillRoundedRect(*tex, RectInt{8, 30, 80, 24}, 6, base);
      FillRoundedRect(*tex, RectInt{24, 50, 42, 20}, 6, base);
      FillRect(*tex, RectInt{30, 54, 30, 12}, Color::FromHex(0xAEEBFF));
      // Wheels come after the body so that they overlap its lower edge; the hubs then go on top of
      // them.
      FillCircle(*tex, 26, 28, 11, Color::FromHex(0x262626));
      FillCircle(*tex, 70, 28, 11, Color::FromHex(0x262626));
      FillCircle(*tex, 26, 28, 4, Color::FromHex(0x9AA3AC));
      FillCircle(*tex, 70, 28, 4, Color::FromHex(0x9AA3AC));
      break;
    case WeaponType::Machine:  // gear
      for (int i = 0; i < 8; ++i) {
        const float a = static_cast<float>(i) * 3.14159265f / 4.0f;
        // Eight discs 45 degrees apart, centred 30 pixels out. The disc of radius 28 painted next
        // hides their inner parts, so about ten pixels stick out as teeth.
        FillCircle(*tex, 48 + 30 * std::cos(a), 48 + 30 * std::sin(a), 8, base);
      }
      FillCircle(*tex, 48, 48, 28, base);
      FillCircle(*tex, 48, 48, 11, dark);
      break;
    case WeaponType::Material:  // crate
      FillRect(*tex, RectInt{16, 16, 64, 64}, base);
      FillRect(*tex, RectInt{16, 16, 64, 6}, dark);
      FillRect(*tex, RectInt{16, 74, 64, 6}, dark);
      FillRect(*tex, RectInt{16, 16, 6, 64}, dark);
      FillRect(*tex, RectInt{74, 16, 6, 64}, dark);
      // The diagonal brace, stamped as small squares from the lower left inner corner at 22 to 73,
      // where the last one runs under the far corner of the frame.
      for (int i = 0; i < 52; ++i) FillRect(*tex, RectInt{22 + i, 22 + i, 4, 4}, dark);
      break;
    case WeaponType::Biohazard:  // syringe, needle up (the tile tilts it)
      FillRoundedRect(*tex, RectInt{38, 22, 20, 48}, 4, Color(0.9f, 0.95f, 1.0f, 1));
      // The coloured filling sits inside the pale barrel, so the category colour reads through a
      // glass rim.
      FillRect(*tex, RectInt{41, 26, 14, 30}, base);
      FillRect(*tex, RectInt{46, 70, 4, 18}, Color::FromHex(0x9AA3AC));
      FillRect(*tex, RectInt{30, 18, 36, 5}, dark);
      FillRect(*tex, RectInt{45, 6, 6, 12}, dark);
      break;
    default: {  // a figure
      FillCircle(*tex, 48, 74, 14, Color::FromHex(0xE8B48A));
      FillRoundedRect(*tex, RectInt{32, 30, 32, 30}, 6, base);
      FillRect(*tex, RectInt{34, 8, 10, 24}, dark);
      FillRect(*tex, RectInt{52, 8, 10, 24}, dark);
      FillRect(*tex, RectInt{22, 34, 10, 24}, base);
      FillRect(*tex, RectInt{64, 34, 10, 24}, base);
      break;
    }
  }
  // Runs before the two dark rings, so it works on the figure's own edge and not on theirs.
  eng::Paint::Outline(*tex, 0.55f);
  eng::Paint::OutlineOutside(*tex, Color(0.08f, 0.08f, 0.1f, 1));
  eng::Paint::OutlineOutside(*tex, Color(0.08f, 0.08f, 0.1f, 1));
  tex->Apply();
  return eng::Sprite::Create(tex, eng::Rect{0, 0, static_cast<float>(n), static_cast<float>(n)}, {0.5f, 0.5f},
                             eng::Sprite::kDefaultPixelsPerUnit);
}

// Tries the cache, then the template, then the painted picture.
std::shared_ptr<eng::Sprite> ItemIcon(PoolName id, WeaponType type) {
  auto& cache = IconCache();
  auto it = cache.find(id);
  if (it != cache.end()) return it->second;
  std::shared_ptr<eng::Sprite> s = RenderTemplateIcon(id);
  if (!s) s = PaintPlaceholderIcon(id, type);
  // Placeholders are cached too, so a template registered after this call does not replace the
  // painted icon until the cache is cleared.
  cache[id] = s;
  return s;
}

// The caller owns the result. Rows are new on each call, but their icons are shared with the cache
// and with earlier catalogues.
std::unique_ptr<ItemDescriptionData> BuildSandboxCatalogue() {
  auto data = std::make_unique<ItemDescriptionData>();
  for (const CatalogueTab& tab : CatalogueTabs())
    for (PoolName id : tab.ids) {
      ItemDescriptionData::ItemDescription e;
      e.name = id;
      e.nameItem = eng::EnumName(id);
      e.type = tab.type;
      e.icon = ItemIcon(id, tab.type);
      e.scale = IconScale(id, tab.type);
      e.rotation = IconRotation(tab.type);
      e.isNativeSize = true;
      data->itemDescriptions.push_back(std::move(e));
    }
  return data;
}

// The first call instantiates templates to draw icons, so the pool table should be filled before
// it. The pointer stays owned here and must not be deleted.
ItemDescriptionData* SandboxCatalogue() {
  auto& d = Shared();
  if (!d) d = BuildSandboxCatalogue();
  return d.get();
}

// Pointers from SandboxCatalogue dangle after this, while sprites still held elsewhere live on
// through their shared pointers. Both stores have to go, or a rebuilt catalogue would reuse the
// old icons.
void ResetItemCatalogueForTests() {
  IconCache().clear();
  Shared().reset();
}

}  // namespace content
