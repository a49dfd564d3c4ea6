/*
 * Plays one clip at a time on the component's object. SyncStates gives each clip name a state,
 * Play marks one state as playing, and LateUpdate passes it to Advance, which moves the play head,
 * sends the events passed and then has Sample write the pose. Event handlers may call back into
 * Play and Stop during that step, so Advance compares the state's serial_ before and after to see
 * whether it still owns the state.
 */
#include "platform/anim/animation.h"

#include <algorithm>

#include "platform/anim/clip_playback.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"

namespace sb {
namespace {

std::string DumpAnimation(const Animation& a) {
  const AnimationState* s = a.playingState();
  if (!s) return "isPlaying=0 playing=none";
  return "isPlaying=1 playing=" + QuoteText(s->name()) + " time=" + FormatNumber(s->time()) +
         " speed=" + FormatNumber(s->speed());
}

}  // namespace

SB_REGISTER(Animation) {
  t.Field("clip", &Animation::clip, "the clip it plays by default (assets/clips/)")
      .Field("clips", &Animation::clips, "every clip it can play, by name")
      .Field("playAutomatically", &Animation::playAutomatically,
             "plays the default clip as soon as the object is loaded")
      .Handler("Play", static_cast<void (Animation::*)()>(&Animation::Play))
      .Handler("Play", static_cast<void (Animation::*)(const std::string&)>(&Animation::Play))
      .Handler("Stop", static_cast<void (Animation::*)()>(&Animation::Stop))
      .Handler("Stop", static_cast<void (Animation::*)(const std::string&)>(&Animation::Stop))
      .DumpState(&DumpAnimation);
}

float AnimationState::length() const {
  const AnimationClip* c = clip_.Get();
  return c ? c->length() : 0.0f;
}

// The states stay behind because their bindings point at the original's transforms. The copy's
// sync fields start empty, so its first SyncStates builds states of its own.
Animation::Animation(const Animation& other)
    : ComponentOf(other),
      clip(other.clip),
      clips(other.clips),
      playAutomatically(other.playAutomatically) {}

void Animation::SyncStates() {
  // Compares only the number of clips and the default clip, which is cheap enough to run on each
  // call that looks up a name.
  if (syncedClips_ == clips.size() && syncedDefault_ == clip) return;
  syncedClips_ = clips.size();
  syncedDefault_ = clip;
  std::vector<AnimationClip*> all;
  // The default goes first, so it wins a name clash on the first sync: with default a/run and
  // listed b/run, the state "run" plays a/run and b/run only gets the warning. A default that is
  // also listed is the same clip and gives no warning.
  if (AnimationClip* c = clip.Get()) all.push_back(c);
  for (const Ref<AnimationClip>& r : clips)
    if (AnimationClip* c = r.Get()) all.push_back(c);
  for (AnimationClip* c : all) {
    const auto same = std::find_if(states_.begin(), states_.end(), [&](const AnimationState& s) {
      return s.name_ == c->stateName();
    });
    if (same == states_.end()) {
      AnimationState& state = states_.emplace_back();
      state.name_ = std::string(c->stateName());
      state.clip_ = Ref<AnimationClip>(c);
    } else if (same->clip_.Get() != c && same->clip_.Get()) {
      Log::Warning(gameObject().Path() + ": Animation has two clips named " +
                   QuoteText(c->stateName()) + "; " + same->clip_.Get()->name() +
                   " is the one played");
    }
  }
}

AnimationState* Animation::Find(std::string_view name) {
  for (AnimationState& s : states_)
    if (s.name_ == name) return &s;
  return nullptr;
}

void Animation::Play() {
  const AnimationClip* c = clip.Get();
  if (!c) {
    Log::Warning(gameObject().Path() + ": Animation has no default clip to play");
    return;
  }
  Play(std::string(c->stateName()));
}

void Animation::Play(const std::string& name) {
  SyncStates();
  AnimationState* state = Find(name);
  if (!state) {
    Log::Warning(gameObject().Path() + ": Animation has no clip " + QuoteText(name));
    return;
  }
  for (AnimationState& other : states_)
    if (&other != state && other.playing_) Rewind(other);
  // Returns without touching serial_, so a handler that plays the clip it was called from doesn't
  // cut its own step short.
  if (state->playing_) return;
  state->playing_ = true;
  state->time_ = 0.0;
  state->fresh_ = true;
  ++state->serial_;
}

void Animation::Stop() {
  for (AnimationState& s : states_) Rewind(s);
}

void Animation::Stop(const std::string& name) {
  SyncStates();
  if (AnimationState* state = Find(name)) Rewind(*state);
}

// The serial goes up even when the state wasn't playing. Speed and bindings are kept for the next
// Play.
void Animation::Rewind(AnimationState& state) {
  state.playing_ = false;
  state.fresh_ = false;
  state.time_ = 0.0;
  ++state.serial_;
}

bool Animation::isPlaying() const {
  return playingState() != nullptr;
}

bool Animation::IsPlaying(std::string_view name) const {
  for (const AnimationState& s : states_)
    if (s.name_ == name) return s.playing_;
  return false;
}

const AnimationState* Animation::playingState() const {
  for (const AnimationState& s : states_)
    if (s.playing_) return &s;
  return nullptr;
}

// Syncs first, so a clip added since the last call is found. The pointer stays good for the
// component's life, as states are never removed.
AnimationState* Animation::GetState(std::string_view name) {
  SyncStates();
  return Find(name);
}

void Animation::SetSpeed(std::string_view name, float speed) {
  if (AnimationState* state = GetState(name))
    state->SetSpeed(speed);
  else
    Log::Warning(gameObject().Path() + ": Animation has no clip " + QuoteText(name));
}

void Animation::Awake() {
  SyncStates();
}

void Animation::OnEnable() {
  // Testing the clip here keeps a component without a default from logging Play's warning each
  // time it is enabled.
  if (playAutomatically && !isPlaying() && clip.Get()) Play();
}

void Animation::OnDisable() {
  Stop();
}

void Animation::LateUpdate() {
  const double dt = Engine::Current().time().deltaTime();
  const Ref<Animation> self(this);
  // Goes by index and reads the size again each round, because a handler can add states through
  // Play, which would invalidate deque iterators. A later state started by a handler is still
  // advanced in this same pass; an earlier one waits for the next frame.
  for (std::size_t i = 0; i < states_.size(); ++i) {
    AnimationState& state = states_[i];
    if (state.playing_) Advance(state, dt * std::max(0.0f, state.speed_));
    if (!self.Get()) return;
  }
}

void Animation::Advance(AnimationState& state, double seconds) {
  AnimationClip* c = state.clip();
  if (!c) {  // its asset was unloaded
    Rewind(state);
    return;
  }
  const WrapMode wrap = c->wrapMode();
  const double from = state.time_;
  double to = from + seconds;
  bool ended = false;
  // Ends the clip at its exact length: with length 1, a step from 0.99 to 1.01 becomes 1. The
  // slack lets a play head that rounding left just short count as having arrived.
  if ((wrap == WrapMode::Once || wrap == WrapMode::ClampForever) &&
      to >= c->length() - kEventSlack) {
    to = c->length();
    ended = wrap == WrapMode::Once;
  }
  const bool fresh = state.fresh_;
  // Stored before the events go out, so that a handler's own Play or Stop isn't overwritten
  // afterwards.
  state.fresh_ = false;
  state.time_ = to;

  // A handler may stop or replay this state, play another, or deactivate the object: then
  // the rest of this step is theirs.
  const Ref<Animation> self(this);
  const uint32_t serial = state.serial_;
  GameObject& object = gameObject();
  ForEachPassedEvent(*c, wrap, from, to, fresh, [&](const ClipEvent& event) {
    const int receivers = SendClipEvent(object, event);
    // The handler may have destroyed this component, and the state with it, so this test precedes
    // any use of either.
    if (!self.Get()) return false;
    if (receivers == 0) NoReceiver(event);
    return state.serial_ == serial;
  });
  if (!self.Get() || state.serial_ != serial) return;

  // Must come before Rewind, which sets the time to 0; otherwise a Once clip would finish on its
  // first pose instead of its last.
  Sample(state);
  if (ended) Rewind(state);
}

void Animation::Bind(AnimationState& state) {
  // Set before the search and never cleared, so a missing child is reported once per state, and a
  // child added later isn't picked up.
  state.bound_ = true;
  state.bindings_.clear();
  const AnimationClip* c = state.clip();
  if (!c) return;
  for (std::size_t i = 0; i < c->tracks().size(); ++i) {
    const std::string& path = c->tracks()[i].path;
    Transform* t = path.empty() ? &transform() : transform().Find(path);
    if (!t) {
      Log::Warning(gameObject().Path() + ": Animation clip " + QuoteText(state.name_) +
                   " animates " + QuoteText(path) + ", which isn't there");
      continue;
    }
    state.bindings_.push_back({static_cast<int>(i), Ref<Transform>(t)});
  }
}

void Animation::Sample(AnimationState& state) {
  const AnimationClip* c = state.clip();
  if (!c) return;
  if (!state.bound_) Bind(state);
  const float clipTime = WrapClipTime(*c, state.time_);
  for (const AnimationState::Binding& b : state.bindings_) {
    Transform* t = b.transform.Get();
    // A child destroyed since the binding was made is skipped; the other tracks go on.
    if (t && b.track < static_cast<int>(c->tracks().size()))
      ApplyTrack(*t, c->tracks()[b.track], clipTime);
  }
}

void Animation::NoReceiver(const ClipEvent& event) {
  // One warning per method name, so a looping clip doesn't repeat it on each pass.
  if (std::find(unheard_.begin(), unheard_.end(), event.method) != unheard_.end()) return;
  unheard_.push_back(event.method);
  Log::Warning(gameObject().Path() + ": animation event " + event.method + " has no receiver");
}

}  // namespace sb
