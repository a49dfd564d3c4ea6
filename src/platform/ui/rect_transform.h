#pragma once
// The layout rectangle of a user-interface object, in canvas coordinates (origin bottom-left,
// units of the canvas's reference size, 1280 x 720 by default). It lays out in its parent
// object's RectTransform; one under a plain object or the canvas root lays out in the canvas's
// rectangle. The object's Transform stays its 3D pose; only its local scale (x, y) and its z
// position take part here.
//
//   Rect                              min corner and size; Contains, max, center
//   anchorMin/Max, pivot, anchoredPosition, sizeDelta    the designer fields
//   canvasRect(), parentRect()        the laid-out rectangle, and the one it lays out in
//   LayoutIn(parent)                  the anchor maths alone
//   drawnRect()                       as drawn and hit-tested: scaled about the pivots by the
//                                     local scales of it and its parents (rotation ignored)
//   anchoredPosition3D                anchoredPosition with the transform's local z
//   pivotPosition, SetPivotPosition   the pivot's canvas point; moving it there
//   canvas()                          the canvas it belongs to, or null

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

class Canvas;
template <class T>
class TypeBuilder;

struct Rect {
  Vec2 min{0.0f};
  Vec2 size{0.0f};

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  float width() const { return size.x; }
  float height() const { return size.y; }
  // Edges included; a rectangle with no area contains nothing.
  bool Contains(const Vec2& p) const {
    return size.x > 0.0f && size.y > 0.0f && p.x >= min.x && p.y >= min.y &&
           p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
  Rect Intersect(const Rect& other) const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

class RectTransform final : public ComponentOf<RectTransform> {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0.0f, 0.0f};
  Vec2 sizeDelta{100.0f, 100.0f};

  Rect canvasRect() const;
  Rect parentRect() const;
  Rect drawnRect() const;
  Rect LayoutIn(const Rect& parent) const;  // the rectangle within a given parent rectangle

  Vec3 anchoredPosition3D() const;
  void SetAnchoredPosition3D(const Vec3& position);

  Vec2 pivotPosition() const;
  void SetPivotPosition(const Vec2& canvasPoint);

  Canvas* canvas() const;  // the nearest, on this object or above
  // The parent object's RectTransform when it lays this one out (not a root canvas's), or null.
  RectTransform* parentRectTransform() const;

  static void Describe(TypeBuilder<RectTransform>& t);

 private:
  // Maps a point of this rectangle's parent space to where it is drawn.
  Vec2 DrawParentPoint(const Vec2& p) const;
};

}  // namespace sb
