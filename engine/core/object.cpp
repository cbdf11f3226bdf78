/*
 * Runs a tree of objects, each with one transform and an ordered list of components, and calls the
 * components' hooks as objects are switched, moved or freed. State changes funnel into
 * PropagateActive, which hands each component to ObjectActivated or ObjectDeactivated; these
 * settle Awake, OnEnable and OnDisable and keep World's per-frame lists in step. Transforms store
 * local values and rebuild world matrices on demand, so a write just marks the subtree. Hooks may
 * re-enter nearly all of this, so flags are set before a hook runs and state is checked again
 * after it. The slot table, free list and snapshot stacks are unlocked process-wide state.
 */
#include "engine/core/object.h"

#include <cxxabi.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <exception>
#include <typeinfo>

#include "engine/core/log.h"
#include "engine/core/world.h"

namespace eng {

// ---------------------------------------------------------------- Instance

namespace detail {
// A function-local static is built on first use, so an Instance constructed during static
// initialisation still finds the table ready.
std::vector<InstanceSlot>& InstanceSlots() {
  static std::vector<InstanceSlot> slots(1);  // slot 0 is never used, so a zero Ref is empty
  return slots;
}
namespace {
std::vector<uint32_t>& FreeSlots() {
  static std::vector<uint32_t> free;
  return free;
}
// Ids only count up, so a new instance that reuses a slot still gets its own id.
int g_nextInstanceId = 1;
}  // namespace
}  // namespace detail

// Takes the most recently freed slot, or grows the table when none is free. The first instance
// gets slot 1; if it dies, the next one gets slot 1 again but with a later generation, which tells
// the two apart.
Instance::Instance() : id_(detail::g_nextInstanceId++) {
  auto& slots = detail::InstanceSlots();
  auto& free = detail::FreeSlots();
  if (!free.empty()) {
    slot_ = free.back();
    free.pop_back();
  } else {
    slot_ = static_cast<uint32_t>(slots.size());
    slots.push_back({});
  }
  slots[slot_].ptr = this;
  generation_ = slots[slot_].generation;
}

Instance::~Instance() {
  auto& slots = detail::InstanceSlots();
  // The slot is emptied and its generation moved on before it joins the free list, so a Ref made
  // for the old instance can't match the slot's next user.
  slots[slot_].ptr = nullptr;
  // Generation 0 is reserved for empty Refs.
  if (++slots[slot_].generation == 0) slots[slot_].generation = 1;
  detail::FreeSlots().push_back(slot_);
}

namespace {
// Hooks are game code: an exception ends that call only.
template <class F>
void SafeHook(Component* c, const char* hook, F&& f) {
  // If Start of a class Door throws an exception saying "no target", the log reads "Start of Door:
  // no target" and the caller carries on with its next step.
  try {
    f();
  } catch (const std::exception& e) {
    Log::Exception(std::string(hook) + " of " + c->TypeName() + ": " + e.what());
  } catch (...) {
    Log::Exception(std::string(hook) + " of " + c->TypeName() + ": unknown exception");
  }
}
}  // namespace

// ---------------------------------------------------------------- Transform

void Transform::MarkDirty() {
  if (dirty_) return;  // a dirty node's subtree is already dirty
  // One counter serves all transforms, so two marks give two different numbers. A node that is
  // already dirty keeps its version until its matrix is read, which clears dirty_ and lets the
  // next write count again.
  static uint64_t s_version = 1;
  dirty_ = true;
  version_ = ++s_version;
  for (Transform* c : children_) c->MarkDirty();
}

namespace {
bool FiniteVec(Vector3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
// Exact: the vector types compare with a tolerance, and a run of tiny moves still adds up.
bool Differs(Vector3 a, Vector3 b) { return a.x != b.x || a.y != b.y || a.z != b.z; }
bool Differs(Quaternion a, Quaternion b) { return a.x != b.x || a.y != b.y || a.z != b.z || a.w != b.w; }
}  // namespace

void Transform::SetLocalPosition(Vector3 p) {
  if (!FiniteVec(p)) {
    // The old position stays in place. The key is shared by all transforms, so only the first
    // object refused in this process is named.
    Log::LogOnce(LogLevel::Warning, "transform-nan-pos", "Refused a non-finite position on " + owner_->name());
    return;
  }
  // Compared before the store, since afterwards there would be no difference to see. Writing the
  // same value again leaves the epoch alone, so an idle interface keeps skipping its layout.
  if (owner_->interface_ && Differs(p, localPosition_)) interface_epoch::Bump();
  localPosition_ = p;
  MarkDirty();
}

void Transform::SetLocalRotation(Quaternion q) {
  if (!std::isfinite(q.x) || !std::isfinite(q.y) || !std::isfinite(q.z) || !std::isfinite(q.w)) {
    Log::LogOnce(LogLevel::Warning, "transform-nan-rot", "Refused a non-finite rotation on " + owner_->name());
    return;
  }
  // Normalised before the comparison, so writing (0, 0, 0, 2) over a stored (0, 0, 0, 1) is no
  // change for the interface.
  Quaternion n = Quaternion::Normalize(q);
  if (owner_->interface_ && Differs(n, localRotation_)) interface_epoch::Bump();
  localRotation_ = n;
  MarkDirty();
}

// Zero is an accepted scale; worldToLocalMatrix has a separate path for the flat matrices it
// gives.
void Transform::SetLocalScale(Vector3 s) {
  if (!FiniteVec(s)) {
    Log::LogOnce(LogLevel::Warning, "transform-nan-scale", "Refused a non-finite scale on " + owner_->name());
    return;
  }
  if (owner_->interface_ && Differs(s, localScale_)) interface_epoch::Bump();
  localScale_ = s;
  MarkDirty();
}

void Transform::SetLocalPositionAndRotation(Vector3 p, Quaternion q) {
  SetLocalPosition(p);
  SetLocalRotation(q);
}

const Matrix4x4& Transform::localToWorldMatrix() const {
  if (dirty_) {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    // The parent's matrix is brought up to date first, so a clean node has no dirty ancestor.
    // MarkDirty's early return depends on this: a clean node below a dirty one would be missed and
    // keep a stale matrix.
    world_ = parent_ ? parent_->localToWorldMatrix() * local : local;
    dirty_ = false;
  }
  return world_;
}

// Multiplies the local rotations up the chain instead of reading the matrix, so scale can't
// distort the result. A child at 30 degrees about z under a parent at 60 gives 90.
Quaternion Transform::rotation() const {
  Quaternion q = localRotation_;
  for (const Transform* p = parent_; p; p = p->parent_) q = p->localRotation_ * q;
  return q;
}

// Multiplies scales axis by axis and ignores rotation: 3 under 2 gives 6. With a turned, unevenly
// scaled parent it is an approximation, as the true matrix then holds shear.
Vector3 Transform::lossyScale() const {
  Vector3 s = localScale_;
  for (const Transform* p = parent_; p; p = p->parent_) s = Vector3::Scale(p->localScale_, s);
  return s;
}

void Transform::SetPosition(Vector3 p) {
  // Under an unrotated parent at x = 10 with scale 2, a world x of 14 is stored as local x = 2.
  SetLocalPosition(parent_ ? parent_->InverseTransformPoint(p) : p);
}

void Transform::SetRotation(Quaternion q) {
  // Undoes the parent's turn first: a world angle of 120 degrees about z under a parent at 90 is
  // stored as 30.
  SetLocalRotation(parent_ ? Quaternion::Inverse(parent_->rotation()) * q : q);
}

void Transform::SetPositionAndRotation(Vector3 p, Quaternion q) {
  SetPosition(p);
  SetRotation(q);
}

Matrix4x4 Transform::worldToLocalMatrix() const {
  bool ok = false;
  Matrix4x4 inv = localToWorldMatrix().Inverse(&ok);
  if (ok) return inv;
  // Flat on z (scale (s, s, 0)): invert the xy block and keep z as given.
  const Matrix4x4& m = localToWorldMatrix();
  float det = m.Det2();
  Matrix4x4 r;
  // The determinant is roughly the product of the x and y scales, so a uniform xy scale under
  // about 1e-6 counts as singular.
  if (std::fabs(det) < 1e-12f) {
    Log::LogOnce(LogLevel::Warning, "transform-singular", "Singular transform on " + owner_->name());
    for (auto& row : r.m)
      for (float& v : row) v = 0.0f;
    return r;
  }
  float id = 1.0f / det;
  r.m[0][0] = m.m[1][1] * id;
  r.m[0][1] = -m.m[0][1] * id;
  r.m[1][0] = -m.m[1][0] * id;
  r.m[1][1] = m.m[0][0] * id;
  // Moves the world offset through the inverted block and negates it. With scale (2, 2, 0) and x
  // offset 6, det is 4, the x factor 2 / 4 = 0.5 and this term -3, so world x = 10 maps to 5 - 3 =
  // 2.
  r.m[0][3] = -(r.m[0][0] * m.m[0][3] + r.m[0][1] * m.m[1][3]);
  r.m[1][3] = -(r.m[1][0] * m.m[0][3] + r.m[1][1] * m.m[1][3]);
  r.m[2][2] = 1.0f;
  // With z scale 0, points of the object land at its own world z, so subtracting that offset
  // brings them back to local z = 0.
  r.m[2][3] = -m.m[2][3];
  return r;
}

Vector3 Transform::InverseTransformPoint(Vector3 p) const { return worldToLocalMatrix().MultiplyPoint(p); }
Vector3 Transform::InverseTransformVector(Vector3 v) const { return worldToLocalMatrix().MultiplyVector(v); }

void Transform::Translate(Vector3 v, Space space) {
  // Only the rotation is applied, not the scale: a Self move of 1 along x shifts an object scaled
  // by 3 by one world unit.
  if (space == Space::Self) v = rotation() * v;
  SetPosition(position() + v);
}

void Transform::Rotate(Vector3 e, Space space) {
  Quaternion q = Quaternion::Euler(e);
  // Multiplying on the right turns about the object's own axes, on the left about the world's.
  if (space == Space::Self)
    SetLocalRotation(localRotation_ * q);
  else
    SetRotation(q * rotation());
}

void Transform::RotateAround(Vector3 point, Vector3 axis, float deg) {
  Quaternion q = Quaternion::AngleAxis(deg, axis);
  // The offset from the point is turned, then added back: 90 degrees about z around the origin
  // takes (1, 0, 0) to (0, 1, 0). The object's own rotation turns by the same amount.
  Vector3 p = position();
  SetPosition(point + q * (p - point));
  SetRotation(q * rotation());
}

Transform* Transform::root() {
  Transform* t = this;
  while (t->parent_) t = t->parent_;
  return t;
}

Transform* Transform::GetChild(int i) const {
  if (i < 0 || i >= childCount()) {
    Log::Error("GetChild(" + std::to_string(i) + ") out of range on " + owner_->name());
    return nullptr;
  }
  return children_[static_cast<size_t>(i)];
}

// A root's place is looked up in World's root list, since it has no parent list; a root that isn't
// listed there reports 0.
int Transform::GetSiblingIndex() const {
  const auto& list = parent_ ? parent_->children_ : std::vector<Transform*>();
  if (!parent_) {
    const auto& roots = World::Get().roots();
    for (size_t i = 0; i < roots.size(); ++i)
      if (roots[i] == owner_) return static_cast<int>(i);
    return 0;
  }
  auto it = std::find(list.begin(), list.end(), this);
  return static_cast<int>(it - list.begin());
}

void Transform::SetSiblingIndex(int index) {
  if (!parent_) return;  // the root order is creation order
  auto& list = parent_->children_;
  auto it = std::find(list.begin(), list.end(), this);
  if (it == list.end()) return;
  list.erase(it);
  // Clamped after the erase, so the index counts places among the remaining siblings. With three
  // children, 1 << 30 becomes 2, the end; moving A to 1 in A, B, C gives B, A, C.
  index = std::max(0, std::min(index, static_cast<int>(list.size())));
  list.insert(list.begin() + index, this);
  if (owner_->interface_) interface_epoch::Bump();
}

// A transform counts as a child of itself, which lets SetParent refuse both self-parenting and
// longer cycles with one test.
bool Transform::IsChildOf(const Transform* p) const {
  for (const Transform* t = this; t; t = t->parent_)
    if (t == p) return true;
  return false;
}

void Transform::SetParent(Transform* p, bool keepWorld) {
  if (p == parent_) return;
  if (p && p->IsChildOf(this)) {
    Log::Error("SetParent would make a cycle on " + owner_->name());
    return;
  }
  Vector3 wp;
  Quaternion wr;
  Vector3 ws;
  // World values must be read while the old parent is still linked; after the switch they would
  // come out relative to the new one.
  if (keepWorld) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  World& world = World::Get();
  if (owner_->interface_) interface_epoch::Bump();
  if (parent_) {
    auto& list = parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
  } else {
    world.RemoveRoot(owner_);
  }
  parent_ = p;
  if (p)
    p->children_.push_back(this);
  else
    world.AddRoot(owner_);
  dirty_ = false;  // force MarkDirty to propagate
  MarkDirty();
  if (keepWorld) {
    SetPosition(wp);
    SetRotation(wr);
    if (p) {
      Vector3 ps = p->lossyScale();
      // Turns a world scale into a local one: 6 under a parent scale of 2 becomes 3. Where the
      // parent's axis is almost zero the world value is stored as it is, which avoids dividing by
      // zero.
      auto div = [](float a, float b) { return std::fabs(b) > 1e-12f ? a / b : a; };
      SetLocalScale({div(ws.x, ps.x), div(ws.y, ps.y), div(ws.z, ps.z)});
    } else {
      SetLocalScale(ws);
    }
  }
  // A move under an active or inactive parent changes the hierarchy state.
  bool parentActive = p ? p->owner_->activeInHierarchy() : true;
  bool should = owner_->activeSelf() && parentActive;
  // Done last, so hooks see the new parent and final transform. An object being freed is left out,
  // because DestroyImmediate runs its disable hooks itself.
  if (should != owner_->activeInHierarchy() && !owner_->freeing_) owner_->PropagateActive(should);
}

// Takes the first child that matches each part and doesn't go back: if two children are named "a"
// and only the second has a "b", "a/b" gives null.
Transform* Transform::Find(std::string_view path) const {
  const Transform* cur = this;
  while (!path.empty()) {
    size_t slash = path.find('/');
    std::string_view part = path.substr(0, slash);
    const Transform* next = nullptr;
    for (Transform* c : cur->children_)
      if (c->owner_->name() == part) { next = c; break; }
    if (!next) return nullptr;
    cur = next;
    if (slash == std::string_view::npos) break;
    path = path.substr(slash + 1);
  }
  // An empty path never leaves this transform and so gives null, while a trailing slash is
  // ignored: "a/" finds "a".
  return cur == this ? nullptr : const_cast<Transform*>(cur);
}

Transform* Transform::FindDeep(std::string_view name) const {
  for (Transform* c : children_) {
    if (c->owner_->name() == name) return c;
    if (Transform* t = c->FindDeep(name)) return t;
  }
  return nullptr;
}

// ---------------------------------------------------------------- Component

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }
const std::string& Component::name() const {
  // The caller gets a reference, so a component without an owner, as during its constructor, needs
  // a string that outlives the call.
  static const std::string kEmpty;
  return owner_ ? owner_->name() : kEmpty;
}
bool Component::CompareTag(std::string_view tag) const { return owner_ && owner_->CompareTag(tag); }

// Worked out from the flags rather than from registered_, so it can already be true inside Awake,
// before OnEnable has run.
bool Component::isActiveAndEnabled() const {
  return enabled_ && owner_ && owner_->activeInHierarchy();
}

std::string Component::TypeName() const {
  const char* mangled = typeid(*this).name();
  int status = 0;
  char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
  std::string name = (status == 0 && d) ? d : mangled;
  // The demangler allocates its result with malloc and name has copied it by now; freeing null
  // after a failure is harmless.
  std::free(d);
  // Keeps what follows the last "::", so game::Door is shown as Door.
  size_t colon = name.rfind("::");
  return colon == std::string::npos ? name : name.substr(colon + 2);
}

void Component::set_enabled(bool on) {
  if (on == enabled_) return;
  enabled_ = on;
  if (owner_ && owner_->interface_) interface_epoch::Bump();
  // The new flag is already stored, so on an inactive object or before Awake it simply waits for
  // ObjectActivated to read it. A component marked for destruction can still be switched off, but
  // not on.
  if (!owner_ || !owner_->activeInHierarchy() || !awoken_ || (destroying_ && on)) return;
  if (on)
    EnableInternal();
  else
    DisableInternal();
}

void Component::EnableInternal() {
  if (registered_) return;
  // Set before the hook, so an OnEnable that disables its own component finds it registered and is
  // unregistered properly.
  registered_ = true;
  World::Get().Register(this);
  // Once Start has run, enabling again doesn't queue it a second time.
  if (!started_) World::Get().QueueStart(this);
  SafeHook(this, "OnEnable", [&] { OnEnable(); });
}

// Does nothing unless the component is registered, which pairs each OnDisable with an earlier
// enable and lets the destroy paths call it unconditionally.
void Component::DisableInternal() {
  if (!registered_) return;
  registered_ = false;
  World::Get().Unregister(this);
  SafeHook(this, "OnDisable", [&] { OnDisable(); });
}

void Component::ObjectActivated() {
  Ref<Component> self(this);
  if (!awoken_) {
    // Set before the call, so an Awake that switches its object off and on again isn't run twice.
    awoken_ = true;
    SafeHook(this, "Awake", [&] { Awake(); });
    if (!self) return;
  }
  // Awake may have disabled the component or deactivated the object; OnEnable then waits for a
  // later activation, without another Awake.
  if (enabled_ && owner_->activeInHierarchy()) EnableInternal();
}

void Component::ObjectDeactivated() { DisableInternal(); }

void Component::RunStart() {
  startQueued_ = false;
  if (started_) return;
  if (!registered_) return;  // disabled before its start: it starts when enabled again
  // Set before the hook, so a Start that toggles its own component isn't queued again.
  started_ = true;
  SafeHook(this, "Start", [&] { Start(); });
}

// ---------------------------------------------------------------- Object

Object::Object(std::string name) : name_(std::move(name)) {}

Object::~Object() = default;

Object* Object::Create(std::string name, Object* parent) {
  auto* o = new Object(std::move(name));
  World& w = World::Get();
  ++w.objectCount_;
  if (parent) {
    o->transform_.parent_ = parent->transform();
    parent->transform_.children_.push_back(&o->transform_);
    // Under an inactive parent the new object has activeSelf_ true but is inactive in the
    // hierarchy, so components added to it wait for their Awake.
    o->activeInHierarchy_ = parent->activeInHierarchy_;
  } else {
    w.AddRoot(o);
    o->activeInHierarchy_ = true;
  }
  return o;
}

Object* Object::parent() const { return transform_.parent_ ? transform_.parent_->owner_ : nullptr; }
Object* Object::root() { return transform_.root()->owner_; }

void Object::set_layer(int l) {
  if (l < 0 || l > 31) {
    Log::Error("Layer " + std::to_string(l) + " is outside 0-31 on " + name_);
    return;
  }
  layer_ = l;
}

void Object::SetLayerRecursively(int l) {
  set_layer(l);
  for (Transform* c : transform_.children_) c->owner_->SetLayerRecursively(l);
}

void Object::SetActive(bool on) {
  if (activeSelf_ == on || freeing_) return;
  activeSelf_ = on;
  if (interface_) interface_epoch::Bump();
  bool parentActive = transform_.parent_ ? transform_.parent_->owner_->activeInHierarchy_ : true;
  bool h = on && parentActive;
  // Under an inactive parent only the object's own flag changes; hooks run when the parent's
  // activation reaches it.
  if (h != activeInHierarchy_) PropagateActive(h);
}

namespace {
// Snapshots taken while activation spreads through a hierarchy. One stack for every level of the
// recursion (each level uses the range it appended, then gives it back), so the buffers keep their
// capacity and switching pooled objects on and off does not allocate.
std::vector<Ref<Component>>& ComponentSnapshots() {
  static std::vector<Ref<Component>> s;
  return s;
}
std::vector<Ref<Object>>& ChildSnapshots() {
  static std::vector<Ref<Object>> s;
  return s;
}
// Gives a level's range back however the level is left.
template <class T>
struct SnapshotRange {
  std::vector<T>& stack;
  // An index rather than an iterator, because nested levels may grow the stack and move its
  // storage.
  size_t begin;
  explicit SnapshotRange(std::vector<T>& s) : stack(s), begin(s.size()) {}
  ~SnapshotRange() { stack.resize(begin); }
  size_t end() const { return stack.size(); }
};
}  // namespace

void Object::PropagateActive(bool active) {
  // Written before any hook runs, so hooks read the new state and a nested SetActive compares
  // against it.
  activeInHierarchy_ = active;
  if (!active) ++activationEpoch_;
  Ref<Object> self(this);
  // Snapshots: a hook may add or remove components and children while we walk.
  {
    std::vector<Ref<Component>>& stack = ComponentSnapshots();
    SnapshotRange<Ref<Component>> range(stack);
    for (auto& c : components_) stack.emplace_back(c.get());
    // Fixed here: later entries belong to nested levels. A component that a hook adds isn't in
    // this range; AttachComponent activates it directly.
    const size_t end = range.end();
    for (size_t i = range.begin; i < end; ++i) {
      Component* c = stack[i].Get();  // by index: a nested activation may grow the stack
      // Components marked for destruction are skipped both ways; if still registered, they get
      // OnDisable when they are freed.
      if (!c || c->destroying_) continue;
      if (!self || activeInHierarchy_ != active) return;  // a hook changed our state: it won
      if (active)
        c->ObjectActivated();
      else
        c->ObjectDeactivated();
    }
  }
  if (!self || activeInHierarchy_ != active) return;
  std::vector<Ref<Object>>& stack = ChildSnapshots();
  SnapshotRange<Ref<Object>> range(stack);
  for (Transform* t : transform_.children_) stack.emplace_back(t->owner_);
  const size_t end = range.end();
  for (size_t i = range.begin; i < end; ++i) {
    Object* k = stack[i].Get();
    // A hook may have moved the child elsewhere, in which case SetParent has already settled its
    // state.
    if (!k || k->transform_.parent_ != &transform_) continue;
    bool h = active && k->activeSelf_;
    if (k->activeInHierarchy_ != h) k->PropagateActive(h);
    if (!self || activeInHierarchy_ != active) return;
  }
}

void Object::AttachComponent(Component* c) {
  c->owner_ = this;
  // Set once and not cleared here when that component goes, so the object goes on moving the
  // epoch.
  if (c->MarksInterfaceObject()) interface_ = true;
  if (interface_) interface_epoch::Bump();
  // The list takes ownership before activation, so the component's Awake can already find it
  // through GetComponent.
  components_.emplace_back(c);
  if (activeInHierarchy_ && !freeing_) c->ObjectActivated();
}

void Object::Destroy(Object* o) {
  if (!o || o->destroying_) return;
  // Doubles as the guard against queueing the same object twice.
  o->destroying_ = true;
  World::Get().destroyObjects_.emplace_back(o);
}

void Object::Destroy(Component* c) {
  if (!c || c->destroying_) return;
  c->destroying_ = true;
  World::Get().destroyComponents_.emplace_back(c);
}

void Object::DestroyImmediate(Component* c) {
  if (!c) return;
  Object* o = c->owner_;
  c->destroying_ = true;
  c->DisableInternal();
  // OnDestroy is paired with Awake: a component that was never awake is freed without it.
  if (c->awoken_) SafeHook(c, "OnDestroy", [&] { c->OnDestroy(); });
  if (!o) return;
  if (o->interface_) interface_epoch::Bump();
  auto& list = o->components_;
  for (auto it = list.begin(); it != list.end(); ++it)
    if (it->get() == c) {
      list.erase(it);  // frees c
      return;
    }
}

void Object::DestroyImmediate(Object* o) {
  if (!o || o->freeing_) return;
  o->destroying_ = true;
  // From here SetActive is ignored, new components aren't activated and a second DestroyImmediate
  // returns at once, so hooks can't restart the teardown.
  o->freeing_ = true;
  Ref<Object> self(o);
  // Children first, each disabled and destroyed before its parent.
  while (!o->transform_.children_.empty()) {
    Transform* last = o->transform_.children_.back();
    Object* child = last->owner_;
    // The recursive call unlinks the child from this list, which is what shrinks the loop. Working
    // from the back, the last child goes first.
    DestroyImmediate(child);
  }
  // Separate passes: all components are disabled before the first OnDestroy, and none is freed
  // until both passes end, so an OnDestroy can still reach its sibling components.
  for (auto& c : o->components_) {
    c->destroying_ = true;
    c->DisableInternal();
  }
  o->activeInHierarchy_ = false;
  ++o->activationEpoch_;
  for (auto& c : o->components_)
    if (c->awoken_) SafeHook(c.get(), "OnDestroy", [&] { c->OnDestroy(); });
  World& w = World::Get();
  if (o->interface_) interface_epoch::Bump();
  if (o->transform_.parent_) {
    auto& list = o->transform_.parent_->children_;
    list.erase(std::remove(list.begin(), list.end(), &o->transform_), list.end());
  } else {
    w.RemoveRoot(o);
  }
  // A hook may have parented something new under us meanwhile: detach it to the root.
  while (!o->transform_.children_.empty()) DestroyImmediate(o->transform_.children_.back()->owner_);
  --w.objectCount_;
  // Component destructors run while the object itself is still whole, before delete starts taking
  // it apart.
  o->components_.clear();
  delete o;
}

void Object::KeepAcrossLoads(Object* o) {
  if (!o) return;
  Object* r = o->root();
  if (r != o) Log::Warning("KeepAcrossLoads on a child (" + o->name_ + "): its root " + r->name_ + " is kept");
  r->keepAcrossLoads_ = true;
}

Object* Object::FindChild(std::string_view path) const {
  Transform* t = transform_.Find(path);
  return t ? t->owner_ : nullptr;
}

Object* Object::FindDeep(std::string_view name) const {
  Transform* t = transform_.FindDeep(name);
  return t ? t->owner_ : nullptr;
}

}  // namespace eng
