#pragma once
// An engine with a screen of 1280 x 720 and helpers that build canvases and widgets in code.

#include <string>
#include <vector>

#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "testing/engine_fixture.h"

namespace sb::testing {

class UiTest : public EngineTest {
 protected:
  UiTest() { SetScreenSize(kReferenceResolution); }
  ~UiTest() override { SetScreenSize(kReferenceResolution); }

  Canvas& MakeCanvas(const std::string& name, int sortingOrder = 0) {
    GameObject& o = Create(name);
    o.AddComponent<RectTransform>();
    Canvas& c = o.AddComponent<Canvas>();
    c.sortingOrder = sortingOrder;
    return c;
  }
  // An object placed by its lower-left corner and size in its parent's rectangle.
  RectTransform& Place(GameObject& o, Vec2 min, Vec2 size) {
    auto* rt = o.GetComponent<RectTransform>();
    if (!rt) rt = &o.AddComponent<RectTransform>();
    rt->anchorMin = rt->anchorMax = Vec2(0.0f);
    rt->pivot = Vec2(0.0f);
    rt->anchoredPosition = min;
    rt->sizeDelta = size;
    return *rt;
  }
  GameObject& Widget(const std::string& name, GameObject& parent, Vec2 min, Vec2 size) {
    GameObject& o = Create(name, &parent);
    Place(o, min, size);
    return o;
  }
  // A widget with an image, the usual raycast target.
  GameObject& Panel(const std::string& name, GameObject& parent, Vec2 min, Vec2 size) {
    GameObject& o = Widget(name, parent, min, size);
    o.AddComponent<Image>();
    return o;
  }
};

}  // namespace sb::testing

namespace sb::testing {

// A handler target for bindings; registered once for the test program, in widgets_test.cpp.
class Recorder final : public ComponentOf<Recorder> {
 public:
  void Count() { calls.push_back("Count"); }
  void Add(int n) { calls.push_back("Add " + std::to_string(n)); }
  void Set(float v) {
    calls.push_back("Set");
    values.push_back(v);
  }
  std::vector<std::string> calls;
  std::vector<float> values;
};

}  // namespace sb::testing
