// The main menu as the player meets it: loading the scene and a headless frame of it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <sstream>

#include "app/app.h"
#include "platform/core/log.h"

namespace sb {
namespace {

std::filesystem::path AssetsDir() {
  for (auto dir = std::filesystem::current_path(); !dir.empty(); dir = dir.parent_path()) {
    if (std::filesystem::exists(dir / "assets" / "build.json")) return dir / "assets";
    if (dir == dir.parent_path()) break;
  }
  return "assets";
}

struct MenuRun {
  MenuRun() {
    AppOptions options;
    options.headless = true;
    options.dataDir = std::filesystem::temp_directory_path() / "shiftbot-menu-bench";
    std::filesystem::remove_all(options.dataDir);
    options.assetsDir = AssetsDir();
    options.scene = "MainMenu";
    app = std::make_unique<App>(options, out);
    if (app->Start() != 0) throw std::runtime_error("MainMenu didn't start");
  }
  std::ostringstream out;
  std::unique_ptr<App> app;
};

void BM_MainMenuLoad(benchmark::State& state) {
  MenuRun run;
  Engine& engine = run.app->engine();
  for (auto _ : state) {
    if (!engine.scenes().LoadSceneNow("MainMenu")) state.SkipWithError("load failed");
  }
}
BENCHMARK(BM_MainMenuLoad)->Unit(benchmark::kMillisecond);

void BM_MainMenuFrame(benchmark::State& state) {
  MenuRun run;
  Engine& engine = run.app->engine();
  engine.RunFrames(180, 1.0 / 60);  // past the loading screen and the consent dialog's start
  for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(BM_MainMenuFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();
