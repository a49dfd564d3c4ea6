#include "platform/services/services.h"

#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

class Owner : public ComponentOf<Owner> {};

using ServicesTest = testing::EngineTest;

// Runs first in its own process (ctest runs each test alone), so nothing is installed.
TEST_F(ServicesTest, WithNothingInstalledCallsDoNothingAndWarnOncePerService) {
  Owner& owner = Create("A").AddComponent<Owner>();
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
  EXPECT_EQ(Services::Install(&first), nullptr);
  EXPECT_EQ(&Services::ads(), &first);
  {
    ScopedService<AdService> scope(second);
    EXPECT_EQ(&Services::ads(), &second);
  }
  EXPECT_EQ(&Services::ads(), &first);
  EXPECT_EQ(Services::Uninstall<AdService>(), &first);

  AppInfo android;
  android.platform = RuntimePlatform::Android;
  ScopedService<AppInfo> app(android);
  EXPECT_EQ(PlatformName(Services::app().platform), "Android");
  EXPECT_EQ(PlatformName(RuntimePlatform::Desktop), "Linux");
}

}  // namespace
}  // namespace sb
