// Joint tools: the placing gesture, the placed tool's line, free end, removal and joints.
#include "game/sandbox/tool_system.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/physics/physics_world.h"
#include "engine/render/camera.h"
#include "game/framework/pool_by_id.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"
#include "game/sandbox/object_core.h"

using eng::Vector2;
using eng::Vector3;

namespace {

// The finger's world point on the drawing plane; nothing without a camera.
bool FingerWorld(Vector2 screen, Vector3* out) {
  // On failure the output is left untouched, so callers must test the result before they use the
  // point.
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return false;
  Vector3 w = cam->ScreenToWorldPoint({screen.x, screen.y, 0.0f});
  *out = {w.x, w.y, 0.0f};
  return true;
}

// The distance between a joint's two anchors as they are now (the connected one in the world when
// the joint holds no body). The joints only measure themselves when they are built, one step later,
// so a tool measures at the moment it joins.
float AnchorDistance(const eng::Joint2D& j) {
  const Vector2 a = j.anchor();
  const Vector3 own = j.transform()->TransformPoint({a.x, a.y, 0.0f});
  const Vector2 c = j.connectedAnchor();
  Vector3 other{c.x, c.y, 0.0f};
  // With a body the connected anchor is in that body's local space and must be brought into the
  // world first. For example, an own anchor at (0, 0) and another at (3, 4) in the world are 5
  // apart.
  if (eng::Rigidbody2D* body = j.connectedBody()) other = body->transform()->TransformPoint(other);
  return Vector2{own.x - other.x, own.y - other.y}.magnitude();
}

}  // namespace

// ---------------------------------------------------------------- ToolSystem

void ToolSystem::OnEnable() {
  GameEvent::OnSelectTool.Add(eng::bind<&ToolSystem::OnSelectTool>(this));
  GameEvent::OnTouchBegan.Add(eng::bind<&ToolSystem::OnTouchBegan>(this));
  GameEvent::OnTouchDrag.Add(eng::bind<&ToolSystem::OnTouchDrag>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&ToolSystem::OnTouchEnded>(this));
}

void ToolSystem::OnDisable() {
  GameEvent::OnSelectTool.Remove(eng::bind<&ToolSystem::OnSelectTool>(this));
  GameEvent::OnTouchBegan.Remove(eng::bind<&ToolSystem::OnTouchBegan>(this));
  GameEvent::OnTouchDrag.Remove(eng::bind<&ToolSystem::OnTouchDrag>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&ToolSystem::OnTouchEnded>(this));
}

// OnTouchEnded announces None through the hub, which comes back here, so each placed tool needs a
// new choice.
void ToolSystem::OnSelectTool(ToolType toolType) { ToolSelect = toolType; }

bool ToolSystem::IsIngoreTag(std::string_view tag) const {
  return std::find(IngoreTags.begin(), IngoreTags.end(), tag) != IngoreTags.end();
}

// The first entry of the chosen type with a prefab wins; entries without a prefab are passed over.
const ObjectTemplate* ToolSystem::GetToolTemplate() const {
  for (const ToolTemplate& t : toolTemplates)
    if (t.toolType == ToolSelect && t.prefab) return t.prefab;
  return nullptr;
}

eng::Rigidbody2D* ToolSystem::BodyOf(const eng::RaycastHit2D& hit) {
  if (!hit.collider) return nullptr;
  // A body on the touched object itself is preferred to the one the collider reports as attached.
  // OnTouchBegan and OnTouchEnded both use this rule, so the two ends choose bodies alike.
  if (auto* own = hit.collider->gameObject()->GetComponent<eng::Rigidbody2D>()) return own;
  return hit.collider->attachedRigidbody();
}

// Gives the anchor in the space a joint expects: local to the body, or plain world coordinates
// when there is none.
Vector2 ToolSystem::AnchorOn(const eng::Rigidbody2D* body, Vector3 worldPoint) {
  if (!body) return {worldPoint.x, worldPoint.y};
  Vector3 local = body->transform()->InverseTransformPoint(worldPoint);
  return {local.x, local.y};
}

// Parenting the marker to the touched object makes it travel with that object, so the line's end
// stays on the spot that was tapped. The hit must have a collider, as it is used unchecked.
eng::Transform* ToolSystem::GetPoint(eng::RaycastHit2D hit, Vector2 point) {
  eng::Object* anchor = eng::Object::Create("tool", hit.collider->gameObject());
  anchor->transform()->SetPosition({point.x, point.y, 0.0f});
  return anchor->transform();
}

// Starts the placing gesture. The state, the tag, the body and the template are checked before a
// tool is taken from the pool, so a refused touch changes nothing. Only when all succeed is
// isConnected set, which is what lets the drag and end handlers act.
void ToolSystem::OnTouchBegan(eng::RaycastHit2D hit) {
  GameManager* gm = GameManager::Get();
  if (!gm || !hit.collider || gm->State != Gameplay::Tool) return;
  if (IsIngoreTag(hit.collider->gameObject()->tag()) || ToolSelect == ToolType::None) return;
  // A finger that went down again before this gesture ended never lets a tool hang half-placed.
  if (isConnected) return;
  eng::Rigidbody2D* body = BodyOf(hit);
  if (!body) {
    // A static wall or a collider without any body has nothing to hold.
    eng::Log::Info("[ToolSystem] " + hit.collider->gameObject()->name() + " has no body to join");
    return;
  }
  const ObjectTemplate* prefab = GetToolTemplate();
  PoolByID* pool = PoolByID::Get();
  if (!prefab || !pool) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "ToolSystem.template",
                      "[ToolSystem] no template for the tool " + eng::EnumName(ToolSelect));
    return;
  }
  eng::Object* tool = pool->GetPrefab(prefab, false);
  if (!tool || !tool->GetComponent<ToolCore>()) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "ToolSystem.core", "[ToolSystem] the tool template has no ToolCore");
    // A tool that can't be used goes straight back, so it isn't left outside the pool.
    if (tool) pool->PushToPool(tool);
    return;
  }
  toolObject = tool;
  isConnected = true;
  rigiPoint = body;
  eng::Transform* anchor = GetPoint(hit, hit.point);
  connectPoint = anchor->gameObject();
  SetupLineRenderer(anchor);
  // The tutorial's "use_tool" phase belongs to the tutorial screen, which is not part of the game yet.
}

void ToolSystem::SetupLineRenderer(eng::Transform* point) {
  eng::Object* tool = toolObject.Get();
  if (!tool) return;
  // The core is remembered here for the rest of the gesture; the drag and end handlers reach the
  // tool through it.
  ToolCore* core = tool->GetComponent<ToolCore>();
  toolCore = core;
  tool->SetActive(true);
  if (!core) return;
  core->InitializeObject();
  // Follows InitializeObject, which readies the free end. Until the fixed end is set the tool's
  // Update does nothing.
  core->SetupEPoint(point);
  // The free end starts under the finger, so the first frame draws no line from where it was parked.
  if (point) core->SetupSPointPostion(point->position());
}

// Moves only the free end. Without a camera it stays at its last place.
void ToolSystem::OnTouchDrag(Vector2 touchPosition) {
  if (!isConnected) return;
  ToolCore* core = toolCore.Get();
  Vector3 w;
  if (core && FingerWorld(touchPosition, &w)) core->SetupSPointPostion(w);
}

// Finishes the gesture in one of three ways: a release over a collider joins both ends, a release
// over empty space leaves a one-point tool hanging from the first body, and a lost first body
// sends the tool back. In each case the gesture is forgotten and the tool choice cleared.
void ToolSystem::OnTouchEnded(Vector2 touchPosition) {
  if (!isConnected) return;
  isConnected = false;
  ToolCore* core = toolCore.Get();
  eng::Object* first = connectPoint.Get();
  eng::Rigidbody2D* firstBody = rigiPoint.Get();
  if (core && first && firstBody && core->gameObject()->activeInHierarchy()) {
    // The anchor is worked out from where the marker is now, not from the first touch point,
    // because the body may have moved during the drag.
    core->SetupJoint(firstBody, AnchorOn(firstBody, first->transform()->position()));
    GameManager* gm = GameManager::Get();
    eng::RaycastHit2D hit;
    if (gm)
      hit = gm->RaycastHit2DChecking({touchPosition.x, touchPosition.y, 0.0f},
                                     eng::Physics2D::MaskOf({kReleaseSkipLayers[0], kReleaseSkipLayers[1],
                                                             kReleaseSkipLayers[2]}));
    // Without a GameManager the hit stays empty, which is handled as a release over nothing.
    if (hit) {
      eng::Transform* second = GetPoint(hit, hit.point);
      eng::Rigidbody2D* secondBody = BodyOf(hit);
      // A second collider without a body (a wall) joins the world at the hit point.
      core->SetupExtraJoint(secondBody, AnchorOn(secondBody, second->position()));
    }
  } else if (core && core->gameObject()->activeInHierarchy()) {
    // The first body went away during the gesture: nothing to join.
    core->RemoveObject();
  }
  // Only the gesture lets go here. A placed tool lives on by itself and watches its joined bodies
  // in its own Update.
  toolObject.Reset();
  toolCore.Reset();
  connectPoint.Reset();
  rigiPoint.Reset();
  GameEvent::OnSelectToolMethod(ToolType::None);
}

// ---------------------------------------------------------------- ToolCore

void ToolCore::OnEnable() {
  // Each enabled tool listens for itself, so several placed tools hear the same touch and must
  // work out whether it is theirs.
  GameEvent::OnTouchBegan.Add(eng::bind<&ToolCore::OnTouchBegan>(this));
  GameEvent::OnTouchDrag.Add(eng::bind<&ToolCore::OnTouchDrag>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&ToolCore::OnTouchEnded>(this));
}

void ToolCore::OnDisable() {
  GameEvent::OnTouchBegan.Remove(eng::bind<&ToolCore::OnTouchBegan>(this));
  GameEvent::OnTouchDrag.Remove(eng::bind<&ToolCore::OnTouchDrag>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&ToolCore::OnTouchEnded>(this));
}

// Brings a new or reused tool to its one-point state. It runs for every placement, so anything
// left from an earlier use, such as joints, joined bodies or a drag, must be cleared here. Derived
// tools call it first because they read the joint list it fills.
void ToolCore::InitializeObject() {
  eng::Object* end = sPoint.Get();
  joint2D.clear();
  ForgetJoined();
  if (!end) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "ToolCore.sPoint", "[ToolCore] the tool has no free end");
    return;
  }
  col = end->GetComponent<eng::Collider2D>();
  rb = end->GetComponent<eng::Rigidbody2D>();
  // The order of the components matters: derived tools use the first joint for the first body and
  // the second for the other end.
  for (eng::Joint2D* j : end->GetComponents<eng::Joint2D>()) joint2D.emplace_back(j);
  if (eng::Collider2D* c = col.Get()) c->set_enabled(true);
  if (eng::Rigidbody2D* b = rb.Get()) {
    // Static keeps the free end where the finger puts it, against gravity and the pull of the
    // joint. BecomeTwoPoint makes it dynamic once a second joint is there to hold it.
    b->set_bodyType(eng::RigidbodyType2D::Static);
    b->set_velocity(Vector2::zero());
    b->set_angularVelocity(0.0f);
  }
  toolPoint = ToolPoint::OnePoint;
  IsMove = false;
}

void ToolCore::SetupEPoint(eng::Transform* point) { ePoint = point ? point->gameObject() : nullptr; }

// Depth is forced to 0 so the end stays on the drawing plane.
void ToolCore::SetupSPointPostion(Vector3 positon) {
  eng::Object* end = sPoint.Get();
  if (!end) return;
  end->transform()->SetPosition({positon.x, positon.y, 0.0f});
}

void ToolCore::ForgetJoined() {
  for (Joined& j : joined_) j = {};
}

// From here on the end is carried by its joints. Its collider goes off, so the tool is then tapped
// through the trigger along its line.
void ToolCore::BecomeTwoPoint() {
  toolPoint = ToolPoint::TwoPoint;
  if (eng::Collider2D* c = col.Get()) c->set_enabled(false);
  if (eng::Rigidbody2D* b = rb.Get()) b->set_bodyType(eng::RigidbodyType2D::Dynamic);
  eng::Log::Info("Setup Extra Joint");
}

// Whether a body was given is stored apart from the reference. A destroyed body reads as null
// later, and without the flag it would look the same as an end joined to the world.
void ToolCore::NoteJoined(size_t index, eng::Rigidbody2D* body) {
  if (index >= 2) return;
  joined_[index].body = body;
  joined_[index].hasBody = body != nullptr;
}

eng::Rigidbody2D* ToolCore::JoinedBody(size_t index) const {
  if (index >= 2) return nullptr;
  return joined_[index].body.Get();
}

// A joined body counts as gone when it was destroyed, is inactive (for instance back in its pool)
// or belongs to an object whose root is Broken. The last case lets a tool drop off a broken object
// that is still in the scene.
bool ToolCore::IsGone(size_t index) const {
  if (index >= 2 || !joined_[index].hasBody) return false;  // the world never goes
  eng::Rigidbody2D* body = joined_[index].body.Get();
  if (!body) return true;
  eng::Object* o = body->gameObject();
  if (!o->activeInHierarchy()) return true;
  ObjectCore* core = o->root()->GetComponent<ObjectCore>();
  return core && core->UtilityState == UtilityState::Broken;
}

void ToolCore::DrawLine() {
  eng::Object* s = sPoint.Get();
  eng::Object* e = ePoint.Get();
  eng::LineRenderer* line = lineRenderer.Get();
  if (!s || !e) return;
  const Vector3 a = s->transform()->position();
  const Vector3 b = e->transform()->position();
  // The renderer is optional: without one the tap trigger still follows the two ends.
  if (line) {
    line->set_positionCount(2);
    line->SetPosition(0, a);
    line->SetPosition(1, b);
  }
  // Only a two-point tool's line can be tapped; a hook is tapped by its own end.
  if (DynamicCollider* dyn = GetComponent<DynamicCollider>()) {
    // The trigger is at least 0.2 wide so that a thin line can be hit: a line of 0.05 gets 0.2,
    // one of 0.4 keeps 0.4.
    if (toolPoint == ToolPoint::TwoPoint)
      dyn->FollowLine(a, b, line ? std::max(line->startWidth, 0.2f) : 0.2f);
    else
      dyn->Collapse();
  }
}

// Draws first and then checks the joined bodies. A tool waiting in its pool has no fixed end and
// stops at the first test. A one-point tool has joined just one body, so only index 0 matters for
// it.
void ToolCore::Update() {
  if (!sPoint || !ePoint) return;
  DrawLine();
  if (toolPoint == ToolPoint::TwoPoint) {
    if (IsGone(0)) {
      RemoveObject();
      // Removal has already forgotten both bodies, so the second must not be judged after it.
      return;
    }
    if (IsGone(1)) RemoveObject();
    return;
  }
  if (IsGone(0)) RemoveObject();
}

// Begins dragging the tool by its own parts. The root test picks out touches on this tool, and a
// touch on the "Dynamic" trigger is refused, so pulling at the middle of the line doesn't make the
// free end jump to the finger.
void ToolCore::OnTouchBegan(eng::RaycastHit2D hit) {
  GameManager* gm = GameManager::Get();
  if (!gm || !hit.collider) return;
  if (gm->State != Gameplay::Ingame && gm->State != Gameplay::Tool) return;
  eng::Object* o = hit.collider->gameObject();
  if (o->root() != gameObject() || o->name() == "Dynamic") return;
  IsMove = true;
}

void ToolCore::OnTouchDrag(Vector2 touchPosition) {
  if (!IsMove) return;
  Vector3 w;
  if (FingerWorld(touchPosition, &w)) SetupSPointPostion(w);
}

void ToolCore::OnTouchEnded(Vector2) { IsMove = false; }

// Undoes the placement before the tool is parked. Dropping the fixed end stops Update, and
// releasing the joints keeps a pooled tool from holding on to bodies still in play.
void ToolCore::RemoveObject() {
  ePoint.Reset();
  IsMove = false;
  for (const eng::Ref<eng::Joint2D>& j : joint2D)
    if (eng::Joint2D* joint = j.Get()) joint->set_connectedBody(nullptr);
  ForgetJoined();
  if (eng::LineRenderer* line = lineRenderer.Get()) {
    // Both points are put together so that a reused tool doesn't show its former line.
    line->set_positionCount(2);
    line->SetPosition(0, Vector3::zero());
    line->SetPosition(1, Vector3::zero());
  }
  if (PoolByID* pool = PoolByID::Get())
    pool->PushToPool(gameObject());
  else
    gameObject()->SetActive(false);
}

// ---------------------------------------------------------------- RopeTool

void RopeTool::InitializeObject() {
  ToolCore::InitializeObject();
  // Two slots are made whatever the prefab holds. A missing joint, or one of another kind, leaves
  // a null slot that the setup methods skip.
  distanceJoint2D.assign(2, nullptr);
  for (size_t i = 0; i < 2 && i < joint2D.size(); ++i)
    distanceJoint2D[i] = dynamic_cast<eng::DistanceJoint2D*>(joint2D[i].Get());
  for (size_t i = 0; i < 2; ++i) {
    eng::DistanceJoint2D* j = distanceJoint2D[i].Get();
    if (!j) continue;
    j->set_connectedBody(nullptr);
    j->set_autoConfigureDistance(true);
    j->set_maxDistanceOnly(false);
    // Only the first joint may act at the start. The second has no body yet, and if enabled it
    // would tie the end to a point in the world.
    j->set_enabled(i == 0);
  }
}

// Ties the rope to its first body. The body and anchor must be set before measuring, because
// AnchorDistance reads both. With anchors 3 apart at joining, they may later come closer but not
// move beyond 3.
void RopeTool::SetupJoint(eng::Rigidbody2D* rb2d, Vector2 point) {
  eng::DistanceJoint2D* j = distanceJoint2D.empty() ? nullptr : distanceJoint2D[0].Get();
  if (!j) return;
  j->set_connectedBody(rb2d);
  j->set_connectedAnchor(point);
  // The length measured at joining stays: the rope holds no farther apart than that.
  j->set_distance(AnchorDistance(*j));
  // Switched off so that the joint doesn't replace the stored length with its own measurement.
  j->set_autoConfigureDistance(false);
  j->set_maxDistanceOnly(true);
  NoteJoined(0, rb2d);
}

// Ties the other end, to the world at the given point when the body is null. The end turns dynamic
// even if the prefab has no second joint.
void RopeTool::SetupExtraJoint(eng::Rigidbody2D* rb2d, Vector2 point) {
  BecomeTwoPoint();
  eng::DistanceJoint2D* j = distanceJoint2D.size() > 1 ? distanceJoint2D[1].Get() : nullptr;
  if (!j) return;
  j->set_connectedBody(rb2d);
  j->set_connectedAnchor(point);
  j->set_distance(AnchorDistance(*j));
  j->set_autoConfigureDistance(false);
  j->set_maxDistanceOnly(true);
  // Enabled last, when body, anchor and length are complete, so it never acts on half-set values.
  j->set_enabled(true);
  NoteJoined(1, rb2d);
}

// ---------------------------------------------------------------- spring tools

void SpringToolBase::InitializeObject() {
  ToolCore::InitializeObject();
  // As with the rope, two slots always exist, which is why both can be indexed below without a
  // size check.
  springJoint2D.assign(2, nullptr);
  for (size_t i = 0; i < 2 && i < joint2D.size(); ++i)
    springJoint2D[i] = dynamic_cast<eng::SpringJoint2D*>(joint2D[i].Get());
  if (eng::SpringJoint2D* j = springJoint2D[0].Get()) {
    j->set_connectedBody(nullptr);
    j->set_autoConfigureDistance(true);
    // Only the first joint takes the tool's own damping and frequency, so the springiness lies
    // between the end and the first body.
    j->set_dampingRatio(damping);
    j->set_frequency(frequency);
    j->set_enabled(true);
  }
  if (eng::SpringJoint2D* j = springJoint2D[1].Get()) {
    j->set_connectedBody(nullptr);
    j->set_autoConfigureDistance(true);
    // Full damping and a high frequency make this joint nearly rigid: it fastens the end to the
    // second body instead of adding another soft spring.
    j->set_dampingRatio(1.0f);
    j->set_frequency(99.0f);
    j->set_enabled(false);
  }
}

// Unlike the rope, a spring pulls back both ways: joined at a distance of 2, it resists being
// stretched beyond 2 and being pressed below it.
void SpringToolBase::SetupJoint(eng::Rigidbody2D* rb2d, Vector2 point) {
  eng::SpringJoint2D* j = springJoint2D.empty() ? nullptr : springJoint2D[0].Get();
  if (!j) return;
  j->set_connectedBody(rb2d);
  j->set_connectedAnchor(point);
  // Its rest length stays the distance it had when joined.
  j->set_distance(AnchorDistance(*j));
  j->set_autoConfigureDistance(false);
  NoteJoined(0, rb2d);
}

// The order is that of the rope: connect, measure, fix the length, then enable. A null body
// fastens the end to the world.
void SpringToolBase::SetupExtraJoint(eng::Rigidbody2D* rb2d, Vector2 point) {
  BecomeTwoPoint();
  eng::SpringJoint2D* j = springJoint2D.size() > 1 ? springJoint2D[1].Get() : nullptr;
  if (!j) return;
  j->set_connectedBody(rb2d);
  j->set_connectedAnchor(point);
  j->set_distance(AnchorDistance(*j));
  j->set_autoConfigureDistance(false);
  j->set_enabled(true);
  NoteJoined(1, rb2d);
}

// ---------------------------------------------------------------- DynamicCollider

void DynamicCollider::Start() {
  if (!toolCore) toolCore = GetComponent<ToolCore>();
  // A trigger that already exists is kept, so no second child is made.
  if (boxCollider) return;
  // ToolCore::OnTouchBegan compares against this name to ignore touches on the line, so the two
  // must change together.
  eng::Object* child = eng::Object::Create("Dynamic", gameObject());
  child->set_layer(gameObject()->layer());
  // The tag is copied because remove mode recognises a tool by the tag of the object that was hit.
  child->set_tag(gameObject()->tag());
  auto* box = child->AddComponent<eng::BoxCollider2D>();
  // A trigger can be found by the touch ray without pushing the bodies that cross the line.
  box->set_isTrigger(true);
  box->set_offset({kOffsetX, 0.0f});
  // A zero size makes no fixture until the trigger is laid along a line.
  box->set_size({0.0f, 0.0f});
  boxCollider = box;
}

void DynamicCollider::Collapse() {
  eng::BoxCollider2D* box = boxCollider.Get();
  // The size is compared first because a one-point tool calls this every frame.
  if (box && box->size() != Vector2::zero()) box->set_size(Vector2::zero());
}

void DynamicCollider::FollowLine(Vector3 a, Vector3 b, float width) {
  eng::BoxCollider2D* box = boxCollider.Get();
  if (!box) return;
  const Vector2 d{b.x - a.x, b.y - a.y};
  const float length = d.magnitude();
  eng::Transform* t = box->transform();
  const Vector3 mid{(a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f, 0.0f};
  // Ends that coincide have no direction, so the angle falls back to 0.
  const float angle = length > 1e-5f ? std::atan2(d.y, d.x) * eng::Mathf::Rad2Deg : 0.0f;
  // Only a real change touches the trigger: each change rebuilds its fixture.
  const Vector2 size{length, width};
  if ((t->position() - mid).magnitude() > 1e-3f || std::fabs(lastAngle_ - angle) > 0.05f ||
      (box->size() - size).magnitude() > 1e-3f) {
    t->SetPosition(mid);
    t->SetRotation(eng::Quaternion::Euler(0.0f, 0.0f, angle));
    lastAngle_ = angle;
    // Start gave the box an offset; it must be zero here for the box to be centred on the middle
    // of the line.
    box->set_offset(Vector2::zero());
    box->set_size(size);
  }
}
