#pragma once
// Plays one clip of its object's legacy animation at a set speed, each time the object becomes
// active.
//
//   animationComponent                the Animation of its own object, taken on activation
//   animationClip, speed              the clip (its state goes by the clip's name) and its speed

#include "platform/anim/animation.h"
#include "platform/core/component.h"

namespace sb {

class AnimationSpeedController final : public ComponentOf<AnimationSpeedController> {
 public:
  Ref<Animation> animationComponent;
  Ref<AnimationClip> animationClip;
  float speed = 1.0f;

  void OnEnable() override;
};

}  // namespace sb
