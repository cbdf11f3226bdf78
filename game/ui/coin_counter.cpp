/*
 * Keeps a label in step with the player's gold by comparing balances each frame. On a change the
 * count starts from the number the label shows at that moment, so a change halfway through a count
 * continues from there without a jump.
 */
#include "game/ui/coin_counter.h"

#include "engine/core/log.h"
#include "engine/core/text.h"
#include "game/framework/runtime_storage_data.h"

namespace {
int Balance(int fallback) {
  const auto& player = RuntimeStorageData::Player;
  // Callers pass the last seen balance, so a missing player record looks like no change.
  return player ? player->Gold : fallback;
}
}  // namespace

void QCoinCaculate::OnEnable() {
  if (!coinText.Get()) coinText = gameObject()->GetComponent<eng::Text>();
  qCoin = Balance(qCoin);
  CaculateQCoin();
}

void QCoinCaculate::Update() {
  const int balance = Balance(qCoin);
  if (balance == qCoin) return;
  qCoin = balance;
  CaculateQCoin();
}

void QCoinCaculate::CaculateQCoin() {
  eng::Text* text = coinText.Get();
  if (!text) return;
  std::optional<int> shown = eng::TryParseInt(text->text());
  if (!shown) {
    // The label must hold a number; anything else counts from 0.
    eng::Log::LogOnce(eng::LogLevel::Warning, "QCoinCaculate text", "QCoinCaculate: the label is not a number, counting from 0");
    shown = 0;
  }
  // The old count must end first, or both would write to the label.
  count_.Kill();
  eng::Ref<eng::Text> ref(text);
  auto current = std::make_shared<int>(*shown);
  count_ = eng::Tw::To<int>(
      text, [current] { return *current; },
      [current, ref](int v) {
        *current = v;
        if (eng::Text* t = ref.Get()) t->set_text(std::to_string(v));
      },
      qCoin, kCountTime);
  // Interface time: the count runs on while the game is paused under the shop.
  count_.SetRealTime(true);
  const int target = qCoin;
  count_.OnComplete([ref, target] {
    if (eng::Text* t = ref.Get()) t->set_text(std::to_string(target));
  });
}
