/*
 * Blinks a graphic through a chain of delayed calls, each step scheduling the next. OnEnable
 * schedules TurnOn, which schedules TurnOff, which schedules LoopManager, and that either calls
 * TurnOn directly or lets the chain end. The calls are all tied to this component, so one Kill
 * clears whatever is pending. With delay 0.5, both durations 1 and loopCount 2, the graphic shows
 * at 0.5 s, hides at 1.5, shows at 2.5, hides at 3.5, and the chain ends at 4.5.
 */
#include "ui/blinking_tweener.h"

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/tween/tween_engine.h"

namespace sb {

SB_REGISTER(BlinkingTweener) {
  t.Field("maskableGraphic", &BlinkingTweener::maskableGraphic,
          "state: its own object's graphic, taken on activation")
      .Field("delay", &BlinkingTweener::delay, "seconds before the first blink")
      .Field("onDuration", &BlinkingTweener::onDuration, "seconds shown in each blink")
      .Field("offDuration", &BlinkingTweener::offDuration, "seconds hidden between blinks")
      .Field("isLoop", &BlinkingTweener::isLoop, "blinks without end")
      .Field("loopCount", &BlinkingTweener::loopCount, "blinks when not looping (at least one)")
      .Field("loopID", &BlinkingTweener::loopID,
             "state: hidden phases so far (a file leaves it out)")
      .Handler("TurnOn", &BlinkingTweener::TurnOn)
      .Handler("TurnOff", &BlinkingTweener::TurnOff)
      .Handler("LoopManager", &BlinkingTweener::LoopManager);
}

void BlinkingTweener::OnEnable() {
  maskableGraphic = Ref<Graphic>(gameObject().GetComponent<Graphic>());
  // Without a graphic no chain starts, and one still pending ends at its next TurnOn or TurnOff,
  // which find the reference empty.
  if (!maskableGraphic) return;
  // A chain left running by an earlier activation would blink alongside the new one and share
  // its count; the new activation replaces it.
  tween::Kill(*this);
  // Each activation counts its blinks from zero; a count left over would cut the new run short.
  loopID = 0;
  tween::DelayedCall(*this, delay, tween::Bind(*this, &BlinkingTweener::TurnOn));
}

void BlinkingTweener::TurnOn() {
  Graphic* graphic = maskableGraphic.Get();
  if (!graphic) return;  // nothing left to blink: the chain ends
  // Switches the graphic component, not its object, so the object stays active throughout.
  graphic->SetEnabled(true);
  tween::DelayedCall(*this, onDuration, tween::Bind(*this, &BlinkingTweener::TurnOff));
}

void BlinkingTweener::TurnOff() {
  Graphic* graphic = maskableGraphic.Get();
  if (!graphic) return;
  graphic->SetEnabled(false);
  tween::DelayedCall(*this, offDuration, tween::Bind(*this, &BlinkingTweener::LoopManager));
}

// Counts the finished hidden phase before testing, so a loopCount of 0 or 1 gives a single blink:
// 1 is not below either.
void BlinkingTweener::LoopManager() {
  ++loopID;
  if (isLoop || loopID < loopCount) TurnOn();
}

}  // namespace sb
