// Checked references. Every object and component registers in a slot table; a Ref holds the slot and
// the generation it saw, so a reference to something destroyed reads as empty instead of dangling.
// Main thread only.
#pragma once

#include <cstdint>
#include <type_traits>
#include <vector>

namespace eng {

class Instance;

namespace detail {
struct InstanceSlot {
  Instance* ptr = nullptr;
  uint32_t generation = 1;
};
std::vector<InstanceSlot>& InstanceSlots();
}  // namespace detail

// Base of everything a Ref can point at. Registers itself on construction and unregisters on
// destruction, bumping the slot's generation so old Refs go empty.
class Instance {
 public:
  Instance();
  Instance(const Instance&) = delete;
  Instance& operator=(const Instance&) = delete;
  virtual ~Instance();

  // Stable id for the whole life of the instance (never reused).
  int GetInstanceID() const { return id_; }
  uint32_t slot() const { return slot_; }
  uint32_t generation() const { return generation_; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
  int id_ = 0;
};

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}  // NOLINT
  Ref(const T* p) {       // NOLINT: implicit, like a pointer
    if (p) {
      const Instance* i = static_cast<const Instance*>(p);
      slot_ = i->slot();
      generation_ = i->generation();
    }
  }
  template <class U, class = std::enable_if_t<std::is_base_of_v<T, U>>>
  Ref(const Ref<U>& o) : Ref(static_cast<const T*>(o.Get())) {}  // NOLINT

  // The target, or nullptr once it has been destroyed.
  T* Get() const {
    if (generation_ == 0) return nullptr;
    auto& slots = detail::InstanceSlots();
    if (slot_ >= slots.size()) return nullptr;
    const auto& s = slots[slot_];
    if (s.generation != generation_ || !s.ptr) return nullptr;
    return static_cast<T*>(s.ptr);
  }
  T* operator->() const { return Get(); }
  explicit operator bool() const { return Get() != nullptr; }
  bool IsAlive() const { return Get() != nullptr; }
  // Same target (both empty counts as equal).
  bool operator==(const Ref& o) const { return Get() == o.Get(); }
  bool operator==(const T* p) const { return Get() == p; }
  void Reset() { slot_ = 0; generation_ = 0; }

 private:
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

}  // namespace eng
