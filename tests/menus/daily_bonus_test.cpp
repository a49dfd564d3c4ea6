/*
 * Checks the daily bonus from its packed date format up to claims made across simulated launches.
 * The fixture installs an in-memory store and a clock driven by engine time, so both the saved
 * state and the hour are under the test's control. A typical test writes an earlier claim,
 * launches the menu objects, runs frames past the one-second check and then looks at which button
 * is offered. Claims go through GiveBonus, and their effect is read back from the store. Static
 * state outlives a scene, so the fixture resets it around tests and when it simulates a new
 * process.
 */
#include "menus/daily_bonus.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "menus/preferences.h"
#include "platform/clock/clock.h"
#include "platform/core/game_object.h"
#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"
#include "platform/tween/tween_engine.h"
#include "platform/ui/image.h"
#include "services/daily_bonus_constants.h"
#include "services/daily_bonus_time.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

using namespace std::chrono;

// The tests read and write the saved state under these literal keys, so a key renamed in the
// tested code shows up here as failures.
const std::string kLastTime = "DAILY_BONUS_LAST_TIME_";
const std::string kNumber = "DAILY_BONUS_NUMBER_";
const std::string kFlag = "DAILY_BONUS_DONT_SHOW_AGAIN";

// The text must be a valid date: the result is dereferenced unchecked and the error message is
// dropped.
UtcTime Utc(const char* iso) {
  std::string error;
  return ParseIsoDateTime(iso, error)->utc;
}

TEST(PackedDate, WritesTheUtcTicksWithTheLocalMarker) {
  // 2026-12-22 08:30 UTC, ticks since 0001-01-01, minus 2^63.
  EXPECT_EQ(PackLocalDate(Utc("2026-12-22T09:30:00+01:00")), -8584036786854775808LL);
  // A tick is 100 ns. The year 1970 begins 621355968000000000 ticks after year 1, and subtracting
  // 9223372036854775808 gives this value. The offset is not kept: 09:30+01:00 above is packed as
  // 08:30 UTC.
  EXPECT_EQ(PackLocalDate(Utc("1970-01-01T00:00:00Z")), -8602016068854775808LL);
  EXPECT_EQ(std::to_string(PackLocalDate(Utc("2026-12-22T09:30:00+01:00"))),
            "-8584036786854775808");
}

TEST(PackedDate, RoundTripsToTheSameInstantAndLocalReading) {
  // Covers the first representable year, a time before 1970, and a last one whose offset pushes
  // its UTC instant into year 10000. Milliseconds must survive too.
  for (const char* iso : {"0001-01-01T00:00:00Z", "1969-12-31T23:59:59.999Z",
                          "2026-12-22T09:30:00.123+01:00", "9999-12-31T23:59:59.999-05:30"}) {
    SCOPED_TRACE(iso);
    const UtcTime t = Utc(iso);
    const std::int64_t packed = PackLocalDate(t);
    // 2^63 ticks span over 29,000 years, so any date in this range stays negative after the
    // subtraction.
    EXPECT_LT(packed, 0);
    EXPECT_EQ(UnpackedUtc(packed), t);
    EXPECT_EQ(*ParsePackedDate(std::to_string(packed)), packed);
    EXPECT_EQ(PackedToLocal(packed, hours{2}).time_since_epoch(),
              (t + hours{2}).time_since_epoch());
  }
}

TEST(PackedDate, AcceptsOnlyPlainSignedDecimal) {
  // The whole text must be a number, so a space at either end is refused. The two long values lie
  // just outside the 64-bit range, one below the minimum and one above the maximum.
  for (const char* bad : {"", "-", "abc", " -1", "-1 ", "+5", "1e9", "-9223372036854775809",
                          "9223372036854775808", "12.5", "0x10"})
    EXPECT_FALSE(ParsePackedDate(bad)) << bad;
  EXPECT_EQ(*ParsePackedDate("-9223372036854775808"), INT64_MIN);
  EXPECT_EQ(*ParsePackedDate("42"), 42);
}

class DailyBonusTest : public testing::EngineTest {
 protected:
  static constexpr const char* kNow = "2026-12-22T09:30:00+01:00";

  // The clock reads kNow plus the engine's unscaled time, so wall time moves only when frames run.
  // The singleton and the static flag are cleared here as well as in the destructor, so that no
  // test depends on what ran before it.
  DailyBonusTest()
      : previousStore_(Services::Install(&store)),
        start_(*ParseIsoDateTime(kNow, error_)),
        clock_(start_, [this] { return engine.time().unscaledTimeAsDouble(); }),
        previousClock_(Services::Install(&clock_)) {
    engine.AddSystem<TweenEngine>();
    Preferences::ResetInstanceForTests();
    DailyBonus::gamestart = false;
  }
  ~DailyBonusTest() override {
    DailyBonus::gamestart = false;
    Preferences::ResetInstanceForTests();
    Services::Install(previousClock_);
    Services::Install(previousStore_);
  }

  // The saved state a claim `hoursAgo` before now left: flag 0, number n, last time.
  void Claimed(double hoursAgo, int number) {
    // The next bonus to offer is the index in number. Hours may be fractional or negative: 23.99
    // lies 36 seconds short of a day, and -5 puts the claim five hours in the future.
    const auto when = Utc(kNow) - milliseconds{static_cast<long long>(hoursAgo * 3600000)};
    store.SetInt(kFlag, 0);
    store.SetInt(kNumber, number);
    store.SetString(kLastTime, std::to_string(PackLocalDate(when)));
  }

  // The main-menu objects: a TimeManagement, and a DailyBonus with its panel of bonuses;
  // both become active (and the clock check runs) here.
  void Launch(std::vector<DailyBonus::Bonus> bonuses = {{BonusType::Coins, 100, {}},
                                                        {BonusType::Robot, 3, {}},
                                                        {BonusType::Coins, 300, {}}},
              bool withTime = true) {
    // Created before the DailyBonus, because the bonus check depends on the time difference it
    // measures.
    if (withTime) Create("Time").AddComponent<TimeManagement>();
    GameObject& owner = Create("DailyBonus");
    // Held inactive until the panel and the list are assigned, since activation starts the bonus
    // logic.
    owner.SetActive(false);
    GameObject& panel = Create("Panel", &owner);
    panel.SetActive(false);
    for (std::size_t i = 0; i < bonuses.size(); ++i) {
      GameObject& b = Create("Day" + std::to_string(i + 1), &panel);
      b.AddComponent<Image>();
      // IconAlphaOf reads the first child, so the icon must remain the first object created under
      // the button.
      Create("Icon", &b).AddComponent<Image>();
      bonuses[i].bonusButton = Ref<Button>(&b.AddComponent<Button>());
    }
    bonus = &owner.AddComponent<DailyBonus>();
    bonus->dailyBonusUIObject = Ref<GameObject>(&panel);
    bonus->dailyBonuses = bonuses;
    owner.SetActive(true);
  }

  // A new process `later` after now: the scene and process state go, the saved state stays.
  void Relaunch(std::chrono::milliseconds later) {
    // Removed at once rather than at the end of a frame; otherwise the one made by Launch would
    // find an existing instance and count as a duplicate.
    if (TimeManagement* t = TimeManagement::instance.Get())
      engine.DestroyImmediate(t->gameObject());
    if (bonus) engine.DestroyImmediate(bonus->gameObject());
    DailyBonus::gamestart = false;
    // The delay counts from the previous launch's start, not from the current reading, so time
    // spent running frames in between is not added.
    start_.utc += later;
    // The engine's time keeps running across the relaunch, so what has already elapsed is
    // subtracted. After 2.5 s of frames the base is set 2.5 s early, and the clock reads exactly
    // start_.utc. Assigning into clock_ keeps the address that was installed as the service.
    clock_ = Clock(WallClockStart{start_.utc - milliseconds{static_cast<long long>(
                                                   engine.time().unscaledTimeAsDouble() * 1000)},
                                  start_.utcOffset},
                   [this] { return engine.time().unscaledTimeAsDouble(); });
    Launch();
  }

  Button& ButtonOf(int i) { return *bonus->dailyBonuses[i].bonusButton.Get(); }
  std::vector<int> Interactable() {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(bonus->dailyBonuses.size()); ++i)
      if (ButtonOf(i).interactable) out.push_back(i);
    return out;
  }
  float AlphaOf(int i) { return ButtonOf(i).gameObject().GetComponent<Image>()->color.w; }
  float IconAlphaOf(int i) {
    return ButtonOf(i).gameObject().children()[0]->GetComponent<Image>()->color.w;
  }
  bool Logged(const std::string& text) const {
    for (const LogCapture::Line& l : log.lines())
      if (l.text.find(text) != std::string::npos) return true;
    return false;
  }
  GameObject& Panel() { return *bonus->dailyBonusUIObject.Get(); }
  // Rounds to the nearest frame at 60 a second: 1.1 s becomes 66 frames, just past the one-second
  // check.
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }

  MemoryPreferenceStore store;
  DailyBonus* bonus = nullptr;

 private:
  // Members are initialized in declaration order, whatever the constructor's list says. The error
  // text must precede start_, which is parsed with it, and start_ must precede clock_, which is
  // then installed.
  std::string error_;
  PreferenceStore* previousStore_;
  WallClockStart start_;
  Clock clock_;
  Clock* previousClock_;
};

TEST_F(DailyBonusTest, FirstRunOpensDimmedThenOffersTheFirstBonusAfterASecond) {
  Launch();
  EXPECT_FALSE(Panel().activeSelf());
  // The panel opens before the first check has run, so all bonuses are still dimmed and locked.
  Frames(2);
  EXPECT_TRUE(Panel().activeSelf());
  EXPECT_TRUE(DailyBonus::gamestart);
  EXPECT_EQ(Interactable(), std::vector<int>{});
  EXPECT_FLOAT_EQ(AlphaOf(0), 0.67f);
  EXPECT_FLOAT_EQ(IconAlphaOf(1), 0.67f);
  Seconds(1.1);
  EXPECT_TRUE(Logged("fncjdnvfm"));
  EXPECT_EQ(bonus->currentBonus, 0);
  EXPECT_EQ(Interactable(), std::vector<int>{0});
  EXPECT_FLOAT_EQ(AlphaOf(0), 1.0f);
  EXPECT_FLOAT_EQ(IconAlphaOf(0), 1.0f);
  EXPECT_FLOAT_EQ(AlphaOf(1), 0.67f);
  Seconds(0.5);
  // The offered button pulses between 1 and 1.1; half a second in, it must be visibly on its way.
  // The neighbour keeps scale 1.
  const float scale = ButtonOf(0).transform().localScale().x;
  EXPECT_GT(scale, 1.01f);
  EXPECT_LT(scale, 1.1f);
  Seconds(1.0);  // yoyo: on the way back
  EXPECT_LT(ButtonOf(0).transform().localScale().x, 1.1f);
  EXPECT_FLOAT_EQ(ButtonOf(1).transform().localScale().x, 1.0f);
}

// From 24 hours up to but not including 48 the saved number itself is offered; at 48 or more the
// sequence restarts at 0.
struct RelaunchCase {
  const char* name;
  double hoursAgo;
  int number;
  int offered;  // -1: nothing claimable
};

class DailyBonusRelaunchTest : public DailyBonusTest,
                               public ::testing::WithParamInterface<RelaunchCase> {};

TEST_P(DailyBonusRelaunchTest, OffersWhatTheTimeSinceTheClaimAllows) {
  const RelaunchCase& c = GetParam();
  Claimed(c.hoursAgo, c.number);
  Launch();
  Seconds(2.5);  // a reset needs two checks of a second each
  EXPECT_TRUE(Panel().activeSelf());
  EXPECT_EQ(bonus->currentBonus, c.offered);
  EXPECT_EQ(Interactable(), c.offered < 0 ? std::vector<int>{} : std::vector<int>{c.offered});
}

INSTANTIATE_TEST_SUITE_P(Hours, DailyBonusRelaunchTest,
                         ::testing::Values(RelaunchCase{"Under24h", 23.99, 1, -1},
                                           RelaunchCase{"Exactly24h", 24.0, 1, 1},
                                           RelaunchCase{"After30h", 30.0, 2, 2},
                                           RelaunchCase{"Just under48h", 47.99, 1, 1},
                                           RelaunchCase{"Exactly48hResets", 48.0, 2, 0},
                                           RelaunchCase{"After50hResets", 50.0, 2, 0}),
                         [](const auto& info) {
                           // Test names may not contain spaces, so "Just under48h" becomes
                           // "Justunder48h".
                           std::string n = info.param.name;
                           std::erase(n, ' ');
                           return n;
                         });

TEST_F(DailyBonusTest, AResetClearsTheKeysAndOffersTheFirstBonusAfterTwoSeconds) {
  Claimed(50, 2);
  Launch();
  Seconds(1.1);
  // The default -1 separates a stored 0 from a missing key. The first check only clears the state;
  // the offer of bonus 0 comes from the second check, a second later.
  EXPECT_EQ(store.GetInt(kNumber, -1), 0);
  EXPECT_FALSE(store.HasKey(kLastTime));
  EXPECT_EQ(bonus->currentBonus, -1);
  Seconds(1.0);
  EXPECT_EQ(bonus->currentBonus, 0);
  EXPECT_EQ(store.GetInt(kFlag, -1), 1);
}

TEST_F(DailyBonusTest, ACoinBonusPaysSavesTheClaimAndClosesThePanel) {
  store.SetInt("COINS", 500);
  Launch();
  Seconds(1.1);
  bonus->GiveBonus(0);
  EXPECT_EQ(Preferences::Instance().Coins(), 600);
  EXPECT_EQ(store.GetInt("COINS"), 600);
  EXPECT_FALSE(ButtonOf(0).interactable);
  EXPECT_EQ(store.GetInt(kFlag, -1), 0);
  EXPECT_EQ(store.GetInt(kNumber, -1), 1);
  // No frame runs after GiveBonus, so the clock still gives the very instant that was saved.
  EXPECT_EQ(store.GetString(kLastTime), std::to_string(PackLocalDate(Services::clock().NowUtc())));
  EXPECT_FALSE(Panel().activeSelf());
  // The reward and the claim that took it survive a power cut together.
  EXPECT_EQ(store.IntAfterPowerCut("COINS"), 600);
  EXPECT_EQ(store.IntAfterPowerCut(kNumber, -1), 1);
}

TEST_F(DailyBonusTest, ARobotBonusUnlocksThatRobot) {
  Claimed(30, 1);
  Launch();
  Seconds(1.1);
  ASSERT_EQ(bonus->currentBonus, 1);
  bonus->GiveBonus(1);
  // The robot bonus carries the number 3, which ends up in the key's name instead of being paid as
  // coins.
  EXPECT_EQ(store.GetInt("Vehicle3"), 1);
  EXPECT_EQ(store.IntAfterPowerCut("Vehicle3"), 1);
  EXPECT_EQ(store.GetInt("COINS"), 0);
  EXPECT_EQ(store.GetInt(kNumber), 2);
}

TEST_F(DailyBonusTest, TheLastBonusEndsTheSequenceForGood) {
  Claimed(30, 2);
  Launch();
  Seconds(1.1);
  bonus->GiveBonus(2);
  // The finished sequence is stored as number still 2, flag 0 and no last time. On a first run
  // none of these keys exist, which is how the two states differ.
  EXPECT_FALSE(store.HasKey(kLastTime));
  EXPECT_EQ(store.GetInt(kNumber), 2);
  EXPECT_EQ(store.GetInt(kFlag, -1), 0);
  // Days later, in a new process: the panel opens, with nothing claimable, ever.
  Relaunch(hours{24 * 5});
  Seconds(2.5);
  EXPECT_TRUE(Panel().activeSelf());
  EXPECT_EQ(Interactable(), std::vector<int>{});
}

TEST_F(DailyBonusTest, TheMenuAgainInTheSameProcessDoesNotOpenThePanel) {
  Launch();
  Frames(2);
  Panel().SetActive(false);
  engine.DestroyImmediate(bonus->gameObject());
  // The first launch's TimeManagement is still alive, so a second is not created. The static
  // gamestart flag also stays set, and that keeps the panel closed.
  Launch({{BonusType::Coins, 100, {}}}, false);
  Seconds(1.5);
  EXPECT_FALSE(Panel().activeSelf());
  EXPECT_EQ(bonus->currentBonus, 0);  // still offered, for a panel opened by other means
}

TEST_F(DailyBonusTest, TheClockSetBackOffersNothingAndCountsTheDayFromNow) {
  Claimed(-5, 1);  // the claim lies five hours ahead
  Launch();
  Seconds(2.5);
  EXPECT_EQ(Interactable(), std::vector<int>{});
  EXPECT_EQ(store.GetInt(kNumber), 1);
  // Restarting the count from now matters 25 hours later: measured from the original claim, five
  // hours ahead, just 20 hours would have passed and nothing would be offered.
  EXPECT_EQ(store.GetString(kLastTime), std::to_string(PackLocalDate(Utc(kNow))));
  // A day after that launch, the next bonus is offered as usual.
  Relaunch(hours{25});
  Seconds(1.1);
  EXPECT_EQ(Interactable(), std::vector<int>{1});
}

TEST_F(DailyBonusTest, AMalformedLastTimeStartsTheSequenceAgain) {
  for (const char* bad : {"yesterday", "", "12:30", "-99999999999999999999"}) {
    SCOPED_TRACE(bad);
    Claimed(30, 2);
    store.SetString(kLastTime, bad);
    // A zero delay keeps the hour and replaces the objects of the previous pass. The first pass
    // has nothing to remove, which Relaunch allows for.
    Relaunch(hours{0});
    EXPECT_TRUE(Logged("DAILY_BONUS_LAST_TIME_"));
    // Already gone before any frame, so the first check sees a fresh start and offers bonus 0
    // after one second, not two as with an expired claim.
    EXPECT_FALSE(store.HasKey(kLastTime));
    Seconds(1.1);
    EXPECT_EQ(Interactable(), std::vector<int>{0});
  }
}

TEST_F(DailyBonusTest, WithoutTimeManagementTheCheckGivesUpWithAnError) {
  Claimed(30, 1);
  // The saved claim is 30 hours old and would normally allow bonus 1; without a measured
  // difference nothing is offered.
  store.SetInt(kFlag, 1);  // offered before, not claimed
  Launch({{BonusType::Coins, 100, {}}, {BonusType::Coins, 200, {}}}, false);
  Seconds(1.5);
  EXPECT_TRUE(Logged("no TimeManagement"));
  EXPECT_EQ(Interactable(), std::vector<int>{});
}

TEST_F(DailyBonusTest, ADuplicateTimeManagementMeasuresThenGoes) {
  Claimed(30, 1);
  Create("Time").AddComponent<TimeManagement>();
  TimeManagement* first = TimeManagement::instance.Get();
  // Lowered again after the first one has started, so a raised flag below can only come from the
  // second.
  store.SetInt(kFlag, 0);
  auto& second = Create("Time2").AddComponent<TimeManagement>();
  EXPECT_EQ(TimeManagement::instance.Get(), first);
  // Must be read before the next frame, because the duplicate's object is removed in it.
  EXPECT_EQ(duration_cast<hours>(second.bonusTimeDifference).count(), 30);
  EXPECT_EQ(store.GetInt(kFlag, -1), 1);  // the duplicate still raised the flag
  Frames(1);
  EXPECT_EQ(engine.scenes().FindByPath("/Time2"), nullptr);
  EXPECT_NE(engine.scenes().FindByPath("/Time"), nullptr);
}

TEST_F(DailyBonusTest, ABonusThatIsNotInTheListIsRefused) {
  Launch();
  Seconds(1.1);
  // The list holds three bonuses, so valid indexes are 0 to 2. A refused claim saves no time and
  // leaves the panel open.
  bonus->GiveBonus(7);
  bonus->GiveBonus(-1);
  EXPECT_TRUE(Logged("there is no bonus 7"));
  EXPECT_FALSE(store.HasKey(kLastTime));
  EXPECT_TRUE(Panel().activeSelf());
}

TEST_F(DailyBonusTest, CoinsStopAtTheLargestBalance) {
  // Adding 100 would give 2147483700, which is 53 more than a 32-bit int can hold, so the balance
  // stops at the maximum instead of wrapping to a negative number.
  store.SetInt("COINS", 2147483600);
  Launch();
  Seconds(1.1);
  bonus->GiveBonus(0);
  EXPECT_EQ(store.GetInt("COINS"), 2147483647);
}

}  // namespace
}  // namespace sb
