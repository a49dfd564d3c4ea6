/*
 * Builds interface tweens by handing To a component, a way to read the value, a way to write it,
 * the end value and the duration. Where the component has a setter method the tween writes through
 * it; otherwise a small lambda writes the field directly.
 */
#include "platform/ui/ui_tweens.h"

#include "platform/tween/tween_engine.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"

namespace sb::tween {

Tween Fade(CanvasGroup& group, float alpha, float seconds) {
  return To(group, &CanvasGroup::alpha, &CanvasGroup::SetAlpha, alpha, seconds);
}

// Only the alpha channel is read and written, so the red, green and blue set elsewhere stay as
// they are while it runs. Color writes all four channels, so running both on one graphic makes
// them compete for alpha.
Tween Fade(Graphic& graphic, float alpha, float seconds) {
  return To(
      graphic, [](Graphic& g) { return g.color.a; }, [](Graphic& g, float a) { g.color.a = a; },
      alpha, seconds);
}

Tween Color(Graphic& graphic, const Vec4& color, float seconds) {
  return To(
      graphic, [](Graphic& g) { return g.color; }, [](Graphic& g, const Vec4& c) { g.color = c; },
      color, seconds);
}

Tween AnchorPos(RectTransform& rect, const Vec2& end, float seconds, bool snapping) {
  return To(
             rect, [](RectTransform& r) { return r.anchoredPosition; },
             [](RectTransform& r, const Vec2& p) { r.anchoredPosition = p; }, end, seconds)
      .SetSnapping(snapping);
}

Tween AnchorPos3D(RectTransform& rect, const Vec3& end, float seconds, bool snapping) {
  return To(rect, &RectTransform::anchoredPosition3D, &RectTransform::SetAnchoredPosition3D, end,
            seconds)
      .SetSnapping(snapping);
}

Tween HorizontalNormalizedPos(ScrollRect& scroll, float end, float seconds, bool snapping) {
  return To(scroll, &ScrollRect::horizontalNormalizedPosition,
            &ScrollRect::SetHorizontalNormalizedPosition, end, seconds)
      .SetSnapping(snapping);
}

Tween VerticalNormalizedPos(ScrollRect& scroll, float end, float seconds, bool snapping) {
  return To(scroll, &ScrollRect::verticalNormalizedPosition,
            &ScrollRect::SetVerticalNormalizedPosition, end, seconds)
      .SetSnapping(snapping);
}

// Each step goes through SetFillAmount, so whatever rule the setter applies holds during the tween
// too.
Tween FillAmount(Image& image, float end, float seconds) {
  return To(image, &Image::fillAmount, &Image::SetFillAmount, end, seconds);
}

}  // namespace sb::tween
