/*
 * Tests that scheduled notifications live in notifications.json, so that what one
 * LocalNotifications instance saves the next one loads. Time comes from the fixture's clock field
 * through a callback, so a test moves time by changing that field instead of waiting. The usual
 * path is to schedule, advance the clock or drop the instance, build another one on the same
 * directory, and compare what is pending or due.
 */
#include "platform/services/local_notifications.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/core/log.h"
#include "temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;
using UtcMs = sys_time<milliseconds>;

// Collects the service's output lines in call order, copying the text because a string_view does
// not own it.
struct Lines : ServiceOutput {
  std::vector<std::string> lines;
  void Line(std::string_view text) override { lines.emplace_back(text); }
};

class LocalNotificationsTest : public ::testing::Test {
 protected:
  // Some tests provoke log lines on purpose; the console is muted for the fixture's lifetime and
  // switched back on for whatever runs next.
  LocalNotificationsTest() { Log::SetConsoleEnabled(false); }
  ~LocalNotificationsTest() override { Log::SetConsoleEnabled(true); }

  LocalNotificationsDef Def() {
    // The lambda reads the fixture's clock at the time of the call, so a service built earlier
    // sees later changes. It captures the fixture, which must therefore outlive the service.
    return {dir.path(), [this] { return now; }};
  }
  static NotificationRecord Reminder(int id, std::int64_t delay) {
    NotificationRecord r;
    r.id = id;
    r.delaySeconds = delay;
    r.title = "Shiftbot";
    // The inner quotes need escaping in JSON, so the round trip would fail if they were written
    // raw.
    r.message = "Your \"bonus\" is waiting";
    r.vibrate = true;
    r.vibrationPatternMs = {500, 500, 500};
    r.lightColor = {1, 0, 0, 1};
    r.importance = NotificationImportance::Max;
    r.callbackData = "notification created at 12/22/2026 09:30:00";
    return r;
  }

  testing::TempDir dir;
  // A fixed start, in milliseconds since the Unix epoch, makes due times comparable exactly.
  UtcMs now{milliseconds{1'800'000'000'000}};
  LogCapture log;
  std::string error;
};

TEST_F(LocalNotificationsTest, PendingOnesSurviveANewInstanceWithEveryField) {
  {
    // The inner block destroys this instance, so the next one can only know the list from the
    // file.
    LocalNotifications service(Def());
    ASSERT_TRUE(service.Schedule(Reminder(1234, 86400), error)) << error;
    ASSERT_TRUE(service.Schedule(Reminder(7, 60), error));
  }
  // The temporary file may not stay behind once a save has finished.
  EXPECT_FALSE(fs::exists(dir.path() / "notifications.json.tmp"));
  LocalNotifications again(Def());
  ASSERT_EQ(again.Pending().size(), 2u);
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
  // Reminder does not set this field; the expected text is the record's default.
  EXPECT_EQ(reminder.record.groupSummary, "{0} new notifications");
}

TEST_F(LocalNotificationsTest, ScheduleReplacesTheSameIdAndCancelRemovesIt) {
  LocalNotifications service(Def());
  Lines out;
  service.SetOutput(&out);
  ASSERT_TRUE(service.Schedule(Reminder(1234, 3600), error));
  // The first entry is 14 hours overdue by now but still pending, since nothing took it.
  // Rescheduling replaces it and counts the delay from the new time, not from the first call.
  now += hours{15};
  ASSERT_TRUE(service.Schedule(Reminder(1234, 86400), error));
  ASSERT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(service.Pending()[0].dueUtc, now + hours{24});
  ASSERT_TRUE(service.Cancel(2, error));  // nothing pending with it: still fine
  ASSERT_TRUE(service.Cancel(1234, error));
  EXPECT_TRUE(service.Pending().empty());
  // A fresh instance shows that the cancel reached the file and not just memory.
  EXPECT_TRUE(LocalNotifications(Def()).Pending().empty());
  EXPECT_EQ(out.lines,
            (std::vector<std::string>{"notify schedule 1234 3600", "notify schedule 1234 86400",
                                      "notify cancel 2", "notify cancel 1234"}));
}

TEST_F(LocalNotificationsTest, DueOnesAreHandedOutOnceAndRemoved) {
  {
    LocalNotifications service(Def());
    // A delay of 0 is valid and due at once. One hour later only this entry is due; the other
    // needs two hours.
    ASSERT_TRUE(service.Schedule(Reminder(1234, 0), error));
    ASSERT_TRUE(service.Schedule(Reminder(5, 7200), error));
  }
  now += hours{1};
  LocalNotifications next(Def());
  const auto due = next.TakeDue();
  ASSERT_EQ(due.size(), 1u);
  EXPECT_EQ(due[0].record.id, 1234);
  EXPECT_TRUE(next.TakeDue().empty());
  // Taking an entry must also remove it from the file, or it would be handed out again after a
  // restart.
  LocalNotifications after(Def());
  ASSERT_EQ(after.Pending().size(), 1u);
  EXPECT_EQ(after.Pending()[0].record.id, 5);
}

TEST_F(LocalNotificationsTest, ARepeatingOneComesBackAfterItsPeriod) {
  LocalNotifications service(Def());
  NotificationRecord r = Reminder(9, 60);
  r.repeatSeconds = 3600;
  ASSERT_TRUE(service.Schedule(r, error));
  // The entry was due at 60, 3660 and 7260 seconds, and the clock now stands at 7265. The missed
  // repeats collapse into one delivery, and the next falls on the original rhythm at 10860, which
  // is now - 5 + 3600.
  now += seconds{60 + 2 * 3600 + 5};
  EXPECT_EQ(service.TakeDue().size(), 1u);
  ASSERT_EQ(service.Pending().size(), 1u);
  EXPECT_EQ(service.Pending()[0].dueUtc, now - seconds{5} + seconds{3600});
}

TEST_F(LocalNotificationsTest, ADamagedFileIsMovedAsideAndTheListStartsEmpty) {
  // Four kinds of damage: text that does not parse, a top level that is not an object, an entry
  // whose id is not a number, and a version other than 1.
  for (const char* text : {"{not json", "[]", R"({"version": 1, "pending": [{"id": "x"}]})",
                           R"({"version": 2, "pending": []})"}) {
    SCOPED_TRACE(text);
    // Without this the .damaged file of the previous round would satisfy the check below.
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
    // The service stays usable after the move: the next save writes a new file that loads
    // normally.
    ASSERT_TRUE(service.Schedule(Reminder(1, 10), error));
    EXPECT_EQ(LocalNotifications(Def()).Pending().size(), 1u);
  }
}

TEST_F(LocalNotificationsTest, AFailedSaveIsReportedAndChangesNothing) {
  LocalNotifications service(Def());
  ASSERT_TRUE(service.Schedule(Reminder(1234, 60), error));
  fs::remove_all(dir.path());
  // A regular file in place of the directory makes saving fail whatever the user's permissions
  // are.
  std::ofstream(dir.path()) << "a file where the data directory was";
  EXPECT_FALSE(service.Schedule(Reminder(1234, 999), error));
  EXPECT_NE(error.find("notifications.json"), std::string::npos);
  // The refused change may not remain in memory either, so the delay is still 60 and not 999.
  EXPECT_EQ(service.Pending()[0].record.delaySeconds, 60);
  error.clear();
  EXPECT_FALSE(service.Cancel(1234, error));
  EXPECT_FALSE(error.empty());
  NotificationRecord negative = Reminder(3, -1);
  EXPECT_FALSE(service.Schedule(negative, error));
}

}  // namespace
}  // namespace sb
