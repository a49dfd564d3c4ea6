/*
 * Derives the shown state and tint on each call from the interactable checks and two pointer
 * flags, so a change in a canvas group shows without any notification.
 */
#include "platform/ui/selectable.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"

namespace sb {

bool Selectable::IsInteractable() const {
  return interactable && isActiveAndEnabled() && GroupsAllowInteraction(gameObject());
}

// Tests the conditions of IsInteractable one at a time, the first failure giving the text; keep
// the two in step.
std::string Selectable::BlockReason() const {
  if (!gameObject().activeInHierarchy()) return "inactive";
  if (!enabled()) return "disabled";
  if (!interactable) return "not interactable";
  if (!GroupsAllowInteraction(gameObject())) return "in a non-interactable canvas group";
  return {};
}

Selectable::State Selectable::state() const {
  // Being blocked outranks both pointer flags, and pressed outranks hovered.
  if (!IsInteractable()) return State::Disabled;
  if (pressed_) return State::Pressed;
  if (hovered_) return State::Highlighted;
  return State::Normal;
}

Vec4 Selectable::tint() const {
  Vec4 c = colors.normalColor;
  switch (state()) {
    case State::Normal:
      break;
    case State::Highlighted:
      c = colors.highlightedColor;
      break;
    case State::Pressed:
      c = colors.pressedColor;
      break;
    case State::Disabled:
      c = colors.disabledColor;
      break;
  }
  return glm::clamp(c * colors.colorMultiplier, Vec4(0.0f), Vec4(1.0f));
}

// Cleared so that a later enable doesn't start out highlighted or pressed.
void Selectable::OnDisable() {
  hovered_ = false;
  pressed_ = false;
}

}  // namespace sb
