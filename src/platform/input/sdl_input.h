#pragma once
// SDL's events as the game's input (the windowed runner hands every event over):
//
//   keyboard     keys of the fixed table (keys.h) by the label on the key; repeats ignored
//   mouse        captured (relative mode, cursor locked): the motion feeds the mouse look
//                (InputState::AddMouseMotion) and the buttons only fire; free: the position,
//                flipped to the UI's bottom-left origin and scaled to drawable pixels; the left
//                button drives the UI pointer; left and right buttons hold "Fire1" and "Fire2" when
//                they go down away from the interface (a click on a button doesn't shoot); the
//                wheel scrolls the scroll view under the pointer
//   touch        each finger its own UI pointer (on-screen sticks and buttons, several at
//                once); SDL's mouse events made up from touches are dropped
//   gamepads     every SDL_GameController: left stick -> "Horizontal" / "Vertical" (up is +1)
//                with a radial dead zone; right stick -> "Look X" / "Look Y" (inverted with the
//                look settings' invertY); right trigger -> "Fire1", left trigger -> "Fire2";
//                A -> Space (and so "Jump"); Start and Back -> Escape; the d-pad -> arrows;
//                with bindings (SetPadBindings) the buttons hold their actions instead, and
//                the d-pad or the left stick pushed past half way, A and B also hold the menu
//                buttons "UI Up", "UI Down", "UI Left", "UI Right", "UI Submit", "UI Cancel",
//                and each button its own "Pad NAME" ("Pad A", "Pad DPadUp")
//   pads         opened as SDL reports them (hot-plugged); AddMappings reads SDL's mapping
//                database format (the game's file and a player's own)
//
// A control held by several sources (Space on the keyboard and A on a pad) stays down until
// all of them let go. An axis is written only when a source changes it, so a pad at rest
// doesn't override an on-screen stick or a script.
//
//   SdlInputDef, DefaultSdlInputDef()  dead zone, trigger threshold, wheel step
//   Handle(event)                      true when the event was input
//   SetWindowSize(points, pixels)      where mouse coordinates land
//   ReleaseAll()                       focus lost: every held key, button and stick lets go
//   Rumble()                           a short vibration on every open gamepad
//   KeyFromSdl(keycode)                the table's key for an SDL key, if any

#include <SDL.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/input/keys.h"
#include "platform/ui/pointer.h"

namespace sb {

struct SdlInputDef {
  float stickDeadZone = 0.2f;     // of full tilt; beyond it the stick reads 0 .. 1 again
  float triggerThreshold = 0.5f;  // a trigger holds its button past this
  float wheelStep = 40.0f;        // canvas units a scroll view moves per wheel notch
};
SdlInputDef DefaultSdlInputDef();

std::optional<Key> KeyFromSdl(SDL_Keycode keycode);
SDL_GameControllerButton SdlButtonOf(PadButton button);

class SdlInput {
 public:
  explicit SdlInput(InputState& state, SdlInputDef def = DefaultSdlInputDef());
  ~SdlInput();  // closes the gamepads it opened
  SdlInput(const SdlInput&) = delete;
  SdlInput& operator=(const SdlInput&) = delete;

  bool Handle(const SDL_Event& event);
  // The actions each gamepad button holds, from now on.
  void SetPadBindings(const Bindings& bindings);
  // Mappings for SDL's game controllers from a file in its database format; the number added,
  // or -1 with a warning logged.
  static int AddMappings(const std::string& file);
  void SetWindowSize(glm::ivec2 points, glm::ivec2 pixels);
  void ReleaseAll();
  void Rumble();

  UiPointer& mousePointer() { return mouse_; }
  int gamepadCount() const;  // pads seen, open or made up by events

 private:
  enum Source : uint8_t { kKeyboard = 1, kMouse = 2, kGamepad = 4 };
  struct Pad {
    SDL_GameController* controller = nullptr;  // null for a pad only known from its events
    float axes[SDL_CONTROLLER_AXIS_MAX] = {};
    bool buttons[SDL_CONTROLLER_BUTTON_MAX] = {};
  };

  Vec2 ToPixels(float x, float y) const;  // window points (y down) to UI pixels (y up)
  void HoldKey(Key key, Source source, bool held);
  void HoldButton(const std::string& name, Source source, bool held);
  void WriteAxis(const std::string& name, float value);
  bool Keyboard(const SDL_KeyboardEvent& e);
  bool MouseButton(const SDL_MouseButtonEvent& e);
  bool MouseWheel(const SDL_MouseWheelEvent& e);
  bool Finger(const SDL_TouchFingerEvent& e);
  void PadAdded(int deviceIndex);
  void PadRemoved(SDL_JoystickID id);
  void SyncPads();  // what all pads together hold, after any of them changed

  InputState& state_;
  const SdlInputDef def_;
  glm::vec2 pixelsPerPoint_{1.0f};
  glm::vec2 pixels_{1280.0f, 720.0f};
  UiPointer mouse_;
  std::map<SDL_FingerID, UiPointer> fingers_;
  std::map<SDL_JoystickID, Pad> pads_;
  std::array<uint8_t, kKeyCount> keyHolds_{};
  std::map<std::string, uint8_t> buttonHolds_;
  std::map<std::string, float> axesWritten_;
  bool bound_ = false;
  std::array<std::vector<std::string>, kPadButtonCount> padActions_;
};

}  // namespace sb
