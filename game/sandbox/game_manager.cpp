/*
 * Turns plain writes to State and Map into camera, screen and arena changes, polled once per frame
 * against the last value acted on. A start-up routine switches the shell to play and then shows at
 * most one first-run prompt. Point queries share one path: screen point to world point through the
 * main camera, then a 2D overlap test on the layers outside the given mask. Action words go to the
 * core of the object held in ObjectSelection, which is looked up again on each call.
 */
#include "game/sandbox/game_manager.h"

#include <array>

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "engine/core/time.h"
#include "engine/core/world.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "engine/ui/ui_system.h"
#include "game/framework/coroutine_utils.h"
#include "game/framework/settings_override.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/object_core.h"
#include "game/sandbox/screen_interfaces.h"

namespace {

// The world point under a screen point, on the drawing plane; nothing without a camera.
std::optional<eng::Vector2> WorldPoint(eng::Vector3 screen) {
  eng::Camera* cam = eng::Camera::main();
  if (!cam) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "GameManager no camera", "GameManager: no main camera for ray queries");
    return std::nullopt;
  }
  // The 2D queries take only x and y, so the depth is dropped.
  eng::Vector3 w = cam->ScreenToWorldPoint(screen);
  return eng::Vector2(w.x, w.y);
}

// The engine's masks name the layers to test; ours name the layers to skip.
int TestedLayers(int skipMask) { return ~skipMask; }

}  // namespace

// ---------------------------------------------------------------- lifecycle

void GameManager::OnEnable() { GameEvent::OnTouchBegan.Add(eng::bind<&GameManager::OnTouchBegan>(this)); }

void GameManager::OnDisable() { GameEvent::OnTouchBegan.Remove(eng::bind<&GameManager::OnTouchBegan>(this)); }

void GameManager::Start() { eng::Routines::Start(this, StartUp()); }

eng::Routine GameManager::StartUp() {
  co_await WaitForSecondCache::WAIT_TIME_ZERO_POINT_ONE;
  if (PlayShell* shell = InScene<PlayShell>()) shell->SetIngame();
  co_await eng::WaitCache::nextFrame();
  // The language question comes first: the Born prompt can appear only on a start where Language
  // is already set.
  if (!SettingsOverride::GetBool("Language")) {
    if (ScreenSwitch* screens = InScene<ScreenSwitch>()) screens->ShowLanguagePrompt();
  } else if (!SettingsOverride::GetBool("Born")) {
    if (ScreenSwitch* screens = InScene<ScreenSwitch>()) screens->ShowBornPrompt();
  }
}

void GameManager::Update() {
  if (State != _state) {
    // Stored before the reaction runs, so a State written by the reaction itself counts as a new
    // change in the next frame. A value changed and restored between two updates triggers nothing.
    _state = State;
    OnChangeState(State);
  }
  if (Map != _map) {
    _map = Map;
    OnchangeMap(Map);
  }
}

// Power, Tool, Spawn and Remove leave the camera and the screens as they are. Mode is read only
// when State changes, so changing Mode alone during Ingame does not move the camera.
void GameManager::OnChangeState(Gameplay state) {
  CameraHandle* camera = CameraHandle::Existing();
  switch (state) {
    case Gameplay::Control:
      if (ScreenSwitch* screens = InScene<ScreenSwitch>()) screens->SelectCanvas("CharacterControl");
      break;
    case Gameplay::Ingame:
      if (!camera) break;
      if (Mode == GameMode::KillThem)
        camera->OnKillScene();
      else
        camera->OnGameScene();
      break;
    case Gameplay::None:
      if (camera) camera->OnMainScene();
      break;
    default:
      break;
  }
}

void GameManager::OnchangeMap(GameMap map) {
  if (BlockManager* arena = BlockManager::Existing()) arena->SetMapById(map);
}

void GameManager::OnTouchBegan(eng::RaycastHit2D hit) {
  eng::Object* o = hit.gameObject();
  eng::Log::Debug("GameManager: touch began on " + (o ? o->name() : std::string("nothing")));
}

// ---------------------------------------------------------------- queries

bool GameManager::IsClickingUI() const { return eng::UI::PressBeganOverUI(); }

eng::Collider2D* GameManager::Collider2DChecking(eng::Vector3 touchPosition, int layerMask) const {
  auto p = WorldPoint(touchPosition);
  if (!p) return nullptr;
  // The mask is inverted here: 0 tests every layer, and 1 << 8 tests every layer except 8.
  return eng::Physics2D::OverlapPoint(*p, TestedLayers(layerMask));
}

eng::RaycastHit2D GameManager::RaycastHit2DChecking(eng::Vector3 touchPosition, int layerMask) const {
  auto p = WorldPoint(touchPosition);
  if (!p) return {};
  // A single slot is enough, since only one hit is returned; a miss gives a default record.
  std::array<eng::RaycastHit2D, 1> hit{};
  int n = eng::Physics2D::OverlapPointNonAlloc(*p, hit, TestedLayers(layerMask));
  return n > 0 ? hit[0] : eng::RaycastHit2D{};
}

RaycastHit GameManager::RaycastHitChecking(eng::Vector3, int) const { return {}; }

// True when something lies under the point on a layer outside the mask, not on a layer inside it.
bool GameManager::IsLayerMask(eng::Vector3 touchPosition, int layerMask) const {
  if (Collider2DChecking(touchPosition, layerMask)) return true;
  return static_cast<bool>(RaycastHitChecking(touchPosition, layerMask));
}

std::vector<eng::RaycastHit2D> GameManager::RaycastAllChecking(eng::Vector3 touchPosition, int layerMask) const {
  std::vector<eng::RaycastHit2D> hits;
  auto p = WorldPoint(touchPosition);
  if (!p) return hits;
  // Grow the buffer until every hit fits.
  hits.resize(16);
  while (true) {
    // A full buffer may mean that hits were cut off, so only a count below the size is accepted.
    // With 20 hits the first pass fills 16 slots, the second has 32 and the result is trimmed to
    // 20; exactly 16 hits also take a second pass.
    int n = eng::Physics2D::OverlapPointNonAlloc(*p, hits, TestedLayers(layerMask));
    if (n < static_cast<int>(hits.size())) {
      hits.resize(static_cast<size_t>(n > 0 ? n : 0));
      return hits;
    }
    hits.resize(hits.size() * 2);
  }
}

// ---------------------------------------------------------------- action words

bool GameManager::IsActionObject(const std::string& action) const {
  eng::Object* o = ObjectSelection.Get();
  ObjectCore* core = o ? o->GetComponent<ObjectCore>() : nullptr;
  return core && core->HasAction(action);
}

bool GameManager::IsTitanObject() const {
  eng::Object* o = ObjectSelection.Get();
  // Titans are recognised by object name alone, so their names must keep this prefix.
  return o && eng::StartsWith(o->name(), "Titan");
}

bool GameManager::IsSelectionActionObject(const eng::Object* target) const {
  // The null test keeps a missing target from matching an empty selection.
  return target && target == ObjectSelection.Get();
}

void GameManager::SetActionObject(const std::string& action) {
  eng::Object* o = ObjectSelection.Get();
  if (!o) return;
  ObjectCore* core = o->GetComponent<ObjectCore>();
  // Handled before the core check and always ends here, so this word is never forwarded to the
  // core, even when the camera or the core is missing.
  if (action == "FolowCamera") {
    if (CameraHandle* camera = CameraHandle::Existing(); camera && core) camera->SetupCameraFollow(core);
    return;
  }
  if (!core) return;  // not an object with actions
  if (action == "AutoAttack") {
    eng::Object* marker = ObjectSize.Get();
    const eng::Vector3 at = core->GetPosition();
    const eng::Vector2 from(at.x, at.y);
    // Checked before GetChild(0) is used; on this path the marker's active state is left alone and
    // the core receives nothing.
    if (!marker || marker->transform()->childCount() == 0) {
      eng::Log::Error("GameManager: AutoAttack needs the range marker and its child");
      return;
    }
    eng::Vector3 r = marker->transform()->GetChild(0)->position();
    // The attack range is the flat distance from the object to the marker's child: from (1, 2) to
    // (4, 6) it is 5.
    float distance = eng::Vector2::Distance(from, eng::Vector2(r.x, r.y));
    marker->SetActive(false);
    core->SetActionIntoObject("AutoAttack", {distance});
    return;
  }
  core->SetActionIntoObject(action);
}

void GameManager::SetActionObject(const std::string& action, const std::vector<float>& values) {
  // Other words are dropped silently, including AutoAttack, whose distance is measured in the
  // overload without values.
  if (action != "MakeWeightless" && action != "Resize") return;
  eng::Object* o = ObjectSelection.Get();
  if (ObjectCore* core = o ? o->GetComponent<ObjectCore>() : nullptr) core->SetActionIntoObject(action, values);
}

void GameManager::ResetGame() {
  // A reset from a paused game would otherwise reach the loading screen with the clock stopped.
  eng::Time::SetTimeScale(1.0f);
  // The member hides the enum of the same name inside the class, hence the leading colons. State,
  // Mode and Map are not touched here.
  GameState = ::GameState::Default;
  eng::World::Get().LoadScene(0);
}
