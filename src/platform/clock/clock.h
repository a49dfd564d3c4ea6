#pragma once
// The wall clock the game reads (the daily bonus counts days with it): the UTC time and UTC
// offset at start, the machine's or given with --now, advancing with the engine's real time
// afterwards (the virtual clock in a headless run), so a scripted run sees days go by exactly
// as its frames say.
//
// One clock is current per process, installed in the service locator (Services::Install,
// Services::clock()) by the application and replaced by tests. With none installed, clock()
// hands out one on the machine's time and logs a warning.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace sb {

using UtcTime = std::chrono::sys_time<std::chrono::milliseconds>;
using LocalTime = std::chrono::local_time<std::chrono::milliseconds>;

struct WallClockStart {
  UtcTime utc;
  std::chrono::seconds utcOffset{0};  // local = utc + offset
};

// "2026-12-22T09:30:00+01:00": date, "T", time with an optional fraction of a second, then
// "Z" or a +HH:MM / -HH:MM offset (required). Null with a message naming what is wrong.
std::optional<WallClockStart> ParseIsoDateTime(std::string_view text, std::string& error);
std::string FormatIsoDateTime(const WallClockStart& start);  // local time with its offset

class Clock {
 public:
  using Elapsed = std::function<double()>;  // seconds since start, never going back

  Clock(WallClockStart start, Elapsed elapsed);
  static WallClockStart MachineNow();  // the system clock and the machine's offset now

  UtcTime NowUtc() const;
  std::chrono::seconds UtcOffset() const { return start_.utcOffset; }
  LocalTime NowLocal() const;

 private:
  WallClockStart start_;
  Elapsed elapsed_;
};

}  // namespace sb
