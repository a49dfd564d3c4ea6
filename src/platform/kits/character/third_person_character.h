#pragma once
// The third-person character: a capsule on a dynamic rigid body that walks and runs relative to
// the camera's heading, jumps, falls and turns to face where it goes; with health (it is a
// CharacterHealth). Its object needs a Rigidbody and a CapsuleCollider (upright, Y axis); the
// character freezes the body's rotation and turns it itself.
//
// Input, read by name: the axes horizontalAxis / verticalAxis move, runKey (LeftShift) runs,
// jumpButton ("Jump") or jumpKey (Space) jumps, rollButton ("Roll") or rollKey (Q) rolls: on the
// ground, a dash of rollDuration seconds at rollSpeed along the way the character faces (rollSpeed
// 0: no roll). inputEnabled false, death, or a kinematic body (the game holds a form that way while
// it transforms) stops the character's own control.
//
// Heading: cameraTransform when set (a ThirdPersonCamera that targets the character sets
// itself there), else the world's axes.
//
// Animator (the `animator` field, else the first on the object or a child): the bools
// "isGrounded", "isWalking", "isRunning", "isJumping", "isRolling" and "isDead", each only where
// the animator names it.
//
//   isGrounded, isWalking, isRunning, isJumping, planarSpeed, velocity, groundNormal
//   Jump(), Roll()                    as the jump and roll inputs (handlers "Jump", "Roll")

#include <string>

#include "platform/kits/character/character_health.h"
#include "platform/kits/named_key.h"

namespace sb {

class Animator;
class Rigidbody;
class CapsuleCollider;

class ThirdPersonCharacter final : public ComponentOf<ThirdPersonCharacter, CharacterHealth> {
 public:
  // Movement (metres, seconds, degrees)
  float walkSpeed = 2.5f;
  float runSpeed = 6.0f;
  float acceleration = 30.0f;  // towards the wanted ground speed
  float airControl = 0.3f;     // share of that acceleration in the air
  float turnSpeed = 720.0f;    // towards the direction of motion
  float jumpHeight = 1.2f;
  float rollSpeed = 0.0f;
  float rollDuration = 0.45f;
  float slopeLimit = 50.0f;  // steeper ground doesn't hold the character
  float groundCheckDistance = 0.15f;
  int groundLayers = -1;
  // Input
  bool inputEnabled = true;
  std::string horizontalAxis = "Horizontal";
  std::string verticalAxis = "Vertical";
  std::string jumpButton = "Jump";
  std::string rollButton = "Roll";
  NamedKey jumpKey{Key::Space};
  NamedKey runKey{Key::LeftShift};
  NamedKey rollKey{Key::Q};
  Ref<Transform> cameraTransform;
  Ref<Animator> animator;

  // State
  bool isGrounded() const { return grounded_; }
  bool isWalking() const { return moving_ && !running_; }
  bool isRunning() const { return moving_ && running_; }
  bool isJumping() const { return jumping_; }
  bool isRolling() const { return rollUntil_ >= 0.0; }
  float planarSpeed() const;
  Vec3 velocity() const;
  Vec3 groundNormal() const { return groundNormal_; }

  // Control
  void Jump() { jumpQueued_ = true; }
  void Roll() { rollQueued_ = true; }

  void Awake() override;
  void Update() override;
  void FixedUpdate() override;

  static void Describe(TypeBuilder<ThirdPersonCharacter>& t);
  static std::string Dump(const ThirdPersonCharacter& c);

 protected:
  void OnDied() override;

 private:
  struct Capsule {
    Vec3 bottom{0.0f};  // centre of the lower cap's sphere, world
    float radius = 0.5f;
  };
  Rigidbody* Body() const;
  Capsule LowerCap() const;
  Vec3 WishDirection() const;  // world, flat, length up to 1
  void CheckGround();
  void Steer(Rigidbody& body, const Vec3& wish, float dt);
  void Face(Rigidbody& body, const Vec3& direction, float dt);
  void UpdateAnimator();

  Vec2 moveInput_{0.0f};
  bool runHeld_ = false;
  bool jumpQueued_ = false;
  bool grounded_ = false;
  bool moving_ = false;
  bool running_ = false;
  bool jumping_ = false;
  double jumpTime_ = -1.0;
  bool rollQueued_ = false;
  double rollUntil_ = -1.0;  // game time the roll ends; negative while not rolling
  Vec3 groundNormal_{0.0f, 1.0f, 0.0f};
  bool warnedSetup_ = false;
};

}  // namespace sb
