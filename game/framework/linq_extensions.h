// LinqExtensions: the loop and pick helpers used in place of hand-written loops. Stateless and
// generic; main thread only (the picks draw from the game's one generator, eng::Random).
//
// An absent action (an empty std::function or a null function pointer) means nothing is called;
// the loop still runs. Picking from an empty sequence gives the element type's default and logs,
// instead of failing like an index past the end would.
#pragma once

#include <cstddef>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <optional>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/random.h"

namespace linq_detail {

template <class F> struct IsStdFunction : std::false_type {};
template <class R, class... A> struct IsStdFunction<std::function<R(A...)>> : std::true_type {};

// True when the callable is an empty std::function or a null pointer.
template <class F>
bool IsAbsent(const F& f) {
  using D = std::decay_t<F>;
  if constexpr (std::is_same_v<D, std::nullptr_t>) {
    return true;
  } else if constexpr (IsStdFunction<D>::value || std::is_pointer_v<D>) {
    return !f;
  } else {
    return false;
  }
}

template <class Seq>
auto CopyToVector(const Seq& seq) {
  using T = std::decay_t<decltype(*std::begin(seq))>;
  return std::vector<T>(std::begin(seq), std::end(seq));
}

}  // namespace linq_detail

// The lazy result of LinqExtensions::GetRandom(sequence, count): each enumeration copies the
// source afresh and draws `count` distinct elements (distinct by position) in random order.
// With fewer than `count` elements an enumeration logs an error and yields nothing.
template <class T>
class RandomPicks {
 public:
  RandomPicks(std::shared_ptr<const std::vector<T>> source, int count)
      : source_(std::move(source)), count_(count) {}

  class iterator {
   public:
    using iterator_category = std::input_iterator_tag;
    using value_type = T;
    using difference_type = std::ptrdiff_t;
    using pointer = const T*;
    using reference = const T&;

    iterator() = default;
    iterator(std::vector<T> pool, int remaining) : pool_(std::move(pool)), remaining_(remaining) { Draw(); }
    const T& operator*() const { return pool_[static_cast<size_t>(index_)]; }
    const T* operator->() const { return &**this; }
    iterator& operator++() {
      // The element handed out last leaves the copy when the next one is asked for.
      pool_.erase(pool_.begin() + index_);
      --remaining_;
      Draw();
      return *this;
    }
    void operator++(int) { ++*this; }
    bool operator==(const iterator& o) const { return remaining_ <= 0 && o.remaining_ <= 0; }

   private:
    void Draw() {
      if (remaining_ > 0) index_ = eng::Random::Range(0, static_cast<int>(pool_.size()));
    }
    std::vector<T> pool_;
    int remaining_ = 0;
    int index_ = 0;
  };

  iterator begin() const {
    if (!source_ || count_ <= 0) return iterator();
    if (static_cast<int>(source_->size()) < count_) {
      eng::Log::Error("GetRandom: the sequence holds fewer elements than the " + std::to_string(count_) +
                      " asked for");
      return iterator();
    }
    return iterator(*source_, count_);
  }
  iterator end() const { return iterator(); }

  // Enumerates once into a list.
  std::vector<T> ToList() const {
    std::vector<T> out;
    for (const T& v : *this) out.push_back(v);
    return out;
  }

 private:
  std::shared_ptr<const std::vector<T>> source_;
  int count_ = 0;
};

class LinqExtensions {
 public:
  // ---- iteration over arrays and lists

  // Fixed arrays: index 0 to length - 1; action(element) or action(element, index).
  template <class T, size_t N, class F>
  static void SimpleForEach(T (&array)[N], F&& action) {
    if (linq_detail::IsAbsent(action)) return;
    for (size_t i = 0; i < N; ++i) Call(action, array[i], static_cast<int>(i));
  }

  // Lists: an index loop from 0 with the count read again before each step, so elements the action
  // appends are visited too. The action gets a copy, which stays valid when the list grows.
  template <class T, class A, class F>
  static void SimpleForEach(std::vector<T, A>& list, F&& action) {
    if (linq_detail::IsAbsent(action)) return;
    for (size_t i = 0; i < list.size(); ++i) {
      T item = list[i];
      Call(action, item, static_cast<int>(i));
    }
  }

  // Any sequence in enumeration order; action(element) or action(element, running index).
  template <class Seq, class F>
  static void ForEach(Seq&& sequence, F&& action) {
    if (linq_detail::IsAbsent(action)) return;
    int i = 0;
    for (auto&& item : sequence) Call(action, item, i++);
  }

  // From the last element to the first.
  template <class T, class A, class F>
  static void ForEachReverse(std::vector<T, A>& list, F&& action) {
    if (linq_detail::IsAbsent(action)) return;
    for (size_t i = list.size(); i-- > 0;) {
      if (i >= list.size()) continue;  // the action shrank the list past this index
      T item = list[i];
      action(item);
    }
  }
  template <class T, size_t N, class F>
  static void ForEachReverse(T (&array)[N], F&& action) {
    if (linq_detail::IsAbsent(action)) return;
    for (size_t i = N; i-- > 0;) action(array[i]);
  }

  // ---- children of a scene object

  // Direct children from index 0 up, the count read again before each step: action(child), or
  // action(index, child).
  template <class F>
  static void ForChild(eng::Transform* transform, F&& action) {
    if (!transform || linq_detail::IsAbsent(action)) return;
    for (int i = 0; i < transform->childCount(); ++i) {
      eng::Transform* child = transform->GetChild(i);
      if constexpr (std::is_invocable_v<F&, int, eng::Transform*>)
        action(i, child);
      else
        action(child);
    }
  }
  template <class F>
  static void ForChild(eng::Object* object, F&& action) {
    if (!object) return;
    ForChild(object->transform(), std::forward<F>(action));
  }

  // From the last child to the first; suits loops that detach or destroy children.
  template <class F>
  static void ForChildReverse(eng::Transform* transform, F&& action) {
    if (!transform || linq_detail::IsAbsent(action)) return;
    for (int i = transform->childCount() - 1; i >= 0; --i) {
      if (i >= transform->childCount()) {  // the action removed several children
        i = transform->childCount();
        continue;
      }
      action(transform->GetChild(i));
    }
  }

  // ---- picking

  // A uniform pick; an empty sequence gives the default (logged). `index` receives the drawn
  // index (-1 when empty).
  template <class Seq>
  static auto GetRandom(const Seq& sequence, int* index = nullptr) {
    auto list = linq_detail::CopyToVector(sequence);
    using T = typename decltype(list)::value_type;
    if (list.empty()) {
      eng::Log::Error("GetRandom: the sequence is empty");
      if (index) *index = -1;
      return T{};
    }
    int i = eng::Random::Range(0, static_cast<int>(list.size()));
    if (index) *index = i;
    return list[static_cast<size_t>(i)];
  }

  template <class Seq>
  static auto GetRandomOrDefault(const Seq& sequence) {
    using T = std::decay_t<decltype(*std::begin(sequence))>;
    if (std::begin(sequence) == std::end(sequence)) return T{};
    return GetRandom(sequence);
  }

  // Element i weighs factor^i; r is drawn from [0, total] and the first i where the running
  // remainder reaches 0 wins; rounding that leaves nothing chosen falls back to a uniform pick.
  template <class Seq>
  static auto GetRandomWithReduceFactor(const Seq& sequence, float factor) {
    auto list = linq_detail::CopyToVector(sequence);
    using T = typename decltype(list)::value_type;
    if (list.empty()) {
      eng::Log::Error("GetRandomWithReduceFactor: the sequence is empty");
      return T{};
    }
    std::vector<float> weights(list.size());
    float sum = 0.0f;
    for (size_t i = 0; i < list.size(); ++i) {
      weights[i] = i == 0 ? 1.0f : weights[i - 1] * factor;
      sum += weights[i];
    }
    float r = eng::Random::Range(0.0f, sum);
    for (size_t i = 0; i < list.size(); ++i) {
      r -= weights[i];
      if (r <= 0.0f) return list[i];
    }
    return GetRandom(list);
  }

  // `count` distinct picks, drawn lazily at each enumeration (see RandomPicks).
  template <class Seq>
  static auto GetRandom(const Seq& sequence, int count) {
    auto list = linq_detail::CopyToVector(sequence);
    using T = typename decltype(list)::value_type;
    return RandomPicks<T>(std::make_shared<const std::vector<T>>(std::move(list)), count);
  }

  // The first transform whose object's active-in-hierarchy state equals `isActive`; its own
  // active flag is set to the opposite and it is returned. Absent entries are skipped.
  static eng::Transform* FindOnce(const std::vector<eng::Transform*>& list, bool isActive) {
    for (eng::Transform* t : list) {
      if (!t) continue;
      eng::Object* o = t->gameObject();
      if (!o || o->activeInHierarchy() != isActive) continue;
      o->SetActive(!isActive);
      return t;
    }
    return nullptr;
  }

  // ---- lists and maps

  // The element at `index`, removed from the list; outside [0, count) the default, list unchanged.
  template <class T, class A>
  static T GetAndRemove(std::vector<T, A>& list, int index) {
    if (index < 0 || static_cast<size_t>(index) >= list.size()) return T{};
    T item = std::move(list[static_cast<size_t>(index)]);
    list.erase(list.begin() + index);
    return item;
  }
  // The item at its first index, removed; no match gives the default. (For a list of ints an int
  // argument is an index: use the index form.)
  template <class T, class A>
  static T GetAndRemove(std::vector<T, A>& list, const std::type_identity_t<T>& item) {
    for (size_t i = 0; i < list.size(); ++i)
      if (list[i] == item) return GetAndRemove(list, static_cast<int>(i));
    return T{};
  }

  template <class M, class K, class V>
  static void AddOrUpdate(M& map, const K& key, V&& value) {
    map[key] = std::forward<V>(value);
  }

  template <class M, class K>
  static typename M::mapped_type GetOrDefault(const M& map, const K& key) {
    auto it = map.find(key);
    return it == map.end() ? typename M::mapped_type{} : it->second;
  }

 private:
  template <class F, class E>
  static void Call(F& action, E& element, int index) {
    if constexpr (std::is_invocable_v<F&, E&, int>)
      action(element, index);
    else
      action(element);
  }
};
