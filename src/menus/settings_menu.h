#pragma once
// The Settings and Controls pages, opened from the main menu and the pause panel. Settings:
// music and effects volume, mouse sensitivity (sliders, applied as they move), invert Y, touch
// controls, fullscreen, window size and the frame-rate counter (buttons that switch, their
// labels saying the state). Everything is saved at once and applied (player_settings.h).
// Controls: one row per action of the bindings, its fixed keys, its own keys and gamepad
// buttons; a row's button waits for the next key or gamepad button and binds it in place of the
// action's own keys or buttons (Backspace leaves it no key, Escape cancels), Reset goes back to
// the defaults.
//
// SettingsMenu (on the settings page's root; every field designer-set):
//   panel, controlsPanel                          the two pages
//   musicSlider, effectsSlider, sensitivitySlider (sensitivity slider 0.1 .. 5)
//   invertYText, touchText, fullscreenText, windowSizeText, fpsText   the switches' labels
//   handlers: Open, Close, ToggleInvertY, ToggleTouchControls, ToggleFullscreen,
//             NextWindowSize, ToggleFps, OpenControls, CloseControls
// ControlsMenu (on the controls page):
//   rowTemplate       an inactive row with Text children "Action", "Keys", "Pad" and a Button
//                     "Change"; copies are made under rowParent, rowSpacing apart downwards
//   statusText        says what a change waits for
//   handlers: Change(int row), ResetAll

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"

namespace sb {

class SettingsMenu final : public ComponentOf<SettingsMenu> {
 public:
  Ref<GameObject> panel;
  Ref<GameObject> controlsPanel;
  Ref<Slider> musicSlider;
  Ref<Slider> effectsSlider;
  Ref<Slider> sensitivitySlider;
  Ref<Text> invertYText;
  Ref<Text> touchText;
  Ref<Text> fullscreenText;
  Ref<Text> windowSizeText;
  Ref<Text> fpsText;

  void Open();
  void Close();
  bool isOpen() const;
  void ToggleInvertY();
  void ToggleTouchControls();
  void ToggleFullscreen();
  void NextWindowSize();
  void ToggleFps();
  void OpenControls();
  void CloseControls();

  void OnEnable() override { Refresh(); }
  void Update() override;

 private:
  void Refresh();
  float music_ = -1.0f, effects_ = -1.0f, sensitivity_ = -1.0f;  // as last shown
};

class ControlsMenu final : public ComponentOf<ControlsMenu> {
 public:
  Ref<GameObject> rowTemplate;
  Ref<Transform> rowParent;
  float rowSpacing = 44.0f;
  Ref<Text> statusText;

  void Change(int row);
  void ResetAll();

  void OnEnable() override;
  void Update() override;

 private:
  void Rebuild();
  std::vector<Ref<GameObject>> rows_;
  int waiting_ = -1;  // the row whose key is awaited
};

}  // namespace sb
