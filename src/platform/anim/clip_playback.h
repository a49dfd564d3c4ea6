#pragma once
// What the Animation and Animator components share to play a clip: which events a play head
// passes in one step, calling an event's handler, and writing a track's value to a transform.
//
//   ForEachPassedEvent(clip, wrap, from, to, fresh, visit)   events passed, in the order passed
//   SendClipEvent(target, event)      calls the event's handler on target; the receivers' count
//   ApplyTrack(transform, track, t)   writes the track's value at clip time t
//
// Play-head times are seconds played at speed 1 since the clip started (they keep growing for
// Loop and PingPong). An event fires when the play head passes it: in Loop once per cycle, in
// PingPong on the way out and on the way back (once at each end), otherwise once. A step ending
// within kEventSlack of an event counts as reaching it, so that frame times summed in floating
// point don't make an event a frame late.

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "platform/anim/animation_clip.h"
#include "platform/core/game_object.h"

namespace sb {

inline constexpr double kEventSlack = 1e-5;
// A step that passes more cycles than this (a tiny clip, a huge step) fires the events of the
// last ones only.
inline constexpr int64_t kMaxCyclesPerStep = 1000;

int SendClipEvent(GameObject& target, const ClipEvent& event);
void ApplyTrack(Transform& transform, const ClipTrack& track, float clipTime);

// Calls visit(const ClipEvent&) for every event passed going from play-head time from to to
// (to >= from); fresh means the clip has just started at from, so events exactly there count.
// Stops when visit returns false; returns false then.
template <class Visit>
bool ForEachPassedEvent(const AnimationClip& clip, WrapMode wrap, double from, double to,
                        bool fresh, Visit&& visit) {
  const auto& events = clip.events();
  const double length = clip.length();
  if (events.empty() || length <= 0.0 || to < from) return true;
  const double lo = fresh ? -1.0 : from + kEventSlack;  // passed: lo < time <= hi
  const double hi = to + kEventSlack;
  const auto passed = [&](double t) { return t > lo && t <= hi; };

  if (wrap == WrapMode::Once || wrap == WrapMode::ClampForever) {
    for (const ClipEvent& e : events)
      if (passed(e.time) && !visit(e)) return false;
    return true;
  }
  const bool pingPong = wrap == WrapMode::PingPong;
  const double period = pingPong ? 2.0 * length : length;
  const int64_t last = static_cast<int64_t>(std::floor(hi / period));
  int64_t first =
      std::max<int64_t>(0, static_cast<int64_t>(std::floor(std::max(lo, 0.0) / period)));
  first = std::max(first, last - kMaxCyclesPerStep + 1);
  for (int64_t k = first; k <= last; ++k) {
    const double base = static_cast<double>(k) * period;
    for (const ClipEvent& e : events)
      if (passed(base + e.time) && !visit(e)) return false;
    if (!pingPong) continue;
    // On the way back; the two ends were already passed on the way out.
    for (auto it = events.rbegin(); it != events.rend(); ++it) {
      if (it->time <= 0.0f || it->time >= clip.length()) continue;
      if (passed(base + 2.0 * length - it->time) && !visit(*it)) return false;
    }
  }
  return true;
}

}  // namespace sb
