#include "platform/kits/jet/jet_flight_controller.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/jet/jet_view.h"
#include "platform/kits/jet/jet_weapon_controller.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"

namespace sb {
namespace {

constexpr float kSweepRadius = 0.3f;   // the sphere swept ahead of the jet's centre
constexpr float kSweepSkin = 0.1f;     // kept between its body and a surface
constexpr float kHeadOnShare = 0.25f;  // of its speed a jet keeps along a surface hit head on

}  // namespace

SB_REGISTER(JetFlightController) {
  JetFlightController::Describe(t);
}

void JetFlightController::Describe(TypeBuilder<JetFlightController>& t) {
  t.Field("cruiseSpeed", &JetFlightController::cruiseSpeed, "metres per second it settles back to")
      .Field("maxSpeed", &JetFlightController::maxSpeed, "metres per second while boosting")
      .Field("speedUpRate", &JetFlightController::speedUpRate,
             "m/s^2 towards maxSpeed while boosting")
      .Field("slowDownRate", &JetFlightController::slowDownRate, "m/s^2 back to cruiseSpeed")
      .Field("pitchSpeed", &JetFlightController::pitchSpeed,
             "degrees per second of pitch at full stick")
      .Field("rollSpeed", &JetFlightController::rollSpeed,
             "degrees per second of roll at full stick")
      .Field("yawSpeed", &JetFlightController::yawSpeed,
             "degrees per second of heading at full stick")
      .Field("yaw", &JetFlightController::yaw,
             "the heading control, in degrees; the jet turns by what it grows")
      .Field("SimpleControl", &JetFlightController::SimpleControl,
             "keeps level, banking and pitching only so far, easing back")
      .Field("maxBankAngle", &JetFlightController::maxBankAngle,
             "degrees of bank at most with SimpleControl")
      .Field("maxPitchAngle", &JetFlightController::maxPitchAngle,
             "degrees of pitch at most with SimpleControl")
      .Field("HP", &JetFlightController::HP, "hit points")
      .Field("inputEnabled", &JetFlightController::inputEnabled,
             "reads the player's input when no player controller does")
      .Field("horizontalAxis", &JetFlightController::horizontalAxis,
             "the named axis that rolls and turns")
      .Field("verticalAxis", &JetFlightController::verticalAxis, "the named axis that pitches")
      .Field("fireButton", &JetFlightController::fireButton, "the named button that fires, held")
      .Field("switchWeaponButton", &JetFlightController::switchWeaponButton,
             "the named button that switches weapons")
      .Field("boostKey", &JetFlightController::boostKey, "the key held to boost")
      .Field("viewKey", &JetFlightController::viewKey, "the key that switches the view")
      .Field("view", &JetFlightController::view, "a view that follows this jet sets itself here")
      .Field("weapons", &JetFlightController::weapons, "found on the object when none")
      .Handler("TakeDamage", &JetFlightController::TakeDamage)
      .Handler("SpeedUp", &JetFlightController::SpeedUp)
      .DumpState(&JetFlightController::Dump);
}

std::string JetFlightController::Dump(const JetFlightController& j) {
  return "HP=" + std::to_string(j.HP) + " isDead=" + (j.isDead() ? "1" : "0") +
         " speed=" + FormatNumber(j.speed_) + " isBoosting=" + (j.boosting_ ? "1" : "0") +
         " yaw=" + FormatNumber(j.yaw) + " SimpleControl=" + (j.SimpleControl ? "1" : "0") +
         " playerController=" + (j.hasPlayerController() ? "1" : "0") +
         " inputEnabled=" + (j.inputEnabled ? "1" : "0");
}

void JetFlightController::Awake() {
  // A copy (Instantiate) keeps only a player controller that sits on its own object.
  if (const Component* c = playerController_.Get(); c && &c->gameObject() != &gameObject())
    playerController_.Reset();
  if (!weapons)
    weapons = Ref<JetWeaponController>(gameObject().GetComponent<JetWeaponController>());
}

void JetFlightController::Start() {
  speed_ = cruiseSpeed;
  appliedYaw_ = yaw;
}

void JetFlightController::RegisterPlayerController(Component& controller) {
  playerController_ = Ref<Component>(controller);
}

void JetFlightController::AxisControl(const Vec2& axis) {
  axis_ = glm::clamp(axis, Vec2(-1.0f), Vec2(1.0f));
  axisFrame_ = Engine::Current().time().frameCount();
}

void JetFlightController::SpeedUp() {
  boostFrame_ = Engine::Current().time().frameCount();
}

Vec2 JetFlightController::axis() const {
  // Calls come once a frame, from Update; the fixed steps of the next frame still use them.
  const int frame = Engine::Current().time().frameCount();
  return axisFrame_ >= frame - 1 && !isDead() ? axis_ : Vec2(0.0f);
}

void JetFlightController::TakeDamage(int damage) {
  if (damage < 1 || isDead()) return;
  deathReported_ = false;  // alive now, whatever HP was set to since the last death
  HP = static_cast<int>(std::max<int64_t>(0, static_cast<int64_t>(HP) - damage));
  onDamaged.Invoke(damage);
  if (isDead() && !deathReported_) {
    deathReported_ = true;
    onDeath.Invoke();
  }
}

void JetFlightController::Update() {
  if (!playerController_.Alive() && inputEnabled && !isDead()) ReadInput();
}

void JetFlightController::ReadInput() {
  const float h = Input::GetAxis(horizontalAxis), v = Input::GetAxis(verticalAxis);
  if (JetWeaponController* w = weapons.Get()) {
    if (Input::GetButton(fireButton)) w->LaunchCurrentWeapon();
    if (Input::GetButtonDown(switchWeaponButton)) w->SwitchToNextWeapon();
  }
  if (viewKey.Down())
    if (JetView* jetView = view.Get()) jetView->SwitchView();
  AxisControl(Vec2(h, -v));
  yaw += h * Engine::Current().time().deltaTime() * yawSpeed;
  if (boostKey.Held()) SpeedUp();
}

void JetFlightController::FixedUpdate() {
  const float dt = Engine::Current().time().fixedDeltaTime();
  Rigidbody* body = gameObject().GetComponent<Rigidbody>();
  const bool physical = body && body->inWorld();
  if (physical && body->isKinematic) {
    appliedYaw_ = yaw;  // held: turns asked for meanwhile don't pile up
    boosting_ = false;
    return;
  }
  const int frame = Engine::Current().time().frameCount();
  boosting_ = boostFrame_ >= frame - 1 && !isDead();
  const float top = std::max(maxSpeed, cruiseSpeed);
  speed_ = boosting_ ? MoveTowards(speed_, top, std::max(speedUpRate, 0.0f) * dt)
                     : MoveTowards(speed_, cruiseSpeed, std::max(slowDownRate, 0.0f) * dt);
  speed_ = std::clamp(speed_, 0.0f, top);
  Turn(dt);
  const Quat rotation = transform().rotation();
  const Vec3 velocity = rotation * Vec3(0.0f, 0.0f, speed_);
  if (physical) {
    body->SetVelocity(AlongSolids(velocity, dt));
    body->SetAngularVelocity(Vec3(0.0f));
  } else {
    transform().SetPosition(transform().position() + velocity * dt);
  }
}

void JetFlightController::ResetAttitude() {
  simpleActive_ = false;
  appliedYaw_ = yaw;
}

// A jet covers a metre or more per step, more than the ground is thick, and the velocity set
// each step would press it on into whatever it touches. The way ahead of its body is swept;
// where this step would reach a surface, the part of the motion into it is taken away and the
// nose turns along it, so a dive levels out on the ground and a wall is flown along.
Vec3 JetFlightController::AlongSolids(const Vec3& velocity, float dt) {
  const float speed = glm::length(velocity);
  const float step = speed * dt;
  if (step < 1e-4f) return velocity;
  const Vec3 dir = velocity / speed;
  // How far the body reaches ahead of its centre along the motion: its box, or a sphere.
  float reach = kSweepRadius;
  if (const auto* box = gameObject().GetComponent<BoxCollider>()) {
    const Vec3 half = box->size.get() * 0.5f * glm::abs(transform().lossyScale());
    const Transform& t = transform();
    reach = std::abs(glm::dot(dir, t.right())) * half.x + std::abs(glm::dot(dir, t.up())) * half.y +
            std::abs(glm::dot(dir, t.forward())) * half.z;
  }
  const auto hit = CastIgnoring(transform().position(), dir, step + reach + kSweepSkin,
                                kSweepRadius, kAllLayers, &transform());
  if (!hit) return velocity;
  const float room = hit->distance + kSweepRadius - reach - kSweepSkin;
  const float into = glm::dot(velocity, hit->normal);
  if (into >= 0.0f || room >= step) return velocity;
  Vec3 along = velocity - into * hit->normal;
  // Head on, nothing is left along it: veer off to the right along the surface.
  if (glm::length(along) < kHeadOnShare * speed) {
    Vec3 side = ProjectOnPlane(transform().right(), hit->normal);
    if (glm::length(side) < 1e-3f) side = ProjectOnPlane(Vec3(0, 1, 0), hit->normal);
    if (glm::length(side) > 1e-3f) along = glm::normalize(side) * (speed * kHeadOnShare);
  }
  if (glm::length(along) > 1e-3f) {
    const Quat level = LookRotation(glm::normalize(along), transform().up());
    transform().SetRotation(level);
    if (Rigidbody* body = gameObject().GetComponent<Rigidbody>()) body->MoveRotation(level);
    simpleActive_ = false;
  }
  return along;
}

void JetFlightController::Turn(float dt) {
  const Vec2 a = axis();
  const float turn = isDead() ? 0.0f : yaw - appliedYaw_;
  appliedYaw_ = yaw;
  Quat rotation;
  if (SimpleControl) {
    rotation = SimpleAttitude(dt, turn);
  } else {
    simpleActive_ = false;
    rotation = glm::angleAxis(glm::radians(turn), Vec3(0, 1, 0)) * transform().rotation();
    rotation = rotation * glm::angleAxis(glm::radians(a.y * pitchSpeed * dt), Vec3(1, 0, 0)) *
               glm::angleAxis(glm::radians(-a.x * rollSpeed * dt), Vec3(0, 0, 1));
  }
  rotation = glm::normalize(rotation);
  Rigidbody* body = gameObject().GetComponent<Rigidbody>();
  if (body && body->inWorld()) body->MoveRotation(rotation);
  // The transform turns now as well, so this step's velocity follows the new nose.
  transform().SetRotation(rotation);
}

Quat JetFlightController::SimpleAttitude(float dt, float turn) {
  if (!simpleActive_) {
    const Vec3 e = transform().eulerAngles();
    simplePitch_ = SignedAngle(e.x);
    simpleHeading_ = e.y;
    simpleBank_ = SignedAngle(e.z);
    simpleActive_ = true;
  }
  const Vec2 a = axis();
  simpleHeading_ = SignedAngle(simpleHeading_ + turn);
  const float pitchLimit = std::abs(maxPitchAngle), bankLimit = std::abs(maxBankAngle);
  simplePitch_ = MoveTowards(simplePitch_, a.y * pitchLimit, std::max(pitchSpeed, 0.0f) * dt);
  simpleBank_ = MoveTowards(simpleBank_, -a.x * bankLimit, std::max(rollSpeed, 0.0f) * dt);
  return QuatFromEuler(Vec3(simplePitch_, simpleHeading_, simpleBank_));
}

}  // namespace sb
