// The titans: their looks, their bodies (the ragdoll tree at titan size), their skill slots and the
// skill catalogue with the buttons' pictures.
#include "game/content/titan_templates.h"

#include <map>

#include "engine/core/enum_table.h"
#include "engine/render/particle_system.h"
#include "game/characters/character_movement.h"
#include "game/characters/character_skill.h"
#include "game/content/character_templates.h"
#include "game/content/procedural_art.h"
#include "game/characters/titan_control.h"
#include "game/content/titan_skill_templates.h"
#include "game/framework/pool_manager.h"
#include "game/pixelart/pixel_art.h"
#include "game/sandbox/spawn_system.h"

namespace content {

using eng::Object;

namespace {

using K = TitanSkillKind;

// Where a flying titan holds its torso.
constexpr float kTitanHoverHeight = 2.0f;

// The titan build: the ragdoll's tree at about two and a half times its size.
CharacterLook TitanBody(PoolName id, HeadKind head) {
  // Each titan starts from these proportions, and the callers add only chest, colours and extras
  // such as hair or glow, so a change here resizes the whole cast. Hair starts as None because
  // most heads are machines; the two human heads set their own afterwards.
  CharacterLook l;
  l.id = id;
  l.head = head;
  l.hair = HairKind::None;
  l.headW = 22;
  l.headH = 22;
  l.bodyW = 22;
  l.chestH = 20;
  l.pelvisH = 14;
  l.armW = 8;
  l.armLen = 18;
  l.legW = 10;
  l.legLen = 16;
  return l;
}

// A titan in a dark suit with a tie, the head of its kind in these colours.
CharacterLook Suited(PoolName id, HeadKind head, uint32_t headColor, uint32_t screen, uint32_t trim, uint32_t suit) {
  // The colour arguments land in fields with other names: headColor becomes the skin, screen the
  // accent and trim the hair_ colour. The suit colour fills both shirt and pants, while shoes and
  // eyes are the same for all suited titans.
  CharacterLook l = TitanBody(id, head);
  l.chest = ChestKind::TieBadge;
  l.skin = headColor;
  l.shirt = suit;
  l.pants = suit;
  l.shoes = 0x14141A;
  l.accent = screen;
  l.hair_ = trim;
  l.eyes = 0x10101A;
  return l;
}

// The drill-headed titans, plated and in one body colour from shirt to pants. The eyes colour is
// used twice, for the eyes and for the accent. Setting robot matters beyond the look: BuildTitan
// reads it to choose the robot spawn sound and the dark injured colour.
CharacterLook Driller(PoolName id, uint32_t steel, uint32_t collar, uint32_t body, uint32_t eyes) {
  CharacterLook l = TitanBody(id, HeadKind::Drill);
  l.chest = ChestKind::Plates;
  l.skin = steel;
  l.shirt = body;
  l.pants = body;
  l.shoes = 0x2A2A30;
  l.hair_ = collar;
  l.accent = eyes;
  l.eyes = eyes;
  l.robot = true;
  return l;
}

// Builds the cast in the order that the catalogue and the pool rows later follow. The position of
// a kind in the braces is its slot: the first is slot 1, and the last is slot 3, the one the
// catalogue puts a price on. Reordering the three therefore also changes which skill is locked.
std::vector<TitanLook> MakeTitans() {
  std::vector<TitanLook> v;
  using P = PoolName;
  using Hd = HeadKind;
  v.push_back({Suited(P::TitanSpeakerMan, Hd::Speaker, 0x3A3A44, 0x6A6A78, 0x9AA3AC, 0x23232B),
               {K::Pulse, K::Laser, K::BlackHole}});
  v.push_back({Suited(P::TitanTVMan, Hd::Tv, 0x5A4A3A, 0x7FD4FF, 0x2A2A2A, 0x2A2F3F), {K::Ring, K::Beam, K::MapLaser}});
  // The trailing true is cameraBullets, which makes this titan's guns fire camera shots. Entries
  // that leave it out keep the default of false.
  v.push_back({Suited(P::TitanCameraMan, Hd::Camera, 0x2E2E36, 0x3A7AD8, 0x1A1A20, 0x2A2F3F),
               {K::Gun, K::Beam, K::Stun},
               true});
  {
    CharacterLook l = TitanBody(P::TitanClockMan, Hd::Clock);
    l.chest = ChestKind::Plain;
    l.skin = 0xF4EEDC;
    l.hair_ = 0xD9A441;
    l.accent = 0xC81E2A;
    l.eyes = 0x1A1A2A;
    l.shirt = 0x6A3A22;
    l.pants = 0x4A2A16;
    l.shoes = 0x2A1A0E;
    v.push_back({l, {K::Stun, K::Cut, K::Pulse}});
  }
  v.push_back({Suited(P::TitanSpeaker2, Hd::Speaker, 0x6A1E22, 0xD9A441, 0xD9A441, 0x3A1416),
               {K::Laser, K::Pulse, K::BlackHole}});
  v.push_back({Suited(P::TitanCamera2, Hd::Camera, 0xD8D8DC, 0x3AC8A8, 0x2A2A30, 0x5A5A66),
               {K::Gun, K::MapLaser, K::Beam},
               true});
  v.push_back({Suited(P::TitanTv2, Hd::Tv, 0x8A8A92, 0x9AF0A0, 0x3A3A44, 0x3A4A3A), {K::Ring, K::Cut, K::MapLaser}});
  v.push_back({Driller(P::TitanDrill, 0xB8C0C8, 0xD9A441, 0x5C646C, 0xFF5A2A), {K::Drill, K::Cut, K::Gun}});
  {
    CharacterLook l = TitanBody(P::TitanZombie, Hd::Human);
    l.hair = HairKind::Messy;
    l.chest = ChestKind::Torn;
    l.skin = 0x7FB069;
    l.shirt = 0x6B5B4A;
    l.pants = 0x3E4A3A;
    l.shoes = 0x2A2A2A;
    l.hair_ = 0x2F3B22;
    l.accent = 0x9FCC80;
    l.eyes = 0xC81818;
    l.bigGrin = true;
    v.push_back({l, {K::Cut, K::Pulse, K::BlackHole}});
  }
  v.push_back({Driller(P::TitanDrill2, 0xD9A441, 0x8A5A20, 0x7A4A26, 0x35E0FF), {K::Drill, K::Laser, K::Cut}});
  v.push_back({Driller(P::TitanDrill3, 0x9AA3AC, 0xC81E2A, 0x3A3A44, 0xFFD23F), {K::Drill, K::Gun, K::BlackHole}});
  v.push_back({Driller(P::TitanDrill4, 0x6AD0E8, 0x3A6FD8, 0x23324A, 0xF2F2F2), {K::Drill, K::Beam, K::Stun}});
  v.push_back({Suited(P::TitanTv3, Hd::Tv, 0xC83A3A, 0xF2F2F2, 0x2A2A2A, 0x3A1A1A), {K::Ring, K::Stun, K::MapLaser}});
  {
    CharacterLook l = TitanBody(P::TitanSiren, Hd::Siren);
    l.chest = ChestKind::Streaks;
    l.skin = 0x5C646C;
    l.accent = 0xE02020;
    l.hair_ = 0x9AA3AC;
    l.eyes = 0xFFF4A0;
    l.shirt = 0x3A3A44;
    l.pants = 0x23232B;
    l.shoes = 0x14141A;
    l.glow = true;
    v.push_back({l, {K::Pulse, K::MapLaser, K::Laser}});
  }
  {
    CharacterLook l = TitanBody(P::TitanGman, Hd::Human);
    l.hair = HairKind::Short;
    l.chest = ChestKind::TieBadge;
    l.skin = 0xD8C0A8;
    l.shirt = 0x2A2F3F;
    l.pants = 0x2A2F3F;
    l.shoes = 0x14141A;
    l.hair_ = 0x3A3A3A;
    l.accent = 0x8A1E22;
    l.eyes = 0x2A6A3A;
    v.push_back({l, {K::Beam, K::Stun, K::BlackHole}});
  }
  return v;
}

// ---- skill pictures

using namespace pixelart;

// Shapes are listed from back to front, a later one covering those before it. The ink 'a' is not a
// fixed colour but a palette key, which SkillThumbnail sets to the kind's SkillColor before
// drawing, so a glyph used without that entry has no proper main colour.
Look SkillGlyph(TitanSkillKind kind) {
  const Ink dark = Rgb(0x141826), white = kWhite;
  switch (kind) {
    // The rings come from stacked discs of shrinking radius, coloured and dark by turns: 26 under
    // 22 leaves a ring 4 pixels wide, 17 under 13 leaves another, and the disc of 8 is the core.
    // Changing the order would hide the smaller discs.
    case K::Pulse:
      return {Circle(W / 2, H / 2, 26.0f, 'a'), Circle(W / 2, H / 2, 22.0f, dark), Circle(W / 2, H / 2, 17.0f, 'a'),
              Circle(W / 2, H / 2, 13.0f, dark), Circle(W / 2, H / 2, 8.0f, 'a')};
    case K::Laser:
      return {Circle(16, H / 2, 10.0f, white), Line({16, H / 2}, {W - 4, H / 2}, 'a', 9.0f),
              Line({16, H / 2}, {W - 4, H / 2}, white, 3.0f)};
    case K::BlackHole:
      return {Circle(W / 2, H / 2, 27.0f, Ink('a', 0.6f)), Circle(W / 2, H / 2, 21.0f, 'a'),
              Circle(W / 2, H / 2, 12.0f, Rgb(0x05030A)), Dot(W / 2 + 14, H / 2 + 10, white),
              Dot(W / 2 - 16, H / 2 - 8, white)};
    case K::Ring: {
      Look l;
      // Eight offsets around a circle of radius 23. The diagonal ones use 16 on both axes, since
      // the square root of 16² + 16² is about 22.6, so the dots look evenly far from the centre.
      const int dx[] = {0, 16, 23, 16, 0, -16, -23, -16};
      const int dy[] = {23, 16, 0, -16, -23, -16, 0, 16};
      for (int i = 0; i < 8; ++i) l.push_back(Circle(W / 2 + dx[i], H / 2 + dy[i], 6.0f, 'a'));
      l.push_back(Circle(W / 2, H / 2, 8.0f, white));
      return l;
    }
    case K::Beam:
      return {Ellipse(Box(4, 20, 36, 44), white), Circle(22, 32, 7.0f, 'a'), Circle(22, 32, 3.0f, dark),
              Line({30, 32}, {W - 3, 12}, 'a', 7.0f)};
    case K::MapLaser:
      return {Line({14, H - 3}, {14, 6}, 'a', 6.0f), Line({32, H - 3}, {32, 10}, 'a', 6.0f),
              Line({50, H - 3}, {50, 4}, 'a', 6.0f), Fill(Box(4, 0, W - 4, 5), white)};
    case K::Gun:
      return {Fill(Box(8, 34, 56, 46), 'a'), Fill(Box(12, 14, 26, 36), 'a'), Fill(Box(26, 28, 34, 34), 'a'),
              Fill(Box(50, 46, 54, 50), 'a'), Fill(Box(10, 40, 54, 42), Ink('a', 0.7f))};
    case K::Stun:
      return {Circle(W / 2, H / 2, 24.0f, white), Circle(W / 2, H / 2, 20.0f, 'a'),
              Line({W / 2, H / 2}, {W / 2, H / 2 + 15}, dark, 4.0f), Line({W / 2, H / 2}, {W / 2 + 11, H / 2}, dark, 4.0f)};
    case K::Cut:
      return {Polygon({{8, 4}, {16, 4}, {58, 52}, {58, 60}, {50, 60}}, white), Fill(Box(6, 10, 20, 14), 'a'),
              Fill(Box(4, 2, 10, 12), 'a')};
    case K::Drill:
      return {Polygon({{12, H - 4}, {52, H - 4}, {33, 4}, {31, 4}}, 'a'),
              Stripes(Box(12, 4, 52, H - 4), Ink('a', 0.6f), 8, 3, Direction::Diagonal).OverOpaque(),
              Fill(Box(10, H - 10, 54, H - 4), white)};
  }
  // Reached only by a value that has no case above. The empty look then leaves the thumbnail with
  // nothing but its outline step.
  return {};
}

// The main colour of a kind's picture, put into the palette under 'a'. Colours need not be unique:
// Ring and Stun share the same yellow and are told apart by their glyphs alone.
uint32_t SkillColor(TitanSkillKind kind) {
  switch (kind) {
    case K::Pulse: return 0x35E0FF;
    case K::Laser: return 0xFF3A3A;
    case K::BlackHole: return 0x8A3CFF;
    case K::Ring: return 0xFFD23F;
    case K::Beam: return 0xFF5A2A;
    case K::MapLaser: return 0xFF2A5A;
    case K::Gun: return 0xC8D0D8;
    case K::Stun: return 0xFFD23F;
    case K::Cut: return 0x9AA3AC;
    case K::Drill: return 0xD9A441;
  }
  return 0xFFFFFF;
}

// Draws a kind's picture on its first request and keeps it for the rest of the run, so all titans
// with the same kind share one sprite. The reference s points into the map itself, which is why
// assigning to it below fills the cache.
std::shared_ptr<eng::Sprite> SkillThumbnail(TitanSkillKind kind) {
  static std::map<int, std::shared_ptr<eng::Sprite>> cache;
  auto& s = cache[static_cast<int>(kind)];
  if (!s) {
    Context ctx;
    ctx.palette.Set('a', SkillColor(kind));
    // The outline is appended after the glyph's own shapes because it has to work on the finished
    // silhouette.
    s = WholeSprite(Draw(64, 64, SkillGlyph(kind) + Look{Outline(0.6f)}, ctx));
  }
  return s;
}

}  // namespace

// TitanSkillCatalogue joins this to the titan's id name to form the skill's key, so a Laser key
// ends in ".Las". The strings are identifiers rather than labels: changing one changes the key of
// every titan with that kind, and they must stay distinct within a titan.
std::string SkillKindName(TitanSkillKind kind) {
  switch (kind) {
    case K::Pulse: return "Pulse";
    case K::Laser: return "Las";
    case K::BlackHole: return "BH";
    case K::Ring: return "Ring";
    case K::Beam: return "Beam";
    case K::MapLaser: return "MapL";
    case K::Gun: return "Gun";
    case K::Stun: return "Stun";
    case K::Cut: return "Cut";
    case K::Drill: return "Drill";
  }
  return "";
}

// Laser, Ring, Beam, Gun and Cut fall to the default and count as on/off skills. A new kind does
// the same without any warning until it gets a case here.
float SkillKindTime(TitanSkillKind kind) {
  switch (kind) {
    case K::BlackHole: return 5.0f;
    case K::Stun: return 3.0f;
    case K::MapLaser: return 5.0f;
    case K::Drill: return 10.0f;
    case K::Pulse: return 1.0f;
    default: return 0.0f;
  }
}

// Built on the first call and never changed afterwards, so pointers into the vector, such as those
// FindTitanLook hands out, stay valid while the program runs.
const std::vector<TitanLook>& TitanLooks() {
  static const std::vector<TitanLook> looks = MakeTitans();
  return looks;
}

// Returns null for an id that is not a titan, so callers have to test the result before using it.
const TitanLook* FindTitanLook(PoolName id) {
  for (const TitanLook& t : TitanLooks())
    if (t.look.id == id) return &t;
  return nullptr;
}

namespace {

// Fire blowing down from the torso, hidden until the titan flies.
Object* AddJetFlame(Object* torso) {
  Object* jet = Object::Create("jet-flame", torso);
  // Turns the object's forward axis straight down, the way the cone is meant to blow.
  jet->transform()->SetLocalRotation(eng::Quaternion::LookRotation({0.0f, -1.0f, 0.0f}));
  auto* ps = jet->AddComponent<eng::ParticleSystem>();
  ps->main.loop = true;
  ps->main.startLifetime = {0.2f, 0.35f};
  ps->main.startSpeed = {4.0f, 6.0f};
  ps->main.startSize = {0.2f, 0.4f};
  ps->main.startColor = eng::ParticleColor(art::palette::kFire, art::palette::kFireLight);
  // In world space, flames already emitted stay where they were born while the titan moves on,
  // which leaves a trail instead of a rigid plume.
  ps->main.simulationSpace = eng::ParticleSimulationSpace::World;
  // With lifetimes of 0.2 to 0.35 seconds, 60 a second keeps about 12 to 21 flames alive at a
  // time.
  ps->emission.rateOverTime = 60.0f;
  ps->shape.shapeType = eng::ParticleShapeType::Cone;
  ps->shape.angle = 10.0f;
  ps->shape.radius = 0.1f;
  ps->blend = eng::BlendMode::Additive;
  ps->set_sortingOrder(art::kOrderEffects);
  jet->SetActive(false);
  return jet;
}

}  // namespace

// The order of steps matters. The body comes first because the skill slots and the jet flame
// attach to its parts, the control must exist before the skill component can point to it, and the
// movement component comes last because it refers to the skill.
void BuildTitan(Object* root, const TitanLook& t) {
  BuildRagdollBody(root, t.look, {.hp = 600.0f, .motorTorque = 2000.0f});
  auto* control = root->AddComponent<TitanControl>();
  control->effectBulletCollision = PoolName::BloodExplosionDirectional;
  control->effectBlood = PoolName::BloodTitan;
  control->spawn = t.look.robot ? CharacterControl::kSoundSpawnedRobot : CharacterControl::kSoundSpawnedRagdoll;
  control->timeAfterToRemove = 5.0f;
  if (t.look.robot) control->injuredColor = eng::Color{0.15f, 0.15f, 0.18f, 1.0f};

  auto* skill = root->AddComponent<CharacterSkill>();
  skill->UtilityCore = control;
  // The look's array counts slots from 0 while BuildSkillSlot counts from 1, hence the + 1.
  // Pushing in this order keeps the index in characterSkillInfos equal to the index in t.skills.
  for (int slot = 0; slot < 3; ++slot)
    skill->characterSkillInfos.push_back({BuildSkillSlot(root, slot + 1, t.skills[slot], t.cameraBullets)});

  // The steered walk, the arm aim and the fourth button's flight, with its jet flame.
  auto* move = root->AddComponent<CharacterMovement>();
  // Stays ahead of the lines below, which adjust the speed, the leg timing and the gravity parts
  // held by move.
  AddLocomotion(root, move);
  // A titan strides harder and hovers higher than a ragdoll.
  move->speed = 8.0f;
  move->legWait = 0.5f;
  // Entry 1 is taken as the torso, the reference for the hover height. With fewer than two entries
  // or an empty one, all heights are left as they are.
  if (CharacterGravity* torso = move->bodyGravitys.size() > 1 ? move->bodyGravitys[1].Get() : nullptr) {
    // One offset is worked out before anything moves and then added to the head and each body
    // part, so the spacing between them is kept. If the torso held 1.2, the lift would be 0.8: the
    // torso ends at 2.0 and a part at 0.9 ends at 1.7.
    const float lift = kTitanHoverHeight - torso->desiredHeight;
    if (CharacterGravity* head = move->headGravity.Get()) head->desiredHeight += lift;
    for (const auto& g : move->bodyGravitys)
      if (g) g->desiredHeight += lift;
  }
  move->characterSkill = skill;
  move->JetFlame = AddJetFlame(root->FindChild("body-1"));
}

// Made once from TitanLooks, with rows in the same order and each row's skills in slot order, so a
// slot index can be used directly on skillInfos.
const TitanSkillDescriptionData& TitanSkillCatalogue() {
  static const TitanSkillDescriptionData data = [] {
    TitanSkillDescriptionData d;
    for (const TitanLook& t : TitanLooks()) {
      SkillData row;
      row.titanID = t.look.id;
      for (int slot = 0; slot < 3; ++slot) {
        const TitanSkillKind kind = t.skills[slot];
        SkillInfo info;
        info.name = std::string(eng::EnumName(t.look.id)) + "." + SkillKindName(kind);
        info.thumnail = SkillThumbnail(kind);
        info.size = {1, 1};
        info.time = SkillKindTime(kind);
        // Only index 2, the third slot, carries the unlock price; the first two cost 0.
        info.qcoin = slot == 2 ? TitanSkillDescriptionData::kUnlockPrice : 0;
        row.skillInfos.push_back(std::move(info));
      }
      d.skillDatas.push_back(std::move(row));
    }
    return d;
  }();
  return data;
}

void RegisterTitanTemplates() {
  for (const TitanLook& t : TitanLooks()) {
    // Looks through the rows already in the table, so an existing entry for this id wins over the
    // one that would be added here.
    bool present = false;
    for (const PoolNameAndNamePrefab& row : PoolTable::OtherRows()) present = present || row.poolName == t.look.id;
    if (present) continue;
    const PoolName id = t.look.id;
    const int max = SpawnSystem::IsCappedCharacter(id) ? kCappedCharacterMax : kOtherCharacterMax;
    // The builder captures the id rather than a pointer to the look, and finds the look again each
    // time it runs.
    PoolTable::AddOther(
        id,
        [id](Object* root) {
          if (const TitanLook* look = FindTitanLook(id)) BuildTitan(root, *look);
        },
        max);
  }
}

}  // namespace content
