// DragManager: drags a touched body in the Ingame state. One shared spring, carried by a kinematic
// helper body that follows the finger, pulls the body at the point where it was grabbed, and a line
// is drawn from the finger to that point. It owns the drag in progress; the carrier, the line and
// the finger marker are scene objects handed to it by the scene.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "game/sandbox/enum_variable.h"

class DragManager : public eng::Component {
 public:
  // Spring settings for bodies of one tag.
  struct JointData {
    std::string tag;
    float distance = 0.05f;      // rest length
    float dampingRatio = 1.0f;
    float frequency = 5.0f;
  };

  // Sideways shift of the spring end toward the camera's centre line, for non-characters.
  static constexpr float kCentreShift = 0.5f;

  std::string TypeName() const override { return "DragManager"; }

  ::DragState dragState = ::DragState::None;
  std::vector<JointData> jointDatas;   // per tag; the last entry of a tag wins
  JointData jointDefault;              // tags not listed
  eng::Ref<eng::Object> joint2DObject;       // carries the spring; follows the finger while dragging
  eng::Ref<eng::Object> lineRender2DObject;  // carries the drag line
  eng::Ref<eng::Object> lineObjectPoint;     // marker at the finger: the line's first point
  eng::Ref<eng::SpringJoint2D> springJoint2D;
  eng::Ref<eng::LineRenderer> lineRenderer;
  bool isConnected = false;
  bool isPeople = false;
  eng::Ref<eng::Object> startPoint;    // the grab point on the dragged body
  std::vector<std::string> IngoreTags;

  void Start() override;
  void Update() override;
  void OnEnable() override;
  void OnDisable() override;

  // Hub handlers.
  void OnTouchBegan(eng::RaycastHit2D hit);
  void OnTouchDrag(eng::Vector2 touchPosition);
  void OnTouchEnded(eng::Vector2 touchPosition);

  void SetupTouchBegan(eng::RaycastHit2D hit);
  // The grab point: the child "point" of the dragged collider's object.
  eng::Transform* GetPoint(eng::RaycastHit2D hit, eng::Vector2 point);
  void SetupSpringJoint2D(const std::string& tag, eng::Rigidbody2D* rb2d, eng::Transform* point);
  void SetupLineRenderer(eng::Transform* point);
  // The tutorial toast for a first grabbed weapon; fire-and-forget, nothing waits for it.
  void SetupTutorial(const std::string& tag);
  const JointData& GetByTag(const std::string& tag) const;
  bool IsIngoreTag(std::string_view tag) const;

  // The body being dragged (empty when none).
  eng::Rigidbody2D* draggedBody() const { return dragged_.Get(); }

 private:
  void FindParts();
  bool DraggedGone() const;
  void EndDrag();
  eng::Ref<eng::Rigidbody2D> dragged_;
};
