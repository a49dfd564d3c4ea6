/*
 * Turns SDL events into key, button, axis and pointer state for the game. Handle sorts an event by
 * type: mouse and finger positions become UI pixels and drive UiPointer objects, while keys, mouse
 * buttons and pads end up in HoldKey, HoldButton or WriteAxis, which write to InputState only when
 * the combined result changes. Each hold carries one bit per source, so keyboard, mouse and
 * gamepads can share a control. Pad events just update the stored Pad, and SyncPads then works out
 * afresh what all pads hold together.
 */
#include "platform/input/sdl_input.h"

#include <algorithm>
#include <cmath>

#include "platform/core/log.h"
#include "platform/input/touch_controls.h"
#include "platform/ui/canvas.h"
#include "platform/ui/raycast.h"
#include "platform/ui/scroll_rect.h"

namespace sb {
namespace {

constexpr float kAxisMax = 32767.0f;
constexpr Uint32 kRumbleMs = 400;

// Whether the left stick points anywhere, and where: a radial dead zone that rescales the rest
// so the stick still reaches full tilt.
Vec2 StickValue(float x, float y, float deadZone) {
  // Worked on the vector's length, not per axis, so the direction is kept. With a dead zone of
  // 0.2, (0.6, 0) gives (0.6 - 0.2) / 0.8 = 0.5, and a corner reading of (1, 1) is capped to
  // length 1.
  const Vec2 raw(x, y);
  const float length = glm::length(raw);
  if (length <= deadZone || length <= 0.0f) return Vec2(0.0f);
  const float scaled = std::min(1.0f, (length - deadZone) / (1.0f - deadZone));
  return raw / length * scaled;
}

// PadButton's order.
constexpr SDL_GameControllerButton kSdlButtons[kPadButtonCount] = {
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

const char* const kNavButtons[] = {"UI Up",    "UI Down",   "UI Left",
                                   "UI Right", "UI Submit", "UI Cancel"};
constexpr float kNavTilt = 0.5f;  // the stick moves the menu focus past half way

}  // namespace

SDL_GameControllerButton SdlButtonOf(PadButton button) {
  const int i = static_cast<int>(button);
  return i >= 0 && i < kPadButtonCount ? kSdlButtons[i] : SDL_CONTROLLER_BUTTON_INVALID;
}

SdlInputDef DefaultSdlInputDef() {
  return SdlInputDef{};
}

std::optional<Key> KeyFromSdl(SDL_Keycode k) {
  // Relies on Key's letters running in order without gaps, as SDL's do: SDLK_c is SDLK_a + 2 and
  // so becomes Key::A + 2. The digits below work the same way.
  if (k >= SDLK_a && k <= SDLK_z) return static_cast<Key>(static_cast<int>(Key::A) + (k - SDLK_a));
  if (k >= SDLK_0 && k <= SDLK_9)
    return static_cast<Key>(static_cast<int>(Key::Alpha0) + (k - SDLK_0));
  switch (k) {
    case SDLK_SPACE:
      return Key::Space;
    case SDLK_ESCAPE:
      return Key::Escape;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
      return Key::Return;
    case SDLK_LSHIFT:
      return Key::LeftShift;
    case SDLK_UP:
      return Key::UpArrow;
    case SDLK_DOWN:
      return Key::DownArrow;
    case SDLK_LEFT:
      return Key::LeftArrow;
    case SDLK_RIGHT:
      return Key::RightArrow;
    case SDLK_TAB:
      return Key::Tab;
    case SDLK_BACKSPACE:
      return Key::Backspace;
    case SDLK_F3:
      return Key::F3;
    case SDLK_F11:
      return Key::F11;
    case SDLK_F12:
      return Key::F12;
    default:
      return std::nullopt;
  }
}

SdlInput::SdlInput(InputState& state, SdlInputDef def) : state_(state), def_(def) {}

SdlInput::~SdlInput() {
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerClose(pad.controller);
}

int SdlInput::gamepadCount() const {
  return static_cast<int>(pads_.size());
}

void SdlInput::SetWindowSize(glm::ivec2 points, glm::ivec2 pixels) {
  // At least 1 in each direction, so a window reported as 0 x 0 neither divides by zero nor leaves
  // an empty area. 1280 x 720 points over 2560 x 1440 pixels gives a ratio of 2.
  pixels_ = glm::max(glm::vec2(pixels), glm::vec2(1.0f));
  pixelsPerPoint_ = pixels_ / glm::max(glm::vec2(points), glm::vec2(1.0f));
}

// Flips y as well as scaling: at ratio 2 and a height of 1440, window row 0 becomes 1440 - 1 =
// 1439 and row 719 becomes 1.
Vec2 SdlInput::ToPixels(float x, float y) const {
  // Pixel centres, so that a point and the pixel drawn under it agree.
  return {(x + 0.5f) * pixelsPerPoint_.x, pixels_.y - (y + 0.5f) * pixelsPerPoint_.y};
}

bool SdlInput::Handle(const SDL_Event& e) {
  switch (e.type) {
    case SDL_KEYDOWN:
    case SDL_KEYUP:
      return Keyboard(e.key);
    case SDL_MOUSEMOTION: {
      if (e.motion.which == SDL_TOUCH_MOUSEID) return true;
      // Captured, the mouse turns the camera; the pointer stays where it was.
      if (SDL_GetRelativeMouseMode()) {
        state_.AddMouseMotion(
            Vec2(static_cast<float>(e.motion.xrel), static_cast<float>(e.motion.yrel)));
        return true;
      }
      const Vec2 p = ToPixels(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y));
      state_.SetMousePosition(p);
      mouse_.MoveTo(p);
      return true;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
      return MouseButton(e.button);
    case SDL_MOUSEWHEEL:
      return MouseWheel(e.wheel);
    case SDL_FINGERDOWN:
    case SDL_FINGERMOTION:
    case SDL_FINGERUP:
      return Finger(e.tfinger);
    case SDL_CONTROLLERDEVICEADDED:
      PadAdded(e.cdevice.which);
      return true;
    case SDL_CONTROLLERDEVICEREMOVED:
      PadRemoved(e.cdevice.which);
      return true;
    case SDL_CONTROLLERAXISMOTION: {
      if (e.caxis.axis >= SDL_CONTROLLER_AXIS_MAX) return true;
      // Indexing creates an entry for a pad not opened yet. SDL's range is -32768 to 32767, so
      // full negative tilt divides to just under -1 and needs the clamp.
      pads_[e.caxis.which].axes[e.caxis.axis] =
          std::clamp(static_cast<float>(e.caxis.value) / kAxisMax, -1.0f, 1.0f);
      SyncPads();
      return true;
    }
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP: {
      if (e.cbutton.button >= SDL_CONTROLLER_BUTTON_MAX) return true;
      pads_[e.cbutton.which].buttons[e.cbutton.button] = e.type == SDL_CONTROLLERBUTTONDOWN;
      SyncPads();
      return true;
    }
    default:
      return false;
  }
}

// Once this is called, SyncPads stops turning pad buttons into keys for good, as nothing sets
// bound_ back.
void SdlInput::SetPadBindings(const Bindings& bindings) {
  bound_ = true;
  // Whatever the old bindings held lets go before the new ones take over.
  for (auto& names : padActions_)
    for (const std::string& action : names) HoldButton(action, kGamepad, false);
  for (int i = 0; i < kPadButtonCount; ++i)
    padActions_[i] = bindings.ActionsOf(static_cast<PadButton>(i));
  SyncPads();
}

int SdlInput::AddMappings(const std::string& file) {
  const int added = SDL_GameControllerAddMappingsFromFile(file.c_str());
  if (added < 0) Log::Warning("Gamepad mappings in " + file + " can't be read: " + SDL_GetError());
  return added;
}

bool SdlInput::Keyboard(const SDL_KeyboardEvent& e) {
  // After ReleaseAll a key still held down goes on repeating; counting repeats would press it
  // again.
  if (e.repeat) return true;
  if (const auto key = KeyFromSdl(e.keysym.sym)) HoldKey(*key, kKeyboard, e.type == SDL_KEYDOWN);
  return true;
}

bool SdlInput::MouseButton(const SDL_MouseButtonEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return true;  // the finger events carry it
  const Vec2 p = ToPixels(static_cast<float>(e.x), static_cast<float>(e.y));
  const bool down = e.type == SDL_MOUSEBUTTONDOWN;
  state_.SetMousePosition(p);
  const char* name = e.button == SDL_BUTTON_LEFT    ? "Fire1"
                     : e.button == SDL_BUTTON_RIGHT ? "Fire2"
                                                    : nullptr;
  if (!name) return true;
  if (SDL_GetRelativeMouseMode()) {  // captured: no pointer over the interface, only the fire
    HoldButton(name, kMouse, down);
    return true;
  }
  // A release is passed on wherever the pointer is, so dragging onto the interface can't leave the
  // fire button held. If the press never set the bit, HoldButton changes nothing.
  if (!down) {
    if (e.button == SDL_BUTTON_LEFT) mouse_.Release(p);
    HoldButton(name, kMouse, false);
    return true;
  }
  // Asked before Press, so that whatever the press opens or closes can't change the answer for
  // this click.
  const bool overInterface = static_cast<bool>(UiRaycastScreen(p));
  if (e.button == SDL_BUTTON_LEFT) mouse_.Press(p);
  if (!overInterface) HoldButton(name, kMouse, true);
  return true;
}

bool SdlInput::MouseWheel(const SDL_MouseWheelEvent& e) {
  if (e.which == SDL_TOUCH_MOUSEID) return true;
  const UiHit hit = UiRaycastScreen(mouse_.position());
  ScrollRect* scroll = hit.scrollRect;
  if (!scroll) return true;
  float x = static_cast<float>(e.x), y = static_cast<float>(e.y);
  if (e.direction == SDL_MOUSEWHEEL_FLIPPED) {
    x = -x;
    y = -y;
  }
  // Turning the wheel towards you shows what is further down (or, in a scroll view that only
  // goes sideways, further right): the content moves the other way.
  Vec2 delta(-x, -y);
  // With UI y upwards, one notch towards you (y = -1) gives delta (0, 1), 40 units up at the
  // default step. In a sideways-only view it becomes (-1, 0), 40 units left; a real sideways wheel
  // (x not 0) keeps its own direction.
  if (!scroll->vertical && scroll->horizontal && x == 0.0f) delta = Vec2(y, 0.0f);
  scroll->ScrollBy(delta * def_.wheelStep);
  return true;
}

bool SdlInput::Finger(const SDL_TouchFingerEvent& e) {
  // SDL gives finger positions as 0 to 1 of the window with y down, so no point ratio is needed:
  // (0.25, 0.25) of 1280 x 720 becomes (320, 540).
  const Vec2 p(e.x * pixels_.x, (1.0f - e.y) * pixels_.y);
  state_.SetMousePosition(p);
  switch (e.type) {
    case SDL_FINGERDOWN:
      TouchControls::NoteTouch();  // hidden controls show from the next frame on
      fingers_[e.fingerId].Press(p);
      break;
    case SDL_FINGERMOTION:
      if (auto it = fingers_.find(e.fingerId); it != fingers_.end()) it->second.MoveTo(p);
      break;
    default:
      if (auto it = fingers_.find(e.fingerId); it != fingers_.end()) {
        it->second.Release(p);
        fingers_.erase(it);
      }
  }
  return true;
}

void SdlInput::PadAdded(int deviceIndex) {
  SDL_GameController* controller = SDL_GameControllerOpen(deviceIndex);
  if (!controller) {
    Log::Warning(std::string("A gamepad could not be opened: ") + SDL_GetError());
    return;
  }
  // An added event carries a device index, but a removal and the pad's own events carry the
  // instance id, so pads_ is keyed by the latter.
  const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
  Pad& pad = pads_[id];
  // SDL counts opens of one device, so this close undoes just the second open. An entry made by
  // earlier events has no controller yet and takes this one, keeping its axes and buttons.
  if (pad.controller) {
    SDL_GameControllerClose(controller);  // opened already (SDL reports pads present at start)
    return;
  }
  pad.controller = controller;
  const char* name = SDL_GameControllerName(controller);
  Log::Info(std::string("Gamepad connected: ") + (name ? name : "unnamed"));
}

void SdlInput::PadRemoved(SDL_JoystickID id) {
  auto it = pads_.find(id);
  if (it == pads_.end()) return;
  if (it->second.controller) SDL_GameControllerClose(it->second.controller);
  pads_.erase(it);
  SyncPads();
}

void SdlInput::SyncPads() {
  // The pad pushed furthest steers; the others' buttons add up.
  Vec2 stick(0.0f), look(0.0f);
  bool fire1 = false, fire2 = false;
  bool keys[kKeyCount] = {};
  bool padHeld[kPadButtonCount] = {};
  bool nav[std::size(kNavButtons)] = {};
  for (const auto& [id, pad] : pads_) {
    const Vec2 s = StickValue(pad.axes[SDL_CONTROLLER_AXIS_LEFTX],
                              pad.axes[SDL_CONTROLLER_AXIS_LEFTY], def_.stickDeadZone);
    if (glm::length(s) > glm::length(stick)) stick = s;
    const Vec2 l = StickValue(pad.axes[SDL_CONTROLLER_AXIS_RIGHTX],
                              pad.axes[SDL_CONTROLLER_AXIS_RIGHTY], def_.stickDeadZone);
    if (glm::length(l) > glm::length(look)) look = l;
    fire1 |= pad.axes[SDL_CONTROLLER_AXIS_TRIGGERRIGHT] > def_.triggerThreshold;
    fire2 |= pad.axes[SDL_CONTROLLER_AXIS_TRIGGERLEFT] > def_.triggerThreshold;
    const auto& b = pad.buttons;
    for (int i = 0; i < kPadButtonCount; ++i) padHeld[i] |= b[kSdlButtons[i]];
    if (bound_) {
      // Tilt is measured after the dead zone: with 0.2 cut off, half tilt needs a raw reading of
      // 0.2 + 0.5 * 0.8 = 0.6. SDL's y grows downwards, so up is negative.
      nav[0] |= b[SDL_CONTROLLER_BUTTON_DPAD_UP] || s.y < -kNavTilt;
      nav[1] |= b[SDL_CONTROLLER_BUTTON_DPAD_DOWN] || s.y > kNavTilt;
      nav[2] |= b[SDL_CONTROLLER_BUTTON_DPAD_LEFT] || s.x < -kNavTilt;
      nav[3] |= b[SDL_CONTROLLER_BUTTON_DPAD_RIGHT] || s.x > kNavTilt;
      nav[4] |= b[SDL_CONTROLLER_BUTTON_A];
      nav[5] |= b[SDL_CONTROLLER_BUTTON_B];
      continue;
    }
    keys[static_cast<int>(Key::Space)] |= b[SDL_CONTROLLER_BUTTON_A];
    keys[static_cast<int>(Key::Escape)] |=
        b[SDL_CONTROLLER_BUTTON_START] || b[SDL_CONTROLLER_BUTTON_BACK];
    keys[static_cast<int>(Key::UpArrow)] |= b[SDL_CONTROLLER_BUTTON_DPAD_UP];
    keys[static_cast<int>(Key::DownArrow)] |= b[SDL_CONTROLLER_BUTTON_DPAD_DOWN];
    keys[static_cast<int>(Key::LeftArrow)] |= b[SDL_CONTROLLER_BUTTON_DPAD_LEFT];
    keys[static_cast<int>(Key::RightArrow)] |= b[SDL_CONTROLLER_BUTTON_DPAD_RIGHT];
  }
  WriteAxis("Horizontal", stick.x);
  WriteAxis("Vertical", -stick.y);  // SDL's y grows downwards
  WriteAxis("Look X", look.x);
  WriteAxis("Look Y", state_.invertY() ? look.y : -look.y);
  HoldButton("Fire1", kGamepad, fire1);
  HoldButton("Fire2", kGamepad, fire2);
  if (bound_) {
    // An action bound to two buttons is held while either is.
    std::map<std::string, bool> actions;
    // All pad buttons share the kGamepad bit, so the holds are merged first. Calling HoldButton
    // per button would let an idle second button clear what the pressed first one had just set.
    for (int i = 0; i < kPadButtonCount; ++i)
      for (const std::string& action : padActions_[i]) actions[action] |= padHeld[i];
    for (const auto& [action, held] : actions) HoldButton(action, kGamepad, held);
    for (std::size_t i = 0; i < std::size(kNavButtons); ++i)
      HoldButton(kNavButtons[i], kGamepad, nav[i]);
    // Each button by its own name too, for a controls page that asks for one.
    for (int i = 0; i < kPadButtonCount; ++i)
      HoldButton(PadButtonInputName(static_cast<PadButton>(i)), kGamepad, padHeld[i]);
  }
  if (bound_) return;
  for (Key k :
       {Key::Space, Key::Escape, Key::UpArrow, Key::DownArrow, Key::LeftArrow, Key::RightArrow})
    HoldKey(k, kGamepad, keys[static_cast<int>(k)]);
}

void SdlInput::HoldKey(Key key, Source source, bool held) {
  // Space on the keyboard sets 1 and A on a pad makes it 5. Letting go of Space leaves 4, still
  // down, so nothing is sent; letting go of A gives 0, and SetKey reports the release.
  uint8_t& holds = keyHolds_[static_cast<int>(key)];
  const bool before = holds != 0;
  holds = held ? (holds | source) : (holds & ~source);
  if ((holds != 0) != before) state_.SetKey(key, holds != 0);
}

void SdlInput::HoldButton(const std::string& name, Source source, bool held) {
  uint8_t& holds = buttonHolds_[name];
  const bool before = holds != 0;
  holds = held ? (holds | source) : (holds & ~source);
  if ((holds != 0) != before) state_.SetButton(name, holds != 0);
}

void SdlInput::WriteAxis(const std::string& name, float value) {
  // The last value written is kept per axis, with 0 taken as the start: a pad that has never moved
  // writes nothing, and one returning to rest writes 0 once.
  auto [it, added] = axesWritten_.try_emplace(name, 0.0f);
  if (!added && it->second == value) return;
  if (added && value == 0.0f) return;  // nothing to say yet
  it->second = value;
  state_.SetAxis(name, value);
}

// Clears the bits of all sources at once. The records go to zero along with InputState, so a later
// press or tilt counts as a change and is sent again.
void SdlInput::ReleaseAll() {
  for (int k = 0; k < kKeyCount; ++k)
    if (keyHolds_[k]) {
      keyHolds_[k] = 0;
      state_.SetKey(static_cast<Key>(k), false);
    }
  for (auto& [name, holds] : buttonHolds_)
    if (holds) {
      holds = 0;
      state_.SetButton(name, false);
    }
  // Stored axes and buttons are wiped too, or the next SyncPads would press them again; the open
  // controller is kept.
  for (auto& [id, pad] : pads_) pad = Pad{pad.controller};
  for (auto& [name, value] : axesWritten_)
    if (value != 0.0f) {
      value = 0.0f;
      state_.SetAxis(name, 0.0f);
    }
}

void SdlInput::Rumble() {
  for (auto& [id, pad] : pads_)
    if (pad.controller) SDL_GameControllerRumble(pad.controller, 0xC000, 0xC000, kRumbleMs);
}

}  // namespace sb
