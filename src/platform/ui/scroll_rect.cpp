/*
 * Converts between where the content's rectangle lies and a scroll position from 0 to 1 on each
 * axis. The position is not stored: it is worked out from the two rectangles, and setting it
 * shifts the content's anchoredPosition. A drag reads it, changes it and writes it back. Both
 * rectangles are laid-out ones, so local scales don't count.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"

namespace sb {
namespace {
std::string DumpScrollRect(const ScrollRect& s) {
  return std::string("enabled=") + (s.enabled() ? "1" : "0") +
         " horizontalNormalizedPosition=" + FormatNumber(s.horizontalNormalizedPosition());
}
}  // namespace

SB_REGISTER(ScrollRect) {
  t.Field("content", &ScrollRect::content, "what scrolls")
      .Field("viewport", &ScrollRect::viewport,
             "the window it is seen through; its own rect when none")
      .Field("horizontal", &ScrollRect::horizontal, "scrolls sideways")
      .Field("vertical", &ScrollRect::vertical, "scrolls up and down")
      .DumpState(&DumpScrollRect);
}

Rect ScrollRect::viewRect() const {
  if (const RectTransform* v = viewport.Get()) return v->canvasRect();
  const auto* own = gameObject().GetComponent<RectTransform>();
  return own ? own->canvasRect() : Rect{};
}

// Content 300 wide in a view 100 wide has a range of 200; with its left edge 50 to the left of the
// view's, it stands at 50 / 200 = 0.25.
float ScrollRect::NormalizedPosition(int axis) const {
  const RectTransform* c = content.Get();
  if (!c) return 0.0f;
  const Rect contentRect = c->canvasRect();
  const Rect view = viewRect();
  const float range = contentRect.size[axis] - view.size[axis];
  // Nothing to divide by here, so the answer is 1 or 0 by whether the content starts before the
  // view.
  if (range <= 0.0f) return view.min[axis] > contentRect.min[axis] ? 1.0f : 0.0f;
  return std::clamp((view.min[axis] - contentRect.min[axis]) / range, 0.0f, 1.0f);
}

void ScrollRect::SetNormalizedPosition(int axis, float position) {
  RectTransform* c = content.Get();
  // std::clamp lets NaN through, and it would then stick in anchoredPosition.
  if (!c || std::isnan(position)) return;
  const Rect contentRect = c->canvasRect();
  const Rect view = viewRect();
  const float range = contentRect.size[axis] - view.size[axis];
  if (range <= 0.0f) return;  // it all shows; nothing to scroll
  const float target = view.min[axis] - std::clamp(position, 0.0f, 1.0f) * range;
  c->anchoredPosition[axis] += target - contentRect.min[axis];
}

void ScrollRect::ScrollBy(const Vec2& delta) {
  const RectTransform* c = content.Get();
  if (!c) return;
  const Rect contentRect = c->canvasRect();
  const Rect view = viewRect();
  for (int axis = 0; axis < 2; ++axis) {
    // The flags are tested only here; the setters move an axis even with its flag off.
    if (!(axis == 0 ? horizontal : vertical)) continue;
    const float range = contentRect.size[axis] - view.size[axis];
    if (range <= 0.0f) continue;
    // Moving the content right shows more of its left: the position goes down.
    SetNormalizedPosition(axis, NormalizedPosition(axis) - delta[axis] / range);
  }
}

}  // namespace sb
