#include <gtest/gtest.h>

#include "character_fixture.h"
#include "platform/input/cursor.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/character/third_person_camera.h"

namespace sb::testing {
namespace {

class CharacterCameraTest : public KitWorldTest {
 protected:
  CharacterCameraTest() : robot(Robot(Vec3(0.0f))) {
    auto made = std::make_unique<ThirdPersonCamera>();
    made->collide = false;
    CameraState close;
    close.name = "Robot";
    close.distance = 2.0f;
    close.height = 1.5f;
    close.pitch = 0.0f;
    close.smoothing = 0.0f;
    made->states.push_back(close);
    made->target = Ref<Transform>(robot.transform());
    camera =
        &static_cast<ThirdPersonCamera&>(Create("CharacterCamera").AddComponent(std::move(made)));
  }

  // How far behind the target's pivot the camera is, on the ground plane.
  float FlatDistance() const {
    return glm::length(Flatten(camera->transform().position() - robot.transform().position()));
  }
  // The camera's forward against the direction to the point it looks at.
  float AimError() const {
    const CameraState& s = camera->state();
    const Vec3 lookAt = robot.transform().position() +
                        glm::angleAxis(glm::radians(camera->yaw()), Vec3(0, 1, 0)) * s.lookAtOffset;
    const Vec3 to = glm::normalize(lookAt - camera->transform().position());
    return 1.0f - glm::dot(to, camera->transform().forward());
  }

  ThirdPersonCharacter& robot;
  ThirdPersonCamera* camera = nullptr;
};

TEST_F(CharacterCameraTest, FollowsItsTargetFromBehindAndLooksAtIt) {
  Frames(2);
  const CameraState& s = camera->state();
  EXPECT_EQ(camera->currentState, "Default");
  // Snapped behind the robot (which faces +Z) on the first frame.
  EXPECT_LT(camera->transform().position().z, -3.5f);
  EXPECT_NEAR(FlatDistance(), s.distance * std::cos(glm::radians(s.pitch)), 0.05f);
  EXPECT_LT(AimError(), 1e-4f);
  // The camera makes itself the robot's heading.
  EXPECT_EQ(robot.cameraTransform.Get(), &camera->transform());

  input.SetAxis("Vertical", 1.0f);
  Frames(120);
  const float z = robot.transform().position().z;
  EXPECT_GT(z, 4.0f);
  // Smoothing lets it trail a little while the robot moves, never by much.
  EXPECT_NEAR(FlatDistance(), s.distance * std::cos(glm::radians(s.pitch)), 0.4f);
  EXPECT_LT(camera->transform().position().z, z);
  EXPECT_LT(AimError(), 1e-4f);

  input.SetAxis("Vertical", 0.0f);
  Frames(60);
  EXPECT_NEAR(FlatDistance(), s.distance * std::cos(glm::radians(s.pitch)), 0.02f);
}

TEST_F(CharacterCameraTest, SwitchesBetweenNamedStates) {
  Frames(2);
  camera->SetState("Robot");
  Frames(1);
  EXPECT_EQ(camera->currentState, "Robot");
  EXPECT_NEAR(FlatDistance(), 2.0f, 0.01f);  // smoothing 0 snaps
  EXPECT_NEAR(camera->transform().position().y, 1.5f, 0.01f);

  camera->SetState("NoSuchState");
  Frames(1);
  EXPECT_EQ(camera->currentState, "Robot");
  EXPECT_TRUE(log.AnyContaining("no state \"NoSuchState\""));

  // A state change by the automation's handler name.
  InvokeHandler(camera->gameObject(), "ThirdPersonCamera", "SetState", std::string("Default"));
  Frames(120);
  EXPECT_EQ(camera->currentState, "Default");
  EXPECT_NEAR(FlatDistance(), camera->state().distance * std::cos(glm::radians(12.0f)), 0.02f);
}

TEST_F(CharacterCameraTest, SetTargetMovesToTheNewTargetAtOnce) {
  ThirdPersonCharacter& other = Robot(Vec3(30.0f, 0.0f, 0.0f), "Animal");
  Frames(2);
  camera->SetTarget(&other.transform());
  Frames(1);
  EXPECT_NEAR(camera->transform().position().x, 30.0f, 0.01f);
  EXPECT_EQ(other.cameraTransform.Get(), &camera->transform());
}

TEST_F(CharacterCameraTest, OrbitsWithTheStickWithinItsPitchLimits) {
  Frames(2);
  input.SetAxis("Look X", 1.0f);
  Frames(30);  // half a second at 180 degrees a second
  input.SetAxis("Look X", 0.0f);
  Frames(1);
  EXPECT_NEAR(camera->yaw(), 90.0f, 4.0f);
  EXPECT_LT(camera->transform().position().x, -3.0f);  // now to the robot's left, looking right

  input.SetAxis("Look Y", -1.0f);
  Frames(120);
  EXPECT_FLOAT_EQ(camera->pitch(), camera->maxPitch);
}

TEST_F(CharacterCameraTest, TheMouseTurnsTheOrbitByItsMotionWhateverTheFrameRate) {
  Frames(2);
  const float before = camera->yaw();
  // 45 points at sensitivity 1: 4.5 units of "Mouse X", 2 degrees each.
  Cursor::SetLockState(CursorLockMode::Locked);
  input.AddMouseMotion({45.0f, 0.0f});
  Frames(1);
  EXPECT_NEAR(camera->yaw() - before, 9.0f, 0.01f);
  Frames(10);
  EXPECT_NEAR(camera->yaw() - before, 9.0f, 0.01f);  // and stays there
  input.AddMouseMotion({0.0f, -30.0f});              // up: the orbit looks from lower down
  const float pitch = camera->pitch();
  Frames(1);
  EXPECT_NEAR(camera->pitch(), pitch - 6.0f, 0.01f);
  Cursor::Reset();
}

TEST_F(CharacterCameraTest, StaysInFrontOfAWallBehindTheTarget) {
  camera->collide = true;
  Box("Wall", Vec3(0.0f, 2.0f, -2.5f), Vec3(10.0f, 4.0f, 0.4f));  // near face at z = -2.3
  Frames(3);
  const Vec3 p = camera->transform().position();
  EXPECT_GT(p.z, -2.3f + camera->collisionRadius - 0.05f);
  EXPECT_LT(p.z, -1.0f);
  EXPECT_LT(AimError(), 1e-4f);
}

}  // namespace
}  // namespace sb::testing
