#pragma once
// Prints "scene NAME BUILDINDEX" each time a scene becomes active and remembers the names, so
// that a script's `load` can tell whether its scene came up. Also publishes the frame's time
// for output lines that come from other threads.

#include <string>
#include <vector>

#include "app/output.h"
#include "platform/core/engine.h"

namespace sb {

class SceneReporter final : public EngineSystem {
 public:
  explicit SceneReporter(Output& output) : output_(output) {}
  void SampleInput(Engine&) override { output_.Now(); }
  void SceneLoaded(Engine&, Scene& scene) override {
    output_.Line("scene " + scene.name() + " " + std::to_string(scene.buildIndex()));
    activated_.push_back(scene.name());
  }
  const std::vector<std::string>& activated() const { return activated_; }

 private:
  Output& output_;
  std::vector<std::string> activated_;
};

}  // namespace sb
