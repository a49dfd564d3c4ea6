#pragma once
// The jet form's input reader: turns the named input into calls on the jet flight controller
// on the same object, its weapon controller and its view, every frame while Active. It
// registers itself with the flight controller when created, so the kit's own reader stays
// quiet even while Active is false (the jet then flies on without input).
//
// Fire1 held shoots the current weapon, Fire2 switches to the next, C switches the view; the
// axes steer (h, -v) and turn the yaw; LeftShift boosts (engine pitch 2) and widens the jet
// camera's field of view to 80, back to 60 on release, over 0.5 s of game time.

#include "platform/audio/audio_source.h"
#include "platform/core/component.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/tween/tween.h"

namespace sb {

class Camera;
class JetView;
class JetWeaponController;

class PlayerControllerManager : public ComponentOf<PlayerControllerManager> {
 public:
  Ref<JetFlightController> flight;  // found on the same object when created
  bool Active = true;
  bool SimpleControl = false;
  Ref<AudioSource> jetSource;  // the engine sound, found on the same object when created

  void Awake() override;
  void Update() override;

 private:
  JetWeaponController* Weapons(JetFlightController& jet) const;
  JetView* View(const JetFlightController& jet) const;
  Camera* JetCamera(const JetFlightController& jet) const;
  void TweenFieldOfView(const JetFlightController& jet, float fieldOfView);

  Tween fovTween_;
};

}  // namespace sb
