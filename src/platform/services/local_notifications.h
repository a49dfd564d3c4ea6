#pragma once
// Local notifications that outlive the game: pending ones are kept in DATA_DIR/notifications.json
// (rewritten whole through a temporary file and a rename, so a crash leaves the old or the new
// list, never half of one). A notification whose due time has passed is handed out once by
// TakeDue() at the next start and removed; `shiftbot --notifications` lists the pending ones.
//
//   NotificationRecord               what a caller schedules (defaults: the service's own)
//   Cancel(id, error)                removes the pending one with that id; false only when the
//                                    list couldn't be saved (error says why)
//   Schedule(record, error)          replaces any pending one with the same id
//   Pending(), TakeDue()             the list by due time; the due ones, removed
//   SetOutput                        "notify cancel ID" and "notify schedule ID DELAYSECONDS"
//
// A damaged file is moved aside (kept, not deleted) with an error naming both paths, and the
// list starts empty. Main thread only.

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/service_output.h"

namespace sb {

enum class NotificationExecuteMode { Inexact, Exact, ExactAndAllowWhileIdle };
enum class NotificationImportance { Default, High, Max, Low, Min, None };

using NotificationColor = std::array<float, 4>;

struct NotificationRecord {
  int id = 0;
  std::int64_t delaySeconds = 0;  // from the moment it is scheduled
  std::string title;
  std::string message;
  std::string ticker;
  bool sound = true;
  std::string customSound;  // empty: the default sound
  bool vibrate = false;
  std::vector<int> vibrationPatternMs;
  bool light = false;
  int lightOnMs = 3000;
  int lightOffMs = 3000;
  NotificationColor lightColor{1.0f, 1.0f, 1.0f, 1.0f};
  std::string smallIcon = "notify_icon_small";
  NotificationColor smallIconColor{0.0f, 0.0f, 0.0f, 0.0f};
  std::string largeIcon;
  NotificationExecuteMode executeMode = NotificationExecuteMode::Inexact;
  NotificationImportance importance = NotificationImportance::Default;
  std::string callbackData;
  std::string group;
  std::string groupSummary = "{0} new notifications";
  std::string channelId;
  std::string channelName;
  bool multiline = false;
  std::int64_t repeatSeconds = 0;  // 0: shown once
};

// The built-in star icon, as a record names it.
inline constexpr std::string_view kNotificationStarIcon = "star";

struct PendingNotification {
  NotificationRecord record;
  std::chrono::sys_time<std::chrono::milliseconds> scheduledUtc;
  std::chrono::sys_time<std::chrono::milliseconds> dueUtc;
};

struct LocalNotificationsDef {
  std::filesystem::path dataDir;
  // The wall clock in UTC; when unset the system clock.
  std::function<std::chrono::sys_time<std::chrono::milliseconds>()> now;
};

class LocalNotifications {
 public:
  static constexpr std::string_view kFileName = "notifications.json";

  explicit LocalNotifications(LocalNotificationsDef def);
  LocalNotifications(const LocalNotifications&) = delete;
  LocalNotifications& operator=(const LocalNotifications&) = delete;

  bool Cancel(int id, std::string& error);
  bool Schedule(const NotificationRecord& record, std::string& error);

  const std::vector<PendingNotification>& Pending() const { return pending_; }
  std::vector<PendingNotification> TakeDue();

  std::filesystem::path path() const { return path_; }
  void SetOutput(ServiceOutput* output) { output_ = output; }

 private:
  friend class Services;
  struct StandIn {};
  explicit LocalNotifications(StandIn);

  std::chrono::sys_time<std::chrono::milliseconds> Now() const;
  void Load();
  bool Store(std::string& error);
  void Report(const std::string& line);

  LocalNotificationsDef def_;
  bool standIn_ = false;
  std::filesystem::path path_;
  std::vector<PendingNotification> pending_;  // sorted by due time
  ServiceOutput* output_ = nullptr;
};

std::string_view ExecuteModeName(NotificationExecuteMode mode);
std::string_view ImportanceName(NotificationImportance importance);

}  // namespace sb
