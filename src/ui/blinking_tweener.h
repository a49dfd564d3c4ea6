#pragma once
// Switches the graphic on its object on and off, on real time, from the moment the object
// becomes active: after delay, onDuration shown, offDuration hidden, loopCount times (at least
// once) or without end with isLoop. It always ends hidden.
//
//   designer fields                   maskableGraphic (found on activation), delay, onDuration,
//                                     offDuration, isLoop, loopCount; loopID counts "off" phases
//   TurnOn, TurnOff, LoopManager      the steps of the chain (handlers)
//
// Deactivating the object does not stop the chain; activating it again starts over.

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/graphic.h"

namespace sb {

class BlinkingTweener final : public ComponentOf<BlinkingTweener> {
 public:
  Ref<Graphic> maskableGraphic;
  float delay = 0.0f;
  float onDuration = 1.0f;
  float offDuration = 1.0f;
  bool isLoop = false;
  int loopCount = 0;
  int loopID = 0;

  void OnEnable() override;

  void TurnOn();
  void TurnOff();
  void LoopManager();
};

}  // namespace sb
