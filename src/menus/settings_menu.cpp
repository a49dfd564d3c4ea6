/*
 * Runs two menu pages that edit the player's settings and key bindings. Switches and sliders go
 * through PlayerSettings::Change, after which Refresh loads the stored settings again and redraws
 * the page. The controls page builds its rows from BindingsSystem; a row's button passes its index
 * to Change, which sets waiting_, and Update then polls input until a key or gamepad button
 * arrives. A changed binding is applied and followed by Rebuild, because the rows hold copied
 * text.
 */
#include "menus/settings_menu.h"

#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/input/bindings.h"
#include "platform/input/input.h"
#include "platform/input/player_settings.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/rect_transform.h"

namespace sb {
namespace {

const char* OnOff(bool on) {
  return on ? "On" : "Off";
}

void Say(const Ref<Text>& label, const std::string& text) {
  if (Text* t = label.Get()) t->text = text;
}

void Show(const Ref<GameObject>& object, bool on) {
  if (GameObject* o = object.Get()) o->SetActive(on);
}

// An empty list gives "-", so an action without keys shows a mark instead of a blank; "W" and "Up"
// give "W, Up".
std::string Join(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& n : names) text += (text.empty() ? "" : ", ") + n;
  return text.empty() ? "-" : text;
}

// Looks at direct children only. The result may be null, so callers test it before writing.
Text* Label(GameObject& row, const char* child) {
  for (const auto& c : row.children())
    if (c->name() == child) return c->GetComponent<Text>();
  return nullptr;
}

// As the key is labelled: "1" for Alpha1.
std::string KeyLabel(Key key) {
  const std::string_view name = KeyName(key);
  return std::string(name.rfind("Alpha", 0) == 0 ? name.substr(5) : name);
}

BindingsSystem* Controls() {
  return Engine::Current().GetSystem<BindingsSystem>();
}

}  // namespace

SB_REGISTER(SettingsMenu) {
  t.Field("panel", &SettingsMenu::panel, "the settings page")
      .Field("controlsPanel", &SettingsMenu::controlsPanel, "the controls page")
      .Field("musicSlider", &SettingsMenu::musicSlider, "sets the music volume")
      .Field("effectsSlider", &SettingsMenu::effectsSlider, "sets the sound effects volume")
      .Field("sensitivitySlider", &SettingsMenu::sensitivitySlider,
             "sets the look sensitivity, 0.1 to 5")
      .Field("invertYText", &SettingsMenu::invertYText, "label of the invert look switch")
      .Field("touchText", &SettingsMenu::touchText, "label of the touch controls switch")
      .Field("fullscreenText", &SettingsMenu::fullscreenText, "label of the full screen switch")
      .Field("windowSizeText", &SettingsMenu::windowSizeText, "label of the window size switch")
      .Field("fpsText", &SettingsMenu::fpsText, "label of the frame rate switch")
      .Handler("Open", &SettingsMenu::Open)
      .Handler("Close", &SettingsMenu::Close)
      .Handler("ToggleInvertY", &SettingsMenu::ToggleInvertY)
      .Handler("ToggleTouchControls", &SettingsMenu::ToggleTouchControls)
      .Handler("ToggleFullscreen", &SettingsMenu::ToggleFullscreen)
      .Handler("NextWindowSize", &SettingsMenu::NextWindowSize)
      .Handler("ToggleFps", &SettingsMenu::ToggleFps)
      .Handler("OpenControls", &SettingsMenu::OpenControls)
      .Handler("CloseControls", &SettingsMenu::CloseControls);
}

SB_REGISTER(ControlsMenu) {
  t.Field("rowTemplate", &ControlsMenu::rowTemplate, "an inactive row copied for each action")
      .Field("rowParent", &ControlsMenu::rowParent, "where the rows are made")
      .Field("rowSpacing", &ControlsMenu::rowSpacing, "canvas units between rows, downwards")
      .Field("statusText", &ControlsMenu::statusText, "says which key or button a change waits for")
      .Handler("Change", &ControlsMenu::Change)
      .Handler("ResetAll", &ControlsMenu::ResetAll);
}

void SettingsMenu::Open() {
  Show(panel, true);
  Show(controlsPanel, false);
  Refresh();
}

void SettingsMenu::Close() {
  Show(controlsPanel, false);
  Show(panel, false);
}

// One page at a time: the controls take the settings' place.
bool SettingsMenu::isOpen() const {
  const auto up = [](const Ref<GameObject>& page) {
    const GameObject* o = page.Get();
    return o && o->activeInHierarchy();
  };
  return up(panel) || up(controlsPanel);
}

void SettingsMenu::OpenControls() {
  Show(panel, false);
  Show(controlsPanel, true);
}

void SettingsMenu::CloseControls() {
  Show(controlsPanel, false);
  Show(panel, true);
}

void SettingsMenu::ToggleInvertY() {
  PlayerSettings::Change([](PlayerSettings& s) { s.invertY = !s.invertY; });
  Refresh();
}

void SettingsMenu::ToggleTouchControls() {
  PlayerSettings::Change([](PlayerSettings& s) { s.touchControls = !s.touchControls; });
  Refresh();
}

void SettingsMenu::ToggleFullscreen() {
  PlayerSettings::Change([](PlayerSettings& s) { s.fullscreen = !s.fullscreen; });
  Refresh();
}

void SettingsMenu::ToggleFps() {
  PlayerSettings::Change([](PlayerSettings& s) { s.showFps = !s.showFps; });
  Refresh();
}

void SettingsMenu::NextWindowSize() {
  PlayerSettings::Change([](PlayerSettings& s) {
    const auto& sizes = PlayerSettings::kWindowSizes;
    std::size_t i = 0;
    while (i < sizes.size() && sizes[i] != s.windowSize) ++i;
    // Wraps from the last size to the first: with three sizes, i = 2 gives 3 % 3 = 0.
    s.windowSize = sizes[(i + 1) % sizes.size()];
  });
  Refresh();
}

void SettingsMenu::Refresh() {
  const PlayerSettings s = PlayerSettings::Load(Services::prefs());
  // These record what the sliders are about to show. Update takes a difference from them as a move
  // by the player, so stale values here would make it save again on every frame.
  music_ = s.musicVolume;
  effects_ = s.effectsVolume;
  sensitivity_ = s.mouseSensitivity;
  // Set without notifying, so filling a slider from the store doesn't reach its listeners as a
  // change.
  if (Slider* m = musicSlider.Get()) m->SetValueWithoutNotify(music_);
  if (Slider* e = effectsSlider.Get()) e->SetValueWithoutNotify(effects_);
  if (Slider* m = sensitivitySlider.Get()) m->SetValueWithoutNotify(sensitivity_);
  Say(invertYText, OnOff(s.invertY));
  Say(touchText, OnOff(s.touchControls));
  Say(fullscreenText, OnOff(s.fullscreen));
  Say(fpsText, OnOff(s.showFps));
  Say(windowSizeText, std::to_string(s.windowSize.x) + " x " + std::to_string(s.windowSize.y));
}

// The sliders apply as they move, by pointer or by keys.
void SettingsMenu::Update() {
  // An unset slider doesn't count as moved. The margin ignores float rounding: 0.50005 against 0.5
  // is still, 0.501 is a move.
  const auto moved = [](const Ref<Slider>& slider, float shown) {
    const Slider* s = slider.Get();
    return s && std::abs(s->value() - shown) > 1e-4f;
  };
  if (!moved(musicSlider, music_) && !moved(effectsSlider, effects_) &&
      !moved(sensitivitySlider, sensitivity_))
    return;
  const Slider* m = musicSlider.Get();
  const Slider* e = effectsSlider.Get();
  const Slider* v = sensitivitySlider.Get();
  // One change writes the sliders that are set, not just the one that moved; an unset slider
  // leaves its stored value alone.
  PlayerSettings::Change([&](PlayerSettings& s) {
    if (m) s.musicVolume = m->value();
    if (e) s.effectsVolume = e->value();
    if (v) s.mouseSensitivity = v->value();
  });
  Refresh();
}

void ControlsMenu::OnEnable() {
  // Drops a choice still waiting from an earlier visit; otherwise the first key pressed after
  // reopening would be bound to it.
  waiting_ = -1;
  Say(statusText, "Choose an action to give it a key.");
  Rebuild();
}

// Makes the rows anew from the bindings instead of editing them. The old rows go first, so without
// a template or a BindingsSystem the list ends up empty.
void ControlsMenu::Rebuild() {
  for (const Ref<GameObject>& r : rows_)
    if (GameObject* row = r.Get()) {
      row->SetActive(false);  // gone from view now, destroyed at the end of the frame
      Engine::Current().Destroy(*row);
    }
  rows_.clear();
  const GameObject* source = rowTemplate.Get();
  BindingsSystem* controls = Controls();
  if (!source || !controls) return;
  // Without a rowParent the copies become siblings of the template.
  Transform* parent = rowParent.Get() ? rowParent.Get() : source->transform().parent();
  const std::vector<ActionBinding>& actions = controls->bindings().actions();
  for (std::size_t i = 0; i < actions.size(); ++i) {
    const ActionBinding& a = actions[i];
    GameObject& row = Engine::Current().Instantiate(*source, parent);
    row.SetName("Row" + std::to_string(i));
    // Offsets start from the position copied from the template: with the default spacing of 44,
    // row 2 sits 88 units below it.
    if (auto* rect = row.GetComponent<RectTransform>())
      rect->anchoredPosition.y -= rowSpacing * static_cast<float>(i);
    // Fixed keys come first, then the action's own. Only the latter are replaced by a rebind, yet
    // both share the "Keys" label.
    std::vector<std::string> keys = a.fixed;
    for (Key k : a.keys) keys.push_back(KeyLabel(k));
    std::vector<std::string> pads;
    for (PadButton p : a.pads) pads.emplace_back(PadButtonName(p));
    if (Text* t = Label(row, "Action")) t->text = a.label;
    if (Text* t = Label(row, "Keys")) t->text = Join(keys);
    if (Text* t = Label(row, "Pad")) t->text = Join(pads);
    // A direct child with a Button gets this handler whatever its name, replacing the click list
    // it had. The argument is the action's index, so rows must keep the order of actions().
    for (const auto& c : row.children())
      if (auto* b = c->GetComponent<Button>())
        b->onClick = {{Ref<GameObject>(gameObject()), "ControlsMenu", "Change",
                       HandlerArg(static_cast<int>(i))}};
    row.SetActive(true);
    rows_.push_back(Ref<GameObject>(row));
  }
}

// Only records the choice; Update does the binding. The range check here protects the indexing
// there. Choosing another row while one waits moves the wait to the new row.
void ControlsMenu::Change(int row) {
  BindingsSystem* controls = Controls();
  if (!controls || row < 0 || row >= static_cast<int>(controls->bindings().actions().size()))
    return;
  waiting_ = row;
  Say(statusText, "Press a key or a gamepad button for " +
                      controls->bindings().actions()[row].label +
                      " (Backspace clears the keys, Escape cancels)");
}

void ControlsMenu::ResetAll() {
  BindingsSystem* controls = Controls();
  if (!controls) return;
  controls->bindings().ResetAll(Services::prefs());
  controls->Apply();
  // A pending choice is cancelled too, so the next key press doesn't alter the defaults just
  // restored.
  waiting_ = -1;
  Say(statusText, "Back to the default controls.");
  Rebuild();
}

// Gamepad buttons are polled before keys, so a button wins when both go down in the same frame.
// The first press found ends the wait.
void ControlsMenu::Update() {
  BindingsSystem* controls = Controls();
  if (waiting_ < 0 || !controls) return;
  // The key that chose the row (Return, or a click) goes down in an earlier frame than this.
  for (int i = 0; i < kPadButtonCount; ++i) {
    const PadButton pad = static_cast<PadButton>(i);
    if (!Input::GetButtonDown(PadButtonInputName(pad))) continue;
    // A copy, so its name, keys and label stay as they were while Rebind works on the bindings it
    // came from.
    const ActionBinding action = controls->bindings().actions()[waiting_];
    waiting_ = -1;
    // Hands the present keys back unchanged: a gamepad press replaces only the gamepad buttons,
    // and a key press further down only the keys.
    controls->bindings().Rebind(action.name, action.keys, {pad}, Services::prefs());
    controls->Apply();
    Say(statusText, action.label + ": " + std::string(PadButtonName(pad)));
    Rebuild();
    return;
  }
  for (std::string_view name : AllKeyNames()) {
    const Key key = *KeyFromName(name);
    if (!Input::GetKeyDown(key)) continue;
    const ActionBinding action = controls->bindings().actions()[waiting_];
    waiting_ = -1;
    // Escape returns before Rebind, so nothing is saved and the rows still match. This also means
    // Escape can't be given to an action here.
    if (key == Key::Escape) {
      Say(statusText, "Unchanged.");
      return;
    }
    std::vector<Key> keys;
    // Backspace passes on an empty list, which leaves the action no keys of its own.
    if (key != Key::Backspace) keys.push_back(key);
    controls->bindings().Rebind(action.name, keys, action.pads, Services::prefs());
    controls->Apply();
    Say(statusText,
        action.label + ": " + (keys.empty() ? std::string("no key") : std::string(name)));
    Rebuild();
    return;
  }
}

}  // namespace sb
