#pragma once
// Small steps the selection screens and the robot shop share.
//
//   ShowScreenBanner()           the normal banner at placement 0, the rectangle one hidden
//   ShowLevelBanner()            the normal banner hidden, the rectangle one at placement 1
//   LoadingBarValue(progress)    what a loading bar shows of a load: the progress, full from 0.9 on
//   LoadingBar                   a bar over the wait before a background load and the load
//   SetActiveIfSet(object, on)   activates or deactivates an optional scene object
//   LoadOrStay(scene, ...)       a routine: the background load of the next screen; one that
//                                fails leaves this screen up, as StayOnScreen does
//   StayOnScreen(...)            no load under way, the bar empty, the loading screen down

#include <memory>
#include <string>
#include <string_view>

#include "platform/core/object.h"
#include "platform/core/routine.h"

namespace sb {

class GameObject;
class AsyncOperation;

void ShowScreenBanner();
void ShowLevelBanner();
float LoadingBarValue(float progress);

// The screens wait before they start a background load; the bar fills over both, the wait to
// kWaitShare and the load the rest, so it never stands still at 0 while the player waits.
class LoadingBar {
 public:
  static constexpr float kWaitShare = 0.9f;

  void BeginWait(float now, float seconds);  // game time
  void Reset() { waitStart_ = -1.0f; }
  bool running() const { return waitStart_ >= 0.0f; }
  float Value(float now, const AsyncOperation* load) const;

 private:
  float waitStart_ = -1.0f;
  float wait_ = 0.0f;
};
void SetActiveIfSet(const Ref<GameObject>& object, bool active);

// The screen's own load state (async, bar) is passed by reference: the routine runs as the
// screen's, so it stops before the screen goes.
void StayOnScreen(std::shared_ptr<AsyncOperation>& async, LoadingBar& bar,
                  const Ref<GameObject>& loadScreen);
Routine LoadOrStay(std::string scene, std::shared_ptr<AsyncOperation>& async, LoadingBar& bar,
                   Ref<GameObject> loadScreen);

}  // namespace sb
