/*
 * Turns pointer events on canvas controls into named axes and buttons. A press is accepted only if
 * the control is enabled and its canvas groups allow it; from then on held_ alone decides whether
 * drags and releases count. Disabling a control runs the same release path as letting go, so the
 * input it fed is put back.
 */
#include "platform/input/on_screen_controls.h"

#include "platform/data/field_codecs.h"
#include "platform/input/input.h"
#include "platform/ui/canvas_group.h"

namespace sb {
namespace {

// Asked only when a press begins: a group that stops allowing interaction mid-press doesn't end
// the hold.
bool TakesPresses(const Component& c) {
  return c.isActiveAndEnabled() && GroupsAllowInteraction(c.gameObject());
}

std::string DumpStick(const OnScreenStick& s) {
  return "horizontalAxis=" + QuoteText(s.horizontalAxis) +
         " verticalAxis=" + QuoteText(s.verticalAxis) +
         " movementRange=" + FormatNumber(s.movementRange) + " held=" + (s.isHeld() ? "1" : "0") +
         " value=" + FormatNumber(s.value().x) + "," + FormatNumber(s.value().y);
}

std::string DumpButton(const OnScreenButton& b) {
  return "buttonName=" + QuoteText(b.buttonName) + " held=" + (b.isHeld() ? "1" : "0");
}

}  // namespace

SB_REGISTER(OnScreenStick) {
  t.Field("horizontalAxis", &OnScreenStick::horizontalAxis,
          "the input axis the stick sets sideways")
      .Field("verticalAxis", &OnScreenStick::verticalAxis,
             "the input axis the stick sets up and down")
      .Field("movementRange", &OnScreenStick::movementRange,
             "canvas units from centre to full tilt")
      .Field("handle", &OnScreenStick::handle, "the knob that follows the finger")
      .DumpState(&DumpStick);
}

SB_REGISTER(OnScreenButton) {
  t.Field("buttonName", &OnScreenButton::buttonName, "the named button it holds down while pressed")
      .Field("onPress", &OnScreenButton::onPress, "handlers called when pressed")
      .Field("onRelease", &OnScreenButton::onRelease, "handlers called when let go")
      .DumpState(&DumpButton);
}

// held_, value_ and handleRest_ are left out on purpose and keep their initial values.
OnScreenStick::OnScreenStick(const OnScreenStick& other)
    : ComponentOf(other),
      PointerHandler(other),
      horizontalAxis(other.horizontalAxis),
      verticalAxis(other.verticalAxis),
      movementRange(other.movementRange),
      handle(other.handle) {}

void OnScreenStick::OnPointerDown(const Vec2& canvasPoint) {
  if (held_ || !TakesPresses(*this)) return;
  held_ = true;
  // Must come before Follow, which moves the handle relative to this rest position.
  if (RectTransform* h = handle.Get()) handleRest_ = h->anchoredPosition;
  Follow(canvasPoint);
}

void OnScreenStick::OnPointerDrag(const Vec2& canvasPoint) {
  if (held_) Follow(canvasPoint);
}

void OnScreenStick::OnPointerUp(const Vec2&) {
  if (!held_) return;
  held_ = false;
  if (RectTransform* h = handle.Get()) h->anchoredPosition = handleRest_;
  // An axis keeps its fed value until changed, so without this zero the tilt would last after the
  // finger lifts.
  Write(Vec2(0.0f));
}

void OnScreenStick::OnDisable() {
  OnPointerUp(Vec2(0.0f));
}

void OnScreenStick::Follow(const Vec2& canvasPoint) {
  const auto* rect = gameObject().GetComponent<RectTransform>();
  // Without a RectTransform the pointer counts as the centre, so the stick reads 0.
  const Vec2 centre = rect ? rect->drawnRect().center() : canvasPoint;
  // Avoids dividing by zero or flipping the direction.
  const float range = movementRange > 0.0f ? movementRange : 1.0f;
  Vec2 v = (canvasPoint - centre) / range;
  // Shortens to the unit circle but keeps the direction. With range 60, an offset of (60, 60)
  // gives (1, 1), length about 1.414, and so about (0.71, 0.71); an offset of (30, 0) stays at
  // (0.5, 0).
  if (const float length = glm::length(v); length > 1.0f) v /= length;
  if (RectTransform* h = handle.Get()) h->anchoredPosition = handleRest_ + v * range;
  Write(v);
}

void OnScreenStick::Write(const Vec2& value) {
  // Kept even with no input installed, so value() still follows the finger.
  value_ = value;
  InputState* input = Input::Installed();
  if (!input) return;
  if (!horizontalAxis.empty()) input->SetAxis(horizontalAxis, value.x);
  if (!verticalAxis.empty()) input->SetAxis(verticalAxis, value.y);
}

OnScreenButton::OnScreenButton(const OnScreenButton& other)
    : ComponentOf(other),
      PointerHandler(other),
      buttonName(other.buttonName),
      onPress(other.onPress),
      onRelease(other.onRelease) {}

void OnScreenButton::OnPointerDown(const Vec2&) {
  if (held_ || !TakesPresses(*this)) return;
  // With no button name and no handlers there is nothing to drive, so the press isn't held.
  if (buttonName.empty() && onPress.empty() && onRelease.empty()) return;
  held_ = true;
  if (InputState* input = Input::Installed(); input && !buttonName.empty())
    input->SetButton(buttonName, true);
  InvokeAll(onPress);
}

// Also when the button hides mid-press, so a held action never stays on.
void OnScreenButton::OnPointerUp(const Vec2&) {
  if (!held_) return;
  // Cleared before the handlers run: if one disables this button, the nested OnPointerUp returns
  // at once and onRelease isn't run twice.
  held_ = false;
  if (InputState* input = Input::Installed(); input && !buttonName.empty())
    input->SetButton(buttonName, false);
  InvokeAll(onRelease);
}

void OnScreenButton::OnDisable() {
  OnPointerUp(Vec2(0.0f));
}

}  // namespace sb
