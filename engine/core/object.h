// Scene objects, their transforms and their components: the tree every game system hangs off.
//
// Lifecycle contract (all synchronous, main thread):
//   - Awake runs once, when the component is first on an object active in the hierarchy; OnEnable
//     follows it at once, component by component, in list order.
//   - Start runs once per component life, before its first step or update (not on re-enable).
//   - SetActive(false) runs OnDisable over the subtree (pre-order) before it returns and ends the
//     routines hosted there (their activation epoch moves on).
//   - Destroy is deferred to the end of the frame; DestroyImmediate disables, runs OnDestroy
//     (children first) and frees at once. Refs to freed things read empty.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/ref.h"
#include "engine/math/math.h"

namespace eng {

class Object;
class Component;
class Collider2D;
struct Collision2D;

enum class Space { Self, World };

// Moves on whenever something an interface layout reads may have changed: an interface object
// (one with a RectTransform) moved, turned, scaled, switched on or off, re-parented or re-ordered,
// a component added to, removed from or switched on one, or an interface setting changed. The
// interface skips a layout pass while it stands still.
namespace interface_epoch {
namespace detail {
inline uint64_t g_epoch = 1;
}  // namespace detail
inline uint64_t Current() { return detail::g_epoch; }
inline void Bump() { ++detail::g_epoch; }
}  // namespace interface_epoch

// Position, rotation and scale of an object relative to its parent, with the cached world matrix.
// Owned by its object. Writing any local value marks the subtree's world matrices dirty and gives
// them a new version, which the physics layer reads to know a body was moved by hand.
class Transform {
 public:
  explicit Transform(Object* owner) : owner_(owner) {}
  Object* gameObject() const { return owner_; }

  Vector3 localPosition() const { return localPosition_; }
  Quaternion localRotation() const { return localRotation_; }
  Vector3 localScale() const { return localScale_; }
  Vector3 localEulerAngles() const { return localRotation_.eulerAngles(); }
  void SetLocalPosition(Vector3 p);
  void SetLocalRotation(Quaternion q);
  void SetLocalScale(Vector3 s);
  void SetLocalEulerAngles(Vector3 e) { SetLocalRotation(Quaternion::Euler(e)); }
  void SetLocalPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 position() const { return localToWorldMatrix().GetPosition(); }
  Quaternion rotation() const;
  Vector3 eulerAngles() const { return rotation().eulerAngles(); }
  Vector3 lossyScale() const;
  void SetPosition(Vector3 p);
  void SetRotation(Quaternion q);
  void SetEulerAngles(Vector3 e) { SetRotation(Quaternion::Euler(e)); }
  void SetPositionAndRotation(Vector3 p, Quaternion q);

  Vector3 right() const { return rotation() * Vector3::right(); }
  Vector3 up() const { return rotation() * Vector3::up(); }
  Vector3 forward() const { return rotation() * Vector3::forward(); }
  // Turns the object so its right (or up) points along v (2D: about the view axis only when v is in
  // the xy plane).
  void SetRight(Vector3 v) { SetRotation(Quaternion::FromToRotation(Vector3::right(), v)); }
  void SetUp(Vector3 v) { SetRotation(Quaternion::FromToRotation(Vector3::up(), v)); }

  const Matrix4x4& localToWorldMatrix() const;
  Matrix4x4 worldToLocalMatrix() const;
  Vector3 TransformPoint(Vector3 p) const { return localToWorldMatrix().MultiplyPoint(p); }
  Vector3 TransformVector(Vector3 v) const { return localToWorldMatrix().MultiplyVector(v); }
  Vector3 TransformDirection(Vector3 d) const { return rotation() * d; }
  // Inverses use the xy block when the full matrix is singular, so an effect scaled (s, s, 0) still
  // maps points; a singular xy block gives zero and logs once.
  Vector3 InverseTransformPoint(Vector3 p) const;
  Vector3 InverseTransformVector(Vector3 v) const;
  Vector3 InverseTransformDirection(Vector3 d) const { return Quaternion::Inverse(rotation()) * d; }

  void Translate(Vector3 v, Space space = Space::Self);
  void Rotate(Vector3 eulerDeg, Space space = Space::Self);
  void RotateAround(Vector3 point, Vector3 axis, float deg);

  Transform* parent() const { return parent_; }
  // keepWorld false keeps the local values. A new child goes last; the same parent keeps the index.
  void SetParent(Transform* p, bool keepWorld = true);
  Transform* root();
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const;
  const std::vector<Transform*>& children() const { return children_; }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling() { SetSiblingIndex(1 << 30); }
  void SetAsFirstSibling() { SetSiblingIndex(0); }
  bool IsChildOf(const Transform* p) const;
  // Direct child by exact name, or a path "a/b/c" of direct children.
  Transform* Find(std::string_view path) const;
  // Descendant at any depth with this name, pre-order (self excluded).
  Transform* FindDeep(std::string_view name) const;

  // Changes whenever this world matrix may have changed since it was last read.
  uint64_t version() const { return version_; }
  // Marks the subtree's matrices stale (engine use; setters call it).
  void MarkDirty();

 private:
  friend class Object;
  Object* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vector3 localPosition_;
  Quaternion localRotation_;
  Vector3 localScale_ = Vector3::one();
  mutable Matrix4x4 world_;
  mutable bool dirty_ = true;
  uint64_t version_ = 1;
};

// Per-frame calls a component takes part in. A component asks for a call by declaring its hook
// (FixedUpdate, Update, LateUpdate) in its own class or a base below Component; one that declares
// none is never visited per frame. A constructor may set the flags itself, which then stand.
enum TickFlags : uint8_t {
  kTickNone = 0,
  kTickFixed = 1,
  kTickUpdate = 2,
  kTickLate = 4,
  kTickAll = 7,
};
namespace tick_detail {
inline constexpr uint8_t kUnset = 0x80;  // no constructor chose: AddComponent reads the hooks
}  // namespace tick_detail

// Base of all behaviour attached to an object. Owned by its object; hold others by Ref.
class Component : public Instance {
 public:
  Component() = default;
  ~Component() override = default;

  Object* gameObject() const { return owner_; }
  Transform* transform() const;
  bool enabled() const { return enabled_; }
  // Clearing it runs OnDisable and stops per-frame calls; routines go on.
  void set_enabled(bool on);
  bool isActiveAndEnabled() const;
  bool IsDestroying() const { return destroying_; }
  // The class name for logs and dumps.
  virtual std::string TypeName() const;

  // Shortcuts to the owner.
  const std::string& name() const;
  bool CompareTag(std::string_view tag) const;
  template <class T> T* GetComponent() const;
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> T* GetComponentInParent() const;

  // Hooks.
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnApplicationPause(bool paused) {}
  virtual void OnApplicationQuit() {}
  virtual void OnCollisionEnter2D(const Collision2D& c) {}
  virtual void OnCollisionStay2D(const Collision2D& c) {}
  virtual void OnCollisionExit2D(const Collision2D& c) {}
  virtual void OnTriggerEnter2D(Collider2D* other) {}
  virtual void OnTriggerStay2D(Collider2D* other) {}
  virtual void OnTriggerExit2D(Collider2D* other) {}
  // True for the component that makes its object part of an interface (its layout rect).
  virtual bool MarksInterfaceObject() const { return false; }

  uint8_t tickFlags() const { return tick_; }
  bool awoken() const { return awoken_; }
  bool started() const { return started_; }

 protected:
  // Call from a constructor to choose the per-frame calls instead of the declared hooks.
  void SetTickFlags(uint8_t f) { tick_ = f; }

 private:
  friend class Object;
  friend class World;
  void ObjectActivated();
  void ObjectDeactivated();
  void EnableInternal();
  void DisableInternal();
  void RunStart();

  Object* owner_ = nullptr;
  bool enabled_ = true;
  bool awoken_ = false;
  bool registered_ = false;  // in the per-frame lists (enabled on an active object)
  bool started_ = false;
  bool startQueued_ = false;
  bool destroying_ = false;
  uint8_t tick_ = tick_detail::kUnset;
  int tickIndex_[3] = {-1, -1, -1};
};

// A node of the scene tree: name, tag, layer, active flag, transform and ordered components.
class Object final : public Instance {
 public:
  // Makes an empty active object (under parent, or at the scene root); hooks run at once.
  static Object* Create(std::string name = "GameObject", Object* parent = nullptr);
  ~Object() override;

  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  bool CompareTag(std::string_view t) const { return tag_ == t; }
  int layer() const { return layer_; }
  // Layers are 0-31; anything else is refused with a log.
  void set_layer(int l);
  // Sets the layer of the whole subtree.
  void SetLayerRecursively(int l);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool on);
  // Moves on each time the object leaves the active hierarchy; routines hosted here compare it.
  uint32_t activationEpoch() const { return activationEpoch_; }
  // Number of pool lives (bumped by the pools at every pop); delayed work compares it.
  uint32_t life() const { return life_; }
  void BumpLife() { ++life_; }
  bool IsDestroying() const { return destroying_; }
  bool keepAcrossLoads() const { return keepAcrossLoads_; }
  // Part of an interface: it has (or had) a layout rect, so its changes move the interface epoch.
  bool isInterfaceObject() const { return interface_; }

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  Object* parent() const;
  Object* root();

  template <class T, class... A> T* AddComponent(A&&... args);
  template <class T> T* GetComponent() const;
  template <class T> std::vector<T*> GetComponents() const;
  // Self first, then descendants pre-order; inactive children skipped unless asked.
  template <class T> T* GetComponentInChildren(bool includeInactive = false) const;
  template <class T> std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
  // Self, then ancestors (active state ignored).
  template <class T> T* GetComponentInParent() const;
  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

  // Child lookups on the transform tree, returning objects.
  Object* FindChild(std::string_view path) const;
  Object* FindDeep(std::string_view name) const;

  // Deferred to the end of the frame; the object stays alive and active until then.
  static void Destroy(Object* o);
  static void Destroy(Component* c);
  static void DestroyImmediate(Object* o);
  static void DestroyImmediate(Component* c);
  // Marks the object's root to survive scene loads (from a child: the root, with a warning).
  static void KeepAcrossLoads(Object* o);

 private:
  friend class Transform;
  friend class Component;
  friend class World;
  explicit Object(std::string name);
  void PropagateActive(bool active);
  void AttachComponent(Component* c);

  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool destroying_ = false;
  bool keepAcrossLoads_ = false;
  bool freeing_ = false;
  bool interface_ = false;
  uint32_t activationEpoch_ = 0;
  uint32_t life_ = 0;
  Transform transform_{this};
  std::vector<std::unique_ptr<Component>> components_;
};

// ---- templates ----

namespace tick_detail {
// The per-frame hooks T declares: &T::Update names Component's own hook until some class between
// Component and T declares one. Hooks are declared public: a protected or private one stops the
// build here rather than silently never running.
template <class T>
constexpr uint8_t DeclaredHooks() {
  uint8_t f = kTickNone;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) f |= kTickFixed;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) f |= kTickUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) f |= kTickLate;
  return f;
}
}  // namespace tick_detail

template <class T, class... A>
T* Object::AddComponent(A&&... args) {
  static_assert(std::is_base_of_v<Component, T>, "AddComponent needs a Component");
  auto* c = new T(std::forward<A>(args)...);
  if (c->tick_ == tick_detail::kUnset) c->tick_ = tick_detail::DeclaredHooks<T>();
  AttachComponent(c);
  return c;
}

template <class T>
T* Object::GetComponent() const {
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponents() const {
  std::vector<T*> out;
  for (const auto& c : components_)
    if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
  return out;
}

template <class T>
T* Object::GetComponentInChildren(bool includeInactive) const {
  if (!includeInactive && !activeInHierarchy_) return nullptr;
  if (auto* t = GetComponent<T>()) return t;
  for (Transform* ch : transform_.children_)
    if (auto* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
  return nullptr;
}

template <class T>
std::vector<T*> Object::GetComponentsInChildren(bool includeInactive) const {
  std::vector<T*> out;
  std::function<void(const Object*)> walk = [&](const Object* o) {
    if (!includeInactive && !o->activeInHierarchy_) return;
    for (const auto& c : o->components_)
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    for (Transform* ch : o->transform_.children_) walk(ch->gameObject());
  };
  walk(this);
  return out;
}

template <class T>
T* Object::GetComponentInParent() const {
  for (const Transform* t = &transform_; t; t = t->parent())
    if (auto* c = t->gameObject()->GetComponent<T>()) return c;
  return nullptr;
}

template <class T>
T* Component::GetComponent() const { return owner_ ? owner_->GetComponent<T>() : nullptr; }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return owner_ ? owner_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent() const { return owner_ ? owner_->GetComponentInParent<T>() : nullptr; }

}  // namespace eng
