// Starting the ads network after consent, and carrying each paid impression to attribution.
#include "game/ads/game_apps_flyer.h"
#include "tests/ads/ads_fixture.h"

using namespace qvkit::ads::admob;
using eng::services::AttributionSdk;

namespace {

class AdsMediationTest : public AdsTest {};

TEST_F(AdsMediationTest, ConfigAsksForMainThreadEventsAndStartCompletesOnTheMainThread) {
  GoogleAdsConfig().RunConfig();
  EXPECT_TRUE(Sdk().raiseOnMainThread());

  // Undoes what RunConfig just set, so the completion can reach the probe on the main thread only
  // if the provider makes the hop itself.
  Sdk().SetRaiseAdEventsOnMainThread(false);  // the SDK answers on its own thread
  auto mediation = std::make_shared<GoogleAdsMediation>();
  EventProbe done;
  done.Watch(mediation->OnMediationInitializeCompleted());
  mediation->Initialize();
  // Three frames of 0.125 s bring the clock to 0.375 s, still too early; the fourth reaches 0.5 s,
  // where the completion is expected.
  Advance(0.375);
  EXPECT_EQ(done.count.load(), 0);
  Advance(0.125);
  EXPECT_EQ(done.count.load(), 1) << "a start with a failing network still completes";
  EXPECT_EQ(done.offMain.load(), 0);
}

TEST_F(AdsMediationTest, StartWithNobodyListeningOrAfterTheProviderWentDoesNothing) {
  auto mediation = std::make_shared<GoogleAdsMediation>();
  mediation->Initialize();
  auto gone = std::make_shared<GoogleAdsMediation>();
  EventProbe late;
  late.Watch(gone->OnMediationInitializeCompleted());
  gone->Initialize();
  // Drops the last reference while the SDK's answer is still pending. The SDK finishes its own
  // start all the same, as the last check shows.
  gone.reset();
  Advance(1.0);
  EXPECT_EQ(late.count.load(), 0);
  EXPECT_TRUE(Sdk().initialized());
}

TEST_F(AdsMediationTest, PaidHubBuildsTheRecordOnlyForListeners) {
  std::vector<int64_t> paid;
  GoogleAdsMediation::OnPaid().Subscribe([&](AdValue v) { paid.push_back(v.valueMicros); });
  GoogleAdsMediation::RaisePaid({1500, "USD", 1}, std::nullopt, AdPaidInfo::FormatBanner, std::nullopt);
  EXPECT_EQ(paid, (std::vector<int64_t>{1500}));

  std::vector<AdPaidInfo> infos;
  GoogleAdsMediation::OnPaidInfo().Subscribe([&](AdPaidInfo i) { infos.push_back(i); });
  // This raise has neither unit nor format, and the record carries empty strings in their place.
  // The value-only listener hears it too, which is why paid ends with two entries.
  GoogleAdsMediation::RaisePaid({20, "EUR", 2}, std::nullopt, std::nullopt, ResponseInfo{"net", "r1"});
  ASSERT_EQ(infos.size(), 1u);
  EXPECT_EQ(infos[0].AdUnitId, "");
  EXPECT_EQ(infos[0].AdFormat, "");
  EXPECT_EQ(infos[0].AdValue.currencyCode, "EUR");
  ASSERT_TRUE(infos[0].ResponseInfo.has_value());
  EXPECT_EQ(infos[0].ResponseInfo->responseId, "r1");
  EXPECT_EQ(paid.size(), 2u);
}

TEST_F(AdsMediationTest, RevenueIsReportedInCurrencyUnitsWithCountryAndPlacement) {
  eng::services::SetDeviceRegionForTests("GB");
  eng::LogCapture log;
  quorvex::GameAppsFlyer::SendAdRevenue(1500.0, "USD");
  // A reference to the SDK's own list, so the second report below shows up in it without another
  // fetch.
  const auto& rev = AttributionSdk::Get().revenue();
  ASSERT_EQ(rev.size(), 1u);
  EXPECT_EQ(rev[0].data.monetizationNetwork, "admob");
  EXPECT_EQ(rev[0].data.mediationNetwork, eng::services::MediationNetwork::GoogleAdMob);
  EXPECT_EQ(rev[0].data.currencyIso4217Code, "USD");
  // The amount goes in as millionths of a currency unit: 1500 / 1,000,000 = 0.0015.
  EXPECT_DOUBLE_EQ(rev[0].data.eventRevenue, 0.0015);
  using P = std::vector<std::pair<std::string, std::string>>;
  EXPECT_EQ(rev[0].parameters, (P{{"country", "GB"}, {"placement", "place"}}));
  EXPECT_TRUE(log.Contains("[AppsFlyer] Logged Ad Revenue: 0.0015 USD"));

  quorvex::GameAppsFlyer::SendAdRevenue("unit-7", "banner", 2000000.0, "");
  ASSERT_EQ(rev.size(), 2u);
  // The parameters are compared as an ordered list, so the unit and type must sit between country
  // and placement.
  EXPECT_EQ(rev[1].parameters, (P{{"country", "GB"}, {"ad_unit", "unit-7"}, {"ad_type", "banner"}, {"placement", "place"}}));
  EXPECT_EQ(rev[1].data.currencyIso4217Code, "") << "a missing currency is passed on";
  EXPECT_TRUE(log.Contains("[AppsFlyer] Logged Ad Revenue: 2 , type: banner, unit: unit-7"));
}

TEST_F(AdsMediationTest, AttributionStartsWithTheKeyFromTheSettingsAndNeverLogsIt) {
  // The setting has to be stored before the component is added, because the key is already
  // expected in devKey right after AddComponent.
  eng::Settings::SetString(quorvex::GameAppsFlyer::kDevKeySetting, "DeployKey1234567890abcd");
  eng::LogCapture log;
  eng::Object* o = eng::Object::Create("AppsFlyer");
  auto* af = o->AddComponent<quorvex::GameAppsFlyer>();
  EXPECT_EQ(af->devKey, "DeployKey1234567890abcd");
  Step();
  EXPECT_TRUE(AttributionSdk::Get().started());
  EXPECT_TRUE(AttributionSdk::Get().keyGiven());
  Advance(1.0);
  EXPECT_TRUE(af->initialized());
  ASSERT_FALSE(AttributionSdk::Get().logs().empty());
  EXPECT_EQ(AttributionSdk::Get().logs()[0].first, "didReceiveConversionData");
  for (const auto& e : log.entries()) EXPECT_EQ(e.text.find("DeployKey"), std::string::npos) << e.text;

  // Without a deployment setting the shipped default is used.
  eng::Settings::DeleteKey(quorvex::GameAppsFlyer::kDevKeySetting);
  EXPECT_EQ(quorvex::GameAppsFlyer().devKey.size(), 22u);
}

TEST_F(AdsMediationTest, ConversionDataForADestroyedReporterGoesNowhere) {
  eng::Object* o = eng::Object::Create("AppsFlyer");
  o->AddComponent<quorvex::GameAppsFlyer>();
  // One frame lets attribution start, so an answer is already on its way when the object is
  // destroyed.
  Step();
  eng::Object::DestroyImmediate(o);
  Advance(2.0);  // the stand-in's answer falls due with no listener left
  EXPECT_TRUE(AttributionSdk::Get().logs().empty());
}

}  // namespace
