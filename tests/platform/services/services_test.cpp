#include "platform/services/services.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/store/memory_preference_store.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

class ServicesOwner : public ComponentOf<ServicesOwner> {};

using ServicesTest = testing::EngineTest;

// Runs first in its own process (ctest runs each test alone), so nothing is installed.
TEST_F(ServicesTest, WithNothingInstalledCallsDoNothingAndWarnOncePerService) {
  ServicesOwner& owner = Create("A").AddComponent<ServicesOwner>();
  int calls = 0;
  for (int i = 0; i < 2; ++i) {
    AdService& ads = Services::ads();
    ads.On(AdEvent::InitializationSucceeded, owner, [&calls] { ++calls; });
    ads.Initialize(true);
    EXPECT_FALSE(ads.CreateBannerView(BannerKind::Normal));
    ads.ShowInterstitial(1);
    Services::analytics().BeginDependencyCheck();
    Services::analytics().DesignEvent("E");
    EXPECT_FALSE(Services::urls().Open("https://a.example/"));
    EXPECT_GT(Services::device().systemMemorySize(), 0);
    EXPECT_EQ(Services::app().productName, "");  // the game names itself; the engine has no name
  }
  Frames(60);
  EXPECT_EQ(calls, 0);
  EXPECT_FALSE(Services::ads().ready());
  EXPECT_FALSE(Services::analytics().ready());
  EXPECT_EQ(log.Count("No ad service is installed; its calls do nothing"), 1);
  EXPECT_EQ(log.Count("No analytics service is installed; its calls do nothing"), 1);
  EXPECT_EQ(log.Count("No URL opener is installed; its calls do nothing"), 1);
  EXPECT_EQ(log.Count("No device service is installed; its calls do nothing"), 1);
}

TEST_F(ServicesTest, InstallReplacesAndScopesRestore) {
  AdService first, second;
  // Null is returned because nothing was installed before.
  EXPECT_EQ(Services::Install(&first), nullptr);
  EXPECT_EQ(&Services::ads(), &first);
  {
    ScopedService<AdService> scope(second);
    EXPECT_EQ(&Services::ads(), &second);
  }
  EXPECT_EQ(&Services::ads(), &first);
  // The locator refers to this local object by address, so it is taken out before the object goes
  // away.
  EXPECT_EQ(Services::Uninstall<AdService>(), &first);

  AppInfo android;
  android.platform = RuntimePlatform::Android;
  ScopedService<AppInfo> app(android);
  EXPECT_EQ(PlatformName(Services::app().platform), "Android");
  EXPECT_EQ(PlatformName(RuntimePlatform::Desktop), "Linux");
}

// The saved-state store and the wall clock follow the same rule: with none installed, a
// stand-in serves (values kept in memory, the machine's time) with one warning each, and
// nothing is installed by the touch.
TEST_F(ServicesTest, TheStoreAndClockStandInsServeWithOneWarningAndInstallNothing) {
  for (int i = 0; i < 2; ++i) {
    Services::prefs().SetInt("COINS", 10 + i);
    EXPECT_EQ(Services::prefs().GetInt("COINS"), 10 + i);
    EXPECT_GT(Services::clock().NowUtc().time_since_epoch().count(), 0);
  }
  EXPECT_EQ(log.Count("prefs: no preference store installed; using one in memory, nothing will be "
                      "saved"),
            1);
  EXPECT_EQ(log.Count("no clock was installed; using the machine's clock"), 1);

  PreferenceStore& standIn = Services::prefs();
  EXPECT_EQ(Services::Uninstall<PreferenceStore>(), nullptr);
  EXPECT_EQ(Services::Uninstall<Clock>(), nullptr);
  MemoryPreferenceStore mine;
  {
    ScopedService<PreferenceStore> scope(mine);
    EXPECT_EQ(&Services::prefs(), &mine);
    EXPECT_EQ(Services::prefs().GetInt("COINS"), 0);
  }
  EXPECT_EQ(&Services::prefs(), &standIn);
  standIn.DeleteAll();
}

}  // namespace
}  // namespace sb
