/*
 * Moves an object along a list of waypoints by spending a distance budget each frame. Update
 * settles any pause and turns the remaining time into distance; Move spends it, asking Advance for
 * the next target at each waypoint reached and Face for the turn. The target index and direction
 * persist between frames, so a pause or a corner loses no progress.
 */
#include "platform/kits/waypoint_mover/waypoint_mover.h"

#include <algorithm>
#include <cmath>

#include "platform/core/engine.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/character/motion_support.h"

namespace sb {
namespace {

// A pause of game time counted down by float frame steps must not end a frame late.
constexpr double kWaypointTimeSlack = 1e-4;

std::string DumpWaypointMover(const WaypointMover& m) {
  return "speed=" + FormatNumber(m.speed) + " targetIndex=" + std::to_string(m.targetIndex()) +
         " paused=" + (m.isPaused() ? "1" : "0") + " pauseLeft=" + FormatNumber(m.pauseLeft()) +
         " finished=" + (m.finished() ? "1" : "0");
}

// The dot product is the cosine of half the angle, hence the doubling. Its absolute value is used
// because q and -q are the same rotation, and the cap at 1 keeps rounding from making acos return
// NaN. For 90 degrees apart and a limit of 30, the slerp goes a third of the way.
Quat RotateTowards(const Quat& from, const Quat& to, float maxDegrees) {
  const float cosine = std::min(1.0f, std::abs(glm::dot(from, to)));
  const float angle = glm::degrees(2.0f * std::acos(cosine));
  if (angle <= maxDegrees || angle < 1e-4f) return to;
  return glm::normalize(glm::slerp(from, to, maxDegrees / angle));
}

}  // namespace

const std::vector<std::pair<std::string_view, WaypointLoop>>& EnumNames<WaypointLoop>::Values() {
  static const std::vector<std::pair<std::string_view, WaypointLoop>> values = {
      {"Loop", WaypointLoop::Loop},
      {"PingPong", WaypointLoop::PingPong},
      {"Once", WaypointLoop::Once}};
  return values;
}

SB_REGISTER(WaypointMover) {
  WaypointMover::Describe(t);
}

void WaypointMover::Describe(TypeBuilder<WaypointMover>& t) {
  t.Field("waypoints", &WaypointMover::waypoints, "the transforms it moves through, in order")
      .Field("speed", &WaypointMover::speed, "metres per second of game time")
      .Field("loopType", &WaypointMover::loopType,
             "after the last waypoint: Loop back to the first, PingPong, or stop (Once)")
      .Field("faceMotion", &WaypointMover::faceMotion, "turns the object to face where it goes")
      .Field("turnSpeed", &WaypointMover::turnSpeed, "degrees per second of that turn; 0: at once")
      .Handler("Pause", &WaypointMover::Pause)
      .Handler("Resume", &WaypointMover::Resume)
      .DumpState(&DumpWaypointMover);
}

void WaypointMover::Pause(float seconds) {
  paused_ = true;
  // Written as a negation so that NaN also holds until Resume.
  holding_ = !(seconds > 0.0f);
  // Counted from this frame's time, whichever component's Update calls it.
  resumeAt_ = holding_ ? 0.0 : GameTime().timeAsDouble() + seconds;
}

void WaypointMover::Resume() {
  paused_ = false;
  holding_ = false;
}

float WaypointMover::pauseLeft() const {
  if (!paused_ || holding_) return 0.0f;
  // Game time can pass the end before Update clears the pause, so the result is held at 0.
  return static_cast<float>(std::max(0.0, resumeAt_ - GameTime().timeAsDouble()));
}

void WaypointMover::Update() {
  float dt = GameTime().deltaTime();
  if (paused_) {
    if (holding_) return;
    const double over = GameTime().timeAsDouble() - resumeAt_;
    if (over < -kWaypointTimeSlack) return;
    // The pause ended inside this frame: drive on for what is left of it.
    dt = std::clamp(static_cast<float>(over), 0.0f, dt);
    Resume();
  }
  if (finished_ || waypoints.empty() || !(speed > 0.0f)) return;
  Move(speed * dt, dt);
}

void WaypointMover::Move(float distance, float dt) {
  Transform& self = transform();
  const int count = static_cast<int>(waypoints.size());
  // The list may have shrunk since the last frame. It must not be empty here, which Update
  // ensures.
  index_ = std::clamp(index_, 0, count - 1);
  // Bounded: waypoints on top of each other (or all destroyed) must not spin here.
  for (int visited = 0; visited <= 2 * count && distance > 0.0f; ++visited) {
    const Transform* waypoint = waypoints[static_cast<std::size_t>(index_)].Get();
    if (waypoint) {
      const Vec3 to = waypoint->position() - self.position();
      const float gap = glm::length(to);
      // Also guarantees a nonzero gap for the division below.
      if (gap > distance) {
        self.SetPosition(self.position() + to / gap * distance);
        Face(to, dt);
        return;
      }
      self.SetPosition(waypoint->position());
      // What is left carries on past the corner: with 0.5 m to go and a waypoint 0.2 m away, 0.3 m
      // goes towards the next.
      distance -= gap;
      if (gap > 1e-5f) Face(to, dt);
    }
    if (!Advance()) {
      finished_ = true;
      return;
    }
  }
}

bool WaypointMover::Advance() {
  const int count = static_cast<int>(waypoints.size());
  // A lone waypoint stays the target, so the object keeps following it if it moves; a Once path
  // ends there.
  if (count <= 1) return loopType != WaypointLoop::Once;
  switch (loopType) {
    case WaypointLoop::Loop:
      index_ = (index_ + 1) % count;
      return true;
    case WaypointLoop::PingPong:
      // Turns before stepping, so an end is visited once: three waypoints give 0, 1, 2, 1, 0.
      if (index_ + direction_ < 0 || index_ + direction_ >= count) direction_ = -direction_;
      index_ += direction_;
      return true;
    case WaypointLoop::Once:
      if (index_ + 1 >= count) return false;
      ++index_;
      return true;
  }
  return false;
}

void WaypointMover::Face(const Vec3& direction, float dt) {
  // Too short a direction has no heading to turn to.
  if (!faceMotion || glm::length(direction) < 1e-6f) return;
  const Quat goal = LookRotation(direction);
  Transform& self = transform();
  self.SetRotation(turnSpeed > 0.0f ? RotateTowards(self.rotation(), goal, turnSpeed * dt) : goal);
}

}  // namespace sb
