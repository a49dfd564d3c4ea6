#pragma once
// A fresh engine on the virtual clock for each test, with the console log muted and the game's
// randomness as a fresh process has it, so no test depends on the ones run before it.

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"

namespace sb::testing {

inline constexpr double kFrame = 1.0 / 60.0;

class EngineTest : public ::testing::Test {
 protected:
  EngineTest() {
    Log::SetConsoleEnabled(false);
    Random::Global() = Random();
  }
  ~EngineTest() override { Log::SetConsoleEnabled(true); }

  Scene& scene() { return engine.scenes().GetActiveScene(); }
  GameObject& Create(const std::string& name, GameObject* parent = nullptr) {
    return scene().CreateObject(name, parent);
  }
  void Frames(int n, double dt = kFrame) { engine.RunFrames(n, dt); }

  Engine engine;
  LogCapture log;
};

}  // namespace sb::testing
