#pragma once
// Which widget the pointer is over. Canvases are tried from the top: overlays above canvases in
// front of a camera, then by sortingOrder, then in hierarchy order; inside a canvas a later
// object draws over an earlier one, a child over its parent. The first enabled raycast-target
// graphic whose drawn rectangle holds the point, inside every RectMask2D above it, wins, unless
// a canvas group above it lets raycasts through. A widget that is not interactable still
// catches the point; it just does nothing with it.
//
//   UiHit                             the graphic hit, its canvas and point, and the button and
//                                     the slider or scroll view that would receive it, or the
//                                     pointer handler (pointer_handler.h) that takes it instead
//   UiRaycast(canvasPoint)            a point in canvas coordinates (the same in every canvas at
//                                     the reference resolution)
//   UiRaycastScreen(pixel)            a screen point, turned into each canvas's coordinates

#include "platform/core/transform.h"

namespace sb {

class Button;
class Canvas;
class Component;
class Graphic;
class ScrollRect;
class Slider;

struct UiHit {
  Graphic* graphic = nullptr;
  Canvas* canvas = nullptr;  // the root canvas the graphic is in
  Vec2 point{0.0f};          // in that canvas's coordinates
  // The nearest enabled receivers at or above the graphic, within the canvas. A click goes to
  // the button; a drag to the slider or the scroll view, whichever is nearer.
  Button* button = nullptr;
  Slider* slider = nullptr;
  ScrollRect* scrollRect = nullptr;
  // A component that is a PointerHandler, when one is nearer than all of those.
  Component* handler = nullptr;

  explicit operator bool() const { return graphic != nullptr; }
};

UiHit UiRaycast(const Vec2& canvasPoint);
UiHit UiRaycastScreen(const Vec2& pixel);

}  // namespace sb
