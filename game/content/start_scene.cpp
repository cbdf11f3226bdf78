/*
 * Builds scene 0 when the world loads it: the loading screen first, then the manager that points
 * at it, then the ads, analytics, consent and music objects. Objects whose fields must be set
 * before they start are kept inactive while they are filled in. The closing call to the manager
 * comes last because it reports that everything above exists.
 */
#include "game/content/start_scene.h"

#include "engine/core/world.h"
#include "engine/ui/ui_builder.h"
#include "game/content/ads_content.h"
#include "game/content/sound_table.h"
#include "game/content/ui_style.h"
#include "game/shell/firebase_manager.h"
#include "game/shell/manager.h"
#include "game/shell/ump.h"

namespace content {

using eng::Color;
using eng::Object;
using eng::UiRect;
namespace UB = eng::UiBuilder;

LoadingCanvas* BuildLoadingCanvas() {
  eng::Canvas* canvas = UB::MakeCanvas("LoadingCanvas", kLoadingOrder);
  Object* o = canvas->gameObject();
  // Inactive until the component has its group and bar; activating it earlier would start the
  // component with both unset.
  o->SetActive(false);
  auto* group = UB::AddCanvasGroup(o, 1.0f);
  // The backdrop takes every touch while the screen is up.
  UB::MakePanel(o, "Backdrop", UiRect::Fill(), Color::FromHex(0x12131F));
  eng::Text* title = UB::MakeText(o, "Title", UiRect::At({0.5f, 0.5f}, {1200, 200}, {0, 120}), "RAGYARD", 168,
                                  ui_style::kAccent);
  title->set_fontStyle(eng::FontStyle::Bold);
  title->set_raycastTarget(false);
  eng::Image* frame = UB::MakeImage(o, "ProgressFrame", UiRect::At({0.5f, 0.5f}, {920, 56}, {0, -150}),
                                    ui_style::Rounded(920, 56, 28), ui_style::kPanelEdge);
  frame->set_raycastTarget(false);
  // The 8-unit inset on each side fits the bar to the frame: 920 x 56 becomes 904 x 40, and the
  // corner radius drops from 28 to 20 to stay parallel.
  eng::Image* bar = UB::MakeImage(frame->gameObject(), "Progress", UiRect::Fill(8, 8, 8, 8),
                                  ui_style::Rounded(904, 40, 20), ui_style::kAccent);
  bar->set_type(eng::ImageType::Filled);
  bar->set_fillMethod(eng::FillMethod::Horizontal);
  bar->set_fillAmount(0.0f);
  bar->set_raycastTarget(false);
  auto* loading = o->AddComponent<LoadingCanvas>();
  loading->canvasGroup = group;
  loading->progress = bar;
  eng::Object::KeepAcrossLoads(o);
  o->SetActive(true);
  return loading;
}

void BuildStartScene() {
  // After a game reset the kept shell is still there: its loading screen is used again, and the
  // copies made below remove themselves.
  Manager* kept = Manager::Current();
  // A kept manager may have lost its screen, so the result is tested again before a new one is
  // built.
  LoadingCanvas* loading = kept ? kept->loadingCanvas.Get() : nullptr;
  if (!loading) loading = BuildLoadingCanvas();

  Object* m = Object::Create("Manager");
  m->SetActive(false);
  auto* manager = m->AddComponent<Manager>();
  manager->IsAds = true;
  manager->LoadingTimeEstimate = kLoadingSeconds;
  manager->loadingCanvas = loading;
  m->SetActive(true);

  Object::Create("GameAds")->AddComponent<GameAds>();
  BuildAdsKit();
  Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
  Object* u = Object::Create("UMP");
  u->SetActive(false);
  u->AddComponent<Tarsel::UMP>()->IsUMPReady = true;
  u->SetActive(true);
  BuildMusicManager();

  Manager::OnStartSceneBuilt();
}

}  // namespace content

void RegisterStartScene() {
  eng::World::Get().RegisterScene(content::kStartSceneIndex, "Loading", [] { content::BuildStartScene(); });
}
