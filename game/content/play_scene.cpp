// The play scene's objects and their settings.
#include "game/content/play_scene.h"

#include "game/content/bomb_templates.h"
#include "game/content/character_templates.h"
#include "game/content/guided_bomb_templates.h"
#include "game/content/gun_templates.h"
#include "game/content/killthem_templates.h"
#include "game/content/hud_layout.h"
#include "game/content/machine_templates.h"
#include "game/content/material_templates.h"
#include "game/content/melee_templates.h"
#include "game/content/syringe_templates.h"
#include "game/content/projectile_templates.h"
#include "game/content/firearm_templates.h"
#include "game/content/titan_templates.h"
#include "game/content/vehicle_templates.h"

#include <initializer_list>

#include "engine/core/world.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/camera.h"
#include "engine/render/line_renderer.h"
#include "game/content/arena.h"
#include "game/content/effect_templates.h"
#include "game/content/procedural_art.h"
#include "game/content/popup_layout.h"
#include "game/content/power_templates.h"
#include "game/content/screens.h"
#include "game/content/sound_table.h"
#include "game/content/tool_templates.h"
#include "game/content/translations.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/framework/sound_manager.h"
#include "game/framework/sprite_number_system.h"
#include "game/sandbox/block_manager.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/drag_manager.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/raycast_manager.h"
#include "game/sandbox/sandbox_keys.h"
#include "game/sandbox/spawn_system.h"
#include "game/ui/canvas_manager.h"
#include "game/ui/tutorial_canvas.h"
#include "game/ui/coin_shop.h"
#include "game/sandbox/power_systerm.h"
#include "game/sandbox/tool_system.h"

namespace content {

using eng::Object;
using eng::Physics2D;

// Sets up scene 1: the layer collision matrix, then the pool rows, then the managers and the
// objects they depend on. RegisterPlayScene gives the world a callback that runs BuildPlayScene
// when the scene loads; that walks the PlaySceneManagers table in order. The small builders create
// an object, add its component and fill in the references, so a builder may rely on managers
// earlier in the table but not on later ones.
void ApplyLayerMatrix() {
  // Layer -> the layers it touches; every layer listed here touches nothing else.
  struct Row {
    // Layer 20 has no row of its own. Its pairs with the listed layers come from their rows, and
    // its other pairs are left as they were.
    int layer;
    std::initializer_list<int> touches;
  };
  const Row rows[] = {
      {0, {0, 6, 9, 20}},  // items
      {6, {0, 6, 9, 20}},  // body parts (a ragdoll's own parts are ignored pair by pair)
      {9, {0, 6, 20}},     // projectiles: never each other
      {10, {}},            // joint-tool anchors
      {19, {20}},          // effects and fragments fall to the floor only
      {29, {}},            // query boxes
      {31, {}},            // helpers such as the drag carrier
  };
  eng::PhysicsWorld& world = eng::PhysicsWorld::Get();
  for (const Row& r : rows) {
    // Writes all 32 pairs of the row, off as well as on, so earlier settings do not linger. For
    // layer 9 this turns 0, 6 and 20 on and the rest off, 9 with itself included.
    for (int other = 0; other < 32; ++other) {
      bool touch = false;
      for (int t : r.touches) touch = touch || t == other;
      world.SetLayersCollide(r.layer, other, touch);
    }
  }
  // Pairs between two listed layers were set from both sides; make each agree with both lists.
  for (const Row& a : rows)
    for (const Row& b : rows) {
      bool ab = false, ba = false;
      for (int t : a.touches) ab = ab || t == b.layer;
      for (int t : b.touches) ba = ba || t == a.layer;
      // On only when both rows name each other. If row 0 listed 19 while row 19 did not list 0,
      // the pair would end up off, whichever row was written last.
      world.SetLayersCollide(a.layer, b.layer, ab && ba);
    }
}

// An id that already has a melee or material row is left alone, so the order matters if two sets
// ever share an id: the earlier one keeps it.
void RegisterPlayContent() {
  RegisterEffectTemplates();
  RegisterProjectileTemplates();
  RegisterGunTemplates();
  RegisterSpecialGunTemplates();
  RegisterMeleeTemplates();
  RegisterCharacterTemplates();
  RegisterTitanTemplates();
  RegisterBombTemplates();
  RegisterGuidedBombTemplates();
  RegisterVehicleTemplates();
  RegisterMachineTemplates();
  RegisterMaterialTemplates();
  RegisterSyringeTemplates();
  RegisterKillThemTemplates();
}

namespace {

// The rig carries the CameraHandle and the camera hangs below it with its own offset. The handle
// comes last because it needs both the camera component and its object.
void BuildCameraRig() {
  Object* rig = Object::Create("Main Camera Rig");
  Object* camObj = Object::Create("Main Camera", rig);
  camObj->set_tag("MainCamera");
  // Pulled back along z so that the sprites at z = 0 lie in front of the camera.
  camObj->transform()->SetLocalPosition({0.0f, 0.0f, -10.0f});
  auto* cam = camObj->AddComponent<eng::Camera>();
  cam->set_orthographicSize(CameraHandle::kMainZoom);
  cam->backgroundColor = art::Hex(0x1B1B2A);
  camObj->AddComponent<ViewFraming>();
  auto* handle = rig->AddComponent<CameraHandle>();
  handle->camera = cam;
  handle->cameraTransform = camObj;
}

// Makes the parts first and the DragManager last, which receives references to all of them.
// Carrier and line start inactive.
void BuildDrag() {
  Object* carrier = Object::Create("Joint2D Carrier");
  // Layer 31 has an empty row in the matrix, so the carrier pushes nothing on its way.
  carrier->set_layer(31);
  auto* body = carrier->AddComponent<eng::Rigidbody2D>();
  // Forces do not move a kinematic body, so the spring pulls the dragged object towards the
  // carrier and not the reverse.
  body->set_bodyType(eng::RigidbodyType2D::Kinematic);
  auto* spring = carrier->AddComponent<eng::SpringJoint2D>();
  // With both automatic settings off, the joint keeps the distance and anchor it is given instead
  // of working them out from where the bodies stand.
  spring->set_autoConfigureDistance(false);
  spring->set_autoConfigureConnectedAnchor(false);
  carrier->SetActive(false);

  Object* lineObj = Object::Create("Drag Line");
  auto* line = lineObj->AddComponent<eng::LineRenderer>();
  // A straight line needs just its two ends.
  line->set_positionCount(2);
  line->set_widthMultiplier(0.04f);
  line->startColor = line->endColor = eng::Color::white();
  line->set_sortingOrder(art::kOrderEffects + 10);
  lineObj->SetActive(false);

  Object* marker = Object::Create("Drag Point");

  Object* o = Object::Create("DragManager");
  auto* drag = o->AddComponent<DragManager>();
  drag->joint2DObject = carrier;
  drag->lineRender2DObject = lineObj;
  drag->lineObjectPoint = marker;
  drag->springJoint2D = spring;
  drag->lineRenderer = line;
  drag->jointDefault = {"", 0.05f, 1.0f, 5.0f};
  // Entries for single tags, with their numbers in the same order as in jointDefault.
  drag->jointDatas = {{"People", 0.05f, 0.8f, 3.0f}, {"Vehicle", 0.1f, 1.0f, 2.0f}};
  drag->IngoreTags = {"Tool", "Bullet"};
}

void BuildGameManager() {
  Object* gmObj = Object::Create("GameManager");
  gmObj->AddComponent<GameManager>();
  auto* keys = gmObj->AddComponent<SandboxKeys>();
  keys->testObject = kTestObjectId;
  // Shop and manager are looked up at each call because the screens are built long after this
  // object. While either is missing the call does nothing.
  keys->openShop = [] {
    QCoinUICanvas* shop = QCoinUICanvas::Current();
    GameManager* gm = GameManager::Get();
    if (!shop || !gm) return;
    if (gm->Mode == GameMode::KillThem)
      shop->SelectShopFromKillThem();
    else
      shop->SelectShopFromGame();
  };
}

void BuildRaycast() {
  Object* input = Object::Create("RaycastManager");
  // One bit per layer: projectiles, effects, the floor and query boxes are ignored, while items
  // (0) and body parts (6) are not.
  input->AddComponent<RaycastManager>()->IngoreLayer = Physics2D::MaskOf({9, 19, 20, 29});
}

void BuildTools() {
  auto* tools = Object::Create("ToolSystem")->AddComponent<ToolSystem>();
  // The same two tags as in BuildDrag; keep both lists in step if tools and dragging are to skip
  // the same objects.
  tools->IngoreTags = {"Tool", "Bullet"};
  tools->toolTemplates = ToolTemplates();
}

void BuildSpawn() {
  auto* spawn = Object::Create("SpawnSystem")->AddComponent<SpawnSystem>();
  spawn->IngoreLayerMask = Physics2D::MaskOf({kArenaLayer});
}

// Gives the typed search the plain function signature that the live column needs. The result is
// nullptr when no such component exists.
template <class T>
eng::Component* Live() {
  return eng::World::Get().FindObjectOfType<T>();
}

}  // namespace

// Both columns are plain function pointers, so a lambda used in a row cannot capture anything. The
// table is built once, but live searches the world anew at each call.
const std::vector<PlaySceneManager>& PlaySceneManagers() {
  // Built in this order, which is also the order they first tick in. The interface comes last: the
  // HUD reads the catalogue and the managers above. Play starts from the main screen.
  static const std::vector<PlaySceneManager> rows = {
      {"GameManager", BuildGameManager, Live<GameManager>},
      {"PoolManager", [] { Object::Create("PoolManager")->AddComponent<PoolManager>(); }, Live<PoolManager>},
      {"PoolByID", [] { Object::Create("PoolByID")->AddComponent<PoolByID>(); }, Live<PoolByID>},
      {"SpriteNumberSystem",
       [] { Object::Create("SpriteNumberSystem")->AddComponent<SpriteNumberSystem>()->number = DigitSprites(); },
       Live<SpriteNumberSystem>},
      // The music player belongs to the start scene; a play scene built on its own makes one.
      {"MusicManager",
       [] {
         if (!MusicManager::Current()) BuildMusicManager();
       },
       Live<MusicManager>},
      {"SoundManager", [] { BuildSoundManager(); }, Live<SoundManager>},
      {"CameraHandle", BuildCameraRig, Live<CameraHandle>},
      {"BlockManager", [] { BuildArena(); }, Live<BlockManager>},
      {"RaycastManager", BuildRaycast, Live<RaycastManager>},
      {"DragManager", BuildDrag, Live<DragManager>},
      {"ToolSystem", BuildTools, Live<ToolSystem>},
      {"PowerSysterm", [] { BuildPowers(); }, Live<PowerSysterm>},
      {"SpawnSystem", BuildSpawn, Live<SpawnSystem>},
      {"LanguageLocalizationData", [] { BuildLanguageLocalizationData(); }, Live<LanguageLocalizationData>},
      {"CanvasManager", [] { BuildScreens(); }, Live<CanvasManager>},
      {"TutorialCanvas", [] { BuildTutorialCanvas(); }, Live<TutorialCanvas>},
  };
  return rows;
}

// The matrix and the pool tables come first, so they are complete before the first manager is
// created.
void BuildPlayScene() {
  ApplyLayerMatrix();
  RegisterPlayContent();
  for (const PlaySceneManager& m : PlaySceneManagers()) m.build();
}

}  // namespace content

void RegisterPlayScene() {
  // The callback runs when the scene loads, not here. Each load runs the registrations again,
  // which is why they have to tolerate repeated calls.
  eng::World::Get().RegisterScene(content::kPlaySceneIndex, "Ingame", [] { content::BuildPlayScene(); });
}
