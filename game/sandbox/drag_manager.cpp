// DragManager: grab, follow and release of the drag spring.
#include "game/sandbox/drag_manager.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "game/sandbox/camera_handle.h"
#include "game/sandbox/game_event.h"
#include "game/sandbox/game_manager.h"

using eng::Vector2;
using eng::Vector3;

void DragManager::FindParts() {
  if (!springJoint2D)
    if (eng::Object* o = joint2DObject.Get()) springJoint2D = o->GetComponent<eng::SpringJoint2D>();
  if (!lineRenderer)
    if (eng::Object* o = lineRender2DObject.Get()) lineRenderer = o->GetComponent<eng::LineRenderer>();
}

void DragManager::Start() { FindParts(); }

void DragManager::OnEnable() {
  GameEvent::OnTouchBegan.Add(eng::bind<&DragManager::OnTouchBegan>(this));
  GameEvent::OnTouchDrag.Add(eng::bind<&DragManager::OnTouchDrag>(this));
  GameEvent::OnTouchEnded.Add(eng::bind<&DragManager::OnTouchEnded>(this));
}

void DragManager::OnDisable() {
  GameEvent::OnTouchBegan.Remove(eng::bind<&DragManager::OnTouchBegan>(this));
  GameEvent::OnTouchDrag.Remove(eng::bind<&DragManager::OnTouchDrag>(this));
  GameEvent::OnTouchEnded.Remove(eng::bind<&DragManager::OnTouchEnded>(this));
}

bool DragManager::IsIngoreTag(std::string_view tag) const {
  return std::find(IngoreTags.begin(), IngoreTags.end(), tag) != IngoreTags.end();
}

const DragManager::JointData& DragManager::GetByTag(const std::string& tag) const {
  const JointData* found = &jointDefault;
  for (const JointData& d : jointDatas)
    if (d.tag == tag) found = &d;
  return *found;
}

void DragManager::OnTouchBegan(eng::RaycastHit2D hit) {
  GameManager* gm = GameManager::Get();
  if (!gm || !hit.collider) return;
  if (gm->State != Gameplay::Ingame) return;
  if (gm->IsActionObject("Aim")) return;
  const std::string& tag = hit.collider->gameObject()->tag();
  if (IsIngoreTag(tag)) return;
  isPeople = tag == "People";
  if (gm->Mode == GameMode::KillThem && !isPeople) return;
  SetupTouchBegan(hit);
}

void DragManager::SetupTouchBegan(eng::RaycastHit2D hit) {
  eng::Object* obj = hit.collider->gameObject();
  // The body on the collider's own object; a collider without one (a child of a compound body)
  // drags the body it is attached to. With no body at all there is nothing to pull.
  eng::Rigidbody2D* body = obj->GetComponent<eng::Rigidbody2D>();
  if (!body) body = hit.collider->attachedRigidbody();
  if (!body) return;
  FindParts();
  isConnected = true;
  dragState = ::DragState::Selection;
  dragged_ = body;
  eng::Transform* point = GetPoint(hit, hit.point);
  SetupSpringJoint2D(obj->tag(), body, point);
  SetupLineRenderer(point);
  SetupTutorial(obj->tag());
}

eng::Transform* DragManager::GetPoint(eng::RaycastHit2D hit, Vector2 point) {
  eng::Object* obj = hit.collider->gameObject();
  eng::Object* child = obj->FindChild("point");
  const bool weapon = obj->CompareTag("Weapon");
  if (!child) child = eng::Object::Create("point", obj);
  // A weapon is held where its template put the grip; anything else where the finger touched it.
  if (!weapon) child->transform()->SetPosition({point.x, point.y, 0.0f});
  return child->transform();
}

void DragManager::SetupSpringJoint2D(const std::string& tag, eng::Rigidbody2D* rb2d, eng::Transform* point) {
  const JointData& settings = GetByTag(tag);
  eng::Object* carrier = joint2DObject.Get();
  eng::SpringJoint2D* spring = springJoint2D.Get();
  if (!carrier || !spring || !rb2d || !point) {
    eng::Log::LogOnce(eng::LogLevel::Warning, "DragManager.spring", "[DragManager] the drag spring is not set up");
    return;
  }
  // The carrier starts at the grab point, so the first step does not yank the body toward the
  // place the last drag ended.
  Vector3 at = point->position();
  carrier->transform()->SetPosition({at.x, at.y, 0.0f});
  carrier->SetActive(true);
  spring->set_autoConfigureConnectedAnchor(false);
  spring->set_autoConfigureDistance(false);
  spring->set_anchor(Vector2::zero());
  spring->set_connectedBody(rb2d);
  // The grab point in the body's own frame (the same as its local position when the collider and
  // the body share an object).
  Vector3 local = rb2d->transform()->InverseTransformPoint(point->position());
  spring->set_connectedAnchor({local.x, local.y});
  spring->set_distance(settings.distance);
  spring->set_dampingRatio(settings.dampingRatio);
  spring->set_frequency(settings.frequency);
}

void DragManager::SetupLineRenderer(eng::Transform* point) {
  startPoint = point ? point->gameObject() : nullptr;
  if (eng::Object* line = lineRender2DObject.Get()) line->SetActive(true);
  if (eng::LineRenderer* lr = lineRenderer.Get()) {
    lr->set_positionCount(2);
    lr->SetPosition(0, Vector3::zero());
    lr->SetPosition(1, Vector3::zero());
  }
}

void DragManager::SetupTutorial(const std::string& tag) {
  // The weapon tutorial ("selection_item") belongs to the tutorial toast, which listens on its own.
  (void)tag;
}

bool DragManager::DraggedGone() const {
  const eng::Rigidbody2D* body = dragged_.Get();
  return !body || !body->gameObject()->activeInHierarchy();
}

void DragManager::Update() {
  // The held object went away (cleared, removed, back in its pool): the drag ends with it, so no
  // line is left from the finger to an empty spot.
  if (isConnected && DraggedGone()) EndDrag();
}

void DragManager::OnTouchDrag(Vector2 touchPosition) {
  if (!isConnected) return;
  if (DraggedGone()) {
    EndDrag();
    return;
  }
  eng::Camera* cam = eng::Camera::main();
  if (!cam) return;
  Vector3 w = cam->ScreenToWorldPoint({touchPosition.x, touchPosition.y, 0.0f});
  w.z = 0.0f;
  float c = 0.0f;
  if (CameraHandle* handle = CameraHandle::Get()) c = handle->GetPosition().x;
  float shift = 0.0f;
  if (!isPeople) {
    if (w.x > c) shift = -kCentreShift;
    else if (w.x < c) shift = kCentreShift;
  }
  if (eng::Object* carrier = joint2DObject.Get()) carrier->transform()->SetPosition(w + Vector3{shift, 0.0f, 0.0f});
  if (eng::Object* marker = lineObjectPoint.Get()) marker->transform()->SetPosition(w);
  if (eng::LineRenderer* lr = lineRenderer.Get()) {
    lr->set_positionCount(2);
    eng::Object* marker = lineObjectPoint.Get();
    lr->SetPosition(0, marker ? marker->transform()->position() : w);
    if (eng::Object* start = startPoint.Get()) lr->SetPosition(1, start->transform()->position());
  }
}

void DragManager::OnTouchEnded(Vector2) {
  if (!isConnected) return;
  EndDrag();
}

void DragManager::EndDrag() {
  isConnected = false;
  if (eng::Object* carrier = joint2DObject.Get()) carrier->SetActive(false);
  if (eng::Object* line = lineRender2DObject.Get()) line->SetActive(false);
  dragState = ::DragState::None;
  dragged_.Reset();
}
