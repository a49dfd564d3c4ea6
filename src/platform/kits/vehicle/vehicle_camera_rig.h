#pragma once
// The vehicle's camera rig: its object follows a target object smoothly, turning with the
// target's heading; the camera itself is a child object, placed by the designer (behind and
// above, looking at the car). It moves in LateUpdate, after the car has.
//
//   target                            the object followed (designer field or SetTarget)
//   followSpeed                       how fast the rig closes on the target's position, per
//                                     second (0 snaps)
//   turnSpeed                         the same for the heading (0 snaps)
//   followPitch                       also tilt with the target (off: the rig stays level)
//   SetTarget(object)                 follows it from now on, placed there at once
//   look                              the player's look (look_input.h) turns the rig about the
//                                     car, up to maxLookPitch up or down; it swings back behind
//                                     the car lookReturnDelay seconds after the last look, at
//                                     lookReturnSpeed degrees a second

#include <string>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/kits/character/look_input.h"

namespace sb {

template <class T>
class TypeBuilder;

class VehicleCameraRig final : public ComponentOf<VehicleCameraRig> {
 public:
  Ref<GameObject> target;
  float followSpeed = 10.0f;
  float turnSpeed = 4.0f;
  bool followPitch = false;
  LookAxes look;
  float maxLookPitch = 35.0f;
  float lookReturnDelay = 1.5f;
  float lookReturnSpeed = 120.0f;

  const FreeLook& freeLook() const { return freeLook_; }

  void SetTarget(GameObject* newTarget);

  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;

  static void Describe(TypeBuilder<VehicleCameraRig>& t);
  static std::string Dump(const VehicleCameraRig& r);

 private:
  bool snap_ = true;
  Ref<GameObject> followed_;
  FreeLook freeLook_;
  Quat base_{1.0f, 0.0f, 0.0f, 0.0f};  // the rig's heading before the look is added
};

}  // namespace sb
