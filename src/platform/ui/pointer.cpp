/*
 * Turns pointer moves, presses and releases into hovering, clicks, slider changes and scrolling. A
 * press raycasts once and remembers what it hit; later moves go to those remembered targets,
 * wherever the pointer is. Targets are held as Refs and looked up again at each step, since they
 * may go away during a press. Every press ends through Cancel(), which clears that state.
 */
#include "platform/ui/pointer.h"

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/raycast.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"

namespace sb {
namespace {
Selectable* HoverTarget(const UiHit& hit) {
  if (hit.button) return hit.button;
  return hit.slider;
}
PointerHandler* AsHandler(Component* c) {
  return c ? dynamic_cast<PointerHandler*>(c) : nullptr;
}
}  // namespace

void UiPointer::MoveTo(const Vec2& pixel) {
  position_ = pixel;
  // While pressed, the hover stays as the press left it.
  if (pressed_) {
    Drag(pixel);
    return;
  }
  Hover(HoverTarget(UiRaycastScreen(pixel)));
}

void UiPointer::Press(const Vec2& pixel) {
  if (pressed_) Cancel();  // a second press without a release: the first one clicks nothing
  position_ = pressPosition_ = lastDrag_ = pixel;
  pressed_ = true;
  dragging_ = false;
  const UiHit hit = UiRaycastScreen(pixel);
  Hover(HoverTarget(hit));
  canvas_ = Ref<Canvas>(hit.canvas);
  // A handler takes the press alone, so no button, slider or scroll view is remembered.
  if (PointerHandler* handler = AsHandler(hit.handler)) {
    handler_ = Ref<Component>(hit.handler);
    handler->OnPointerDown(hit.point);
    return;
  }
  pressedButton_ = Ref<Button>(hit.button);
  slider_ = Ref<Slider>(hit.slider);
  scrollRect_ = Ref<ScrollRect>(hit.scrollRect);
  if (hit.button && hit.button->IsInteractable()) hit.button->SetPressed(true);
  if (hit.slider && hit.slider->IsInteractable()) {
    hit.slider->SetPressed(true);
    hit.slider->SetValueFromPoint(hit.point);
  }
}

void UiPointer::Drag(const Vec2& pixel) {
  const Canvas* canvas = canvas_.Get();
  if (!canvas) return;
  if (PointerHandler* handler = AsHandler(handler_.Get())) {
    handler->OnPointerDrag(canvas->ScreenToCanvas(pixel));
    return;
  }
  const Vec2 moved = pixel - pressPosition_;
  // Compares squares to avoid a root: a move of (6, 8) gives 100 and just starts a drag. Once set,
  // it stays set even if the pointer returns.
  if (!dragging_ && glm::dot(moved, moved) >= kDragThreshold * kDragThreshold) dragging_ = true;
  if (Slider* slider = slider_.Get()) {
    // A slider follows at once, with no threshold.
    if (slider->IsInteractable()) slider->SetValueFromPoint(canvas->ScreenToCanvas(pixel));
    return;
  }
  ScrollRect* scroll = scrollRect_.Get();
  if (!scroll || !dragging_) return;
  // From the press point on the first step, so the content keeps to the finger.
  scroll->ScrollBy(canvas->ScreenToCanvas(pixel) - canvas->ScreenToCanvas(lastDrag_));
  lastDrag_ = pixel;
}

bool UiPointer::Release(const Vec2& pixel) {
  if (!pressed_) return false;
  // Applies the last stretch of movement first, so it can still scroll, move a slider or turn the
  // press into a drag.
  if (pixel != position_) MoveTo(pixel);
  const UiHit hit = UiRaycastScreen(pixel);
  const Ref<Selectable> hoverNext(HoverTarget(hit));
  // Movement spoils a click only when there is a scroll view to drag; otherwise coming back to the
  // button still clicks.
  const bool dragged = dragging_ && scrollRect_.Alive();
  Button* button = pressedButton_.Get();
  const bool overSame = button && hit.button == button;
  // Comes after the click test, which needs the remembered button, and before the bindings run, so
  // they see a pointer no longer pressed.
  Cancel();
  const bool clicked = overSame && !dragged && button->Press();
  // The click may have changed the screen; hover what is there now.
  Hover(hoverNext.Get());
  return clicked;
}

void UiPointer::Cancel() {
  if (PointerHandler* handler = AsHandler(handler_.Get())) {
    const Canvas* canvas = canvas_.Get();
    // Cleared before the callback, so a Cancel() reached from inside it can't send a second
    // OnPointerUp.
    handler_.Reset();
    handler->OnPointerUp(canvas ? canvas->ScreenToCanvas(position_) : position_);
  }
  handler_.Reset();
  if (Button* button = pressedButton_.Get()) button->SetPressed(false);
  if (Slider* slider = slider_.Get()) slider->SetPressed(false);
  pressedButton_.Reset();
  slider_.Reset();
  scrollRect_.Reset();
  canvas_.Reset();
  pressed_ = false;
  dragging_ = false;
}

bool UiPointer::Click(const Vec2& pixel) {
  Press(pixel);
  return Release(pixel);
}

void UiPointer::Hover(Selectable* selectable) {
  if (hovered_.Get() == selectable) return;
  if (Selectable* old = hovered_.Get()) old->SetHovered(false);
  hovered_ = Ref<Selectable>(selectable);
  if (selectable) selectable->SetHovered(true);
}

}  // namespace sb
