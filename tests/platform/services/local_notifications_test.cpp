/*
 * Schedules, cancels and collects notifications through LocalNotifications, then often builds a
 * second instance on the same directory to prove that the change reached notifications.json. Time
 * comes from the fixture's own variable, so a test moves forward by hours without waiting. Due
 * times follow from that clock at the moment of scheduling, and TakeDue compares them with it
 * later. The remaining tests feed in damaged files, out-of-range values and a directory that
 * cannot be written, and check that each is reported without corrupting the list.
 */
#include "platform/services/local_notifications.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "testing/service_lines.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using UtcMs = sys_time<milliseconds>;

class LocalNotificationsTest : public ::testing::Test {
 protected:
  LocalNotificationsTest() { Log::SetConsoleEnabled(false); }
  ~LocalNotificationsTest() override { Log::SetConsoleEnabled(true); }

  // The clock reads the fixture's variable at each call, so changing it also affects services that
  // already exist.
  LocalNotificationsDef Def() {
    return {dir.path(), [this] { return now; }};
  }
  // Most fields get a recognizable value so that a lost one shows up after reloading. The quotes
  // in the message need escaping in JSON, and the group summary is left at its default.
  static NotificationRecord Reminder(int id, std::int64_t delay) {
    NotificationRecord r;
    r.id = id;
    r.delaySeconds = delay;
    r.title = "Shiftbot";
    r.message = "Your \"bonus\" is waiting";
    r.vibrate = true;
    r.vibrationPatternMs = {500, 500, 500};
    r.lightColor = {1, 0, 0, 1};
    r.importance = NotificationImportance::Max;
    r.callbackData = "notification created at 12/22/2026 09:30:00";
    return r;
  }

  testing::TempDir dir;
  // 2027-01-15 08:00:00 UTC.
  UtcMs now{milliseconds{1'800'000'000'000}};
  LogCapture log;
  std::string error;
};

// The inner block destroys the first instance, so what the second one holds can only come from the
// file.
TEST_F(LocalNotificationsTest, PendingOnesSurviveANewInstanceWithEveryField) {
  {
    LocalNotifications service(Def());
    ASSERT_TRUE(service.Schedule(Reminder(1234, 86400), error)) << error;
    ASSERT_TRUE(service.Schedule(Reminder(7, 60), error));
  }
  // No temporary file may be left behind once a save has finished.
  EXPECT_FALSE(fs::exists(dir.path() / "notifications.json.tmp"));
  LocalNotifications again(Def());
  ASSERT_EQ(again.Pending().size(), 2u);
  // Id 7 was scheduled second but is due after 60 s, ahead of 1234 at 86400 s, so the list is
  // ordered by due time and not by insertion.
  const PendingNotification& first = again.Pending()[0];  // by due time
  EXPECT_EQ(first.record.id, 7);
  const PendingNotification& reminder = again.Pending()[1];
  EXPECT_EQ(reminder.record.id, 1234);
  EXPECT_EQ(reminder.dueUtc, now + seconds{86400});
  EXPECT_EQ(reminder.record.message, "Your \"bonus\" is waiting");
  EXPECT_EQ(reminder.record.vibrationPatternMs, (std::vector<int>{500, 500, 500}));
  EXPECT_EQ(reminder.record.importance, NotificationImportance::Max);
  EXPECT_EQ(reminder.record.lightColor[0], 1.0f);
  EXPECT_EQ(reminder.record.callbackData, "notification created at 12/22/2026 09:30:00");
  EXPECT_EQ(reminder.record.groupSummary, "{0} new notifications");
}

TEST_F(LocalNotificationsTest, ScheduleReplacesTheSameIdAndCancelRemovesIt) {
  LocalNotifications service(Def());
  testing::ServiceLines out;
  service.SetOutput(&out);
  ASSERT_TRUE(service.Schedule(Reminder(1234, 3600), error));
  now += hours{15};
  ASSERT_TRUE(service.Schedule(Reminder(1234, 86400), error));
  ASSERT_EQ(service.Pending().size(), 1u);
  // The delay counts from the second call: 15 h plus 24 h, or 39 h after the start. The first due
  // time has no influence.
  EXPECT_EQ(service.Pending()[0].dueUtc, now + hours{24});
  // Cancelling an unknown id succeeds and still sends its line to the output, as the list below
  // shows.
  ASSERT_TRUE(service.Cancel(2, error));  // nothing pending with it: still fine
  ASSERT_TRUE(service.Cancel(1234, error));
  EXPECT_TRUE(service.Pending().empty());
  EXPECT_TRUE(LocalNotifications(Def()).Pending().empty());
  EXPECT_EQ(out.lines,
            (std::vector<std::string>{"notify schedule 1234 3600", "notify schedule 1234 86400",
                                      "notify cancel 2", "notify cancel 1234"}));
}

TEST_F(LocalNotificationsTest, DueOnesAreHandedOutOnceAndRemoved) {
  {
    LocalNotifications service(Def());
    // A delay of 0 is allowed and makes the notification due at once. The other one is due after
    // two hours, so it is still pending when the clock has moved by one.
    ASSERT_TRUE(service.Schedule(Reminder(1234, 0), error));
    ASSERT_TRUE(service.Schedule(Reminder(5, 7200), error));
  }
  now += hours{1};
  LocalNotifications next(Def());
  const auto due = next.TakeDue();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].record.id, 1234);
  EXPECT_TRUE(next.TakeDue().empty());
  // A third instance shows that TakeDue saved the removal; otherwise 1234 would be handed out
  // again after a restart.
  LocalNotifications after(Def());
  ASSERT_EQ(after.Pending().size(), 1u);
  EXPECT_EQ(after.Pending()[0].record.id, 5);
}

TEST_F(LocalNotificationsTest, ARepeatingOneComesBackAfterItsPeriod) {
  LocalNotifications service(Def());
  NotificationRecord r = Reminder(9, 60);
  r.repeatSeconds = 3600;
  ASSERT_TRUE(service.Schedule(r, error));
  // The due points are 60, 3660 and 7260 s, and the clock now stands at 7265. The missed points
  // give a single notification, and the next one is at 10860 s: the series keeps its rhythm
  // instead of restarting from the time of collection.
  now += seconds{60 + 2 * 3600 + 5};
  EXPECT_EQ(service.TakeDue().size(), 1u);
  ASSERT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(service.Pending()[0].dueUtc, now - seconds{5} + seconds{3600});
}

TEST_F(LocalNotificationsTest, ADamagedFileIsMovedAsideAndTheListStartsEmpty) {
  // In order: text that is not JSON, a top level that is not an object, an id of the wrong type,
  // and a version that is not accepted.
  for (const char* text : {"{not json", "[]", R"({"version": 1, "pending": [{"id": "x"}]})",
                           R"({"version": 2, "pending": []})"}) {
    SCOPED_TRACE(text);
    // Clears away the damaged copy from the previous round, which would otherwise satisfy the
    // exists check below.
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    std::ofstream(dir.path() / "notifications.json") << text;
    log.Clear();
    LocalNotifications service(Def());
    EXPECT_TRUE(service.Pending().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find((dir.path() / "notifications.json").string()),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "notifications.json.damaged"));
    ASSERT_TRUE(service.Schedule(Reminder(1, 10), error));
    EXPECT_EQ(LocalNotifications(Def()).Pending().size(), 1u);
  }
}

// Values no list of ours holds: each makes the file damaged (kept aside, named in the log)
// instead of wrapping silently or overflowing the date arithmetic later.
TEST_F(LocalNotificationsTest, OutOfRangeValuesMakeTheFileDamaged) {
  struct Case {
    const char* key;
    const char* value;
    const char* reason;
  };
  // The values sit at or beyond a limit. 253402300800000 is the first millisecond of year 10000.
  // Cut to 32 bits, 1099511627776 (2^40) and 4294967296 (2^32) would both turn into a
  // harmless-looking 0, and 18446744073709551615 (2^64 - 1) would turn into -1. 1e30 and 1.5 are
  // rejected for their type, because JSON reads them as floating point.
  const Case cases[] = {
      {"dueUtcMs", "9223372036854775807", "\"dueUtcMs\" is out of range"},
      {"dueUtcMs", "-9223372036854775808", "\"dueUtcMs\" is out of range"},
      {"scheduledUtcMs", "253402300800000", "\"scheduledUtcMs\" is out of range"},
      {"id", "1099511627776", "\"id\" is out of range (1099511627776)"},
      {"id", "1e30", "\"id\" has the wrong type (not a whole number)"},
      {"id", "-2147483649", "\"id\" is out of range"},
      {"delaySeconds", "1.5", "\"delaySeconds\" has the wrong type"},
      {"repeatSeconds", "-1", "\"repeatSeconds\" is out of range"},
      {"lightOnMs", "18446744073709551615", "\"lightOnMs\" is out of range"},
      {"vibrationPatternMs", "[500, 4294967296]", "\"vibrationPatternMs\" is out of range"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value);
    fs::remove_all(dir.path());
    fs::create_directories(dir.path());
    // Starts from a file the service wrote itself, so the one replaced value is the only thing
    // wrong with it.
    ASSERT_TRUE(LocalNotifications(Def()).Schedule(Reminder(1234, 3600), error));
    std::ifstream in(dir.path() / "notifications.json");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    in.close();
    const std::string key = std::string("\"") + c.key + "\": ";
    const auto at = text.find(key);
    ASSERT_NE(at, std::string::npos);
    const auto start = at + key.size();
    // An array is replaced up to and including its bracket, a single value up to the comma or line
    // end. From "id": 1234, just the 1234 is cut out.
    auto end = text[start] == '[' ? text.find(']', start) + 1 : text.find_first_of(",\n", start);
    text.replace(start, end - start, c.value);
    std::ofstream(dir.path() / "notifications.json", std::ios::trunc) << text;
    log.Clear();
    // With the clock in 2096 an entry that slipped through would be due, so TakeDue would reveal
    // it.
    now = UtcMs{milliseconds{4'000'000'000'000}};  // every due time has passed
    LocalNotifications service(Def());
    EXPECT_TRUE(service.Pending().empty());
    EXPECT_TRUE(service.TakeDue().empty());
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_NE(log.lines()[0].text.find(c.reason), std::string::npos) << log.lines()[0].text;
    EXPECT_NE(log.lines()[0].text.find((dir.path() / "notifications.json").string()),
              std::string::npos);
    EXPECT_TRUE(fs::exists(dir.path() / "notifications.json.damaged"));
    now = UtcMs{milliseconds{1'800'000'000'000}};
  }
}

TEST_F(LocalNotificationsTest, DelaysThatReachPastYear9999AreRefused) {
  LocalNotifications service(Def());
  // 2^62 seconds fit in 64 bits, but the same span in milliseconds does not, so the delay must be
  // refused before it is converted.
  EXPECT_FALSE(service.Schedule(Reminder(1, std::int64_t{1} << 62), error));
  EXPECT_NE(error.find("out of range"), std::string::npos) << error;
  NotificationRecord repeating = Reminder(2, 60);
  repeating.repeatSeconds = -5;
  EXPECT_FALSE(service.Schedule(repeating, error));
  // 800 s before year 10000: a delay of 86400 s crosses the limit, while 60 s still fits.
  now = UtcMs{milliseconds{253402300000000}};  // 9999-12-31, late
  EXPECT_FALSE(service.Schedule(Reminder(3, 86400), error));
  EXPECT_NE(error.find("year 9999"), std::string::npos) << error;
  EXPECT_TRUE(service.Schedule(Reminder(4, 60), error));
  EXPECT_EQ(service.Pending().size(), 1u);
}

TEST_F(LocalNotificationsTest, AFailedSaveIsReportedAndChangesNothing) {
  LocalNotifications service(Def());
  ASSERT_TRUE(service.Schedule(Reminder(1234, 60), error));
  fs::remove_all(dir.path());
  // A plain file now has the directory's name, so nothing can be saved below it.
  std::ofstream(dir.path()) << "a file where the data directory was";
  EXPECT_FALSE(service.Schedule(Reminder(1234, 999), error));
  EXPECT_NE(error.find("notifications.json"), std::string::npos);
  // The list in memory still matches the last successful save: the delay is 60, not 999.
  EXPECT_EQ(service.Pending()[0].record.delaySeconds, 60);
  // Emptied so that the check after Cancel cannot pass on the message left by Schedule.
  error.clear();
  EXPECT_FALSE(service.Cancel(1234, error));
  EXPECT_FALSE(error.empty());
  NotificationRecord negative = Reminder(3, -1);
  EXPECT_FALSE(service.Schedule(negative, error));
}

}  // namespace
}  // namespace sb
