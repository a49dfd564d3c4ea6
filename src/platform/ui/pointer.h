#pragma once
// A mouse or finger on the interface, in screen pixels (origin bottom-left; a window's y runs
// down, so the windowed runner flips it). Press and release over the same button click it;
// a press on a slider sets its value and a drag moves it; a drag on a scroll view (or on a
// button inside one) scrolls it, and a drag past kDragThreshold cancels the button's click.
// Hovering highlights the button under the pointer. A press on a pointer handler (an on-screen
// stick or button, pointer_handler.h) goes to it alone, with every move and the release.
//
//   MoveTo(pixel)                     the pointer moved (hover; a drag while pressed)
//   Press(pixel), Release(pixel)      Release returns whether a button was clicked
//   Click(pixel)                      press and release at one point (a press while pressed
//                                     drops the first one without a click)
//   isPressed, position               state

#include "platform/core/object.h"
#include "platform/core/transform.h"

namespace sb {

class Button;
class Canvas;
class Component;
class ScrollRect;
class Selectable;
class Slider;

class UiPointer {
 public:
  static constexpr float kDragThreshold = 10.0f;  // pixels

  void MoveTo(const Vec2& pixel);
  void Press(const Vec2& pixel);
  bool Release(const Vec2& pixel);
  bool Click(const Vec2& pixel);

  bool isPressed() const { return pressed_; }
  Vec2 position() const { return position_; }

 private:
  void Cancel();  // ends a press without a click
  void Hover(Selectable* selectable);
  void Drag(const Vec2& pixel);

  Vec2 position_{0.0f};
  Vec2 pressPosition_{0.0f};
  Vec2 lastDrag_{0.0f};  // where the scroll view was last moved to
  bool pressed_ = false;
  bool dragging_ = false;
  Ref<Selectable> hovered_;
  Ref<Button> pressedButton_;
  Ref<Slider> slider_;
  Ref<ScrollRect> scrollRect_;
  Ref<Component> handler_;  // a PointerHandler that took the press
  Ref<Canvas> canvas_;      // of the press, for turning pixels into its coordinates
};

}  // namespace sb
