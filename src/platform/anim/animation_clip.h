#pragma once
// Animation clips: keyframed transform tracks and timed events, from assets/clips/NAME.json.
//
//   {"length": 2.5,                    seconds, above 0; default: the last key or event time
//    "wrapMode": "Once",               Once (stops at the end), Loop, PingPong, ClampForever
//                                      (holds the last frame and keeps playing)
//    "tracks": [{"path": "Cam",        a child path from the animated object ("" = itself)
//                "property": "localPosition",   or localEulerAngles, localScale
//                "interpolation": "Linear",     or Step (each key holds until the next)
//                "keys": [{"time": 0, "value": [0, 1, 2]}, ...]}],   times increasing
//    "events": [{"time": 0.4, "method": "DropBulletPart", "arg": 1,
//                "component": "Bullet"}]}      arg and component optional
//
// An event calls the registered handler `method` on the animated object: on the component of
// type `component` when given, else on every component whose type has such a handler for the
// argument. `arg` is a whole number (int), another number (float), true/false or text.
// Euler tracks interpolate the angles themselves, so 0 to 720 spins twice.
//
//   AnimationClip                     the asset: length, wrapMode, tracks, events, stateName
//   ClipTrack::Sample(t)              the track's value at clip time t
//   WrapClipTime(clip, t)             play-head time (any t >= 0) to clip time
//   IsChildPath(path)                 "" or names separated by "/" (no leading or trailing /)
//   ParseAnimationClip, LoadAnimationClip   from text or a file; errors are located (below)
//
// Errors name the place in the file as a JSON pointer: "/tracks/0/keys/2/time: keys must be in
// increasing time order", "/: invalid JSON at line 3, column 7: ...". The asset loader puts the
// file in front.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/asset.h"
#include "platform/core/transform.h"
#include "platform/data/field_codecs.h"

namespace sb {

enum class WrapMode { Once, Loop, PingPong, ClampForever };
enum class ClipProperty { LocalPosition, LocalEulerAngles, LocalScale };

struct ClipKey {
  float time = 0.0f;
  Vec3 value{0.0f};
};

struct ClipTrack {
  std::string path;  // relative to the animated object; "" is the object itself
  ClipProperty property = ClipProperty::LocalPosition;
  bool step = false;          // hold each key's value until the next instead of interpolating
  std::vector<ClipKey> keys;  // at least one, in increasing time order

  Vec3 Sample(float time) const;  // clamped to the first and last key
};

struct ClipEvent {
  float time = 0.0f;
  std::string method;
  std::string component;  // empty: every component with the handler
  HandlerArg arg;
};

class AnimationClip final : public Asset {
 public:
  AnimationClip(std::string name, float length, WrapMode wrapMode = WrapMode::Once);

  float length() const { return length_; }
  WrapMode wrapMode() const { return wrapMode_; }
  void SetWrapMode(WrapMode mode) { wrapMode_ = mode; }
  const std::vector<ClipTrack>& tracks() const { return tracks_; }
  const std::vector<ClipEvent>& events() const { return events_; }  // in time order
  // The name an Animation plays it by: the last part of the asset name ("death" for
  // "pedestrians/death").
  std::string_view stateName() const;

  // Building in code (tests, tools). Keys must already be in time order.
  void AddTrack(ClipTrack track) { tracks_.push_back(std::move(track)); }
  void AddEvent(ClipEvent event);  // kept in time order, after events at the same time

 private:
  float length_;
  WrapMode wrapMode_;
  std::vector<ClipTrack> tracks_;
  std::vector<ClipEvent> events_;
};

// Clip time for a play-head time t >= 0 (seconds played at speed 1 since the start).
float WrapClipTime(const AnimationClip& clip, double t);

bool IsChildPath(std::string_view path);

// A clip from JSON text; null with a located error ("/tracks/0: ...") when it is malformed.
std::unique_ptr<AnimationClip> ParseAnimationClip(std::string name, std::string_view text,
                                                  std::string& error);
// The same from a file (what the asset kind loads); a file that can't be read is an error too.
std::unique_ptr<AnimationClip> LoadAnimationClip(const std::string& name, const std::string& path,
                                                 std::string& error);

template <>
struct EnumNames<WrapMode> {
  static const std::vector<std::pair<std::string_view, WrapMode>>& Values();
};

}  // namespace sb
