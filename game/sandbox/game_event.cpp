/*
 * Builds the upgrade message text and empties the static event lists, which otherwise keep their
 * handlers for the life of the process.
 */
#include "game/sandbox/game_event.h"

#include "engine/core/text.h"

std::string GameEvent::Mode2UpgradeInfo(PoolName item, int level) {
  return eng::Format("{0}|{1}", PoolNameText(item), level);
}

void GameEvent::ResetForTests() {
  OnChangeLanguage.Clear();
  OnTouchBegan.Clear();
  OnTouchPBegan.Clear();
  OnTouchDrag.Clear();
  OnTouchEnded.Clear();
  OnInfluenceOfPower.Clear();
  OnSelectPower.Clear();
  OnSelectTool.Clear();
  OnTitanAbilityChange.Clear();
  OnAOEDamage.Clear();
  // This list and the next are references to the PoolEvents lists, so handlers added through
  // PoolEvents are dropped too.
  OnCreateObject.Clear();
  OnRemoveObject.Clear();
  OnItemSelected.Clear();
  OnActionSelected.Clear();
  OnTouchBeganPauseState.Clear();
  OnTouchMovePauseState.Clear();
  OnTouchEndPauseState.Clear();
  OnCharacterUsingSkill.Clear();
  OnReciveMessage.Clear();
  OnMode2Play.Clear();
  OnMode2Stop.Clear();
  OnMode2Upgrade.Clear();
}
