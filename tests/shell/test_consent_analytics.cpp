// The analytics link and the consent wrapper over our stand-ins: what reaches the services, in
// which order, and what the loading gates see.
#include <gtest/gtest.h>

#include <fstream>

#include "engine/ui/ui_builder.h"
#include "tests/shell/shell_fixture.h"

namespace {

namespace svc = eng::services;
using Events = std::vector<std::string>;

class ServicesTest : public ShellTest {
 protected:
  static svc::AnalyticsStandIn& Analytics() { return *svc::AnalyticsStandInOrNull(); }
  static svc::ConsentStandIn& Consent() { return *svc::ConsentStandInOrNull(); }

  // An analytics link and a consent wrapper, in a shell whose gates are otherwise open.
  FirebaseManager* StartLink() {
    // The values are ads, firebase, consent and estimate in that order. The consent gate starts
    // closed, so a test that later finds IsUMPReady true knows that the gathering set it.
    StartWith({true, true, false, 1.0f});
    return FirebaseManager::Current();
  }
  static Tarsel::UMP* Ump() { return Tarsel::UMP::Instance.Get(); }

  // A continuation that counts its starts.
  std::function<eng::Routine()> Counting() {
    // The captured this lives in the closure and not in the coroutine's frame, so whoever holds
    // this function must keep it alive until the body has run.
    return [this]() -> eng::Routine {
      ++continuations_;
      co_return;
    };
  }
  // Belongs to the fixture and not to the scene, so a test that loops over cases must zero it
  // itself.
  int continuations_ = 0;
};

TEST_F(ServicesTest, EventsSentBeforeTheServiceIsReadyArriveAfterItInTheirOrder) {
  // No frame runs between the start and the two log calls below, so both come before the link can
  // be ready.
  FirebaseManager* link = StartLink();
  ASSERT_NE(link, nullptr);
  link->LogUMP("first");
  link->LogEvent("second");
  EXPECT_TRUE(Analytics().events().empty()) << "queued until ready";
  EXPECT_EQ(link->Messages.size(), 2u);
  // Long enough for the dependency check to answer, yet well short of the 1 s at which the link
  // opens its gate.
  RunTo(0.2f);
  EXPECT_TRUE(link->IsInitialized);
  EXPECT_TRUE(Analytics().collectionEnabled());
  EXPECT_EQ(Analytics().events(), (Events{"first", "second"}));
  EXPECT_TRUE(link->Messages.empty());
  link->LogUMP("third");
  EXPECT_EQ(Analytics().events().back(), "third") << "sent at once once ready";

  // The form with parameters only logs.
  eng::LogCapture log;
  // The count below stays at 3 (first, second, third), which shows that this overload hands
  // nothing to the service.
  link->LogEvent("with", {"a=1", "b=2"});
  EXPECT_EQ(Analytics().events().size(), 3u);
  EXPECT_TRUE(log.Contains("[FirebaseManager] Log event: with"));
  EXPECT_TRUE(log.Contains("[FirebaseManager] Log parameter: a=1"));
  EXPECT_TRUE(log.Contains("[FirebaseManager] Log parameter: b=2"));
  // One line for the event name and one for each of the two parameters.
  EXPECT_EQ(log.Count(eng::LogLevel::Debug), 3) << "at debug level";
}

TEST_F(ServicesTest, AFailedDependencyCheckNeverSendsButStillOpensTheGate) {
  // Set before the shell is built, because the link asks for the dependencies on its own once it
  // starts.
  Analytics().scenario.dependencies = svc::DependencyStatus::UnavailableMissing;
  eng::LogCapture log;
  FirebaseManager* link = StartLink();
  link->LogUMP("lost");
  RunTo(0.5f);
  EXPECT_FALSE(link->IsInitialized);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"));
  // The check has already failed here and the gate is still closed: the failure neither opens it
  // early nor keeps it closed at 1.1 s.
  EXPECT_FALSE(M()->IsFirebase);
  RunTo(1.1f);
  EXPECT_TRUE(M()->IsFirebase);
  // Several more seconds give the queued "lost" every chance to slip out.
  RunTo(5.0f);
  EXPECT_TRUE(Analytics().events().empty());
  EXPECT_EQ(Analytics().fetchCount(), 0);
  // With no fetch made, the getters give 0.1 and 15, the same values the failed fetches below
  // leave in place.
  EXPECT_FLOAT_EQ(link->GetScaleBtn(), 0.1f);
  EXPECT_EQ(link->GetRefreshNative(), 15);
}

TEST_F(ServicesTest, TheGateOpensAboutOneSecondAfterStartEvenWhenTheServiceNeverAnswers) {
  // The check gets no answer at all, so only the link's own timer can open the gate; 0.9 s and 1.1
  // s bracket its one second.
  Analytics().scenario.hangCheck = true;
  FirebaseManager* link = StartLink();
  RunTo(0.9f);
  EXPECT_FALSE(M()->IsFirebase);
  RunTo(1.1f);
  EXPECT_TRUE(M()->IsFirebase);
  EXPECT_FALSE(link->IsInitialized);
}

TEST_F(ServicesTest, RemoteValuesAreReadOnlyFromASuccessfulFetch) {
  struct Case {
    const char* name;
    svc::FetchStatus status;
    bool completes;
    float scale;
    long refresh;
    bool rate;
    const char* error;
  };
  // The "unfinished" row pairs a Success status with an incomplete fetch, so it passes only if
  // completion is tested before the status is believed.
  const Case cases[] = {
      {"success", svc::FetchStatus::Success, true, 0.25f, 30, true, nullptr},
      {"failure", svc::FetchStatus::Failure, true, 0.1f, 15, false,
       "FetchComplete was unsuccessful\nLastFetchStatus: Failure"},
      {"unfinished", svc::FetchStatus::Success, false, 0.1f, 15, false, "Retrieval hasn't finished."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Must come before the scenario is filled in. Each case expects a fetch count of exactly 1, so
    // nothing may remain from the case before.
    SpineTest::Reset();
    RuntimeStorageData::ResetForTests();
    Analytics().scenario.fetch = c.status;
    Analytics().scenario.fetchCompletes = c.completes;
    // Offered in all three cases. A failing case that still reads 0.1 and 15, and not 0.25 and 30,
    // shows that the values were ignored.
    Analytics().scenario.values = {{"ad_scale_btn", 0.25}, {"ad_refresh_time", 30}, {"Enable_Rate", 2}};
    eng::LogCapture log;
    FirebaseManager* link = StartLink();
    RunTo(2.0f);
    // The attempt counts even when the fetch fails or never completes.
    EXPECT_EQ(Analytics().fetchCount(), 1);
    EXPECT_FLOAT_EQ(link->GetScaleBtn(), c.scale);
    EXPECT_EQ(link->GetRefreshNative(), c.refresh);
    EXPECT_EQ(link->IsRateActive, c.rate);
    // A null error marks the successful row, where the log shows the raw value 2 that turned
    // IsRateActive on.
    if (c.error) {
      EXPECT_TRUE(log.Contains(eng::LogLevel::Error, c.error));
    } else {
      EXPECT_TRUE(log.Contains("[FirebaseManager] Rate: 2"));
    }
  }
}

TEST_F(ServicesTest, AScenarioFileSetsTheStandInsAnswers) {
  std::filesystem::create_directories(folder_ / "services");
  std::ofstream(folder_ / "services" / "analytics.json")
      << R"({"dependencies": "UnavailableOther", "values": {"ad_refresh_time": 99}})";
  std::ofstream(folder_ / "services" / "consent.json") << R"({"status": "Required", "answer": "refuse"})";
  std::ofstream(folder_ / "services" / "broken.json") << "{not json";
  // A separate object, so loading files into it leaves the installed service alone.
  svc::AnalyticsStandIn fresh;
  EXPECT_TRUE(fresh.LoadScenarioFile((folder_ / "services" / "analytics.json").string()));
  EXPECT_EQ(fresh.scenario.dependencies, svc::DependencyStatus::UnavailableOther);
  EXPECT_EQ(fresh.scenario.values.at("ad_refresh_time"), 99);
  svc::ConsentStandIn consent;
  EXPECT_TRUE(consent.LoadScenarioFile((folder_ / "services" / "consent.json").string()));
  EXPECT_EQ(consent.scenario.status, svc::ConsentStatus::Required);
  // The word "refuse" in the file becomes a false consent flag in the scenario.
  EXPECT_FALSE(consent.scenario.consent);
  eng::LogCapture log;
  EXPECT_FALSE(fresh.LoadScenarioFile((folder_ / "services" / "broken.json").string()));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "is not a JSON object"));
  EXPECT_EQ(fresh.scenario.dependencies, svc::DependencyStatus::UnavailableOther) << "a bad file changes nothing";
  // A file that does not exist gives false, just like one that cannot be parsed.
  EXPECT_FALSE(fresh.LoadScenarioFile((folder_ / "services" / "missing.json").string()));
}

// ---------------------------------------------------------------- consent

TEST_F(ServicesTest, AConsentNotRequiredEndsTheGatheringWithOneContinuation) {
  StartLink();
  RunTo(0.3f);  // the analytics link is ready: events go straight out
  eng::LogCapture log;
  Ump()->StartGatherConsent(Counting());
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f) << "the game stands still";
  EXPECT_TRUE(Ump()->isChecking);
  // Counted in frames, not with RunTo: RunTo waits for the game clock, which the gathering holds
  // with a time scale of 0.
  for (int i = 0; i < 60; ++i) Frames(1);
  // The whole list is compared, so a stray form event such as ump_loadshow would fail here.
  EXPECT_EQ(Analytics().events(),
            (Events{"ump_reset", "ump_check", "ump_update_success_NotRequired", "ump_status_NotRequired"}));
  EXPECT_EQ(continuations_, 1);
  EXPECT_TRUE(Ump()->IsUMPReady);
  EXPECT_FALSE(Ump()->isChecking);
  EXPECT_FALSE(Ump()->HasUnknownError);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_TRUE(log.Contains("UMP UNKNOWN --> UPDATE"));
  EXPECT_TRUE(log.Contains("UMP Update NOTREQUIRED -- Consent has already been gathered or not required"));
  EXPECT_TRUE(log.Contains("[UMP] --------------------------------- Log All Consent Information "
                           "---------------------------------"));
  EXPECT_TRUE(log.Contains("[UMP] Consent Status : NotRequired"));
  EXPECT_TRUE(log.Contains("[UMP] Can Request Ads : True"));
  EXPECT_EQ(Consent().resets(), 1);
  ASSERT_EQ(Consent().requests().size(), 1u);
  // No debug geography or test device was set on the wrapper, so the request carries no debug
  // settings.
  EXPECT_FALSE(Consent().requests()[0].debug) << "a plain request";
}

TEST_F(ServicesTest, ARequiredConsentShowsTheFormAndEndsWithItsAnswer) {
  struct Case {
    const char* name;
    std::string formError;
    bool consent;
    Events events;
    bool canRequestAds;
    bool error;
  };
  // Consent and refusal send identical events and differ only in CanRequestAds. In the last row
  // the consent flag is unused, since no form opens to be answered, and the status stays Required.
  const Case cases[] = {
      {"consent", "", true,
       {"ump_reset", "ump_check", "ump_loadshow", "ump_loadshow_success", "ump_status_Obtained"}, true, false},
      {"refusal", "", false,
       {"ump_reset", "ump_check", "ump_loadshow", "ump_loadshow_success", "ump_status_Obtained"}, false, false},
      {"form fails", "no form", true,
       {"ump_reset", "ump_check", "ump_loadshow", "ump_loadshow_error", "ump_status_Required"}, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpineTest::Reset();
    RuntimeStorageData::ResetForTests();
    continuations_ = 0;
    Consent().scenario.status = svc::ConsentStatus::Required;
    // Keeps the form open until the test calls Answer, so the waiting state can be checked.
    Consent().scenario.answerForms = false;
    Consent().scenario.formError = c.formError;
    StartLink();
    RunTo(0.3f);
    // Both settings must be in place before the gathering starts, because its request carries
    // them; they are read back from the request at the end of the case.
    Ump()->debugGeography = svc::DebugGeography::EEA;
    Ump()->testDeviceIds = {"hashed-id"};
    Ump()->StartGatherConsent(Counting());
    Frames(60);
    // A form that fails to load ends the gathering by itself. Calling Answer makes sense only when
    // a form is showing.
    if (c.formError.empty()) {
      ASSERT_TRUE(Consent().formShowing());
      EXPECT_FALSE(Ump()->IsUMPReady) << "waiting for the player's answer";
      EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f);
      Consent().Answer(c.consent);
    }
    Frames(3);
    EXPECT_EQ(Analytics().events(), c.events);
    // True after a refusal and after a form error as well: it says that the gathering is over, not
    // that consent was given.
    EXPECT_TRUE(Ump()->IsUMPReady);
    EXPECT_EQ(Ump()->HasUnknownError, c.error);
    EXPECT_EQ(Ump()->CanRequestAds, c.canRequestAds);
    EXPECT_EQ(continuations_, 1);
    EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
    ASSERT_EQ(Consent().requests().size(), 1u);
    ASSERT_TRUE(Consent().requests()[0].debug);
    EXPECT_EQ(Consent().requests()[0].debug->geography, svc::DebugGeography::EEA);
    EXPECT_EQ(Consent().requests()[0].debug->testDeviceHashedIds, (std::vector<std::string>{"hashed-id"}));
  }
}

TEST_F(ServicesTest, AFailedUpdateStillEndsTheGathering) {
  // The update fails before any form is considered, so the expected events hold no ump_loadshow,
  // and the status stays Unknown.
  Consent().scenario.updateError = "network down";
  StartLink();
  RunTo(0.3f);
  eng::LogCapture log;
  Ump()->StartGatherConsent(Counting());
  Frames(60);
  EXPECT_EQ(Analytics().events(), (Events{"ump_reset", "ump_check", "ump_update_error_Unknown", "ump_status_Unknown"}));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "UMP UNKNOWN --> network down"));
  EXPECT_TRUE(Ump()->HasUnknownError);
  EXPECT_TRUE(Ump()->IsUMPReady);
  // The continuation runs after a failure too, so whatever waits on it is not left hanging.
  EXPECT_EQ(continuations_, 1);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
}

TEST_F(ServicesTest, ASecondGatheringWhileOneIsCheckingChangesNothing) {
  // The first update never answers, which keeps isChecking true for the rest of the test.
  Consent().scenario.hangUpdate = true;
  StartLink();
  RunTo(0.3f);
  Ump()->StartGatherConsent(Counting());
  Frames(5);
  // Copied by value: a reference would follow later events and make the comparison below pass
  // whatever happened.
  const Events before = Analytics().events();
  eng::LogCapture log;
  Ump()->StartGatherConsent(Counting());
  Frames(5);
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "UMP UNKNOWN CHECKING"));
  EXPECT_EQ(Analytics().events(), before);
  // Still one request and one reset, so the second call turned back before it touched the service.
  EXPECT_EQ(Consent().requests().size(), 1u);
  EXPECT_EQ(Consent().resets(), 1);
  EXPECT_TRUE(Ump()->isChecking);
  EXPECT_FALSE(Ump()->IsUMPReady);
  EXPECT_EQ(continuations_, 0);
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 0.0f) << "the first gathering still holds the game";
}

TEST_F(ServicesTest, EventsOfAGatheringBeforeTheLinkIsReadyAreQueued) {
  StartLink();
  Ump()->StartGatherConsent(Counting());  // at once, before the link's first frame
  EXPECT_TRUE(Analytics().events().empty());
  Frames(60);
  // The same four events in the same order as with a ready link: queueing changes when they
  // arrive, not what arrives.
  EXPECT_EQ(Analytics().events(),
            (Events{"ump_reset", "ump_check", "ump_update_success_NotRequired", "ump_status_NotRequired"}));
}

TEST_F(ServicesTest, AGatheringWithoutAKeptWrapperFailsAndChangesNothing) {
  eng::Object* o = eng::Object::Create("Loose");
  // Inactive before the component is added, so the wrapper does not wake and register itself yet.
  o->SetActive(false);
  auto* loose = o->AddComponent<Tarsel::UMP>();
  eng::LogCapture log;
  // Not awake: no instance was kept.
  eng::Routine r = loose->DOGatherConsent(Counting());
  // Waking comes first and the reset second. The other way round, the wrapper would be the kept
  // instance again when the routine starts.
  o->SetActive(true);
  Tarsel::UMP::ResetForTests();
  eng::Routines::Start(loose, std::move(r));
  EXPECT_TRUE(log.Contains(eng::LogLevel::Error, "UMP AdmobConsentController NULL"));
  // The routine gave up before holding the game, so the time scale was not touched.
  EXPECT_FLOAT_EQ(eng::Time::timeScale(), 1.0f);
  EXPECT_FALSE(loose->isChecking);
  EXPECT_TRUE(Consent().requests().empty());
}

TEST_F(ServicesTest, ALaterWrapperRemovesItsObject) {
  StartLink();
  Tarsel::UMP* first = Ump();
  // The object is active, so the component wakes as it is added. No frame runs before the checks,
  // so the removal must take effect at once.
  eng::Object::Create("Second UMP")->AddComponent<Tarsel::UMP>();
  EXPECT_EQ(Ump(), first);
  EXPECT_EQ(eng::World::Get().Find("Second UMP"), nullptr);
}

TEST_F(ServicesTest, ThePrivacyOptionsFormReportsItsOutcome) {
  struct Case {
    const char* name;
    std::string error;
    svc::PrivacyOptionsRequirementStatus requirement;
    bool interactable;
    const char* event;
  };
  // The requirement alone decides whether the button stays usable, and the error alone decides the
  // event; the "error" row keeps the button on.
  const Case cases[] = {
      {"required", "", svc::PrivacyOptionsRequirementStatus::Required, true, "ump_option_show_success"},
      {"not required", "", svc::PrivacyOptionsRequirementStatus::NotRequired, false, "ump_option_show_success"},
      {"error", "form gone", svc::PrivacyOptionsRequirementStatus::Required, true, "ump_option_show_error"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SpineTest::Reset();
    RuntimeStorageData::ResetForTests();
    Consent().scenario.privacy = c.requirement;
    Consent().scenario.privacyError = c.error;
    StartLink();
    RunTo(0.3f);
    // An update first, so the service knows the requirement.
    Ump()->StartGatherConsent(nullptr);
    Frames(60);
    eng::Canvas* canvas = eng::UiBuilder::MakeCanvas("Privacy");
    eng::Button* button = eng::UiBuilder::MakeButton(canvas->gameObject(), "Options", eng::UiRect::Fill(), "");
    // Starts enabled, so a disabled button afterwards can only be the wrapper's doing.
    button->set_interactable(true);
    std::optional<std::string> got;
    int calls = 0;
    Ump()->ShowPrivacyOptionsForm(button, [&](const std::string* message) {
      ++calls;
      // A null message means success, which the optional keeps apart from an empty text. The text
      // is copied, so nothing depends on the pointer after the callback returns.
      got = message ? std::optional<std::string>(*message) : std::nullopt;
    });
    Frames(3);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got.has_value(), !c.error.empty());
    if (got) {
      EXPECT_EQ(*got, c.error);
    }
    EXPECT_EQ(button->interactable(), c.interactable);
    // Stops the test before the index below: size() - 2 is unsigned and would wrap round with
    // fewer than two events.
    ASSERT_GE(Analytics().events().size(), 2u);
    EXPECT_EQ(Analytics().events()[Analytics().events().size() - 2], "ump_option_show");
    EXPECT_EQ(Analytics().events().back(), c.event);
  }
}

}  // namespace
