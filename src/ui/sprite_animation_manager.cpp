#include "ui/sprite_animation_manager.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"

namespace sb {
namespace {

// The fields, then the routine's position.
std::string DumpSpriteAnimation(const SpriteAnimationManager& m) {
  return "sprites=" + FieldCodec<std::vector<Ref<Sprite>>>::Dump(m.sprites) +
         " targetImage=" + FieldCodec<Ref<Image>>::Dump(m.targetImage) +
         " index=" + std::to_string(m.index());
}

// How long a sprite stays: a little more than the last frame took in game time. The wait is in
// real time, so the result is a frame change every second frame at time scale 1.
constexpr float kFrameHold = 1.15f;

}  // namespace

SB_REGISTER(SpriteAnimationManager) {
  t.Field("sprites", &SpriteAnimationManager::sprites, "the frames, shown in turn")
      .Field("targetImage", &SpriteAnimationManager::targetImage,
             "state: its own object's image, taken on activation")
      .DumpState(&DumpSpriteAnimation);
}

void SpriteAnimationManager::OnEnable() {
  targetImage = Ref<Image>(gameObject().GetComponent<Image>());
  StartCoroutine(SpriteAnimator());
}

Routine SpriteAnimationManager::SpriteAnimator() {
  index_ = 0;
  if (sprites.empty()) {
    co_await NextFrame{};
    co_return;
  }
  for (;;) {
    Image* image = targetImage.Get();
    if (!image) {
      Log::Warning("SpriteAnimationManager on " + gameObject().Path() + " has no Image to animate");
      co_return;
    }
    if (sprites.empty()) co_return;  // emptied while running
    if (index_ >= static_cast<int>(sprites.size())) index_ = 0;
    image->sprite = sprites[static_cast<std::size_t>(index_)];
    index_ = (index_ + 1) % static_cast<int>(sprites.size());
    co_await WaitForSecondsRealtime{kFrameHold * GameTime().deltaTime()};
  }
}

}  // namespace sb
