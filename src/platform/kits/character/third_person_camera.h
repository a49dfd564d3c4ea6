#pragma once
// The third-person camera: moves its own object (put a Camera beside it) to orbit and follow a
// target, with named states that say how. It moves in LateUpdate, after the target has.
//
// Each state: offset (camera-space shift, x right and y up: a shoulder view), distance (behind
// the pivot), height (the pivot above the target's origin), lookAtOffset (the point looked at,
// from the target's origin, turned with the orbit's heading), smoothing (how fast the camera
// closes on its place, per second; 0 snaps), pitch (the orbit's downward angle) and
// followBehind (degrees per second the orbit swings back behind the target when the player
// doesn't turn it; 0 never).
//
// The orbit turns by the mouse axes orbitAxisX / orbitAxisY ("Mouse X", "Mouse Y": the frame's
// motion, mouseDegrees a unit) and by the stick axes lookAxisX / lookAxisY ("Look X", "Look Y":
// a rate, orbitSpeed degrees a second at full tilt); look_input.h.
// With collide set, a sphere of collisionRadius swept from the pivot keeps the camera in front
// of walls (the target's own colliders don't count).
//
//   SetTarget(transform)              follows it from the next frame, placed there at once
//   SetState(name)                    an unknown name is logged and changes nothing
//   currentState                      the state's name (designer: the one to start in)
//   yaw, pitch                        the orbit's angles
// A ThirdPersonCharacter target moves relative to this camera's heading. A turn that something
// else gives the camera between two of its steps (a shake tween) is kept on top of the follow.

#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

template <class T>
class TypeBuilder;
template <class R>
struct RecordFields;
template <class R>
class RecordBuilder;

struct CameraState {
  std::string name = "Default";
  Vec3 offset{0.0f};
  float distance = 4.5f;
  float height = 1.6f;
  Vec3 lookAtOffset{0.0f, 1.4f, 0.0f};
  float smoothing = 12.0f;
  float pitch = 12.0f;
  float followBehind = 0.0f;
};

template <>
struct RecordFields<CameraState> {
  static void Describe(RecordBuilder<CameraState>& r);
};

class ThirdPersonCamera final : public ComponentOf<ThirdPersonCamera> {
 public:
  ThirdPersonCamera();

  Ref<Transform> target;
  std::vector<CameraState> states;
  std::string currentState = "Default";
  std::string orbitAxisX = "Mouse X";
  std::string orbitAxisY = "Mouse Y";
  std::string lookAxisX = "Look X";
  std::string lookAxisY = "Look Y";
  float mouseDegrees = 2.0f;
  float orbitSpeed = 180.0f;
  float minPitch = -30.0f;
  float maxPitch = 70.0f;
  bool collide = true;
  float collisionRadius = 0.2f;
  int collisionLayers = -1;

  // Control
  void SetTarget(Transform* newTarget);
  void SetState(const std::string& name);
  const CameraState& state() const;  // the current one (a default when there are none)

  // The orbit
  float yaw() const { return yaw_; }
  float pitch() const;
  // Where the follow looks, without another's turn on top: what a character moves relative to.
  Vec3 followForward() const;

  void OnEnable() override;
  void Start() override;
  void LateUpdate() override;

  static void Describe(TypeBuilder<ThirdPersonCamera>& t);
  static std::string Dump(const ThirdPersonCamera& c);

 private:
  void Follow(const Transform& t, float dt, bool snap);
  void Introduce();  // tells a character target whose heading to use

  float yaw_ = 0.0f;
  float pitchOffset_ = 0.0f;
  Vec3 smoothed_{0.0f};
  bool snap_ = true;
  Ref<Transform> introduced_;
  Quat followed_{1.0f, 0.0f, 0.0f, 0.0f};  // the local rotation the follow itself chose
  Quat written_{1.0f, 0.0f, 0.0f, 0.0f};   // what it wrote, with another's turn on top
  bool followedOnce_ = false;
};

}  // namespace sb
