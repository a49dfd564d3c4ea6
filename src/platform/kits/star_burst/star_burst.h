#pragma once
// A burst of star images that fly out from the object's centre and fade, in the user
// interface, on real time (it plays the same behind a paused or slowed game). Each play,
// starCount stars start at the centre at startScale and full colour; star i flies out along
// its own direction (spread evenly, turned at random by up to angleJitter degrees) to `radius`
// canvas units (less, at random, by up to radiusJitter of it), growing to endScale and turning
// by `spin` degrees over `duration`, after a delay of i x stagger; each fades out over the last
// fadeDuration of its flight. The randomness comes from Random::Global(), so a seeded run
// repeats. Reset() replays it from the start, stopping a play under way; playOnEnable plays
// each time the object becomes active.
//
// The stars are made under the object at the first play: copies of starTemplate (a UI object
// with an Image), else plain Images of starSprite, starSize and color. The game's shared
// controller is reached through Singleton (StarBurst::Instance()).
//
//   designer fields                   below
//   Play(), Reset()                   handler "Reset"
//   isPlaying(), playCount(), stars()

#include <vector>

#include "platform/core/singleton.h"
#include "platform/ui/sprite.h"

namespace sb {

template <class T>
class TypeBuilder;
class RectTransform;

class StarBurst final : public Singleton<StarBurst> {
 public:
  Ref<Sprite> starSprite;
  Ref<GameObject> starTemplate;
  int starCount = 12;
  Vec2 starSize{48.0f, 48.0f};
  Vec4 color{1.0f, 0.9f, 0.3f, 1.0f};
  float radius = 220.0f;
  float radiusJitter = 0.3f;
  float angleJitter = 12.0f;
  float duration = 1.2f;
  float fadeDuration = 0.5f;
  float startScale = 0.3f;
  float endScale = 1.0f;
  float spin = 180.0f;
  float stagger = 0.0f;
  bool playOnEnable = true;

  void Play();
  void Reset() { Play(); }
  bool isPlaying() const;
  int playCount() const { return plays_; }
  std::vector<RectTransform*> stars() const;

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<StarBurst>& t);

 private:
  // Runtime state: a copy of the effect (Instantiate) makes stars of its own.
  struct Stars {
    Stars() = default;
    Stars(const Stars&) {}
    Stars& operator=(const Stars&) { return *this; }
    std::vector<Ref<RectTransform>> list;
  };

  void MakeStars();
  void Stop();
  float StartAlpha() const;  // a star's alpha as made

  Stars stars_;
  int plays_ = 0;
};

}  // namespace sb
