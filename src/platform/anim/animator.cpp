/*
 * Turns designer JSON into named states and poses an object's transforms from them. The codecs
 * fill states and parameters; Build then compiles names and paths into indices, so the per-frame
 * code works on numbers. Each LateUpdate picks a state with Choose, switches with Enter, moves
 * time on with AdvanceCurrent and writes the result with WritePoses. Bindings, one per animated
 * path, are shared by all states and hold the rest pose that each motion is computed from. Clip
 * events call outside code in the middle of an update, so time and state are stored before they
 * fire and checked again afterwards.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/anim/clip_playback.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"

namespace sb {
namespace {

constexpr double kPi = 3.14159265358979323846;

// Puts a place ("state \"Walk\": motion: ") in front of every message of the fields it reads.
class PrefixedContext final : public LoadContext {
 public:
  PrefixedContext(LoadContext& inner, std::string prefix)
      : inner_(inner), prefix_(std::move(prefix)) {}
  // Prefixes nest with the outermost place first: a bad amplitude comes out as state "Walk":
  // motion: amplitude: and then the message.
  void Error(const std::string& message) override { inner_.Error(prefix_ + message); }
  void DeferObject(const std::string& path, std::function<void(GameObject*)> resolve) override {
    inner_.DeferObject(path, std::move(resolve));
  }
  GameObject* Prefab(const std::string& name) override { return inner_.Prefab(name); }
  Asset* LoadAsset(const std::type_info& type, const std::string& name) override {
    return inner_.LoadAsset(type, name);
  }

 private:
  // Held by reference, so the wrapped context must outlive this one; the readers below keep both
  // on the stack.
  LoadContext& inner_;
  std::string prefix_;
};

// Ties a JSON key to the member it fills, so that Read and Dump share one table. A new float field
// needs a row here and its name in FieldsOf for each kind that takes it.
struct MotionField {
  const char* name;
  float AnimatorMotion::*member;
};
constexpr MotionField kFloatFields[] = {{"amplitude", &AnimatorMotion::amplitude},
                                        {"frequency", &AnimatorMotion::frequency},
                                        {"tilt", &AnimatorMotion::tilt},
                                        {"lean", &AnimatorMotion::lean},
                                        {"angle", &AnimatorMotion::angle},
                                        {"duration", &AnimatorMotion::duration},
                                        {"drop", &AnimatorMotion::drop}};

// The fields a kind takes, with their defaults.
std::vector<std::string_view> FieldsOf(MotionKind kind) {
  // Read rejects keys that aren't listed for the kind, and Dump writes the numbers in this order.
  // Apart from "target", which is handled by itself, each name needs a row in kFloatFields, or
  // Read would accept the key and drop its value.
  switch (kind) {
    case MotionKind::WalkBob:
    case MotionKind::RunBob:
      return {"target", "amplitude", "frequency", "tilt", "lean"};
    case MotionKind::Recoil:
      return {"target", "amplitude", "frequency", "angle"};
    case MotionKind::DeathFall:
      return {"target", "angle", "duration", "drop"};
    default:
      return {};
  }
}

// Sets just the numbers that FieldsOf lists for the kind; the others keep the zeros of a new
// AnimatorMotion.
void SetDefaults(AnimatorMotion& m) {
  switch (m.kind) {
    case MotionKind::WalkBob:
      m.amplitude = 0.05f, m.frequency = 2.0f, m.tilt = 2.0f, m.lean = 0.0f;
      break;
    case MotionKind::RunBob:
      m.amplitude = 0.12f, m.frequency = 3.0f, m.tilt = 4.0f, m.lean = 10.0f;
      break;
    case MotionKind::Recoil:
      m.amplitude = 0.08f, m.angle = 6.0f, m.frequency = 8.0f;
      break;
    case MotionKind::DeathFall:
      m.angle = 90.0f, m.duration = 0.8f, m.drop = 0.0f;
      break;
    default:
      break;
  }
}

}  // namespace

// Read starts from this too, so motions made in code and in JSON share their defaults. For Clip
// the caller still has to set the clip.
AnimatorMotion MakeMotion(MotionKind kind, std::string target) {
  AnimatorMotion m;
  m.kind = kind;
  m.target = std::move(target);
  SetDefaults(m);
  return m;
}

namespace {

std::string KindName(MotionKind kind) {
  // Clip has no entry in the name table, so it is answered before the search.
  if (kind == MotionKind::Clip) return "clip";
  for (const auto& [name, value] : EnumNames<MotionKind>::Values())
    if (value == kind) return std::string(name);
  return "none";
}

// The recoil's kick over one period: up fast, down slowly.
float Kick(double u) {
  // Both halves meet at 1 when u is 0.1. The way down is squared, so it slows as it nears rest: at
  // u = 0.55 it is (0.45 / 0.9)^2 = 0.25.
  return u < 0.1 ? static_cast<float>(u / 0.1)
                 : static_cast<float>(((1.0 - u) / 0.9) * ((1.0 - u) / 0.9));
}

std::string DumpAnimator(const Animator& a) {
  std::string out = "state=" + QuoteText(a.currentState()) +
                    " time=" + FormatNumber(a.stateTime()) + " speed=" + FormatNumber(a.speed);
  // Names come from the designer data and not from parameters_, so the dump also lists them before
  // Build has run. Sorting keeps the text independent of the order of declaration, and unique
  // needs it because it drops only neighbouring duplicates.
  std::vector<std::string> names;
  for (const auto& [name, value] : a.parameters.values) names.push_back(name);
  for (const AnimatorState& s : a.states)
    for (const auto& [name, value] : s.when.values) names.push_back(name);
  std::sort(names.begin(), names.end());
  names.erase(std::unique(names.begin(), names.end()), names.end());
  for (const std::string& name : names) out += " " + name + "=" + (a.GetBool(name) ? "1" : "0");
  return out;
}

}  // namespace

// Clip is left out because JSON picks it with a "clip" key instead of a kind, and None because it
// stands for no motion.
const std::vector<std::pair<std::string_view, MotionKind>>& EnumNames<MotionKind>::Values() {
  static const std::vector<std::pair<std::string_view, MotionKind>> values{
      {"WalkBob", MotionKind::WalkBob},
      {"RunBob", MotionKind::RunBob},
      {"Recoil", MotionKind::Recoil},
      {"DeathFall", MotionKind::DeathFall}};
  return values;
}

void FieldCodec<BoolParameters>::Read(const Json& j, BoolParameters& v, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected an object of names and true/false, found " + JsonTypeName(j));
    return;
  }
  // Cleared only once the shape is known to be right, so a value that isn't an object leaves the
  // old parameters in place.
  v.values.clear();
  for (const auto& [name, value] : j.items()) {
    if (name.empty()) {
      ctx.Error("empty parameter name");
      continue;
    }
    PrefixedContext at(ctx, name + ": ");
    bool b = false;
    FieldCodec<bool>::Read(value, b, at);
    v.values.emplace_back(name, b);
  }
}

std::string FieldCodec<BoolParameters>::Dump(const BoolParameters& v) {
  std::string out = "{";
  for (std::size_t i = 0; i < v.values.size(); ++i)
    out += (i ? "," : "") + v.values[i].first + "=" + (v.values[i].second ? "1" : "0");
  return out + "}";
}

void FieldCodec<AnimatorMotion>::Read(const Json& j, AnimatorMotion& v, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected an object, found " + JsonTypeName(j));
    return;
  }
  v = AnimatorMotion{};
  // "clip" decides before "kind" is looked at, so a motion with both is read as a clip and its
  // "kind" is reported as a stray key.
  if (j.contains("clip")) {
    for (const auto& [key, value] : j.items())
      if (key != "clip")
        ctx.Error("a clip motion takes only \"clip\" (its tracks name their paths), not \"" + key +
                  "\"");
    v.kind = MotionKind::Clip;
    PrefixedContext at(ctx, "clip: ");
    FieldCodec<Ref<AnimationClip>>::Read(j["clip"], v.clip, at);
    return;
  }
  if (!j.contains("kind")) {
    ctx.Error("a motion needs a kind (WalkBob, RunBob, Recoil, DeathFall) or a clip");
    return;
  }
  PrefixedContext kindAt(ctx, "kind: ");
  FieldCodec<MotionKind>::Read(j["kind"], v.kind, kindAt);
  // Without a kind there is no list of allowed fields to check the other keys against, so they are
  // left unread.
  if (v.kind == MotionKind::None) return;
  // Starting from the defaults lets each key override only itself: {"kind": "RunBob", "tilt": 1}
  // keeps amplitude 0.12, frequency 3 and lean 10.
  v = MakeMotion(v.kind);
  const std::vector<std::string_view> allowed = FieldsOf(v.kind);
  for (const auto& [key, value] : j.items()) {
    if (key == "kind") continue;
    if (std::find(allowed.begin(), allowed.end(), key) == allowed.end()) {
      ctx.Error("a " + KindName(v.kind) + " motion has no field \"" + key + "\"");
      continue;
    }
    PrefixedContext at(ctx, key + ": ");
    if (key == "target") {
      FieldCodec<std::string>::Read(value, v.target, at);
      if (!IsChildPath(v.target))
        at.Error(QuoteText(v.target) + " is not a child path (names separated by /)");
      continue;
    }
    for (const MotionField& f : kFloatFields) {
      if (key != f.name) continue;
      FieldCodec<float>::Read(value, v.*(f.member), at);
      // Zero is allowed, and ApplyMotion has a branch for it where it would divide or repeat. The
      // other numbers may be negative, which turns the movement the other way.
      if ((key == "frequency" || key == "duration") && v.*(f.member) < 0.0f)
        at.Error("must not be negative");
    }
  }
}

std::string FieldCodec<AnimatorMotion>::Dump(const AnimatorMotion& v) {
  if (v.kind == MotionKind::Clip)
    return "{clip=" + FieldCodec<Ref<AnimationClip>>::Dump(v.clip) + "}";
  std::string out = "{kind=" + KindName(v.kind);
  if (!v.target.empty()) out += ",target=" + QuoteText(v.target);
  // The outer loop fixes the order of the output; "target" matches no float field and so adds
  // nothing here.
  for (const std::string_view field : FieldsOf(v.kind))
    for (const MotionField& f : kFloatFields)
      if (field == f.name) out += "," + std::string(f.name) + "=" + FormatNumber(v.*(f.member));
  return out + "}";
}

void FieldCodec<AnimatorState>::Read(const Json& j, AnimatorState& v, LoadContext& ctx) {
  if (!j.is_object()) {
    ctx.Error("expected a state object, found " + JsonTypeName(j));
    return;
  }
  // The name is checked before anything else because every later message is prefixed with it,
  // wherever the key stands in the object.
  if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty()) {
    ctx.Error("a state needs a name");
    return;
  }
  v = AnimatorState{};
  v.name = j["name"].get<std::string>();
  PrefixedContext at(ctx, "state " + QuoteText(v.name) + ": ");
  for (const auto& [key, value] : j.items()) {
    PrefixedContext field(at, key + ": ");
    if (key == "name")
      continue;
    else if (key == "when")
      FieldCodec<BoolParameters>::Read(value, v.when, field);
    else if (key == "speed")
      FieldCodec<float>::Read(value, v.speed, field);
    else if (key == "motion")
      FieldCodec<AnimatorMotion>::Read(value, v.motion, field);
    else
      at.Error("unknown field \"" + key + "\" (name, when, speed and motion are known)");
  }
}

std::string FieldCodec<AnimatorState>::Dump(const AnimatorState& v) {
  return "{name=" + QuoteText(v.name) + ",when=" + FieldCodec<BoolParameters>::Dump(v.when) +
         ",speed=" + FormatNumber(v.speed) +
         ",motion=" + FieldCodec<AnimatorMotion>::Dump(v.motion) + "}";
}

SB_REGISTER(Animator) {
  t.Field("states", &Animator::states, "its states: a motion each, one playing at a time")
      .Field("parameters", &Animator::parameters, "named true/false values that pick the state")
      .Field("defaultState", &Animator::defaultState, "the state it starts in")
      .Field("speed", &Animator::speed, "playback speed of every state; 1 as made")
      .Field("transitionDuration", &Animator::transitionDuration,
             "seconds one state fades into the next")
      .Handler("Play", &Animator::Play)
      .DumpState(&DumpAnimator);
}

// Only the path and rest pose of a binding are taken over. The transform is left empty so that
// BindingFor looks it up under the copy's own object; a copied reference would move the original's
// children. Current state, time and live parameter values are not copied either, so Build makes
// them anew from the designer data.
Animator::Animator(const Animator& other)
    : ComponentOf(other),
      states(other.states),
      parameters(other.parameters),
      defaultState(other.defaultState),
      speed(other.speed),
      transitionDuration(other.transitionDuration) {
  // The copy's transforms are copies of the animated pose; their rest is the original's.
  for (const Binding& b : other.bindings_)
    if (b.hasRest) bindings_.push_back({b.path, {}, b.rest, true, 0});
}

void Animator::Awake() {
  Build();
}

// Also when states were set after the animator woke (code that adds one and fills it in): the
// rest poses and parameter values stay, the state starts afresh.
void Animator::Build() {
  // SetBool, Play and LateUpdate all call this first, so the usual case must be cheap. After the
  // first build, a different number of states is what triggers another.
  if (built_ && compiled_.size() == states.size()) return;
  built_ = true;
  current_ = -1;
  // Rest poses survive a rebuild because the transforms may be in an animated pose by now; reading
  // them again would make that pose the new rest. Transforms and channels are dropped and filled
  // in again by BindingFor.
  std::vector<Binding> known = std::move(bindings_);
  bindings_.clear();
  for (const Binding& b : known) bindings_.push_back({b.path, {}, b.rest, true, 0});

  // A name already present is skipped, which keeps values set at run time through a rebuild and
  // makes the first of two equal names win.
  for (const auto& [name, value] : parameters.values)
    if (ParameterIndex(name) < 0) parameters_.push_back({name, value});
  // Names that appear only in a "when" start as false, so a condition that wants false holds from
  // the start. This must come before the conditions are compiled: Choose uses their indices
  // unchecked.
  for (const AnimatorState& s : states)
    for (const auto& [name, value] : s.when.values)
      if (ParameterIndex(name) < 0) parameters_.push_back({name, false});

  compiled_.assign(states.size(), CompiledState{});
  for (std::size_t i = 0; i < states.size(); ++i) {
    const AnimatorState& s = states[i];
    // FindState returns the first match, so a duplicate shows up as a different index: for names
    // A, B, A the third state finds 0 instead of 2.
    if (FindState(s.name) != static_cast<int>(i))
      Log::Warning(gameObject().Path() + ": Animator has two states named " + QuoteText(s.name) +
                   "; the first is used");
    CompiledState& c = compiled_[i];
    for (const auto& [name, value] : s.when.values)
      c.conditions.emplace_back(ParameterIndex(name), value);
    switch (s.motion.kind) {
      case MotionKind::None:
        break;
      case MotionKind::Clip:
        if (const AnimationClip* clip = s.motion.clip.Get())
          for (std::size_t t = 0; t < clip->tracks().size(); ++t) {
            const ClipTrack& track = clip->tracks()[t];
            const unsigned channel = track.property == ClipProperty::LocalPosition ? kPosition
                                     : track.property == ClipProperty::LocalScale  ? kScale
                                                                                   : kRotation;
            const int b = BindingFor(track.path, channel, s.name);
            // A track whose path isn't found is left out, and the rest of the clip still plays.
            if (b >= 0) c.tracks.emplace_back(static_cast<int>(t), b);
          }
        break;
      default:
        // Procedural motions claim position and rotation only, so they leave the target's scale to
        // others.
        c.binding = BindingFor(s.motion.target, kPosition | kRotation, s.name);
        break;
    }
  }
  // Bindings that no state uses any more (a copy's leftovers) keep their place but write nothing.
  poses_.resize(bindings_.size());
  // Both arrays run parallel to bindings_: the same index means the same target in all three, and
  // they are indexed without a check.
  fading_.resize(bindings_.size());

  default_ = states.empty() ? -1 : 0;
  if (!defaultState.empty()) {
    const int named = FindState(defaultState);
    if (named >= 0)
      default_ = named;
    else
      Log::Warning(gameObject().Path() + ": Animator has no state " + QuoteText(defaultState) +
                   " to start in; it starts in the first");
  }
  // With at least one state, current_ is a valid index from here on, which LateUpdate relies on.
  if (current_ < 0 && !states.empty()) Enter(Choose());
}

// Returns the index of the binding for a path, making it on first use, or -1 with a warning when
// the child isn't found. An empty path is the object itself.
int Animator::BindingFor(const std::string& path, unsigned channels, const std::string& stateName) {
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    Binding& b = bindings_[i];
    if (b.path != path) continue;
    if (!b.transform.Get()) {
      Transform* t = path.empty() ? &transform() : transform().Find(path);
      if (!t) break;
      b.transform = Ref<Transform>(t);
      if (!b.hasRest) b.rest = {t->localPosition(), t->localRotation(), t->localScale()};
      b.hasRest = true;
    }
    // Channels add up over all states that use the path. A channel that one state animates is
    // therefore written in every state, which brings a gun back to rest when Recoil gives way to a
    // state without a motion.
    b.channels |= channels;
    return static_cast<int>(i);
  }
  Transform* t = path.empty() ? &transform() : transform().Find(path);
  if (!t) {
    Log::Warning(gameObject().Path() + ": Animator state " + QuoteText(stateName) + " animates " +
                 QuoteText(path) + ", which isn't there");
    return -1;
  }
  bindings_.push_back({path,
                       Ref<Transform>(t),
                       {t->localPosition(), t->localRotation(), t->localScale()},
                       true,
                       channels});
  return static_cast<int>(bindings_.size()) - 1;
}

int Animator::ParameterIndex(std::string_view name) const {
  for (std::size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

int Animator::FindState(std::string_view name) const {
  for (std::size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

// Only stores the value; the state changes when LateUpdate next calls Choose, so several calls
// before that lead to one change at most.
void Animator::SetBool(std::string_view name, bool value) {
  Build();
  const int i = ParameterIndex(name);
  if (i >= 0) {
    parameters_[i].value = value;
    return;
  }
  if (std::find(unknown_.begin(), unknown_.end(), name) != unknown_.end()) return;
  unknown_.emplace_back(name);
  Log::Warning(gameObject().Path() + ": Animator has no parameter " + QuoteText(name));
}

bool Animator::GetBool(std::string_view name) const {
  // Before Build there are no live values yet, so the designer's start values answer.
  if (built_) {
    const int i = ParameterIndex(name);
    return i >= 0 && parameters_[i].value;
  }
  for (const auto& [n, value] : parameters.values)
    if (n == name) return value;
  return false;
}

void Animator::Play(const std::string& stateName) {
  Build();
  const int state = FindState(stateName);
  if (state < 0) {
    Log::Warning(gameObject().Path() + ": Animator has no state " + QuoteText(stateName));
    return;
  }
  // Playing the current state again does nothing: its time isn't reset and its events don't fire
  // afresh.
  if (state != current_) Enter(state);
}

const std::string& Animator::currentState() const {
  static const std::string kNone;
  return current_ >= 0 ? states[current_].name : kNone;
}

int Animator::Choose() const {
  if (states.empty()) return -1;
  // Entered by Play and left only by Play.
  if (current_ >= 0 && current_ != default_ && compiled_[current_].conditions.empty())
    return current_;
  for (std::size_t i = 0; i < compiled_.size(); ++i) {
    const auto& conditions = compiled_[i].conditions;
    // all_of is true for an empty list, so without this a state with no conditions would win
    // whenever it was reached.
    if (conditions.empty()) continue;
    const bool hold = std::all_of(conditions.begin(), conditions.end(), [&](const auto& c) {
      return parameters_[c.first].value == c.second;
    });
    if (hold) return static_cast<int>(i);
  }
  return default_;
}

void Animator::Enter(int state) {
  // The old pose, as it stands, fades into the new state.
  blend_ = 1.0f;
  // The first state entered after a build has nothing to fade from, so it shows at full weight at
  // once.
  if (current_ >= 0 && transitionDuration > 0.0f) {
    // Read from the transforms and not from poses_, so a change in the middle of a fade goes on
    // from the blended pose without a jump.
    for (std::size_t i = 0; i < bindings_.size(); ++i) {
      const Transform* t = bindings_[i].transform.Get();
      fading_[i] =
          t ? Pose{t->localPosition(), t->localRotation(), t->localScale()} : bindings_[i].rest;
    }
    blend_ = 0.0f;
  }
  current_ = state;
  currentTime_ = 0.0;
  // Lets events at time 0 fire on the first advance, which would otherwise count them as already
  // passed.
  fresh_ = true;
  ++serial_;
}

void Animator::LateUpdate() {
  if (states.empty()) return;
  Build();
  // Clamping at 0 keeps time from running backwards, as ForEachPassedEvent needs to >= from.
  const double dt = Engine::Current().time().deltaTime() * std::max(0.0f, speed);
  const int next = Choose();
  if (next != current_) Enter(next);

  const Ref<Animator> self(this);
  // The two speeds multiply, but the fade below uses the animator's alone. With a frame of 0.02 s,
  // speed 1 and a state speed of 1.5, the state moves 0.03 s while a fade of 0.1 s gains 0.2 of
  // its weight.
  AdvanceCurrent(dt * std::max(0.0f, states[current_].speed));
  // An event handler may have removed this animator, or changed its states (rebuilt next time).
  if (!self.Get() || compiled_.size() != states.size()) return;
  if (blend_ < 1.0f)
    blend_ = std::min(1.0f, blend_ + static_cast<float>(dt / std::max(1e-6f, transitionDuration)));
  WritePoses();
}

void Animator::AdvanceCurrent(double seconds) {
  const AnimatorState& state = states[current_];
  const double from = currentTime_;
  double to = from + seconds;
  const bool fresh = fresh_;
  // Cleared before any handler runs; clearing it later would wipe the flag that Enter sets when a
  // handler changes the state.
  fresh_ = false;
  const AnimationClip* clip =
      state.motion.kind == MotionKind::Clip ? state.motion.clip.Get() : nullptr;
  if (!clip) {
    currentTime_ = to;
    return;
  }
  // A state stays until it is left, so a clip that plays once holds its end.
  const WrapMode wrap =
      clip->wrapMode() == WrapMode::Once ? WrapMode::ClampForever : clip->wrapMode();
  // Time stops at the clip's end, so an event there fires once: on later updates from and to are
  // equal and nothing lies between them.
  if (wrap == WrapMode::ClampForever) to = std::min<double>(to, clip->length());
  // Stored before the events so that handlers see the new time, and so that the reset to 0 by a
  // handler's Play isn't overwritten.
  currentTime_ = to;

  const Ref<Animator> self(this);
  // Comparing the serial and not the state also catches a handler that leaves this state and comes
  // back to it. Either way the remaining events belong to the old run and are dropped.
  const uint32_t serial = serial_;
  GameObject& object = gameObject();
  ForEachPassedEvent(*clip, wrap, from, to, fresh, [&](const ClipEvent& event) {
    SendClipEvent(object, event);
    return self.Get() && serial_ == serial;
  });
}

void Animator::Evaluate(int state, double time, std::vector<Pose>& poses) const {
  // Every target starts from rest, so a pose depends only on state and time and no error builds up
  // from frame to frame. Targets that this state doesn't move stay at rest.
  for (std::size_t i = 0; i < bindings_.size(); ++i) poses[i] = bindings_[i].rest;
  if (state >= 0) ApplyMotion(states[state], compiled_[state], time, poses);
}

void Animator::ApplyMotion(const AnimatorState& state, const CompiledState& compiled, double t,
                           std::vector<Pose>& poses) const {
  const AnimatorMotion& m = state.motion;
  if (m.kind == MotionKind::Clip) {
    const AnimationClip* clip = m.clip.Get();
    if (!clip) return;
    const float clipTime = WrapClipTime(*clip, t);
    for (const auto& [track, binding] : compiled.tracks) {
      // Track indices date from the last Build, so they are checked against the clip as it is now.
      if (track >= static_cast<int>(clip->tracks().size())) continue;
      const ClipTrack& k = clip->tracks()[track];
      const Vec3 value = k.Sample(clipTime);
      Pose& p = poses[binding];
      // Clip values replace the rest pose, while the procedural motions below are offsets from it.
      switch (k.property) {
        case ClipProperty::LocalPosition:
          p.position = value;
          break;
        case ClipProperty::LocalEulerAngles:
          p.rotation = QuatFromEuler(value);
          break;
        case ClipProperty::LocalScale:
          p.scale = value;
          break;
      }
    }
    return;
  }
  if (compiled.binding < 0) return;
  Pose& p = poses[compiled.binding];
  const Pose rest = p;
  switch (m.kind) {
    case MotionKind::WalkBob:
    case MotionKind::RunBob: {
      // A step is half a sine wave, so the height peaks on each step while the roll changes sides.
      // At frequency 2 and amplitude 0.05, t = 0.25 gives s = 1 and t = 0.75 gives s = -1: both
      // lift by 0.05, with opposite tilt.
      const float s = static_cast<float>(std::sin(kPi * m.frequency * t));
      p.position = rest.position + Vec3(0.0f, m.amplitude * std::abs(s), 0.0f);
      p.rotation = rest.rotation * QuatFromEuler(Vec3(m.lean, 0.0f, m.tilt * s));
      break;
    }
    case MotionKind::Recoil: {
      // Repeats for as long as the state lasts. At frequency 8 a kick takes 0.125 s and peaks
      // after 0.0125 s; at frequency 0 the target stays at rest.
      const float k = m.frequency > 0.0f ? Kick(std::fmod(t * m.frequency, 1.0)) : 0.0f;
      // The offset is turned by the rest rotation, so the kick follows the target's own z axis,
      // unlike the bob, which goes along the parent's y.
      p.position = rest.position + rest.rotation * Vec3(0.0f, 0.0f, -m.amplitude * k);
      p.rotation = rest.rotation * QuatFromEuler(Vec3(-m.angle * k, 0.0f, 0.0f));
      break;
    }
    case MotionKind::DeathFall: {
      // Capped at 1, so the fallen pose holds; a duration of 0 gives it at once. With 90 degrees
      // over 0.8 s, t = 0.4 gives e = 0.5 and a fall of 0.25, or 22.5 degrees.
      const double e = m.duration > 0.0f ? std::min(1.0, t / m.duration) : 1.0;
      const float fall = static_cast<float>(e * e);  // speeding up, as a fall does
      p.rotation = rest.rotation * QuatFromEuler(Vec3(m.angle * fall, 0.0f, 0.0f));
      p.position = rest.position - Vec3(0.0f, m.drop * fall, 0.0f);
      break;
    }
    default:
      break;
  }
}

void Animator::WritePoses() {
  Evaluate(current_, currentTime_, poses_);
  for (std::size_t i = 0; i < bindings_.size(); ++i) {
    const Binding& b = bindings_[i];
    Transform* t = b.transform.Get();
    // Skips targets that are gone and bindings that no state uses since the last build.
    if (!t || !b.channels) continue;
    Pose p = poses_[i];
    // The new state keeps moving during the fade, while the pose it fades from stays frozen as
    // Enter took it.
    if (blend_ < 1.0f) {
      const Pose& from = fading_[i];
      p.position = glm::mix(from.position, p.position, blend_);
      p.rotation = glm::slerp(from.rotation, p.rotation, blend_);
      p.scale = glm::mix(from.scale, p.scale, blend_);
    }
    // Channels that no state animates are left alone, so other code can set them.
    if (b.channels & kPosition) t->SetLocalPosition(p.position);
    if (b.channels & kRotation) t->SetLocalRotation(p.rotation);
    if (b.channels & kScale) t->SetLocalScale(p.scale);
  }
}

}  // namespace sb
