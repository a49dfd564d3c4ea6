/*
 * Takes Analytics from dependency check to written event and looks for the results in three
 * places: the captured log, the JSON lines in the data directory and the lines sent to the output.
 * A test builds a definition, begins a check, lets it complete and then sends events, because an
 * event sent before a successful check is dropped. The fixture's definition has a fixed clock, so
 * timestamps can be compared as text. A check with a settle time completes on the engine's clock
 * instead, so that test runs frames rather than waiting.
 */
#include "platform/services/analytics.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>
#include <vector>

#include "platform/core/log.h"
#include "testing/engine_fixture.h"
#include "testing/service_lines.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Json = nlohmann::json;

class AnalyticsTest : public ::testing::Test {
 protected:
  // The capture still receives lines while the console is off. The switch is static, so the
  // destructor turns it back on for tests that follow in the same process.
  AnalyticsTest() { Log::SetConsoleEnabled(false); }
  ~AnalyticsTest() override { Log::SetConsoleEnabled(true); }

  // "Available" is the status that makes a check succeed; tests pass another one to reach the
  // failure path.
  AnalyticsDef Def(std::string status = "Available") {
    AnalyticsDef def = DefaultAnalyticsDef((dir.path() / "data").string());
    def.status = std::move(status);
    def.clock = [] {
      // 2026-03-01T08:15:30.250Z
      return std::chrono::sys_time<std::chrono::milliseconds>(
          std::chrono::milliseconds(1772352930250));
    };
    return def;
  }
  // A missing file gives an empty list, since the stream fails to open and the loop does not run.
  // Each line is parsed by itself, so a record split over two lines would throw here.
  std::vector<Json> Records() const {
    std::vector<Json> out;
    std::ifstream in(dir.path() / "data" / "analytics.jsonl");
    for (std::string line; std::getline(in, line);) out.push_back(Json::parse(line));
    return out;
  }

  testing::TempDir dir;
  LogCapture log;
  testing::ServiceLines out;
};

TEST_F(AnalyticsTest, DropsEventsBeforeReadyAndWritesThemAfter) {
  Analytics analytics(Def());
  analytics.SetOutput(&out);
  analytics.DesignEvent("MainMenu_Screen");
  EXPECT_TRUE(log.Contains("Analytics not ready, design event dropped: MainMenu_Screen"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "analytics.jsonl"));

  // The first text is logged as it stands on success. The second is a prefix, completed with the
  // status on failure.
  analytics.BeginDependencyCheck({"Checked: ok", "Checked: failed "});
  analytics.WaitForDependencyCheck();
  EXPECT_TRUE(analytics.ready());
  EXPECT_TRUE(log.Contains("Checked: ok"));

  analytics.DesignEvent("USER_STARTED_LEVEL_1");
  analytics.DesignEvent("User_Selected_Robot3");
  const std::vector<Json> records = Records();
  ASSERT_EQ(records.size(), 2u);
  // Comparing the whole object also catches an extra or missing field, which comparing single keys
  // would not.
  EXPECT_EQ(records[0],
            (Json{{"event", "USER_STARTED_LEVEL_1"}, {"time", "2026-03-01T08:15:30.250Z"}}));
  EXPECT_EQ(records[1]["event"], "User_Selected_Robot3");
  EXPECT_THAT(out.lines, ElementsAre("event USER_STARTED_LEVEL_1", "event User_Selected_Robot3"));
}

TEST_F(AnalyticsTest, TimestampsCoverTheYearsTheClockCanBeSetTo) {
  using namespace std::chrono;
  // Year 1 and year 9999 are the two ends, and 1600 is a leap year because it divides by 400. A
  // 64-bit count of nanoseconds spans only about 1677 to 2262, so the clock has to stay in
  // milliseconds to carry these days.
  const struct {
    sys_days day;
    const char* time;
  } cases[] = {{sys_days{year{1} / 1 / 1}, "0001-01-01T00:00:00.000Z"},
               {sys_days{year{1600} / 2 / 29}, "1600-02-29T00:00:00.000Z"},
               {sys_days{year{9999} / 12 / 31}, "9999-12-31T00:00:00.000Z"}};
  for (const auto& c : cases) {
    // Events from the previous round would otherwise still be in the file and the size check below
    // would see more than one.
    std::filesystem::remove_all(dir.path() / "data");
    AnalyticsDef def = Def();
    def.clock = [&c] { return sys_time<milliseconds>(c.day); };
    Analytics analytics(def);
    analytics.BeginDependencyCheck({"Checked: ok", "Checked: failed "});
    analytics.WaitForDependencyCheck();
    analytics.DesignEvent("MainMenu_Screen");
    const std::vector<Json> records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0]["time"], c.time);
  }
}

TEST_F(AnalyticsTest, FailureStatusLeavesTheFlagClearAndNamesTheStatus) {
  Analytics analytics(Def("ServiceMissing"));
  analytics.SetOutput(&out);
  // The status is appended to the failure text, giving "Could not resolve: ServiceMissing". The
  // failed check leaves the service not ready, so the event sent afterwards reaches neither the
  // output nor the file.
  analytics.BeginDependencyCheck({"ok", "Could not resolve: "});
  analytics.WaitForDependencyCheck();
  EXPECT_FALSE(analytics.ready());
  EXPECT_TRUE(log.Contains("Could not resolve: ServiceMissing"));
  analytics.DesignEvent("MainMenu_Screen");
  EXPECT_THAT(out.lines, IsEmpty());
  EXPECT_THAT(Records(), IsEmpty());
}

TEST_F(AnalyticsTest, CheckRunsOnAWorkerThreadAndAgainClearsTheFlag) {
  AnalyticsDef def = Def();
  std::thread::id checkedOn;
  std::string answer = "Available";
  // The callback uses these locals by reference from the worker thread. They are declared before
  // the service, so they outlive it, and the test touches them only before a check begins or after
  // waiting for it.
  def.check = [&] {
    checkedOn = std::this_thread::get_id();
    return answer;
  };
  Analytics analytics(def);
  analytics.BeginDependencyCheck();
  analytics.WaitForDependencyCheck();
  // A default thread id belongs to no thread, so this shows that the callback ran at all; the next
  // line shows that it ran elsewhere.
  EXPECT_NE(checkedOn, std::thread::id());
  EXPECT_NE(checkedOn, std::this_thread::get_id());
  EXPECT_TRUE(analytics.ready());

  answer = "Updating";
  analytics.BeginDependencyCheck();
  analytics.WaitForDependencyCheck();
  EXPECT_FALSE(analytics.ready());
}

// A settled check is seen at its point of the engine's real-time clock, however soon or late
// the worker finishes, and a second check first settles the one before it.
TEST_F(AnalyticsTest, ASettledCheckCompletesAtItsPointOfTheClock) {
  Engine engine;
  AnalyticsDef def = Def();
  def.settleSeconds = 0.1f;
  // Each check takes the next answer, so the three checks below use up the list exactly.
  const std::vector<std::string> answers = {"Available", "Updating", "Available"};
  // Atomic because the increment happens in the callback, on a worker thread, not on the test's
  // own.
  std::atomic<std::size_t> asked{0};
  def.check = [&] { return answers[asked++]; };
  Analytics analytics(def);
  analytics.BeginDependencyCheck({"Checked: ok", "Checked: failed "});
  std::this_thread::sleep_for(std::chrono::milliseconds(20));  // the worker is long done
  engine.RunFrames(5, testing::kFrame);                        // 0.083 s
  EXPECT_FALSE(analytics.ready());
  EXPECT_FALSE(log.Contains("Checked: ok"));
  engine.RunFrames(2, testing::kFrame);  // 0.117 s
  EXPECT_TRUE(analytics.ready());
  EXPECT_TRUE(log.Contains("Checked: ok"));

  analytics.BeginDependencyCheck({"Again: ok", "Again: failed "});
  // Beginning the third check settles the second one on the spot: its answer "Updating" is logged
  // as a failure without a frame being run. The third then needs its own 0.1 s, which the 7 frames
  // below (0.117 s) cover.
  analytics.BeginDependencyCheck({"Third: ok", "Third: failed "});
  EXPECT_TRUE(log.Contains("Again: failed Updating"));
  EXPECT_FALSE(analytics.ready());
  engine.RunFrames(7, testing::kFrame);
  EXPECT_TRUE(analytics.ready());
  EXPECT_TRUE(log.Contains("Third: ok"));
}

TEST_F(AnalyticsTest, ACheckThatThrowsIsAFailure) {
  AnalyticsDef def = Def();
  // The return type is spelled out because a body that only throws would be deduced as void. The
  // exception becomes the status "CheckFailed".
  def.check = []() -> std::string { throw std::runtime_error("no"); };
  Analytics analytics(def);
  analytics.BeginDependencyCheck({"ok", "failed: "});
  analytics.WaitForDependencyCheck();
  EXPECT_FALSE(analytics.ready());
  EXPECT_TRUE(log.Contains("failed: CheckFailed"));
}

TEST_F(AnalyticsTest, EventTextIsEscapedAndEveryLineStaysOneObject) {
  Analytics analytics(Def());
  analytics.SetOutput(&out);
  analytics.BeginDependencyCheck();
  analytics.WaitForDependencyCheck();
  analytics.DesignEvent("say \"hi\" \\ back");
  analytics.DesignEvent("Niveau_été_😀");
  // The literal is split because a hex escape takes every hex digit after it, and the "b" of
  // "byte" is one. The lone 0xFF byte is not valid UTF-8.
  analytics.DesignEvent(
      std::string("bad\xff"
                  "byte"));
  const std::vector<Json> records = Records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0]["event"], "say \"hi\" \\ back");
  EXPECT_EQ(records[1]["event"], "Niveau_été_😀");
  // EF BF BD is U+FFFD, the replacement character, so one bad byte comes back as three.
  EXPECT_EQ(records[2]["event"],
            "bad\xEF\xBF\xBD"
            "byte");  // replaced, not thrown
}

TEST_F(AnalyticsTest, NamesThatWouldBreakALineAreRefused) {
  Analytics analytics(Def());
  analytics.SetOutput(&out);
  analytics.BeginDependencyCheck();
  analytics.WaitForDependencyCheck();
  // One name each for empty, newline, tab and one character over the limit. The log check below
  // shows the newline written out as \x0A, which keeps the log entry on one line too.
  for (const std::string& name :
       {std::string(), std::string("two\nlines"), std::string("tab\there"),
        std::string(Analytics::kMaxEventName + 1, 'a')})
    analytics.DesignEvent(name);
  EXPECT_THAT(out.lines, IsEmpty());
  EXPECT_THAT(Records(), IsEmpty());
  EXPECT_TRUE(log.Contains("Analytics: design event dropped, not a valid name: \"two\\x0Alines\""));
}

TEST_F(AnalyticsTest, StatusNamesAreChecked) {
  EXPECT_TRUE(Analytics::IsValidStatusName("Available"));
  EXPECT_TRUE(Analytics::IsValidStatusName("Missing-Dependency_2.1"));
  EXPECT_FALSE(Analytics::IsValidStatusName(""));
  EXPECT_FALSE(Analytics::IsValidStatusName("has space"));
  EXPECT_FALSE(Analytics::IsValidStatusName("line\nbreak"));
  EXPECT_FALSE(Analytics::IsValidStatusName(std::string(65, 'A')));

  // A status that fails the name check is reported as "Invalid", so its line break does not reach
  // the log.
  Analytics analytics(Def("fake\nlog line"));
  analytics.BeginDependencyCheck({"ok", "failed: "});
  analytics.WaitForDependencyCheck();
  EXPECT_FALSE(analytics.ready());
  EXPECT_TRUE(log.Contains("failed: Invalid"));
}

TEST_F(AnalyticsTest, UnwritableDataDirectoryIsLoggedOnceAndNothingGoesOut) {
  std::ofstream(dir.path() / "file") << "x";
  AnalyticsDef def = Def();
  // A directory cannot be created below a plain file whatever rights the user has, which a
  // permission-based setup would not ensure when run as root.
  def.dataDir = (dir.path() / "file" / "sub").string();  // below a plain file
  Analytics analytics(def);
  analytics.SetOutput(&out);
  analytics.BeginDependencyCheck();
  analytics.WaitForDependencyCheck();
  analytics.DesignEvent("A");
  analytics.DesignEvent("B");
  EXPECT_THAT(out.lines, IsEmpty());
  // Two events were sent, but the failure is logged once.
  EXPECT_EQ(log.Count("Analytics: cannot write " + analytics.logPath()), 1);
}

}  // namespace
}  // namespace sb
