#pragma once
// The scene-wide skin switcher: puts the selected robot's textures on the robot, small-robot
// and car material assets. The materials are shared, so every object that uses them changes.
//
// Entry k of a texture-set array is the skin of robot number k + 1 (the saved "selectedRat");
// texture i of a set goes to material i of the paired material array. A robot number outside
// 1..5, or beyond the sets given, leaves the materials as they are.

#include <vector>

#include "platform/core/component.h"
#include "platform/render/material.h"
#include "platform/render/texture.h"

namespace sb {

template <class R>
struct RecordFields;
template <class R>
class RecordBuilder;

struct RoboMaterial {
  std::vector<Ref<Texture>> robotextures;
};
struct CarMaterial {
  std::vector<Ref<Texture>> cartextures;
};
struct SmallroboMaterial {
  std::vector<Ref<Texture>> srobotextures;
};

template <>
struct RecordFields<RoboMaterial> {
  static void Describe(RecordBuilder<RoboMaterial>& r);
};
template <>
struct RecordFields<CarMaterial> {
  static void Describe(RecordBuilder<CarMaterial>& r);
};
template <>
struct RecordFields<SmallroboMaterial> {
  static void Describe(RecordBuilder<SmallroboMaterial>& r);
};

class ManageMaterial : public ComponentOf<ManageMaterial> {
 public:
  std::vector<RoboMaterial> roboMaterial;
  std::vector<Ref<Material>> robomaterials;
  std::vector<CarMaterial> carMaterial;
  std::vector<Ref<Material>> carmaterials;
  std::vector<SmallroboMaterial> smallroboMaterial;
  std::vector<Ref<Material>> minirobomaterials;

  // Robot, small robot, car, in that order.
  void OnEnable() override;
  void SetRoboMat();
  void SetMiniRoboMat();
  void SetCarMat();
};

}  // namespace sb
