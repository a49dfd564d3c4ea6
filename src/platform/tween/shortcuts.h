#pragma once
// Tween shortcuts for transforms, on the current engine's TweenEngine (an inactive handle and a
// logged error when none is installed). Each tween's target is the transform: destroying its
// object drops the tween, and Kill(transform) stops it.
//
//   Move, LocalMove               world / local position to a point
//   Rotate, LocalRotate           world / local rotation to (or by) Euler angles, by RotateMode
//   Scale                         local scale to a vector or a uniform factor
//   ShakeRotation                 random local rotation offsets around the start, fading out,
//                                 back exactly to the start; seeded by Random::Global(); a
//                                 rotation set by others meanwhile becomes the new start

#include "platform/core/transform.h"
#include "platform/tween/tween.h"

namespace sb {

enum class RotateMode : uint8_t {
  Fast,           // to the Euler angles given, each axis the short way (never a full turn)
  FastBeyond360,  // through the whole Euler difference: 0 to 720 turns twice
  WorldAxisAdd,   // adds the given rotation about the world axes (LocalRotate: the parent's)
  LocalAxisAdd,   // adds the given rotation about the object's own axes
};

namespace tween {

Tween Move(Transform& transform, const Vec3& end, float seconds, bool snapping = false);
Tween LocalMove(Transform& transform, const Vec3& end, float seconds, bool snapping = false);
Tween Rotate(Transform& transform, const Vec3& euler, float seconds,
             RotateMode mode = RotateMode::Fast);
Tween LocalRotate(Transform& transform, const Vec3& euler, float seconds,
                  RotateMode mode = RotateMode::Fast);
Tween Scale(Transform& transform, const Vec3& end, float seconds);
Tween Scale(Transform& transform, float end, float seconds);

// Shakes the local rotation for seconds: about vibrato shakes per second, each an offset of up
// to strength degrees per axis, its direction turned from the opposite of the last by up to
// randomness degrees (0: back and forth on one line, 180: anywhere). With fadeOut the offsets
// shrink to 0. The offsets are drawn from Random::Global() when the shake is created, so a
// seeded run repeats exactly. Each shake eases by the tween's ease (default OutQuad).
Tween ShakeRotation(Transform& transform, float seconds, const Vec3& strength, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);
Tween ShakeRotation(Transform& transform, float seconds, float strength = 90.0f, int vibrato = 10,
                    float randomness = 90.0f, bool fadeOut = true);

}  // namespace tween
}  // namespace sb
