/*
 * Runs a car on Bullet's raycast vehicle in four stages. Awake records where the wheel objects
 * rest relative to the car, Update samples the input, FixedUpdate turns it into forces on the
 * chassis, and LateUpdate poses the wheel objects from the result. The Bullet side lives in a rig
 * that points at the current chassis body and shape, so FixedUpdate compares both at each step and
 * drops or rebuilds the rig when they no longer match. The rig refers to the wheel records by
 * index, so these must not be reordered while it exists.
 */
#include "platform/kits/vehicle/vehicle_controller.h"

#include <BulletDynamics/Vehicle/btRaycastVehicle.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/character/motion_support.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace sb {
namespace {

btVector3 Bt(const Vec3& v) {
  return btVector3(v.x, v.y, v.z);
}
Vec3 FromBt(const btVector3& v) {
  return Vec3(v.x(), v.y(), v.z());
}
// Bullet's accessors are named, but Quat takes w first, so the order of the arguments matters.
Quat FromBt(const btQuaternion& q) {
  return Quat(q.w(), q.x(), q.y(), q.z());
}

// What a wheel stands on: the vehicle treats every hit as fixed ground.
btRigidBody& FixedGround() {
  // Mass 0 makes the body immovable. One instance serves every car, so nothing may be stored on
  // it.
  static btRigidBody ground(0, nullptr, nullptr);
  return ground;
}

// The wheels' rays, through the world's queries: solid colliders only, the car's own skipped.
struct WheelRaycaster final : btVehicleRaycaster {
  const Transform* car = nullptr;
  LayerMask mask = kAllLayers;

  // Bullet reads a null return as no contact. The fraction runs from 0 at the start of the ray to
  // 1 at its end: with a 0.25 m suspension and a 0.4 m wheel the ray is 0.65 m long, so a hit at
  // 0.52 m gives 0.8, which leaves 0.12 m of suspension above the wheel's centre.
  void* castRay(const btVector3& from, const btVector3& to,
                btVehicleRaycasterResult& result) override {
    const Vec3 start = FromBt(from);
    const Vec3 reach = FromBt(to) - start;
    const float length = glm::length(reach);
    const auto hit = CastIgnoring(start, reach, length, 0.0f, mask, car);
    // A ray without length counts as a miss, which also keeps the division below away from zero.
    if (!hit || length <= 0.0f) return nullptr;
    result.m_hitPointInWorld = Bt(hit->point);
    result.m_hitNormalInWorld = Bt(hit->normal);
    result.m_distFraction = hit->distance / length;
    return &FixedGround();
  }
};

}  // namespace

// The vehicle keeps raw pointers to the chassis and the raycaster. The raycaster is therefore
// declared before the vehicle, to be destroyed after it, and the rig must stay at one heap address
// once built.
struct VehicleRig {
  btRigidBody* chassis = nullptr;
  const btCollisionShape* shape = nullptr;  // the compound its centre of mass was read from
  WheelRaycaster raycaster;
  std::unique_ptr<btRaycastVehicle> vehicle;
  std::vector<int> restIndex;  // for each of the vehicle's wheels, its entry in wheels_
  std::vector<bool> grounded;
};

VehicleRigHandle::VehicleRigHandle() = default;
// Copies nothing, because two cars sharing a rig would push the same chassis. Assignment likewise
// leaves the destination's own rig in place.
VehicleRigHandle::VehicleRigHandle(const VehicleRigHandle&) {}
VehicleRigHandle& VehicleRigHandle::operator=(const VehicleRigHandle&) {
  return *this;
}
// Defined here, where VehicleRig is complete, since unique_ptr needs the full type to delete it.
VehicleRigHandle::~VehicleRigHandle() = default;
void VehicleRigHandle::reset(std::unique_ptr<VehicleRig> rig) {
  rig_ = std::move(rig);
}

const std::vector<std::pair<std::string_view, DriveWheels>>& EnumNames<DriveWheels>::Values() {
  static const std::vector<std::pair<std::string_view, DriveWheels>> values = {
      {"Rear", DriveWheels::Rear}, {"Front", DriveWheels::Front}, {"All", DriveWheels::All}};
  return values;
}

SB_REGISTER(VehicleController) {
  VehicleController::Describe(t);
}

void VehicleController::Describe(TypeBuilder<VehicleController>& t) {
  t.Field("frontLeftWheel", &VehicleController::frontLeftWheel,
          "child placed at the front left wheel's centre, X along the axle")
      .Field("frontRightWheel", &VehicleController::frontRightWheel,
             "child placed at the front right wheel's centre")
      .Field("rearLeftWheel", &VehicleController::rearLeftWheel,
             "child placed at the rear left wheel's centre")
      .Field("rearRightWheel", &VehicleController::rearRightWheel,
             "child placed at the rear right wheel's centre")
      .Field("wheelRadius", &VehicleController::wheelRadius, "metres")
      .Field("suspensionRestLength", &VehicleController::suspensionRestLength,
             "metres of suspension at rest")
      .Field("suspensionStiffness", &VehicleController::suspensionStiffness,
             "per unit of the car's mass")
      .Field("suspensionDamping", &VehicleController::suspensionDamping,
             "damping while the suspension stretches back")
      .Field("suspensionCompression", &VehicleController::suspensionCompression,
             "damping while the suspension squeezes")
      .Field("wheelGrip", &VehicleController::wheelGrip, "Bullet's friction slip")
      .Field("rollInfluence", &VehicleController::rollInfluence,
             "under 1 keeps the car from rolling over in turns")
      .Field("drive", &VehicleController::drive, "which wheels the engine turns")
      .Field("acceleration", &VehicleController::acceleration, "m/s^2 the engine gives")
      .Field("brakeDeceleration", &VehicleController::brakeDeceleration,
             "m/s^2 the brakes take off")
      .Field("handbrakeDeceleration", &VehicleController::handbrakeDeceleration,
             "m/s^2 the handbrake takes off")
      .Field("rollingResistance", &VehicleController::rollingResistance,
             "slows a car with no throttle")
      .Field("topSpeed", &VehicleController::topSpeed,
             "m/s forwards where the engine stops pushing")
      .Field("reverseSpeed", &VehicleController::reverseSpeed,
             "m/s backwards where the engine stops pushing")
      .Field("maxSteerAngle", &VehicleController::maxSteerAngle,
             "degrees the front wheels turn at most")
      .Field("steerSpeed", &VehicleController::steerSpeed, "degrees per second the wheels turn")
      .Field("steerAtTopSpeed", &VehicleController::steerAtTopSpeed,
             "share of maxSteerAngle left at top speed")
      .Field("wheelLayers", &VehicleController::wheelLayers,
             "layer mask of what the wheels stand on")
      .Field("inputEnabled", &VehicleController::inputEnabled,
             "reads the player's input; false: brakes to a stop")
      .Field("horizontalAxis", &VehicleController::horizontalAxis, "the named axis that steers")
      .Field("verticalAxis", &VehicleController::verticalAxis,
             "the named axis that drives and brakes")
      .Field("handbrakeKey", &VehicleController::handbrakeKey, "the key that locks the rear wheels")
      .DumpState(&VehicleController::Dump);
}

// The wheel counts come from the rig, so both read 0 while there is none; contact is as of the
// last driven step.
std::string VehicleController::Dump(const VehicleController& v) {
  int grounded = 0;
  for (int i = 0; i < v.wheelCount(); ++i) grounded += v.WheelGrounded(i);
  return "speed=" + FormatNumber(v.speed()) + " steerAngle=" + FormatNumber(v.steer_) +
         " throttle=" + FormatNumber(v.throttle_) + " isBraking=" + (v.braking_ ? "1" : "0") +
         " isHandbraking=" + (v.handbrake_ ? "1" : "0") +
         " wheels=" + std::to_string(v.wheelCount()) +
         " groundedWheels=" + std::to_string(grounded) +
         " inputEnabled=" + (v.inputEnabled ? "1" : "0");
}

void VehicleController::Awake() {
  // Where the wheels rest, before this component starts moving them.
  wheels_.clear();
  const Transform& car = transform();
  // Undoes the car's rotation but not its scale, so offsets stay in world metres. For a car turned
  // 90 degrees about Y, a wheel 2 m away along world X is stored as 2 m along local Z.
  const Quat toCar = glm::inverse(car.rotation());
  const Ref<GameObject>* named[] = {&frontLeftWheel, &frontRightWheel, &rearLeftWheel,
                                    &rearRightWheel};
  for (int i = 0; i < 4; ++i) {
    const GameObject* wheel = named[i]->Get();
    // A missing wheel leaves no gap: the later ones move down an index, so wheel numbers follow
    // the order of this list, not the fields.
    if (!wheel) continue;
    WheelRest rest;
    rest.object = *named[i];
    rest.position = toCar * (wheel->transform().position() - car.position());
    rest.rotation = toCar * wheel->transform().rotation();
    rest.front = i < 2;
    wheels_.push_back(rest);
  }
  if (wheels_.size() < 4)
    Log::Warning(gameObject().Path() + ": VehicleController has " + std::to_string(wheels_.size()) +
                 " of its 4 wheels");
}

// Frames and fixed steps don't run one to one, so the latest sample is kept for however many steps
// follow.
void VehicleController::Update() {
  input_[0] = Input::GetAxis(horizontalAxis);
  input_[1] = Input::GetAxis(verticalAxis);
  handbrakeHeld_ = handbrakeKey.Held();
}

void VehicleController::OnDisable() {
  rig_.reset(nullptr);
}

void VehicleController::FixedUpdate() {
  Rigidbody* body = gameObject().GetComponent<Rigidbody>();
  btRigidBody* chassis = body ? body->bulletBody() : nullptr;
  // The world gives the body its shape, and so its centre of mass, at its first step.
  if (!chassis || !chassis->isInWorld() || !chassis->getCollisionShape() || wheels_.empty()) {
    // Without a usable body the rig must go, or it would keep a pointer to a chassis that may be
    // deleted.
    rig_.reset(nullptr);
    return;
  }
  // A new shape can move the centre of mass, which the wheel mounts are measured from, so a
  // changed shape forces a rebuild just as a changed body does.
  const VehicleRig* rig = rig_.get();
  if (!rig || rig->chassis != chassis || rig->shape != chassis->getCollisionShape())
    Build(*chassis);
  // Tested after the build, so a held car still has a rig for LateUpdate to place its wheels with.
  if (body->isKinematic) return;
  // A resting chassis must not sleep: the suspension pushes it every step.
  chassis->forceActivationState(DISABLE_DEACTIVATION);
  Drive(Engine::Current().time().fixedDeltaTime());
}

// Suspension settings, wheel radius, roll influence and layers are read here alone, so a change
// during play waits for the next rebuild. Drive reads grip, engine, brake and steering settings at
// each step.
void VehicleController::Build(btRigidBody& chassis) {
  auto rig = std::make_unique<VehicleRig>();
  rig->chassis = &chassis;
  rig->shape = chassis.getCollisionShape();
  rig->raycaster.car = &transform();
  rig->raycaster.mask = static_cast<LayerMask>(wheelLayers);
  // Bullet stores the inverse mass, which is 0 for a body that forces can't move; 1 then stands in
  // to avoid dividing by zero.
  const float mass = chassis.getInvMass() > 0 ? 1.0f / chassis.getInvMass() : 1.0f;
  btRaycastVehicle::btVehicleTuning tuning;
  tuning.m_suspensionStiffness = suspensionStiffness;
  tuning.m_suspensionCompression = suspensionCompression;
  tuning.m_suspensionDamping = suspensionDamping;
  tuning.m_frictionSlip = wheelGrip;
  // Bullet wants centimetres: 0.25 m becomes 25, letting the suspension range from 0 to 0.5 m
  // around its rest length.
  tuning.m_maxSuspensionTravelCm = std::max(suspensionRestLength, 0.01f) * 100.0f;
  // The suspension force Bullet computes is per unit of mass; don't let its default cap clip it.
  tuning.m_maxSuspensionForce = mass * 200.0f;
  rig->vehicle = std::make_unique<btRaycastVehicle>(tuning, &chassis, &rig->raycaster);
  // Right is X, up is Y and forward is Z. The down and axle directions given to addWheel are in
  // this same frame.
  rig->vehicle->setCoordinateSystem(0, 1, 2);
  // Bullet's chassis frame sits at the body's centre of mass. Read here, where the world has
  // just written the body's pose to the transform.
  const Transform& car = transform();
  const Vec3 com =
      glm::inverse(car.rotation()) * (FromBt(chassis.getCenterOfMassPosition()) - car.position());
  for (std::size_t i = 0; i < wheels_.size(); ++i) {
    const WheelRest& rest = wheels_[i];
    // The mount sits one rest length above the wheel's resting centre, so the wheel hangs back
    // where it was placed. A wheel at height 0.4 with 0.25 of suspension and a centre of mass at
    // 0.5 gets a mount at 0.15.
    const Vec3 hardPoint = rest.position + Vec3(0.0f, suspensionRestLength, 0.0f) - com;
    btWheelInfo& info =
        rig->vehicle->addWheel(Bt(hardPoint), btVector3(0, -1, 0), btVector3(-1, 0, 0),
                               suspensionRestLength, wheelRadius, tuning, rest.front);
    // Bullet's tuning has no roll influence, so it is set on the wheel itself.
    info.m_rollInfluence = rollInfluence;
    rig->restIndex.push_back(static_cast<int>(i));
  }
  rig->grounded.assign(wheels_.size(), false);
  rig_.reset(std::move(rig));
}

// Only motion along the car's nose counts: sliding at 10 m/s, 60 degrees off the nose, reads as 5,
// and sliding straight sideways as 0.
float VehicleController::speed() const {
  const Rigidbody* body = gameObject().GetComponent<Rigidbody>();
  return body ? glm::dot(body->velocity(), transform().forward()) : 0.0f;
}

int VehicleController::wheelCount() const {
  return rig_.get() ? static_cast<int>(rig_.get()->restIndex.size()) : 0;
}

bool VehicleController::WheelGrounded(int wheel) const {
  const VehicleRig* rig = rig_.get();
  return rig && wheel >= 0 && wheel < wheelCount() && rig->grounded[wheel];
}

// Needs the rig FixedUpdate has just checked or built. Works in accelerations first and multiplies
// by mass at the end, so cars of different mass respond alike.
void VehicleController::Drive(float dt) {
  VehicleRig& rig = *rig_.get();
  btRaycastVehicle& vehicle = *rig.vehicle;
  const float mass = rig.chassis->getInvMass() > 0 ? 1.0f / rig.chassis->getInvMass() : 1.0f;
  const float v = inputEnabled ? std::clamp(input_[1], -1.0f, 1.0f) : 0.0f;
  const float h = inputEnabled ? std::clamp(input_[0], -1.0f, 1.0f) : 0.0f;
  const float forward = speed();
  float push = 0.0f;   // m/s^2 along the car
  float brake = 0.0f;  // m/s^2 against its motion
  if (!inputEnabled) {
    brake = brakeDeceleration;
  } else if (v > 0.01f) {
    if (forward < -0.5f)
      brake = v * brakeDeceleration;
    else if (forward < topSpeed)
      push = v * acceleration;
  } else if (v < -0.01f) {
    if (forward > 0.5f)
      brake = -v * brakeDeceleration;
    else if (-forward < reverseSpeed)
      push = v * acceleration;
  } else {
    brake = rollingResistance;
  }
  throttle_ = push != 0.0f ? v : 0.0f;
  // Coasting doesn't count as braking, nor does a touch too light to exceed rolling resistance: an
  // input of 0.05 against the motion gives 0.9 of 18, below the default 1.
  braking_ = brake > rollingResistance || (!inputEnabled && brake > 0.0f);
  handbrake_ = inputEnabled && handbrakeHeld_;

  const float fastness = topSpeed > 0 ? std::clamp(std::abs(forward) / topSpeed, 0.0f, 1.0f) : 0;
  // The limit falls in a straight line with speed, forwards or backwards. At 14 of 28 m/s the
  // default 32 degrees become 32 x 0.675 = 21.6, and at top speed 11.2.
  const float steerLimit = maxSteerAngle * (1.0f + (steerAtTopSpeed - 1.0f) * fastness);
  // The wheels turn and recentre at the same rate: 140 degrees per second is 2.8 degrees in a 0.02
  // s step.
  steer_ = MoveTowards(steer_, h * steerLimit, std::max(steerSpeed, 0.0f) * dt);

  // Counted before any force is set, because the shares below are divided by these totals.
  int driven = 0, rear = 0;
  for (int i = 0; i < wheelCount(); ++i) {
    const bool front = wheels_[rig.restIndex[i]].front;
    rear += !front;
    driven += drive == DriveWheels::All || (drive == DriveWheels::Front) == front;
  }
  const int count = std::max(wheelCount(), 1);
  for (int i = 0; i < wheelCount(); ++i) {
    const bool front = wheels_[rig.restIndex[i]].front;
    const bool isDriven = drive == DriveWheels::All || (drive == DriveWheels::Front) == front;
    vehicle.setSteeringValue(front ? glm::radians(steer_) : 0.0f, i);
    // The driven wheels split the force: 9 m/s^2 on a 1200 kg car with two of them is 5400 N each.
    // Set even when zero, since Bullet keeps the last value.
    vehicle.applyEngineForce(isDriven && driven ? push * mass / driven : 0.0f, i);
    // Bullet's brake is the largest impulse a wheel's rolling friction may take per step.
    float impulse = brake * mass * dt / count;
    // Comes on top of the foot brake and is shared by the rear wheels alone: 12 m/s^2 at 1200 kg
    // over 0.02 s is 144 N s for each of two.
    if (handbrake_ && !front && rear) impulse += handbrakeDeceleration * mass * dt / rear;
    vehicle.setBrake(impulse, i);
    // A locked rear axle slides, as a handbrake turn should.
    vehicle.getWheelInfo(i).m_frictionSlip = handbrake_ && !front ? wheelGrip * 0.6f : wheelGrip;
  }
  // Casts the rays and applies suspension and friction to the chassis, so it must follow the
  // settings above and precede the contact readings below.
  vehicle.updateVehicle(dt);
  for (int i = 0; i < wheelCount(); ++i)
    rig.grounded[i] = vehicle.getWheelInfo(i).m_raycastInfo.m_isInContact;
}

void VehicleController::LateUpdate() {
  VehicleRig* rig = rig_.get();
  const Rigidbody* body = gameObject().GetComponent<Rigidbody>();
  // The body may have gone since the last step; never touch a chassis that isn't current.
  if (!rig || !body || body->bulletBody() != rig->chassis) return;
  for (int i = 0; i < wheelCount(); ++i) {
    const WheelRest& rest = wheels_[rig->restIndex[i]];
    GameObject* wheel = rest.object.Get();
    // A destroyed wheel object is just not drawn; its ray goes on carrying the car.
    if (!wheel) continue;
    // False takes the chassis's current pose instead of the motion state's interpolated one.
    rig->vehicle->updateWheelTransform(i, false);
    const btTransform& pose = rig->vehicle->getWheelInfo(i).m_worldTransform;
    // The resting rotation goes on the right, so steering and spin turn the wheel as the designer
    // oriented it.
    wheel->transform().SetPositionAndRotation(FromBt(pose.getOrigin()),
                                              FromBt(pose.getRotation()) * rest.rotation);
  }
}

}  // namespace sb
