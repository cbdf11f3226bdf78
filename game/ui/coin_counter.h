// QCoinCaculate: the coin counter label of the screens. It follows the player's balance: whenever
// the balance differs from the one it last saw, it counts the shown number to the new balance over
// one second.
#pragma once

#include "engine/core/ref.h"
#include "engine/core/tween.h"
#include "engine/ui/text.h"

class QCoinCaculate : public eng::Component {
 public:
  std::string TypeName() const override { return "QCoinCaculate"; }
  static constexpr float kCountTime = 1.0f;

  int qCoin = 0;  // the balance last seen
  eng::Ref<eng::Text> coinText;

  // Counts from the number shown to qCoin.
  void CaculateQCoin();

  void OnEnable() override;
  void Update() override;

 private:
  eng::Tween count_;
};
