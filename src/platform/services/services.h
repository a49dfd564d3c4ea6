#pragma once
// The few process-wide services, behind one explicit locator: the application installs them
// at start-up and tests replace them. Nothing is created on first touch: with nothing
// installed, an accessor hands out a stand-in and logs one warning per kind of service. The
// stand-ins are inert (calls do nothing, queries answer defaults), except the saved-state
// store's, which keeps values in memory for the process (nothing is saved), and the wall
// clock's, which runs on the machine's time. Main thread only.
//
//   Install(&service)       installs one (not owned; keep it alive); returns the previous one
//   Uninstall<T>()          removes it; returns it
//   ads(), analytics(), urls(), device(), app(), notifications(), prefs(), clock()
//                           the installed ones
//   ScopedService<T>        installs for a scope and puts the previous one back (tests)

#include "platform/clock/clock.h"
#include "platform/services/ad_service.h"
#include "platform/services/analytics.h"
#include "platform/services/app_info.h"
#include "platform/services/device.h"
#include "platform/services/local_notifications.h"
#include "platform/services/url_opener.h"
#include "platform/store/preference_store.h"

namespace sb {

class Services {
 public:
  static AdService* Install(AdService* service);
  static Analytics* Install(Analytics* service);
  static UrlOpener* Install(UrlOpener* service);
  static Device* Install(Device* service);
  static AppInfo* Install(AppInfo* info);
  static LocalNotifications* Install(LocalNotifications* service);
  static PreferenceStore* Install(PreferenceStore* store);
  static Clock* Install(Clock* clock);
  template <class T>
  static T* Uninstall() {
    return Install(static_cast<T*>(nullptr));
  }

  static AdService& ads();
  static Analytics& analytics();
  static UrlOpener& urls();
  static Device& device();
  static const AppInfo& app();
  static LocalNotifications& notifications();
  static PreferenceStore& prefs();
  static Clock& clock();
};

template <class T>
class ScopedService {
 public:
  explicit ScopedService(T& service) : previous_(Services::Install(&service)) {}
  ~ScopedService() { Services::Install(previous_); }
  ScopedService(const ScopedService&) = delete;
  ScopedService& operator=(const ScopedService&) = delete;

 private:
  T* previous_;
};

}  // namespace sb
