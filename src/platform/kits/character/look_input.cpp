/*
 * Turns the mouse and stick axes into one turn in degrees, and keeps a look offset that takes such
 * turns and drifts back to zero when left alone.
 */
#include "platform/kits/character/look_input.h"

#include <algorithm>

#include "platform/input/input.h"
#include "platform/kits/character/motion_support.h"

namespace sb {

Vec2 ReadLook(const LookAxes& axes, float dt) {
  const Vec2 mouse(Input::GetAxis(axes.mouseX), Input::GetAxis(axes.mouseY));
  const Vec2 stick(Input::GetAxis(axes.stickX), Input::GetAxis(axes.stickY));
  // With the default scale, full stick over a dt of 0.02 adds 180 * 0.02 = 3.6 degrees.
  return mouse * axes.mouseDegrees + stick * axes.stickSpeed * dt;
}

void FreeLook::Update(const Vec2& turn, float dt, float minPitch, float maxPitch, float returnDelay,
                      float returnSpeed) {
  if (turn != Vec2(0.0f)) {
    idle = 0.0f;
    yaw = SignedAngle(yaw + turn.x);
    // turn.y is positive upwards and pitch positive downwards, hence the minus.
    pitch = std::clamp(pitch - turn.y, minPitch, maxPitch);
    return;
  }
  idle += dt;
  if (returnSpeed <= 0.0f || idle < returnDelay) return;
  yaw = MoveTowardsAngle(yaw, 0.0f, returnSpeed * dt);
  pitch = MoveTowards(pitch, 0.0f, returnSpeed * dt);
}

Quat FreeLook::rotation() const {
  return glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)) *
         glm::angleAxis(glm::radians(pitch), Vec3(1, 0, 0));
}

}  // namespace sb
