// The QCoin balance as the popups use it: whether it covers a price, and a change that is refused
// rather than letting the balance fall below zero or wrap. The balance lives in the saved player
// record.
#pragma once

namespace coin_purse {

int Balance();
bool IsEnough(int value);
// Adds change (negative to pay); false, with the balance untouched, when it is refused.
bool Change(int change);

}  // namespace coin_purse
