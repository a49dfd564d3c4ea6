#pragma once
// Analytics: a dependency check that runs on a worker thread, and design events that go out
// only while the check has found the service available. Installed by the application
// (Services, services.h); tests install their own.
//
//   BeginDependencyCheck(lines)   starts the check; its completion only sets or clears the ready
//                                 flag and logs one of the two lines
//   WaitForDependencyCheck()      joins the worker, and applies a completion that waits for its
//                                 settle time (tests)
//   ready()                       the flag; safe from any thread
//   DesignEvent(name)             appends {"event", "time"} to DATA_DIR/analytics.jsonl while
//                                 ready, else drops it with a log line
//   SetOutput                     the "event NAME" line for automation
//
// Everything but the worker's completion runs on the main thread.

#include <atomic>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>

#include "platform/services/service_output.h"

namespace sb {

struct AnalyticsDef {
  std::string dataDir;               // where analytics.jsonl goes
  std::string status = "Available";  // the check's outcome; any other name is a failure
  // Runs on the worker and gives the status; when unset the check answers `status`.
  std::function<std::string()> check;
  // The wall clock for timestamps; when unset the system clock. In milliseconds: the system
  // clock's nanoseconds reach only the years 1678 to 2262, and the game's clock may be set to
  // any year from 1 to 9999.
  std::function<std::chrono::sys_time<std::chrono::milliseconds>()> clock;
  // 0 or more: the completion is not applied by the worker but on the main thread, this many
  // seconds of the current engine's real-time clock after the check began (waiting for the
  // worker then). A headless run uses it, so its events go out from the same frame each time.
  float settleSeconds = -1.0f;
};
AnalyticsDef DefaultAnalyticsDef(std::string dataDir);

// What the completion logs: `available`, or `failedPrefix` followed by the status's name.
struct DependencyCheckLines {
  std::string available = "Analytics dependencies are available.";
  std::string failedPrefix = "Analytics dependencies could not be resolved: ";
};

class Analytics {
 public:
  static constexpr std::string_view kAvailable = "Available";
  static constexpr std::size_t kMaxEventName = 256;

  explicit Analytics(AnalyticsDef def);
  ~Analytics();
  Analytics(const Analytics&) = delete;
  Analytics& operator=(const Analytics&) = delete;

  void BeginDependencyCheck(DependencyCheckLines lines = {});
  void WaitForDependencyCheck();
  bool ready() const { return ready_.load(std::memory_order_acquire); }

  void DesignEvent(std::string_view name);
  std::string logPath() const { return path_; }

  void SetOutput(ServiceOutput* output) { output_ = output; }

  // A status name as --analytics-status takes it: 1 to 64 of A-Z a-z 0-9 _ . -
  static bool IsValidStatusName(std::string_view name);

 private:
  friend class Services;
  struct StandIn {};
  explicit Analytics(StandIn);

  bool Append(const std::string& line);
  std::string Timestamp() const;
  void Complete(const std::string& outcome, const DependencyCheckLines& lines);
  void ApplySettled();  // main thread: joins the worker and applies its outcome

  AnalyticsDef def_;
  bool standIn_ = false;
  std::string path_;
  std::FILE* file_ = nullptr;
  bool writeFailed_ = false;  // logged once until a write works again
  std::atomic<bool> ready_{false};
  std::thread worker_;
  // A settled check: the worker's outcome, read only after the join, and the lines to log.
  bool settlePending_ = false;
  std::string settledOutcome_;
  DependencyCheckLines settledLines_;
  std::shared_ptr<int> lifetime_ = std::make_shared<int>(0);  // the settle step's guard
  ServiceOutput* output_ = nullptr;
};

}  // namespace sb
