/*
 * Turns anchors, pivots and offsets into rectangles in canvas coordinates. A layout query climbs
 * the parents to a root canvas, or to an object whose parent has no RectTransform, and lays out
 * back down from there. Nothing is cached, so a changed field shows in the next call and each call
 * pays for the climb. Drawn rectangles take a second climb, which applies the local scales to the
 * laid-out corners.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/ui/canvas.h"

namespace sb {

SB_REGISTER(RectTransform) {
  RectTransform::Describe(t);
}

void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
  t.Field("anchorMin", &RectTransform::anchorMin, "lower left anchor, 0 to 1 of the parent")
      .Field("anchorMax", &RectTransform::anchorMax, "upper right anchor, 0 to 1 of the parent")
      .Field("pivot", &RectTransform::pivot, "the point it sits and turns on, 0 to 1 of itself")
      .Field("anchoredPosition", &RectTransform::anchoredPosition,
             "canvas units from the anchors to the pivot")
      .Field("sizeDelta", &RectTransform::sizeDelta,
             "canvas units; its size beyond the anchors' span");
}

// Rectangles that don't meet get size zero on that axis rather than a negative one, so Contains is
// false: spans 0 to 10 and 20 to 30 give lo 20, hi 10, size 0.
Rect Rect::Intersect(const Rect& other) const {
  const Vec2 lo = glm::max(min, other.min);
  const Vec2 hi = glm::min(max(), other.max());
  return {lo, glm::max(hi - lo, Vec2(0.0f))};
}

namespace {

// A root canvas on the object: it, not the layout, decides the object's rectangle.
const Canvas* RootCanvasOn(const GameObject& object) {
  // Asked at every level of every layout: most objects hold no canvas, and finding that out
  // makes no list.
  if (!object.GetComponent<Canvas>()) return nullptr;
  for (const Canvas* c : object.GetComponents<Canvas>())
    if (c->isRootCanvas()) return c;
  return nullptr;
}

// The rectangle of the nearest canvas above object (not on it: a nested canvas lays out in
// the one above it).
Rect CanvasRectAbove(const GameObject& object) {
  const GameObject* parent = object.parent();
  const Canvas* canvas = parent ? parent->GetComponentInParent<Canvas>() : nullptr;
  return canvas ? canvas->rect() : Rect{Vec2(0.0f), kReferenceResolution};
}

}  // namespace

RectTransform* RectTransform::parentRectTransform() const {
  const GameObject* parent = gameObject().parent();
  if (!parent || RootCanvasOn(*parent)) return nullptr;
  return parent->GetComponent<RectTransform>();
}

Rect RectTransform::parentRect() const {
  if (const RectTransform* p = parentRectTransform()) return p->canvasRect();
  return CanvasRectAbove(gameObject());
}

Rect RectTransform::canvasRect() const {
  if (const Canvas* canvas = RootCanvasOn(gameObject())) return canvas->rect();
  return LayoutIn(parentRect());
}

// The anchors mark a span of the parent, sizeDelta grows it and the pivot decides to which side.
// In a 1280 x 720 parent at the origin, anchors 0 and 1, pivot 0.5, no offset and sizeDelta -20
// give 1260 x 700 with min (10, 10).
Rect RectTransform::LayoutIn(const Rect& parent) const {
  const Vec2 lo = parent.min + parent.size * anchorMin;
  const Vec2 hi = parent.min + parent.size * anchorMax;
  const Vec2 size = hi - lo + sizeDelta;
  const Vec2 pivotPoint = lo + (hi - lo) * pivot + anchoredPosition;
  return {pivotPoint - size * pivot, size};
}

Vec2 RectTransform::pivotPosition() const {
  const Rect r = canvasRect();
  return r.min + r.size * pivot;
}

// Layout moves the pivot one for one with anchoredPosition, so adding the gap is enough whatever
// the anchors and size.
void RectTransform::SetPivotPosition(const Vec2& canvasPoint) {
  anchoredPosition += canvasPoint - pivotPosition();
}

Vec3 RectTransform::anchoredPosition3D() const {
  return {anchoredPosition, transform().localPosition().z};
}

void RectTransform::SetAnchoredPosition3D(const Vec3& position) {
  anchoredPosition = Vec2(position);
  const Vec3 local = transform().localPosition();
  transform().SetLocalPosition({local.x, local.y, position.z});
}

// Scales p about the parent's pivot, then passes the result to the next parent up, so inner scales
// apply first. With that pivot at (640, 360) and scale 2, (690, 360) goes to (740, 360).
Vec2 RectTransform::DrawParentPoint(const Vec2& p) const {
  const RectTransform* parent = parentRectTransform();
  if (!parent) return p;
  const Vec2 pivotPoint = parent->pivotPosition();
  const Vec2 scale(parent->transform().localScale());
  return parent->DrawParentPoint(pivotPoint + (p - pivotPoint) * scale);
}

Rect RectTransform::drawnRect() const {
  const Rect r = canvasRect();
  if (RootCanvasOn(gameObject())) return r;
  const Vec2 pivotPoint = r.min + r.size * pivot;
  const Vec2 scale(transform().localScale());
  const Vec2 a = DrawParentPoint(pivotPoint + (r.min - pivotPoint) * scale);
  const Vec2 b = DrawParentPoint(pivotPoint + (r.max() - pivotPoint) * scale);
  // A negative scale swaps the corners; taking the lesser as min keeps the size from going
  // negative.
  const Vec2 lo = glm::min(a, b);
  return {lo, glm::abs(b - a)};
}

Canvas* RectTransform::canvas() const {
  return gameObject().GetComponentInParent<Canvas>();
}

}  // namespace sb
