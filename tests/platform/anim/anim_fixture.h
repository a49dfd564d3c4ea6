#pragma once
// An engine for animation tests: clips made from JSON text (removed again afterwards) and a
// Receiver component whose handlers record each call with the game time it came at.

#include <string>
#include <vector>

#include "platform/anim/animation_clip.h"
#include "platform/core/engine.h"
#include "platform/data/registry.h"
#include "testing/engine_fixture.h"

namespace sb::testing {

class Receiver : public ComponentOf<Receiver> {
 public:
  struct Call {
    std::string what;  // "Ping", "Count 1", "Scale 0.1", "Say hi"
    double time;       // game time
  };
  std::vector<Call> calls;

  void Ping() { Add("Ping"); }
  void Count(int n) { Add("Count " + std::to_string(n)); }
  void Scale(float f) { Add("Scale " + Number(f)); }
  void Say(const std::string& text) { Add("Say " + text); }
  // Runs the test's hook, for handlers that act on the player (stop it, deactivate it).
  void Hook() {
    Add("Hook");
    if (onHook) onHook();
  }
  std::function<void()> onHook;

  std::vector<std::string> Names() const {
    std::vector<std::string> out;
    for (const Call& c : calls) out.push_back(c.what);
    return out;
  }

  static void Register() {
    static const bool registered = [] {
      ComponentRegistry::Get().Register<Receiver>("Receiver", [](TypeBuilder<Receiver>& t) {
        t.Handler("Ping", &Receiver::Ping)
            .Handler("Count", &Receiver::Count)
            .Handler("Scale", &Receiver::Scale)
            .Handler("Say", &Receiver::Say)
            .Handler("Hook", &Receiver::Hook);
      });
      return true;
    }();
    (void)registered;
  }

 private:
  static std::string Number(float f) {
    std::string s = std::to_string(f);
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
  }
  void Add(std::string what) { calls.push_back({std::move(what), GameTime().timeAsDouble()}); }
};

class AnimTest : public EngineTest {
 protected:
  AnimTest() { Receiver::Register(); }
  ~AnimTest() override {
    for (const Ref<AnimationClip>& c : made_)
      if (c.Get()) Assets::Remove(*c.Get());
  }

  // A clip asset from JSON text; the test fails on a parse error.
  AnimationClip& Clip(const std::string& name, const std::string& json) {
    std::string error;
    auto clip = ParseAnimationClip(name, json, error);
    EXPECT_TRUE(clip) << error;
    if (!clip) clip = std::make_unique<AnimationClip>(name, 1.0f);
    auto& added = static_cast<AnimationClip&>(Assets::Add(std::move(clip)));
    made_.push_back(Ref<AnimationClip>(added));
    return added;
  }

  // Frames until the game time reaches seconds (within a frame).
  void RunGameTime(double seconds) {
    const double end = engine.time().timeAsDouble() + seconds - 1e-9;
    while (engine.time().timeAsDouble() < end) Frames(1);
  }

 private:
  std::vector<Ref<AnimationClip>> made_;
};

}  // namespace sb::testing
