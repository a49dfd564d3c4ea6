#pragma once
// A group setting for a subtree of the interface: its alpha multiplies everything drawn below,
// interactable false makes every widget below non-interactable, blocksRaycasts false lets the
// pointer through. Groups nest up to one that ignores its parents. A disabled group has no
// effect.
//
//   alpha, SetAlpha                    clamped to 0..1
//   GroupAlpha(object)                 the product of the alphas over object
//   GroupsAllowInteraction(object)     no group over object is non-interactable
//   GroupsBlockRaycasts(object)        every group over object blocks raycasts
// ("over object" includes groups on the object itself.)

#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace sb {

template <class T>
class TypeBuilder;

class CanvasGroup final : public ComponentOf<CanvasGroup> {
 public:
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;

  float alpha() const;
  void SetAlpha(float alpha);

  static void Describe(TypeBuilder<CanvasGroup>& t);

 private:
  float alpha_ = 1.0f;  // as written; alpha() clamps
};

float GroupAlpha(const GameObject& object);
bool GroupsAllowInteraction(const GameObject& object);
bool GroupsBlockRaycasts(const GameObject& object);

}  // namespace sb
