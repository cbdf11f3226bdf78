/*
 * Runs five titan skills and the pooled beams and drills that two of them send out. Each
 * EnableSkill here calls the base version, then starts its effects and sound; targets are reached
 * through GameEvent. The map laser picks its points once and reuses them for beams and for later
 * hole events, so both fall on the same spots. Beams and drills get their start state right after
 * being lent, then run on their own Update, tweens or timer and hand themselves back.
 */
#include "game/characters/titan_area_skills.h"

#include <cmath>

#include "engine/core/life_token.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/physics_world.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/sound_manager.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/game_event.h"

using eng::Vector2;
using eng::Vector3;

namespace {

constexpr int kArenaSurfaceLayer = 20;

void SetBodies(const std::vector<eng::Ref<eng::Rigidbody2D>>& bodies, eng::RigidbodyType2D type) {
  for (const auto& r : bodies)
    if (eng::Rigidbody2D* b = r.Get()) b->set_bodyType(type);
}

void Hum(Sound s) {
  if (SoundManager* sound = SoundManager::Current()) sound->PlaySoundWithPlaying(s);
}

void StopHum() {
  if (SoundManager* sound = SoundManager::Current()) sound->Stop();
}

void ShowAll(const std::vector<eng::Ref<eng::Object>>& objects, bool shown) {
  for (const auto& r : objects)
    if (eng::Object* o = r.Get()) o->SetActive(shown);
}

// Without a pool the object is only hidden, so a finished beam or drill disappears either way.
void BackToPool(eng::Object* o) {
  if (!o) return;
  if (PoolByID* pool = PoolByID::Get())
    pool->PushToPool(o);
  else
    o->SetActive(false);
}

}  // namespace

// ---- black hole

void BlackHoleSkill::EnableSkill() {
  CharacterSkillPrefabs::EnableSkill();
  // A static body ignores forces and gravity, so the centers hold their place until DisableSkill
  // makes them dynamic again.
  SetBodies(centers, eng::RigidbodyType2D::Static);
  if (eng::Object* o = blackHole.Get()) o->SetActive(true);
  Hum(Sound::BlackHole);
}

void BlackHoleSkill::UsingSkills() {
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::BlackHole, SkillPosition(), TitanRoot());
}

void BlackHoleSkill::DisableSkill() {
  // Without this guard, stopping a skill that is not running would still turn the centers dynamic
  // and stop the sound.
  if (!enableSkill) return;
  SetBodies(centers, eng::RigidbodyType2D::Dynamic);
  CharacterSkillPrefabs::DisableSkill();
  if (eng::Object* o = blackHole.Get()) o->SetActive(false);
  StopHum();
}

// ---- stun

void StunDownSkill::EnableSkill() {
  CharacterSkillPrefabs::EnableSkill();
  SetBodies(centers, eng::RigidbodyType2D::Static);
  FollowAnchor();
  // The stun sends its event once, on enabling, while the black hole sends its own from
  // UsingSkills.
  GameEvent::OnTitanAbilityChangeMethod(TitanSkill::StunDown, SkillPosition(), TitanRoot());
  Hum(Sound::BlackHole);
}

void StunDownSkill::DisableSkill() {
  if (!enableSkill) return;
  SetBodies(centers, eng::RigidbodyType2D::Dynamic);
  CharacterSkillPrefabs::DisableSkill();
  StopHum();
}

// ---- map laser

void MapLaserSkill::GenerateRandomPositions() {
  BlockManager* block = BlockManager::Get();
  // Without a block manager the points keep their earlier values.
  if (!block) return;
  for (Vector2& p : positions)
    p = {eng::Random::Range(block->GetXMin(), block->GetXMax()), eng::Random::Range(block->GetYMin(), block->GetYMax())};
}

void MapLaserSkill::EnableSkill() {
  CharacterSkillPrefabs::EnableSkill();
  // Must come before the loop, which places the beams at these points. With six entries all six
  // get new points, but only the first four get a beam and an event.
  GenerateRandomPositions();
  PoolByID* pool = PoolByID::Get();
  for (size_t i = 0; i < Beams(); ++i) {
    const Vector3 at{positions[i].x, positions[i].y, 0.0f};
    if (pool && lightingPrefab) {
      eng::Object* o = pool->GetPrefab(lightingPrefab, at, eng::Quaternion::identity());
      LaserTitanHandle* beam = o ? o->GetComponent<LaserTitanHandle>() : nullptr;
      laserObject[i] = beam;
      lives_[i] = eng::LifeToken::Of(o);
      if (beam) {
        o->SetActive(true);
        beam->Initialized();
      }
    }
    // Sent even when no beam could be lent: the beam is only the picture, the event is what
    // reaches the objects.
    GameEvent::OnTitanAbilityChangeMethod(TitanSkill::MapLaser, at, TitanRoot());
  }
  Hum(Sound::LaserLoop);
  ShowAll(screenObjects, true);
}

void MapLaserSkill::UsingSkills() {
  for (size_t i = 0; i < Beams(); ++i)
    GameEvent::OnTitanAbilityChangeMethod(TitanSkill::MapLaserHole, {positions[i].x, positions[i].y, 0.0f},
                                          TitanRoot());
}

void MapLaserSkill::DisableSkill() {
  CharacterSkillPrefabs::DisableSkill();
  ShowAll(screenObjects, false);
  // Goes over all the slots and not Beams(), so a beam is still taken back if positions has shrunk
  // since enabling.
  for (size_t i = 0; i < kSlots; ++i)
    // A beam that ended by itself is in the pool already (perhaps lent out again): not ours.
    if (LaserTitanHandle* beam = laserObject[i].Get(); beam && lives_[i].valid()) beam->RemoveBeam();
  StopHum();
}

// ---- drill storm

Vector2 MapDrillSkill::GenerateRandomPositions() {
  BlockManager* block = BlockManager::Get();
  if (!block) return {};
  return {eng::Random::Range(block->GetXMin(), block->GetXMax()), block->GetYMinMapDrill()};
}

void MapDrillSkill::InstanceDrill(bool isFlip) {
  PoolByID* pool = PoolByID::Get();
  if (!pool || !drillPrefab) return;
  const float r = eng::Random::Range(-50.0f, 50.0f);
  const Vector2 at = GenerateRandomPositions();
  // The lean is at most 50 degrees to either side, and Move follows it, so the drills cross the
  // arena at a slant.
  eng::Object* o = pool->GetPrefab(drillPrefab, {at.x, at.y, 0.0f}, eng::Quaternion::Euler(0, 0, isFlip ? r : -r));
  if (!o) return;
  const float s = eng::Random::Range(1.0f, 3.0f);
  o->transform()->SetLocalScale({s, s, s});
  // Height 0 is where the drill turns back; the x of the target is not used. The call must follow
  // the placing, because it records the current position as the start.
  if (auto* drill = o->GetComponent<ChildDrillAttack>()) drill->SetActiveAttack(true, {0.0f, 0.0f});
}

// Twenty waves of two make up to 40 drills, spread over 10 to 20 seconds of waiting.
eng::Routine MapDrillSkill::SettingInstanceDrill() {
  for (int wave = 0; wave < kWaves; ++wave) {
    InstanceDrill(false);
    InstanceDrill(true);
    co_await eng::WaitSeconds{eng::Random::Range(0.5f, 1.0f)};
  }
}

void MapDrillSkill::EnableSkill() {
  CharacterSkillPrefabs::EnableSkill();
  eng::Routines::Start(this, SettingInstanceDrill());
  Hum(Sound::LaserLoop);
}

void MapDrillSkill::DisableSkill() {
  CharacterSkillPrefabs::DisableSkill();
  StopHum();
}

// ---- frequency pulse

void FrequencySkill::EnableSkill() {
  CharacterSkillPrefabs::EnableSkill();
  FollowAnchor();
  GameEvent::OnAOEDamageMethod(SkillPosition(), damageSize, damageSkills, ParticleType::None);
  for (const auto& r : effectSkills)
    if (eng::Object* o = r.Get()) {
      // Switching on an object that is already active does nothing, so it goes off first to start
      // again.
      if (o->activeSelf()) o->SetActive(false);
      o->SetActive(true);
    }
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOnShot(Sound::Scifi, 1.0f);
}

void FrequencySkill::DisableSkill() {
  if (!enableSkill) return;
  CharacterSkillPrefabs::DisableSkill();
  ShowAll(effectSkills, false);
}

// ---- beam

Vector3 LaserTitanHandle::Origin() const {
  const eng::Object* o = laserBeam.Get();
  return o ? o->transform()->position() : transform()->position();
}

void LaserTitanHandle::Initialized() {
  // The beam starts with no length; the tween then moves only its end.
  startPosition = endPosition = Origin();
  const Vector3 from = transform()->position();
  const Vector3 down = transform()->up() * -1.0f;
  // The mask leaves only the arena surface layer, so bodies in between do not shorten the beam.
  eng::RaycastHit2D hit = eng::Physics2D::Raycast({from.x, from.y}, {down.x, down.y}, kRayDistance,
                                                  eng::Physics2D::MaskOf({kArenaSurfaceLayer}));
  endTween = hit ? Vector3{hit.point.x, hit.point.y, 0.0f} : Vector3::zero();
  SpawnBeam();

  const eng::LifeToken life = eng::LifeToken::Of(gameObject());
  eng::Ref<LaserTitanHandle> self = this;
  eng::Tw::To<Vector3>(this, [self] { return self ? self->endPosition : Vector3::zero(); },
                       [self](Vector3 v) {
                         if (LaserTitanHandle* h = self.Get()) h->endPosition = {v.x, v.y, 0.0f};
                       },
                       endTween, kGrowSeconds)
      .SetEase(eng::Ease::Linear)
      .SetLife(life)
      .OnComplete([self] {
        if (LaserTitanHandle* h = self.Get()) h->SpawnEndBeam();
      });
  // A delay left from an earlier call would end this beam too soon. The beam is full at 0.25 s,
  // starts to collapse at 4.75 s and is gone at about 5 s.
  lifeDelay_.Kill();
  lifeDelay_ = CoroutineUtils::PlayCoroutine(
      [self] {
        if (LaserTitanHandle* h = self.Get()) h->OutofTime();
      },
      kLifeSeconds, life);
}

void LaserTitanHandle::SpawnBeam() {
  eng::Object* origin = laserBeam ? laserBeam.Get() : gameObject();
  if (!beamLineRendererPrefab) {
    eng::Log::Warning("[LaserTitanHandle] " + gameObject()->name() + " has no beam line");
    return;
  }
  // Made once and kept, so a beam lent again reuses its line.
  if (!beam) {
    beam = beamLineRendererPrefab->Instantiate();
    line = beam->GetComponent<eng::LineRenderer>();
  }
  beam->transform()->SetPosition(origin->transform()->position());
  beam->transform()->SetRotation(origin->transform()->rotation());
  beam->transform()->SetParent(origin->transform(), true);
  if (eng::LineRenderer* l = line.Get()) {
    // The end points are world positions; in local space the parent's transform would shift them.
    l->useWorldSpace = true;
    l->set_positionCount(2);
    l->SetPosition(0, startPosition);
    l->SetPosition(1, endPosition);
  }
  beam->SetActive(true);
}

void LaserTitanHandle::SpawnEndBeam() {
  if (!beamEndPrefab) return;
  eng::Object* origin = laserBeam ? laserBeam.Get() : gameObject();
  if (!beamEnd) beamEnd = beamEndPrefab->Instantiate();
  beamEnd->transform()->SetPosition(endPosition);
  beamEnd->transform()->SetParent(origin->transform(), true);
  beamEnd->SetActive(true);
}

// Collapses by moving the start down to the end, the reverse of the growth, which moved the end
// away from the start.
void LaserTitanHandle::OutofTime() {
  eng::Ref<LaserTitanHandle> self = this;
  eng::Tw::To<Vector3>(this, [self] { return self ? self->startPosition : Vector3::zero(); },
                       [self](Vector3 v) {
                         if (LaserTitanHandle* h = self.Get()) h->startPosition = {v.x, v.y, 0.0f};
                       },
                       endPosition, kGrowSeconds)
      .SetEase(eng::Ease::Linear)
      .SetLife(eng::LifeToken::Of(gameObject()))
      .OnComplete([self] {
        if (LaserTitanHandle* h = self.Get()) h->RemoveBeam();
      });
}

void LaserTitanHandle::RemoveBeam() {
  // Taken back early by the skill: its own end must not act on this object's next life.
  lifeDelay_.Kill();
  const Vector3 o = Origin();
  if (eng::LineRenderer* l = line.Get()) {
    l->SetPosition(0, o);
    l->SetPosition(1, o);
  }
  // The line and the end piece are hidden, not destroyed, because SpawnBeam and SpawnEndBeam show
  // them again.
  if (beam) beam->SetActive(false);
  if (beamEnd) beamEnd->SetActive(false);
  BackToPool(gameObject());
}

void LaserTitanHandle::Update() {
  if (!beam) return;
  if (eng::LineRenderer* l = line.Get()) {
    // The tweens change only the two fields; this copy makes the change visible.
    l->SetPosition(0, startPosition);
    l->SetPosition(1, endPosition);
  }
}

// ---- drill

void ChildDrillAttack::SetActiveAttack(bool attack, Vector2 target) {
  isAttack = attack;
  // Clears what an earlier flight left, so the drill starts by rising.
  isSwitch = false;
  targetPos = target;
  const Vector3 p = transform()->position();
  currentPos = {p.x, p.y};
}

void ChildDrillAttack::Move(bool isDef) {
  float a = transform()->eulerAngles().z;
  // Turns the drill's angle into its own up or down. At angle 30, rising heads for 120 degrees,
  // about (-0.5, 0.87). At speed 5 it rises 5 units a second and returns at 1.
  a = a + (isDef ? -90.0f : 90.0f);
  const float rad = a * eng::Mathf::Deg2Rad;
  const float step = eng::Time::deltaTime() * speed * (isDef ? 0.2f : 1.0f);
  transform()->SetPosition(transform()->position() + Vector3{std::cos(rad), std::sin(rad), 0.0f} * step);
}

void ChildDrillAttack::Update() {
  if (isAttack) Move(isSwitch);
  const float y = transform()->position().y;
  // An upright drill started at y -10 with target 0 and speed 5 rises for about 2 s, turns once
  // above 0, and needs about 10 s to get back below -10.
  if (isSwitch && y < currentPos.y) {
    isAttack = false;
    isSwitch = false;
    BackToPool(gameObject());
  } else if (!isSwitch && isAttack && y > targetPos.y) {
    isSwitch = true;
  }
}
