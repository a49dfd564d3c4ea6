#pragma once
// Named input as the game reads it: axes ("Horizontal", "Vertical"), buttons ("Fire1", "Jump",
// any name a scene uses), keys by name, the pointer and the screen size.
//
// Feeders (scripts now, the window later) change the raw state at any time. Once per frame,
// before Update, the InputSystem latches it: every reader in a frame sees the same values, and
// a key or button reads as down (or up) in exactly the one frame in which its change is seen.
// Changes queue per control, so a press and a release fed between two frames show as a press
// in one frame and a release in the next; nothing fed is lost.

#include <deque>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/transform.h"
#include "platform/input/keys.h"

namespace sb {

class InputState {
 public:
  InputState();  // with the default keyboard bindings (see BindKeysToAxis)
  InputState(const InputState&) = delete;
  InputState& operator=(const InputState&) = delete;

  // Reads: the state latched for this frame. Names never fed read as 0 / false.
  float GetAxis(std::string_view name) const;  // -1..1
  bool GetButton(std::string_view name) const;
  bool GetButtonDown(std::string_view name) const;
  bool GetButtonUp(std::string_view name) const;
  bool GetKey(Key key) const;
  bool GetKeyDown(Key key) const;
  bool GetKeyUp(Key key) const;
  Vec2 mousePosition() const { return mouse_; }  // pixels, origin bottom-left (as the UI's)
  // The mouse's motion in this frame while the cursor is locked (mouse look), in window points,
  // x right and y up; zero otherwise. "Mouse X" and "Mouse Y" read it times kMouseAxisPerPoint
  // times the sensitivity ("Mouse Y" negated with invertY), on top of any value fed to them.
  Vec2 mouseDelta() const { return mouseDelta_; }
  static constexpr float kMouseAxisPerPoint = 0.1f;

  // The player's look settings: sensitivity (0.1 .. 5) and inverted vertical look. The gamepad's
  // right stick ("Look X", "Look Y") is inverted by its feeder, which reads invertY().
  void SetLookSettings(float sensitivity, bool invertY);
  float lookSensitivity() const { return sensitivity_; }
  bool invertY() const { return invertY_; }

  // Screen: 1280 x 720 windowed until the game or the window says otherwise.
  int screenWidth() const { return width_; }
  int screenHeight() const { return height_; }
  bool fullScreen() const { return fullScreen_; }
  int refreshRate() const { return refreshRate_; }  // 0: the device's default
  void SetResolution(int width, int height, bool fullScreen = false, int refreshRate = 0);

  // Feeding: seen from the next latch on.
  void SetKey(Key key, bool down);
  void TapKey(Key key);  // down in the next frame, up in the one after
  void SetButton(std::string_view name, bool down);
  void TapButton(std::string_view name);
  void SetAxis(std::string_view name, float value);  // clamped to -1..1; held until changed
  void SetMousePosition(Vec2 pixels);
  // Relative motion in window points, x right and y down (as SDL reports it); it adds up until
  // the next latch and counts only while the cursor is locked.
  void AddMouseMotion(Vec2 points);

  // Keyboard stand-ins for named controls. Defaults: A/D and the left/right arrows drive
  // "Horizontal", S/W and the down/up arrows drive "Vertical", Space drives "Jump". A bound
  // axis reads whichever of its fed value and its keys is further from 0; a bound button is
  // held while it is fed as held or any of its keys is.
  void BindKeysToAxis(std::string name, Key negative, Key positive);
  void BindKeyToButton(Key key, std::string name);
  // The keys bound to a button by the player's bindings (bindings.h): they replace the ones set
  // before through this call, never the built-in ones above.
  void SetActionKeys(std::string_view name, const std::vector<Key>& keys);

  // The frame: Latch before Update, EndFrame after LateUpdate.
  void Latch();
  void EndFrame();

 private:
  // A key, or a button as fed: its queue of changes and the state latched for this frame.
  struct Control {
    bool held = false;
    bool down = false;
    bool up = false;
    std::deque<bool> pending;
    void Push(bool state);
    void Latch();
  };
  struct Button {
    Control fed;
    bool next = false;  // while latching: fed or one of its keys held
    bool held = false;
    bool down = false;
    bool up = false;
  };
  struct Axis {
    float fed = 0.0f;
    std::optional<float> pending;
    float latched = 0.0f;
  };
  struct AxisKeys {
    Axis* axis;
    Key negative;
    Key positive;
  };
  struct KeyButton {
    Key key;
    Button* button;
  };
  Button& ButtonNamed(std::string_view name);
  Axis& AxisNamed(std::string_view name);
  const Button* FindButton(std::string_view name) const;
  void LatchButtons();
  void LatchAxes();

  Control keys_[kKeyCount];
  // Maps, so entries stay where they are and the bindings can point at them.
  std::map<std::string, Button, std::less<>> buttons_;
  std::map<std::string, Axis, std::less<>> axes_;
  std::vector<AxisKeys> axisKeys_;
  std::vector<KeyButton> keyButtons_;
  std::vector<KeyButton> actionKeys_;
  Vec2 mouse_{0.0f};
  Vec2 pendingMouse_{0.0f};
  Vec2 pendingMotion_{0.0f};
  Vec2 mouseDelta_{0.0f};
  float sensitivity_ = 1.0f;
  bool invertY_ = false;
  int width_ = 1280;
  int height_ = 720;
  bool fullScreen_ = false;
  int refreshRate_ = 0;
};

// Latches the state of its InputState once per frame.
class InputSystem final : public EngineSystem {
 public:
  InputState& state() { return state_; }
  void SampleInput(Engine&) override { state_.Latch(); }
  void EndOfFrame(Engine&) override { state_.EndFrame(); }

 private:
  InputState state_;
};

// What game code calls: the current engine's input. With no InputSystem installed every read
// is neutral and SetResolution does nothing.
class Input {
 public:
  static float GetAxis(std::string_view name) { return Current().GetAxis(name); }
  static bool GetButton(std::string_view name) { return Current().GetButton(name); }
  static bool GetButtonDown(std::string_view name) { return Current().GetButtonDown(name); }
  static bool GetButtonUp(std::string_view name) { return Current().GetButtonUp(name); }
  static bool GetKey(Key key) { return Current().GetKey(key); }
  static bool GetKeyDown(Key key) { return Current().GetKeyDown(key); }
  static bool GetKeyUp(Key key) { return Current().GetKeyUp(key); }
  // By name; a name not in the key table reads false and is logged once.
  static bool GetKey(std::string_view keyName);
  static bool GetKeyDown(std::string_view keyName);
  static bool GetKeyUp(std::string_view keyName);
  static Vec2 mousePosition() { return Current().mousePosition(); }
  static Vec2 mouseDelta() { return Current().mouseDelta(); }
  static int screenWidth() { return Current().screenWidth(); }
  static int screenHeight() { return Current().screenHeight(); }
  static void SetResolution(int width, int height, bool fullScreen = false, int refreshRate = 0);

  static const InputState& Current();
  static InputState* Installed();  // null when the engine has no InputSystem
};

}  // namespace sb
