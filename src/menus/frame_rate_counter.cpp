/*
 * Averages the frame rate over windows of at least half a second of unscaled time and writes it to
 * the Text on the same object, whose visibility follows a flag set through SetShown.
 */
#include "menus/frame_rate_counter.h"

#include <cmath>
#include <string>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/input/input.h"
#include "platform/input/player_settings.h"
#include "platform/ui/text.h"

namespace sb {
namespace {

constexpr double kWindowSeconds = 0.5;
bool showing = false;  // main thread only

}  // namespace

SB_REGISTER(FrameRateCounter) {}

void FrameRateCounter::SetShown(bool on) {
  showing = on;
}

bool FrameRateCounter::shown() {
  return showing;
}

void FrameRateCounter::Update() {
  if (Input::GetKeyDown(Key::F3))
    PlayerSettings::Change([](PlayerSettings& s) { s.showFps = !s.showFps; });
  Text* text = gameObject().GetComponent<Text>();
  if (!text) return;
  text->SetEnabled(showing);
  elapsed_ += Engine::Current().time().unscaledDeltaTime();
  ++frames_;
  // Frames are counted until the window is full: 30 frames in 0.5 s show as 60 fps.
  if (elapsed_ < kWindowSeconds) return;
  text->text = std::to_string(static_cast<int>(std::lround(frames_ / elapsed_))) + " fps";
  elapsed_ = 0.0;
  frames_ = 0;
}

}  // namespace sb
