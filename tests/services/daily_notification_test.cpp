/*
 * Checks the daily reminder end to end: a component built here schedules through a real
 * LocalNotifications service, and the tests read what reaches the output lines, the log and the
 * pending list. The fixture's clock starts at a fixed date and moves with engine time plus extra_,
 * so a test can skip hours without running frames. Open() stands for a launch and may be called
 * again, because pending reminders live in dir_ and outlast the service object. A reminder is sent
 * only once a frame has run after Component().
 */
#include "services/daily_notification.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "platform/clock/clock.h"
#include "platform/core/game_object.h"
#include "platform/services/services.h"
#include "testing/engine_fixture.h"
#include "testing/service_lines.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono;

class DailyNotificationTest : public testing::EngineTest {
 protected:
  // extra_ is declared before clock_, so it is already initialised when the clock's lambda reads
  // it. The lambda uses unscaled time, so the game's time scale has no effect on due times.
  DailyNotificationTest()
      : clock_(Start("2026-12-21T18:00:00+01:00"),
               [this] { return extra_ + engine.time().unscaledTimeAsDouble(); }),
        previousClock_(Services::Install(&clock_)) {
    Open();
  }
  // Both replaced services go back before the members are destroyed; otherwise Services would be
  // left pointing at dead objects.
  ~DailyNotificationTest() override {
    Services::Install(previousService_);
    Services::Install(previousClock_);
  }
  // The text must be a valid ISO date, since the parsed result is dereferenced directly.
  static WallClockStart Start(const char* iso) {
    std::string error;
    return *ParseIsoDateTime(iso, error);
  }
  // A fresh service on the same data directory, as the next launch of the game has.
  void Open() {
    // The assignment destroys the service installed before, so Install has to follow with the new
    // pointer.
    service_ = std::make_unique<LocalNotifications>(
        LocalNotificationsDef{dir_, [this] { return clock_.NowUtc(); }});
    service_->SetOutput(&out);
    Services::Install(service_.get());
  }
  DailyNotification& Component(int hours) {
    GameObject& o = Create("Notify" + std::to_string(++made_));
    auto& n = o.AddComponent<DailyNotification>();
    // Set after AddComponent, which is early enough because the tests run the first frame later.
    n.Hours = hours;
    n.MessageText = "Come back for your daily bonus!";
    return n;
  }
  std::vector<std::string> Texts() const {
    std::vector<std::string> texts;
    for (const auto& l : log.lines()) texts.push_back(l.text);
    return texts;
  }

  testing::ServiceLines out;
  double extra_ = 0.0;
  testing::TempDir temp_{"sb-notify"};
  fs::path dir_ = temp_.path() / "notifications";  // made by the service
  std::unique_ptr<LocalNotifications> service_;

 private:
  Clock clock_;
  Clock* previousClock_;
  // Runs before the constructor's body calls Open(), so it keeps the service from before the
  // fixture and not the fixture's own. The cast tells Install which kind of service a null stands
  // for.
  LocalNotifications* previousService_ =
      Services::Install(static_cast<LocalNotifications*>(nullptr));
  int made_ = 0;
};

TEST_F(DailyNotificationTest, EachStartCancelsAndReschedulesTheReminder) {
  Component(24);
  Frames(1);
  EXPECT_EQ(out.lines, (std::vector<std::string>{"notify cancel 1234", "notify cancel 2",
                                                 "notify schedule 1234 86400"}));
  EXPECT_EQ(Texts(), (std::vector<std::string>{"Notification: Daily Notification Canceled.",
                                               "Notification: Scheduled Success."}));
  // Tuesday 09:00, a new launch: still one reminder, now due on Wednesday at 09:00.
  extra_ = 15 * 3600.0;
  // Advances the clock from Monday 18:00 by 15 hours; the new service then has to find the first
  // reminder on disk and replace it, not add a second.
  Open();
  Component(24);
  Frames(1);
  ASSERT_EQ(service_->Pending().size(), 1u);
  // Give or take the frames the run took.
  const auto early = service_->Pending()[0].dueUtc - Start("2026-12-23T09:00:00+01:00").utc;
  // Engine time only adds to the jump, so the difference is small but never negative.
  EXPECT_GE(early.count(), 0);
  EXPECT_LT(early.count(), 100);
}

TEST_F(DailyNotificationTest, TheRecordCarriesTheReminderSettings) {
  // No frame runs here, so the clock still reads exactly 18:00:00 and the text in callbackData can
  // be compared whole. It shows local time, not UTC.
  const NotificationRecord r = Component(24).BuildRecord();
  EXPECT_EQ(r.id, 1234);
  EXPECT_EQ(r.delaySeconds, 86400);
  EXPECT_EQ(r.title, Services::app().productName);
  EXPECT_EQ(r.message, "Come back for your daily bonus!");
  EXPECT_EQ(r.ticker, r.message);
  EXPECT_TRUE(r.sound);
  EXPECT_TRUE(r.vibrate);
  // Six entries of 500; with braces this would be the two entries 6 and 500.
  EXPECT_EQ(r.vibrationPatternMs, std::vector<int>(6, 500));
  EXPECT_TRUE(r.light);
  EXPECT_EQ(r.lightOnMs, 1000);
  EXPECT_EQ(r.lightOffMs, 1000);
  EXPECT_EQ(r.lightColor, (NotificationColor{1, 0, 0, 1}));
  EXPECT_EQ(r.smallIcon, kNotificationStarIcon);
  EXPECT_EQ(r.smallIconColor, (NotificationColor{0, 0.5f, 0, 1}));
  EXPECT_EQ(r.largeIcon, "app_icon");
  EXPECT_EQ(r.executeMode, NotificationExecuteMode::Inexact);
  EXPECT_EQ(r.importance, NotificationImportance::Max);
  EXPECT_EQ(r.callbackData, "notification created at 12/21/2026 18:00:00");
  EXPECT_TRUE(r.group.empty());
  EXPECT_FALSE(r.multiline);
  EXPECT_EQ(r.repeatSeconds, 0);
}

TEST_F(DailyNotificationTest, ZeroHoursIsDueAtOnce) {
  Component(0);
  Frames(1);
  ASSERT_EQ(service_->Pending().size(), 1u);
  EXPECT_EQ(service_->TakeDue().size(), 1u);
}

TEST_F(DailyNotificationTest, AFailedCancelStillSchedules) {
  Component(24);
  Frames(1);
  log.Clear();
  out.lines.clear();
  // The data directory is gone and a file stands in its place: nothing can be saved.
  fs::remove_all(dir_);
  // The directory must be removed first, as a file can't be opened over it. The temporary stream
  // closes at once, leaving the file in place.
  std::ofstream(dir_) << "x";
  Component(24);
  Frames(1);
  // The failed save ends the cancelling before its second line, "notify cancel 2", yet scheduling
  // is still tried.
  EXPECT_EQ(out.lines,
            (std::vector<std::string>{"notify cancel 1234", "notify schedule 1234 86400"}));
  const auto texts = Texts();
  ASSERT_EQ(texts.size(), 2u);
  // rfind with position 0 tests for a prefix, which leaves out the part of the message that
  // varies.
  EXPECT_EQ(texts[0].rfind("Notification: Exception in Scheduling...can't write ", 0), 0u);
  EXPECT_EQ(texts[1].rfind("Notification: Exception in Creating...", 0), 0u);
}

TEST_F(DailyNotificationTest, AnHourCountThatOverflowsIsRefusedWithALine) {
  // The largest hour count that fits is 596523, giving 2147482800 seconds.
  Component(600000);  // 600000 * 3600 wraps negative as 32-bit
  Frames(1);
  EXPECT_TRUE(service_->Pending().empty());
  EXPECT_EQ(Texts().back().rfind("Notification: Exception in Creating...", 0), 0u);
}

}  // namespace
}  // namespace sb
