#pragma once
// The player's look as the cameras read it: the mouse axes carry the frame's motion (a turn of
// so many degrees, whatever the frame rate), the gamepad's right stick a rate (degrees per
// second at full tilt).
//
//   LookAxes                          the four axis names and the two scales
//   ReadLook(axes, dt)                this frame's turn in degrees: x to the right, y up
//   FreeLook                          a camera's look offset that swings back behind its
//                                     target once the player has left it alone for a moment

#include <string>

#include "platform/core/transform.h"

namespace sb {

template <class T>
class TypeBuilder;

struct LookAxes {
  std::string mouseX = "Mouse X";
  std::string mouseY = "Mouse Y";
  std::string stickX = "Look X";
  std::string stickY = "Look Y";
  float mouseDegrees = 2.0f;  // per unit of a mouse axis (0.2 degrees a point at sensitivity 1)
  float stickSpeed = 180.0f;  // degrees a second at full tilt
};

Vec2 ReadLook(const LookAxes& axes, float dt);

struct FreeLook {
  float yaw = 0.0f;
  float pitch = 0.0f;
  float idle = 0.0f;  // seconds since the last look input
  // Adds the turn, keeps pitch within limits, swings back at returnSpeed degrees a second after
  // returnDelay seconds without input (returnSpeed 0: never).
  void Update(const Vec2& turn, float dt, float minPitch, float maxPitch, float returnDelay,
              float returnSpeed);
  Quat rotation() const;  // yaw about up, then pitch (positive looks down)
};

}  // namespace sb
