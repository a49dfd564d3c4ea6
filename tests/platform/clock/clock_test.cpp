/*
 * Checks ISO date-time parsing and formatting, the clock that advances from a parsed start, and
 * the slot through which the current clock is reached. The parser tests are tables: the accepted
 * texts list the UTC instant and offset they must give, the refused ones the exact error message.
 * The clock tests build a start with the same parser, then feed elapsed seconds from a local
 * variable, so results don't depend on real time. The last test alone reads the machine's time and
 * therefore allows a tolerance.
 */
#include "platform/clock/clock.h"
#include "platform/services/services.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

using namespace std::chrono;

// Builds the expected instant from calendar fields without going through the parser under test.
// The time parts are added as durations to the day's midnight, so nothing here checks their
// ranges: an hour of 24 would simply land on the next day.
UtcTime Utc(int y, unsigned m, unsigned d, int h, int min, int s, int ms = 0) {
  return UtcTime{sys_days{year{y} / month{m} / day{d}}.time_since_epoch() + hours{h} +
                 minutes{min} + seconds{s} + milliseconds{ms}};
}

TEST(IsoDateTime, ValidForms) {
  struct Case {
    const char* text;
    UtcTime utc;
    // Signed distance of local time from UTC, positive to the east. UTC is the local time minus
    // this value.
    seconds offset;
  };
  // Rows cover the places where the date shifts: 23:30 on 31 December at -05:30 is 23:30 + 5:30 =
  // 05:00 UTC on 1 January, and 00:15 at +14:00 falls on the previous day and year. Fractions may
  // have any of the shown lengths; .25 means 250 ms, and .123456 is cut to 123 ms.
  const Case cases[] = {
      {"2026-12-22T09:30:00+01:00", Utc(2026, 12, 22, 8, 30, 0), hours{1}},
      {"2026-12-22T09:30:00Z", Utc(2026, 12, 22, 9, 30, 0), seconds{0}},
      {"2026-12-22T09:30:00-00:00", Utc(2026, 12, 22, 9, 30, 0), seconds{0}},
      {"2026-12-31T23:30:00-05:30", Utc(2027, 1, 1, 5, 0, 0), -(hours{5} + minutes{30})},
      {"2027-01-01T00:15:00+14:00", Utc(2026, 12, 31, 10, 15, 0), hours{14}},
      {"2024-02-29T12:00:00.25+00:00", Utc(2024, 2, 29, 12, 0, 0, 250), seconds{0}},
      {"2024-02-29T12:00:00.123456Z", Utc(2024, 2, 29, 12, 0, 0, 123), seconds{0}},
      {"2000-02-29T00:00:00Z", Utc(2000, 2, 29, 0, 0, 0), seconds{0}},
      {"1969-12-31T23:59:59Z", Utc(1969, 12, 31, 23, 59, 59), seconds{0}},
  };
  for (const Case& c : cases) {
    std::string error;
    const auto parsed = ParseIsoDateTime(c.text, error);
    // Leaves the test on failure, because the lines below dereference the result.
    ASSERT_TRUE(parsed.has_value()) << c.text << ": " << error;
    EXPECT_EQ(parsed->utc, c.utc) << c.text;
    EXPECT_EQ(parsed->utcOffset, c.offset) << c.text;
  }
}

TEST(IsoDateTime, RejectsWhatIsNotExactlyADateTimeWithOffset) {
  struct Case {
    const char* text;
    const char* error;
  };
  // Shared by the rows whose layout is already wrong, where no single field can be blamed. Rows
  // with a good layout expect a message naming the bad part.
  const char* shape = "expected YYYY-MM-DDTHH:MM:SS followed by Z or +HH:MM/-HH:MM";
  // The message depends on how far the text gets. Whatever follows the seconds is quoted as the
  // offset, including a leading space or trailing characters. An offset of the right form but too
  // large, such as +18:30 or +01:60, gets a range error instead of a format error. Day checks use
  // the month's real length, so 29 February fails in 2026 but passes in 2024 above.
  const Case cases[] = {
      {"2026-12-22T09:30:00", "missing UTC offset (add Z or +HH:MM)"},
      {"2026-12-22T09:30:00.5", "missing UTC offset (add Z or +HH:MM)"},
      {"2026-12-22T09:30:00+01", "bad UTC offset '+01' (expected Z or +HH:MM)"},
      {"2026-12-22T09:30:00+0100", "bad UTC offset '+0100' (expected Z or +HH:MM)"},
      {"2026-12-22T09:30:00 +01:00", "bad UTC offset ' +01:00' (expected Z or +HH:MM)"},
      {"2026-12-22T09:30:00z", "bad UTC offset 'z' (expected Z or +HH:MM)"},
      {"2026-12-22T09:30:00+01:00x", "bad UTC offset '+01:00x' (expected Z or +HH:MM)"},
      {"2026-12-22T09:30:00+18:30", "UTC offset +18:30 is out of range"},
      {"2026-12-22T09:30:00+01:60", "UTC offset +01:60 is out of range"},
      {"2026-13-01T00:00:00Z", "month 13 is out of range"},
      {"2026-00-01T00:00:00Z", "month 0 is out of range"},
      {"2026-02-29T00:00:00Z", "day 29 doesn't exist in 2026-02"},
      {"2026-04-31T00:00:00Z", "day 31 doesn't exist in 2026-04"},
      {"2026-04-00T00:00:00Z", "day 0 doesn't exist in 2026-04"},
      {"0000-01-01T00:00:00Z", "year 0000 is out of range"},
      {"2026-12-22T24:00:00Z", "hour 24 is out of range"},
      {"2026-12-22T09:60:00Z", "minute 60 is out of range"},
      {"2026-12-22T09:30:60Z", "second 60 is out of range"},
      {"2026-12-22T09:30:00.Z", "expected digits after the decimal point"},
      {"2026-12-22 09:30:00Z", shape},
      {"2026-12-22t09:30:00Z", shape},
      {"2026-12-22", shape},
      {"2026-1-22T09:30:00Z", shape},
      {"2026-12-22T9:30:00Z", shape},
      {"2026-12-22T09:30Z", shape},
      {"26-12-22T09:30:00Z", shape},
      {"", shape},
      {"２026-12-22T09:30:00Z", shape},
  };
  for (const Case& c : cases) {
    // Fresh for each row, so a message left by the previous row can't satisfy the comparison.
    std::string error;
    EXPECT_FALSE(ParseIsoDateTime(c.text, error).has_value()) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(IsoDateTime, FormatsTheLocalTimeWithItsOffset) {
  std::string error;
  // These texts are already in the form the formatter writes, with three decimals and a numeric
  // offset even for zero, so each one serves as both input and expected output. A text ending in Z
  // would parse but not come back unchanged.
  for (const char* text : {"2026-12-22T09:30:00.000+01:00", "2026-12-31T23:30:05.250-05:30",
                           "2026-06-01T00:00:00.000+00:00"}) {
    const auto parsed = ParseIsoDateTime(text, error);
    ASSERT_TRUE(parsed) << error;
    EXPECT_EQ(FormatIsoDateTime(*parsed), text);
  }
}

TEST(Clock, AdvancesWithItsElapsedTimeAndKeepsItsOffset) {
  std::string error;
  double elapsed = 0.0;
  // The function captures the variable by reference, so assigning to it moves the clock.
  Clock clock(*ParseIsoDateTime("2026-12-31T23:59:30+02:00", error), [&] { return elapsed; });
  EXPECT_EQ(clock.NowUtc(), Utc(2026, 12, 31, 21, 59, 30));
  EXPECT_EQ(clock.UtcOffset(), hours{2});
  elapsed = 45.5;  // across local midnight
  // 21:59:30 plus 45.5 s is 22:00:15.5 UTC. With the two-hour offset, local time is 00:00:15.5 on
  // the first day of 2027, which the date and time-of-day checks below split apart.
  EXPECT_EQ(clock.NowUtc(), Utc(2026, 12, 31, 22, 0, 15, 500));
  const LocalTime local = clock.NowLocal();
  const year_month_day date{floor<days>(local)};
  EXPECT_EQ(date, year{2027} / 1 / 1);
  EXPECT_EQ(local - floor<days>(local), seconds{15} + milliseconds{500});
  // Elapsed time counts from the start and isn't added to the earlier 45.5 s, so two days give the
  // starting time of day again.
  elapsed = 2 * 86400.0;
  EXPECT_EQ(clock.NowUtc(), Utc(2027, 1, 2, 21, 59, 30));
}

TEST(Clock, InstallReplacesTheCurrentOne) {
  std::string error;
  // Without an elapsed function the clock is expected to stay at its start.
  Clock mine(*ParseIsoDateTime("2030-01-01T00:00:00Z", error), nullptr);
  Clock* previous = Services::Install(&mine);
  EXPECT_EQ(&Services::clock(), &mine);
  EXPECT_EQ(Services::clock().NowUtc(), Utc(2030, 1, 1, 0, 0, 0));
  // Puts the earlier clock back before the local one goes out of scope; otherwise the services
  // would keep a dangling pointer for later tests.
  EXPECT_EQ(Services::Install(previous), &mine);
}

TEST(Clock, MachineNowIsCloseToTheSystemClock) {
  const WallClockStart now = Clock::MachineNow();
  const auto system = system_clock::now();
  // The two readings are taken one after the other, so they can't be required to match exactly.
  EXPECT_LT(abs(duration_cast<milliseconds>(system - now.utc)), seconds{5});
  EXPECT_LE(abs(now.utcOffset), hours{18});
}

}  // namespace
}  // namespace sb
