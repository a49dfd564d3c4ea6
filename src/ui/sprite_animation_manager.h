#pragma once
// A frame-by-frame animation: cycles the image on its object through sprites for as long as the
// object is active, from the first sprite on each activation. Each frame stays about 1.15 of the
// last frame's game duration, waited in real time, so at time scale 1 and a steady frame rate a
// new sprite shows every second frame; as the time scale drops it changes every frame.
//
//   designer fields                   sprites; targetImage is found on activation
//   SpriteAnimator()                  the routine
//   index()                           the sprite that shows next

#include <vector>

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/core/routine.h"
#include "platform/ui/image.h"
#include "platform/ui/sprite.h"

namespace sb {

class SpriteAnimationManager final : public ComponentOf<SpriteAnimationManager> {
 public:
  std::vector<Ref<Sprite>> sprites;
  Ref<Image> targetImage;

  void OnEnable() override;
  Routine SpriteAnimator();

  int index() const { return index_; }

 private:
  int index_ = 0;
};

}  // namespace sb
