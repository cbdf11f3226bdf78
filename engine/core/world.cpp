/*
 * Keeps the list of root objects, drives component hooks through three tick lists, and carries out
 * queued destroys and scene changes. Components register into the lists and are started from a
 * queue; a tick pass skips those not yet started. Hooks may add, disable or destroy things while a
 * loop runs, so loops here work on weak references, on indices, or on lists whose removed entries
 * are nulled and squeezed out later. Destroys and scene loads asked for during the frame wait
 * until EndOfFrame, which finishes the destroys before it loads.
 */
#include "engine/core/world.h"

#include <algorithm>

#include "engine/core/log.h"

namespace eng {

World& World::Get() {
  static World w;
  return w;
}

void World::AddRoot(Object* o) { roots_.push_back(o); }

void World::RemoveRoot(Object* o) {
  auto it = std::find(roots_.begin(), roots_.end(), o);
  if (it != roots_.end()) roots_.erase(it);
}

// Each bit of tick_ picks one list: 5 (binary 101) joins lists 0 and 2, FixedUpdate and
// LateUpdate. The stored index lets Unregister find the entry without a search, so a second call
// without Unregister between would leave the first entry untracked.
void World::Register(Component* c) {
  uint8_t f = c->tick_;
  for (int l = 0; l < 3; ++l) {
    if (!(f & (1 << l))) continue;
    c->tickIndex_[l] = static_cast<int>(ticks_[l].size());
    ticks_[l].push_back(c);
  }
}

void World::Unregister(Component* c) {
  for (int l = 0; l < 3; ++l) {
    int i = c->tickIndex_[l];
    if (i < 0) continue;
    if (i < static_cast<int>(ticks_[l].size()) && ticks_[l][static_cast<size_t>(i)] == c) {
      // The slot is nulled, not erased, so a RunTick in progress on this list neither skips nor
      // repeats a neighbour.
      ticks_[l][static_cast<size_t>(i)] = nullptr;
      needsCompact_[l] = true;
    }
    c->tickIndex_[l] = -1;
  }
}

// Closes the gaps and keeps the order: [A, null, B] becomes [A, B], and B's stored index drops
// from 2 to 1. It does nothing while the list is being iterated, as RunTick relies on fixed
// positions.
void World::Compact(int l) {
  if (!needsCompact_[l] || iterating_[l] > 0) return;
  auto& v = ticks_[l];
  size_t w = 0;
  for (size_t r = 0; r < v.size(); ++r) {
    if (!v[r]) continue;
    v[w] = v[r];
    v[w]->tickIndex_[l] = static_cast<int>(w);
    ++w;
  }
  v.resize(w);
  needsCompact_[l] = false;
}

void World::QueueStart(Component* c) {
  if (c->startQueued_) return;
  c->startQueued_ = true;
  pendingStarts_.emplace_back(c);
}

// Walks by index and rereads the size each step, since appending to pendingStarts_ can reallocate
// it. Components destroyed while queued read as null and are passed over.
void World::RunPendingStarts() {
  // Starts may enable more components; those start in this same pass.
  for (size_t i = 0; i < pendingStarts_.size(); ++i) {
    Component* c = pendingStarts_[i].Get();
    if (c) c->RunStart();
  }
  pendingStarts_.clear();
}

namespace {
// Catches per hook, so one throwing component is logged and the rest of the pass still runs.
template <class F>
void TickHook(Component* c, const char* what, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(std::string(what) + " of " + c->TypeName() + ": " + e.what());
  } catch (...) {
    Log::Exception(std::string(what) + " of " + c->TypeName() + ": unknown exception");
  }
}
}  // namespace

void World::RunTick(int l, void (Component::*hook)()) {
  static const char* kNames[] = {"FixedUpdate", "Update", "LateUpdate"};
  // A counter rather than a flag, so a nested pass on the same list cannot compact it under the
  // outer one.
  ++iterating_[l];
  // Components enabled during the pass join at the next one.
  size_t n = ticks_[l].size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = ticks_[l][i];
    if (!c || !c->started_) continue;
    TickHook(c, kNames[l], [&] { (c->*hook)(); });
  }
  --iterating_[l];
  Compact(l);
}

void World::RunFixedUpdates() { RunTick(0, &Component::FixedUpdate); }
void World::RunUpdates() { RunTick(1, &Component::Update); }
void World::RunLateUpdates() { RunTick(2, &Component::LateUpdate); }


void World::EndOfFrame() {
  // Destroys may queue more destroys (a hook destroying something else): drain until empty.
  while (!destroyObjects_.empty() || !destroyComponents_.empty()) {
    // The batch is moved out first because hooks may append to the member list during the loop.
    auto comps = std::move(destroyComponents_);
    destroyComponents_.clear();
    for (auto& r : comps)
      if (Component* c = r.Get()) Object::DestroyImmediate(c);
    auto objs = std::move(destroyObjects_);
    destroyObjects_.clear();
    for (auto& r : objs)
      if (Object* o = r.Get()) Object::DestroyImmediate(o);
  }
  if (pendingScene_ >= 0) {
    int s = pendingScene_;
    // Reset before loading, so a LoadScene call made by the builder survives until the next
    // EndOfFrame.
    pendingScene_ = -1;
    LoadSceneImmediate(s);
  }
}

void World::RegisterScene(int index, std::string name, std::function<void()> build) {
  for (auto& s : scenes_)
    if (s.index == index) {
      s.name = std::move(name);
      s.build = std::move(build);
      return;
    }
  scenes_.push_back({index, std::move(name), std::move(build)});
}

// Only records the request; the last valid one in a frame wins, and an unknown index leaves an
// earlier request in place.
void World::LoadScene(int index) {
  for (auto& s : scenes_)
    if (s.index == index) {
      pendingScene_ = index;
      return;
    }
  Log::Error("LoadScene: no scene " + std::to_string(index));
}

void World::LoadSceneByName(std::string_view name) {
  for (auto& s : scenes_)
    if (s.name == name) {
      pendingScene_ = s.index;
      return;
    }
  Log::Error("LoadScene: no scene named " + std::string(name));
}

std::string World::activeSceneName() const {
  for (auto& s : scenes_)
    if (s.index == activeScene_) return s.name;
  return {};
}

void World::LoadSceneImmediate(int index) {
  const SceneInfo* info = nullptr;
  for (auto& s : scenes_)
    if (s.index == index) info = &s;
  if (!info) {
    Log::Error("LoadScene: no scene " + std::to_string(index));
    return;
  }
  // Collected up front because destroying roots changes roots_; the weak references also cover a
  // root destroyed by another's hooks.
  std::vector<Ref<Object>> old;
  for (Object* r : roots_)
    if (!r->keepAcrossLoads()) old.emplace_back(r);
  // Every leaving root is disabled before any is destroyed, as a scene unload does.
  for (auto& r : old)
    if (Object* o = r.Get(); o && o->activeInHierarchy()) o->PropagateActive(false);
  for (auto& r : old)
    if (Object* o = r.Get()) Object::DestroyImmediate(o);
  activeScene_ = index;
  auto build = info->build;  // the builder may register scenes
  if (build) build();
}

// Takes a full snapshot, parents before children, then calls fn, so fn may change the hierarchy.
// Objects created meanwhile are not visited, and destroyed ones are skipped. Without
// includeInactive, an inactive object hides its whole subtree.
void World::ForEachObject(const std::function<void(Object*)>& fn, bool includeInactive) const {
  std::vector<Ref<Object>> all;
  std::function<void(Object*)> collect = [&](Object* o) {
    if (!includeInactive && !o->activeInHierarchy()) return;
    all.emplace_back(o);
    for (Transform* c : o->transform()->children()) collect(c->gameObject());
  };
  for (Object* r : roots_) collect(r);
  for (auto& r : all)
    if (Object* o = r.Get()) fn(o);
}

// Depth first in root order, returning the first active match or null.
Object* World::Find(std::string_view name) const {
  std::function<Object*(Object*)> walk = [&](Object* o) -> Object* {
    if (!o->activeInHierarchy()) return nullptr;
    if (o->name() == name) return o;
    for (Transform* c : o->transform()->children())
      if (Object* f = walk(c->gameObject())) return f;
    return nullptr;
  };
  for (Object* r : roots_)
    if (Object* f = walk(r)) return f;
  return nullptr;
}

void World::BroadcastApplicationPause(bool paused) {
  ForEachObject([&](Object* o) {
    // Checked again here because a hook on an earlier object may have deactivated this one since
    // the snapshot.
    if (!o->activeInHierarchy()) return;
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
      if (Component* c = r.Get(); c && c->isActiveAndEnabled())
        TickHook(c, "OnApplicationPause", [&] { c->OnApplicationPause(paused); });
  });
}

void World::BroadcastApplicationQuit() {
  ForEachObject([&](Object* o) {
    if (!o->activeInHierarchy()) return;
    std::vector<Ref<Component>> comps;
    for (auto& c : o->components()) comps.emplace_back(c.get());
    for (auto& r : comps)
      if (Component* c = r.Get(); c && c->isActiveAndEnabled())
        TickHook(c, "OnApplicationQuit", [&] { c->OnApplicationQuit(); });
  });
}

// Also destroys the roots kept across loads, but leaves scene registrations alone. The loop
// depends on DestroyImmediate taking each root out of roots_.
void World::Clear() {
  destroyObjects_.clear();
  destroyComponents_.clear();
  while (!roots_.empty()) {
    Object* r = roots_.back();
    if (r->activeInHierarchy()) r->PropagateActive(false);
    Object::DestroyImmediate(r);
  }
  pendingStarts_.clear();
  pendingScene_ = -1;
  activeScene_ = -1;
  for (int l = 0; l < 3; ++l) Compact(l);
}

}  // namespace eng
