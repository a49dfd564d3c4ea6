/*
 * Moves its object to the followed vehicle each LateUpdate and turns it with the vehicle, adding
 * the player's free look on top. Position and direction are smoothed separately, unless snap_ asks
 * for an immediate join. Enabling, starting or changing the target sets snap_, and the next update
 * that has a target clears it.
 */
#include "platform/kits/vehicle/vehicle_camera_rig.h"

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/character/motion_support.h"

namespace sb {

SB_REGISTER(VehicleCameraRig) {
  VehicleCameraRig::Describe(t);
}

void VehicleCameraRig::Describe(TypeBuilder<VehicleCameraRig>& t) {
  t.Field("target", &VehicleCameraRig::target, "the vehicle it follows")
      .Field("followSpeed", &VehicleCameraRig::followSpeed,
             "how fast it closes on the vehicle; 0 snaps")
      .Field("turnSpeed", &VehicleCameraRig::turnSpeed,
             "how fast it turns with the vehicle; 0 snaps")
      .Field("followPitch", &VehicleCameraRig::followPitch,
             "tilts with the vehicle; else stays level")
      .Field("maxLookPitch", &VehicleCameraRig::maxLookPitch,
             "degrees the player may look up or down")
      .Field("lookReturnDelay", &VehicleCameraRig::lookReturnDelay,
             "seconds after the last look before it swings back")
      .Field("lookReturnSpeed", &VehicleCameraRig::lookReturnSpeed,
             "degrees a second it swings back")
      .DumpState(&VehicleCameraRig::Dump);
}

std::string VehicleCameraRig::Dump(const VehicleCameraRig& r) {
  return "target=" + DumpObject(r.target.Get()) + " lookYaw=" + FormatNumber(r.freeLook_.yaw) +
         " lookPitch=" + FormatNumber(r.freeLook_.pitch);
}

void VehicleCameraRig::SetTarget(GameObject* newTarget) {
  target = Ref<GameObject>(newTarget);
  snap_ = true;
}

// Switched on (or back on), it joins its target at once instead of sliding there.
void VehicleCameraRig::OnEnable() {
  snap_ = true;
  // Forgets any look left from before, so the view starts straight ahead.
  freeLook_ = FreeLook{};
}

void VehicleCameraRig::Start() {
  snap_ = true;
}

void VehicleCameraRig::LateUpdate() {
  const GameObject* followed = target.Get();
  // Comes before the early return, so that losing the target is passed on as null.
  DrawnWith(transform(), followed ? &followed->transform() : nullptr);
  if (!followed) return;
  // A target set straight into the field (not through SetTarget) is joined at once too.
  if (!(followed_ == target)) snap_ = true;
  followed_ = target;
  const Transform& t = followed->transform();
  const float dt = Engine::Current().time().deltaTime();
  const Vec3 forward = t.forward();
  const Quat wanted =
      followPitch ? LookRotation(forward, t.up()) : LookRotation(Flatten(forward), Vec3(0, 1, 0));
  Transform& rig = transform();
  freeLook_.Update(ReadLook(look, dt), dt, -maxLookPitch, maxLookPitch, lookReturnDelay,
                   lookReturnSpeed);
  if (snap_) {
    // The smoothing below starts from base_, so a snap has to set it as well as the transform.
    base_ = wanted;
    rig.SetPositionAndRotation(t.position(), base_ * freeLook_.rotation());
    snap_ = false;
    return;
  }
  const Vec3 position = glm::mix(rig.position(), t.position(), SmoothFactor(followSpeed, dt));
  // base_ holds the smoothed direction without the look. Reading it back from the transform
  // instead would mix the look into the next frame's smoothing.
  base_ = glm::slerp(base_, wanted, SmoothFactor(turnSpeed, dt));
  rig.SetPositionAndRotation(position, base_ * freeLook_.rotation());
}

}  // namespace sb
