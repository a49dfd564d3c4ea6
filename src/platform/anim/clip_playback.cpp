/*
 * Delivers a clip event to matching handlers on one object and writes a sampled track value into a
 * transform, keeping no state between calls, so the caller chooses the event and the clip time.
 */
#include "platform/anim/clip_playback.h"

#include "platform/data/registry.h"

namespace sb {

// Returns how many handlers ran, 0 when none match. An empty event.component lets every registered
// component type on the object answer.
int SendClipEvent(GameObject& target, const ClipEvent& event) {
  const ComponentRegistry& registry = ComponentRegistry::Get();
  const ArgKind kind = ArgKindOf(event.arg);
  const Ref<GameObject> object(target);
  int receivers = 0;
  // By index: a handler may add components to the object, or destroy it.
  for (std::size_t i = 0;; ++i) {
    GameObject* o = object.Get();
    if (!o || i >= o->components().size()) break;
    Component& c = *o->components()[i];
    const TypeInfo* type = registry.Of(c);
    if (!type || (!event.component.empty() && type->name != event.component)) continue;
    const HandlerInfo* handler = type->FindHandler(event.method, kind);
    if (!handler) continue;
    HandlerArg arg = event.arg;
    // The lookup can answer an Int event with a Float handler, so the value is converted first: 3
    // arrives as 3.0f.
    if (handler->arg == ArgKind::Float && kind == ArgKind::Int)
      arg = static_cast<float>(std::get<int>(event.arg));
    handler->invoke(c, arg);
    ++receivers;
  }
  return receivers;
}

void ApplyTrack(Transform& transform, const ClipTrack& track, float clipTime) {
  const Vec3 value = track.Sample(clipTime);
  switch (track.property) {
    case ClipProperty::LocalPosition:
      transform.SetLocalPosition(value);
      break;
    case ClipProperty::LocalEulerAngles:
      transform.SetLocalEulerAngles(value);
      break;
    case ClipProperty::LocalScale:
      transform.SetLocalScale(value);
      break;
  }
}

}  // namespace sb
