/*
 * Starts one chosen clip at a chosen speed on each activation, addressing the animation state by
 * the clip's name. An asset check looks for the setups in which OnEnable would have nothing to
 * play, or would name a clip that the object's Animation does not hold.
 */
#include "actors/animation_speed_controller.h"

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"

namespace sb {
namespace {

// Compares addresses, so another clip of the same name does not count.
bool HoldsClip(const Animation& animation, const AnimationClip& clip) {
  if (animation.clip.Get() == &clip) return true;
  for (const Ref<AnimationClip>& ref : animation.clips)
    if (ref.Get() == &clip) return true;
  return false;
}

void CheckClipSpeeds(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const AnimationSpeedController* c : ComponentsIn<AnimationSpeedController>(file)) {
    const std::string where = Where(file, *c);
    const AnimationClip* clip = c->animationClip.Get();
    const Animation* animation = c->gameObject().GetComponent<Animation>();
    // At most one problem per component: without a clip there is nothing to look for in the
    // Animation.
    if (!clip)
      problems.push_back(where + ".animationClip: none; it plays nothing");
    else if (!animation || !HoldsClip(*animation, *clip))
      problems.push_back(where + ".animationClip: " + std::string(clip->stateName()) +
                         " is not a clip of an Animation on its object");
  }
}

// The comma expression calls AddAssetCheck while this constant is initialised and then yields
// true; the value itself is not used.
[[maybe_unused]] const bool kClipSpeedsCheckAdded = (AddAssetCheck(&CheckClipSpeeds), true);

}  // namespace

void AnimationSpeedController::OnEnable() {
  animationComponent = gameObject().GetComponent<Animation>();
  Animation* animation = animationComponent.Get();
  const AnimationClip* clip = animationClip.Get();
  if (!animation || !clip) {
    Log::Warning(gameObject().Path() + ": AnimationSpeedController has " +
                 (animation ? "no clip" : "no Animation") + " to play");
    return;
  }
  const std::string name(clip->stateName());
  // The speed is set before Play, so the clip runs at it from its start.
  animation->SetSpeed(name, speed);
  animation->Play(name);
}

SB_REGISTER(AnimationSpeedController) {
  t.Field("animationComponent", &AnimationSpeedController::animationComponent,
          "state: its own object's Animation, taken on activation")
      .Field("animationClip", &AnimationSpeedController::animationClip,
             "the clip it plays whenever the object becomes active")
      .Field("speed", &AnimationSpeedController::speed, "playback speed of that clip; 1 as made");
}

}  // namespace sb
