// Object names are how the pools and the clean-up code tell a pooled item: a name is parsed back
// to its pool. So no part inside a pooled item may bear a pool's name, or it would be counted,
// cleared or pushed as an item of that pool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/framework/pool_manager.h"
#include "game/framework/pool_name.h"
#include "tests/items/item_scene_fixture.h"

namespace {

class PoolChildNames : public ItemSceneTest {};

void NamesInside(eng::Object* o, std::vector<std::string>& out) {
  for (eng::Transform* t : o->transform()->children()) {
    eng::Object* c = t->gameObject();
    if (ParsePoolName(c->name())) out.push_back(c->name());
    NamesInside(c, out);
  }
}

TEST_F(PoolChildNames, NoPartOfAPooledItemBearsAPoolsName) {
  PoolManager* pools = PoolManager::Get();
  ASSERT_NE(pools, nullptr);
  int popped = 0;
  for (int i = 0; i < kPoolNameCount; ++i) {
    const auto id = static_cast<PoolName>(i);
    eng::Object* o = pools->PopPool(id, {0.0f, 40.0f, 0.0f}, eng::Quaternion::identity());
    if (!o) continue;
    ++popped;
    std::vector<std::string> clashes;
    NamesInside(o, clashes);
    for (const std::string& n : clashes) ADD_FAILURE() << PoolNameText(id) << " holds a part named " << n;
    pools->PushPool(o);
  }
  EXPECT_GT(popped, 100) << "the play scene's pools were not reached";
}

}  // namespace
