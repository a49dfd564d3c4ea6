#include "platform/ui/raycast.h"

#include <algorithm>
#include <functional>
#include <typeinfo>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_handler.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"

namespace sb {
namespace {

struct CanvasEntry {
  Canvas* canvas;
  int tier;                // 1 over the screen, 0 in front of a camera
  std::vector<int> order;  // scene, then sibling indices from the root: hierarchy order
};

// Root canvases that take screen points, bottom first.
std::vector<CanvasEntry> ScreenCanvases() {
  std::vector<CanvasEntry> out;
  for (Canvas* c : Canvas::Enabled()) {
    if (c->renderMode == RenderMode::WorldSpace || !c->isRootCanvas()) continue;
    out.push_back({c, c->drawsOverScreen() ? 1 : 0, CanvasOrder(c->gameObject())});
  }
  std::sort(out.begin(), out.end(), [](const CanvasEntry& a, const CanvasEntry& b) {
    if (a.tier != b.tier) return a.tier < b.tier;
    if (a.canvas->sortingOrder != b.canvas->sortingOrder)
      return a.canvas->sortingOrder < b.canvas->sortingOrder;
    return a.order < b.order;
  });
  return out;
}

// What an object passes to its children: where they lay out, how that is drawn, what clips it
// and whether canvas groups let the pointer through. Drawing scales about pivots, so the map
// from layout to drawn points is p -> offset + scale * p.
struct Frame {
  Rect layout;        // the parent rectangle for children with a RectTransform
  Rect canvas;        // the nearest canvas's rectangle, for children under a plain object
  Vec2 offset{0.0f};  // layout to drawn
  Vec2 scale{1.0f};
  bool blocking = true;
  bool clipped = false;
  Rect clip;
};

struct Parts {
  const RectTransform* rect = nullptr;
  const Canvas* canvas = nullptr;
  bool maskOn = false;
  bool groupBlocks = true;
  bool ignoresParents = false;
};

Parts PartsOf(const GameObject& o) {
  Parts p;
  for (const auto& c : o.components()) {
    const std::type_info& type = typeid(*c);
    if (type == typeid(RectTransform)) {
      if (!p.rect) p.rect = static_cast<const RectTransform*>(c.get());
    } else if (type == typeid(Canvas)) {
      if (!p.canvas) p.canvas = static_cast<const Canvas*>(c.get());
    } else if (type == typeid(CanvasGroup)) {
      const auto* g = static_cast<const CanvasGroup*>(c.get());
      if (!g->enabled()) continue;
      p.groupBlocks = p.groupBlocks && g->blocksRaycasts;
      p.ignoresParents = p.ignoresParents || g->ignoreParentGroups;
    } else if (type == typeid(RectMask2D)) {
      p.maskOn = p.maskOn || c->enabled();
    }
  }
  return p;
}

class Walk {
 public:
  explicit Walk(Vec2 point) : point_(point) {}
  Graphic* found() const { return found_; }

  bool VisitCanvas(const Canvas& canvas) {
    Frame top;
    top.layout = top.canvas = canvas.rect();
    return Visit(canvas.gameObject(), top, true);
  }

 private:
  // Topmost first: children from the last to the first, then the object itself.
  bool Visit(const GameObject& o, const Frame& parent, bool root) {
    const Parts parts = PartsOf(o);
    if (!root && parts.canvas && !parts.canvas->enabled()) return false;  // draws nothing
    Frame frame = parent;
    frame.blocking = parts.groupBlocks && (parent.blocking || parts.ignoresParents);
    Rect drawn;
    if (parts.rect && root) {
      drawn = frame.layout;
    } else if (parts.rect) {
      const Rect r = parts.rect->LayoutIn(parent.layout);
      const Vec2 pivot = r.min + r.size * parts.rect->pivot;
      const Vec2 s(o.transform().localScale());
      const Vec2 a = Draw(parent, pivot + (r.min - pivot) * s);
      const Vec2 b = Draw(parent, pivot + (r.max() - pivot) * s);
      drawn = {glm::min(a, b), glm::abs(b - a)};
      frame.layout = r;
      frame.offset = parent.offset + parent.scale * pivot * (Vec2(1.0f) - s);
      frame.scale = parent.scale * s;
    } else {
      // A plain object: what lies under it lays out in the canvas, drawn as laid out.
      frame.layout = parent.canvas;
      frame.offset = Vec2(0.0f);
      frame.scale = Vec2(1.0f);
    }
    if (parts.canvas && parts.rect) frame.canvas = frame.layout;
    if (parts.rect && parts.maskOn) {
      frame.clip = frame.clipped ? frame.clip.Intersect(drawn) : drawn;
      frame.clipped = true;
      if (!frame.clip.Contains(point_)) return false;  // nothing under it shows here
    }
    const auto& children = o.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
      if ((*it)->activeSelf() && Visit(**it, frame, false)) return true;
    // Masks above that don't hold the point have already ended the walk down here.
    if (!frame.blocking || !parts.rect || !drawn.Contains(point_)) return false;
    for (const auto& c : o.components()) {
      auto* g = dynamic_cast<Graphic*>(c.get());
      if (g && g->enabled() && g->raycastTarget) {
        found_ = g;
        return true;
      }
    }
    return false;
  }

  static Vec2 Draw(const Frame& f, const Vec2& p) { return f.offset + f.scale * p; }

  Vec2 point_;
  Graphic* found_ = nullptr;
};

void FindReceivers(UiHit& hit) {
  bool dragFound = false;
  const GameObject* top = &hit.canvas->gameObject();
  for (GameObject* o = &hit.graphic->gameObject(); o; o = o->parent()) {
    for (const auto& c : o->components()) {
      if (!c->enabled()) continue;
      if (!hit.button && !dragFound && !hit.handler && dynamic_cast<PointerHandler*>(c.get())) {
        hit.handler = c.get();
        return;
      }
      if (auto* b = dynamic_cast<Button*>(c.get())) {
        if (!hit.button) hit.button = b;
      } else if (dragFound) {
        continue;
      } else if (auto* s = dynamic_cast<Slider*>(c.get())) {
        hit.slider = s;
        dragFound = true;
      } else if (auto* r = dynamic_cast<ScrollRect*>(c.get())) {
        hit.scrollRect = r;
        dragFound = true;
      }
    }
    if (o == top) break;
  }
}

UiHit Raycast(const std::function<Vec2(const Canvas&)>& pointIn) {
  UiHit hit;
  const std::vector<CanvasEntry> canvases = ScreenCanvases();
  for (auto it = canvases.rbegin(); it != canvases.rend(); ++it) {
    const Vec2 point = pointIn(*it->canvas);
    Walk walk(point);
    if (!walk.VisitCanvas(*it->canvas)) continue;
    hit.graphic = walk.found();
    hit.canvas = it->canvas;
    hit.point = point;
    FindReceivers(hit);
    return hit;
  }
  return hit;
}

}  // namespace

UiHit UiRaycast(const Vec2& canvasPoint) {
  return Raycast([&](const Canvas&) { return canvasPoint; });
}

UiHit UiRaycastScreen(const Vec2& pixel) {
  return Raycast([&](const Canvas& c) { return c.ScreenToCanvas(pixel); });
}

}  // namespace sb
