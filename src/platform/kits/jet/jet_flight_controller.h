#pragma once
// The jet: flies forward at its speed and turns by axis control and yaw, with hit points.
// On a dynamic Rigidbody (no gravity wanted) it sets the body's velocity and rotation each
// fixed step, so it collides; without one it moves its transform; a kinematic body (the game
// holds a form that way while it transforms) holds it still.
//
// Control, per frame (from a player controller, or from the jet's own input reader):
//   AxisControl(axis)                 axis.x rolls (positive: right wing down), axis.y pitches
//                                     the way a positive X angle turns (positive: nose down);
//                                     a frame without a call means no input
//   yaw, yawSpeed                     the heading control: the jet turns about the vertical by
//                                     whatever yaw grows (degrees); a reader adds
//                                     input x frame time x yawSpeed
//   SpeedUp()                         once per frame while boosting: speed rises towards
//                                     maxSpeed at speedUpRate; otherwise it settles back to
//                                     cruiseSpeed at slowDownRate
//   SimpleControl                     simplified steering: the jet keeps level, banking only up
//                                     to maxBankAngle and pitching only up to maxPitchAngle,
//                                     and eases back when the stick is let go; turns come from
//                                     yaw. Off: pitch and roll turn the jet freely.
// On a body it collides without passing through: each step sweeps the way ahead, and motion
// into a surface (a dive into the ground, a wall) turns along it, the nose with it.
// Hit points: HP; TakeDamage(damage) with damage of at least 1 lowers it (not below 0) and
// raises onDamaged(damage); reaching 0 raises onDeath once. A jet at 0 takes no more hits and
// no input.
//
// Own input reader: while no player controller is registered (RegisterPlayerController; the
// game's jet input registers itself) and inputEnabled is set, the jet reads the named input as
// the game's reader would: axes (h, -v) into AxisControl, h into yaw, boostKey (LeftShift) into
// SpeedUp, fireButton ("Fire1") held and switchWeaponButton ("Fire2") down into its weapon
// controller, viewKey (C) into its view's SwitchView.

#include <string>

#include "platform/core/component.h"
#include "platform/core/transform.h"
#include "platform/kits/named_key.h"
#include "platform/kits/owned_event.h"

namespace sb {

class JetView;
class JetWeaponController;
class Rigidbody;

class JetFlightController final : public ComponentOf<JetFlightController> {
 public:
  // Speed (m/s)
  float cruiseSpeed = 30.0f;
  float maxSpeed = 60.0f;
  float speedUpRate = 20.0f;
  float slowDownRate = 10.0f;
  // Turning (degrees, degrees per second)
  float pitchSpeed = 70.0f;
  float rollSpeed = 120.0f;
  float yawSpeed = 45.0f;
  float yaw = 0.0f;
  bool SimpleControl = false;
  float maxBankAngle = 50.0f;
  float maxPitchAngle = 35.0f;
  // Hit points
  int HP = 100;
  // Own input reader
  bool inputEnabled = true;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string fireButton = "Fire1";
  std::string switchWeaponButton = "Fire2";
  NamedKey boostKey{Key::LeftShift};
  NamedKey viewKey{Key::C};
  Ref<JetView> view;                 // a view that follows this jet sets itself here
  Ref<JetWeaponController> weapons;  // found on the object when none

  // Control
  void AxisControl(const Vec2& axis);
  void SpeedUp();
  void RegisterPlayerController(Component& controller);
  // After its pose was set from outside (put back on the map): steer on from that pose.
  void ResetAttitude();
  bool hasPlayerController() const { return playerController_.Alive(); }

  // State
  float speed() const { return speed_; }
  bool isBoosting() const { return boosting_; }
  Vec2 axis() const;  // the control in effect this frame

  // Hit points
  void TakeDamage(int damage);
  bool isDead() const { return HP <= 0; }
  OwnedEvent<int> onDamaged;
  OwnedEvent<> onDeath;

  void Awake() override;
  void Start() override;
  void Update() override;
  void FixedUpdate() override;

  static void Describe(TypeBuilder<JetFlightController>& t);
  static std::string Dump(const JetFlightController& j);

 private:
  void ReadInput();
  void Turn(float dt);
  Vec3 AlongSolids(const Vec3& velocity, float dt);
  Quat SimpleAttitude(float dt, float turn);

  float speed_ = 0.0f;
  bool boosting_ = false;
  Vec2 axis_{0.0f};
  int axisFrame_ = -10;
  int boostFrame_ = -10;
  float appliedYaw_ = 0.0f;
  bool simpleActive_ = false;
  float simplePitch_ = 0.0f;  // simple control's attitude, degrees
  float simpleHeading_ = 0.0f;
  float simpleBank_ = 0.0f;
  bool deathReported_ = false;
  Ref<Component> playerController_;
};

}  // namespace sb
