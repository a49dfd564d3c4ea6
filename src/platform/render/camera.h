#pragma once
// A camera draws the world seen from its object: +Z forward, +Y up, +X right (left-handed).
// Every enabled camera on an active object draws, lower depth first, each into its viewport
// rect (normalized, origin bottom-left) of the screen.
//
//   fieldOfView (vertical degrees), nearClipPlane, farClipPlane, orthographic, orthographicSize
//   cullingMask                       layers drawn, one bit per layer (-1: all)
//   depth, clearFlags, backgroundColor, rect     draw order, what is cleared first, viewport
//   aspect, pixelRect                 of its viewport on the screen (ScreenSize(), ui/canvas.h)
//   worldToCameraMatrix, projectionMatrix   as OpenGL wants them (eye space looks down -Z)
//   WorldToScreenPoint, WorldToViewportPoint, ScreenToWorldPoint, ScreenPointToRay
//   DrawsLayer(layer)
//   allCameras(), main()              the cameras that draw, in draw order; the first of them
//                                     tagged "MainCamera"
// `dump` prints enabled, fieldOfView and farClipPlane.

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

template <class E>
struct EnumNames;
template <class T>
class TypeBuilder;

enum class CameraClearFlags { Skybox, SolidColor, Depth, Nothing };
template <>
struct EnumNames<CameraClearFlags> {
  static const std::vector<std::pair<std::string_view, CameraClearFlags>>& Values();
};

struct ViewRay {
  Vec3 origin{0.0f};
  Vec3 direction{0.0f, 0.0f, 1.0f};  // unit length
};

class Camera final : public ComponentOf<Camera> {
 public:
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  bool orthographic = false;
  float orthographicSize = 5.0f;  // half the view's height, for orthographic cameras
  int cullingMask = -1;
  float depth = 0.0f;
  CameraClearFlags clearFlags = CameraClearFlags::Skybox;
  Vec4 backgroundColor{0.19f, 0.30f, 0.47f, 1.0f};
  Vec4 rect{0.0f, 0.0f, 1.0f, 1.0f};  // x, y, width, height

  float aspect() const;
  Vec4 pixelRect() const;  // x, y, width, height in screen pixels

  Mat4 worldToCameraMatrix() const;
  Mat4 projectionMatrix() const;

  // Screen points are pixels from the bottom-left with z the distance in front of the camera;
  // viewport points are 0..1 over the camera's rect.
  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  Vec3 ScreenToWorldPoint(const Vec3& screen) const;
  ViewRay ScreenPointToRay(const Vec2& screen) const;

  bool DrawsLayer(int layer) const;

  static std::vector<Camera*> allCameras();
  static Camera* main();

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Camera>& t);
};

}  // namespace sb
