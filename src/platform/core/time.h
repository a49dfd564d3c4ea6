#pragma once
// The frame clock. One Time is owned by the engine's frame loop and handed to systems.
// Game time advances by min(real delta, maximumDeltaTime) x timeScale each frame. Loading a
// scene sets the time scale back to 1 and the fixed step to its default.

namespace sb {

class Time {
 public:
  static constexpr float kDefaultFixedDeltaTime = 0.02f;  // what a loaded scene starts from

  float time() const { return static_cast<float>(time_); }
  double timeAsDouble() const { return time_; }
  float deltaTime() const { return deltaTime_; }
  float unscaledTime() const { return static_cast<float>(unscaledTime_); }
  double unscaledTimeAsDouble() const { return unscaledTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return fixedDeltaTime_; }
  float maximumDeltaTime() const { return maximumDeltaTime_; }
  float timeScale() const { return timeScale_; }
  int frameCount() const { return frameCount_; }
  bool inFixedTimeStep() const { return inFixedStep_; }

  void SetTimeScale(float scale);           // never below 0
  void SetFixedDeltaTime(float seconds);    // game seconds, above 0
  void SetMaximumDeltaTime(float seconds);  // above 0

 private:
  friend class Engine;

  double time_ = 0.0;
  double unscaledTime_ = 0.0;
  float deltaTime_ = 0.0f;
  float unscaledDeltaTime_ = 0.0f;
  float fixedDeltaTime_ = kDefaultFixedDeltaTime;
  float maximumDeltaTime_ = 1.0f / 3.0f;
  float timeScale_ = 1.0f;
  int frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace sb
