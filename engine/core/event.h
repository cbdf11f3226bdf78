// Events. Multicast<Args...> is the main-thread event every hub and root uses: handlers carry an
// identity (receiver, operation) so they can be removed, and a raise walks an immutable snapshot.
// ThreadSafeEvent<Args...> is the cross-thread variant with token subscriptions.
//
//   Multicast<int> changed;
//   changed.Add(bind<&Hud::OnScore>(hud));          // receiver hud, operation Hud::OnScore
//   changed.Add(this, "log", [](int v) { ... });    // receiver this, operation "log"
//   changed.Add(bind<&FreeFunction>());             // no receiver
//   changed.Raise(10);
//   changed.Remove(bind<&Hud::OnScore>(hud));
#pragma once

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/ref.h"

namespace eng {

namespace detail {
// One distinct address per bound function: the operation half of a handler's identity.
template <auto F>
struct OperationTag {
  static constexpr char id = 0;
};

// The receiver half: slot and generation, so a destroyed receiver is recognised (and never
// confused with a new object at the same address).
struct ReceiverId {
  uint32_t slot = 0;
  uint32_t gen = 0;  // 0: no receiver
  static ReceiverId Of(const Instance* i) { return i ? ReceiverId{i->slot(), i->generation()} : ReceiverId{}; }
  bool alive() const {
    if (gen == 0) return true;
    auto& slots = InstanceSlots();
    return slot < slots.size() && slots[slot].generation == gen && slots[slot].ptr;
  }
  bool operator==(const ReceiverId&) const = default;
};

inline void LogHandlerError(const char* what) {
  try {
    throw;
  } catch (const std::exception& e) {
    Log::Exception(std::string(what) + ": " + e.what());
  } catch (...) {
    Log::Exception(std::string(what) + ": unknown exception");
  }
}
}  // namespace detail

// A member function bound to its receiver (or a free function), made by bind<&T::M>(obj) or
// bind<&F>(). Carries its identity; the event builds the call for its own arguments.
template <auto F, class T>
struct Binding {
  T* receiver = nullptr;
};

template <auto M, class T>
Binding<M, T> bind(T* receiver) {
  static_assert(std::is_base_of_v<Instance, T>, "bind<&T::M>(obj) needs an Instance receiver");
  return Binding<M, T>{receiver};
}
template <auto F>
Binding<F, void> bind() {
  return Binding<F, void>{};
}

// Main-thread multicast event. Add appends (a duplicate is called twice); Remove drops the last
// handler with the same identity. Raise is re-entrant and allocation-free: it walks the snapshot
// current when it began, so handlers added during it wait for the next raise, and those removed
// during it (or on disabled objects) still run; handlers whose receiver was destroyed are skipped.
// A handler's exception is logged and the raise goes on.
template <class... Args>
class Multicast {
 public:
  using Fn = std::function<void(Args...)>;

  template <auto F, class T>
  void Add(Binding<F, T> b) {
    Handler h;
    h.receiver = ReceiverOf(b.receiver);
    h.op = &detail::OperationTag<F>::id;
    if constexpr (std::is_void_v<T>) {
      h.fn = [](Args... a) { std::invoke(F, a...); };
    } else {
      if (!b.receiver) {
        Log::Warning("Multicast::Add: null receiver ignored");
        return;
      }
      T* r = b.receiver;
      h.fn = [r](Args... a) { std::invoke(F, r, a...); };
    }
    Push(std::move(h));
  }

  // A lambda, identified by its receiver (may be null) and a key of the caller's choosing.
  void Add(const Instance* receiver, std::string_view key, Fn fn) {
    if (!fn) return;
    Handler h;
    h.receiver = detail::ReceiverId::Of(receiver);
    h.key = std::string(key);
    h.fn = std::move(fn);
    Push(std::move(h));
  }

  template <auto F, class T>
  bool Remove(Binding<F, T> b) {
    return RemoveMatch(ReceiverOf(b.receiver), &detail::OperationTag<F>::id, {});
  }
  bool Remove(const Instance* receiver, std::string_view key) {
    return RemoveMatch(detail::ReceiverId::Of(receiver), nullptr, key);
  }
  // Every handler of this receiver.
  int RemoveAll(const Instance* receiver) {
    if (!list_) return 0;
    detail::ReceiverId id = detail::ReceiverId::Of(receiver);
    auto next = std::make_shared<List>();
    for (const Handler& h : *list_)
      if (!(h.receiver == id)) next->push_back(h);
    int removed = static_cast<int>(list_->size() - next->size());
    if (removed) list_ = std::move(next);
    return removed;
  }

  template <auto F, class T>
  bool Contains(Binding<F, T> b) const {
    return Find(ReceiverOf(b.receiver), &detail::OperationTag<F>::id, {}) >= 0;
  }
  bool Contains(const Instance* receiver, std::string_view key) const {
    return Find(detail::ReceiverId::Of(receiver), nullptr, key) >= 0;
  }

  void Raise(Args... args) const {
    std::shared_ptr<const List> snap = list_;  // keeps this raise's handlers alive
    if (!snap) return;
    for (const Handler& h : *snap) {
      if (!h.receiver.alive()) continue;
      try {
        h.fn(args...);
      } catch (...) {
        detail::LogHandlerError("Event handler");
      }
    }
  }
  void operator()(Args... args) const { Raise(args...); }

  void Clear() { list_.reset(); }
  // Handlers registered (destroyed receivers included until removed).
  int count() const { return list_ ? static_cast<int>(list_->size()) : 0; }
  bool empty() const { return count() == 0; }
  // Same as Clear, for static hubs.
  void ResetForTests() { Clear(); }

 private:
  struct Handler {
    detail::ReceiverId receiver;
    const void* op = nullptr;  // bound function, or null for a keyed lambda
    std::string key;
    Fn fn;
  };
  using List = std::vector<Handler>;

  template <class T>
  static detail::ReceiverId ReceiverOf(T* r) {
    if constexpr (std::is_void_v<T>)
      return {};
    else
      return detail::ReceiverId::Of(r);
  }

  void Push(Handler h) {
    auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
    next->push_back(std::move(h));
    list_ = std::move(next);
  }

  int Find(detail::ReceiverId r, const void* op, std::string_view key) const {
    if (!list_) return -1;
    for (int i = static_cast<int>(list_->size()) - 1; i >= 0; --i) {
      const Handler& h = (*list_)[static_cast<size_t>(i)];
      if (h.receiver == r && h.op == op && (op || h.key == key)) return i;
    }
    return -1;
  }

  bool RemoveMatch(detail::ReceiverId r, const void* op, std::string_view key) {
    int i = Find(r, op, key);
    if (i < 0) return false;
    auto next = std::make_shared<List>(*list_);
    next->erase(next->begin() + i);
    list_ = std::move(next);
    return true;
  }

  std::shared_ptr<const List> list_;
};

// Event that any thread may subscribe to, unsubscribe from and raise. A raise runs the handlers on
// the caller's thread over the snapshot taken when it began; exceptions are logged.
template <class... Args>
class ThreadSafeEvent {
 public:
  using Fn = std::function<void(Args...)>;
  using Token = uint64_t;  // 0 is never issued

  Token Subscribe(Fn fn) {
    if (!fn) return 0;
    std::lock_guard<std::mutex> lock(mutex_);
    Token t = ++lastToken_;
    auto next = list_ ? std::make_shared<List>(*list_) : std::make_shared<List>();
    next->push_back({t, std::move(fn)});
    list_ = std::move(next);
    return t;
  }
  bool Unsubscribe(Token t) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!list_ || t == 0) return false;
    for (size_t i = 0; i < list_->size(); ++i) {
      if ((*list_)[i].token != t) continue;
      auto next = std::make_shared<List>(*list_);
      next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
      list_ = std::move(next);
      return true;
    }
    return false;
  }
  void Clear() {
    std::lock_guard<std::mutex> lock(mutex_);
    list_.reset();
  }
  void Raise(Args... args) const {
    std::shared_ptr<const List> snap;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      snap = list_;
    }
    if (!snap) return;
    for (const Entry& e : *snap) {
      try {
        e.fn(args...);
      } catch (...) {
        detail::LogHandlerError("Event handler");
      }
    }
  }
  int count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return list_ ? static_cast<int>(list_->size()) : 0;
  }

 private:
  struct Entry {
    Token token;
    Fn fn;
  };
  using List = std::vector<Entry>;
  mutable std::mutex mutex_;
  std::shared_ptr<const List> list_;
  Token lastToken_ = 0;
};

}  // namespace eng
