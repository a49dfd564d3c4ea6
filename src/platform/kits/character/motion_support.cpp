/*
 * Stateless maths for moving and turning things by limited steps, plus casts that see past the
 * caster's own colliders. The angle helpers build on one another: SignedAngle wraps, DeltaAngle
 * finds the short way round, and MoveTowardsAngle steps along it. Degenerate input such as a zero
 * direction gets a defined answer instead of a division by zero.
 */
#include "platform/kits/character/motion_support.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"

namespace sb {

float SmoothFactor(float rate, float dt) {
  if (!(rate > 0.0f)) return 1.0f;
  // Exponentials multiply, so two steps of dt leave the same remainder as one of 2 * dt. A rate of
  // 12 at a dt of 1/60 covers 1 - e^-0.2, about 0.18 of the way.
  return 1.0f - std::exp(-rate * std::max(dt, 0.0f));
}

float MoveTowards(float current, float target, float maxDelta) {
  if (std::abs(target - current) <= maxDelta) return target;
  return current + std::copysign(maxDelta, target - current);
}

Vec3 MoveTowards(const Vec3& current, const Vec3& target, float maxDelta) {
  const Vec3 delta = target - current;
  const float distance = glm::length(delta);
  if (distance <= maxDelta || distance < 1e-6f) return target;
  return current + delta / distance * maxDelta;
}

float SignedAngle(float degrees) {
  float a = std::fmod(degrees, 360.0f);
  // fmod leaves a value between -360 and 360, so one correction is enough: 270 becomes -90, and
  // -180 becomes 180.
  if (a > 180.0f) a -= 360.0f;
  if (a <= -180.0f) a += 360.0f;
  return a;
}

float DeltaAngle(float fromDegrees, float toDegrees) {
  return SignedAngle(toDegrees - fromDegrees);
}

float MoveTowardsAngle(float currentDegrees, float targetDegrees, float maxDelta) {
  const float delta = DeltaAngle(currentDegrees, targetDegrees);
  // The result isn't wrapped: from 170 towards -170 with a step of 30, delta is 20 and the answer
  // 190.
  return currentDegrees + MoveTowards(0.0f, delta, maxDelta);
}

float YawOf(const Vec3& direction) {
  return glm::degrees(std::atan2(direction.x, direction.z));
}

Vec3 Flatten(const Vec3& v) {
  return Vec3(v.x, 0.0f, v.z);
}

Vec3 ProjectOnPlane(const Vec3& v, const Vec3& normal) {
  const float n2 = glm::dot(normal, normal);
  if (n2 < 1e-12f) return v;
  // Dividing by the squared length lets the normal be of any length.
  return v - normal * (glm::dot(v, normal) / n2);
}

Quat LookRotation(const Vec3& forward, const Vec3& up) {
  if (glm::length(forward) < 1e-6f) return Quat(1, 0, 0, 0);
  const Vec3 f = glm::normalize(forward);
  Vec3 u = glm::length(up) < 1e-6f ? Vec3(0, 1, 0) : glm::normalize(up);
  // With up almost along forward the cross product below would vanish, so another axis stands in:
  // world up, or +Z when forward is itself near vertical.
  if (std::abs(glm::dot(f, u)) > 0.9999f) u = std::abs(f.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(0, 0, 1);
  const Vec3 r = glm::normalize(glm::cross(u, f));
  return glm::normalize(glm::quat_cast(glm::mat3(r, glm::cross(f, r), f)));
}

std::optional<RaycastHit> CastIgnoring(const Vec3& from, const Vec3& direction, float distance,
                                       float radius, LayerMask mask, const Transform* ignore) {
  if (glm::length(direction) < 1e-6f || !(distance > 0.0f)) return std::nullopt;
  const Vec3 dir = glm::normalize(direction);
  // Each pass starts just inside the collider it skipped, which the casts then pass over.
  float travelled = 0.0f;
  for (int pass = 0; pass < 4 && travelled < distance; ++pass) {
    const Vec3 start = from + dir * travelled;
    const float left = distance - travelled;
    const auto hit = radius > 0.0f ? Physics::SphereCast(start, radius, dir, left, mask, false)
                                   : Physics::Raycast(start, dir, left, mask, false);
    if (!hit) return std::nullopt;
    const bool own = ignore && hit->collider && hit->collider->transform().IsChildOf(*ignore);
    if (!own) {
      RaycastHit out = *hit;
      // The cast measured from this pass's start; the caller gets the distance from `from`.
      out.distance += travelled;
      return out;
    }
    travelled += hit->distance + 0.02f;
  }
  return std::nullopt;
}

void DrawnWith(const Transform& follower, const Transform* leader) {
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->DrawFollowing(follower, leader);
}

}  // namespace sb
