/*
 * Schedules two things when the object becomes active: a squash of its z scale to 0 and its
 * removal.
 */
#include "actors/timed_destroy.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/tween/tween_engine.h"

namespace sb {
namespace {

constexpr float kSquashSeconds = 1.0f;

float ScaleZ(const Transform& t) {
  return t.localScale().z;
}
void SetScaleZ(Transform& t, float z) {
  Vec3 s = t.localScale();
  s.z = z;
  t.SetLocalScale(s);
}

}  // namespace

void TimedDestroy::OnEnable() {
  Transform* target = &transform();
  // With timeToDestroy 5 the squash starts after 4 s; a value under 1 gives a delay of 0 rather
  // than a negative one.
  tween::DelayedCall(
      *this, std::max(0.0f, timeToDestroy - kSquashSeconds),
      [target] { tween::To(*target, &ScaleZ, &SetScaleZ, 0.0f, kSquashSeconds); },
      /*ignoreTimeScale=*/true);
  Engine::Current().Destroy(gameObject(), timeToDestroy);
}

SB_REGISTER(TimedDestroy) {
  t.Field("timeToDestroy", &TimedDestroy::timeToDestroy,
          "seconds of game time from becoming active to removal");
}

}  // namespace sb
