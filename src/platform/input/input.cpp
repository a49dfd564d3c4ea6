/*
 * Collects raw input as it arrives and turns it into one steady snapshot per frame. Feeders queue
 * key and button changes, overwrite the pending axis and pointer values and add up mouse motion;
 * Latch moves these into the fields the getters read, and EndFrame clears the down and up flags.
 * Keys are latched before buttons and axes, which read them through their bindings. The static
 * Input calls go to the current engine's state, or to a neutral one when none is installed.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <set>

#include "platform/core/log.h"
#include "platform/input/cursor.h"

namespace sb {

InputState::InputState() {
  BindKeysToAxis("Horizontal", Key::A, Key::D);
  BindKeysToAxis("Horizontal", Key::LeftArrow, Key::RightArrow);
  BindKeysToAxis("Vertical", Key::S, Key::W);
  BindKeysToAxis("Vertical", Key::DownArrow, Key::UpArrow);
  BindKeyToButton(Key::Space, "Jump");
}

// Compares with the newest queued state, not the latched one, so repeats are dropped and the queue
// alternates. With held false and true already queued, another true adds nothing and a false is
// appended.
void InputState::Control::Push(bool state) {
  const bool last = pending.empty() ? held : pending.back();
  if (last != state) pending.push_back(state);
}

// Takes one change per frame: a tap queued as true, false gives down in the first frame and up in
// the second. With nothing queued the flags stay as they are, so for keys EndFrame must have
// cleared them.
void InputState::Control::Latch() {
  if (pending.empty()) return;
  const bool next = pending.front();
  pending.pop_front();
  down = next && !held;
  up = !next && held;
  held = next;
}

// Creates the entry on first use. The reference stays valid, since map nodes don't move, and
// bindings keep its address.
InputState::Button& InputState::ButtonNamed(std::string_view name) {
  auto it = buttons_.find(name);
  if (it == buttons_.end()) it = buttons_.emplace(std::string(name), Button{}).first;
  return it->second;
}

InputState::Axis& InputState::AxisNamed(std::string_view name) {
  auto it = axes_.find(name);
  if (it == axes_.end()) it = axes_.emplace(std::string(name), Axis{}).first;
  return it->second;
}

float InputState::GetAxis(std::string_view name) const {
  auto it = axes_.find(name);
  return it == axes_.end() ? 0.0f : it->second.latched;
}

const InputState::Button* InputState::FindButton(std::string_view name) const {
  auto it = buttons_.find(name);
  return it == buttons_.end() ? nullptr : &it->second;
}

bool InputState::GetButton(std::string_view name) const {
  const Button* b = FindButton(name);
  return b && b->held;
}
bool InputState::GetButtonDown(std::string_view name) const {
  const Button* b = FindButton(name);
  return b && b->down;
}
bool InputState::GetButtonUp(std::string_view name) const {
  const Button* b = FindButton(name);
  return b && b->up;
}

bool InputState::GetKey(Key key) const {
  return keys_[static_cast<int>(key)].held;
}
bool InputState::GetKeyDown(Key key) const {
  return keys_[static_cast<int>(key)].down;
}
bool InputState::GetKeyUp(Key key) const {
  return keys_[static_cast<int>(key)].up;
}

void InputState::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
  // A bad size is rejected whole, so the old mode and refresh rate stay too.
  if (width <= 0 || height <= 0) {
    Log::Error("SetResolution: " + std::to_string(width) + " x " + std::to_string(height) +
               " is not a screen size");
    return;
  }
  width_ = width;
  height_ = height;
  fullScreen_ = fullScreen;
  refreshRate_ = std::max(0, refreshRate);
}

void InputState::SetKey(Key key, bool down) {
  keys_[static_cast<int>(key)].Push(down);
}

void InputState::TapKey(Key key) {
  Control& c = keys_[static_cast<int>(key)];
  c.Push(true);
  c.Push(false);
}

void InputState::SetButton(std::string_view name, bool down) {
  ButtonNamed(name).fed.Push(down);
}

void InputState::TapButton(std::string_view name) {
  Control& fed = ButtonNamed(name).fed;
  fed.Push(true);
  fed.Push(false);
}

void InputState::SetAxis(std::string_view name, float value) {
  // clamp would let NaN through, so it is caught first; infinity also becomes 0, not 1.
  if (!std::isfinite(value)) value = 0.0f;
  AxisNamed(name).pending = std::clamp(value, -1.0f, 1.0f);
}

void InputState::SetMousePosition(Vec2 pixels) {
  pendingMouse_ = pixels;
}

void InputState::AddMouseMotion(Vec2 points) {
  if (std::isfinite(points.x) && std::isfinite(points.y)) pendingMotion_ += points;
}

void InputState::SetLookSettings(float sensitivity, bool invertY) {
  sensitivity_ = std::isfinite(sensitivity) ? std::clamp(sensitivity, 0.1f, 5.0f) : 1.0f;
  invertY_ = invertY;
}

void InputState::BindKeysToAxis(std::string name, Key negative, Key positive) {
  axisKeys_.push_back({&AxisNamed(name), negative, positive});
}

void InputState::BindKeyToButton(Key key, std::string name) {
  keyButtons_.push_back({key, &ButtonNamed(name)});
}

void InputState::SetActionKeys(std::string_view name, const std::vector<Key>& keys) {
  Button* button = &ButtonNamed(name);
  // One name has one entry, so comparing addresses finds this button's earlier keys. An empty list
  // just removes them.
  std::erase_if(actionKeys_, [button](const KeyButton& kb) { return kb.button == button; });
  for (Key key : keys) actionKeys_.push_back({key, button});
}

void InputState::Latch() {
  for (Control& k : keys_) k.Latch();
  LatchButtons();
  // Motion while the pointer is free belongs to the interface, not to the camera.
  mouseDelta_ = Cursor::lockState() == CursorLockMode::Locked
                    ? Vec2(pendingMotion_.x, -pendingMotion_.y)
                    : Vec2(0.0f);
  // Cleared even while the cursor is free, or motion made over a menu would turn the camera once
  // the cursor locks.
  pendingMotion_ = Vec2(0.0f);
  LatchAxes();
  mouse_ = pendingMouse_;
}

// Takes down and up from the combined state, not per key: pressing Space while the button is
// already fed as held gives no second down, and swapping one bound key for another within a frame
// gives no up.
void InputState::LatchButtons() {
  for (auto& [name, b] : buttons_) {
    b.fed.Latch();
    b.next = b.fed.held;
  }
  for (const KeyButton& kb : keyButtons_) kb.button->next |= GetKey(kb.key);
  for (const KeyButton& kb : actionKeys_) kb.button->next |= GetKey(kb.key);
  for (auto& [name, b] : buttons_) {
    b.down = b.next && !b.held;
    b.up = !b.next && b.held;
    b.held = b.next;
  }
}

void InputState::LatchAxes() {
  for (auto& [name, a] : axes_) {
    if (a.pending) a.fed = *a.pending;
    a.pending.reset();
    a.latched = a.fed;
  }
  // A bound axis reads its keys when they are further from 0 than its fed value.
  for (const AxisKeys& k : axisKeys_) {
    const float keys = (GetKey(k.positive) ? 1.0f : 0.0f) - (GetKey(k.negative) ? 1.0f : 0.0f);
    // Strictly greater, so on a tie the earlier value stays: A with the right arrow gives -1,
    // because the A/D pair was bound first. A with D gives 0 and leaves the fed value; fed 0.4
    // with A gives -1.
    if (std::abs(keys) > std::abs(k.axis->latched)) k.axis->latched = keys;
  }
  // Added after the keys and not clamped: 20 points at sensitivity 1 add 20 * 0.1 * 1 = 2. latched
  // was rebuilt from fed above, so motion doesn't pile up over frames.
  if (mouseDelta_ != Vec2(0.0f)) {
    const float scale = kMouseAxisPerPoint * sensitivity_;
    AxisNamed("Mouse X").latched += mouseDelta_.x * scale;
    AxisNamed("Mouse Y").latched += mouseDelta_.y * scale * (invertY_ ? -1.0f : 1.0f);
  }
}

void InputState::EndFrame() {
  for (Control& k : keys_) k.down = k.up = false;
  for (auto& [name, b] : buttons_) b.down = b.up = false;
}

InputState* Input::Installed() {
  Engine* engine = Engine::CurrentOrNull();
  InputSystem* system = engine ? engine->GetSystem<InputSystem>() : nullptr;
  return system ? &system->state() : nullptr;
}

const InputState& Input::Current() {
  // Const and never fed, so it reads as the defaults.
  static const InputState neutral;
  const InputState* state = Installed();
  return state ? *state : neutral;
}

namespace {

std::optional<Key> KeyOrLog(std::string_view name) {
  std::optional<Key> key = KeyFromName(name);
  if (!key) {
    // The set is shared by all callers, hence the lock; it keeps an unknown name polled every
    // frame from filling the log.
    static std::mutex mutex;
    static std::set<std::string, std::less<>> reported;
    std::lock_guard lock(mutex);
    if (reported.insert(std::string(name)).second)
      Log::Error("Input: unknown key name '" + std::string(name) + "'");
  }
  return key;
}

}  // namespace

bool Input::GetKey(std::string_view keyName) {
  const auto key = KeyOrLog(keyName);
  return key && GetKey(*key);
}
bool Input::GetKeyDown(std::string_view keyName) {
  const auto key = KeyOrLog(keyName);
  return key && GetKeyDown(*key);
}
bool Input::GetKeyUp(std::string_view keyName) {
  const auto key = KeyOrLog(keyName);
  return key && GetKeyUp(*key);
}

void Input::SetResolution(int width, int height, bool fullScreen, int refreshRate) {
  if (InputState* state = Installed()) state->SetResolution(width, height, fullScreen, refreshRate);
}

}  // namespace sb
