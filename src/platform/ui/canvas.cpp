/*
 * Keeps two pieces of process-wide state, the screen size and the list of enabled canvases, and
 * derives scale, extent and draw order from them and the object hierarchy. Canvases enter and
 * leave the list through OnEnable and OnDisable, and Enabled drops refs that no longer resolve.
 * Conversions between pixels and canvas units go through scaleFactor, which asks the root canvas,
 * so nested canvases share one scale. These results are not cached, so a changed screen size,
 * setting or parent shows in the next call.
 */
#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/data/field_codecs.h"

namespace sb {

const std::vector<std::pair<std::string_view, RenderMode>>& EnumNames<RenderMode>::Values() {
  static const std::vector<std::pair<std::string_view, RenderMode>> values = {
      {"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
      {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
      {"WorldSpace", RenderMode::WorldSpace},
  };
  return values;
}

SB_REGISTER(Canvas) {
  t.Field("renderMode", &Canvas::renderMode, "ScreenSpaceOverlay, ScreenSpaceCamera or WorldSpace")
      .Field("planeDistance", &Canvas::planeDistance, "from the camera, for ScreenSpaceCamera")
      .Field("worldCamera", &Canvas::worldCamera, "the camera's object, for ScreenSpaceCamera")
      .Field("sortingOrder", &Canvas::sortingOrder, "higher draws on top")
      .Field("referenceResolution", &Canvas::referenceResolution,
             "the size the layout is made for, scaled to the window")
      .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight,
             "0: scale by width, 1: by height, between: a mix");
}

namespace {
Vec2 screenSize = kReferenceResolution;
// Main thread only, like the rest of the scene; refs to canvases that are gone drop out.
std::vector<Ref<Canvas>>& enabledCanvases() {
  // Allocated once and never freed, so a canvas disabled while the process shuts down still finds
  // the list.
  static auto* list = new std::vector<Ref<Canvas>>();
  return *list;
}
}  // namespace

void Canvas::OnEnable() {
  enabledCanvases().emplace_back(this);
}

void Canvas::OnDisable() {
  auto& list = enabledCanvases();
  list.erase(std::remove(list.begin(), list.end(), Ref<Canvas>(this)), list.end());
}

std::vector<Canvas*> Canvas::Enabled() {
  auto& list = enabledCanvases();
  std::vector<Canvas*> out;
  std::size_t kept = 0;
  for (const Ref<Canvas>& ref : list)
    if (Canvas* c = ref.Get()) {
      // Live refs slide down over dead ones as the loop reads on; kept never passes the read
      // position, so no unread entry is overwritten.
      list[kept++] = ref;
      out.push_back(c);
    }
  list.resize(kept);
  return out;
}

Vec2 ScreenSize() {
  return screenSize;
}

void SetScreenSize(const Vec2& pixels) {
  // The floor of 1 keeps the logarithms in scaleFactor finite and the scale above zero, which rect
  // and ScreenToCanvas divide by.
  screenSize = glm::max(pixels, Vec2(1.0f));
}

float Canvas::scaleFactor() const {
  const Canvas& root = rootCanvas();
  if (root.renderMode == RenderMode::WorldSpace) return 1.0f;
  const Vec2 reference = glm::max(root.referenceResolution, Vec2(1.0f));
  const float match = std::clamp(root.matchWidthOrHeight, 0.0f, 1.0f);
  // Blended in log space, so that a screen twice as wide and half as high keeps scale 1 at 0.5.
  const float logWidth = std::log2(screenSize.x / reference.x);
  // A 2560 x 720 screen with a 1280 x 720 reference gives logs 1 and 0; a match of 0.5 blends them
  // to 0.5, a scale of about 1.41, and rect() is then about 1810 x 509 units.
  const float logHeight = std::log2(screenSize.y / reference.y);
  return std::exp2(logWidth + (logHeight - logWidth) * match);
}

Vec2 Canvas::size() const {
  return rect().size;
}

Rect Canvas::rect() const {
  if (!isRootCanvas()) {
    if (const auto* rt = gameObject().GetComponent<RectTransform>()) return rt->canvasRect();
    // isRootCanvas was false, so an ancestor holds a canvas and parent() is not null here.
    return gameObject().parent()->GetComponentInParent<Canvas>()->rect();  // the one above
  }
  if (renderMode == RenderMode::WorldSpace) {
    const auto* rt = gameObject().GetComponent<RectTransform>();
    return {Vec2(0.0f), rt ? rt->sizeDelta : referenceResolution};
  }
  return {Vec2(0.0f), screenSize / scaleFactor()};
}

Vec2 Canvas::ScreenToCanvas(const Vec2& pixel) const {
  return pixel / scaleFactor();
}

Vec2 Canvas::CanvasToScreen(const Vec2& point) const {
  return point * scaleFactor();
}

bool Canvas::isRootCanvas() const {
  for (const GameObject* o = gameObject().parent(); o; o = o->parent())
    if (o->GetComponent<Canvas>()) return false;
  return true;
}

Canvas& Canvas::rootCanvas() {
  return const_cast<Canvas&>(static_cast<const Canvas*>(this)->rootCanvas());
}

const Canvas& Canvas::rootCanvas() const {
  const Canvas* root = this;
  for (const GameObject* o = gameObject().parent(); o; o = o->parent())
    if (const Canvas* c = o->GetComponent<Canvas>()) root = c;
  return *root;
}

// The root's mode decides, whatever a nested canvas has in its own renderMode.
bool Canvas::drawsOverScreen() const {
  const Canvas& root = rootCanvas();
  return root.renderMode == RenderMode::ScreenSpaceOverlay ||
         (root.renderMode == RenderMode::ScreenSpaceCamera && !root.worldCamera.Alive());
}

// Indices are gathered from the object upwards with the scene rank last, then reversed, so that
// vectors compare from the scene down. The third child of the second root object in the active
// scene gives {0, 1, 2}; its parent's {0, 1} is a prefix and sorts before it. Without a current
// engine the rank stays 2.
std::vector<int> CanvasOrder(const GameObject& object) {
  std::vector<int> order;
  for (const GameObject* o = &object; o; o = o->parent())
    order.push_back(o->transform().GetSiblingIndex());
  int rank = 2;
  if (Engine* engine = Engine::CurrentOrNull()) {
    if (object.scene() == &engine->scenes().GetActiveScene())
      rank = 0;
    else if (object.scene() == &engine->scenes().persistentScene())
      rank = 1;
  }
  order.push_back(rank);
  std::reverse(order.begin(), order.end());
  return order;
}

}  // namespace sb
