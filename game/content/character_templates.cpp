// The ragdoll character templates: the table of looks, the painting of each part and the ragdoll
// built from them.
#include "game/content/character_templates.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>

#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/paint.h"
#include "engine/render/sprite_renderer.h"
#include "game/characters/character_control.h"
#include "game/characters/character_part.h"
#include "game/characters/pixel2d_caculate.h"
#include "game/content/procedural_art.h"
#include "game/framework/pool_manager.h"
#include "game/sandbox/spawn_system.h"
#include "game/sandbox/utility_collision.h"

namespace content {

using eng::Color;
using eng::Object;
using eng::RectInt;
using eng::Texture;
using eng::Vector2;
using eng::Vector3;
using TexPtr = std::shared_ptr<Texture>;

// ---------------------------------------------------------------- the looks

namespace {

CharacterLook Sprinky(PoolName id, uint32_t c, uint32_t dark) {
  CharacterLook l;
  l.id = id;
  l.head = HeadKind::Round;
  l.hair = HairKind::None;
  l.chest = ChestKind::Plain;
  l.skin = c;
  l.shirt = c;
  l.pants = dark;
  l.shoes = 0x2A2A2A;
  l.hair_ = dark;
  l.headW = 10;
  l.headH = 10;
  return l;
}

CharacterLook Crest(PoolName id, uint32_t body, uint32_t belly, uint32_t shoes) {
  CharacterLook l;
  l.id = id;
  l.head = HeadKind::Crest;
  l.hair = HairKind::None;
  l.chest = ChestKind::Belly;
  l.skin = 0xF2D2A0;
  l.shirt = body;
  l.pants = body;
  l.shoes = shoes;
  l.hair_ = body;
  l.accent = belly;
  l.headW = 10;
  return l;
}

std::vector<CharacterLook> MakeLooks() {
  std::vector<CharacterLook> v;
  auto add = [&v](CharacterLook l) { v.push_back(l); };
  using H = HeadKind;
  using C = ChestKind;
  using R = HairKind;

  add({.id = PoolName::Character});
  add({.id = PoolName::Zombie, .hair = R::Messy, .chest = C::Torn, .skin = 0x7FB069, .shirt = 0x6B5B4A,
       .pants = 0x3E4A3A, .shoes = 0x2A2A2A, .hair_ = 0x2F3B22, .accent = 0x9FCC80, .eyes = 0xC81818});
  add({.id = PoolName::Robot, .head = H::Robot, .hair = R::None, .chest = C::Plates, .skin = 0x9AA3AC,
       .shirt = 0x9AA3AC, .pants = 0x5C646C, .shoes = 0x3A4048, .hair_ = 0x5C646C, .accent = 0x35E0FF,
       .eyes = 0x35E0FF, .robot = true});
  add(Crest(PoolName::Zonic, 0x1E4FD8, 0xF2D2A0, 0xD82020));
  add(Crest(PoolName::Shinzonic, 0xF2C230, 0xFFF0B0, 0xD82020));
  add(Sprinky(PoolName::RedSprinky, 0xE23B3B, 0x8A1E1E));
  add(Sprinky(PoolName::OrangeSprinky, 0xF08A24, 0x9A5010));
  add(Sprinky(PoolName::YellowSprinky, 0xF2D43A, 0x9A8414));
  add(Sprinky(PoolName::WhiteSprinky, 0xF2F2F2, 0x9A9AA4));
  add(Sprinky(PoolName::BrownSprinky, 0x8A5A34, 0x4A2E18));
  add(Sprinky(PoolName::GreenSprinky, 0x3FAF4A, 0x1E6A28));
  add(Sprinky(PoolName::SilverSprinky, 0xB8C0C8, 0x6A727A));
  add(Sprinky(PoolName::LimeSprinky, 0xA8E04A, 0x5E8A1E));
  add(Sprinky(PoolName::PinkSprinky, 0xF28AC8, 0xA8487E));
  {
    CharacterLook l = Crest(PoolName::Shinshadow, 0x1E1E24, 0xF2D2A0, 0xE8E8E8);
    l.chest = C::Streaks;
    l.accent = 0xD82828;
    l.eyes = 0xD82828;
    add(l);
  }
  {
    CharacterLook l = Crest(PoolName::Shintail, 0xE8A030, 0xFFF4E0, 0xD82020);
    l.hair = R::Tails;
    add(l);
  }
  add({.id = PoolName::Shinamy, .hair = R::Band, .chest = C::Plain, .skin = 0xF2D2A0, .shirt = 0xD82848,
       .pants = 0xD82848, .shoes = 0xD82020, .hair_ = 0xF28AC8, .accent = 0xD82020, .eyes = 0x2A7A3A});
  {
    CharacterLook l = Sprinky(PoolName::BotSprinky, 0xD0D8E0, 0x8A949E);
    l.chest = C::Plates;
    l.accent = 0x35E0FF;
    l.eyes = 0x35E0FF;
    l.robot = true;
    add(l);
  }
  {
    CharacterLook l = Crest(PoolName::ShinKnucle, 0xC81E2A, 0xF2D2A0, 0x2A8A3A);
    l.bigFists = true;
    add(l);
  }
  {
    CharacterLook l = Crest(PoolName::SonicUpgrade, 0xA8C8E8, 0xFFFFFF, 0x3A6FD8);
    l.glow = true;
    add(l);
  }
  add({.id = PoolName::Tung, .head = H::Log, .hair = R::None, .chest = C::Wood, .skin = 0xB07440, .shirt = 0xB07440,
       .pants = 0x8A5A30, .shoes = 0x4A2A16, .hair_ = 0x7A4A26, .accent = 0xD8A070, .headH = 11});
  add({.id = PoolName::Shark, .head = H::Shark, .hair = R::None, .chest = C::Belly, .skin = 0x6A8FB0,
       .shirt = 0x6A8FB0, .pants = 0x2E3A55, .shoes = 0xF2F2F2, .hair_ = 0x4A6A88, .accent = 0xF0F4F8,
       .headH = 10});
  add({.id = PoolName::Bale, .hair = R::Messy, .chest = C::Straw, .skin = 0xE8B48A, .shirt = 0xE0C050,
       .pants = 0xC8A038, .shoes = 0x5A3A22, .hair_ = 0xE0C050, .accent = 0x9A7420, .bodyW = 11, .chestH = 9});
  add({.id = PoolName::TungV2, .head = H::Log, .hair = R::None, .chest = C::Wood, .skin = 0x7A4A26, .shirt = 0x7A4A26,
       .pants = 0x5A3418, .shoes = 0x2A1A0E, .hair_ = 0x4A2A16, .accent = 0xA87048, .headH = 11, .bigGrin = true});
  add({.id = PoolName::SharkV2, .head = H::Hammerhead, .hair = R::None, .chest = C::Belly, .skin = 0x7A8A98,
       .shirt = 0x7A8A98, .pants = 0x3A3A48, .shoes = 0xF2F2F2, .hair_ = 0x5A6A78, .accent = 0xF0F4F8,
       .headW = 13, .headH = 8});
  add({.id = PoolName::Croc, .head = H::Croc, .hair = R::None, .chest = C::Belly, .skin = 0x4E8A3A, .shirt = 0x4E8A3A,
       .pants = 0x2E5A22, .shoes = 0x3A2A1A, .hair_ = 0x3A6A2A, .accent = 0xC8DC98, .headW = 11, .headH = 9});
  add({.id = PoolName::Orange, .head = H::Fruit, .hair = R::None, .chest = C::Plain, .skin = 0xF08A24,
       .shirt = 0x3A9A3A, .pants = 0x2E3A55, .shoes = 0x3B2A20, .hair_ = 0x2E8A2E, .headW = 10, .headH = 10});
  add({.id = PoolName::Capuchino, .head = H::Cup, .hair = R::None, .chest = C::Plain, .skin = 0xF4EEE4,
       .shirt = 0x8A5A34, .pants = 0x4A2A16, .shoes = 0x2A1A0E, .hair_ = 0x6B3E1E, .accent = 0xE8D0B0, .headW = 11,
       .headH = 9});
  add({.id = PoolName::Cat, .head = H::Cat, .hair = R::None, .chest = C::Belly, .skin = 0xF0A040, .shirt = 0xF0A040,
       .pants = 0x6A4AC8, .shoes = 0x3A2A6A, .hair_ = 0xC87820, .accent = 0xFFF0DC, .eyes = 0x2A8A3A, .headH = 10});
  add({.id = PoolName::Brrrr, .head = H::Frost, .hair = R::None, .chest = C::Frost, .skin = 0xAEEBFF,
       .shirt = 0x7FC8F0, .pants = 0x3A6FA8, .shoes = 0xE8F8FF, .hair_ = 0xFFFFFF, .accent = 0xFFFFFF,
       .eyes = 0x1E3A8A, .headH = 10});
  add({.id = PoolName::Elephant, .head = H::Elephant, .hair = R::None, .chest = C::Belly, .skin = 0x9AA0A8,
       .shirt = 0x9AA0A8, .pants = 0x6A7078, .shoes = 0x4A4E56, .hair_ = 0x7A8088, .accent = 0xB8BEC6, .headW = 13});
  add({.id = PoolName::Monkey, .head = H::Monkey, .hair = R::None, .chest = C::Belly, .skin = 0x8A5A34,
       .shirt = 0x8A5A34, .pants = 0x6A4226, .shoes = 0x3A2414, .hair_ = 0x6A4226, .accent = 0xE0B890, .headW = 10});
  add({.id = PoolName::SixSeventBrain, .head = H::Brain, .hair = R::None, .chest = C::Number67, .skin = 0xF2A0B0,
       .shirt = 0x2A2A2A, .pants = 0x3A4A6A, .shoes = 0xF2F2F2, .hair_ = 0xC87088, .accent = 0xFFFFFF, .headW = 10,
       .headH = 10});
  add({.id = PoolName::JobBrain, .head = H::Brain, .hair = R::None, .chest = C::TieBadge, .skin = 0xF2A0B0,
       .shirt = 0xF2F2F2, .pants = 0x2A2A3A, .shoes = 0x1A1A1A, .hair_ = 0xC87088, .accent = 0xD82020, .headW = 10,
       .headH = 10});
  add({.id = PoolName::ElephantStrawbery, .head = H::Elephant, .hair = R::None, .chest = C::Berries,
       .skin = 0xF2A0C0, .shirt = 0xF2A0C0, .pants = 0xC86090, .shoes = 0x8A2A50, .hair_ = 0xD880A0,
       .accent = 0xD82040, .headW = 13});
  add({.id = PoolName::Giblet, .hair = R::None, .chest = C::Belly, .skin = 0xF2B0B8, .shirt = 0xF2B0B8,
       .pants = 0xE08898, .shoes = 0xA85060, .hair_ = 0xE08898, .accent = 0xFFE0E4, .headH = 8, .bodyW = 11,
       .chestH = 7, .pelvisH = 6, .armLen = 5, .legLen = 5});
  add({.id = PoolName::Chompkins, .head = H::Jaw, .hair = R::None, .chest = C::Plain, .skin = 0x8A6ACF,
       .shirt = 0x4A3A8A, .pants = 0x2A2A4A, .shoes = 0x1A1A2A, .hair_ = 0x5A3A9A, .accent = 0xFFFFFF,
       .eyes = 0xF2D43A, .headW = 11, .headH = 10});
  add({.id = PoolName::Lovebraids, .hair = R::Braids, .chest = C::Heart, .skin = 0xC98F63, .shirt = 0xF2F2F2,
       .pants = 0x4A6AB0, .shoes = 0xE0306A, .hair_ = 0x3A2418, .accent = 0xE0306A});
  add({.id = PoolName::Prototype, .head = H::Dummy, .hair = R::None, .chest = C::Plates, .skin = 0xA8A8A8,
       .shirt = 0xA8A8A8, .pants = 0x8A8A8A, .shoes = 0x5A5A5A, .hair_ = 0x7A7A7A, .accent = 0xF2D43A});
  return v;
}

}  // namespace

const std::vector<CharacterLook>& CharacterLooks() {
  static const std::vector<CharacterLook> looks = MakeLooks();
  return looks;
}

const CharacterLook* FindCharacterLook(PoolName id) {
  for (const CharacterLook& l : CharacterLooks())
    if (l.id == id) return &l;
  return nullptr;
}

// ---------------------------------------------------------------- painting

namespace {

Color C(uint32_t rgb) { return art::Hex(rgb); }
Color Sh(Color c, float f) { return eng::Paint::Shade(c, f); }

void Px(Texture& t, int x, int y, Color c) { t.SetPixel(x, y, c); }
void Clear(Texture& t, int x, int y) { t.SetPixel(x, y, Color::clear()); }

// A solid fill with a light top and a darker bottom (two shades per material).
void Body(Texture& t, Color c) {
  RectInt all{0, 0, t.width(), t.height()};
  eng::Paint::FillRect(t, all, c);
  eng::Paint::VerticalGradient(t, all, Sh(c, 0.82f), Sh(c, 1.08f), true);
}

void Finish(Texture& t, const CharacterLook& l) { eng::Paint::Outline(t, l.glow ? 1.6f : 0.6f); }

// Dark pupils on a row, spread apart from the centre.
void Eyes(Texture& t, int y, int spread, Color eye, bool whites) {
  const int cx = t.width() / 2;
  const int xl = cx - spread, xr = cx + spread - ((t.width() % 2 == 0) ? 1 : 0);
  if (whites) {
    Px(t, xl, y, Color::white());
    Px(t, xr, y, Color::white());
    Px(t, xl, y + 1, Color::white());
    Px(t, xr, y + 1, Color::white());
    Px(t, xl + 1, y, eye);
    Px(t, xr - 1, y, eye);
  } else {
    Px(t, xl, y, eye);
    Px(t, xr, y, eye);
  }
}

void Smile(Texture& t, int y, Color c, bool grin) {
  const int w = t.width();
  const int half = grin ? std::max(2, w / 2 - 1) : 1;
  const int cx = w / 2;
  for (int x = cx - half; x <= cx + half - ((w % 2 == 0) ? 1 : 0); ++x) Px(t, x, y, c);
  if (grin) {
    for (int x = cx - half + 1; x <= cx + half - 1 - ((w % 2 == 0) ? 1 : 0); ++x) Px(t, x, y + 1, Color::white());
    Px(t, cx - half, y + 1, c);
    Px(t, cx + half - ((w % 2 == 0) ? 1 : 0), y + 1, c);
  } else {
    Px(t, cx - half - 1, y + 1, c);
    Px(t, cx + half + 1 - ((w % 2 == 0) ? 1 : 0), y + 1, c);
  }
}

void Teeth(Texture& t, int y, int x0, int x1, Color mouth) {
  for (int x = x0; x <= x1; ++x) {
    Px(t, x, y, mouth);
    Px(t, x, y + 1, ((x - x0) % 2 == 0) ? Color::white() : mouth);
  }
}

void Hair(Texture& t, const CharacterLook& l) {
  const int w = t.width(), h = t.height();
  const Color hair = C(l.hair_);
  switch (l.hair) {
    case HairKind::None:
      break;
    case HairKind::Short:
      eng::Paint::FillRect(t, {0, h - 2, w, 2}, hair);
      Px(t, 0, h - 3, hair);
      Px(t, w - 1, h - 3, hair);
      Px(t, 0, h - 4, hair);
      Px(t, w - 1, h - 4, hair);
      break;
    case HairKind::Messy: {
      eng::Paint::FillRect(t, {0, h - 2, w, 2}, hair);
      eng::RandomStream rng = art::Painter(static_cast<uint64_t>(l.id) * 31u + 7u);
      for (int x = 0; x < w; ++x)
        if (rng.Range(0, 2) == 0) Px(t, x, h - 3, Sh(hair, 0.85f));
      Clear(t, 1, h - 1);
      Clear(t, w - 3, h - 1);
      break;
    }
    case HairKind::Spiky:
      eng::Paint::FillRect(t, {0, h - 2, w, 2}, hair);
      for (int x = 0; x < w; x += 2) Clear(t, x, h - 1);
      break;
    case HairKind::Band:
      eng::Paint::FillRect(t, {0, h - 3, w, 3}, hair);
      eng::Paint::FillRect(t, {0, h - 3, w, 1}, C(l.accent));
      for (int y = 1; y < h - 3; ++y) {
        Px(t, 0, y, hair);
        Px(t, w - 1, y, hair);
      }
      break;
    case HairKind::Braids:
      eng::Paint::FillRect(t, {0, h - 2, w, 2}, hair);
      for (int y = 0; y < h - 2; ++y) {
        Px(t, 0, y, (y % 2 == 0) ? hair : Sh(hair, 1.3f));
        Px(t, w - 1, y, (y % 2 == 0) ? hair : Sh(hair, 1.3f));
      }
      break;
    case HairKind::Tails:
      // Two tufts at the top corners.
      Px(t, 1, h - 1, Sh(hair, 1.15f));
      Px(t, w - 2, h - 1, Sh(hair, 1.15f));
      Px(t, 1, h - 2, Color::white());
      Px(t, w - 2, h - 2, Color::white());
      break;
  }
}

TexPtr PaintHead(const CharacterLook& l) {
  const int w = l.headW, h = l.headH;
  TexPtr tp = art::NewTexture(w, h);
  Texture& t = *tp;
  const Color skin = C(l.skin), eye = C(l.eyes), accent = C(l.accent), hair = C(l.hair_);
  const Color mouth = Sh(skin, 0.45f);
  const int ey = std::max(2, h * 5 / 9);
  switch (l.head) {
    case HeadKind::Human:
      eng::Paint::FillRoundedRect(t, {0, 0, w, h}, 1, skin);
      eng::Paint::VerticalGradient(t, {0, 0, w, h}, Sh(skin, 0.86f), Sh(skin, 1.05f), true);
      Hair(t, l);
      Eyes(t, ey, 2, eye, false);
      Smile(t, 2, mouth, l.bigGrin);
      break;
    case HeadKind::Robot:
      Body(t, skin);
      eng::Paint::FillRect(t, {1, ey - 1, w - 2, 2}, Sh(accent, 0.7f));
      Px(t, 2, ey, accent);
      Px(t, w - 3, ey, accent);
      for (int x = 2; x < w - 2; x += 2) Px(t, x, 1, Sh(skin, 0.5f));
      for (int x = 0; x < w; ++x)
        if (x != w / 2) Clear(t, x, h - 1);
      Px(t, w / 2, h - 1, accent);
      break;
    case HeadKind::Crest:
      Body(t, hair);
      // Spikes sweeping back over the top rows.
      for (int x = 0; x < w; ++x) {
        if (x % 3 != 0) Clear(t, x, h - 1);
        if (x % 3 == 2) Clear(t, x, h - 2);
      }
      eng::Paint::FillEllipse(t, {1, 0, w - 2, h * 2 / 3}, skin);
      Eyes(t, ey, 2, eye, true);
      Px(t, w / 2, ey - 2, Sh(skin, 0.4f));
      Smile(t, 1, mouth, false);
      Hair(t, l);
      break;
    case HeadKind::Round:
      eng::Paint::FillEllipse(t, {0, 0, w, h}, skin);
      eng::Paint::VerticalGradient(t, {0, 0, w, h}, Sh(skin, 0.8f), Sh(skin, 1.1f), true);
      Px(t, 2, h - 3, Sh(skin, 1.3f));
      Eyes(t, ey - 1, 2, eye, true);
      Smile(t, 2, Sh(skin, 0.4f), false);
      break;
    case HeadKind::Log:
      Body(t, skin);
      for (int x = 1; x < w; x += 3)
        for (int y = 0; y < h - 2; ++y) Px(t, x, y, Sh(skin, 0.85f));
      eng::Paint::FillRect(t, {0, h - 2, w, 2}, accent);
      Px(t, w / 2, h - 1, Sh(accent, 0.7f));
      Px(t, w / 2 - 1, h - 2, Sh(accent, 0.8f));
      Px(t, w / 2 - 2, ey, eye);
      Px(t, w / 2 - 2, ey + 1, eye);
      Px(t, w / 2 + 2, ey, eye);
      Px(t, w / 2 + 2, ey + 1, eye);
      Smile(t, 2, Sh(skin, 0.35f), l.bigGrin);
      break;
    case HeadKind::Shark:
      Body(t, skin);
      eng::Paint::FillRect(t, {0, 0, w, h / 3}, accent);
      for (int x = 0; x < w; ++x)
        if (x < w / 2 - 1 || x > w / 2 + 1) Clear(t, x, h - 1);
      for (int x = 0; x < w; ++x)
        if (x < w / 2 - 2 || x > w / 2 + 1) Clear(t, x, h - 2);
      Px(t, 1, ey, eye);
      Px(t, w - 2, ey, eye);
      Teeth(t, 1, 2, w - 3, Sh(skin, 0.35f));
      break;
    case HeadKind::Hammerhead:
      Body(t, skin);
      for (int y = 0; y < h - 3; ++y) {
        for (int x = 0; x < 3; ++x) Clear(t, x, y);
        for (int x = w - 3; x < w; ++x) Clear(t, x, y);
      }
      Px(t, 0, h - 2, eye);
      Px(t, w - 1, h - 2, eye);
      eng::Paint::FillRect(t, {3, 0, w - 6, 2}, accent);
      Teeth(t, 1, 4, w - 5, Sh(skin, 0.35f));
      break;
    case HeadKind::Croc:
      Body(t, skin);
      eng::Paint::FillRect(t, {0, 0, w, 3}, accent);
      for (int x = 0; x < w; ++x)
        if (x != 2 && x != 3 && x != w - 3 && x != w - 4) Clear(t, x, h - 1);
      Px(t, 2, h - 2, Color::white());
      Px(t, w - 3, h - 2, Color::white());
      Px(t, 3, h - 2, eye);
      Px(t, w - 4, h - 2, eye);
      for (int x = 0; x < w; ++x) Px(t, x, 3, (x % 2 == 0) ? Color::white() : Sh(skin, 0.4f));
      Px(t, w / 2 - 1, 1, Sh(accent, 0.5f));
      Px(t, w / 2 + 1, 1, Sh(accent, 0.5f));
      break;
    case HeadKind::Fruit:
      eng::Paint::FillEllipse(t, {0, 0, w, h - 1}, skin);
      eng::Paint::VerticalGradient(t, {0, 0, w, h - 1}, Sh(skin, 0.82f), Sh(skin, 1.1f), true);
      for (int x = 0; x < w; ++x) Clear(t, x, h - 1);
      Px(t, w / 2, h - 1, Sh(hair, 0.6f));
      Px(t, w / 2 + 1, h - 1, hair);
      Px(t, w / 2 + 2, h - 1, hair);
      Px(t, 2, 3, Sh(skin, 0.9f));
      Px(t, w - 3, 4, Sh(skin, 0.9f));
      Eyes(t, ey - 1, 2, eye, true);
      Smile(t, 2, Sh(skin, 0.4f), false);
      break;
    case HeadKind::Cup:
      eng::Paint::FillRect(t, {0, 0, w - 2, h}, skin);
      eng::Paint::VerticalGradient(t, {0, 0, w - 2, h}, Sh(skin, 0.85f), Sh(skin, 1.0f), true);
      eng::Paint::FillRect(t, {0, h - 2, w - 2, 2}, hair);
      Px(t, 2, h - 1, accent);
      Px(t, 3, h - 1, accent);
      eng::Paint::FillRect(t, {w - 2, 2, 2, 4}, Sh(skin, 0.9f));
      Clear(t, w - 2, 3);
      Clear(t, w - 2, 4);
      Px(t, (w - 2) / 2 - 2, ey - 1, eye);
      Px(t, (w - 2) / 2 + 2, ey - 1, eye);
      Px(t, (w - 2) / 2 - 1, 2, Sh(hair, 1.0f));
      Px(t, (w - 2) / 2, 2, Sh(hair, 1.0f));
      Px(t, (w - 2) / 2 + 1, 2, Sh(hair, 1.0f));
      break;
    case HeadKind::Cat:
      Body(t, skin);
      for (int x = 2; x < w - 2; ++x) {
        Clear(t, x, h - 1);
        if (x > 2 && x < w - 3) Clear(t, x, h - 2);
      }
      Px(t, 1, h - 2, Sh(C(0xF29AB0), 1.0f));
      Px(t, w - 2, h - 2, Sh(C(0xF29AB0), 1.0f));
      eng::Paint::FillRect(t, {2, 0, w - 4, 3}, accent);
      Eyes(t, ey - 1, 2, eye, false);
      Px(t, w / 2, 3, C(0xF29AB0));
      Px(t, 0, 3, Sh(accent, 0.8f));
      Px(t, w - 1, 3, Sh(accent, 0.8f));
      Px(t, 0, 2, Sh(accent, 0.8f));
      Px(t, w - 1, 2, Sh(accent, 0.8f));
      for (int x = 1; x < w; x += 3) Px(t, x, h - 3, Sh(skin, 0.75f));
      break;
    case HeadKind::Elephant:
      Body(t, skin);
      // Ears on both sides, clear above and below them.
      for (int x : {0, 1, w - 2, w - 1}) {
        Clear(t, x, 0);
        Clear(t, x, h - 1);
        for (int y = 1; y < h - 1; ++y) Px(t, x, y, Sh(hair, (x == 0 || x == w - 1) ? 0.9f : 1.05f));
      }
      for (int y = 0; y < 4; ++y) {
        Px(t, w / 2, y, Sh(skin, 0.8f));
        Px(t, w / 2 - 1, y, Sh(skin, 0.92f));
      }
      if (l.chest == ChestKind::Berries) {
        Px(t, 3, h - 2, accent);
        Px(t, w - 4, h - 3, accent);
      }
      Eyes(t, ey, 2, eye, false);
      break;
    case HeadKind::Monkey:
      Body(t, skin);
      Clear(t, 0, h - 1);
      Clear(t, w - 1, h - 1);
      Clear(t, 0, 0);
      Clear(t, w - 1, 0);
      eng::Paint::FillEllipse(t, {2, 0, w - 4, h - 2}, accent);
      Px(t, 0, ey, accent);
      Px(t, w - 1, ey, accent);
      Eyes(t, ey, 2, eye, false);
      Px(t, w / 2 - 1, 3, Sh(accent, 0.6f));
      Px(t, w / 2, 3, Sh(accent, 0.6f));
      Smile(t, 1, Sh(skin, 0.6f), false);
      break;
    case HeadKind::Brain:
      eng::Paint::FillRoundedRect(t, {0, 0, w, h}, 2, skin);
      for (int y = h / 2; y < h; y += 2)
        for (int x = (y / 2) % 2; x < w; x += 3) Px(t, x, y, hair);
      Px(t, w / 2, h - 1, Sh(hair, 0.8f));
      Px(t, w / 2, h - 2, Sh(hair, 0.8f));
      Eyes(t, 3, 2, eye, true);
      Smile(t, 1, Sh(skin, 0.45f), false);
      break;
    case HeadKind::Jaw:
      eng::Paint::FillRoundedRect(t, {0, 0, w, h}, 1, skin);
      eng::Paint::VerticalGradient(t, {0, 0, w, h}, Sh(skin, 0.85f), Sh(skin, 1.08f), true);
      eng::Paint::FillRect(t, {1, 1, w - 2, 4}, Sh(skin, 0.25f));
      for (int x = 1; x < w - 1; ++x) {
        if (x % 2 == 1) Px(t, x, 4, accent);
        if (x % 2 == 0) Px(t, x, 1, accent);
      }
      Eyes(t, h - 3, 2, eye, true);
      break;
    case HeadKind::Dummy:
      Body(t, skin);
      eng::Paint::FillCircle(t, w / 2.0f, h / 2.0f, 3.0f, accent);
      eng::Paint::FillCircle(t, w / 2.0f, h / 2.0f, 2.0f, Sh(skin, 0.3f));
      eng::Paint::FillCircle(t, w / 2.0f, h / 2.0f, 1.0f, accent);
      break;
    case HeadKind::Frost:
      Body(t, skin);
      eng::Paint::FillRect(t, {0, h - 2, w, 2}, accent);
      for (int x = 0; x < w; ++x)
        if (x % 3 != 1) Clear(t, x, 0);
      Px(t, 2, h - 3, accent);
      Px(t, w - 3, h - 3, accent);
      Eyes(t, ey, 2, eye, false);
      Smile(t, 2, Sh(eye, 1.2f), false);
      break;
  }
  Finish(t, l);
  return tp;
}

// A digit of a 3 x 5 pixel font at (x0, y0) (its bottom-left).
void Digit(Texture& t, int d, int x0, int y0, Color c) {
  static const std::array<uint16_t, 10> font = {0x7B6F, 0x2492, 0x73E7, 0x73CF, 0x5BC9,
                                                0x79CF, 0x79EF, 0x7249, 0x7BEF, 0x7BCF};
  const uint16_t bits = font[static_cast<size_t>(d % 10)];
  for (int row = 0; row < 5; ++row)
    for (int col = 0; col < 3; ++col)
      if (bits & (1u << (14 - (row * 3 + col)))) Px(t, x0 + col, y0 + 4 - row, c);
}

TexPtr PaintChest(const CharacterLook& l) {
  const int w = l.bodyW, h = l.chestH;
  TexPtr tp = art::NewTexture(w, h);
  Texture& t = *tp;
  const Color shirt = C(l.shirt), accent = C(l.accent), skin = C(l.skin);
  Body(t, shirt);
  eng::RandomStream rng = art::Painter(static_cast<uint64_t>(l.id) * 17u + 3u);
  switch (l.chest) {
    case ChestKind::Plain:
      Px(t, w / 2, h - 1, skin);
      Px(t, w / 2 - 1, h - 1, skin);
      Px(t, w / 2, h - 2, skin);
      for (int y = 1; y < h - 3; y += 2) Px(t, w / 2, y, Sh(shirt, 0.7f));
      break;
    case ChestKind::Torn:
      for (int i = 0; i < 5; ++i) Px(t, rng.Range(1, w - 1), rng.Range(1, h - 1), skin);
      for (int x = 0; x < w; x += 2) Px(t, x, 0, skin);
      Px(t, w / 2, h - 1, skin);
      break;
    case ChestKind::Plates:
      eng::Paint::FillRect(t, {0, h / 2, w, 1}, Sh(shirt, 0.7f));
      Px(t, 1, 1, Sh(shirt, 1.3f));
      Px(t, w - 2, 1, Sh(shirt, 1.3f));
      Px(t, 1, h - 2, Sh(shirt, 1.3f));
      Px(t, w - 2, h - 2, Sh(shirt, 1.3f));
      Px(t, w / 2, h / 2 + 2, accent);
      break;
    case ChestKind::Streaks:
      for (int x = 0; x < w; ++x)
        for (int y = 0; y < h; ++y)
          if ((x + y) % 5 == 0) Px(t, x, y, accent);
      eng::Paint::FillEllipse(t, {2, 1, w - 4, h - 3}, C(0xF2D2A0));
      break;
    case ChestKind::Number67:
      Digit(t, 6, w / 2 - 3, (h - 5) / 2, accent);
      Digit(t, 7, w / 2 + 1, (h - 5) / 2, accent);
      break;
    case ChestKind::TieBadge:
      for (int y = 0; y < h - 1; ++y) Px(t, w / 2, y, accent);
      Px(t, w / 2 - 1, h - 2, accent);
      Px(t, w / 2 + 1, h - 2, accent);
      Px(t, w / 2 - 1, h - 1, Sh(shirt, 0.8f));
      Px(t, w / 2 + 1, h - 1, Sh(shirt, 0.8f));
      Px(t, 1, h - 3, C(0xF2C230));
      Px(t, 2, h - 3, C(0xF2C230));
      Px(t, 0, 0, C(l.pants));
      Px(t, w - 1, 0, C(l.pants));
      break;
    case ChestKind::Heart: {
      const int cx = w / 2, cy = h / 2;
      for (int dx = -2; dx <= 2; ++dx) Px(t, cx + dx, cy, accent);
      for (int dx = -1; dx <= 1; ++dx) Px(t, cx + dx, cy - 1, accent);
      Px(t, cx, cy - 2, accent);
      Px(t, cx - 1, cy + 1, accent);
      Px(t, cx - 2, cy + 1, accent);
      Px(t, cx + 1, cy + 1, accent);
      Px(t, cx + 2, cy + 1, accent);
      Clear(t, cx, cy + 1);
      Px(t, cx, cy + 1, shirt);
      break;
    }
    case ChestKind::Straw:
      for (int y = 0; y < h; y += 2)
        for (int x = 0; x < w; ++x)
          if (rng.Range(0, 3) != 0) Px(t, x, y, Sh(shirt, 0.86f));
      eng::Paint::FillRect(t, {0, h / 2, w, 1}, accent);
      Px(t, w / 2, h - 1, skin);
      break;
    case ChestKind::Wood:
      for (int x = 1; x < w; x += 3)
        for (int y = 0; y < h; ++y) Px(t, x, y, Sh(shirt, 0.85f));
      Px(t, w / 2 - 1, h / 2, Sh(shirt, 0.6f));
      Px(t, w / 2, h / 2, Sh(shirt, 0.6f));
      break;
    case ChestKind::Belly:
      eng::Paint::FillEllipse(t, {2, 0, w - 4, h - 1}, accent);
      break;
    case ChestKind::Berries:
      for (int i = 0; i < 6; ++i) Px(t, rng.Range(1, w - 1), rng.Range(1, h - 1), accent);
      Px(t, w / 2, h - 2, C(0x3A9A3A));
      break;
    case ChestKind::Frost:
      for (int i = 0; i < 7; ++i) Px(t, rng.Range(0, w), rng.Range(0, h), accent);
      eng::Paint::FillRect(t, {0, h - 1, w, 1}, accent);
      break;
  }
  Finish(t, l);
  return tp;
}

TexPtr PaintPelvis(const CharacterLook& l) {
  const int w = l.bodyW, h = l.pelvisH;
  TexPtr tp = art::NewTexture(w, h);
  Texture& t = *tp;
  const Color pants = C(l.pants);
  Body(t, pants);
  if (l.chest == ChestKind::Straw) {
    for (int y = 1; y < h; y += 2)
      for (int x = 0; x < w; x += 2) Px(t, x, y, Sh(pants, 0.85f));
  } else if (l.robot || l.chest == ChestKind::Plates) {
    Px(t, 1, h - 2, Sh(pants, 1.3f));
    Px(t, w - 2, h - 2, Sh(pants, 1.3f));
    eng::Paint::FillRect(t, {w / 2, 0, 1, h - 2}, Sh(pants, 0.7f));
  } else if (l.chest == ChestKind::Belly) {
    eng::Paint::FillEllipse(t, {2, 2, w - 4, h - 2}, Sh(C(l.accent), 0.95f));
  } else {
    eng::Paint::FillRect(t, {0, h - 2, w, 1}, Sh(pants, 0.55f));
    Px(t, w / 2, h - 2, C(0xD9A441));
    eng::Paint::FillRect(t, {w / 2, 0, 1, h - 3}, Sh(pants, 0.8f));
  }
  Finish(t, l);
  return tp;
}

TexPtr PaintUpperArm(const CharacterLook& l) {
  const int w = l.armW, h = l.armLen;
  TexPtr tp = art::NewTexture(w, h);
  Texture& t = *tp;
  Body(t, C(l.skin));
  // A sleeve over the shoulder half (the whole arm for one-material figures).
  const bool sleeve = l.shirt != l.skin;
  if (sleeve) eng::Paint::FillRect(t, {0, h / 2, w, h - h / 2}, C(l.shirt));
  if (l.robot) Px(t, w / 2, h / 2, C(l.accent));
  Finish(t, l);
  return tp;
}

TexPtr PaintForearm(const CharacterLook& l) {
  const int w = l.armW + (l.bigFists ? 2 : 0), h = l.armLen;
  TexPtr tp = art::NewTexture(w, h);
  Texture& t = *tp;
  Body(t, C(l.skin));
  if (l.bigFists) {
    for (int y = 3; y < h; ++y) {
      Clear(t, 0, y);
      Clear(t, w - 1, y);
    }
    eng::Paint::FillRect(t, {0, 0, w, 3}, Color::white());
    Px(t, 1, 1, Sh(Color::white(), 0.75f));
    Px(t, w - 2, 1, Sh(Color::white(), 0.75f));
  } else {
    eng::Paint::FillRect(t, {0, 0, w, 2}, Sh(C(l.skin), l.robot ? 0.7f : 1.08f));
  }
  Finish(t, l);
  return tp;
}

TexPtr PaintThigh(const CharacterLook& l) {
  const int w = l.legW, h = l.legLen;
  TexPtr tp = art::NewTexture(w, h);
  Texture& t = *tp;
  Body(t, C(l.pants));
  Px(t, w / 2, h - 2, Sh(C(l.pants), 0.8f));
  Finish(t, l);
  return tp;
}

TexPtr PaintShin(const CharacterLook& l) {
  const int w = l.legW, h = l.legLen;
  TexPtr tp = art::NewTexture(w, h);
  Texture& t = *tp;
  Body(t, C(l.pants));
  const Color shoes = C(l.shoes);
  eng::Paint::FillRect(t, {0, 0, w, 2}, shoes);
  eng::Paint::FillRect(t, {0, 1, w, 1}, Sh(shoes, 1.2f));
  if (l.shoes == 0xF2F2F2 || l.shoes == 0xE8E8E8) Px(t, w / 2, 1, C(0xD82020));  // sneakers
  Finish(t, l);
  return tp;
}

// The bones shown by a lightning flash: a pale bone along the part, a skull for the head, ribs for
// the chest.
TexPtr PaintBone(int w, int h, int kind) {
  TexPtr tp = art::NewTexture(w, h);
  Texture& t = *tp;
  const Color bone = art::Hex(0xF4F0E0), dark = art::Hex(0x8A8470);
  switch (kind) {
    case 0:  // skull
      eng::Paint::FillRoundedRect(t, {1, 1, w - 2, h - 2}, 1, bone);
      Px(t, w / 2 - 2, h / 2, dark);
      Px(t, w / 2 + 2, h / 2, dark);
      for (int x = w / 2 - 1; x <= w / 2 + 1; ++x) Px(t, x, 2, dark);
      break;
    case 1:  // ribs
      eng::Paint::FillRect(t, {w / 2, 0, 1, h}, bone);
      for (int y = 1; y < h; y += 2) eng::Paint::FillRect(t, {1, y, w - 2, 1}, bone);
      break;
    case 2:  // hips
      eng::Paint::FillRect(t, {1, h / 2, w - 2, 2}, bone);
      eng::Paint::FillRect(t, {w / 2, 0, 1, h}, bone);
      break;
    default:  // a long bone with knobs at both ends
      eng::Paint::FillRect(t, {w / 2, 1, 1, h - 2}, bone);
      eng::Paint::FillRect(t, {std::max(0, w / 2 - 1), 0, std::min(w, 3), 1}, bone);
      eng::Paint::FillRect(t, {std::max(0, w / 2 - 1), h - 1, std::min(w, 3), 1}, bone);
      break;
  }
  return tp;
}

enum PartTex { kHead, kChest, kPelvis, kUpperArm, kForearm, kThigh, kShin, kPartTexCount };

struct CharacterArt {
  std::array<TexPtr, kPartTexCount> part;
  std::array<TexPtr, kPartTexCount> bone;
};

const CharacterArt& ArtFor(const CharacterLook& l) {
  static std::map<int, CharacterArt> cache;
  auto it = cache.find(static_cast<int>(l.id));
  if (it != cache.end()) return it->second;
  CharacterArt a;
  a.part = {PaintHead(l), PaintChest(l), PaintPelvis(l), PaintUpperArm(l), PaintForearm(l), PaintThigh(l), PaintShin(l)};
  for (int i = 0; i < kPartTexCount; ++i) {
    const TexPtr& p = a.part[static_cast<size_t>(i)];
    a.bone[static_cast<size_t>(i)] = PaintBone(p->width(), p->height(), i <= kPelvis ? i : 3);
  }
  return cache.emplace(static_cast<int>(l.id), std::move(a)).first->second;
}

}  // namespace

// ---------------------------------------------------------------- the ragdoll

namespace {

constexpr float kPpu = art::kPixelsPerUnit;
constexpr float kMotorTorque = 150.0f;
// Balance forces: the share of the way back to upright a part turns per second. The torso and legs
// must be strong enough to lift the figure off the floor after a fall, yet loose enough to wobble.
constexpr float kHeadBalance = 5.0f;
constexpr float kBodyBalance = 30.0f;
constexpr float kLegBalance = 30.0f;
// Legs are denser than the rest, so their turn back to upright carries the torso with it.
constexpr float kLegDensity = 2.0f;

struct PartSpec {
  const char* name;
  PartTex tex;
  Vector2 at;        // pixels from the root
  int parent;        // index of the part it hangs from, -1 for the torso
  Vector2 anchor;    // pixels in the part's own frame
  bool limited;
  float lo, hi;      // degrees
  CharacterJoint joint;
  float balance;     // 0: no balancer
  CharacterPosition position;
  int order;
};

}  // namespace

void BuildCharacter(Object* root, const CharacterLook& l) {
  root->set_tag("People");
  const CharacterArt& art = ArtFor(l);

  const float pelvisTop = l.pelvisH / 2.0f;
  const float chestY = pelvisTop + l.chestH / 2.0f;
  const float headY = pelvisTop + l.chestH + l.headH / 2.0f;
  const float shoulderY = pelvisTop + l.chestH;
  const float armX = l.bodyW / 2.0f + l.armW / 2.0f;
  const float upperArmY = shoulderY - l.armLen / 2.0f;
  const float foreArmY = upperArmY - l.armLen;
  const float legX = l.bodyW / 2.0f - l.legW / 2.0f;
  const float thighY = -pelvisTop - l.legLen / 2.0f;
  const float shinY = thighY - l.legLen;
  const float shoulder = l.armLen / 2.0f - l.armW / 2.0f;
  const float top = l.armLen / 2.0f, legTop = l.legLen / 2.0f;

  using J = CharacterJoint;
  using P = CharacterPosition;
  const PartSpec specs[] = {
      {"head", kHead, {0, headY}, 1, {0, -l.headH / 2.0f}, true, -35, 35, J::Connect, kHeadBalance, P::Head, 4},
      {"body-0", kChest, {0, chestY}, 2, {0, -l.chestH / 2.0f}, true, -25, 25, J::Normal, kBodyBalance, P::Body, 3},
      {"body-1", kPelvis, {0, 0}, -1, {0, 0}, false, 0, 0, J::Normal, kBodyBalance, P::Body, 2},
      {"arm-left-0", kUpperArm, {-armX, upperArmY}, 1, {0, shoulder}, false, 0, 0, J::Connect, 0, P::Arm, 5},
      {"arm-left-1", kForearm, {-armX, foreArmY}, 3, {0, top}, true, -150, 0, J::Connect, 0, P::Arm, 5},
      {"arm-right-0", kUpperArm, {armX, upperArmY}, 1, {0, shoulder}, false, 0, 0, J::Connect, 0, P::Arm, 5},
      {"arm-right-1", kForearm, {armX, foreArmY}, 5, {0, top}, true, 0, 150, J::Connect, 0, P::Arm, 5},
      {"leg-left-0", kThigh, {-legX, thighY}, 2, {0, legTop}, true, -100, 40, J::Connect, kLegBalance, P::Leg, 1},
      {"leg-left-1", kShin, {-legX, shinY}, 7, {0, legTop}, true, 0, 130, J::Connect, kLegBalance, P::Leg, 1},
      {"leg-right-0", kThigh, {legX, thighY}, 2, {0, legTop}, true, -40, 100, J::Connect, kLegBalance, P::Leg, 1},
      {"leg-right-1", kShin, {legX, shinY}, 9, {0, legTop}, true, -130, 0, J::Connect, kLegBalance, P::Leg, 1},
  };
  constexpr int kCount = static_cast<int>(std::size(specs));
  // Fire and ice spread along the tree, both ways.
  const std::pair<int, int> links[] = {{0, 1}, {1, 2}, {1, 3}, {3, 4}, {1, 5}, {5, 6}, {2, 7}, {7, 8}, {2, 9}, {9, 10}};

  std::array<Object*, kCount> objects{};
  std::array<CharacterPart*, kCount> parts{};
  for (int i = 0; i < kCount; ++i) {
    const PartSpec& s = specs[i];
    const TexPtr& tex = art.part[static_cast<size_t>(s.tex)];
    const Vector2 size{tex->width() / kPpu, tex->height() / kPpu};
    Object* o = Object::Create(s.name, root);
    o->set_tag("People");
    o->set_layer(kBodyPartLayer);
    o->transform()->SetLocalPosition({s.at.x / kPpu, s.at.y / kPpu, 0.0f});
    auto* sr = o->AddComponent<eng::SpriteRenderer>();
    sr->sprite = art::WholeSprite(tex);
    sr->set_sortingOrder(art::kOrderObjects + s.order);
    auto* rb = o->AddComponent<eng::Rigidbody2D>();
    rb->set_bodyType(eng::RigidbodyType2D::Kinematic);
    rb->set_angularDrag(0.5f);
    auto* box = o->AddComponent<eng::BoxCollider2D>();
    box->set_size(size);
    if (s.position == CharacterPosition::Leg) box->set_density(kLegDensity);

    auto* part = o->AddComponent<CharacterPart>();
    part->joint = s.joint;
    part->support = s.balance > 0 ? CharacterSupport::Balance : CharacterSupport::Normal;
    part->position = s.position;
    part->hp = 130.0f;
    part->_hp = part->hp;
    if (s.balance > 0) {
      auto* b = o->AddComponent<CharacterBalance>();
      b->targetRotation = 0.0f;
      b->force = s.balance;
    }
    o->AddComponent<Pixel2DCaculate>()->pixelPerUnit = kPpu;
    o->AddComponent<UtilityCollision>();

    // The bones, hidden until a lightning flash.
    Object* bones = art::SpriteObject("skeleton", o, art.bone[static_cast<size_t>(s.tex)], Vector3::zero(),
                                      art::kOrderObjects + s.order + 10);
    bones->set_layer(kBodyPartLayer);
    bones->SetActive(false);
    // The query-only box that marks a drop place taken.
    Object* query = Object::Create("raycast", o);
    query->set_tag("People");
    query->set_layer(kQueryLayer);
    auto* qbox = query->AddComponent<eng::BoxCollider2D>();
    qbox->set_size(size);
    qbox->set_isTrigger(true);
    qbox->set_density(0.0f);
    // Hand and eye points for held weapons.
    if (s.tex == kForearm)
      Object::Create("weapon", o)->transform()->SetLocalPosition({0.0f, (-l.armLen / 2.0f + 1.0f) / kPpu, 0.0f});
    if (s.tex == kHead) Object::Create("weapon", o)->transform()->SetLocalPosition({0.0f, 1.0f / kPpu, 0.0f});

    objects[static_cast<size_t>(i)] = o;
    parts[static_cast<size_t>(i)] = part;
  }

  for (int i = 0; i < kCount; ++i) {
    const PartSpec& s = specs[i];
    if (s.parent < 0) continue;
    auto* hinge = objects[static_cast<size_t>(i)]->AddComponent<eng::HingeJoint2D>();
    hinge->set_connectedBody(objects[static_cast<size_t>(s.parent)]->GetComponent<eng::Rigidbody2D>());
    hinge->set_anchor({s.anchor.x / kPpu, s.anchor.y / kPpu});
    // The socket is fixed on the parent: a hinge switched on again pulls the limb to it rather
    // than joining it wherever it lies.
    const Vector2 socket = s.at + s.anchor - specs[s.parent].at;
    hinge->set_autoConfigureConnectedAnchor(false);
    hinge->set_connectedAnchor({socket.x / kPpu, socket.y / kPpu});
    hinge->set_useLimits(s.limited);
    if (s.limited) hinge->set_limits({s.lo, s.hi});
    hinge->set_motor({0.0f, kMotorTorque});
    hinge->set_useMotor(false);
  }
  for (const auto& [a, b] : links) {
    parts[static_cast<size_t>(a)]->connects.emplace_back(parts[static_cast<size_t>(b)]);
    parts[static_cast<size_t>(b)]->connects.emplace_back(parts[static_cast<size_t>(a)]);
  }

  auto* control = root->AddComponent<CharacterControl>();
  control->effectBulletCollision = l.robot ? PoolName::BulletExplosionRed : PoolName::BloodExplosionDirectional;
  control->effectBlood = PoolName::BloodSprayShort;
  control->spawn = l.robot ? CharacterControl::kSoundSpawnedRobot : CharacterControl::kSoundSpawnedRagdoll;
  control->timeAfterToRemove = 5.0f;
  control->distanceFindWeapon = 4.0f;
  if (l.robot) control->injuredColor = Color{0.15f, 0.15f, 0.18f, 1.0f};
  root->AddComponent<IgnoreCollision>();
}

void RegisterCharacterTemplates() {
  for (const CharacterLook& l : CharacterLooks()) {
    bool present = false;
    for (const PoolNameAndNamePrefab& row : PoolTable::OtherRows()) present = present || row.poolName == l.id;
    if (present) continue;
    const int max = SpawnSystem::IsCappedCharacter(l.id) ? kCappedCharacterMax : kOtherCharacterMax;
    const PoolName id = l.id;
    PoolTable::AddOther(
        id,
        [id](Object* root) {
          if (const CharacterLook* look = FindCharacterLook(id)) BuildCharacter(root, *look);
        },
        max);
  }
}

}  // namespace content
