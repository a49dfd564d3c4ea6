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

#include <string>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

template <class T>
class TypeBuilder;

class VehicleCameraRig final : public ComponentOf<VehicleCameraRig> {
 public:
  Ref<GameObject> target;
  float followSpeed = 10.0f;
  float turnSpeed = 4.0f;
  bool followPitch = false;

  void SetTarget(GameObject* newTarget);

  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;

  static void Describe(TypeBuilder<VehicleCameraRig>& t);
  static std::string Dump(const VehicleCameraRig& r);

 private:
  bool snap_ = true;
  Ref<GameObject> followed_;
};

}  // namespace sb
