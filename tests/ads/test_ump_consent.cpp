// Consent before the ads start: one dismissal per request, whatever answers first.
#include "game/ads/ump_consent.h"
#include "tests/ads/ads_fixture.h"

using namespace qvkit::ads::admob;
using eng::services::ump::ConsentSdk;
using eng::services::ump::ConsentStatus;
using eng::services::TcfPreferences;

namespace {

// Looked for in every scenario, so the table also catches a time-out warning that appears where
// none belongs.
constexpr const char* kTimeout = "[GoogleUMPConsent] Timed out waiting for consent callback, resuming ad init.";

// The probe listens to the consent object that exists when SetUp() runs. A test that replaces the
// object has to attach the probe again.
class UmpConsentTest : public AdsTest {
 protected:
  eng::services::ump::ConsentScenario& Scenario() { return ConsentSdk::Get().scenario(); }
  std::shared_ptr<GoogleUMPConsent> consent = std::make_shared<GoogleUMPConsent>();
  EventProbe dismissed;
  void SetUp() override {
    AdsTest::SetUp();
    dismissed.Watch(consent->OnDismissed());
  }
};

// Each case runs until one step before the expected dismissal, checks that nothing has been
// dismissed yet, then takes the last step and expects exactly one. Both an early and a late
// dismissal fail.
TEST_F(UmpConsentTest, DismissalScenarios) {
  struct Case {
    const char* name;
    std::function<void(eng::services::ump::ConsentScenario&)> setup;
    // Only the sign is read: the answer is given one step before dismissedBy, so changing this
    // time alone moves nothing.
    double answerAt;  // when the player answers the form (< 0: never)
    // Seconds since RequestConsent(). With default latencies the update answers by 0.375 s and a
    // form load by 0.5 s after that, which gives 0.875 s for the form cases.
    double dismissedBy;
    bool timeoutWarning;
    std::string warning;  // another warning expected
  };
  const Case cases[] = {
      {"not required answers at 2 s",
       [](auto& s) { s.updateLatency = 2.0; }, -1, 2.0, false, ""},
      {"update never answers",
       [](auto& s) { s.updateHangs = true; }, -1, 8.0, true, ""},
      {"update errs",
       [](auto& s) { s.updateError = "Network unreachable."; }, -1, 0.375, false, "Network unreachable."},
      {"form loads in 3 s, the player takes 30 s",
       [](auto& s) {
         s.required = true;
         // The form is up at 0.375 + 3 = 3.375 s and stays for about 30 s, far longer than the 8 s
         // watchdog. No time-out is expected, so the watchdog must not run while the player reads.
         s.formLoadLatency = 3.0;
       },
       33.5, 33.625, false, ""},
      {"form load errs",
       [](auto& s) {
         s.required = true;
         s.formLoadError = "Form unavailable.";
       },
       -1, 0.875, false, "Form unavailable."},
      {"form load never answers",
       [](auto& s) {
         s.required = true;
         // The form load has a watchdog of its own, started when the update answers: 0.375 + 8 =
         // 8.375 s.
         s.formLoadHangs = true;
       },
       -1, 8.375, true, ""},
      {"form load answers with nothing",
       [](auto& s) {
         s.required = true;
         s.nullForm = true;
       },
       -1, 0.875, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAds();
    qvkit::ads::MainThreadDispatcher::IsExist();
    consent = std::make_shared<GoogleUMPConsent>();
    // The probe is shared by all cases, so its counters go back to zero and it is attached to the
    // new consent object before the request is made.
    dismissed.count = 0;
    dismissed.offMain = 0;
    dismissed.Watch(consent->OnDismissed());
    c.setup(Scenario());
    eng::LogCapture log;
    consent->RequestConsent();
    double t = 0;
    // Leaves exactly one step to go. The 1e-9 keeps a rounding error in t from adding a step too
    // many.
    while (t + 1e-9 < c.dismissedBy - kStep) {
      Step();
      t += kStep;
    }
    EXPECT_EQ(dismissed.count.load(), 0) << "dismissed early, before " << c.dismissedBy;
    if (c.answerAt >= 0) {
      EXPECT_TRUE(Presenter().consentShowing());
      Presenter().UserChoose(true);
    }
    Step();
    EXPECT_EQ(dismissed.count.load(), 1) << "by " << c.dismissedBy;
    EXPECT_EQ(dismissed.offMain.load(), 0);
    EXPECT_EQ(log.Contains(eng::LogLevel::Warning, kTimeout), c.timeoutWarning);
    if (!c.warning.empty()) {
      EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, c.warning));
    }
    // Twenty more seconds outlast an 8 s watchdog, so one left running after the dismissal would
    // show up as a second dismissal.
    Advance(20);
    EXPECT_EQ(dismissed.count.load(), 1) << "exactly once";
    EXPECT_FALSE(consent->requestInFlight());
  }
}

// The watchdog fires at 8 s, the update answers at 10 s and the checks end at 11 s. A form is
// required so that wrongly acting on the late answer would have something to show.
TEST_F(UmpConsentTest, LateAnswerAfterTheTimeOutIsIgnored) {
  Scenario().required = true;
  Scenario().updateLatency = 10.0;  // past the 8 s watchdog
  consent->RequestConsent();
  Advance(8.0);
  EXPECT_EQ(dismissed.count.load(), 1);
  Advance(3.0);
  EXPECT_EQ(dismissed.count.load(), 1);
  EXPECT_FALSE(Presenter().consentShowing()) << "no form is loaded for a late answer";
}

// The form would arrive at 0.375 + 9 = 9.375 s, one second after its watchdog. The second wait
// runs to 10.375 s to cover that moment.
TEST_F(UmpConsentTest, FormThatLoadsAfterItsWatchdogIsNeverShown) {
  Scenario().required = true;
  Scenario().formLoadLatency = 9.0;
  consent->RequestConsent();
  Advance(0.375 + 8.0);
  EXPECT_EQ(dismissed.count.load(), 1);
  Advance(2.0);
  EXPECT_FALSE(Presenter().consentShowing());
  EXPECT_EQ(dismissed.count.load(), 1);
}

// A request made while another is in flight starts no update and adds no dismissal of its own.
// Once the dismissal has come, the next request runs in full.
TEST_F(UmpConsentTest, OneRequestAtATimeThenANewOneAfterTheDismissal) {
  consent->RequestConsent();
  consent->RequestConsent();
  Advance(1.0);
  EXPECT_EQ(ConsentSdk::Get().updateCalls(), 1);
  EXPECT_EQ(dismissed.count.load(), 1);
  EXPECT_FALSE(ConsentSdk::Get().lastParameters().debugGeography.has_value()) << "no debug settings sent";
  consent->RequestConsent();
  Advance(1.0);
  EXPECT_EQ(ConsentSdk::Get().updateCalls(), 2);
  EXPECT_EQ(dismissed.count.load(), 2);
}

TEST_F(UmpConsentTest, CanRequestAdsFollowsThePlayersAnswer) {
  for (bool answer : {true, false}) {
    SCOPED_TRACE(answer);
    ConsentSdk::Get().Reset();
    Scenario().required = true;
    // The same consent object serves both passes, so the first request must have ended for the
    // second to be accepted.
    consent->RequestConsent();
    Advance(1.0);
    ASSERT_TRUE(Presenter().consentShowing());
    Presenter().UserChoose(answer);
    Step();
    EXPECT_EQ(consent->CanRequestAds(), answer);
  }
}

// ---- TCF reader ----

class TcfTest : public AdsTest {
 protected:
  void SetUp() override {
    AdsTest::SetUp();
    // A status that is not "not required", as after an update in the EEA.
    ConsentSdk::Get().scenario().required = true;
    // The update goes straight to the SDK and no form is answered, so the tests begin with consent
    // required but still open. Half a second is enough for the update to finish.
    ConsentSdk::Get().Update({}, {});
    Advance(0.5);
  }
  static TcfPreferences& Prefs() { return TcfPreferences::Get(); }
};

// In "0110" ids 2 and 3 are set. Id 5 lies past the end and a missing key has no bits at all; both
// read as false.
TEST_F(TcfTest, BitsAreCountedFromOne) {
  Prefs().SetString("k", "0110");
  const bool expected[] = {false, true, true, false, false};
  for (int id = 1; id <= 5; ++id) EXPECT_EQ(UmpTcfConsent::HasTcfBit("k", id), expected[id - 1]) << id;
  EXPECT_FALSE(UmpTcfConsent::HasTcfBit("missing", 1));
}

TEST_F(TcfTest, VendorConsentNeedsTheVendorAndEveryPurpose) {
  Prefs().SetInt(UmpTcfConsent::KeyGdprApplies, 1);
  std::string vendors(800, '0');
  // Ids count from one, so vendor 755 sits at index 754.
  vendors[754] = '1';
  Prefs().SetString(UmpTcfConsent::KeyVendorConsents, vendors);
  const std::vector<int> purposes{1, 3, 4};
  struct Case {
    const char* purposeString;
    bool expected;
  };
  // The purposes asked for are 1, 3 and 4: "1011" grants them all and lacks only purpose 2, which
  // nobody asked for, while "1001" lacks purpose 3.
  for (Case c : {Case{"1011", true}, Case{"1001", false}, Case{"", false}}) {
    SCOPED_TRACE(c.purposeString);
    Prefs().SetString(UmpTcfConsent::KeyPurposeConsents, c.purposeString);
    EXPECT_EQ(UmpTcfConsent::HasVendorConsent(755, &purposes, "[Tag]"), c.expected);
  }
  const std::vector<int> none;
  EXPECT_TRUE(UmpTcfConsent::HasVendorConsent(755, &none, "[Tag]")) << "no purpose asked";
  EXPECT_FALSE(UmpTcfConsent::HasVendorConsent(756, &none, "[Tag]")) << "vendor without consent";
  EXPECT_EQ(Prefs().lastOpenedName, Prefs().PackageName() + "_preferences");
  EXPECT_EQ(Prefs().lastOpenedMode, 0);
  EXPECT_EQ(Prefs().opens, Prefs().releases) << "every opened store is released";
}

TEST_F(TcfTest, OutsideGdprTheSdkDecidesAndNotRequiredReadsNothing) {
  Prefs().SetInt(UmpTcfConsent::KeyGdprApplies, 0);
  const std::vector<int> purposes{1};
  EXPECT_EQ(UmpTcfConsent::HasVendorConsent(755, &purposes, "[Tag]"), ConsentSdk::Get().CanRequestAds());

  ConsentSdk::Get().scenario().required = false;
  ConsentSdk::Get().Update({}, {});
  Advance(0.5);
  // The count must not move during the next call: a status of "not required" is answered before
  // the stored preferences are opened.
  int opens = Prefs().opens;
  EXPECT_TRUE(UmpTcfConsent::HasVendorConsent(755, &purposes, "[Tag]"));
  EXPECT_EQ(Prefs().opens, opens);
}

TEST_F(TcfTest, ReadFailuresAreWarningsAndFalse) {
  Prefs().SetInt(UmpTcfConsent::KeyGdprApplies, 1);
  // Every vendor has consent here, so a false result can only come from the failed read.
  Prefs().SetString(UmpTcfConsent::KeyVendorConsents, std::string(800, '1'));
  const std::vector<int> badPurpose{0};
  struct Case {
    const char* name;
    bool failReads;
    const std::vector<int>* purposes;
  };
  for (Case c : {Case{"the bridge fails", true, &badPurpose}, Case{"no purpose list", false, nullptr},
                 Case{"an id below 1", false, &badPurpose}}) {
    SCOPED_TRACE(c.name);
    // Set on every pass, so the failure of the first case does not leak into the others.
    Prefs().failReads = c.failReads;
    eng::LogCapture log;
    EXPECT_FALSE(UmpTcfConsent::HasVendorConsent(755, c.purposes, "[Tag]"));
    EXPECT_TRUE(log.Contains(eng::LogLevel::Warning, "[Tag] Read TCF failed: "));
    EXPECT_EQ(Prefs().opens, Prefs().releases) << "released on failure too";
  }
}

// Checked at 59.875 s and 60.125 s, an eighth of a second on either side of the limit. The second
// wait is cut short by an answer after 2 s.
TEST_F(TcfTest, WaitForConsentEndsWhenAnsweredOrAfterSixtySeconds) {
  bool done = false;
  UmpTcfConsent::WaitForConsentAsync([&] { done = true; });
  Advance(59.875);
  EXPECT_FALSE(done);
  Advance(0.25);
  EXPECT_TRUE(done);

  done = false;
  UmpTcfConsent::WaitForConsentAsync([&] { done = true; });
  Advance(2.0);
  ConsentSdk::Get().Answer(true);
  Advance(0.5);
  EXPECT_TRUE(done);
}

}  // namespace
