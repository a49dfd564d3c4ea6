/*
 * Sends log lines out: the level helpers funnel into Write, which prints to standard error while
 * the console is on, then calls the sinks in the order they were added. One mutex guards the sink
 * list and console flag and stays held while sinks run, so a sink must not log from its own Write.
 * Sinks are borrowed pointers and must be removed before they are freed, as LogCapture does for
 * itself.
 */
#include "platform/core/log.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace sb {
namespace {

struct LogState {
  std::mutex mutex;  // the analytics worker may log from its thread
  std::vector<LogSink*> sinks;
  bool console = true;
};

LogState& state() {
  // Never freed, so code that logs during static teardown still finds the mutex and the list.
  static LogState* s = new LogState();
  return *s;
}

const char* Prefix(LogLevel level) {
  switch (level) {
    case LogLevel::Info:
      return "";
    case LogLevel::Warning:
      return "warning: ";
    case LogLevel::Error:
      return "error: ";
  }
  return "";
}

}  // namespace

void Log::Info(std::string_view text) {
  Write(LogLevel::Info, text);
}
void Log::Warning(std::string_view text) {
  Write(LogLevel::Warning, text);
}
void Log::Error(std::string_view text) {
  Write(LogLevel::Error, text);
}

void Log::Write(LogLevel level, std::string_view text) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  if (s.console) {
    // A string_view need not end in a null, so its length bounds the print.
    std::fprintf(stderr, "%s%.*s\n", Prefix(level), static_cast<int>(text.size()), text.data());
  }
  for (LogSink* sink : s.sinks) sink->Write(level, text);
}

void Log::AddSink(LogSink* sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.sinks.push_back(sink);
}

void Log::RemoveSink(LogSink* sink) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  // Drops every entry for this sink, so one call undoes repeated adds.
  s.sinks.erase(std::remove(s.sinks.begin(), s.sinks.end(), sink), s.sinks.end());
}

void Log::SetConsoleEnabled(bool enabled) {
  LogState& s = state();
  std::lock_guard lock(s.mutex);
  s.console = enabled;
}

LogCapture::LogCapture() {
  Log::AddSink(this);
}
LogCapture::~LogCapture() {
  Log::RemoveSink(this);
}

void LogCapture::Write(LogLevel level, std::string_view text) {
  std::lock_guard lock(mutex_);
  lines_.push_back({level, std::string(text)});
}

std::vector<LogCapture::Line> LogCapture::lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

void LogCapture::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

bool LogCapture::Contains(std::string_view text) const {
  // Takes no lock of its own: Count locks mutex_, which one thread cannot lock twice.
  return Count(text) > 0;
}

int LogCapture::Count(std::string_view text) const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(
      std::count_if(lines_.begin(), lines_.end(), [&](const Line& l) { return l.text == text; }));
}

bool LogCapture::AnyContaining(std::string_view part) const {
  std::lock_guard lock(mutex_);
  return std::any_of(lines_.begin(), lines_.end(),
                     [&](const Line& l) { return l.text.find(part) != std::string::npos; });
}

}  // namespace sb
