#pragma once
// Tween shortcuts for the interface, on the current engine's TweenEngine (an inactive handle
// and a logged error when none is installed). Each tween's target is the component it moves:
// destroying the component (or its object) drops the tween, and Kill(component) stops it.
//
//   Fade(CanvasGroup&, alpha, secs)       a group's alpha
//   Fade(Graphic&, alpha, secs)           a graphic's colour alpha
//   Color(Graphic&, colour, secs)         a graphic's colour
//   AnchorPos(RectTransform&, to, secs)   anchoredPosition; AnchorPos3D with the local z
//   HorizontalNormalizedPos, VerticalNormalizedPos (ScrollRect&, to, secs)   scroll position
//   FillAmount(Image&, to, secs)          an image's fill

#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace sb {

class CanvasGroup;
class Graphic;
class Image;
class RectTransform;
class ScrollRect;

namespace tween {

Tween Fade(CanvasGroup& group, float alpha, float seconds);
Tween Fade(Graphic& graphic, float alpha, float seconds);
Tween Color(Graphic& graphic, const Vec4& color, float seconds);
Tween AnchorPos(RectTransform& rect, const Vec2& end, float seconds, bool snapping = false);
Tween AnchorPos3D(RectTransform& rect, const Vec3& end, float seconds, bool snapping = false);
Tween HorizontalNormalizedPos(ScrollRect& scroll, float end, float seconds, bool snapping = false);
Tween VerticalNormalizedPos(ScrollRect& scroll, float end, float seconds, bool snapping = false);
Tween FillAmount(Image& image, float end, float seconds);

}  // namespace tween
}  // namespace sb
