#pragma once
// The optional frame-rate counter: a Text that shows the frames per second of the last half
// second of real time, while the player's setting "Settings.ShowFps" is on. F3 switches it and
// saves the setting. The program puts one in a canvas of its own that outlives scene loads.
//
//   FrameRateCounter::SetShown(on), shown()   the setting as applied (player_settings.h)

#include "platform/core/component.h"

namespace sb {

class FrameRateCounter final : public ComponentOf<FrameRateCounter> {
 public:
  static void SetShown(bool on);
  static bool shown();

  void Update() override;

 private:
  double elapsed_ = 0.0;
  int frames_ = 0;
};

}  // namespace sb
