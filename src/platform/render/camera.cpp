/*
 * Turns a camera's transform and its designer-set fields into view and projection matrices, and
 * converts points between world, viewport and screen. The path runs from pixelRect() through
 * aspect() to the projection, and the screen conversions use the same rectangle, so they agree
 * with what is drawn there. OnEnable() and OnDisable() keep a shared list of cameras, which
 * allCameras() sorts by depth and main() searches by tag.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/render/enabled_list.h"
#include "platform/ui/canvas.h"

namespace sb {

const std::vector<std::pair<std::string_view, CameraClearFlags>>&
EnumNames<CameraClearFlags>::Values() {
  static const std::vector<std::pair<std::string_view, CameraClearFlags>> values = {
      {"Skybox", CameraClearFlags::Skybox},
      {"SolidColor", CameraClearFlags::SolidColor},
      {"Depth", CameraClearFlags::Depth},
      {"Nothing", CameraClearFlags::Nothing}};
  return values;
}

namespace {

// Allocated once and never deleted, so a camera disabled while the program's statics are being
// destroyed still finds its list.
EnabledList<Camera>& EnabledCameras() {
  static auto* list = new EnabledList<Camera>();
  return *list;
}

std::string DumpCamera(const Camera& c) {
  return std::string("enabled=") + (c.enabled() ? "1" : "0") +
         " fieldOfView=" + FormatNumber(c.fieldOfView) +
         " farClipPlane=" + FormatNumber(c.farClipPlane);
}

// Designer values used as given where they make sense, else the nearest that does.
float Near(const Camera& c) {
  // A near distance of 0 would give every point the same perspective depth.
  return std::max(c.nearClipPlane, 0.001f);
}
float Far(const Camera& c) {
  // Measured from the corrected near distance: near 5 with far 2 gives 5.001, not an inverted
  // range.
  return std::max(c.farClipPlane, Near(c) + 0.001f);
}
float Fov(const Camera& c) {
  return std::clamp(c.fieldOfView, 0.01f, 179.0f);
}

}  // namespace

SB_REGISTER(Camera) {
  Camera::Describe(t);
}

void Camera::Describe(TypeBuilder<Camera>& t) {
  t.Field("fieldOfView", &Camera::fieldOfView, "vertical view angle in degrees")
      .Field("nearClipPlane", &Camera::nearClipPlane, "nearest distance drawn, in metres")
      .Field("farClipPlane", &Camera::farClipPlane, "farthest distance drawn, in metres")
      .Field("orthographic", &Camera::orthographic, "no perspective: parallel lines stay parallel")
      .Field("orthographicSize", &Camera::orthographicSize,
             "half the view's height, for orthographic cameras")
      .Field("cullingMask", &Camera::cullingMask, "layer mask of what it draws")
      .Field("depth", &Camera::depth, "cameras draw in increasing depth; higher on top")
      .Field("clearFlags", &Camera::clearFlags, "what fills the view before drawing")
      .Field("backgroundColor", &Camera::backgroundColor, "the colour the view is cleared to")
      .Field("rect", &Camera::rect, "x, y, width, height")
      .DumpState(&DumpCamera);
}

// Clamps both edges and not the width, so a rect hanging off the screen loses only the part
// outside: x -0.25 with width 0.5 covers 0 to 0.25, which is 200 pixels of an 800-pixel screen.
Vec4 Camera::pixelRect() const {
  const Vec2 screen = ScreenSize();
  const float x0 = std::clamp(rect.x, 0.0f, 1.0f), y0 = std::clamp(rect.y, 0.0f, 1.0f);
  const float x1 = std::clamp(rect.x + rect.z, 0.0f, 1.0f);
  const float y1 = std::clamp(rect.y + rect.w, 0.0f, 1.0f);
  return {x0 * screen.x, y0 * screen.y, (x1 - x0) * screen.x, (y1 - y0) * screen.y};
}

float Camera::aspect() const {
  const Vec4 p = pixelRect();
  // A view without area counts as square, which keeps a zero out of the projection's divisions.
  return p.w > 0.0f && p.z > 0.0f ? p.z / p.w : 1.0f;
}

Mat4 Camera::worldToCameraMatrix() const {
  const Transform& t = transform();
  // Position and rotation only: the object's scale doesn't stretch the view.
  const Mat4 pose = glm::translate(Mat4(1.0f), t.position()) * glm::mat4_cast(t.rotation());
  // Our eye space looks along +Z; OpenGL's along -Z.
  return glm::scale(Mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  if (orthographic) {
    // Size 5 with aspect 2 spans -10 to 10 across and -5 to 5 up; the floor keeps the box from
    // collapsing at size 0.
    const float h = std::max(orthographicSize, 0.0001f), w = h * aspect();
    return glm::ortho(-w, w, -h, h, Near(*this), Far(*this));
  }
  return glm::perspective(glm::radians(Fov(*this)), aspect(), Near(*this), Far(*this));
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const glm::vec4 clip = projectionMatrix() * worldToCameraMatrix() * glm::vec4(world, 1.0f);
  // In perspective w is the distance ahead, so it nears 0 in the camera's own plane. Behind the
  // camera it is negative and mirrors x and y; the negative z returned tells such points apart.
  const float w = std::abs(clip.w) > 1e-12f ? clip.w : 1e-12f;
  const Vec2 ndc(clip.x / w, clip.y / w);
  const float distance = glm::dot(world - transform().position(), transform().forward());
  return {ndc.x * 0.5f + 0.5f, ndc.y * 0.5f + 0.5f, distance};
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
  const Vec3 v = WorldToViewportPoint(world);
  const Vec4 p = pixelRect();
  return {p.x + v.x * p.z, p.y + v.y * p.w, v.z};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
  const Vec4 p = pixelRect();
  // Pixels become -1 to 1 across the viewport; a viewport without size gives its centre, 0.
  const Vec2 ndc((p.z > 0 ? (screen.x - p.x) / p.z : 0.5f) * 2 - 1,
                 (p.w > 0 ? (screen.y - p.y) / p.w : 0.5f) * 2 - 1);
  Vec3 local;
  if (orthographic) {
    const float h = orthographicSize;
    local = Vec3(ndc.x * h * aspect(), ndc.y * h, screen.z);
  } else {
    // The view's half-height grows with distance: at 60 degrees it is 5.77 m when z is 10.
    const float tanHalf = std::tan(glm::radians(Fov(*this)) * 0.5f);
    local = Vec3(ndc.x * tanHalf * aspect() * screen.z, ndc.y * tanHalf * screen.z, screen.z);
  }
  return transform().position() + transform().rotation() * local;
}

ViewRay Camera::ScreenPointToRay(const Vec2& screen) const {
  // Near() keeps the distance above 0, where each pixel would yield the camera's own position and
  // so no direction.
  const Vec3 onNear = ScreenToWorldPoint(Vec3(screen, Near(*this)));
  if (orthographic) return {onNear, transform().forward()};
  return {onNear, glm::normalize(onNear - transform().position())};
}

bool Camera::DrawsLayer(int layer) const {
  // The range test comes first because shifting by a negative count or by 32 and more is
  // undefined. Mask 5 draws layers 0 and 2.
  return layer >= 0 && layer < 32 && (static_cast<uint32_t>(cullingMask) >> layer & 1u) != 0;
}

std::vector<Camera*> Camera::allCameras() {
  std::vector<Camera*> out;
  EnabledCameras().ForEach([&](Camera& c) { out.push_back(&c); });
  // Stable, so cameras of equal depth keep the list's order.
  std::stable_sort(out.begin(), out.end(),
                   [](const Camera* a, const Camera* b) { return a->depth < b->depth; });
  return out;
}

Camera* Camera::main() {
  for (Camera* c : allCameras())
    if (c->gameObject().CompareTag("MainCamera")) return c;
  return nullptr;
}

void Camera::OnEnable() {
  EnabledCameras().Add(*this);
}
void Camera::OnDisable() {
  EnabledCameras().Remove(*this);
}

}  // namespace sb
