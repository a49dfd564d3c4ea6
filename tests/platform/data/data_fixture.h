#pragma once
// An engine with a JsonSceneSource over a fresh assets/ directory that each test fills.

#include <fstream>
#include <string>
#include <vector>

#include "platform/data/scene_loader.h"
#include "testing/engine_fixture.h"
#include "testing/temp_dir.h"

namespace sb::testing {

class DataTest : public EngineTest {
 protected:
  DataTest() : assets(dir.path() / "assets"), source(engine, assets) {
    std::filesystem::create_directories(assets);
    engine.scenes().SetSource(&source);
  }

  // Writes assets/RELATIVE with text, making its directories.
  void Write(const std::string& relative, const std::string& text) {
    const auto path = assets / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
  }
  // Every problem of a scene built from text, as if it were assets/scenes/Broken.json.
  std::vector<std::string> Problems(const std::string& text) {
    std::string error;
    auto data = source.Parse("assets/scenes/Broken.json", text, error);
    if (!data) return {error};
    Scene scene("Broken", -1);
    return source.BuildAll(*data, scene);
  }

  TempDir dir;
  std::filesystem::path assets;
  JsonSceneSource source;
};

}  // namespace sb::testing
