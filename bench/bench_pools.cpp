// Pools and save files: 10,000 pooled pops and pushes through both pools, and a save and read of
// both records, for comparison between builds.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/core/routine.h"
#include "engine/core/settings.h"
#include "engine/core/tween.h"
#include "engine/core/world.h"
#include "game/framework/pool_by_id.h"
#include "game/framework/pool_manager.h"
#include "game/framework/runtime_storage_data.h"
#include "game/game.h"
#include "game/sandbox/game_event.h"

namespace {

// Pops, and matching pushes, in one timed pass of either pool benchmark.
constexpr int kObjects = 10000;

// The closing frame runs on the freshly reset state, which keeps that first frame out of the timed
// loops.
void ResetEngine() {
  eng::Engine::Get().ResetForTests();
  eng::Routines::ResetForTests();
  eng::Tweens::ResetForTests();
  game::ResetForTests();
  eng::Engine::Get().RunFrame(1.0f / 60.0f);
}

// The least a pooled object can carry here: one component with its ticking turned off, so the
// figures reflect the pools and not component updates.
class Payload : public eng::Component {
 public:
  Payload() { SetTickFlags(eng::kTickNone); }
};

// Takes all 10,000 objects out before returning any, so the whole set is live at once in each
// pass. The templates are locals handed over by address, so the closing ResetEngine runs while
// they still exist.
void BM_PoolManagerPopPush(benchmark::State& state) {
  ResetEngine();
  ObjectTemplate item("Item", [](eng::Object* o) { o->AddComponent<Payload>(); });
  ObjectTemplate effect("Effect", [](eng::Object* o) { o->AddComponent<Payload>(); });
  std::vector<PoolNameAndNamePrefab> effects{{PoolName::BulletExplosionRed, &effect, kObjects}};
  std::vector<PoolNameAndNamePrefab> others{{PoolName::AK47, &item, kObjects}};
  PoolManager* pool = eng::Object::Create("Pools")->AddComponent<PoolManager>(effects, others);
  int created = 0;
  // The handler holds a reference to a local, so it must not fire once this function has returned.
  GameEvent::OnCreateObject.Add(nullptr, "count", [&](eng::Object*) { ++created; });
  std::vector<eng::Object*> live(kObjects);
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) {
      // Odd indexes use one pool and even ones the other, 5,000 each, so consecutive pops never
      // hit the same pool.
      PoolName n = (i & 1) ? PoolName::AK47 : PoolName::BulletExplosionRed;
      live[static_cast<size_t>(i)] = pool->PopPool(n, {static_cast<float>(i), 0, 0}, eng::Quaternion::identity());
    }
    for (int i = 0; i < kObjects; ++i) pool->PushPool(live[static_cast<size_t>(i)]);
  }
  benchmark::DoNotOptimize(created);
  // A pop and a push count as separate items, hence the doubling.
  state.SetItemsProcessed(state.iterations() * kObjects * 2);
  ResetEngine();
}
BENCHMARK(BM_PoolManagerPopPush)->Unit(benchmark::kMillisecond);

void BM_PoolByIDGetPush(benchmark::State& state) {
  ResetEngine();
  ObjectTemplate bullet("Bullet", [](eng::Object* o) { o->AddComponent<Payload>(); });
  PoolByID* pool = eng::Object::Create("PoolByID")->AddComponent<PoolByID>();
  // A rapid-fire gun: a few dozen bullets in flight, each freed soon after it was taken.
  constexpr int kInFlight = 64;
  std::vector<eng::Object*> flying(kInFlight, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < kObjects; ++i) {
      // The slots form a ring: at i = 64 slot 0 comes round again, and the bullet taken at i = 0
      // goes back just before its replacement is taken.
      size_t slot = static_cast<size_t>(i % kInFlight);
      // Slots are null only during the first 64 gets. Later passes begin with the bullets the
      // previous pass left in flight.
      if (flying[slot]) pool->PushToPool(flying[slot]);
      flying[slot] = pool->GetPrefab(&bullet, {0, 0, 0}, eng::Quaternion::identity());
    }
  }
  state.SetItemsProcessed(state.iterations() * kObjects * 2);
  ResetEngine();
}
BENCHMARK(BM_PoolByIDGetPush)->Unit(benchmark::kMillisecond);

void BM_SaveAndReadBothRecords(benchmark::State& state) {
  namespace fs = std::filesystem;
  // The process id keeps benchmark processes running at the same time out of each other's folder.
  fs::path folder = fs::temp_directory_path() / ("ragyard-bench-saves-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  // The folder is redirected before the settings and records are reset and created, so the saves
  // below land in the temporary folder.
  eng::DataFolders::SetForTests(folder.string());
  eng::Settings::ResetForTests();
  RuntimeStorageData::ResetForTests();
  eng::Log::SetStderr(false);  // every save and read logs a line
  RuntimeStorageData::CreateData();
  RuntimeStorageData::Player->Gold = 123456;
  // Gives both lists eight entries, so the save has variable-length data to write as well as
  // single values. The item names are the enum values 125 to 132.
  for (int i = 0; i < 8; ++i) {
    RuntimeStorageData::Player->TitanSkills.push_back("Skill" + std::to_string(i));
    RuntimeStorageData::Player->ItemLevels.emplace_back(static_cast<PoolName>(125 + i), 3);
  }
  for (auto _ : state) {
    RuntimeStorageData::SaveAllData();
    // Reads back what the line above just wrote, so every iteration covers a full round trip.
    RuntimeStorageData::ReadData();
    benchmark::DoNotOptimize(RuntimeStorageData::Player->Gold);
  }
  RuntimeStorageData::ResetForTests();
  eng::Log::SetStderr(true);
  fs::remove_all(folder);
}
BENCHMARK(BM_SaveAndReadBothRecords)->Unit(benchmark::kMicrosecond);

}  // namespace
