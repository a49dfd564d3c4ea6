#pragma once
// An engine with the services the selection screens and the robot shop talk to: an in-memory
// store, a simulated ad service and ready analytics, both reporting into `out`, and the game's
// build list as code scenes (empty but for the ones a test fills).

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "menus/preferences.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "services/ads_utility.h"
#include "testing/engine_fixture.h"
#include "testing/player_state.h"
#include "testing/temp_dir.h"
#include "vocabulary/game_constant.h"
#include "vocabulary/identity.h"

namespace sb::testing {

struct OutLines : ServiceOutput {
  std::vector<std::string> lines;
  void Line(std::string_view text) override { lines.emplace_back(text); }
  bool Has(std::string_view text) const {
    return std::find(lines.begin(), lines.end(), text) != lines.end();
  }
  int Count(std::string_view text) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), text));
  }
};

inline const std::vector<std::string> kBuildList = {
    "MainMenu", "TapToPlay", "ModeSelection", "BusSelection", "GamePlay", "Level1", "OpenWorld"};

class SelectionTest : public EngineTest {
 protected:
  SelectionTest() : analytics(DefaultAnalyticsDef((dir.path() / "data").string())) {
    GameConstant::SelectedMod = "selectedMod";
    ads.SetOutput(&out);
    analytics.SetOutput(&out);
    analytics.BeginDependencyCheck();
    analytics.WaitForDependencyCheck();
    AdsUtility::initBannerObjects();
    input = &engine.AddSystem<InputSystem>().state();
    for (const std::string& name : kBuildList)
      if (name != "ModeSelection" && name != "BusSelection") AddEmptyScene(name);
    engine.scenes().SetBuildList(kBuildList);
    engine.scenes().SetSource(&source);
  }
  ~SelectionTest() override {
    engine.scenes().UnloadAll();
    GameConstant::SelectedMod = "selectedMod";
  }

  void AddEmptyScene(const std::string& name) {
    source.Add(name, [name](Scene& s) { s.CreateObject(name); });
  }
  std::string ActiveScene() { return engine.scenes().GetActiveScene().name(); }
  GameObject* Find(std::string_view path) { return engine.scenes().FindByPath(path); }
  bool ActiveAt(std::string_view path) {
    GameObject* o = Find(path);
    return o && o->activeSelf();
  }
  // Frames until `seconds` of game time have passed, at 60 frames a second.
  void Seconds(double seconds) { engine.RunFor(seconds, kFrame); }

  FreshPlayerState state;
  MemoryPreferenceStore& store = state.store;
  TempDir dir;
  OutLines out;
  AdService ads;
  Analytics analytics;
  AppInfo app = GameAppInfo();
  ScopedService<AdService> adsScope{ads};
  ScopedService<Analytics> analyticsScope{analytics};
  ScopedService<AppInfo> appScope{app};
  CodeSceneSource source;
  InputState* input = nullptr;
};

}  // namespace sb::testing
