/*
 * Runs a status check on a worker thread and appends design events as JSON lines to a file while
 * the flag that check sets is up. The outcome reaches Complete in one of two ways: straight from
 * the worker, or through settledOutcome_, which the main thread reads in ApplySettled after
 * joining. Complete sets the atomic ready_, and DesignEvent tests it before building a record and
 * handing it to Append. An event reaches the automation output only after its line was written.
 */
#include "platform/services/analytics.h"

#include <ctime>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"
#include "platform/services/text_escape.h"

namespace sb {
namespace {

bool IsControl(unsigned char c) {
  return c < 0x20 || c == 0x7F;
}

// An engine-owned routine: the service may be gone by the time it fires.
Routine SettleStep(float seconds, std::weak_ptr<int> lifetime, std::function<void()> step) {
  co_await WaitForSecondsRealtime{seconds};
  // The step holds a bare pointer to the service, so the token is tested after the wait, right
  // before the call.
  if (!lifetime.expired()) step();
}

// An exception that left a std::thread's function would end the process, so a throwing check
// becomes the status "CheckFailed", which Complete treats as any other failure.
std::string RunCheck(const std::function<std::string()>& check, const std::string& status) {
  if (!check) return status;
  try {
    return check();
  } catch (...) {
    return "CheckFailed";
  }
}

}  // namespace

AnalyticsDef DefaultAnalyticsDef(std::string dataDir) {
  AnalyticsDef def;
  def.dataDir = std::move(dataDir);
  return def;
}

bool Analytics::IsValidStatusName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char ch : name) {
    const bool ok = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') ||
                    (ch >= '0' && ch <= '9') || ch == '_' || ch == '.' || ch == '-';
    if (!ok) return false;
  }
  return true;
}

// A bad status becomes "Invalid", which is not kAvailable, so the check fails rather than passes.
// Only def.status is tested here; what def.check returns is not, and Complete prints it through
// PrintableForLog.
Analytics::Analytics(AnalyticsDef def) : def_(std::move(def)) {
  if (!IsValidStatusName(def_.status)) {
    Log::Error(fmt::format("Analytics: the status \"{}\" is not a status name; using \"Invalid\"",
                           PrintableForLog(def_.status)));
    def_.status = "Invalid";
  }
  if (!def_.dataDir.empty())
    path_ = (std::filesystem::path(def_.dataDir) / "analytics.jsonl").string();
}

Analytics::Analytics(StandIn) : Analytics(AnalyticsDef{}) {
  standIn_ = true;
}

// The worker uses this object, and destroying a joinable std::thread ends the process, so the join
// comes first. A settled outcome still pending is dropped without a log line.
Analytics::~Analytics() {
  if (worker_.joinable()) worker_.join();
  if (file_) std::fclose(file_);
}

void Analytics::BeginDependencyCheck(DependencyCheckLines lines) {
  if (standIn_) return;
  WaitForDependencyCheck();  // a check still running finishes first; each sets the flag once
  // The worker gets copies of everything it reads, and touches only ready_ and the log, or,
  // when the completion settles on the main thread, only its outcome until it is joined.
  std::function<std::string()> check = def_.check;
  std::string status = def_.status;
  // Without a current engine no routine could apply the outcome, so the worker completes the check
  // itself even when a settle time is set.
  Engine* engine = def_.settleSeconds >= 0.0f ? Engine::CurrentOrNull() : nullptr;
  if (engine) {
    settlePending_ = true;
    settledLines_ = std::move(lines);
    worker_ = std::thread([this, check = std::move(check), status = std::move(status)] {
      settledOutcome_ = RunCheck(check, status);
    });
    engine->routines().Start(nullptr,
                             SettleStep(def_.settleSeconds, lifetime_, [this] { ApplySettled(); }),
                             engine->time());
    return;
  }
  worker_ = std::thread([this, check = std::move(check), status = std::move(status),
                         lines = std::move(lines)] { Complete(RunCheck(check, status), lines); });
}

void Analytics::Complete(const std::string& outcome, const DependencyCheckLines& lines) {
  if (outcome == kAvailable) {
    ready_.store(true, std::memory_order_release);
    Log::Info(lines.available);
  } else {
    ready_.store(false, std::memory_order_release);
    Log::Info(lines.failedPrefix + PrintableForLog(outcome, 64));
  }
}

void Analytics::ApplySettled() {
  // WaitForDependencyCheck may have applied the outcome already; the routine that fires later then
  // finds nothing pending and logs nothing twice.
  if (!settlePending_) return;
  if (worker_.joinable()) worker_.join();
  settlePending_ = false;
  Complete(settledOutcome_, settledLines_);
}

void Analytics::WaitForDependencyCheck() {
  if (worker_.joinable()) worker_.join();
  ApplySettled();
}

void Analytics::DesignEvent(std::string_view name) {
  if (standIn_) return;
  bool valid = !name.empty() && name.size() <= kMaxEventName;
  // Bytes from 0x80 up pass, so UTF-8 names are accepted; line breaks and tabs are not. The length
  // limit counts bytes, not characters.
  for (char ch : name) valid = valid && !IsControl(static_cast<unsigned char>(ch));
  if (!valid) {
    Log::Warning(fmt::format("Analytics: design event dropped, not a valid name: \"{}\"",
                             PrintableForLog(name, 80)));
    return;
  }
  if (!ready()) {
    Log::Info(fmt::format("Analytics not ready, design event dropped: {}", name));
    return;
  }
  nlohmann::json record = {{"event", std::string(name)}, {"time", Timestamp()}};
  // Replace bad UTF-8 rather than throw: the line must stay one valid JSON object.
  if (!Append(record.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace))) return;
  if (output_) output_->Line(fmt::format("event {}", name));
}

bool Analytics::Append(const std::string& line) {
  if (path_.empty()) {
    if (!writeFailed_) Log::Error("Analytics: no data directory, design events are not kept");
    writeFailed_ = true;
    return false;
  }
  if (!file_) {
    std::error_code ec;
    std::filesystem::create_directories(def_.dataDir, ec);
    file_ = std::fopen(path_.c_str(), "a");
  }
  // The flush makes a full disk show up with the event that hit it, not with a later one. A file
  // that failed to open stops the chain at its first test.
  const bool ok = file_ && std::fputs(line.c_str(), file_) >= 0 && std::fputc('\n', file_) != EOF &&
                  std::fflush(file_) == 0;
  if (!ok) {
    if (!writeFailed_) Log::Error(fmt::format("Analytics: cannot write {}", path_));
    writeFailed_ = true;
    if (file_) std::fclose(file_);
    file_ = nullptr;  // try to open it again next time
    return false;
  }
  writeFailed_ = false;
  return true;
}

std::string Analytics::Timestamp() const {
  using namespace std::chrono;
  const sys_time<milliseconds> now =
      def_.clock ? def_.clock() : time_point_cast<milliseconds>(system_clock::now());
  const auto ms = now.time_since_epoch().count();
  // Division truncates toward zero, so times before 1970 need a step down. For ms = -1 the
  // quotient 0 becomes -1 and millis is 999, giving 23:59:59.999 on 1969-12-31; for -1000 the
  // remainder is 0 and nothing is subtracted.
  const std::time_t seconds = static_cast<std::time_t>(ms / 1000 - (ms % 1000 < 0 ? 1 : 0));
  const int millis = static_cast<int>(((ms % 1000) + 1000) % 1000);
  std::tm utc{};
  gmtime_r(&seconds, &utc);
  return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}.{:03}Z", utc.tm_year + 1900,
                     utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, millis);
}

}  // namespace sb
