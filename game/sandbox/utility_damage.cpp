// UtilityDamage: the root link and the two reports forwarded to it.
#include "game/sandbox/utility_damage.h"

#include "game/sandbox/utility_core.h"

void UtilityDamage::Start() {
  if (eng::Object* root = gameObject()->root()) UtilityCore = root->GetComponent<::UtilityCore>();
}

::UtilityCore* UtilityDamage::Root() {
  // The stored link is tried first. When it is empty, the root is searched and the result kept, so
  // reports work before Start has run. Null means there is no object, no root or no UtilityCore on
  // it.
  if (::UtilityCore* c = UtilityCore.Get()) return c;
  eng::Object* root = gameObject() ? gameObject()->root() : nullptr;
  if (!root) return nullptr;
  UtilityCore = root->GetComponent<::UtilityCore>();
  return UtilityCore.Get();
}

void UtilityDamage::ReportWeapon(std::vector<eng::Object*> gos) {
  if (::UtilityCore* c = Root()) c->ReportWeapon(std::move(gos));
}

void UtilityDamage::Report(const std::vector<std::string>& message) {
  if (::UtilityCore* c = Root()) c->Report(message);
}
