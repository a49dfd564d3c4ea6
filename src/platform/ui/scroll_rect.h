#pragma once
// A scroll view: content larger than its viewport, moved inside it. The scroll position is
// where the content stands: 0 shows its left (bottom) edge, 1 its right (top) edge. Setting it
// moves the content's anchoredPosition; content no larger than the viewport doesn't move.
//
//   content, viewport, horizontal, vertical   designer fields (no viewport: its own rect);
//                                     the flags say which axes a drag moves
//   horizontalNormalizedPosition, verticalNormalizedPosition (and setters)   0..1, clamped
//   ScrollBy(delta)                   what a drag by delta (canvas units) does

#include "platform/core/component.h"
#include "platform/ui/rect_transform.h"

namespace sb {

class ScrollRect final : public ComponentOf<ScrollRect> {
 public:
  Ref<RectTransform> content;
  Ref<RectTransform> viewport;
  bool horizontal = true;
  bool vertical = true;

  float horizontalNormalizedPosition() const { return NormalizedPosition(0); }
  void SetHorizontalNormalizedPosition(float position) { SetNormalizedPosition(0, position); }
  float verticalNormalizedPosition() const { return NormalizedPosition(1); }
  void SetVerticalNormalizedPosition(float position) { SetNormalizedPosition(1, position); }

  void ScrollBy(const Vec2& delta);

  Rect viewRect() const;

 private:
  float NormalizedPosition(int axis) const;
  void SetNormalizedPosition(int axis, float position);
};

}  // namespace sb
