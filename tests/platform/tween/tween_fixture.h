/*
 * Lets tests write a float through a setter that counts its calls, so they can check how often a
 * tween wrote as well as what it wrote.
 */
#pragma once
// An engine with a TweenEngine installed, and a component with values to tween.

#include <string>
#include <vector>

#include "platform/tween/shortcuts.h"
#include "platform/tween/tween_engine.h"
#include "testing/engine_fixture.h"

namespace sb::testing {

class Holder : public ComponentOf<Holder> {
 public:
  float value = 0.0f;
  Vec2 v2{0.0f};
  Vec3 v3{0.0f};
  Vec4 color{0.0f};
  int sets = 0;
  int done = 0;

  float Get() const { return value; }
  void Set(float v) {
    value = v;
    ++sets;
  }
  void Done() { ++done; }
};

class TweenTest : public EngineTest {
 protected:
  // engine belongs to the base class, so it already exists when the system is added and tweens is
  // bound to it.
  TweenTest() : tweens(engine.AddSystem<TweenEngine>()) {}

  Holder& MakeHolder(const std::string& name = "H") { return Create(name).AddComponent<Holder>(); }
  static Tween FloatTo(Holder& h, float end, float seconds) {
    return tween::To(h, &Holder::Get, &Holder::Set, end, seconds);
  }
  int frame() const { return engine.time().frameCount(); }

  TweenEngine& tweens;
};

}  // namespace sb::testing
