#pragma once
// The lines a run prints for automation, "T text": T is the real time since start in seconds
// with three decimals (the virtual clock in a headless run). One line per call, flushed at once;
// control characters in the text print as \n, \r, \t or \xHH, so a line never breaks.
//
// Lines may come from another thread (the analytics worker logs): they are written whole, and
// take the time the main thread last published.

#include <functional>
#include <mutex>
#include <ostream>
#include <string>
#include <string_view>
#include <thread>

#include "platform/core/log.h"
#include "platform/services/service_output.h"

namespace sb {

std::string FormatTimePrefix(double seconds);  // "12.345"; negative reads as 0
std::string EscapeControlChars(std::string_view text);

// Also where the services report what went out ("ad ...", "event ...", "url ...").
class Output final : public ServiceOutput {
 public:
  explicit Output(std::ostream& out);

  // Seconds since start; called on the thread that made the Output.
  void SetTimeSource(std::function<double()> now);
  void Line(std::string_view text) override;
  double Now();  // on the main thread: the time source; elsewhere the last time published

 private:
  double NowLocked();

  std::mutex mutex_;
  std::ostream& out_;
  std::function<double()> now_;
  double published_ = 0.0;
  const std::thread::id mainThread_;
};

// The log as output lines: "log TEXT" for information, "log warning: TEXT" for warnings,
// "error TEXT" for errors.
class OutputLogSink final : public LogSink {
 public:
  explicit OutputLogSink(Output& output) : output_(output) {}
  void Write(LogLevel level, std::string_view text) override;

 private:
  Output& output_;
};

}  // namespace sb
