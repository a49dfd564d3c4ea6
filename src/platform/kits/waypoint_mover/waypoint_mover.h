#pragma once
// Moves its object along a path of waypoint transforms at `speed` metres per second of game
// time, from wherever it stands to waypoint 0, then on through the list: Loop goes back to the
// first after the last, PingPong turns back at each end, Once stops at the last. A waypoint that
// has been destroyed is skipped. With faceMotion the object turns to face where it goes (its
// up stays the world's), at turnSpeed degrees per second, or at once when that is 0.
//
// Pause(duration) holds it where it is for that many seconds of game time, or, with 0 (or
// less), until Resume(); a later Pause replaces an earlier one. Resume() drives on at once.
//
//   waypoints, speed, loopType, faceMotion, turnSpeed       designer fields
//   Pause(seconds), Resume(), isPaused(), pauseLeft()       handlers "Pause" (float), "Resume"
//   targetIndex(), finished()         the waypoint it heads for; Once has reached its end

#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

template <class T>
class TypeBuilder;
template <class E>
struct EnumNames;

enum class WaypointLoop { Loop, PingPong, Once };
template <>
struct EnumNames<WaypointLoop> {
  static const std::vector<std::pair<std::string_view, WaypointLoop>>& Values();
};

class WaypointMover final : public ComponentOf<WaypointMover> {
 public:
  std::vector<Ref<Transform>> waypoints;
  float speed = 5.0f;
  WaypointLoop loopType = WaypointLoop::Loop;
  bool faceMotion = true;
  float turnSpeed = 0.0f;

  // Pausing
  void Pause(float seconds);
  void Resume();
  bool isPaused() const { return paused_; }
  float pauseLeft() const;  // seconds; 0 while holding until Resume

  // Progress
  int targetIndex() const { return index_; }
  bool finished() const { return finished_; }

  void Update() override;

  static void Describe(TypeBuilder<WaypointMover>& t);

 private:
  void Move(float distance, float dt);
  bool Advance();  // to the next waypoint; false at the end of a Once path
  void Face(const Vec3& direction, float dt);

  int index_ = 0;
  int direction_ = 1;  // PingPong's way along the list
  bool paused_ = false;
  bool holding_ = false;   // paused until Resume
  double resumeAt_ = 0.0;  // game time, for a timed pause
  bool finished_ = false;
};

}  // namespace sb
