// The coin shop on the game's own screens: where it opens and returns to, its tabs, and the free
// coins of the "Special" package with the advertising kit's answers.
#include <gtest/gtest.h>

#include "engine/ui/selectable.h"
#include "game/framework/runtime_storage_data.h"
#include "game/ui/coin_counter.h"
#include "game/sandbox/game_manager.h"
#include "game/ui/coin_shop.h"
#include "tests/ui/play_screen_fixture.h"

namespace {

// The kit's front as a test drives it: every request waits for the test's answer.
class HeldAds final : public AdShowFront {
 public:
  // Each ShowAd call leaves one entry, in call order. The callback stays stored after it is
  // called, so a test can answer the same request twice.
  struct Request {
    std::string key;
    std::function<void(bool)> done;
    // Tells only whether the caller passed a delay of its own; the delay's value is not kept.
    bool overridden = false;
  };
  // Records the call and returns without answering. Until a test calls the stored function, the
  // shop is in the state of an advertisement still running.
  void ShowAd(const std::string& key, std::function<void(bool)> onComplete, std::optional<float> delay) override {
    requests.push_back({key, std::move(onComplete), delay.has_value()});
  }
  std::vector<Request> requests;
};

// Runs the real play screens with a held advertising front. The front is shared between the
// fixture and the shop, while the shop and canvas manager are borrowed pointers read once the
// screens are up.
class CoinShopTest : public PlayScreenTest {
 protected:
  // The player data and the front are in place before the screens open, and the pointers are read
  // two frames later. A new player starts with 0 gold, which the failure test relies on.
  void SetUp() override {
    PlayScreenTest::SetUp();
    RuntimeStorageData::CreateData();
    ads = std::make_shared<HeldAds>();
    QCoinUICanvas::SetAdFrontForTests(ads);
    OpenPlayScreens(640, 360);
    Frames(2);
    shop = QCoinUICanvas::Current();
    cm = CanvasManager::Current();
  }
  // The held front is taken out first, then the screens go, and the player data is reset last.
  void TearDown() override {
    QCoinUICanvas::SetAdFrontForTests(nullptr);
    PlayScreenTest::TearDown();
    RuntimeStorageData::ResetForTests();
  }
  // The suffix is added here, so "QCoin" looks up "QCoinUICanvas". Shown uses the result
  // unchecked, so the name must belong to an existing screen.
  eng::Object* Screen(const char* name) const { return cm->FindCanvas(std::string(name) + "UICanvas"); }
  bool Shown(const char* name) const { return Screen(name)->activeInHierarchy(); }
  eng::Button* FreeButton() const {
    return shop->ShopContent->FindChild("Special-1-Free")->GetComponentInChildren<eng::Button>(true);
  }
  eng::Text* ShopCounter() const { return Screen("QCoin")->FindDeep("QCoinCaculate")->GetComponent<eng::Text>(); }
  static int Gold() { return RuntimeStorageData::Player->Gold; }

  std::shared_ptr<HeldAds> ads;
  QCoinUICanvas* shop = nullptr;
  CanvasManager* cm = nullptr;
};

// Follows one payment from the press to the label. Gold changes inside the completion call itself,
// while the label only catches up over the following second.
TEST_F(CoinShopTest, AWatchedAdvertisementPaysOnceAndTheCounterCountsUp) {
  ASSERT_NE(shop, nullptr);
  shop->Shop("Special");
  RunSeconds(0.4f);
  ASSERT_TRUE(Shown("QCoin"));
  // Gold is written directly, with no call to the shop. The label must find the new value by
  // itself and reach 100 before the payment is measured against it.
  RuntimeStorageData::Player->Gold = 100;
  RunSeconds(1.2f);
  ASSERT_EQ(ShopCounter()->text(), "100");

  FreeButton()->onClick.Invoke();
  FreeButton()->onClick.Invoke();  // pressed again while the advertisement runs
  ASSERT_EQ(ads->requests.size(), 1u) << "one request";
  EXPECT_EQ(ads->requests[0].key, "OPEN_AD_NATIVE");
  EXPECT_FALSE(ads->requests[0].overridden);
  EXPECT_TRUE(shop->_isProcessingSpecial);
  EXPECT_EQ(Gold(), 100) << "nothing before the advertisement ends";

  ads->requests[0].done(true);
  const int paid = Gold() - 100;
  EXPECT_GE(paid, 10);
  EXPECT_LE(paid, 29);
  EXPECT_FALSE(shop->_isProcessingSpecial);
  ads->requests[0].done(true);  // the kit reports the same request twice
  EXPECT_EQ(Gold(), 100 + paid) << "a second completion pays nothing";

  // The label is caught on its way: with 20 coins paid it must read between 101 and 119 here, and
  // exactly 120 after the further 0.6 s. A label that jumped to the total would fail the upper
  // bound.
  Frames(2);
  RunSeconds(0.5f);
  const int midway = std::stoi(ShopCounter()->text());
  EXPECT_GT(midway, 100);
  EXPECT_LT(midway, 100 + paid);
  RunSeconds(0.6f);
  EXPECT_EQ(ShopCounter()->text(), std::to_string(100 + paid));
}

// Gold staying at 0 is only half of the check. The second press must create a second request,
// which shows that the failed answer really released the processing flag.
TEST_F(CoinShopTest, AFailedAdvertisementPaysNothingAndFreesTheButton) {
  shop->Shop("Special");
  FreeButton()->onClick.Invoke();
  ASSERT_EQ(ads->requests.size(), 1u);
  ads->requests[0].done(false);
  EXPECT_EQ(Gold(), 0);
  EXPECT_FALSE(shop->_isProcessingSpecial);
  FreeButton()->onClick.Invoke();
  EXPECT_EQ(ads->requests.size(), 2u) << "the button works again";
}

// Both ends of the range must turn up, not just stay unbroken. If the twenty amounts are equally
// likely, 300 draws miss a given end with a chance of (19/20)^300, about 2 in ten million.
TEST_F(CoinShopTest, FreeCoinsFallWithinTenToTwentyNine) {
  // The starting values lie outside the expected range on the opposite sides, so the first payment
  // replaces both.
  int low = 100, high = 0;
  for (int i = 0; i < 300; ++i) {
    // Gold adds up over the rounds, so each payment is measured from the balance just before it.
    const int before = Gold();
    shop->Shop("Special");
    FreeButton()->onClick.Invoke();
    ads->requests.back().done(true);
    const int paid = Gold() - before;
    low = std::min(low, paid);
    high = std::max(high, paid);
  }
  EXPECT_EQ(low, 10);
  EXPECT_EQ(high, 29);
}

// With no front to ask, the press itself must lead to payment. Two frames are allowed for it, so
// the test does not depend on whether the answer comes at once or a frame later.
TEST_F(CoinShopTest, WithoutTheKitTheAdvertisementCountsAsWatched) {
  QCoinUICanvas::SetAdFrontForTests(nullptr);
  shop->Shop("Special");
  FreeButton()->onClick.Invoke();
  Frames(2);
  EXPECT_GE(Gold(), 10);
  EXPECT_FALSE(shop->_isProcessingSpecial);
}

TEST_F(CoinShopTest, ATabShowsExactlyItsPackagesAndMarksItsButton) {
  struct Case {
    const char* tab;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {"Coin", {"Coin-0-Link", "Coin-1-Soon", "Coin-2-Soon", "Coin-3-Soon"}},
      {"Special", {"Special-1-Free"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    // The visible cards are gathered in child order and compared as a whole list, so a missing
    // card, an extra one or a changed order fails. The mark of a tab button is its first child.
    shop->ShopSelectTab(c.tab);
    std::vector<std::string> shown;
    for (eng::Transform* t : shop->ShopContent->transform()->children())
      if (t->gameObject()->activeSelf()) shown.push_back(t->gameObject()->name());
    EXPECT_EQ(shown, c.shown);
    for (const auto& tab : shop->ShopTabs)
      EXPECT_EQ(tab->transform()->GetChild(0)->gameObject()->activeSelf(), tab->name() == c.tab) << tab->name();
  }
  // The link card leads to the free coins.
  shop->ShopSelectTab("Coin");
  shop->ShopContent->FindChild("Coin-0-Link")->GetComponentInChildren<eng::Button>(true)->onClick.Invoke();
  EXPECT_TRUE(shop->ShopContent->FindChild("Special-1-Free")->activeSelf());
  EXPECT_FALSE(shop->ShopContent->FindChild("Coin-0-Link")->activeSelf());
}

TEST_F(CoinShopTest, TheShopReturnsToWhereItWasOpened) {
  struct Case {
    const char* name;
    const char* under;  // the screen shown before the shop
    std::function<void(QCoinUICanvas*)> open;
    const char* back;  // the screen shown after "Main"
    bool upgradeAgain;  // the upgrade popup opens again, the round paused
  };
  const Case cases[] = {
      {"full screen from the main screen", "Main", [](QCoinUICanvas* s) { s->Shop("Coin"); }, "Main", false},
      {"over the sandbox", "Game", [](QCoinUICanvas* s) { s->SelectShopFromGame(); }, "Game", false},
      {"over the titan control", "CharacterControl", [](QCoinUICanvas* s) { s->SelectShopFromGame(); },
       "CharacterControl", false},
      {"over KillThem", "Kill", [](QCoinUICanvas* s) { s->SelectShopFromKillThem(); }, "Kill", true},
      // After a KillThem visit a full-screen one still returns to the main screen.
      {"full screen again", "Main", [](QCoinUICanvas* s) { s->Shop("Coin"); }, "Main", false},
  };
  // The visits share one shop, so each starts from a known state: the KillThem case ends with the
  // upgrade popup open and the round paused, and both would leak into the next case.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cm->HideAllPopup();
    GameManager::Get()->GameState = GameState::Default;
    RunSeconds(0.4f);
    cm->SelectCanvas(c.under);
    RunSeconds(0.4f);
    c.open(shop);
    RunSeconds(0.4f);
    EXPECT_TRUE(Shown("QCoin"));
    EXPECT_EQ(Screen("QCoin")->GetComponent<eng::CanvasGroup>()->alpha(), 1.0f);
    // Only the main screen gives way to the shop. Under the other three screens the shop is an
    // overlay, and the screen below must still be active.
    const bool overlay = std::string(c.under) != "Main";
    EXPECT_EQ(Shown(c.under), overlay) << "laid over, the screen below stays";
    EXPECT_TRUE(shop->ShopContent->FindChild("Coin-0-Link")->activeSelf()) << "opens on the Coin tab";

    Screen("QCoin")->FindChild("Back")->GetComponent<eng::Button>()->onClick.Invoke();
    RunSeconds(0.4f);
    EXPECT_FALSE(Shown("QCoin"));
    EXPECT_TRUE(Shown(c.back));
    EXPECT_EQ(cm->popup == Popup::Upgrade, c.upgradeAgain);
    EXPECT_EQ(GameManager::Get()->GameState == GameState::Pause, c.upgradeAgain);
    // The remembered screen must be forgotten on the way back, or a later visit could return to
    // the wrong place.
    EXPECT_TRUE(shop->LastCanvas.empty());
  }
}

// Presses the button the player sees instead of calling Shop, so the wiring from the main screen
// is covered too.
TEST_F(CoinShopTest, TheMainScreensShopButtonOpensTheShopFullScreen) {
  Screen("Main")->FindDeep("Shop")->GetComponent<eng::Button>()->onClick.Invoke();
  RunSeconds(0.4f);
  EXPECT_TRUE(Shown("QCoin"));
  EXPECT_FALSE(Shown("Main"));
  EXPECT_TRUE(shop->ShopContent->FindChild("Coin-0-Link")->activeSelf());
}

TEST_F(CoinShopTest, TheCounterReadsALabelThatIsNotANumberAsZero) {
  eng::Text* counter = ShopCounter();
  // Text without digits cannot be parsed as a number. Counting must start from 0 and still arrive
  // at 50 within the 1.2 s.
  counter->set_text("lots");
  shop->Shop("Coin");
  RuntimeStorageData::Player->Gold = 50;
  RunSeconds(1.2f);
  EXPECT_EQ(counter->text(), "50");
}

}  // namespace
