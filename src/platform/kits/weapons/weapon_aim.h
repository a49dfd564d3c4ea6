#pragma once
// Aiming maths the launcher, its heads-up display and the missiles share.
//
//   AimPoint(object)                  where to aim at an object: its collider's centre, else
//                                     its position
//   AimView, ProjectToCanvas          a camera's pose and vertical field of view; a world point
//                                     seen through it as a point of a canvas of a given size
//                                     (none when it is behind the camera)
//   CanvasSizeOf(rect)                the size of the canvas a rectangle belongs to
//   TurnTowards(rotation, dir, deg)   the rotation turned the shortest way, by at most deg
//                                     degrees, so that its forward approaches dir

#include <optional>

#include "platform/core/game_object.h"

namespace sb {

class RectTransform;

Vec3 AimPoint(const GameObject& object);

struct AimView {
  Vec3 position{0.0f};
  Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
  float fieldOfView = 60.0f;  // vertical, degrees
};
std::optional<Vec2> ProjectToCanvas(const AimView& view, const Vec3& world, const Vec2& canvasSize);

Vec2 CanvasSizeOf(const RectTransform& rect);

Quat TurnTowards(const Quat& rotation, const Vec3& direction, float maxDegrees);

}  // namespace sb
