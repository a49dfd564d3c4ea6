// The first launch as the game ships it, headless on the virtual clock: after the consent the
// welcome card and then the daily bonus, one at a time, each taking the pointer only where it
// draws its window.

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "app/app.h"
#include "app/options.h"
#include "menus/daily_bonus.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/ui/button.h"
#include "platform/ui/graphic.h"
#include "platform/ui/raycast.h"
#include "platform/ui/rect_transform.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

class FirstLaunchTest : public ::testing::Test {
 protected:
  FirstLaunchTest() {
    options.headless = true;
    options.dataDir = dataDir;
    options.assetsDir = "assets";
    options.seed = 1;
    std::string error;
    options.now = ParseIsoDateTime("2026-12-22T09:30:00+01:00", error);
    DailyBonus::gamestart = false;  // a new launch
  }
  ~FirstLaunchTest() override { app.reset(); }

  void Run(const std::string& script) {
    std::istringstream in(script);
    ASSERT_EQ(app->RunScript(in), 0) << out.str();
  }
  GameObject& Find(const std::string& path) {
    GameObject* o = app->engine().scenes().FindByPath(path);
    if (!o) throw std::runtime_error("no object at " + path);
    return *o;
  }
  Vec2 Center(const std::string& path) {
    return Find(path).GetComponent<RectTransform>()->drawnRect().center();
  }
  // The button a click at the point would reach, or none.
  Button* ClickedAt(Vec2 point) { return UiRaycast(point).button; }
  Button* ButtonAt(const std::string& path) { return Find(path).GetComponent<Button>(); }
  bool Within(const UiHit& hit, const std::string& path) {
    return hit && hit.graphic->gameObject().transform().IsChildOf(Find(path).transform());
  }

  testing::TempDir temp{"sb-first-launch"};
  std::filesystem::path dataDir = temp.path();
  AppOptions options;
  std::ostringstream out;
  std::unique_ptr<App> app;
};

TEST_F(FirstLaunchTest, TheWelcomeCardAndThenTheDailyBonusEachTakeClicksOnlyOnTheirWindow) {
  app = std::make_unique<App>(options, out);
  ASSERT_EQ(app->Start(), 0);
  Run("wait 2.2\nclick /Consent/Dialog/Box/Yes\nwait 1.5\n");

  // The welcome card alone; its COLLECT takes the click at its centre.
  EXPECT_TRUE(Find("/Canvas/MainPanel/WelcomeBonus").activeInHierarchy());
  EXPECT_FALSE(Find("/Canvas/DailyBonus/Panel").activeInHierarchy());
  const std::string collect = "/Canvas/MainPanel/WelcomeBonus/Card/Collect";
  EXPECT_EQ(ClickedAt(Center(collect)), ButtonAt(collect));
  // Beside the card the pointer reaches what is behind it, not the card.
  const Vec2 coinBar = Center("/Canvas/MainPanel/CoinBar");
  EXPECT_EQ(ClickedAt(coinBar), ButtonAt("/Canvas/MainPanel/CoinBar"));

  Run("click " + collect + "\nwait 3.1\n");
  EXPECT_FALSE(Find("/Canvas/MainPanel/WelcomeBonus").activeInHierarchy());
  EXPECT_TRUE(Find("/Canvas/DailyBonus/Panel").activeInHierarchy());
  const std::string day1 = "/Canvas/DailyBonus/Panel/Window/Days/Day1";
  EXPECT_EQ(ClickedAt(Center(day1)), ButtonAt(day1));
  EXPECT_TRUE(Within(UiRaycast(Center("/Canvas/DailyBonus/Panel/Window/Title")),
                     "/Canvas/DailyBonus/Panel/Window"));
  EXPECT_EQ(ClickedAt(coinBar), ButtonAt("/Canvas/MainPanel/CoinBar"));
}

}  // namespace
}  // namespace sb
