#pragma once
// A physics world with a wide static ground box (top at y = 0) and named input, for the
// movement kits' tests; builders for a robot, a car and a jet made of plain colliders.

#include "platform/input/input.h"
#include "platform/kits/character/third_person_character.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/kits/vehicle/vehicle_controller.h"
#include "platform/physics/physics_fixture.h"

namespace sb::testing {

class KitWorldTest : public PhysicsTest {
 public:
  KitWorldTest() : input(engine.AddSystem<InputSystem>().state()) {
    Box("Ground", Vec3(0.0f, -0.5f, 0.0f), Vec3(400.0f, 1.0f, 400.0f));
  }

  // A 1.8 m capsule standing with its feet at position.
  ThirdPersonCharacter& Robot(const Vec3& position, const std::string& name = "Robot") {
    return MakeRobot(Object(name, position));
  }
  ThirdPersonCharacter& MakeRobot(GameObject& o) {
    auto& capsule = o.AddComponent<CapsuleCollider>();
    capsule.center = Vec3(0.0f, 0.9f, 0.0f);
    capsule.radius = 0.4f;
    capsule.height = 1.8f;
    o.AddComponent<Rigidbody>().mass = 70.0f;
    return o.AddComponent<ThirdPersonCharacter>();
  }

  // A 1200 kg car: a chassis box and four wheel objects 0.4 m in radius.
  VehicleController& Car(const Vec3& position) {
    GameObject& o = Object("Car", position);
    auto& chassis = o.AddComponent<BoxCollider>();
    chassis.center = Vec3(0.0f, 0.8f, 0.0f);
    chassis.size = Vec3(1.8f, 0.6f, 4.0f);
    o.AddComponent<Rigidbody>().mass = 1200.0f;
    auto wheel = [&](const char* name, float x, float z) {
      GameObject& w = Create(name, &o);
      w.transform().SetLocalPosition(Vec3(x, 0.4f, z));
      return Ref<GameObject>(w);
    };
    const Ref<GameObject> fl = wheel("WheelFL", -0.85f, 1.4f), fr = wheel("WheelFR", 0.85f, 1.4f);
    const Ref<GameObject> rl = wheel("WheelRL", -0.85f, -1.4f), rr = wheel("WheelRR", 0.85f, -1.4f);
    // Wheels are named before the controller wakes, as a scene file names them.
    auto car = std::make_unique<VehicleController>();
    car->frontLeftWheel = fl;
    car->frontRightWheel = fr;
    car->rearLeftWheel = rl;
    car->rearRightWheel = rr;
    return static_cast<VehicleController&>(o.AddComponent(std::move(car)));
  }

  // A jet on a dynamic body without gravity, high above the ground.
  JetFlightController& Jet(const Vec3& position = Vec3(0.0f, 100.0f, 0.0f)) {
    GameObject& o = Object("Jet", position);
    o.AddComponent<BoxCollider>().size = Vec3(6.0f, 1.5f, 8.0f);
    auto& body = o.AddComponent<Rigidbody>();
    body.useGravity = false;
    body.mass = 5000.0f;
    return o.AddComponent<JetFlightController>();
  }

  InputState& input;
};

}  // namespace sb::testing
