#include "platform/kits/weapons/weapon_aim.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/collider.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"

namespace sb {

Vec3 AimPoint(const GameObject& object) {
  // An enemy's pivot is usually at its feet; its body is where a shot should go. Taken from the
  // transform as it is now, not as the physics world last placed it.
  for (const auto& component : object.components())
    if (const auto* c = dynamic_cast<const Collider*>(component.get()); c && c->enabled())
      return c->transform().TransformPoint(c->Describe().center);
  return object.transform().position();
}

std::optional<Vec2> ProjectToCanvas(const AimView& view, const Vec3& world,
                                    const Vec2& canvasSize) {
  constexpr float kNear = 0.01f;
  const Vec3 local = glm::inverse(view.rotation) * (world - view.position);
  if (local.z < kNear || canvasSize.y <= 0.0f) return std::nullopt;
  const float fov = std::clamp(view.fieldOfView, 1.0f, 179.0f);
  const float halfHeight = std::tan(glm::radians(fov) * 0.5f);
  const float aspect = canvasSize.x / canvasSize.y;
  const Vec2 ndc(local.x / local.z / (halfHeight * aspect), local.y / local.z / halfHeight);
  return (ndc + Vec2(1.0f)) * 0.5f * canvasSize;
}

Vec2 CanvasSizeOf(const RectTransform& rect) {
  if (const Canvas* canvas = rect.canvas()) return canvas->rootCanvas().size();
  return kReferenceResolution;
}

Quat TurnTowards(const Quat& rotation, const Vec3& direction, float maxDegrees) {
  if (glm::length(direction) < 1e-6f) return rotation;
  const Vec3 forward = rotation * Vec3(0, 0, 1);
  const Vec3 wanted = glm::normalize(direction);
  const float angle = std::acos(std::clamp(glm::dot(forward, wanted), -1.0f, 1.0f));
  if (angle < 1e-6f) return rotation;
  Vec3 axis = glm::cross(forward, wanted);
  // Straight behind: any axis across the forward will do; the rotation's own up keeps it level.
  axis = glm::length(axis) > 1e-6f ? glm::normalize(axis) : rotation * Vec3(0, 1, 0);
  const float step = std::min(angle, glm::radians(std::max(maxDegrees, 0.0f)));
  return glm::normalize(glm::angleAxis(step, axis) * rotation);
}

}  // namespace sb
