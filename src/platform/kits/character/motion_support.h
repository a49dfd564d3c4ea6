#pragma once
// Small helpers the movement kits share: frame-rate independent smoothing, steps towards a
// target, headings, and casts that look past the caster's own colliders.

#include <optional>

#include "platform/core/transform.h"
#include "platform/physics/physics_types.h"

namespace sb {

// The share of the way to a target covered in dt when closing at `rate` per second
// (exponential smoothing); a rate of 0 or less snaps.
float SmoothFactor(float rate, float dt);

float MoveTowards(float current, float target, float maxDelta);
Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta);
float MoveTowardsAngle(float currentDegrees, float targetDegrees, float maxDelta);
float DeltaAngle(float fromDegrees, float toDegrees);  // shortest way, -180..180
float SignedAngle(float degrees);                      // to -180..180

// Heading of a direction about the vertical axis, degrees (+Z is 0, +X is 90).
float YawOf(const Vec3& direction);
Vec3 Flatten(const Vec3& v);  // with y = 0
Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal);
// A rotation whose +Z is forward and whose +Y leans towards up; identity for a zero forward.
Quat LookRotation(const Vec3& forward, const Vec3& up = Vec3(0, 1, 0));

// The nearest solid hit of a sphere (radius > 0) or ray swept from `from`, skipping colliders
// on `ignore` and its descendants. Triggers never count.
std::optional<RaycastHit> CastIgnoring(const Vec3& from, const Vec3& direction, float distance,
                                       float radius, LayerMask mask, const Transform* ignore);

// A camera or rig that follows `leader` is drawn moved as the leader is between fixed steps
// (PhysicsWorld::DrawFollowing); null: it follows nothing now.
void DrawnWith(const Transform& follower, const Transform* leader);

}  // namespace sb
