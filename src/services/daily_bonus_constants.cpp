/*
 * Stores the daily bonus state in the preference store and converts its claim time between an
 * instant, a packed number and text. A claim is packed from UTC, saved as decimal text, and later
 * parsed, unpacked to UTC and shifted to a local reading. The accessors pass values straight
 * through, so checking that the saved text is a real date is left to whoever reads it.
 */
#include "services/daily_bonus_constants.h"

#include <charconv>

#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

constexpr std::uint64_t kLocalMarker = std::uint64_t{1} << 63;
// Keeps bits 0 to 61, so bit 62 is dropped along with the marker when packing and unpacking.
constexpr std::uint64_t kTickBits = (std::uint64_t{1} << 62) - 1;

}  // namespace

const std::string Constants::DAILY_BONUS_DONT_SHOW_AGAIN{pref_keys::kDailyBonusDontShowAgain};
const std::string Constants::DAILY_BONUS_NUMBER{pref_keys::kDailyBonusNumber};
const std::string Constants::DAILY_BONUS_LAST_TIME{pref_keys::kDailyBonusLastTime};

void Constants::SetDailyBonusDontShowAgain(int value) {
  Services::prefs().SetInt(DAILY_BONUS_DONT_SHOW_AGAIN, value);
}
int Constants::GetDailyBonusDontShowAgain() {
  // An absent key reads as 1, the same value the time check writes to raise the offer, so a fresh
  // install starts with the offer raised.
  return Services::prefs().GetInt(DAILY_BONUS_DONT_SHOW_AGAIN, 1);
}
void Constants::SetDailyBonusNumber(int value) {
  Services::prefs().SetInt(DAILY_BONUS_NUMBER, value);
}
int Constants::GetDailyBonusNumber() {
  return Services::prefs().GetInt(DAILY_BONUS_NUMBER, 0);
}
void Constants::SetDailyBonusLastTime(const std::string& value) {
  Services::prefs().SetString(DAILY_BONUS_LAST_TIME, value);
}
std::string Constants::GetDailyBonusLastTime() {
  return Services::prefs().GetString(DAILY_BONUS_LAST_TIME, "");
}

// The work is done unsigned so that setting bit 63 is plain bit arithmetic. For 1970-01-01 the
// ticks are 621355968000000000, and with the marker the result is -8602016068854775808.
std::int64_t PackLocalDate(UtcTime utc) {
  const std::int64_t ticks = kTicksAtUnixEpoch + utc.time_since_epoch().count() * kTicksPerMs;
  return static_cast<std::int64_t>((static_cast<std::uint64_t>(ticks) & kTickBits) | kLocalMarker);
}

// The marker is masked off and not examined, so a number with or without it gives the same
// instant.
UtcTime UnpackedUtc(std::int64_t packed) {
  const auto ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(packed) & kTickBits);
  const std::int64_t sinceEpoch = ticks - kTicksAtUnixEpoch;
  // Floor, so ticks before 1970 still land on the millisecond at or before them.
  std::int64_t ms = sinceEpoch / kTicksPerMs;
  // Division truncates toward zero: one tick before 1970 gives 0 with remainder -1 and is lowered
  // to -1 ms, while -10000 ticks divide evenly and stay at -1.
  if (sinceEpoch % kTicksPerMs < 0) --ms;
  return UtcTime{std::chrono::milliseconds{ms}};
}

// The packed number carries no offset, so the reading follows the one passed in, not the one in
// force when it was saved.
LocalTime PackedToLocal(std::int64_t packed, std::chrono::seconds utcOffset) {
  return LocalTime{(UnpackedUtc(packed) + utcOffset).time_since_epoch()};
}

std::optional<std::int64_t> ParsePackedDate(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const char* end = text.data() + text.size();
  const auto [ptr, ec] = std::from_chars(text.data(), end, value);
  // Parsing must use up the whole text: "12x" stops at the x and is refused, as are a leading
  // space, a plus sign and a number too large for 64 bits.
  if (ec != std::errc{} || ptr != end) return std::nullopt;
  return value;
}

}  // namespace sb
