#pragma once
// The mode buttons of the selection scene: transport and shooting each log their event, set the
// mode in GameConstant::SelectedMod, swap the mode screen for that mode's level screen and
// request an interstitial. Becoming active shows the screen's normal banner.

#include "platform/core/component.h"
#include "platform/core/object.h"

namespace sb {

class GameObject;

class ModeSelection final : public ComponentOf<ModeSelection> {
 public:
  Ref<GameObject> TransportScreen;
  Ref<GameObject> ShootingScreen;
  Ref<GameObject> modeSlectionScreen;

  void OnEnable() override;

  void TransportMode();
  void ShootingMode();
};

}  // namespace sb
