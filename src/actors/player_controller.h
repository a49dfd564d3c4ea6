#pragma once
// A form object's description: which robot and form it is, the forms it can turn into, its
// weapons, skins, effect objects and extra buttons.

#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/kits/weapons/launcher.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/texture.h"
#include "vocabulary/player_type.h"

namespace sb {

// One transformation target of a form.
struct PlayerGroup {
  float duration = 0.0f;  // seconds the transformation lasts
  PlayerType playerType = PlayerType::Robot;
  Ref<GameObject> playerObject;  // shown while the transformation plays
  Vec3 OffSet{0.0f};
};

template <>
struct RecordFields<PlayerGroup> {
  static void Describe(RecordBuilder<PlayerGroup>& r);
};

// One skin; the last two textures may be empty.
struct MaterialGroup {
  Ref<Texture> mainTexture;
  Ref<Texture> metallicTexture;
  Ref<Texture> emissiveTexture;
};

template <>
struct RecordFields<MaterialGroup> {
  static void Describe(RecordBuilder<MaterialGroup>& r);
};

class PlayerController : public ComponentOf<PlayerController> {
 public:
  int playerIndex = 0;
  PlayerType playerType = PlayerType::Robot;
  std::vector<PlayerGroup> transformationGroups;
  std::vector<Ref<Launcher>> Weapons;
  std::vector<MaterialGroup> materialGroups;  // indexed by playerIndex
  std::vector<Ref<MeshRenderer>> playerRenderers;
  Ref<GameObject> groundSlamParticle;
  Ref<GameObject> jumpEndParticle;
  Ref<GameObject> playerDeath;
  Ref<GameObject> missileFireButton;
  bool isRoll = false;
  Ref<GameObject> rollButton;

  // Applies the skin each time the form shows.
  void OnEnable() override;
  void SetPlayerMaterial();
  // The duration of the last entry for the target; 0 when there is none.
  float GetTransformationDuration(PlayerType targetPlayerType) const;
  // Frees the weapons' lock on a killed enemy and detonates missiles in flight.
  void ResetWeaponSystem(GameObject* Enemy);
};

}  // namespace sb
