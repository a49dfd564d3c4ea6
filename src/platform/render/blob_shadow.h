#pragma once
// A soft dark disc on the ground under its object: the cheap shadow of a character or a
// vehicle. Each frame a ray goes down from the object (past its own colliders) to the first
// solid surface; the disc lies there along the surface, and grows fainter and smaller as the
// object rises, gone at fadeHeight. The disc is an object of its own at the scene's root (a
// blended Quad with `material`, on the owner's layer), so it neither tips nor scales with the
// body; it follows the body's drawn motion between physics steps. Only worked out while frames
// are drawn: a headless run spends nothing on it.
//
//   size        diameter on the ground, metres
//   stretch     its length along the object's heading, times size (a car's is long)
//   strength    how dark it is right under the object (0..1), times the material's alpha
//   fadeHeight  metres above the ground at which it is gone
//   lift        how far above the object's origin the ray starts (origins at the feet)
//   drawDistance  metres from the main camera beyond which it is not shown
// Strength is shown in eight steps, each a material all shadows of one material share, so that
// the renderer draws neighbouring shadows in one call.
//   material    what the disc is drawn with (a soft round picture, blended)
//   shadow()    the disc's object, made on first enable

#include "platform/core/component.h"
#include "platform/core/object.h"
#include "platform/render/material.h"

namespace sb {

class GameObject;
class MeshRenderer;
template <class T>
class TypeBuilder;

class BlobShadow final : public ComponentOf<BlobShadow> {
 public:
  BlobShadow() = default;
  // A copy makes a disc of its own.
  BlobShadow(const BlobShadow& other)
      : ComponentOf<BlobShadow>(other),
        size(other.size),
        strength(other.strength),
        fadeHeight(other.fadeHeight),
        lift(other.lift),
        stretch(other.stretch),
        drawDistance(other.drawDistance),
        material(other.material) {}

  float size = 1.6f;
  float strength = 0.7f;
  float fadeHeight = 10.0f;
  float lift = 0.5f;
  float stretch = 1.0f;
  float drawDistance = 70.0f;
  Ref<Material> material;

  GameObject* shadow() const { return shadow_.Get(); }
  // Puts the disc where it belongs now (LateUpdate does this every drawn frame).
  void Place();

  void OnEnable() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;
  static void Describe(TypeBuilder<BlobShadow>& t);

 private:
  Ref<GameObject> shadow_;
  Ref<MeshRenderer> renderer_;
  Ref<Material> applied_;  // the material the disc's own copy was made from
  int shownLevel_ = -1;    // the step of strength the disc shows
};

}  // namespace sb
