#pragma once
// A widget that follows one press from start to end, wherever the pointer goes meanwhile (an
// on-screen stick, a hold-to-fire button). A press that lands on one, nearer than any button,
// slider or scroll view, goes to it alone; points come in its root canvas's coordinates.
//
//   OnPointerDown(point)              the press
//   OnPointerDrag(point)              every move while pressed, with no threshold
//   OnPointerUp(point)                the release, or the press dropped (a second press)

#include "platform/core/transform.h"

namespace sb {

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual void OnPointerDown(const Vec2& canvasPoint) = 0;
  virtual void OnPointerDrag(const Vec2& canvasPoint) = 0;
  virtual void OnPointerUp(const Vec2& canvasPoint) = 0;
};

}  // namespace sb
