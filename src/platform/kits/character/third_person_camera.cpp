/*
 * Orbits a target and places its own transform behind it once per LateUpdate. Each step reads the
 * look input into yaw_ and pitchOffset_, then Follow turns these and the current state into a
 * wanted place, smooths towards it, shortens the reach at walls and aims at the target. snap_ asks
 * the next step to skip the smoothing and start behind the target. followed_ and written_ carry
 * the rotation from one step to the next, so that a turn added from outside can be told apart from
 * the follow's own.
 */
#include "platform/kits/character/third_person_camera.h"

#include <algorithm>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/input/input.h"
#include "platform/kits/character/look_input.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/character/third_person_character.h"

namespace sb {

void RecordFields<CameraState>::Describe(RecordBuilder<CameraState>& r) {
  r.Field("name", &CameraState::name)
      .Field("offset", &CameraState::offset)
      .Field("distance", &CameraState::distance)
      .Field("height", &CameraState::height)
      .Field("lookAtOffset", &CameraState::lookAtOffset)
      .Field("smoothing", &CameraState::smoothing)
      .Field("pitch", &CameraState::pitch)
      .Field("followBehind", &CameraState::followBehind);
}

SB_REGISTER(ThirdPersonCamera) {
  ThirdPersonCamera::Describe(t);
}

void ThirdPersonCamera::Describe(TypeBuilder<ThirdPersonCamera>& t) {
  t.Field("target", &ThirdPersonCamera::target, "what it follows")
      .Field("states", &ThirdPersonCamera::states, "named ways to follow: distance, height, pitch")
      .Field("currentState", &ThirdPersonCamera::currentState, "the state it starts in, by name")
      .Field("orbitAxisX", &ThirdPersonCamera::orbitAxisX, "mouse axis that turns it sideways")
      .Field("orbitAxisY", &ThirdPersonCamera::orbitAxisY, "mouse axis that turns it up and down")
      .Field("lookAxisX", &ThirdPersonCamera::lookAxisX, "stick axis that turns it sideways")
      .Field("lookAxisY", &ThirdPersonCamera::lookAxisY, "stick axis that turns it up and down")
      .Field("mouseDegrees", &ThirdPersonCamera::mouseDegrees, "degrees per unit of mouse motion")
      .Field("orbitSpeed", &ThirdPersonCamera::orbitSpeed, "degrees a second at full stick")
      .Field("minPitch", &ThirdPersonCamera::minPitch, "lowest pitch, in degrees")
      .Field("maxPitch", &ThirdPersonCamera::maxPitch, "highest pitch, in degrees")
      .Field("collide", &ThirdPersonCamera::collide, "keeps it in front of walls")
      .Field("collisionRadius", &ThirdPersonCamera::collisionRadius, "metres it keeps from walls")
      .Field("collisionLayers", &ThirdPersonCamera::collisionLayers,
             "layers it keeps clear of, as a bit mask; -1 all")
      .Handler("SetState", &ThirdPersonCamera::SetState)
      .DumpState(&ThirdPersonCamera::Dump);
}

std::string ThirdPersonCamera::Dump(const ThirdPersonCamera& c) {
  return "target=" + DumpObject(c.target ? &c.target.Get()->gameObject() : nullptr) +
         " currentState=" + QuoteText(c.currentState) + " yaw=" + FormatNumber(c.yaw_) +
         " pitch=" + FormatNumber(c.pitch());
}

ThirdPersonCamera::ThirdPersonCamera() {
  states.push_back(CameraState{});
}

const CameraState& ThirdPersonCamera::state() const {
  for (const CameraState& s : states)
    if (s.name == currentState) return s;
  // Static because a reference to it is returned. An unknown currentState only gets this far when
  // there are no states; otherwise the first one serves.
  static const CameraState fallback;
  return states.empty() ? fallback : states.front();
}

float ThirdPersonCamera::pitch() const {
  // std::clamp needs its bounds in order, and the two fields may be set either way round.
  const float lo = std::min(minPitch, maxPitch), hi = std::max(minPitch, maxPitch);
  return std::clamp(state().pitch + pitchOffset_, lo, hi);
}

void ThirdPersonCamera::SetTarget(Transform* newTarget) {
  target = Ref<Transform>(newTarget);
  snap_ = true;
  Introduce();
}

void ThirdPersonCamera::SetState(const std::string& name) {
  for (const CameraState& s : states) {
    if (s.name != name) continue;
    currentState = name;
    // The new state begins at its own pitch. yaw_ stays and snap_ isn't set, so the camera glides
    // over at the new state's smoothing.
    pitchOffset_ = 0.0f;
    return;
  }
  Log::Warning(gameObject().Path() + ": ThirdPersonCamera has no state \"" + name + "\"");
}

// Switched on (or back on), it joins its target at once instead of sliding there.
void ThirdPersonCamera::OnEnable() {
  snap_ = true;
}

void ThirdPersonCamera::Start() {
  snap_ = true;
  Introduce();
}

void ThirdPersonCamera::Introduce() {
  Transform* t = target.Get();
  // A target is introduced once. If the character's cameraTransform is cleared later, it stays
  // cleared until the target changes.
  if (!t || introduced_ == target) return;
  introduced_ = target;
  if (auto* character = t->gameObject().GetComponent<ThirdPersonCharacter>())
    if (!character->cameraTransform) character->cameraTransform = Ref<Transform>(transform());
}

void ThirdPersonCamera::LateUpdate() {
  Transform* t = target.Get();
  // Runs before the null check, so that losing the target also ends the drawn following.
  DrawnWith(transform(), t);
  if (!t) return;
  // target is a public field and can change without SetTarget. The new character is still
  // introduced, but the camera glides to it instead of snapping.
  if (introduced_ != target) Introduce();
  const float dt = Engine::Current().time().deltaTime();
  const bool snap = snap_;
  snap_ = false;
  if (snap) {
    yaw_ = YawOf(t->forward());
    pitchOffset_ = 0.0f;
  }
  const Vec2 turn = ReadLook(
      LookAxes{orbitAxisX, orbitAxisY, lookAxisX, lookAxisY, mouseDegrees, orbitSpeed}, dt);
  yaw_ = SignedAngle(yaw_ + turn.x);
  pitchOffset_ -= turn.y;
  // Stores what pitch() let through, so that motion past a limit doesn't pile up. With a state
  // pitch of 12 and a maximum of 70, an offset of 80 is cut to 58, and turning back takes effect
  // at once.
  pitchOffset_ = pitch() - state().pitch;  // kept inside the limits
  if (turn.x == 0.0f && state().followBehind > 0.0f)
    yaw_ = MoveTowardsAngle(yaw_, YawOf(t->forward()), state().followBehind * dt);
  Follow(*t, dt, snap);
}

void ThirdPersonCamera::Follow(const Transform& t, float dt, bool snap) {
  const CameraState& s = state();
  const Quat heading = glm::angleAxis(glm::radians(yaw_), Vec3(0, 1, 0));
  const Quat orbit = heading * glm::angleAxis(glm::radians(pitch()), Vec3(1, 0, 0));
  const Vec3 pivot = t.position() + Vec3(0.0f, s.height, 0.0f);
  // A positive pitch lifts the camera. With the default state it sits 4.5 * cos 12 = 4.40 behind
  // the pivot and 4.5 * sin 12 = 0.94 above it, so 2.54 above the target's origin.
  const Vec3 wanted = pivot + orbit * Vec3(s.offset.x, s.offset.y, -std::max(s.distance, 0.0f));
  smoothed_ = snap ? wanted : glm::mix(smoothed_, wanted, SmoothFactor(s.smoothing, dt));
  // Walls pull the camera in at once (smoothing them would show the inside of the wall).
  Vec3 place = smoothed_;
  // Only place is shortened by a wall. smoothed_ keeps the full reach, so the camera is back at it
  // as soon as the way is clear.
  const Vec3 reach = smoothed_ - pivot;
  const float length = glm::length(reach);
  if (collide && length > 1e-3f) {
    const auto hit = CastIgnoring(pivot, reach, length, std::max(collisionRadius, 0.0f),
                                  static_cast<LayerMask>(collisionLayers), &t);
    if (hit) place = pivot + reach / length * hit->distance;
  }
  const Vec3 lookAt = t.position() + heading * s.lookAtOffset;
  // Another's turn since the last step (a shake) stays on top of the new follow rotation.
  const Quat current = transform().localRotation();
  // A rotation still equal to written_ means nobody turned the camera since, so no extra turn is
  // carried over. Otherwise the difference from followed_ is the extra turn in the camera's own
  // axes, ready to be applied after the new follow rotation.
  const Quat turn = snap || current == written_ ? Quat(1.0f, 0.0f, 0.0f, 0.0f)
                                                : glm::inverse(followed_) * current;
  transform().SetPositionAndRotation(place, LookRotation(lookAt - place));
  // Read back because the rotation was set in world space, while the comparison and the extra turn
  // work in local space.
  followed_ = transform().localRotation();
  followedOnce_ = true;
  transform().SetLocalRotation(followed_ * turn);
  // Read back as stored, since the next step compares it exactly.
  written_ = transform().localRotation();
}

Vec3 ThirdPersonCamera::followForward() const {
  // Until the first follow, followed_ is only the identity and says nothing about where the camera
  // looks.
  if (!followedOnce_) return transform().forward();
  const Transform* parent = transform().parent();
  const Quat world = parent ? parent->rotation() * followed_ : followed_;
  return world * Vec3(0, 0, 1);
}

}  // namespace sb
