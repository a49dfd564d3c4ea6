/*
 * Turns the bot's intentions into input for one of three modes, fixed at construction: direct
 * button presses and named axes, keyboard state, or SDL controller events handed to the pad feed.
 * A menu press is a loop that the caller drives: with keys or a pad, one call makes at most one
 * focus move or one press, so it has to be repeated until it reports Pressed. Axes and Fire
 * remember the last value and, with keys or a pad, send only changes, so a control stays held
 * until a different value arrives. The other actions are single taps.
 */
#include "app/autoplay_controls.h"

#include <algorithm>
#include <cmath>

#include "platform/input/sdl_input.h"
#include "platform/input/ui_navigator.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace sb {
namespace {

constexpr double kStepGap = 0.12;  // real seconds between two focus moves
constexpr float kKeyTilt = 0.1f;   // an axis past this holds its key

}  // namespace

std::optional<AutoplayInput> AutoplayInputFromName(std::string_view name) {
  if (name == "pointer") return AutoplayInput::Pointer;
  if (name == "keys") return AutoplayInput::Keys;
  if (name == "gamepad") return AutoplayInput::Gamepad;
  return std::nullopt;
}

// Gamepad mode without a pad feed falls back to Pointer, so pads_ is never null while mode_ is
// Gamepad. TapPad and PadAxis rely on that and don't test it.
AutoplayControls::AutoplayControls(Engine& engine, InputState& input, SdlInput* pads,
                                   AutoplayInput mode)
    : engine_(engine),
      input_(input),
      pads_(pads),
      mode_(mode == AutoplayInput::Gamepad && !pads ? AutoplayInput::Pointer : mode) {}

// The unscaled clock keeps menu steps coming while the game's own time is slowed or stopped.
double AutoplayControls::Now() const {
  return engine_.time().unscaledTimeAsDouble();
}

// Down and up go out in one call, so no pad button is left held; only the event's type changes
// between them.
void AutoplayControls::TapPad(PadButton button) {
  SDL_Event e{};
  e.cbutton.button = static_cast<Uint8>(SdlButtonOf(button));
  e.type = SDL_CONTROLLERBUTTONDOWN;
  pads_->Handle(e);
  e.type = SDL_CONTROLLERBUTTONUP;
  pads_->Handle(e);
}

void AutoplayControls::PadAxis(int axis, float value) {
  SDL_Event e{};
  e.type = SDL_CONTROLLERAXISMOTION;
  e.caxis.axis = static_cast<Uint8>(axis);
  // The clamp keeps the product within Sint16: 0.5 becomes 16383, and -3 is sent as -32767.
  e.caxis.value = static_cast<Sint16>(std::clamp(value, -1.0f, 1.0f) * 32767.0f);
  pads_->Handle(e);
}

AutoplayControls::Step AutoplayControls::Press(Button& button) {
  if (mode_ == AutoplayInput::Pointer) {
    button.Press();
    return Step::Pressed;
  }
  // A negative lastStep_ means no step yet, so the first call acts at once. After a step at 5.00,
  // a call at 5.05 waits and one at 5.13 acts.
  if (lastStep_ >= 0.0 && Now() - lastStep_ < kStepGap) return Step::Waiting;
  lastStep_ = Now();
  const UiNavigator* nav = engine_.GetSystem<UiNavigator>();
  // Without a visible navigator there is no focus, and the code below sends a plain Tab or d-pad
  // down.
  const Selectable* focus = nav && nav->showing() ? nav->focused() : nullptr;
  const bool keys = mode_ == AutoplayInput::Keys;
  if (focus == &button) {
    if (keys)
      input_.TapKey(Key::Return);
    else
      TapPad(PadButton::A);
    return Step::Pressed;
  }
  if (keys) {  // round the menu in reading order
    input_.TapKey(Key::Tab);
    return Step::Moved;
  }
  // The d-pad the way that lands on the button, else the way that gets nearest to it.
  PadButton move = PadButton::DPadDown;
  const auto* to = button.gameObject().GetComponent<RectTransform>();
  const auto* at = focus ? focus->gameObject().GetComponent<RectTransform>() : nullptr;
  if (at && to) {
    const Vec2 goal = to->drawnRect().center();
    // Starting from the present distance means a way must bring the focus closer to replace Down.
    // From 100 away, with Up leading to 120, Left to 80 and Right to 60, Right wins; if no way is
    // closer, Down is still tapped.
    float nearest = glm::distance(at->drawnRect().center(), goal);
    const std::pair<PadButton, Vec2> ways[] = {{PadButton::DPadUp, {0.0f, 1.0f}},
                                               {PadButton::DPadDown, {0.0f, -1.0f}},
                                               {PadButton::DPadLeft, {-1.0f, 0.0f}},
                                               {PadButton::DPadRight, {1.0f, 0.0f}}};
    for (const auto& [pad, direction] : ways) {
      Selectable* next =
          UiNavigator::Neighbour(engine_, const_cast<Selectable&>(*focus), direction);
      if (next == &button) {
        move = pad;
        break;
      }
      const auto* rect = next->gameObject().GetComponent<RectTransform>();
      // A neighbour without a rectangle counts as no nearer, so it can't be chosen by distance.
      const float distance = rect ? glm::distance(rect->drawnRect().center(), goal) : nearest;
      if (distance < nearest) {
        move = pad;
        nearest = distance;
      }
    }
  }
  TapPad(move);
  return Step::Moved;
}

void AutoplayControls::Axes(Vec2 axes) {
  if (mode_ == AutoplayInput::Pointer) {
    input_.SetAxis("Horizontal", axes.x);
    input_.SetAxis("Vertical", axes.y);
    return;
  }
  if (axes == axes_) return;
  axes_ = axes;
  if (mode_ == AutoplayInput::Keys) {
    // Each of the four keys is set on or off together, so turning from right to left releases D in
    // the same call that holds A.
    input_.SetKey(Key::D, axes.x > kKeyTilt);
    input_.SetKey(Key::A, axes.x < -kKeyTilt);
    input_.SetKey(Key::W, axes.y > kKeyTilt);
    input_.SetKey(Key::S, axes.y < -kKeyTilt);
    return;
  }
  PadAxis(SDL_CONTROLLER_AXIS_LEFTX, axes.x);
  PadAxis(SDL_CONTROLLER_AXIS_LEFTY, -axes.y);  // SDL's y grows downwards
}

void AutoplayControls::Fire(bool held) {
  if (held == fire_) return;
  fire_ = held;
  if (mode_ == AutoplayInput::Keys)
    input_.SetKey(Key::F, held);
  else if (mode_ == AutoplayInput::Gamepad)
    PadAxis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, held ? 1.0f : 0.0f);
}

void AutoplayControls::Jump() {
  if (mode_ == AutoplayInput::Gamepad)
    TapPad(PadButton::A);
  else
    input_.TapKey(Key::Space);
}

void AutoplayControls::Missile() {
  if (mode_ == AutoplayInput::Gamepad)
    TapPad(PadButton::LeftShoulder);
  else
    input_.TapKey(Key::R);
}

void AutoplayControls::NextWeapon() {
  if (mode_ == AutoplayInput::Pointer)
    input_.TapButton("Fire2");
  else if (mode_ == AutoplayInput::Gamepad)
    TapPad(PadButton::Y);
  else
    input_.TapKey(Key::E);
}

void AutoplayControls::Pause() {
  if (mode_ == AutoplayInput::Gamepad)
    TapPad(PadButton::Start);
  else
    input_.TapKey(Key::Escape);
}

// The type indexes both tables, so a number outside 0 to 3 is dropped first. Type 2 taps the 3 key
// or d-pad down.
void AutoplayControls::Form(int playerType) {
  static constexpr Key kKeys[] = {Key::Alpha1, Key::Alpha2, Key::Alpha3, Key::Alpha4};
  static constexpr PadButton kPads[] = {PadButton::DPadUp, PadButton::DPadRight,
                                        PadButton::DPadDown, PadButton::DPadLeft};
  if (playerType < 0 || playerType > 3) return;
  if (mode_ == AutoplayInput::Gamepad)
    TapPad(kPads[playerType]);
  else
    input_.TapKey(kKeys[playerType]);
}

}  // namespace sb
