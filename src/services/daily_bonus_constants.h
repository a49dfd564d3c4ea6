#pragma once
// The daily bonus's three saved keys with their accessors, and the packed date its last-claim
// time is saved as.
//
// Packed date: a signed 64-bit number whose bits 0 to 61 count 100-nanosecond ticks of UTC
// since 0001-01-01 00:00:00 (proleptic Gregorian) and whose bit 63 marks a local time, so
// the values written are negative and saved as plain decimal text ("-8584...").
//
//   Constants                        the keys (exact text) and their get/set accessors
//   PackLocalDate, UnpackedUtc       instant <-> packed number
//   PackedToLocal                    the packed instant as a local reading at a UTC offset
//   ParsePackedDate                  the saved text -> number; none unless plain decimal
//   kTicksAtUnixEpoch, kTicksPerMs   the tick scale

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/clock/clock.h"

namespace sb {

class Constants {
 public:
  Constants() = delete;

  static const std::string DAILY_BONUS_DONT_SHOW_AGAIN;  // int; 1 when absent
  static const std::string DAILY_BONUS_NUMBER;           // int; 0 when absent
  static const std::string DAILY_BONUS_LAST_TIME;        // text; empty when absent

  static void SetDailyBonusDontShowAgain(int value);
  static int GetDailyBonusDontShowAgain();
  static void SetDailyBonusNumber(int value);
  static int GetDailyBonusNumber();
  static void SetDailyBonusLastTime(const std::string& value);
  static std::string GetDailyBonusLastTime();
};

inline constexpr std::int64_t kTicksPerMs = 10'000;
inline constexpr std::int64_t kTicksAtUnixEpoch = 621'355'968'000'000'000;  // 1970-01-01

std::int64_t PackLocalDate(UtcTime utc);
UtcTime UnpackedUtc(std::int64_t packed);  // bits 0 to 61, to whole milliseconds (floor)
LocalTime PackedToLocal(std::int64_t packed, std::chrono::seconds utcOffset);
std::optional<std::int64_t> ParsePackedDate(std::string_view text);

}  // namespace sb
