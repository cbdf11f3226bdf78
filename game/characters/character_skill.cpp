/*
 * Switches a titan's skills on and off and runs the enabled ones each frame. While enabled, the
 * component listens to the shared button event and to its core's control changes; OnDisable
 * removes those same bindings. A button turns on its slot's components and turns the others off,
 * while a control change turns them all off. Each skill moves to its anchor before its work for
 * the frame.
 */
#include "game/characters/character_skill.h"

#include "game/sandbox/game_event.h"
#include "game/sandbox/utility_core.h"

void CharacterSkillPrefabs::FollowAnchor() {
  if (eng::Object* a = anchor.Get()) transform()->SetPosition(a->transform()->position());
}

void CharacterSkillPrefabs::Update() {
  FollowAnchor();
  if (enableSkill) UsingSkills();
}

void CharacterSkill::OnEnable() {
  if (!UtilityCore) UtilityCore = GetComponent<::UtilityCore>();
  GameEvent::OnCharacterUsingSkill.Add(eng::bind<&CharacterSkill::OnCharacterUsingSkill>(this));
  if (::UtilityCore* u = UtilityCore.Get()) u->ChangeStateControl.Add(eng::bind<&CharacterSkill::ChangeStateControl>(this));
}

void CharacterSkill::OnDisable() {
  GameEvent::OnCharacterUsingSkill.Remove(eng::bind<&CharacterSkill::OnCharacterUsingSkill>(this));
  if (::UtilityCore* u = UtilityCore.Get()) u->ChangeStateControl.Remove(eng::bind<&CharacterSkill::ChangeStateControl>(this));
}

void CharacterSkill::DisableAll() {
  for (CharacterSkillInfo& slot : characterSkillInfos)
    for (const eng::Ref<CharacterSkillPrefabs>& r : slot.skillPrefabs)
      if (CharacterSkillPrefabs* s = r.Get()) s->DisableSkill();
}

void CharacterSkill::OnCharacterUsingSkill(CharacterSkills skills) {
  ::UtilityCore* u = UtilityCore.Get();
  // Every titan hears every button: only the steered one answers, and flying is not a slot.
  if (!u || !u->IsControlCharacter || skills == CharacterSkills::SkillFourth) return;
  if (skills == CharacterSkills::None) {
    DisableAll();
    BlockingBySkill = false;
    return;
  }
  // None has already returned, so a skill of value 2 picks slot 1. A value past the last slot
  // enables nothing and still disables the rest.
  const size_t chosen = static_cast<size_t>(skills) - 1;
  for (size_t i = 0; i < characterSkillInfos.size(); ++i)
    for (const eng::Ref<CharacterSkillPrefabs>& r : characterSkillInfos[i].skillPrefabs) {
      CharacterSkillPrefabs* s = r.Get();
      if (!s) continue;
      if (i == chosen) {
        BlockingBySkill = s->BlockingBySkill;
        s->EnableSkill();
      } else {
        s->DisableSkill();
      }
    }
}

void CharacterSkill::ChangeStateControl(bool) { DisableAll(); }
