#pragma once
// The engine log: one line per call, sent to every installed sink.
// Main-thread only, except where a sink says otherwise.

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace sb {

enum class LogLevel { Info, Warning, Error };

class LogSink {
 public:
  virtual ~LogSink() = default;
  virtual void Write(LogLevel level, std::string_view text) = 0;
};

class Log {
 public:
  static void Info(std::string_view text);
  static void Warning(std::string_view text);
  static void Error(std::string_view text);
  static void Write(LogLevel level, std::string_view text);

  static void AddSink(LogSink* sink);
  static void RemoveSink(LogSink* sink);
  // The console sink (standard error) is on until turned off, so that nothing is lost
  // before the application installs its own sinks.
  static void SetConsoleEnabled(bool enabled);
};

// Keeps every line written while it lives; for tests.
class LogCapture : public LogSink {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture();
  ~LogCapture() override;
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  void Write(LogLevel level, std::string_view text) override;
  // A copy: another thread may log while a test reads.
  std::vector<Line> lines() const;
  bool Contains(std::string_view text) const;  // some line equals text
  int Count(std::string_view text) const;      // lines equal to text
  bool AnyContaining(std::string_view part) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
};

}  // namespace sb
