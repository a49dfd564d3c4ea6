#pragma once
// Menus without a mouse: the keyboard's arrows, Tab (Shift+Tab back), Return and Escape, and a
// gamepad's "UI Up" / "UI Down" / "UI Left" / "UI Right" / "UI Submit" / "UI Cancel" (sdl_input.h)
// move a focus over the buttons and sliders the pointer could use now, and press them.
//
// What can take the focus: every interactable button and slider whose centre a pointer would
// hit (so a panel over the menu hides what lies under it). Tab goes in reading order (top to
// bottom, then left to right); an arrow goes to the nearest one that way. On a slider, left
// and right change its value by a tenth (a step with whole numbers). Submit presses a button
// as a click would. Back presses the button marked with a NavigationBack component, where the
// panel in front has one (Escape only when escapeIsBack: on Android the game's own back key
// handling keeps Escape).
//
// The focus shows as a frame drawn round the widget (a child object "FocusFrame" it adds to
// it), and the widget looks hovered. It appears with the first key or gamepad move and goes
// when the mouse moves or clicks; it stays off while the cursor is locked (mouse look: the
// keys then steer).
//
//   UiNavigator(escapeIsBack)    an engine system; add it before the InputSystem, so that it
//                                acts at the end of a frame, after the game's Update has seen
//                                the same keys, and before they are cleared
//   focused()                    the widget with the focus, or null
//   Offer(widget)                a panel that opens names where the focus starts: it goes
//                                there at once while keys are in use (the focus showing)
//   MouseUsed()                  the pointer feeder's word that the mouse moved or clicked
//   NavigationBack               the marker of a panel's back or close button

#include <string>

#include "platform/core/component.h"
#include "platform/core/engine.h"
#include "platform/core/object.h"
#include "platform/ui/selectable.h"

namespace sb {

class NavigationBack final : public ComponentOf<NavigationBack> {};

class UiNavigator final : public EngineSystem {
 public:
  explicit UiNavigator(bool escapeIsBack = true) : escapeIsBack_(escapeIsBack) {}
  void EndOfFrame(Engine& engine) override;
  void SceneUnloading(Engine&, Scene&) override;

  Selectable* focused() const { return focus_.Get(); }
  bool showing() const { return showing_; }
  // With the mouse in use nothing shows, and the first key starts in reading order as ever.
  void Offer(Selectable& widget) {
    if (showing_) Focus(&widget);
  }
  void MouseUsed();
  void SetEscapeIsBack(bool on) { escapeIsBack_ = on; }
  // Whether the panel in front has a back button a pointer could press now.
  static bool BackOffered(Engine& engine);
  // Where an arrow would take the focus from `from` (x right, y up); `from` when nowhere.
  static Selectable* Neighbour(Engine& engine, Selectable& from, Vec2 direction);

 private:
  enum class Move { None, Up, Down, Left, Right, Next, Previous };
  struct Keys {
    Move move = Move::None;
    bool submit = false;
    bool back = false;
  };
  // A frame's navigation keys and buttons; the mouse; then what the keys do to the focus.
  Keys ReadKeys() const;
  void WatchMouse();
  void Navigate(Engine& engine, const Keys& keys);
  void Focus(Selectable* s);
  void ShowFrame(Selectable* s);
  void HideFrame();

  bool escapeIsBack_;
  bool showing_ = false;
  Ref<Selectable> focus_;
  Ref<GameObject> frame_;
  Vec2 lastMouse_{0.0f};
  bool mouseSeen_ = false;
};

}  // namespace sb
