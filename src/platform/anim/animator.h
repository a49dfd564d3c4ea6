#pragma once
// The animator: bool parameters drive a list of named states, each with a motion that moves
// the object or its children. Advanced in LateUpdate by game time x speed (slow motion slows
// it); a state change blends the old pose into the new over transitionDuration.
//
// Designer data, on the component:
//   {"type": "Animator", "speed": 1, "transitionDuration": 0.1, "defaultState": "Idle",
//    "parameters": {"Walk": false, "Run": false},          start values; optional, since every
//                                                         parameter a "when" names exists too
//    "states": [
//      {"name": "Death", "motion": {"kind": "DeathFall", "target": "Body"}},
//      {"name": "Shoot", "when": {"Shoot": true}, "motion": {"kind": "Recoil", "target": "Gun"}},
//      {"name": "Run", "when": {"Run": true}, "motion": {"kind": "RunBob", "target": "Body"}},
//      {"name": "Walk", "when": {"Walk": true}, "speed": 1.5,
//       "motion": {"clip": "soldier/walk"}},
//      {"name": "Idle"}]}
//
// Choosing the state, each update: the first listed state whose "when" all hold; when none
// holds, the default state (defaultState, else the first state). A state without "when" other
// than the default is entered only by Play and stays until the next Play ("Death" above).
// Play(name) enters a state now, whatever the parameters (blending like any change); a state
// with "when" is then left again as soon as the parameters pick another. Negative speeds
// (the animator's or a state's) count as 0.
//
// Motions, on top of the target's rest pose (its local pose when the animator first woke):
//   WalkBob, RunBob   amplitude (height of each step's bob), frequency (steps per second),
//                     tilt (side-to-side roll, degrees), lean (forward pitch, degrees);
//                     WalkBob 0.05, 2, 2, 0; RunBob 0.12, 3, 4, 10
//   Recoil            amplitude (kick back along -z), angle (muzzle up, degrees),
//                     frequency (kicks per second); 0.08, 6, 8
//   DeathFall         angle (about its own x; positive falls forward), duration (seconds),
//                     drop (sinks by this much); 90, 0.8, 0; then holds
//   clip              a clip asset (animation_clip.h): its tracks and its events; Once clips
//                     hold their last frame
// "target" is a child path from this object ("" = the object itself). The animator owns the
// local pose of what it animates: an object moved by other code (an agent's root) should not
// be a target; animate a child of it instead.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/component.h"
#include "platform/data/field_codecs.h"

namespace sb {

enum class MotionKind { None, WalkBob, RunBob, Recoil, DeathFall, Clip };

struct AnimatorMotion {
  MotionKind kind = MotionKind::None;
  std::string target;
  float amplitude = 0.0f;
  float frequency = 0.0f;
  float tilt = 0.0f;
  float lean = 0.0f;
  float angle = 0.0f;
  float duration = 0.0f;
  float drop = 0.0f;
  Ref<AnimationClip> clip;
};

// A motion of a kind with that kind's default values (above).
AnimatorMotion MakeMotion(MotionKind kind, std::string target = {});

// Bools by name, as JSON writes them: {"Walk": true}.
struct BoolParameters {
  std::vector<std::pair<std::string, bool>> values;
};

struct AnimatorState {
  std::string name;
  BoolParameters when;
  float speed = 1.0f;
  AnimatorMotion motion;
};

class Animator final : public ComponentOf<Animator> {
 public:
  Animator() = default;
  Animator(const Animator& other);  // designer state and rest poses; a copy starts afresh

  std::vector<AnimatorState> states;
  BoolParameters parameters;
  std::string defaultState;
  float speed = 1.0f;
  float transitionDuration = 0.1f;

  // Parameters (an unknown name is reported once)
  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;

  // States
  void Play(const std::string& stateName);
  const std::string& currentState() const;  // "" before the first update, or with no states
  bool IsInState(std::string_view stateName) const { return currentState() == stateName; }
  float stateTime() const { return static_cast<float>(currentTime_); }  // seconds in it

  void Awake() override;
  void LateUpdate() override;

 private:
  struct Pose {
    Vec3 position{0.0f};
    Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vec3 scale{1.0f};
  };
  enum Channel : unsigned { kPosition = 1, kRotation = 2, kScale = 4 };
  struct Binding {
    std::string path;
    Ref<Transform> transform;
    Pose rest;
    bool hasRest = false;
    unsigned channels = 0;
  };
  struct CompiledState {
    std::vector<std::pair<int, bool>> conditions;  // parameter index, wanted value
    int binding = -1;                              // procedural motions
    std::vector<std::pair<int, int>> tracks;       // clip motions: track index, binding
  };
  struct Parameter {
    std::string name;
    bool value = false;
  };

  void Build();
  int BindingFor(const std::string& path, unsigned channels, const std::string& stateName);
  int ParameterIndex(std::string_view name) const;
  int FindState(std::string_view name) const;
  int Choose() const;
  void Enter(int state);
  void AdvanceCurrent(double seconds);
  void Evaluate(int state, double time, std::vector<Pose>& poses) const;
  void ApplyMotion(const AnimatorState& state, const CompiledState& compiled, double time,
                   std::vector<Pose>& poses) const;
  void WritePoses();

  bool built_ = false;
  std::vector<Binding> bindings_;
  std::vector<CompiledState> compiled_;
  std::vector<Parameter> parameters_;
  std::vector<std::string> unknown_;  // parameter names already reported
  int default_ = -1;
  int current_ = -1;
  double currentTime_ = 0.0;
  float blend_ = 1.0f;  // weight of the current state against the pose it fades from
  bool fresh_ = false;
  uint32_t serial_ = 0;  // bumped by each change of state
  std::vector<Pose> poses_;
  std::vector<Pose> fading_;  // the pose when the state last changed
};

template <>
struct EnumNames<MotionKind> {
  static const std::vector<std::pair<std::string_view, MotionKind>>& Values();
};

template <>
struct FieldCodec<BoolParameters> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "object of true/false values"; }
  static void Read(const Json& j, BoolParameters& v, LoadContext& ctx);
  static std::string Dump(const BoolParameters& v);
};

template <>
struct FieldCodec<AnimatorMotion> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "animator motion"; }
  static void Read(const Json& j, AnimatorMotion& v, LoadContext& ctx);
  static std::string Dump(const AnimatorMotion& v);
};

template <>
struct FieldCodec<AnimatorState> {
  static constexpr bool kHoldsRefs = false;
  static std::string Kind() { return "animator state"; }
  static void Read(const Json& j, AnimatorState& v, LoadContext& ctx);
  static std::string Dump(const AnimatorState& v);
};

}  // namespace sb
