// Joint tools. ToolSystem runs the placing gesture in the Tool play state: the touch picks the first
// body and anchor, the drag carries the tool's free end, the release joins the first body to a
// second one under the finger (a two-point tool) or hangs it from where the finger lifted (a
// one-point tool). One tool is placed per gesture; then the tool choice is cleared. It owns only the
// gesture in progress; placed tools belong to their template pool.
//
// ToolCore is the placed tool: its line, its free end "sPoint" (a small body carrying the tool's two
// joints), moving that end later, and taking itself away when a body it holds goes. RopeTool joins
// with distance joints that only hold a maximum; the other four join with springs and differ only in
// their template's look and spring settings. DynamicCollider gives a tool a trigger child "Dynamic"
// that follows the line, so remove mode can tap a two-point tool.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "engine/math/math.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/joint2d.h"
#include "engine/physics/physics_types.h"
#include "engine/physics/rigidbody2d.h"
#include "engine/render/line_renderer.h"
#include "game/framework/mono_singleton.h"
#include "game/framework/object_template.h"
#include "game/sandbox/enum_variable.h"

class ToolCore;
class DynamicCollider;

class ToolSystem : public MonoSingleton<ToolSystem> {
 public:
  // One template per tool type (scene data).
  struct ToolTemplate {
    ToolType toolType = ToolType::None;
    const ObjectTemplate* prefab = nullptr;
  };

  // Layers the release ray skips: the tools' own anchors, the arena's inside and the query boxes.
  static constexpr int kReleaseSkipLayers[] = {10, 20, 29};

  std::string TypeName() const override { return "ToolSystem"; }

  ToolType ToolSelect = ToolType::None;
  std::vector<std::string> IngoreTags;     // bodies a tool cannot start on (scene data)
  std::vector<ToolTemplate> toolTemplates;  // scene data
  bool isConnected = false;                 // a placing gesture is under way
  eng::Ref<eng::Object> connectPoint;       // the first anchor
  eng::Ref<eng::Rigidbody2D> rigiPoint;     // the first body
  eng::Ref<eng::Object> toolObject;         // the tool being placed
  eng::Ref<ToolCore> toolCore;

  void OnEnable() override;
  void OnDisable() override;

  // Hub handlers.
  void OnSelectTool(ToolType toolType);
  void OnTouchBegan(eng::RaycastHit2D hit);
  void OnTouchDrag(eng::Vector2 touchPosition);
  void OnTouchEnded(eng::Vector2 touchPosition);

  // The first template of ToolSelect's type, or nullptr.
  const ObjectTemplate* GetToolTemplate() const;
  // A new child "tool" of the hit collider's object at the point (z 0).
  eng::Transform* GetPoint(eng::RaycastHit2D hit, eng::Vector2 point);
  void SetupLineRenderer(eng::Transform* point);
  bool IsIngoreTag(std::string_view tag) const;

  // The body a hit joins: the one on the collider's own object, else the one it is attached to.
  static eng::Rigidbody2D* BodyOf(const eng::RaycastHit2D& hit);
  // A world point in the body's own frame, or the point itself without a body (the world).
  static eng::Vector2 AnchorOn(const eng::Rigidbody2D* body, eng::Vector3 worldPoint);
};

class ToolCore : public eng::Component {
 public:
  std::string TypeName() const override { return "ToolCore"; }

  // Spring settings of the first joint (template data).
  static constexpr float kDefaultDamping = 0.1f;
  static constexpr float kDefaultFrequency = 1.5f;

  ToolType toolType = ToolType::None;       // template data
  ToolPoint toolPoint = ToolPoint::OnePoint;
  eng::Ref<eng::LineRenderer> lineRenderer;  // template data, 2 points
  eng::Ref<eng::Object> sPoint;              // template data: the free end with its body and joints
  eng::Ref<eng::Object> ePoint;              // the first anchor
  float damping = kDefaultDamping;
  float frequency = kDefaultFrequency;
  bool IsMove = false;
  std::vector<eng::Ref<eng::Joint2D>> joint2D;  // every joint on sPoint, in component order
  eng::Ref<eng::Collider2D> col;
  eng::Ref<eng::Rigidbody2D> rb;

  // ---- virtual operations, in slot order
  virtual void InitializeObject();
  virtual void SetupEPoint(eng::Transform* point);
  virtual void SetupJoint(eng::Rigidbody2D* rb2d, eng::Vector2 point) {}
  virtual void SetupExtraJoint(eng::Rigidbody2D* rb2d, eng::Vector2 point) {}

  // Hub handlers, while enabled: moving a placed tool's free end.
  void OnTouchBegan(eng::RaycastHit2D hit);
  void OnTouchDrag(eng::Vector2 touchPosition);
  void OnTouchEnded(eng::Vector2 touchPosition);

  // The free end at a world point (z 0).
  void SetupSPointPostion(eng::Vector3 positon);
  // Back to the template pool, joints let go, the line at the origin.
  void RemoveObject();

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

  // The body the joint at this index was joined to (empty when none or destroyed) and whether it was
  // joined to one at all (false: unjoined, or joined to the world).
  eng::Rigidbody2D* JoinedBody(size_t index) const;

 protected:
  // Both joints have been let go of their bodies (a new gesture, or the tool removed).
  void ForgetJoined();
  // The second anchor is being joined: the tool hangs between two ends, its own hook collider off
  // and its body free.
  void BecomeTwoPoint();
  // Records what joint `index` is now joined to.
  void NoteJoined(size_t index, eng::Rigidbody2D* body);

 private:
  // A joined body is gone once its object is inactive or its root's core is Broken.
  bool IsGone(size_t index) const;
  void DrawLine();

  struct Joined {
    eng::Ref<eng::Rigidbody2D> body;
    bool hasBody = false;
  };
  Joined joined_[2];
};

// The rope: two distance joints that hold a maximum only, so the rope can go slack.
class RopeTool : public ToolCore {
 public:
  std::string TypeName() const override { return "RopeTool"; }
  std::vector<eng::Ref<eng::DistanceJoint2D>> distanceJoint2D;  // 2 entries

  void InitializeObject() override;
  void SetupJoint(eng::Rigidbody2D* rb2d, eng::Vector2 point) override;
  void SetupExtraJoint(eng::Rigidbody2D* rb2d, eng::Vector2 point) override;
};

// The four spring tools share one code; their look and settings come from their templates.
class SpringToolBase : public ToolCore {
 public:
  std::vector<eng::Ref<eng::SpringJoint2D>> springJoint2D;  // 2 entries

  void InitializeObject() override;
  void SetupJoint(eng::Rigidbody2D* rb2d, eng::Vector2 point) override;
  void SetupExtraJoint(eng::Rigidbody2D* rb2d, eng::Vector2 point) override;
};

class SpringTool : public SpringToolBase {
 public:
  std::string TypeName() const override { return "SpringTool"; }
};
class SteelTool : public SpringToolBase {
 public:
  std::string TypeName() const override { return "SteelTool"; }
};
class WoodTool : public SpringToolBase {
 public:
  std::string TypeName() const override { return "WoodTool"; }
};
class BandageTool : public SpringToolBase {
 public:
  std::string TypeName() const override { return "BandageTool"; }
};

class DynamicCollider : public eng::Component {
 public:
  std::string TypeName() const override { return "DynamicCollider"; }
  static constexpr float kOffsetX = 0.33f;

  eng::Ref<eng::BoxCollider2D> boxCollider;
  eng::Ref<ToolCore> toolCore;

  void Start() override;
  // Lays the trigger along the tool's line from a to b, `width` wide.
  void FollowLine(eng::Vector3 a, eng::Vector3 b, float width);
  // Back to no fixture at all.
  void Collapse();

 private:
  float lastAngle_ = 0.0f;
};
