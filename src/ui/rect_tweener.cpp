/*
 * Animates the position, scale or rotation of a rectangle when its object becomes active, and can
 * play a sound afterwards. OnEnable turns the designer fields into one pass description and hands
 * it to the shared pass player. PlaySound is hooked to the pass's completion and decides for
 * itself whether to make a sound.
 */
#include "ui/rect_tweener.h"

#include "platform/audio/audio_source.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "ui/tween_enum_names.h"
#include "ui/tweener_pass.h"
#include "ui/whoosh.h"

namespace sb {

// The names come from a shared template instantiated for this class's own enum, so changing a name
// there affects how this field's values are written and read.
const std::vector<std::pair<std::string_view, RectTweener::TweenType>>&
EnumNames<RectTweener::TweenType>::Values() {
  return TweenerTypeNames<RectTweener::TweenType>();
}

SB_REGISTER(RectTweener) {
  t.Field("tweenType", &RectTweener::tweenType, "what it animates")
      .Field("isLoop", &RectTweener::isLoop, "repeats without end")
      .Field("isSound", &RectTweener::isSound, "plays the scene's whoosh at the end of a pass")
      .Field("delay", &RectTweener::delay, "real seconds before it moves")
      .Field("duration", &RectTweener::duration, "real seconds a pass takes")
      .Field("startVector", &RectTweener::startVector,
             "the value at once when the object becomes active")
      .Field("endVector", &RectTweener::endVector, "the value it moves to")
      .Field("loopType", &RectTweener::loopType, "not used: loops start over")
      .Field("rotateMode", &RectTweener::rotateMode, "how rotations take their way round")
      .Field("ease", &RectTweener::ease, "the pace of the motion")
      .Field("rect", &RectTweener::rect, "state: its own object's rect, taken on activation")
      .Handler("PlaySound", &RectTweener::PlaySound);
}

void RectTweener::OnEnable() {
  RectTransform* r = gameObject().GetComponent<RectTransform>();
  // Stored before the check, so a failed activation clears the old reference instead of leaving a
  // stale one.
  rect = Ref<RectTransform>(r);
  if (!r) {
    Log::Warning("RectTweener on " + gameObject().Path() + " has no RectTransform to move");
    // No pass means no completion either, so PlaySound isn't called from here.
    return;
  }
  // The rectangle's scale and rotation live on the object's transform; its position is the
  // anchored one.
  const TweenerPass pass{.channel = ChannelOf(tweenType, TweenerChannel::AnchoredPosition),
                         .start = startVector,
                         .end = endVector,
                         .delay = delay,
                         .duration = duration,
                         .loop = isLoop,
                         .ease = ease,
                         .rotateMode = rotateMode};
  // Gets both the transform and the rectangle, since the channel decides which one moves. The pass
  // is filled from the fields as they stand at activation, and loopType isn't part of it.
  PlayTweenerPass(transform(), r, pass).OnComplete(*this, &RectTweener::PlaySound);
}

// isSound is read when this runs, not at activation, so switching it during a pass still counts.
void RectTweener::PlaySound() {
  if (!isSound) return;
  AudioSource* source = gameObject().GetComponent<AudioSource>();
  // The added source stays on the object and is found by the next call. It is added before the
  // clip is looked up, so it appears even when there is no clip to play.
  if (!source) source = &gameObject().AddComponent<AudioSource>();
  if (Ref<AudioClip> clip = FindWhooshClip(); clip.Alive()) source->PlayOneShot(clip);
}

}  // namespace sb
