#pragma once
// Small steps the selection screens and the robot shop share.
//
//   ShowScreenBanner()           the normal banner at placement 0, the rectangle one hidden
//   ShowLevelBanner()            the normal banner hidden, the rectangle one at placement 1
//   LoadingBarValue(progress)    what a loading bar shows: the progress, full from 0.9 on
//   SetActiveIfSet(object, on)   activates or deactivates an optional scene object
//   DesignEvent(name)            one analytics design event

#include <string_view>

#include "platform/core/object.h"

namespace sb {

class GameObject;

void ShowScreenBanner();
void ShowLevelBanner();
float LoadingBarValue(float progress);
void SetActiveIfSet(const Ref<GameObject>& object, bool active);
void DesignEvent(std::string_view name);

}  // namespace sb
