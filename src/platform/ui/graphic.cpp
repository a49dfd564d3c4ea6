/*
 * Finds the rectangle of a drawn element and fades its own alpha by the canvas groups over it.
 */
#include "platform/ui/graphic.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_transform.h"

namespace sb {

RectTransform* Graphic::rectTransform() const {
  return gameObject().GetComponent<RectTransform>();
}

Vec4 Graphic::DrawColor() const {
  return {Vec3(color), color.a * GroupAlpha(gameObject())};
}

}  // namespace sb
