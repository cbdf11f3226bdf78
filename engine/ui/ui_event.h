// Interface events (button clicks, value changes). Two listener lists: the persistent one, bound
// when a screen is built (the scene's wiring), and the runtime one that game code adds to and
// clears; RemoveAllListeners empties only the runtime list, so the screen's own wiring survives.
#pragma once

#include <exception>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/log.h"

namespace eng {

template <class... Args>
class UiEvent {
 public:
  using Fn = std::function<void(Args...)>;

  // Runtime listener; the id removes it again.
  int AddListener(Fn fn) { return Add(runtime_, std::move(fn)); }
  void RemoveListener(int id) { Remove(runtime_, id); }
  // Clears the runtime list only.
  void RemoveAllListeners() { runtime_.clear(); }

  // Persistent listener (what the screen was built with).
  int AddPersistentListener(Fn fn) { return Add(persistent_, std::move(fn)); }
  void RemovePersistentListener(int id) { Remove(persistent_, id); }

  int persistentCount() const { return static_cast<int>(persistent_.size()); }
  int runtimeCount() const { return static_cast<int>(runtime_.size()); }
  int listenerCount() const { return persistentCount() + runtimeCount(); }

  // Persistent listeners first, then runtime ones, each in the order added. Works on a copy, so a
  // listener may add or remove listeners; an exception ends only that listener's call.
  void Invoke(Args... args) const {
    auto all = persistent_;
    all.insert(all.end(), runtime_.begin(), runtime_.end());
    for (auto& e : all) {
      if (!e.fn) continue;
      try {
        e.fn(args...);
      } catch (const std::exception& ex) {
        Log::Exception(std::string("UI event listener: ") + ex.what());
      } catch (...) {
        Log::Exception("UI event listener: unknown exception");
      }
    }
  }

 private:
  struct Entry {
    int id;
    Fn fn;
  };
  int Add(std::vector<Entry>& list, Fn fn) {
    int id = ++nextId_;
    list.push_back({id, std::move(fn)});
    return id;
  }
  static void Remove(std::vector<Entry>& list, int id) {
    for (auto it = list.begin(); it != list.end(); ++it)
      if (it->id == id) {
        list.erase(it);
        return;
      }
  }
  std::vector<Entry> persistent_;
  std::vector<Entry> runtime_;
  int nextId_ = 0;
};

}  // namespace eng
