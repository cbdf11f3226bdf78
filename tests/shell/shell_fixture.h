// A start scene for the shell's tests: the shell's parts with the gates chosen by the test, the
// real loading screen, and a one-object stand-in for the play scene that counts its loads. Save
// files go to a folder of the test's own.
#pragma once

#include <filesystem>
#include <string>
#include <unistd.h>

#include "engine/core/files.h"
#include "engine/core/world.h"
#include "engine/services/analytics_service.h"
#include "engine/services/consent_service.h"
#include "game/content/start_scene.h"
#include "game/framework/runtime_storage_data.h"
#include "game/shell/firebase_manager.h"
#include "game/shell/manager.h"
#include "game/shell/ump.h"
#include "tests/framework/spine_fixture.h"

struct ShellGates {
  bool ads = true;
  bool firebase = true;  // an analytics link in the scene (it opens its gate after 1 s)
  bool consent = true;   // the consent wrapper's scene value
  float estimate = 15.0f;
};

class ShellTest : public SpineTest {
 protected:
  void SetUp() override {
    SpineTest::SetUp();
    folder_ = std::filesystem::temp_directory_path() /
              ("ragyard-shell-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
    eng::DataFolders::SetForTests(folder_.string());
    RuntimeStorageData::ResetForTests();
    playLoads_ = 0;
    eng::World::Get().RegisterScene(1, "Ingame", [this] {
      ++playLoads_;
      eng::Object::Create("PlayMarker");
    });
  }
  void TearDown() override {
    SpineTest::TearDown();
    RuntimeStorageData::ResetForTests();
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }

  // Registers scene 0 with these gates and loads it now.
  void StartWith(ShellGates g) {
    gates_ = g;
    eng::World::Get().RegisterScene(0, "Loading", [this] { BuildShell(gates_); });
    eng::World::Get().LoadSceneImmediate(0);
  }

  static void BuildShell(const ShellGates& g) {
    Manager* kept = Manager::Current();
    LoadingCanvas* loading = kept ? kept->loadingCanvas.Get() : nullptr;
    if (!loading) loading = content::BuildLoadingCanvas();
    eng::Object* m = eng::Object::Create("Manager");
    m->SetActive(false);
    auto* manager = m->AddComponent<Manager>();
    manager->IsAds = g.ads;
    manager->LoadingTimeEstimate = g.estimate;
    manager->loadingCanvas = loading;
    m->SetActive(true);
    eng::Object::Create("GameAds")->AddComponent<GameAds>();
    if (g.firebase) eng::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    eng::Object* u = eng::Object::Create("UMP");
    u->SetActive(false);
    u->AddComponent<Tarsel::UMP>()->IsUMPReady = g.consent;
    u->SetActive(true);
    Manager::OnStartSceneBuilt();
  }

  static Manager* M() { return Manager::Current(); }
  static LoadingCanvas* Loading() { return M() ? M()->loadingCanvas.Get() : nullptr; }
  static float Bar() { return Loading() && Loading()->progress.Get() ? Loading()->progress->fillAmount() : -1.0f; }
  static bool ScreenUp() { return Loading() && Loading()->gameObject()->activeInHierarchy(); }
  static void Hook() {
    if (GameAds* ads = GameAds::Instance.Get()) ads->OnCompleteFirstAd();
  }
  // Runs frames until the game clock has reached `seconds` since the scene was loaded.
  void RunTo(float seconds) {
    while (eng::Time::time() + 1e-4f < seconds) Frames(1);
  }
  bool SaveFilesExist() const {
    return eng::File::Exists(RuntimeStorageData::_dataPlayer()) && eng::File::Exists(RuntimeStorageData::_dataSound());
  }

  std::filesystem::path folder_;
  ShellGates gates_;
  int playLoads_ = 0;
};
