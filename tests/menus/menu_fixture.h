/*
 * Gives menu tests an engine whose ads, links and analytics write into one ordered list of lines.
 * The constructor installs the services and resets static state, and the destructor undoes this so
 * that nothing leaks into the next test.
 */
#pragma once
// An engine with tweens, a memory store and recording services, for the menu screens.

#include <string>
#include <vector>

#include "menus/application_quit.h"
#include "menus/main_menu.h"
#include "menus/preferences.h"
#include "platform/core/game_object.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "platform/store/preference_store.h"
#include "platform/tween/tween_engine.h"
#include "services/ads_utility.h"
#include "testing/engine_fixture.h"
#include "vocabulary/identity.h"

namespace sb::testing {

// Copies each text, because a string_view doesn't own its characters and may outlive them.
struct RecordedLines : ServiceOutput {
  std::vector<std::string> lines;
  void Line(std::string_view text) override { lines.emplace_back(text); }
};

class MenuTest : public EngineTest {
 protected:
  MenuTest() : urls(UrlOpenerDef{UrlMode::Report}), analytics(DefaultAnalyticsDef("")) {
    engine.AddSystem<TweenEngine>();
    Services::Install(&store);
    Preferences::ResetInstanceForTests();
    AdsUtility::ResetStateForTests();
    ApplicationQuit::ResetForTests();
    ads.SetOutput(&out);
    urls.SetOutput(&out);
    analytics.SetOutput(&out);
  }
  ~MenuTest() override {
    // Runs before the members are destroyed, so the check ends while the analytics object and its
    // output still exist.
    analytics.WaitForDependencyCheck();
    AdsUtility::ResetStateForTests();
    Preferences::ResetInstanceForTests();
    Services::Uninstall<PreferenceStore>();
  }

  bool HasLog(const std::string& text) const {
    for (const LogCapture::Line& line : log.lines())
      if (line.text == text) return true;
    return false;
  }
  // The service lines recorded since the last call.
  std::vector<std::string> TakeLines() {
    std::vector<std::string> taken;
    taken.swap(out.lines);
    return taken;
  }

  MemoryPreferenceStore store;
  AdService ads;
  UrlOpener urls;
  Analytics analytics;
  Device device;
  AppInfo app = GameAppInfo();
  // The scopes are declared after the services they install, so they are destroyed first and no
  // destroyed service stays installed.
  ScopedService<AdService> adsScope{ads};
  ScopedService<UrlOpener> urlsScope{urls};
  ScopedService<Analytics> analyticsScope{analytics};
  ScopedService<Device> deviceScope{device};
  ScopedService<AppInfo> appScope{app};
  RecordedLines out;
};

}  // namespace sb::testing
