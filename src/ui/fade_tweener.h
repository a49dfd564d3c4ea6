#pragma once
// Fades the canvas group on its object (adding one if there is none) each time the object
// becomes active: alpha startFadeValue at once, then endFadeValue after delay and duration of
// game time, with the tween engine's default ease. An earlier fade still running is not stopped.

#include "platform/core/component.h"

namespace sb {

class FadeTweener final : public ComponentOf<FadeTweener> {
 public:
  float startFadeValue = 0.0f;
  float endFadeValue = 1.0f;
  float delay = 0.0f;
  float duration = 1.0f;

  void OnEnable() override;
};

}  // namespace sb
