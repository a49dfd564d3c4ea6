#pragma once
// Internal to the UI module: how buttons and sliders register what Selectable gives them.

#include "platform/data/field_codecs.h"
#include "platform/ui/selectable.h"

namespace sb {

template <>
struct RecordFields<ColorBlock> {
  static void Describe(RecordBuilder<ColorBlock>& r) {
    r.Field("normalColor", &ColorBlock::normalColor)
        .Field("highlightedColor", &ColorBlock::highlightedColor)
        .Field("pressedColor", &ColorBlock::pressedColor)
        .Field("disabledColor", &ColorBlock::disabledColor)
        .Field("colorMultiplier", &ColorBlock::colorMultiplier);
  }
};

template <class T>
void DescribeSelectable(TypeBuilder<T>& t) {
  // The members are Selectable's: name the field type so they convert to members of T.
  t.template Field<bool>("interactable", &T::interactable, "takes the player's input")
      .template Field<ColorBlock>("colors", &T::colors, "the target graphic's tint in each state")
      .template Field<Ref<Graphic>>("targetGraphic", &T::targetGraphic, "the graphic tinted");
}

}  // namespace sb
