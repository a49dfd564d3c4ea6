/*
 * Turns ISO 8601 text into a start instant plus UTC offset and back, and runs a clock from such a
 * start. Parsing goes left to right through helpers that return false with a message in the
 * caller's error string, so the first problem found is the one reported. The instant is kept in
 * UTC and the offset beside it; local time is derived by adding the offset. Clock keeps only its
 * start and an elapsed-seconds function, and works out the time anew at each call.
 */
#include "platform/clock/clock.h"

#include <cmath>
#include <ctime>
#include <memory>

#include "platform/core/log.h"

namespace sb {
namespace {

using namespace std::chrono;

// Reads exactly `width` digits at pos; false if any is not a digit.
bool Digits(std::string_view text, std::size_t pos, std::size_t width, int& value) {
  // The length is checked before any character is read, so callers may pass a position near or
  // past the end of the text.
  if (pos + width > text.size()) return false;
  value = 0;
  for (std::size_t i = pos; i < pos + width; ++i) {
    if (text[i] < '0' || text[i] > '9') return false;
    value = value * 10 + (text[i] - '0');
  }
  return true;
}

bool Fail(std::string& error, std::string message) {
  error = std::move(message);
  return false;
}

const char* const kShape = "expected YYYY-MM-DDTHH:MM:SS followed by Z or +HH:MM/-HH:MM";

bool ParseDate(std::string_view text, year_month_day& date, std::string& error) {
  int y, m, d;
  // The order of these tests matters: the size test comes before text[4] and text[7] are indexed,
  // and the short circuit keeps a short string from being read past its end.
  if (!Digits(text, 0, 4, y) || text.size() < 10 || text[4] != '-' || !Digits(text, 5, 2, m) ||
      text[7] != '-' || !Digits(text, 8, 2, d))
    return Fail(error, kShape);
  if (y < 1) return Fail(error, "year 0000 is out of range");
  if (m < 1 || m > 12) return Fail(error, "month " + std::to_string(m) + " is out of range");
  date = year{y} / month{static_cast<unsigned>(m)} / day{static_cast<unsigned>(d)};
  // date.ok() knows month lengths and leap years: 2023-02-29 fails here and is reported as day 29
  // not existing in 2023-02.
  if (d < 1 || !date.ok())
    return Fail(error,
                "day " + std::to_string(d) + " doesn't exist in " + std::string(text.substr(0, 7)));
  return true;
}

// Time of day from pos; pos ends just after it.
bool ParseTime(std::string_view text, std::size_t& pos, milliseconds& time, std::string& error) {
  int h, m, s;
  // Once pos + 8 fits, both colon positions are inside the text. pos moves on only after the
  // ranges are checked.
  if (!Digits(text, pos, 2, h) || pos + 8 > text.size() || text[pos + 2] != ':' ||
      !Digits(text, pos + 3, 2, m) || text[pos + 5] != ':' || !Digits(text, pos + 6, 2, s))
    return Fail(error, kShape);
  if (h > 23) return Fail(error, "hour " + std::to_string(h) + " is out of range");
  if (m > 59) return Fail(error, "minute " + std::to_string(m) + " is out of range");
  if (s > 59) return Fail(error, "second " + std::to_string(s) + " is out of range");
  pos += 8;
  int fraction = 0;
  if (pos < text.size() && (text[pos] == '.' || text[pos] == ',')) {
    std::size_t digits = 0;
    // Digits past the third are consumed but dropped, so the fraction is cut, not rounded: ".1239"
    // gives 123 ms. The loop below pads short ones: ".5" reads as 5, then becomes 500 ms.
    for (++pos; pos < text.size() && text[pos] >= '0' && text[pos] <= '9'; ++pos, ++digits)
      if (digits < 3) fraction = fraction * 10 + (text[pos] - '0');
    if (digits == 0) return Fail(error, "expected digits after the decimal point");
    for (; digits < 3; ++digits) fraction *= 10;
  }
  time = hours{h} + minutes{m} + seconds{s} + milliseconds{fraction};
  return true;
}

bool ParseOffset(std::string_view rest, seconds& offset, std::string& error) {
  if (rest.empty()) return Fail(error, "missing UTC offset (add Z or +HH:MM)");
  if (rest == "Z") {
    offset = seconds{0};
    return true;
  }
  int h, m;
  // The exact size of 6 also rejects anything left over after the offset. rest[0] can be read
  // because the empty case has returned above.
  if ((rest[0] != '+' && rest[0] != '-') || rest.size() != 6 || !Digits(rest, 1, 2, h) ||
      rest[3] != ':' || !Digits(rest, 4, 2, m))
    return Fail(error, "bad UTC offset '" + std::string(rest) + "' (expected Z or +HH:MM)");
  // The limit is 18 hours either way: 18:00 is 1080 minutes and passes, 18:01 does not.
  if (m > 59 || h * 60 + m > 18 * 60)
    return Fail(error, "UTC offset " + std::string(rest) + " is out of range");
  offset = hours{h} + minutes{m};
  // The sign applies to hours and minutes together: "-05:30" is 19800 s, then -19800 s.
  if (rest[0] == '-') offset = -offset;
  return true;
}

}  // namespace

std::optional<WallClockStart> ParseIsoDateTime(std::string_view text, std::string& error) {
  year_month_day date;
  if (!ParseDate(text, date, error)) return std::nullopt;
  if (text.size() < 11 || text[10] != 'T') {
    error = kShape;
    return std::nullopt;
  }
  std::size_t pos = 11;
  milliseconds time{0};
  seconds offset{0};
  if (!ParseTime(text, pos, time, error) || !ParseOffset(text.substr(pos), offset, error))
    return std::nullopt;
  const UtcTime local{sys_days{date}.time_since_epoch() + time};
  // The text gives local time, so the offset is subtracted: 09:30 at +01:00 becomes 08:30 UTC.
  return WallClockStart{local - offset, offset};
}

std::string FormatIsoDateTime(const WallClockStart& start) {
  const auto local = start.utc + start.utcOffset;
  // floor, unlike a truncating cast, rounds down before 1970 too, so the time of day is never
  // negative: 1 ms before the epoch gives the previous day at 23:59:59.999.
  const auto day = floor<days>(local);
  const year_month_day date{day};
  const hh_mm_ss<milliseconds> time{local - day};
  const long offsetMinutes = static_cast<long>(duration_cast<minutes>(start.utcOffset).count());
  // The sign is printed apart from the digits: -330 minutes gives '-', then 330 / 60 = 5 and 330 %
  // 60 = 30. A zero offset prints as +00:00, which ParseIsoDateTime also reads.
  const long absolute = std::labs(offsetMinutes);
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%04d-%02u-%02uT%02ld:%02ld:%02ld.%03ld%c%02ld:%02ld",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<long>(time.hours().count()),
                static_cast<long>(time.minutes().count()),
                static_cast<long>(time.seconds().count()),
                static_cast<long>(time.subseconds().count()), offsetMinutes < 0 ? '-' : '+',
                absolute / 60, absolute % 60);
  return buffer;
}

Clock::Clock(WallClockStart start, Elapsed elapsed) : start_(start), elapsed_(std::move(elapsed)) {}

WallClockStart Clock::MachineNow() {
  const auto now = time_point_cast<milliseconds>(system_clock::now());
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // tm_gmtoff is in seconds east of UTC, daylight saving included, the same sign as utcOffset.
  return {now, seconds{local.tm_gmtoff}};
}

UtcTime Clock::NowUtc() const {
  // Without an elapsed function the clock stands still at its start. A negative reading counts as
  // zero, so the time is never before the start; 0.0166 s rounds to 17 ms.
  const double elapsed = elapsed_ ? std::max(0.0, elapsed_()) : 0.0;
  return start_.utc + milliseconds{std::llround(elapsed * 1000.0)};
}

LocalTime Clock::NowLocal() const {
  // The offset is the one fixed at the start. The sum is rewrapped as a LocalTime so that the type
  // system keeps it apart from UTC times.
  return LocalTime{(NowUtc() + start_.utcOffset).time_since_epoch()};
}

}  // namespace sb
