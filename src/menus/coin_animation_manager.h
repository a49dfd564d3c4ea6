#pragma once
// The coin fly-in of the main menu: a coin marker appears where the player touched and flies
// into this object (the coin balance); on arrival the start screen's coin label is refreshed
// and the marker's sound plays. It only shows the balance; whatever paid has stored it already.
//
//   markerTemplate, _canvas           the marker prefab and the canvas markers start in
//   instance                          the last created manager
//   SpawnCoins(pos)                   a new marker at the pointer (screen canvases) or at pos
//                                     (world canvas), then MoveCoins
//   MoveCoins(marker)                 flies an existing marker to the anchor point (0, 0)
//   StartPoint(pos)                   the canvas point a new marker starts at

#include "platform/core/component.h"
#include "platform/ui/canvas.h"

namespace sb {

class CoinAnimationManager final : public ComponentOf<CoinAnimationManager> {
 public:
  Ref<GameObject> markerTemplate;
  Ref<Canvas> _canvas;
  static inline Ref<CoinAnimationManager> instance;

  static constexpr float kFlightSeconds = 1.0f;
  static constexpr float kSoundLifetimeSeconds = 2.0f;

  void Awake() override;

  void SpawnCoins(const Vec3& pos);
  void SpawnCoinsAtPointer() { SpawnCoins(Vec3(0.0f)); }  // the handler buttons bind
  void MoveCoins(GameObject& obj);

  Vec2 StartPoint(const Vec3& pos) const;
};

}  // namespace sb
