#pragma once
// Something drawn in a canvas (an image or a text): its colour and whether the pointer can hit
// it. The component's enabled flag shows or hides it; the object's rectangle places it.
//
//   color, raycastTarget              designer fields
//   rectTransform()                   the object's RectTransform, or null
//   DrawColor()                       colour with the alpha of the canvas groups over it

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

class RectTransform;

class Graphic : public Component {
 public:
  Vec4 color{1.0f, 1.0f, 1.0f, 1.0f};
  bool raycastTarget = true;

  RectTransform* rectTransform() const;
  Vec4 DrawColor() const;

 protected:
  Graphic() = default;
  Graphic(const Graphic&) = default;
};

}  // namespace sb
