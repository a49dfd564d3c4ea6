#pragma once
// An arcade car on Bullet's raycast vehicle. Its object needs a dynamic Rigidbody with a solid
// collider (the chassis); the four wheel fields name child objects placed where each wheel's
// centre rests, with their local X along the axle. The wheels' rays see solid colliders only,
// never the car's own.
//
// Input, read by name: verticalAxis drives (forward, or brakes while the car rolls backwards;
// backwards, or brakes while it rolls forwards), horizontalAxis steers, handbrakeKey (Space)
// locks the rear wheels. inputEnabled false brakes the car to a stop; a kinematic body (held by
// the game) is left alone.
//
// Forces are given as accelerations of the car (m/s^2), so they don't change with its mass.
// The steering angle shrinks towards steerAtTopSpeed x maxSteerAngle as the car nears topSpeed;
// the engine stops pushing at topSpeed (reverseSpeed backwards).
//
//   speed                             signed, m/s along the car's forward axis
//   steerAngle, throttle, isBraking, isHandbraking, wheelCount, WheelGrounded(i)

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/kits/named_key.h"

class btRigidBody;

namespace sb {

enum class DriveWheels { Rear, Front, All };
template <>
struct EnumNames<DriveWheels> {
  static const std::vector<std::pair<std::string_view, DriveWheels>>& Values();
};

// The Bullet side, rebuilt whenever the chassis body changes. A copy of the car (Instantiate)
// starts without one and builds its own.
struct VehicleRig;
class VehicleRigHandle {
 public:
  VehicleRigHandle();
  VehicleRigHandle(const VehicleRigHandle&);
  VehicleRigHandle& operator=(const VehicleRigHandle&);
  ~VehicleRigHandle();
  VehicleRig* get() const { return rig_.get(); }
  void reset(std::unique_ptr<VehicleRig> rig);

 private:
  std::unique_ptr<VehicleRig> rig_;
};

class VehicleController final : public ComponentOf<VehicleController> {
 public:
  // Wheels
  Ref<GameObject> frontLeftWheel;
  Ref<GameObject> frontRightWheel;
  Ref<GameObject> rearLeftWheel;
  Ref<GameObject> rearRightWheel;
  float wheelRadius = 0.4f;
  float suspensionRestLength = 0.25f;
  float suspensionStiffness = 35.0f;  // per unit of the car's mass
  float suspensionDamping = 3.0f;     // relaxation
  float suspensionCompression = 4.5f;
  float wheelGrip = 2.5f;      // Bullet's friction slip
  float rollInfluence = 0.1f;  // under 1 keeps the car from rolling over in turns
  // Driving
  DriveWheels drive = DriveWheels::Rear;
  float acceleration = 9.0f;
  float brakeDeceleration = 18.0f;
  float handbrakeDeceleration = 12.0f;
  float rollingResistance = 1.0f;  // slows a car with no throttle
  float topSpeed = 28.0f;
  float reverseSpeed = 8.0f;
  float maxSteerAngle = 32.0f;
  float steerSpeed = 140.0f;  // degrees per second the wheels turn
  float steerAtTopSpeed = 0.35f;
  int wheelLayers = -1;
  // Input
  bool inputEnabled = true;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  NamedKey handbrakeKey{Key::Space};

  // State
  float speed() const;
  float steerAngle() const { return steer_; }
  float throttle() const { return throttle_; }
  bool isBraking() const { return braking_; }
  bool isHandbraking() const { return handbrake_; }
  int wheelCount() const;
  bool WheelGrounded(int wheel) const;

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<VehicleController>& t);
  static std::string Dump(const VehicleController& v);

 private:
  struct WheelRest {
    Ref<GameObject> object;
    Vec3 position{0.0f};                    // in the car's unscaled frame
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};  // relative to the car
    bool front = false;
  };
  void Build(btRigidBody& chassis);
  void Drive(float dt);

  std::vector<WheelRest> wheels_;
  VehicleRigHandle rig_;
  float input_[2] = {0.0f, 0.0f};  // steer, throttle
  bool handbrakeHeld_ = false;
  float steer_ = 0.0f;
  float throttle_ = 0.0f;
  bool braking_ = false;
  bool handbrake_ = false;
};

}  // namespace sb
