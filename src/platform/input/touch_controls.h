#pragma once
// On-screen controls where they belong: on a phone always; on a desktop hidden until the first
// touch (or until the player's setting asks for them), so a mouse and keyboard player sees the
// scene, not a quarter of the screen of buttons. Hidden controls still work through their keys
// and gamepad buttons: a hidden button can still be pressed by code; it is only not drawn and
// lets the pointer through.
//
// Put a TouchControls next to a CanvasGroup on the object that holds the controls; each frame
// it sets the group's alpha (1 or 0) and whether it blocks raycasts.
//
//   TouchControls::Shown()              whether on-screen controls show now
//   SetAlwaysShown(on)                  a phone (--platform android), or the player's setting
//   NoteTouch()                         a finger touched the screen: they show from now on
//   Reset()                             as at start (tests)

#include "platform/core/component.h"

namespace sb {

class TouchControls final : public ComponentOf<TouchControls> {
 public:
  static bool Shown();
  static void SetAlwaysShown(bool on);
  static void NoteTouch();
  static void Reset();

  void OnEnable() override { Apply(); }
  void Update() override { Apply(); }

 private:
  void Apply();
};

}  // namespace sb
