// CharacterControl and IgnoreCollision: spawn reset, per-frame checks, the death rule, removal and
// the actions.
#include "game/characters/character_control.h"

#include "engine/core/enum_table.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics_world.h"
#include "game/characters/character_part.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/sound_manager.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/item_interfaces.h"
#include "game/sandbox/screen_interfaces.h"
#include "game/sandbox/spawn_system.h"

using eng::Vector2;
using eng::Vector3;


namespace {
// Both waits run from spawn: the bodies turn dynamic at 0.1 s and the ignored pairs are set a
// second time at 0.2 s, after that switch.
constexpr float kIgnoreDelay = 0.2f;
constexpr float kDynamicDelay = 0.1f;
constexpr float kAimDelay = 0.5f;
constexpr float kSearchSeconds = 1.0f;
constexpr float kAutoAttackDistance = 6.0f;
constexpr float kResizeSeconds = 0.2f;
}  // namespace

// Skips references that no longer resolve, so a part destroyed on its own leaves a gap in the list
// but is not passed to fn.
void CharacterControl::ForEachPart(const std::function<void(CharacterPart&)>& fn) {
  for (const eng::Ref<CharacterPart>& r : characterParts)
    if (CharacterPart* p = r.Get()) fn(*p);
}

// ---- spawn ----

void CharacterControl::CollectParts() {
  characterParts.clear();
  for (CharacterPart* p : gameObject()->GetComponentsInChildren<CharacterPart>(true)) characterParts.emplace_back(p);
  for (const eng::Ref<CharacterPart>& r : characterParts)
    if (CharacterPart* p = r.Get()) {
      p->UtilityCore = this;
      p->SetupCharacter({effectBulletCollision, effectBlood});
    }
  // The engine keeps ignored pairs across pooling, so setting them once, before any part can
  // turn dynamic, keeps a ragdoll's own parts apart from its very first frame.
  if (IgnoreCollision* ignore = GetComponent<IgnoreCollision>()) ignore->IgnoreCollisionObject();
}

void CharacterControl::Initialized(PoolName id, bool isReverse) {
  // Kept as a Component reference and cast back to HeldWeaponSource at each use, so a null cast
  // there simply means no weapon.
  if (!characterWeapon) characterWeapon = dynamic_cast<eng::Component*>(GetComponent<HeldWeaponSource>());
  UtilityCore::Initialized(id, isReverse);
  // SpawnReset leaves the gravity rate and the search timer alone; they are reset here, before the
  // auto-attack start below can use them.
  SpawnReset();
  _autoDistance = 0.0f;
  _lastGravity = 1.0f;
  timeFindWeaponDelay = 0.0f;
  GameManager* gm = GameManager::Get();
  // OnActionAuto also stores its distance, so with auto attack on the later searches reach 6 units
  // instead of the radius set on the object.
  if (gm && gm->IsAutoAttack) OnActionAuto(kAutoAttackDistance);
}

void CharacterControl::SpawnReset() {
  if (SoundManager* sound = SoundManager::Current()) sound->PlayOneShotSpecial(static_cast<Sound>(spawn), 1.0f);
  // Parts are collected once per object, not once per life: a character reused by the pool keeps
  // its list and only has the parts reset below.
  if (!initializeForTheFirstFime) {
    CollectParts();
    initializeForTheFirstFime = true;
  }
  // Starts the new life. While this flag stays true, Update does nothing and RemoveObject returns
  // at once.
  removed_ = false;
  laserCorotine = false;
  ForEachPart([](CharacterPart& p) { p.InitializedPart(); });

  // Both delayed calls below share this token and hold only a Ref, which they resolve again when
  // they run, because the character may be gone by then.
  const eng::LifeToken life = eng::LifeToken::Of(gameObject());
  eng::Ref<CharacterControl> self = this;
  CoroutineUtils::PlayCoroutine(
      [self] {
        if (CharacterControl* c = self.Get())
          if (IgnoreCollision* ignore = c->GetComponent<IgnoreCollision>()) ignore->IgnoreCollisionObject();
      },
      kIgnoreDelay, life);

  timeRemove = 0.0f;
  // The parts come back at normal gravity and the root at its default size: the rates follow.
  _lastScale = 1.0f;

  GameManager* gm = GameManager::Get();
  // A missing GameManager counts as the default mode. In other modes this function leaves the body
  // types as they are.
  if (!gm || gm->Mode == GameMode::Default) {
    CoroutineUtils::PlayCoroutine(
        [self] {
          if (CharacterControl* c = self.Get())
            c->ForEachPart([](CharacterPart& p) {
              if (eng::Rigidbody2D* b = p.GetRB()) b->set_bodyType(eng::RigidbodyType2D::Dynamic);
            });
        },
        kDynamicDelay, life);
  }
}

// ---- per frame ----

void CharacterControl::Update() {
  if (removed_) return;
  AutoRemove();
  if (removed_) return;  // one removal per frame and per life
  AutoRemoveWithPosition();
  if (removed_) return;
  // A Broken character still gets the timer and the fall check above, but no longer looks for
  // weapons or takes attack input.
  if (UtilityState == ::UtilityState::Broken) return;
  CaculateFindWeapon();
  if (IsControlCharacter) {
    const ControlSticks* sticks = InScene<ControlSticks>();
    // Without a stick screen a zero vector is still passed on, so the handler sees a released
    // stick rather than no call at all.
    OnAttackMethod(sticks ? sticks->AttackStick() : Vector2{});
  }
}

void CharacterControl::FixedUpdate() {
  ObjectCore::FixedUpdate();
  if (IsControlCharacter) {
    const ControlSticks* sticks = InScene<ControlSticks>();
    OnMovementMethod(sticks ? sticks->MovementStick() : Vector2{});
  }
}

void CharacterControl::AutoRemove() {
  if (UtilityState != ::UtilityState::Broken) return;
  // Time counts only while Broken. With timeAfterToRemove at 5, removal comes on the first frame
  // whose total exceeds 5 s; SpawnReset and OnActionClean set the total back to zero.
  timeRemove += eng::Time::deltaTime();
  if (timeRemove > timeAfterToRemove) RemoveObject();
}

void CharacterControl::AutoRemoveWithPosition() {
  BlockManager* block = BlockManager::Get();
  if (!block) return;
  // With the lowest line at -20, a character at -30 stays and one at -30.1 is removed, whether it
  // is Broken or not.
  if (GetPosition().y < block->GetYMin() - kFallDepth) RemoveObject();
}

bool CharacterControl::IsWeaponReady() const {
  const auto* w = dynamic_cast<const HeldWeaponSource*>(characterWeapon.Get());
  return w && w->IsWeaponReady();
}

void CharacterControl::AimAfter(float distance) {
  eng::Ref<CharacterControl> self = this;
  CoroutineUtils::PlayCoroutine(
      [self, distance] {
        // The weapon is looked up when the delay ends, not when it starts: one picked up during
        // that half second is aimed, and one dropped is skipped.
        CharacterControl* c = self.Get();
        if (!c) return;
        if (auto* w = dynamic_cast<HeldWeaponSource*>(c->characterWeapon.Get())) w->OnAimWeapon(distance);
      },
      kAimDelay, eng::LifeToken::Of(gameObject()));
}

// Returns the weapon it offered, or null when none is in range; callers use the result to choose
// between aiming and the toast.
eng::Object* CharacterControl::OfferNearestWeapon(float distance) {
  SpawnSystem* spawnSystem = SpawnSystem::Get();
  eng::Object* weapon = spawnSystem ? spawnSystem->GetWeaponWithinDistance(GetPosition(), distance) : nullptr;
  if (weapon) OnWeaponActiveIntoCharacterMethod(weapon);
  return weapon;
}

void CharacterControl::CaculateFindWeapon() {
  // Leaving here does not clear the timer. A search interrupted after 0.7 s needs only a little
  // over 0.3 s more once it resumes.
  if (!HasAction("Active") || IsWeaponReady()) return;
  timeFindWeaponDelay += eng::Time::deltaTime();
  if (timeFindWeaponDelay <= kSearchSeconds) return;
  // Cleared before the search, so a failed attempt also waits another second instead of querying
  // the spawn system again next frame.
  timeFindWeaponDelay = 0.0f;
  // Only a weapon that was found is offered; the automatic search stays silent otherwise.
  if (!OfferNearestWeapon(distanceFindWeapon)) return;
  if (HasAction("AutoAttack")) AimAfter(distanceFindWeapon);
}

// ---- the death rule ----

bool CharacterControl::ConvertMessage(const std::vector<std::string>& message, CharacterPosition* position,
                                      CharacterState* state) {
  // Entries after the second are ignored. The outputs are written only when both names parse, so a
  // failed call leaves the caller's values untouched.
  if (message.size() < 2) return false;
  auto p = eng::EnumParse<CharacterPosition>(message[0]);
  auto s = eng::EnumParse<CharacterState>(message[1]);
  if (!p || !s) return false;
  *position = *p;
  *state = *s;
  return true;
}

void CharacterControl::Report(const std::vector<std::string>& message) {
  CharacterPosition position{};
  CharacterState state{};
  if (!ConvertMessage(message, &position, &state)) return;
  ChangeState(position, state);
}

void CharacterControl::ChangeState(CharacterPosition position, CharacterState state) {
  if (state == CharacterState::Strong) return;
  const bool vital = position == CharacterPosition::Head || position == CharacterPosition::Body;
  const bool failed = state == CharacterState::Dead || state == CharacterState::Destroy;
  if (vital && failed) {
    // The first vital failure is announced once. If the head reports Destroy and the body then
    // reports Dead, the second report finds the state already Broken and skips this block.
    if (UtilityState != ::UtilityState::Broken) {
      if (SpawnSystem* s = SpawnSystem::Get()) s->OnRemoveCharacter(gameObject());
      DisableBalance();
    }
    UtilityState = ::UtilityState::Broken;
  }
  if (TutorialScreen* tutorial = InScene<TutorialScreen>()) tutorial->CheckingTutoralPhase("character_dead");
}

void CharacterControl::DisableBalance() {
  for (CharacterBalance* b : gameObject()->GetComponentsInChildren<CharacterBalance>(true)) b->SetBalance(false);
}

// ---- removal ----

void CharacterControl::OnCallRemoveCharacter() {
  // ChangeState has already told the spawn system about a Broken character, so a second notice is
  // not sent.
  if (UtilityState == ::UtilityState::Broken) return;
  if (SpawnSystem* s = SpawnSystem::Get()) s->OnRemoveCharacter(gameObject());
}

void CharacterControl::RemoveObject() {
  // The timer, the fall check and the remove tool may all ask in one frame; the pool takes the
  // character back once.
  if (removed_) return;
  // Set before the calls below, so a handler that asks for removal again returns at the top
  // instead of recursing.
  removed_ = true;
  ForEachPart([](CharacterPart& p) { p.ClearEffect(); });
  OnRemoveCharacterMethod();
  // A character that falls out unharmed is reported here; one that died first was reported by
  // ChangeState and is not counted twice.
  if (UtilityState != ::UtilityState::Broken && Tag == "People") OnCallRemoveCharacter();
  UtilityCore::RemoveObject();
}

// ---- rates ----

void CharacterControl::SetGravityRate(float value) {
  // Leaves _lastGravity as it was, unlike OnActionMakeWeightless. A temporary rate can thus be
  // undone: with 0.5 chosen in the panel, passing GetGravityRate() back in restores 0.5.
  ForEachPart([value](CharacterPart& p) {
    if (eng::Rigidbody2D* b = p.GetRB()) b->set_gravityScale(value);
  });
}

Vector2 CharacterControl::GetVelocity() {
  // The velocity comes from the third part in child order, so changing the order of the template's
  // children changes which body is measured.
  if (characterParts.size() < 3) return Vector2::zero();
  CharacterPart* p = characterParts[2].Get();
  eng::Rigidbody2D* b = p ? p->GetRB() : nullptr;
  return b ? b->velocity() : Vector2::zero();
}

// ---- messages and actions ----

void CharacterControl::OnReciveMessage(std::string message, std::vector<std::string> args) {
  UtilityCore::OnReciveMessage(message, args);
  if (message != Config::MessageAutoAtack) return;
  if (!args.empty() && args[0] == "1") {
    // Repeating "1" while auto attack is on changes nothing. Any other first argument, or an empty
    // list, goes on to the switch-off below.
    if (!HasAction("AutoAttack")) OnActionAuto(kAutoAttackDistance);
    return;
  }
  if (HasAction("AutoAttack")) CheckingAction("AutoAttack");
}

void CharacterControl::OnActionAuto(float distance) {
  // A ready weapon is aimed as it is; otherwise the nearest one is offered and aimed after the
  // delay. The toast appears only when both fail.
  if (IsWeaponReady()) {
    AimAfter(distance);
  } else if (OfferNearestWeapon(distance)) {
    AimAfter(distance);
  } else if (TutorialScreen* tutorial = InScene<TutorialScreen>()) {
    tutorial->ShowTutorial(kNoWeaponToast);
  }
  UtilityCore::OnActionAuto(distance);
  // Kept for later searches by CaculateFindWeapon and OnActionActive, which use this radius from
  // now on.
  distanceFindWeapon = distance;
}

void CharacterControl::OnActionActive() {
  // The action is already on, so this call only releases what the character has; the search and
  // the toast belong to switching it on.
  if (HasAction("Active")) {
    OnRemoveCharacterMethod();
    UtilityCore::OnActionActive();
    return;
  }
  if (!OfferNearestWeapon(distanceFindWeapon))
    if (TutorialScreen* tutorial = InScene<TutorialScreen>()) tutorial->ShowTutorial(kNoWeaponToast);
  UtilityCore::OnActionActive();
  SpawnSystem* s = SpawnSystem::Get();
  // Runs whether or not a weapon was found, so one activation can offer both a weapon and a
  // machine within the same radius.
  if (eng::Object* machine = s ? s->GetMachineCanUsingWithinDistance(GetPosition(), distanceFindWeapon) : nullptr)
    OnMachineActiveIntoCharacterMethod(machine);
}

void CharacterControl::OnActionFrezze() {
  ForEachPart([](CharacterPart& p) { p.OnActionFrezee(); });
  UtilityCore::OnActionFrezze();
}

void CharacterControl::OnActionWalk() { UtilityCore::OnActionWalk(); }

void CharacterControl::OnActionMakeWeightless(float value) {
  // One unit for every object: 1 is normal gravity (the gravity popup sends its slider doubled).
  _lastGravity = value;
  ForEachPart([value](CharacterPart& p) {
    if (eng::Rigidbody2D* b = p.GetRB()) b->set_gravityScale(value);
  });
  UtilityCore::OnActionMakeWeightless(value);
}

void CharacterControl::OnActionResize(float value) {
  // Must come before _lastScale is overwritten. Growing from 1 to 1.5 pushes the parts upward;
  // shrinking back to 1 does not.
  if (value > _lastScale) ForEachPart([](CharacterPart& p) { p.AddForce(Vector3::up(), 2.5f, 10.0f); });
  _lastScale = value;
  // An unfinished resize would fight the new one over the same scale. The target is a multiple of
  // defaultScale, so 2 followed by 1.5 ends at 1.5 times, not 3.
  eng::Tweens::KillAll(transform());
  eng::Tw::Scale(transform(), defaultScale * value, kResizeSeconds).SetLife(eng::LifeToken::Of(gameObject()));
  UtilityCore::OnActionResize(value);
}

void CharacterControl::OnActionClean() {
  if (UtilityState == ::UtilityState::Broken) return;
  IsSupermanSyringe = false;
  IsZomebieSyringe = false;
  // Released before the gravity reset, so whatever rate a release handler puts back, the character
  // ends at 1.
  OnRemoveCharacterMethod();
  OnActionMakeWeightless(1.0f);
  OnActionResize(1.0f);
  if (CameraHandle* cam = CameraHandle::Get()) cam->DisableCameraFollow();
  ForEachPart([](CharacterPart& p) {
    p.ClearEffect();
    p.CleanPart();
    p.CleanFrezee();
  });
  timeRemove = 0.0f;
  // Cleared after the gravity and resize calls, so entries made by their base handlers do not
  // outlast the clean-up.
  Actions.clear();
  UtilityCore::OnActionClean();
}

// ---- IgnoreCollision ----

void IgnoreCollision::IgnoreCollisionObject() {
  std::vector<eng::Collider2D*> cols = gameObject()->GetComponentsInChildren<eng::Collider2D>(true);
  // Starting j at i + 1 visits each pair once and skips a collider paired with itself: 10
  // colliders give 45 calls. The cost grows with the square of the count.
  for (size_t i = 0; i < cols.size(); ++i)
    for (size_t j = i + 1; j < cols.size(); ++j) eng::Physics2D::IgnoreCollision(cols[i], cols[j], true);
}
