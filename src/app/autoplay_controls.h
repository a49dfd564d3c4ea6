#pragma once
// How the bot's hands reach the game: the pointer (buttons pressed as a click presses them, the
// named input fed directly), the keyboard only, or a gamepad only (SDL controller events into
// the pad feed, as a real pad sends them). With keys or a pad the bot reaches a menu's button
// as a player would: it moves the menu focus (ui_navigator.h) towards it, a step at a time, and
// presses Return or A once the focus is there.
//
//   AutoplayInput                     Pointer, Keys, Gamepad
//   AutoplayControls(engine, input, pads, mode)
//   Press(button)                     Pressed (the press is on its way), Moved (a step towards
//                                     it), or Waiting (the last step is still being shown)
//   Axes, Fire, Jump, Missile, NextWeapon, Pause, Form   play, by the mode's controls

#include <optional>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"

namespace sb {

class Button;
class SdlInput;

enum class AutoplayInput { Pointer, Keys, Gamepad };
std::optional<AutoplayInput> AutoplayInputFromName(std::string_view name);

class AutoplayControls {
 public:
  enum class Step { Pressed, Moved, Waiting };

  AutoplayControls(Engine& engine, InputState& input, SdlInput* pads, AutoplayInput mode);
  AutoplayInput mode() const { return mode_; }

  Step Press(Button& button);
  void Axes(Vec2 axes);  // x right, y forward, -1 .. 1
  void Fire(bool held);  // the held gun, in the keys and gamepad modes
  void Jump();
  void Missile();
  void NextWeapon();
  void Pause();
  void Form(int playerType);  // PlayerType's number

 private:
  double Now() const;
  void TapPad(PadButton button);
  void PadAxis(int axis, float value);

  Engine& engine_;
  InputState& input_;
  SdlInput* pads_;
  const AutoplayInput mode_;
  double lastStep_ = -1.0;
  Vec2 axes_{0.0f};
  bool fire_ = false;
};

}  // namespace sb
