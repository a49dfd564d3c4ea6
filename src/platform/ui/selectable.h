#pragma once
// What buttons and sliders share: interactable, the tint of their target graphic in each state,
// and the pointer state that chooses the tint.
//
//   ColorBlock                        the tints: normal, highlighted, pressed, disabled
//   interactable, colors, targetGraphic   designer fields
//   IsInteractable(), BlockReason()   whether the pointer can use it now, and if not, why
//   state(), tint()                   the state shown and its tint (the renderer multiplies
//                                     the target graphic's colour by it)
//   SetHovered, SetPressed            pointer state, from UiPointer

#include <string>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/ui/graphic.h"

namespace sb {

struct ColorBlock {
  Vec4 normalColor{1.0f, 1.0f, 1.0f, 1.0f};
  Vec4 highlightedColor{0.96f, 0.96f, 0.96f, 1.0f};
  Vec4 pressedColor{0.78f, 0.78f, 0.78f, 1.0f};
  Vec4 disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float colorMultiplier = 1.0f;
};

class Selectable : public Component {
 public:
  enum class State { Normal, Highlighted, Pressed, Disabled };

  bool interactable = true;
  ColorBlock colors;
  Ref<Graphic> targetGraphic;

  // Active in the hierarchy, enabled, interactable, and no canvas group over it says otherwise.
  bool IsInteractable() const;
  // Empty when interactable; else why not ("inactive", "disabled", "not interactable",
  // "in a non-interactable canvas group").
  std::string BlockReason() const;

  State state() const;
  Vec4 tint() const;
  void SetHovered(bool hovered) { hovered_ = hovered; }
  void SetPressed(bool pressed) { pressed_ = pressed; }

 protected:
  Selectable() = default;
  // The pointer state belongs to the original only.
  Selectable(const Selectable& other)
      : Component(other),
        interactable(other.interactable),
        colors(other.colors),
        targetGraphic(other.targetGraphic) {}

  void OnDisable() override;

 private:
  bool hovered_ = false;
  bool pressed_ = false;
};

}  // namespace sb
