/*
 * Holds one process-wide pointer per kind of service and resolves each accessor call against it:
 * an installed object is returned as it is, otherwise a function-local static built at the first
 * such call stands in. Install swaps the pointer and hands back the old one, which is what lets
 * ScopedService nest and restore. The pointers have no lock, and nothing here deletes what they
 * point to. A reference already handed out doesn't follow a later install.
 */
#include "platform/services/services.h"

#include <fmt/format.h>

#include <chrono>

#include "platform/core/log.h"
#include "platform/store/memory_preference_store.h"

namespace sb {
namespace {

AdService* installedAds = nullptr;
Analytics* installedAnalytics = nullptr;
UrlOpener* installedUrls = nullptr;
Device* installedDevice = nullptr;
AppInfo* installedApp = nullptr;
LocalNotifications* installedNotifications = nullptr;
PreferenceStore* installedPrefs = nullptr;
Clock* installedClock = nullptr;

// Null is a valid service here: Uninstall passes it, and the accessor falls back from then on.
// With A in the slot, swapping in B returns A, and swapping A in again restores it.
template <class T>
T* Swap(T*& slot, T* service) {
  T* previous = slot;
  slot = service;
  return previous;
}

// The flag belongs to the calling accessor, so a kind that is installed and later removed doesn't
// warn a second time.
void WarnOnce(bool& warned, const char* what) {
  if (warned) return;
  warned = true;
  Log::Warning(fmt::format("No {} is installed; its calls do nothing", what));
}

}  // namespace

std::string_view PlatformName(RuntimePlatform platform) {
  return platform == RuntimePlatform::Android ? "Android" : "Linux";
}

AdService* Services::Install(AdService* service) {
  return Swap(installedAds, service);
}
Analytics* Services::Install(Analytics* service) {
  return Swap(installedAnalytics, service);
}
UrlOpener* Services::Install(UrlOpener* service) {
  return Swap(installedUrls, service);
}
Device* Services::Install(Device* service) {
  return Swap(installedDevice, service);
}
AppInfo* Services::Install(AppInfo* info) {
  return Swap(installedApp, info);
}
LocalNotifications* Services::Install(LocalNotifications* service) {
  return Swap(installedNotifications, service);
}
PreferenceStore* Services::Install(PreferenceStore* store) {
  return Swap(installedPrefs, store);
}
Clock* Services::Install(Clock* clock) {
  return Swap(installedClock, clock);
}

AdService& Services::ads() {
  if (installedAds) return *installedAds;
  static bool warned = false;
  static AdService standIn{AdService::StandIn{}};
  WarnOnce(warned, "ad service");
  return standIn;
}

Analytics& Services::analytics() {
  if (installedAnalytics) return *installedAnalytics;
  static bool warned = false;
  static Analytics standIn{Analytics::StandIn{}};
  WarnOnce(warned, "analytics service");
  return standIn;
}

UrlOpener& Services::urls() {
  if (installedUrls) return *installedUrls;
  static bool warned = false;
  // This tagged constructor is private and open to Services as a friend; it sets standIn_, which
  // makes Open return false before it checks or reports anything.
  static UrlOpener standIn{UrlOpener::StandIn{}};
  WarnOnce(warned, "URL opener");
  return standIn;
}

Device& Services::device() {
  if (installedDevice) return *installedDevice;
  static bool warned = false;
  static Device standIn;  // answers with the machine's memory; changes stay in it
  WarnOnce(warned, "device service");
  return standIn;
}

const AppInfo& Services::app() {
  if (installedApp) return *installedApp;
  static const AppInfo defaults;  // plain data: the defaults serve, no warning needed
  return defaults;
}

LocalNotifications& Services::notifications() {
  if (installedNotifications) return *installedNotifications;
  static bool warned = false;
  static LocalNotifications standIn{LocalNotifications::StandIn{}};
  WarnOnce(warned, "local-notification service");
  return standIn;
}

PreferenceStore& Services::prefs() {
  if (installedPrefs) return *installedPrefs;
  static bool warned = false;
  // Never deleted, so no destructor runs at exit and static destructors elsewhere can still use
  // it. Its values aren't carried over to a store installed later.
  static auto* standIn = new MemoryPreferenceStore();  // lives until exit
  if (!warned) {
    warned = true;
    Log::Warning(
        "prefs: no preference store installed; using one in memory, nothing will be saved");
  }
  return *standIn;
}

Clock& Services::clock() {
  if (installedClock) return *installedClock;
  static bool warned = false;
  // Runs once, at the first call without a clock. The function given to Clock returns seconds
  // since that moment, 1.5 after a second and a half, from steady_clock, which doesn't jump when
  // the system time is set.
  static auto* standIn = [] {
    const auto started = std::chrono::steady_clock::now();
    return new Clock(Clock::MachineNow(), [started] {
      return std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    });
  }();
  if (!warned) {
    warned = true;
    Log::Warning("no clock was installed; using the machine's clock");
  }
  return *standIn;
}

}  // namespace sb
