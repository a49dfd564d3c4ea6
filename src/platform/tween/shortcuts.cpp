/*
 * Builds tweens that move, rotate, scale and shake a transform. Moves and scales hand a getter and
 * setter to the generic To(), while rotations and shakes take a custom slot in the current
 * engine's pool and fill in its cold record. A pair of functions then works on that record: the
 * capture function stores the starting state, and the render function, which relies on it,
 * computes and writes the rotation for a given progress. Without a current engine, rotations and
 * shakes report it and return an empty handle.
 */
#include "platform/tween/shortcuts.h"

#include <algorithm>
#include <cmath>

#include "platform/core/random.h"
#include "platform/tween/tween_engine.h"
#include "platform/tween/tween_pool.h"

namespace sb::tween {
namespace {

using tween_internal::Cold;
using tween_internal::Plugin;
using tween_internal::Pool;
using tween_internal::RotateKind;

Vec3 Round(const Vec3& v) {
  return {std::round(v.x), std::round(v.y), std::round(v.z)};
}

// An angle difference brought into [-180, 180].
float Shortest(float degrees) {
  // fmod keeps the sign and leaves a value between -360 and 360, so one correction is enough: 350
  // becomes -10, -270 becomes 90, and 540 becomes 180.
  float d = std::fmod(degrees, 360.0f);
  if (d > 180.0f) d -= 360.0f;
  if (d < -180.0f) d += 360.0f;
  return d;
}

Vec4 Pack(const Quat& q) {
  return {q.x, q.y, q.z, q.w};
}
Quat Unpack(const Vec4& v) {
  // The constructor takes w first, while the packed form keeps it last.
  return Quat(v.w, v.x, v.y, v.z);
}

Quat Read(const Transform& t, bool local) {
  return local ? t.localRotation() : t.rotation();
}
void Write(Transform& t, bool local, const Quat& q) {
  if (local) {
    t.SetLocalRotation(q);
  } else {
    t.SetRotation(q);
  }
}

// ---- Rotation -------------------------------------------------------------------------------
// Fast modes tween Euler angles from the current ones; the axis-add modes keep the start
// rotation and compose it with the rotation of the Euler angles reached so far.

void CaptureRotation(Pool& pool, uint32_t slot, Object& target) {
  Cold& c = pool.cold(slot);
  const Quat q = Read(static_cast<Transform&>(target), c.localSpace);
  // In these modes the end value is the rotation to add, in Euler degrees, so it serves as the
  // change directly. The start stays a quaternion, which RenderRotation() unpacks again.
  if (c.rotate == RotateKind::WorldAxisAdd || c.rotate == RotateKind::LocalAxisAdd) {
    c.start = Pack(q);
    if (!c.keepChange) c.change = c.end;
    return;
  }
  const Vec3 from = EulerFromQuat(q);
  // A change that is to be kept is left untouched, and only the start is taken anew. Otherwise,
  // going from 350 to 10 degrees gives -340, which Fast shortens to 20 and FastBeyond360 keeps as
  // a long way back.
  if (!c.keepChange) {
    const Vec3 to = c.relative ? from + Vec3(c.end) : Vec3(c.end);
    Vec3 change = to - from;
    if (c.rotate == RotateKind::Fast) {
      change = {Shortest(change.x), Shortest(change.y), Shortest(change.z)};
    }
    c.change = Vec4(change, 0.0f);
  }
  c.start = Vec4(from, 0.0f);
}

void RenderRotation(Pool& pool, uint32_t slot, Object& target, float progress, float) {
  const Cold& c = pool.cold(slot);
  Vec3 euler = Vec3(c.change) * progress;
  Quat q;
  switch (c.rotate) {
    case RotateKind::Fast:
    case RotateKind::FastBeyond360:
      euler += Vec3(c.start);
      // Snapping rounds the resulting angles here, start included; in the axis-add modes it rounds
      // only the added rotation, so the start keeps its fractions.
      if (c.snapping) euler = Round(euler);
      q = QuatFromEuler(euler);
      break;
    case RotateKind::WorldAxisAdd:
      if (c.snapping) euler = Round(euler);
      // The order of the product picks the axes: the added rotation on the left turns about the
      // axes of the surrounding space, on the right about the transform's own, already rotated
      // axes.
      q = QuatFromEuler(euler) * Unpack(c.start);
      break;
    case RotateKind::LocalAxisAdd:
      if (c.snapping) euler = Round(euler);
      q = Unpack(c.start) * QuatFromEuler(euler);
      break;
  }
  Write(static_cast<Transform&>(target), c.localSpace, q);
}

constexpr Plugin kRotation{&CaptureRotation, &RenderRotation};

// ---- Shake ----------------------------------------------------------------------------------

// The shake keeps what it last wrote (change) and its last offset (end), so that a transform
// that something else placed in between (a follow camera) is shaken from its new rotation.
void CaptureShake(Pool& pool, uint32_t slot, Object& target) {
  Cold& c = pool.cold(slot);
  c.start = Pack(static_cast<Transform&>(target).localRotation());
  // Setting the last written rotation to the start and the last offset to identity keeps the first
  // render from seeing a change made by something else.
  c.change = c.start;
  c.end = Pack(Quat(1.0f, 0.0f, 0.0f, 0.0f));
}

// Offsets are keyframes at equal steps, the last one zero; each step eases from the last offset
// (zero before the first) to the next. At the very end the start rotation is set exactly.
void RenderShake(Pool& pool, uint32_t slot, Object& target, float, float t) {
  Cold& c = pool.cold(slot);
  auto& transform = static_cast<Transform&>(target);
  // A rotation other than the one last written means something else set it. Each write is start *
  // offset, so multiplying by the inverse of the last offset gives the new start without the shake
  // in it.
  if (transform.localRotation() != Unpack(c.change))
    c.start = Pack(transform.localRotation() * glm::inverse(Unpack(c.end)));
  const Quat start = Unpack(c.start);
  const auto count = static_cast<int>(c.keys.size());
  Quat offset(1.0f, 0.0f, 0.0f, 0.0f);
  if (t < 1.0f && count > 0) {
    // With 4 keys and t = 0.6, steps is 2.4: the offset goes from key 1 to key 2, with 0.4 fed to
    // the ease. The limits keep the index and the fraction in range if t falls outside 0 to 1.
    const float steps = t * static_cast<float>(count);
    const int k = std::min(static_cast<int>(steps), count - 1);
    const float u = std::clamp(steps - static_cast<float>(k), 0.0f, 1.0f);
    const Vec3 from = k == 0 ? Vec3(0.0f) : c.keys[k - 1];
    Vec3 euler = from + (c.keys[k] - from) * EaseValue(pool.hot(slot).ease, u);
    if (c.snapping) euler = Round(euler);
    offset = QuatFromEuler(euler);
  }
  transform.SetLocalRotation(t < 1.0f && count > 0 ? start * offset : start);
  // Read back from the transform and not taken from the product, so that the comparison in the
  // next render is against the value the transform itself reports.
  c.change = Pack(transform.localRotation());
  c.end = Pack(offset);
}

constexpr Plugin kShake{&CaptureShake, &RenderShake};

// d turned by `degrees` about the axis at `around` degrees in the plane perpendicular to d.
Vec3 Deflect(const Vec3& d, float around, float degrees) {
  // The cross product needs a helper that is not parallel to d, so the y axis steps in when d lies
  // close to the x axis. d must have unit length for u and v to be unit vectors.
  const Vec3 helper = std::abs(d.x) < 0.9f ? Vec3(1, 0, 0) : Vec3(0, 1, 0);
  const Vec3 u = glm::normalize(glm::cross(d, helper));
  const Vec3 v = glm::cross(d, u);
  const float a = glm::radians(around);
  const Vec3 axis = u * std::cos(a) + v * std::sin(a);
  const float b = glm::radians(degrees);
  // Rodrigues' rotation formula; its third term vanishes because the axis is perpendicular to d.
  // Normalizing stops rounding errors from building up over a chain of keys.
  return glm::normalize(d * std::cos(b) + glm::cross(axis, d) * std::sin(b));
}

std::vector<Vec3> ShakeKeys(float seconds, const Vec3& strength, int vibrato, float randomness,
                            bool fadeOut, Random& random) {
  // A vibrato of 10 over 0.5 seconds gives 5 keys. At least two are needed, because the fade
  // divides by count - 1 and the last key stays zero.
  const int count = std::max(2, static_cast<int>(std::lround(vibrato * seconds)));
  randomness = std::clamp(randomness, 0.0f, 180.0f);
  std::vector<Vec3> keys(static_cast<std::size_t>(count), Vec3(0.0f));
  // The first direction is uniform on the sphere; each next one starts opposite the last.
  const float z = random.Range(-1.0f, 1.0f);
  const float a = glm::radians(random.Range(0.0f, 360.0f));
  const float r = std::sqrt(std::max(0.0f, 1.0f - z * z));
  Vec3 direction(r * std::cos(a), r * std::sin(a), z);
  for (int i = 0; i < count - 1; ++i) {
    if (i > 0) {
      const float around = random.Range(0.0f, 360.0f);
      // A randomness of 0 swings straight back and forth; 90 lets the next direction stray up to a
      // right angle from the opposite one.
      direction = Deflect(-direction, around, random.Range(-randomness, randomness));
    }
    // Scaled so that the largest axis (of those with a strength) reaches its full strength.
    float largest = 0.0f;
    for (int axis = 0; axis < 3; ++axis) {
      if (strength[axis] != 0.0f) largest = std::max(largest, std::abs(direction[axis]));
    }
    // With 5 keys the fade gives 1, 0.75, 0.5 and 0.25, and the untouched last key completes it
    // with 0.
    const float amplitude =
        fadeOut ? static_cast<float>(count - 1 - i) / static_cast<float>(count - 1) : 1.0f;
    // A direction of (0.6, 0, 0.8) with strength 10 on each axis becomes (7.5, 0, 10) at full
    // amplitude. When no axis with a strength has a usable share, the key stays zero and the
    // division is avoided.
    if (largest > 1e-6f) keys[i] = direction * strength * (amplitude / largest);
  }
  return keys;
}

Pool* CurrentPool(const char* what) {
  TweenEngine* engine = TweenEngine::Current();
  if (!engine) {
    tween_detail::ReportMissingEngine(what);
    return nullptr;
  }
  return &engine->pool();
}

Tween RotateTween(Transform& transform, const Vec3& euler, float seconds, RotateMode mode,
                  bool local, const char* what) {
  Pool* pool = CurrentPool(what);
  if (!pool) return {};
  const uint32_t slot = pool->CreateCustom(transform, &kRotation, seconds);
  Cold& c = pool->cold(slot);
  c.end = Vec4(euler, 0.0f);
  // The cast relies on RotateMode and RotateKind listing the same modes with the same values;
  // change them together.
  c.rotate = static_cast<RotateKind>(mode);
  c.localSpace = local;
  return pool->HandleOf<Tween>(slot);
}

}  // namespace

Tween Move(Transform& transform, const Vec3& end, float seconds, bool snapping) {
  return To(transform, &Transform::position, &Transform::SetPosition, end, seconds)
      .SetSnapping(snapping);
}

Tween LocalMove(Transform& transform, const Vec3& end, float seconds, bool snapping) {
  return To(transform, &Transform::localPosition, &Transform::SetLocalPosition, end, seconds)
      .SetSnapping(snapping);
}

Tween Rotate(Transform& transform, const Vec3& euler, float seconds, RotateMode mode) {
  return RotateTween(transform, euler, seconds, mode, false, "Rotate");
}

Tween LocalRotate(Transform& transform, const Vec3& euler, float seconds, RotateMode mode) {
  return RotateTween(transform, euler, seconds, mode, true, "LocalRotate");
}

Tween Scale(Transform& transform, const Vec3& end, float seconds) {
  return To(transform, &Transform::localScale, &Transform::SetLocalScale, end, seconds);
}

Tween Scale(Transform& transform, float end, float seconds) {
  return Scale(transform, Vec3(end), seconds);
}

Tween ShakeRotation(Transform& transform, float seconds, const Vec3& strength, int vibrato,
                    float randomness, bool fadeOut) {
  Pool* pool = CurrentPool("ShakeRotation");
  if (!pool) return {};
  const uint32_t slot = pool->CreateCustom(transform, &kShake, seconds);
  // The keys are drawn once, at creation, so rendering uses no random numbers and the same t gives
  // the same offset.
  pool->cold(slot).keys =
      ShakeKeys(seconds, strength, vibrato, randomness, fadeOut, Random::Global());
  return pool->HandleOf<Tween>(slot);
}

Tween ShakeRotation(Transform& transform, float seconds, float strength, int vibrato,
                    float randomness, bool fadeOut) {
  return ShakeRotation(transform, seconds, Vec3(strength), vibrato, randomness, fadeOut);
}

}  // namespace sb::tween
