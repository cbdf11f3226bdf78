// The titan's skill slots. CharacterSkill, on the titan's root, holds one slot per control button;
// a skill button's use (the hub's OnCharacterUsingSkill) switches the chosen slot's skill components
// on and every other one off, and entering or leaving control switches them all off. Each skill
// component derives from CharacterSkillPrefabs and does its work every frame while it is on.
#pragma once

#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/ref.h"
#include "game/sandbox/enum_variable.h"

class UtilityCore;

class CharacterSkillPrefabs : public eng::Component {
 public:
  std::string TypeName() const override { return "CharacterSkillPrefabs"; }

  bool BlockingBySkill = false;  // while on, the stick does not aim the arms
  float damageSkills = 0.0f;     // the damage the skill deals
  bool enableSkill = false;
  // The body part the skill's object keeps up with (a titan's root stays where it was spawned
  // while its parts move); none: the object stays where it is.
  eng::Ref<eng::Object> anchor;

  // ---- virtual operations, in slot order ----
  // The skill's work of one frame.
  virtual void UsingSkills() {}
  virtual void EnableSkill() { enableSkill = true; }
  virtual void DisableSkill() { enableSkill = false; }

  void Update() override;

 protected:
  // The titan's root, whose parts the skill's own effects spare.
  eng::Object* TitanRoot() { return transform()->root()->gameObject(); }
  // Where the skill acts from: its object, kept on its anchor.
  eng::Vector3 SkillPosition() const { return transform()->position(); }
  // Follows the anchor now (also done each frame).
  void FollowAnchor();
};

struct CharacterSkillInfo {
  std::vector<eng::Ref<CharacterSkillPrefabs>> skillPrefabs;
};

class CharacterSkill : public eng::Component {
 public:
  std::string TypeName() const override { return "CharacterSkill"; }

  bool BlockingBySkill = false;
  eng::Ref<::UtilityCore> UtilityCore;              // the titan's
  std::vector<CharacterSkillInfo> characterSkillInfos;  // one slot per button, in order

  // Hub handler.
  void OnCharacterUsingSkill(CharacterSkills skills);
  // The titan's control changed: every skill off.
  void ChangeStateControl(bool isControl);

  void OnEnable() override;
  void OnDisable() override;

 private:
  void DisableAll();
};
