#pragma once
// Touch controls drawn in a canvas that feed the named input, driven by the UI pointer (a
// finger or the mouse; pointer_handler.h). Put one on an object with a RectTransform and a
// raycast-target graphic (the stick's base, the button's face).
//
//   OnScreenStick    the pointer's offset from the stick's centre, over movementRange canvas
//                    units, sets horizontalAxis and verticalAxis (-1 .. 1, clamped to the
//                    circle); the handle, if any, follows; letting go springs back to 0
//   OnScreenButton   holds buttonName while pressed; onPress and onRelease run their handler
//                    bindings (handler_binding.h) as it goes down and comes up, so a
//                    hold-to-fire control can tell the game both moments
//
// Either lets go when it is disabled or its object deactivated mid-press, and ignores presses
// while a canvas group over it is not interactable.

#include <string>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/data/handler_binding.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_transform.h"

namespace sb {

class OnScreenStick final : public ComponentOf<OnScreenStick>, public PointerHandler {
 public:
  OnScreenStick() = default;
  OnScreenStick(const OnScreenStick& other);  // designer state only; a copy isn't held

  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  float movementRange = 60.0f;
  Ref<RectTransform> handle;

  Vec2 value() const { return value_; }
  bool isHeld() const { return held_; }

  void OnPointerDown(const Vec2& canvasPoint) override;
  void OnPointerDrag(const Vec2& canvasPoint) override;
  void OnPointerUp(const Vec2& canvasPoint) override;
  void OnDisable() override;

 private:
  void Follow(const Vec2& canvasPoint);
  void Write(const Vec2& value);

  Vec2 value_{0.0f};
  Vec2 handleRest_{0.0f};
  bool held_ = false;
};

class OnScreenButton final : public ComponentOf<OnScreenButton>, public PointerHandler {
 public:
  OnScreenButton() = default;
  OnScreenButton(const OnScreenButton& other);

  std::string buttonName = "Fire1";
  HandlerBindings onPress;
  HandlerBindings onRelease;

  bool isHeld() const { return held_; }

  void OnPointerDown(const Vec2& canvasPoint) override;
  void OnPointerDrag(const Vec2&) override {}
  void OnPointerUp(const Vec2& canvasPoint) override;
  void OnDisable() override;

 private:
  bool held_ = false;
};

}  // namespace sb
