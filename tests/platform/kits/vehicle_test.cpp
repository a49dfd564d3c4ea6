#include <gtest/gtest.h>

#include "character_fixture.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/vehicle/vehicle_camera_rig.h"

namespace sb::testing {
namespace {

class VehicleTest : public KitWorldTest {
 protected:
  // A car settled on its wheels.
  VehicleController& Parked() {
    VehicleController& car = Car(Vec3(0.0f, 0.3f, 0.0f));
    Frames(90);
    return car;
  }
  // Full throttle for a while.
  void Accelerate(int frames) {
    input.SetAxis("Vertical", 1.0f);
    Frames(frames);
    input.SetAxis("Vertical", 0.0f);
  }
  static Transform& Wheel(VehicleController& car, const char* name) {
    return *car.transform().Find(name);
  }
  static float Heading(const VehicleController& car) { return YawOf(car.transform().forward()); }
};

TEST_F(VehicleTest, RestsOnFourWheelsAndAcceleratesUnderVertical) {
  VehicleController& car = Parked();
  EXPECT_EQ(car.wheelCount(), 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(car.WheelGrounded(i)) << i;
  const Vec3 rest = car.transform().position();
  EXPECT_NEAR(car.speed(), 0.0f, 0.05f);
  // Held up by the suspension, sagging a little under the car's weight.
  EXPECT_LT(rest.y, -0.01f);
  EXPECT_GT(rest.y, -car.suspensionRestLength);
  // The wheels sit on the ground.
  EXPECT_NEAR(Wheel(car, "WheelFL").position().y, car.wheelRadius, 0.05f);

  const Quat wheelBefore = Wheel(car, "WheelRL").localRotation();
  Accelerate(120);
  const float after2s = car.speed();
  EXPECT_GT(after2s, 8.0f);
  EXPECT_GT(car.transform().position().z, rest.z + 8.0f);
  EXPECT_NEAR(car.transform().position().x, rest.x, 0.3f);
  EXPECT_NEAR(Heading(car), 0.0f, 2.0f);
  // The wheels roll: their spin about the axle has moved on.
  EXPECT_LT(std::abs(glm::dot(wheelBefore, Wheel(car, "WheelRL").localRotation())), 0.999f);
}

TEST_F(VehicleTest, KeepsToItsTopSpeed) {
  VehicleController& car = Parked();
  car.topSpeed = 12.0f;
  Accelerate(60 * 8);
  EXPECT_GT(car.speed(), 10.0f);
  EXPECT_LT(car.speed(), 12.5f);
}

TEST_F(VehicleTest, TurnsUnderHorizontalWithItsFrontWheelsSteered) {
  VehicleController& car = Parked();
  Accelerate(60);
  input.SetAxis("Vertical", 0.5f);
  input.SetAxis("Horizontal", 1.0f);
  Frames(30);
  // The front wheels point right of the car's nose, the rear ones straight.
  const Quat toCar = glm::inverse(car.transform().rotation());
  EXPECT_GT(YawOf(toCar * Wheel(car, "WheelFL").forward()), 10.0f);
  EXPECT_NEAR(YawOf(toCar * Wheel(car, "WheelRL").forward()), 0.0f, 0.5f);
  EXPECT_GT(car.steerAngle(), 10.0f);
  Frames(60);
  EXPECT_GT(Heading(car), 30.0f);  // turned right

  input.SetAxis("Horizontal", -1.0f);
  Frames(150);
  EXPECT_LT(Heading(car), 0.0f);  // and back left past where it started
}

TEST_F(VehicleTest, BrakesFasterThanItCoasts) {
  VehicleController& car = Parked();
  Accelerate(90);
  const float start = car.speed();
  ASSERT_GT(start, 8.0f);
  Frames(30);
  const float coasted = start - car.speed();

  input.SetAxis("Vertical", -1.0f);
  const float before = car.speed();
  Frames(30);
  EXPECT_TRUE(car.isBraking());
  EXPECT_GT(before - car.speed(), 4.0f * coasted);
  Frames(60);
  // Stopped, then backing away under the same input.
  EXPECT_LT(car.speed(), 0.0f);
  EXPECT_FALSE(car.isBraking());
  EXPECT_GT(car.speed(), -car.reverseSpeed - 0.5f);
}

TEST_F(VehicleTest, HandbrakeAndReleasedControlStopTheCar) {
  VehicleController& car = Parked();
  Accelerate(90);
  input.SetKey(Key::Space, true);
  Frames(120);
  EXPECT_TRUE(car.isHandbraking());
  EXPECT_NEAR(car.speed(), 0.0f, 0.3f);
  input.SetKey(Key::Space, false);

  Accelerate(90);
  car.inputEnabled = false;
  input.SetAxis("Vertical", 1.0f);  // ignored
  Frames(120);
  EXPECT_NEAR(car.speed(), 0.0f, 0.3f);
}

TEST_F(VehicleTest, TheCameraRigFollowsItsTargetSmoothly) {
  VehicleController& car = Parked();
  GameObject& rigObject = Create("CarCamera");
  GameObject& lens = Create("Camera", &rigObject);
  lens.transform().SetLocalPosition(Vec3(0.0f, 3.0f, -7.0f));
  auto& rig = rigObject.AddComponent<VehicleCameraRig>();
  rig.SetTarget(&car.gameObject());
  Frames(1);
  EXPECT_NEAR(glm::length(rigObject.transform().position() - car.transform().position()), 0.0f,
              1e-3f);

  Accelerate(60);
  // Behind the car while it speeds away, and the camera child rides along.
  const float lag = car.transform().position().z - rigObject.transform().position().z;
  EXPECT_GT(lag, 0.05f);
  EXPECT_LT(lag, 3.0f);
  EXPECT_NEAR(lens.transform().position().z, rigObject.transform().position().z - 7.0f, 0.2f);

  // A turn: the rig swings round after the car.
  input.SetAxis("Vertical", 0.6f);
  input.SetAxis("Horizontal", 1.0f);
  Frames(60);
  input.SetAxis("Horizontal", 0.0f);
  EXPECT_GT(Heading(car), 20.0f);
  EXPECT_LT(YawOf(rigObject.transform().forward()), Heading(car) - 2.0f);
  // Once the car stands, the rig has closed in on it.
  car.inputEnabled = false;
  Frames(150);
  ASSERT_NEAR(car.speed(), 0.0f, 0.05f);
  EXPECT_NEAR(glm::length(rigObject.transform().position() - car.transform().position()), 0.0f,
              0.05f);
  EXPECT_NEAR(YawOf(rigObject.transform().forward()), Heading(car), 1.0f);

  // The right stick looks round the car; left alone, the view swings back behind it.
  input.SetAxis("Look X", 1.0f);
  Frames(30);  // half a second at 180 degrees a second
  input.SetAxis("Look X", 0.0f);
  Frames(1);
  EXPECT_NEAR(rig.freeLook().yaw, 90.0f, 4.0f);
  EXPECT_NEAR(DeltaAngle(Heading(car), YawOf(rigObject.transform().forward())), 90.0f, 4.0f);
  Frames(60);  // within the delay it stays
  EXPECT_NEAR(rig.freeLook().yaw, 90.0f, 4.0f);
  Frames(120);
  EXPECT_EQ(rig.freeLook().yaw, 0.0f);
  EXPECT_NEAR(YawOf(rigObject.transform().forward()), Heading(car), 1.0f);
}

}  // namespace
}  // namespace sb::testing
