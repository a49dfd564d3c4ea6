#include "app/autoplay.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "app/options.h"
#include "menus/daily_bonus.h"
#include "menus/preferences.h"
#include "platform/clock/clock.h"
#include "services/ads_utility.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

using namespace autoplay;

TEST(AutoplayPlan, ShootingThenTransportThenFreeCycling) {
  struct Case {
    int run;
    PlayMode mode;
    int level;
  };
  const Case cases[] = {{0, PlayMode::Shooting, 0},   {10, PlayMode::Shooting, 10},
                        {11, PlayMode::Transport, 0}, {20, PlayMode::Transport, 9},
                        {21, PlayMode::Free, 0},      {22, PlayMode::Shooting, 0},
                        {37, PlayMode::Transport, 4}};
  for (const Case& c : cases) {
    const RunPlan plan = PlanRun(c.run);
    EXPECT_EQ(plan.mode, c.mode) << c.run;
    EXPECT_EQ(plan.level, c.level) << c.run;
  }
}

TEST(AutoplayPlan, LockedLevelFallsBackToTheHighestOpenOne) {
  const std::vector<bool> twoOpen = {true, true, false, false};
  EXPECT_EQ(ChooseLevel(1, twoOpen), 1);
  EXPECT_EQ(ChooseLevel(3, twoOpen), 1);
  EXPECT_EQ(ChooseLevel(7, twoOpen), 1);  // beyond the list
  EXPECT_EQ(ChooseLevel(0, {false, false}), std::nullopt);
  EXPECT_EQ(ChooseLevel(0, {}), std::nullopt);
}

// The walking forms move relative to their camera: "Vertical" along its heading, "Horizontal"
// to its right.
TEST(AutoplaySteering, WalkAxesAreInTheCamerasFrame) {
  struct Case {
    Vec3 cameraForward, toTarget;
    Vec2 axes;
  };
  const Case cases[] = {
      {{0, 0, 1}, {0, 0, 10}, {0, 1}},         // straight ahead
      {{0, 0, 1}, {5, 3, 0}, {1, 0}},          // to the right; height doesn't count
      {{1, 0, 0}, {0, 0, 4}, {-1, 0}},         // camera facing +X: +Z is to its left
      {{0, -1, 0.001f}, {0, 0, -2}, {0, -1}},  // a camera looking nearly straight down
      {{0, 0, 1}, {0, 5, 0}, {0, 0}},          // target straight above: stand
  };
  for (const Case& c : cases) {
    const Vec2 axes = WalkAxes(c.cameraForward, c.toTarget, 1.0f);
    EXPECT_NEAR(axes.x, c.axes.x, 1e-3f);
    EXPECT_NEAR(axes.y, c.axes.y, 1e-3f);
  }
  EXPECT_NEAR(WalkAxes({0, 0, 1}, {0, 0, 3}, 0.25f).y, 0.25f, 1e-5f);
}

TEST(AutoplaySteering, DrivingSteersTowardTheTargetFullAt45Degrees) {
  EXPECT_NEAR(HeadingError({0, 0, 1}, {1, 0, 1}), 45.0f, 1e-3f);
  EXPECT_NEAR(HeadingError({0, 0, 1}, {-1, 0, 0}), -90.0f, 1e-3f);
  EXPECT_NEAR(std::abs(HeadingError({0, 0, 1}, {0, 0, -1})), 180.0f, 1e-3f);
  const Vec2 slight = DriveAxes({0, 0, 1}, {std::tan(glm::radians(9.0f)), 0, 1});
  EXPECT_NEAR(slight.x, 0.2f, 1e-3f);
  EXPECT_EQ(slight.y, 1.0f);
  EXPECT_EQ(DriveAxes({0, 0, 1}, {-1, 0, 0.2f}).x, -1.0f);
}

TEST(AutoplaySteering, FlyingHoldsAHeightOverTheTarget) {
  // 25 m over a target 50 m ahead, aiming for 10 m over it: dive at full.
  EXPECT_EQ(FlyAxes({0, 0, 1}, {0, -25, 50}, 10.0f), Vec2(0.0f, -1.0f));
  // 5 m under the wanted height: climb at half.
  EXPECT_NEAR(FlyAxes({0, 0, 1}, {0, -5, 50}, 10.0f).y, 0.5f, 1e-5f);
  EXPECT_NEAR(FlyAxes({0, 0, 1}, {50, -10, 50}, 10.0f).x, 1.0f, 1e-5f);
}

TEST(AutoplayTargets, NearestPoint) {
  EXPECT_EQ(Nearest({0, 0, 0}, {}), std::nullopt);
  EXPECT_EQ(Nearest({0, 0, 0}, {{5, 0, 0}, {0, 0, -2}, {3, 0, 0}}), 1u);
}

// The spawner takes a marker farther than minRadius and within maxRadius of the player.
TEST(AutoplayTargets, RoamTowardAMarkerTheSpawnerCanUse) {
  const Vec3 player(0.0f);
  // One in the band: stay.
  EXPECT_EQ(RoamMarker(player, {{50, 0, 0}, {12, 0, 0}}, 8.0f, 20.0f), std::nullopt);
  // None in the band: the nearest one beyond it; one too near to ever come into the band is
  // skipped.
  EXPECT_EQ(RoamMarker(player, {{60, 0, 0}, {5, 0, 0}, {0, 0, 30}}, 8.0f, 20.0f), 2u);
  EXPECT_EQ(RoamMarker(player, {{3, 0, 0}}, 8.0f, 20.0f), std::nullopt);
  EXPECT_EQ(RoamMarker(player, {}, 8.0f, 20.0f), std::nullopt);
}

// A 20 m pit centred 30 m ahead (+z), its near edge at z = 20.
TEST(AutoplayTargets, FailZoneAheadOnlyWhereItIsOpen) {
  const std::vector<Bounds> pit = {{{-8, -5, 20}, {12, -0.5f, 40}}};
  const auto open = [](const Vec3&) { return false; };
  const Vec3 start(0.0f), ahead(0, 0, 1);
  // Met 4 m before its edge (the margin); its centre lies right of the way, so turn left.
  const auto met = FailZoneAhead(start, ahead, 30.0f, pit, 4.0f, open);
  ASSERT_TRUE(met);
  EXPECT_FLOAT_EQ(met->distance, 16.0f);
  EXPECT_FLOAT_EQ(met->turn, -1.0f);
  // Out of sight, behind, or passed by more than the margin: nothing to avoid.
  EXPECT_FALSE(FailZoneAhead(start, ahead, 10.0f, pit, 4.0f, open));
  EXPECT_FALSE(FailZoneAhead(start, {0, 0, -1}, 30.0f, pit, 4.0f, open));
  EXPECT_FALSE(FailZoneAhead({20, 0, 0}, ahead, 60.0f, pit, 4.0f, open));
  EXPECT_FALSE(FailZoneAhead(start, Vec3(0.0f), 30.0f, pit, 4.0f, open));
  // Going past its left side within the margin: turn right, away from it.
  const auto beside = FailZoneAhead({15, 0, 0}, ahead, 30.0f, pit, 4.0f, open);
  ASSERT_TRUE(beside);
  EXPECT_FLOAT_EQ(beside->turn, 1.0f);
  // Bridged over (a deck over water) it is ground to drive on; asked at the zone's own points.
  std::vector<Vec3> asked;
  const auto bridge = [&](const Vec3& p) {
    asked.push_back(p);
    return true;
  };
  EXPECT_FALSE(FailZoneAhead(start, ahead, 30.0f, pit, 4.0f, bridge));
  ASSERT_FALSE(asked.empty());
  for (const Vec3& p : asked) {
    EXPECT_GE(p.z, 20.0f);
    EXPECT_LE(p.z, 40.0f);
    EXPECT_FLOAT_EQ(p.y, -0.5f);
  }
}

TEST(AutoplaySummary, OneLineWithEveryField) {
  RunSummary s;
  s.run = 3;
  s.mode = PlayMode::Transport;
  s.level = 1;
  s.result = RunResult::Fail;
  s.kills = 2;
  s.coins = 20;
  s.real = 75.126;
  s.game = 61.0;
  EXPECT_EQ(SummaryLine(s), "autoplay transportMod 1 fail kills=2 coins=20 real=75.13 game=61.00");
  s.result = RunResult::Timeout;
  s.mode = PlayMode::Free;
  EXPECT_EQ(SummaryLine(s).rfind("autoplay freeMod 1 fail ", 0), 0u);
  s.result = RunResult::Complete;
  s.mode = PlayMode::Shooting;
  EXPECT_EQ(SummaryLine(s).rfind("autoplay shootingMod 1 complete ", 0), 0u);
}

int Parse(std::vector<const char*> args, AppOptions& o, std::string& error) {
  args.insert(args.begin(), "shiftbot");
  args.push_back("--assets");
  args.push_back("assets");
  std::ostringstream out, err;
  const int status = ParseCommandLine(static_cast<int>(args.size()), args.data(), o, out, err);
  error = err.str();
  return status;
}

TEST(AutoplayOptions, RunsNeedAutoplayAndAutoplayNeedsHeadless) {
  std::string error;
  AppOptions o;
  EXPECT_EQ(Parse({"--headless", "--autoplay", "--runs", "12"}, o, error), -1) << error;
  EXPECT_TRUE(o.autoplay);
  EXPECT_EQ(o.runs, 12);
  AppOptions plain;
  EXPECT_EQ(Parse({"--headless", "--autoplay"}, plain, error), -1) << error;
  EXPECT_EQ(plain.runs, 1);

  struct Case {
    std::vector<const char*> args;
    std::string message;
  };
  const std::vector<Case> bad = {
      {{"--autoplay"}, "--autoplay: the bot plays on the headless clock; add --headless"},
      {{"--headless", "--runs", "3"}, "--runs: counts the runs of --autoplay"},
      {{"--headless", "--autoplay", "--runs", "0"}, "--runs"},
      {{"--headless", "--autoplay", "--runs", "many"}, "--runs"},
  };
  for (const Case& c : bad) {
    AppOptions options;
    EXPECT_EQ(Parse(c.args, options, error), 2) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

// The whole game on the real assets, from the main menu into shooting level 0 and 80 s of play
// there (a transformation included), twice with one seed: the same clicks and moves, the same
// lines at the same virtual times.
TEST(AutoplayGame, ARunWithASeedRepeatsExactly) {
  auto play = [](std::string& lines) {
    // What lives for the whole process starts afresh, as in a new process.
    AdsUtility::ResetStateForTests();
    Preferences::ResetInstanceForTests();
    const testing::TempDir temp("sb_autoplay");
    const std::filesystem::path& dataDir = temp.path();
    AppOptions options;
    options.headless = true;
    options.dataDir = dataDir;
    options.assetsDir = "assets";
    options.seed = 11;
    std::string error;
    options.now = ParseIsoDateTime("2026-12-22T09:30:00+01:00", error);
    std::ostringstream out;
    DailyBonus::gamestart = false;  // a new launch: the daily bonus opens again
    {
      App app(options, out);
      if (app.Start() == 0) {
        AutoplayDef def;
        def.seed = 11;
        def.levelGameSeconds = 80.0;
        Autoplay bot(app.engine(), app.engine().GetSystem<InputSystem>()->state(), app.output(),
                     def);
        bot.Run();
      }
    }
    lines = out.str();
  };
  std::string first, second;
  play(first);
  play(second);
  EXPECT_EQ(first, second);
  EXPECT_NE(first.find(" scene GamePlay 4\n"), std::string::npos) << first;
  EXPECT_NE(first.find(" autoplay shootingMod 0 "), std::string::npos) << first;
}

}  // namespace
}  // namespace sb
