#pragma once
// The legacy animation player: a set of clips, each with a state (speed, time) of its own, one
// playing at a time. Play heads advance in LateUpdate by game time x the state's speed, so slow
// motion slows them; a speed of 1 / timeScale plays a clip in real time.
//
//   clip, clips, playAutomatically    designer fields: the default clip (also a state when it is
//                                     not in clips), the clips, and whether the default clip
//                                     plays when the component is enabled and nothing else is
//   Play(), Play(name)                the default clip, or a clip by its state name (the last
//                                     part of its asset name); stops the others; a state that is
//                                     already playing goes on where it is
//   Stop(), Stop(name)                stops and rewinds; the pose stays where it is
//   isPlaying, IsPlaying(name)
//   GetState(name), SetSpeed(name, s) a clip's state: speed (negative counts as 0), time, length
//
// Tracks write their transforms' local values as the clip is sampled; transforms no track
// names are left alone. A Once clip samples its end, then stops and rewinds; ClampForever holds
// its end and keeps playing. Events fire exactly once each time the play head passes them, in
// time order, even when one step passes several (see clip_playback.h); they reach the
// components of this object. Disabling the component or deactivating its object stops it.

#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/component.h"

namespace sb {

class Animation;

class AnimationState {
 public:
  const std::string& name() const { return name_; }
  AnimationClip* clip() const { return clip_.Get(); }
  float speed() const { return speed_; }
  void SetSpeed(float speed) { speed_ = speed; }
  float time() const { return static_cast<float>(time_); }  // play-head seconds
  float length() const;
  bool playing() const { return playing_; }

 private:
  friend class Animation;
  struct Binding {
    int track = 0;
    Ref<Transform> transform;
  };

  std::string name_;
  Ref<AnimationClip> clip_;
  float speed_ = 1.0f;
  double time_ = 0.0;
  bool playing_ = false;
  bool fresh_ = false;   // just started: events at time 0 count
  uint32_t serial_ = 0;  // bumped by each Play and Stop, so events can tell they happened
  bool bound_ = false;
  std::vector<Binding> bindings_;
};

class Animation final : public ComponentOf<Animation> {
 public:
  Animation() = default;
  Animation(const Animation& other);  // designer state only; a copy isn't playing

  Ref<AnimationClip> clip;
  std::vector<Ref<AnimationClip>> clips;
  bool playAutomatically = true;

  void Play();
  void Play(const std::string& name);
  void Stop();
  void Stop(const std::string& name);
  bool isPlaying() const;
  bool IsPlaying(std::string_view name) const;
  AnimationState* GetState(std::string_view name);
  void SetSpeed(std::string_view name, float speed);
  const AnimationState* playingState() const;  // null when none plays

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;
  void LateUpdate() override;

 private:
  void SyncStates();  // a state for each clip not yet known
  AnimationState* Find(std::string_view name);
  void Advance(AnimationState& state, double seconds);
  void Bind(AnimationState& state);
  void Sample(AnimationState& state);
  void Rewind(AnimationState& state);
  void NoReceiver(const ClipEvent& event);

  std::deque<AnimationState> states_;  // handed out by address, so never moved
  std::size_t syncedClips_ = 0;
  Ref<AnimationClip> syncedDefault_;
  std::vector<std::string> unheard_;  // event methods already reported as unreceived
};

}  // namespace sb
