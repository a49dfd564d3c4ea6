/*
 * Two process-wide flags decide whether on-screen controls show, and each component applies that
 * answer to its CanvasGroup's alpha and raycast blocking when enabled and at every Update.
 */
#include "platform/input/touch_controls.h"

#include "platform/core/game_object.h"
#include "platform/data/registry.h"
#include "platform/ui/canvas_group.h"

namespace sb {
namespace {

// Main thread only, like the window whose touches it counts.
bool alwaysShown = false;
bool touched = false;

}  // namespace

SB_REGISTER(TouchControls) {}

bool TouchControls::Shown() {
  return alwaysShown || touched;
}

void TouchControls::SetAlwaysShown(bool on) {
  alwaysShown = on;
}

void TouchControls::NoteTouch() {
  // Only Reset clears this flag, so one touch keeps the controls shown.
  touched = true;
}

void TouchControls::Reset() {
  alwaysShown = false;
  touched = false;
}

void TouchControls::Apply() {
  CanvasGroup* group = gameObject().GetComponent<CanvasGroup>();
  if (!group) return;
  const bool shown = Shown();
  group->SetAlpha(shown ? 1.0f : 0.0f);
  group->blocksRaycasts = shown;
}

}  // namespace sb
