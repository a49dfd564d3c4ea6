/*
 * Copies per-robot texture sets onto shared materials through one template, ApplySkin, which the
 * three Set methods call with their own set array, texture member and material array. Enabling the
 * component runs all three, and each is also registered as a handler that can be called by name.
 * The saved robot number is read from the preferences on each call and not kept here, so after it
 * changes the materials follow only once a Set method runs again.
 */
#include "actors/manage_material.h"

#include <cstddef>

#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

constexpr int kFirstRobot = 1;
constexpr int kLastRobot = 5;

// Texture i of the selected robot's set onto shared material i. A set shorter than the
// materials, or a robot number beyond the sets, is a scene mistake: the rest stays as it is.
template <class Set>
void ApplySkin(const std::vector<Set>& sets, std::vector<Ref<Texture>> Set::*textures,
               const std::vector<Ref<Material>>& materials) {
  // The fallback of 0 lies below kFirstRobot, so with no saved choice the materials keep their
  // textures.
  const int robot = Services::prefs().GetInt(pref_keys::kSelectedRat, 0);
  if (robot < kFirstRobot || robot > kLastRobot) return;
  // The range check above keeps this subtraction from going negative and wrapping to a huge index.
  // Robot 3 uses set 2; with only two sets given, 2 >= 2 returns on the next line.
  const std::size_t set = static_cast<std::size_t>(robot - 1);
  if (set >= sets.size()) return;
  const std::vector<Ref<Texture>>& chosen = sets[set].*textures;
  for (std::size_t i = 0; i < materials.size() && i < chosen.size(); ++i) {
    // An empty material slot is skipped but still uses up its index, so the later pairs stay
    // aligned. An empty texture is not skipped; it is passed on as it is.
    if (Material* material = materials[i].Get()) material->SetTexture("_MainTex", chosen[i]);
  }
}

}  // namespace

void RecordFields<RoboMaterial>::Describe(RecordBuilder<RoboMaterial>& r) {
  r.Field("robotextures", &RoboMaterial::robotextures);
}
void RecordFields<CarMaterial>::Describe(RecordBuilder<CarMaterial>& r) {
  r.Field("cartextures", &CarMaterial::cartextures);
}
void RecordFields<SmallroboMaterial>::Describe(RecordBuilder<SmallroboMaterial>& r) {
  r.Field("srobotextures", &SmallroboMaterial::srobotextures);
}

void ManageMaterial::OnEnable() {
  SetRoboMat();
  SetMiniRoboMat();
  SetCarMat();
}

void ManageMaterial::SetRoboMat() {
  ApplySkin(roboMaterial, &RoboMaterial::robotextures, robomaterials);
}

void ManageMaterial::SetMiniRoboMat() {
  ApplySkin(smallroboMaterial, &SmallroboMaterial::srobotextures, minirobomaterials);
}

void ManageMaterial::SetCarMat() {
  ApplySkin(carMaterial, &CarMaterial::cartextures, carmaterials);
}

SB_REGISTER(ManageMaterial) {
  t.Field("roboMaterial", &ManageMaterial::roboMaterial, "per robot, the textures of robomaterials")
      .Field("robomaterials", &ManageMaterial::robomaterials,
             "the robot's materials, skinned per robot")
      .Field("carMaterial", &ManageMaterial::carMaterial, "per robot, the textures of carmaterials")
      .Field("carmaterials", &ManageMaterial::carmaterials,
             "the car form's materials, skinned per robot")
      .Field("smallroboMaterial", &ManageMaterial::smallroboMaterial,
             "per robot, the textures of minirobomaterials")
      .Field("minirobomaterials", &ManageMaterial::minirobomaterials,
             "the small robot's materials, skinned per robot")
      .Handler("SetRoboMat", &ManageMaterial::SetRoboMat)
      .Handler("SetMiniRoboMat", &ManageMaterial::SetMiniRoboMat)
      .Handler("SetCarMat", &ManageMaterial::SetCarMat);
}

}  // namespace sb
