#pragma once
// The root of a user interface: how it is shown (over the screen, in front of a camera, or in
// the world), its draw order among canvases, and its scaling to the screen. Canvas coordinates
// have their origin bottom-left in units of the reference resolution; a screen of another size
// scales the canvas, matching its width, its height or a blend (matchWidthOrHeight 0 .. 1).
//
//   RenderMode                        ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace
//   ScreenSize, SetScreenSize         the screen in pixels (process-wide, like the window;
//                                     the windowed runner sets it, headless keeps 1280 x 720)
//   scaleFactor, size, rect           screen pixels per canvas unit; the canvas's extent
//   ScreenToCanvas, CanvasToScreen    between screen pixels (origin bottom-left) and the canvas
//   isRootCanvas, rootCanvas          nested canvases draw and lay out inside their root
//   drawsOverScreen                   overlays, and camera canvases that have no camera
//   Enabled()                         the canvases that draw, for hit tests and the renderer
//
// A world-space canvas is placed by its Transform and sized by its own RectTransform; turning
// a screen point into it needs the camera, so pointer hit tests leave it out.

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace sb {

template <class E>
struct EnumNames;

enum class RenderMode { ScreenSpaceOverlay, ScreenSpaceCamera, WorldSpace };
template <>
struct EnumNames<RenderMode> {
  static const std::vector<std::pair<std::string_view, RenderMode>>& Values();
};

inline constexpr Vec2 kReferenceResolution{1280.0f, 720.0f};

Vec2 ScreenSize();
void SetScreenSize(const Vec2& pixels);  // each side at least 1

class Canvas final : public ComponentOf<Canvas> {
 public:
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  float planeDistance = 100.0f;  // from the camera, for ScreenSpaceCamera
  Ref<GameObject> worldCamera;   // the camera's object, for ScreenSpaceCamera
  int sortingOrder = 0;          // higher draws on top
  Vec2 referenceResolution = kReferenceResolution;
  float matchWidthOrHeight = 0.5f;

  float scaleFactor() const;
  Vec2 size() const;
  Rect rect() const;

  Vec2 ScreenToCanvas(const Vec2& pixel) const;
  Vec2 CanvasToScreen(const Vec2& point) const;

  bool isRootCanvas() const;
  // Enabled canvases on active objects of live scenes, in no particular order.
  static std::vector<Canvas*> Enabled();
  Canvas& rootCanvas();
  const Canvas& rootCanvas() const;
  bool drawsOverScreen() const;

  void OnEnable() override;
  void OnDisable() override;
};

// Where an object stands in drawing and hit-test order: its scene (active, persistent, other),
// then its sibling indices from the root. Earlier sorts first.
std::vector<int> CanvasOrder(const GameObject& object);

}  // namespace sb
