/*
 * Moves a Rigidbody character by input: walking, running, jumping and rolling. Update reads the
 * input and queues presses, and FixedUpdate consumes them with the body in hand. A fixed step
 * checks the ground first, because rolling, steering and jumping all depend on grounded_; a roll
 * then takes the step over, and otherwise Steer sets the velocity, a jump replaces its vertical
 * part and Face turns the body. The flags left by these steps are what UpdateAnimator passes on in
 * the next Update.
 */
#include "platform/kits/character/third_person_character.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

#include "platform/anim/animator.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/character/character_health_fields.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/character/third_person_camera.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace sb {
namespace {

// A jump leaves the ground check alone this long, so the ground it leaves doesn't catch it.
constexpr double kJumpGrace = 0.2;

// A parameter counts if it has a value now or if a state's condition mentions it, since a
// condition may name one that has no value yet.
bool AnimatorNames(const Animator& a, std::string_view name) {
  for (const auto& [n, v] : a.parameters.values)
    if (n == name) return true;
  for (const AnimatorState& s : a.states)
    for (const auto& [n, v] : s.when.values)
      if (n == name) return true;
  return false;
}

void SetIfNamed(Animator& a, std::string_view name, bool value) {
  if (AnimatorNames(a, name)) a.SetBool(name, value);
}

float Gravity() {
  const PhysicsWorld* world = PhysicsWorld::Find();
  return world ? std::abs(world->gravity().y) : 9.81f;
}

}  // namespace

SB_REGISTER(ThirdPersonCharacter) {
  ThirdPersonCharacter::Describe(t);
}

void ThirdPersonCharacter::Describe(TypeBuilder<ThirdPersonCharacter>& t) {
  DescribeHealth(t);
  t.Field("walkSpeed", &ThirdPersonCharacter::walkSpeed, "metres per second walking")
      .Field("runSpeed", &ThirdPersonCharacter::runSpeed,
             "metres per second while the run key is held")
      .Field("acceleration", &ThirdPersonCharacter::acceleration, "towards the wanted ground speed")
      .Field("airControl", &ThirdPersonCharacter::airControl,
             "share of that acceleration in the air")
      .Field("turnSpeed", &ThirdPersonCharacter::turnSpeed, "towards the direction of motion")
      .Field("jumpHeight", &ThirdPersonCharacter::jumpHeight, "metres a jump rises")
      .Field("rollSpeed", &ThirdPersonCharacter::rollSpeed,
             "metres per second of a roll; 0: no roll")
      .Field("rollDuration", &ThirdPersonCharacter::rollDuration, "seconds a roll lasts")
      .Field("slopeLimit", &ThirdPersonCharacter::slopeLimit,
             "steeper ground doesn't hold the character")
      .Field("groundCheckDistance", &ThirdPersonCharacter::groundCheckDistance,
             "metres below the feet that still count as ground")
      .Field("groundLayers", &ThirdPersonCharacter::groundLayers,
             "layer mask of what counts as ground")
      .Field("inputEnabled", &ThirdPersonCharacter::inputEnabled,
             "reads the player's input; false: stands still")
      .Field("horizontalAxis", &ThirdPersonCharacter::horizontalAxis,
             "the named axis that moves it sideways")
      .Field("verticalAxis", &ThirdPersonCharacter::verticalAxis,
             "the named axis that moves it forwards and back")
      .Field("jumpButton", &ThirdPersonCharacter::jumpButton, "the named button that jumps")
      .Field("rollButton", &ThirdPersonCharacter::rollButton, "the named button that rolls")
      .Field("jumpKey", &ThirdPersonCharacter::jumpKey, "the key that jumps")
      .Field("runKey", &ThirdPersonCharacter::runKey, "the key held to run")
      .Field("rollKey", &ThirdPersonCharacter::rollKey, "the key that rolls")
      .Field("cameraTransform", &ThirdPersonCharacter::cameraTransform,
             "moves relative to this camera's heading; none: the world's axes")
      .Field("animator", &ThirdPersonCharacter::animator,
             "the animator told isGrounded, isWalking and the rest; none: the first found")
      .Handler("Jump", &ThirdPersonCharacter::Jump)
      .Handler("Roll", &ThirdPersonCharacter::Roll)
      .DumpState(&ThirdPersonCharacter::Dump);
}

std::string ThirdPersonCharacter::Dump(const ThirdPersonCharacter& c) {
  return DumpHealth(c) + " isGrounded=" + (c.isGrounded() ? "1" : "0") +
         " isWalking=" + (c.isWalking() ? "1" : "0") + " isRunning=" + (c.isRunning() ? "1" : "0") +
         " isJumping=" + (c.isJumping() ? "1" : "0") + " isRolling=" + (c.isRolling() ? "1" : "0") +
         " planarSpeed=" + FormatNumber(c.planarSpeed()) +
         " inputEnabled=" + (c.inputEnabled ? "1" : "0");
}

void ThirdPersonCharacter::Awake() {
  // Contacts would otherwise tip the character over; its heading is turned by Face.
  if (Rigidbody* body = Body()) body->freezeRotation = true;
  if (!animator) animator = gameObject().GetComponentInChildren<Animator>(true);
}

Rigidbody* ThirdPersonCharacter::Body() const {
  return gameObject().GetComponent<Rigidbody>();
}

float ThirdPersonCharacter::planarSpeed() const {
  return glm::length(Flatten(velocity()));
}

Vec3 ThirdPersonCharacter::velocity() const {
  const Rigidbody* body = Body();
  return body ? body->velocity() : Vec3(0.0f);
}

void ThirdPersonCharacter::Update() {
  const bool control = inputEnabled && !isDead();
  moveInput_ =
      control ? Vec2(Input::GetAxis(horizontalAxis), Input::GetAxis(verticalAxis)) : Vec2(0.0f);
  runHeld_ = control && runKey.Held();
  // A press shows for one frame, and a frame may hold no fixed step. The flag keeps the press
  // until the next FixedUpdate takes it.
  if (control && (Input::GetButtonDown(jumpButton) || jumpKey.Down())) jumpQueued_ = true;
  if (control && (Input::GetButtonDown(rollButton) || rollKey.Down())) rollQueued_ = true;
  UpdateAnimator();
}

void ThirdPersonCharacter::FixedUpdate() {
  Rigidbody* body = Body();
  if (!body || !body->inWorld()) {
    // A missing body is reported once. One that exists but isn't in the world yet is waited for in
    // silence.
    if (!warnedSetup_ && !body) {
      Log::Warning(gameObject().Path() + ": ThirdPersonCharacter needs a Rigidbody");
      warnedSetup_ = true;
    }
    return;
  }
  CheckGround();
  // Both queues are emptied before the early returns below, so a press made during a roll or while
  // the body is kinematic is dropped and doesn't fire afterwards.
  const bool queued = jumpQueued_;
  jumpQueued_ = false;  // a jump pressed in the air is not kept for the landing
  const bool rollWanted = rollQueued_;
  rollQueued_ = false;
  // A kinematic body isn't driven by velocity here, so a running roll is cancelled and nothing
  // counts as walking.
  if (body->isKinematic) {
    moving_ = running_ = false;
    rollUntil_ = -1.0;
    return;
  }
  if (btRigidBody* bt = body->bulletBody()) bt->setFriction(0.0f);  // walls don't hold it
  const float dt = Engine::Current().time().fixedDeltaTime();
  const double now = Engine::Current().time().timeAsDouble();
  // A negative rollUntil_ means no roll. Death ends one early.
  if (rollUntil_ >= 0.0 && (now >= rollUntil_ || isDead())) rollUntil_ = -1.0;
  if (rollWanted && rollSpeed > 0.0f && grounded_ && !jumping_ && !isDead() && !isRolling())
    rollUntil_ = now + std::max(rollDuration, 0.0f);
  // The tiny Z added to the heading keeps normalize from dividing by zero when the character faces
  // straight up or down.
  if (isRolling()) {
    // The dash keeps its line: no steering and no jump until it ends.
    const Vec3 ahead = glm::normalize(Flatten(transform().forward()) + Vec3(0, 0, 1e-6f));
    const Vec3 v = body->velocity();
    // Falling speed is kept so the roll can drop off a ledge, while upward speed is cut to 0.
    body->SetVelocity(ahead * rollSpeed + Vec3(0.0f, std::min(v.y, 0.0f), 0.0f));
    body->SetAngularVelocity(Vec3(0.0f));
    body->WakeUp();
    moving_ = running_ = false;
    return;
  }
  const Vec3 wish = isDead() ? Vec3(0.0f) : WishDirection();
  Steer(*body, wish, dt);
  if (queued && grounded_ && !isDead()) {
    Vec3 v = body->velocity();
    // From v * v = 2 * g * h: a height of 1.2 under a gravity of 9.81 needs sqrt(23.54), about
    // 4.85 metres per second.
    v.y = std::sqrt(2.0f * Gravity() * std::max(jumpHeight, 0.0f));
    body->SetVelocity(v);
    // Cleared here instead of waiting for the next CheckGround, so that moving_ below is already
    // false in the step that jumps.
    grounded_ = false;
    jumping_ = true;
    jumpTime_ = Engine::Current().time().timeAsDouble();
  }
  if (glm::length(wish) > 0.01f) Face(*body, wish, dt);
  moving_ = grounded_ && glm::length(wish) > 0.01f;
  running_ = moving_ && runHeld_;
}

Vec3 ThirdPersonCharacter::WishDirection() const {
  Vec3 forward(0, 0, 1), right(1, 0, 0);
  if (const Transform* view = cameraTransform.Get()) {
    const auto* follow = view->gameObject().GetComponent<ThirdPersonCamera>();
    Vec3 f = Flatten(follow ? follow->followForward() : view->forward());
    // A camera looking straight down has no horizontal forward, but its up then points to the top
    // of the screen, which is what the player means by forwards.
    if (glm::length(f) < 1e-3f) f = Flatten(view->up());  // looking straight down
    if (glm::length(f) > 1e-3f) {
      forward = glm::normalize(f);
      // Forward turned a quarter about the vertical: a forward of +Z gives +X, and a forward of +X
      // gives -Z.
      right = Vec3(forward.z, 0.0f, -forward.x);
    }
  }
  Vec3 wish = right * moveInput_.x + forward * moveInput_.y;
  const float length = glm::length(wish);
  // Caps diagonals, so that (1, 1) with length 1.41 is no faster than straight ahead. Shorter
  // input keeps its length, which Steer turns into a slower walk.
  return length > 1.0f ? wish / length : wish;
}

ThirdPersonCharacter::Capsule ThirdPersonCharacter::LowerCap() const {
  Capsule cap;
  const Transform& t = transform();
  const Vec3 scale = glm::abs(t.lossyScale());
  // Used when there is no CapsuleCollider: a capsule two units high standing on the origin.
  Vec3 center(0.0f, 1.0f, 0.0f);
  float height = 2.0f;
  if (const auto* capsule = gameObject().GetComponent<CapsuleCollider>()) {
    center = capsule->center;
    cap.radius = capsule->radius;
    height = capsule->height;
  }
  cap.radius *= std::max(scale.x, scale.z);
  // From the capsule's middle to the centre of its lower cap. A height of 2 and a radius of 0.5 at
  // scale 1 give 0.5; a capsule shorter than its own width gives 0, a plain sphere.
  const float half = std::max(height * scale.y * 0.5f - cap.radius, 0.0f);
  cap.bottom = t.TransformPoint(center) - t.up() * half;
  return cap;
}

void ThirdPersonCharacter::CheckGround() {
  const double now = Engine::Current().time().timeAsDouble();
  const Rigidbody* body = Body();
  const bool rising = body && body->velocity().y > 0.5f;
  // After the grace time a jump still rising faster than 0.5 stays airborne. Once neither holds,
  // the cast below decides, and finding ground ends the jump.
  if (jumping_ && (now - jumpTime_ < kJumpGrace || rising)) {
    grounded_ = false;
    return;
  }
  // A narrower sphere from the lower cap's centre: it starts clear of the ground the capsule
  // rests on, so the cast sees that ground.
  const Capsule cap = LowerCap();
  const float probe = cap.radius * 0.5f;
  // For a radius of 0.5 the probe is 0.25 and starts 0.25 clear of flat ground. A
  // groundCheckDistance of 0.1 makes the reach 0.35, so ground up to 0.1 below the feet still
  // counts.
  const float reach = cap.radius - probe + std::max(groundCheckDistance, 0.0f);
  const auto hit = CastIgnoring(cap.bottom, Vec3(0, -1, 0), reach, probe,
                                static_cast<LayerMask>(groundLayers), &transform());
  // The Y of a unit normal is the cosine of the slope: a limit of 45 degrees asks for at least
  // 0.707, and flatter ground has more. The small tolerance below lets a slope right at the limit
  // pass despite rounding.
  const float minUp = std::cos(glm::radians(std::clamp(slopeLimit, 0.0f, 90.0f)));
  grounded_ = hit && hit->normal.y >= minUp - 1e-4f;
  groundNormal_ = grounded_ ? hit->normal : Vec3(0, 1, 0);
  if (grounded_) jumping_ = false;
}

void ThirdPersonCharacter::Steer(Rigidbody& body, const Vec3& wish, float dt) {
  const Vec3 v = body.velocity();
  const float wishLength = std::min(glm::length(wish), 1.0f);
  const float speed = (runHeld_ ? runSpeed : walkSpeed) * wishLength;
  const Vec3 target = wishLength > 1e-4f ? glm::normalize(wish) * speed : Vec3(0.0f);
  const float rate = acceleration * (grounded_ ? 1.0f : std::clamp(airControl, 0.0f, 1.0f));
  // Speeding up and braking share this rate. An acceleration of 20 at a dt of 0.02 changes the
  // speed by at most 0.4 a step, and less in the air through airControl.
  const Vec3 planar = MoveTowards(Flatten(v), target, std::max(rate, 0.0f) * dt);
  // In the air the vertical speed passes through untouched, leaving it to gravity and the jump. On
  // a 30 degree rise, a planar speed of 4 along +Z becomes (0, 1.73, 3) instead, and any upward
  // speed left over is dropped.
  Vec3 next = planar + Vec3(0.0f, v.y, 0.0f);
  // On the ground the motion follows its slope, so the character neither hops off a downward
  // slope nor pushes into an upward one.
  if (grounded_ && !jumping_)
    next = ProjectOnPlane(planar, groundNormal_) + Vec3(0, std::min(v.y, 0.0f), 0);
  body.SetVelocity(next);
  body.SetAngularVelocity(Vec3(0.0f));
  // A resting body may have been put to sleep by the physics and would ignore the new velocity.
  // Without motion it is left to sleep.
  if (glm::length(next) > 1e-3f) body.WakeUp();
}

void ThirdPersonCharacter::Face(Rigidbody& body, const Vec3& direction, float dt) {
  const float current = YawOf(transform().forward());
  const float wanted = YawOf(direction);
  // A turnSpeed of 720 at a dt of 0.02 turns at most 14.4 degrees a step, the short way round. The
  // yaw may come out beyond 180, which makes the same rotation.
  const float yaw = MoveTowardsAngle(current, wanted, std::max(turnSpeed, 0.0f) * dt);
  body.MoveRotation(glm::angleAxis(glm::radians(yaw), Vec3(0, 1, 0)));
}

void ThirdPersonCharacter::UpdateAnimator() {
  Animator* a = animator.Get();
  if (!a) return;
  SetIfNamed(*a, "isGrounded", grounded_);
  SetIfNamed(*a, "isWalking", isWalking());
  SetIfNamed(*a, "isRunning", isRunning());
  SetIfNamed(*a, "isJumping", jumping_);
  SetIfNamed(*a, "isRolling", isRolling());
  SetIfNamed(*a, "isDead", isDead());
}

// Runs inside TakeDamage with health already at 0. Clearing the input keeps a fixed step before
// the next Update from acting on it, and the animator learns of isDead before the onDeath
// listeners run.
void ThirdPersonCharacter::OnDied() {
  moveInput_ = Vec2(0.0f);
  runHeld_ = false;
  jumpQueued_ = false;
  rollQueued_ = false;
  UpdateAnimator();
}

}  // namespace sb
