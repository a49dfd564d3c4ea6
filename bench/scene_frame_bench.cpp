// Frames of the shipped game at 1280 x 720, as players see them: the real program's scenes
// reached by script (the main menu, shooting level 10 with its enemies in play, a transport
// route on the road, the open world), then the same view drawn and presented again and again
// through the window's RenderSystem (dynamic resolution included, once it has settled). Real
// time per frame; the process's CPU time per frame (the software driver's threads included)
// next to it.
//
// The scripts play on a fixed 60 Hz clock, not the real one, so that every run reaches the same
// moment of play (the same camera pose, the same traffic) whatever the machine's load: figures
// of different builds then compare.
//
// Without a display the program runs itself again under xvfb-run, as the rendered tests do.

#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/app.h"
#include "app/script_runner.h"
#include "app/windowed.h"
#include "bench_display.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/render/gl.h"
#include "platform/render/render_system.h"

namespace sb {
namespace {

struct Game {
  std::filesystem::path dataDir;
  std::unique_ptr<App> app;
};

Game& TheGame() {
  static Game g = [] {
    Game out;
    char pattern[] = "/tmp/sb_scene_frame_XXXXXX";
    out.dataDir = mkdtemp(pattern);
    const std::string data = out.dataDir.string();
    const char* argv[] = {"shiftbot", "--data-dir", data.c_str(), "--seed",
                          "1",        "--scene",    "MainMenu"};
    AppOptions options;
    std::ostringstream quiet;
    if (ParseCommandLine(7, argv, options, quiet, quiet) >= 0) std::exit(1);
    static std::ostringstream lines;  // the game's output lines: not wanted here
    out.app = std::make_unique<App>(options, lines);
    if (out.app->Start() != 0 || !out.app->window()) {
      std::fprintf(stderr, "scene_frame_bench: the game didn't start in a window\n");
      std::exit(1);
    }
    // A player who has answered the consent question: no dialog over the views.
    std::istringstream consent("set-pref int ConsentAccepted 1\nset-pref int ConsentValue 1\n");
    out.app->RunScript(consent);
    return out;
  }();
  return g;
}

// The window's frames (each one drawn and presented) on a clock that moves 1/60 s per frame.
class FixedClockHost final : public ScriptHost {
 public:
  explicit FixedClockHost(Engine& engine) : engine_(engine) {}
  void RunFrames(int64_t frames) override {
    for (int64_t i = 0; i < frames; ++i) engine_.Step(kFrame);
  }
  void Wait(double seconds) override { engine_.RunFor(seconds, kFrame); }
  std::string Screenshot(const std::string&) override { return "screenshot: not in this bench"; }

 private:
  static constexpr double kFrame = 1.0 / 60.0;
  Engine& engine_;
};

void Play(const std::string& script) {
  App& app = *TheGame().app;
  FixedClockHost host(app.engine());
  ScriptRunner runner(app.engine(), app.engine().GetSystem<InputSystem>()->state(), app.output(),
                      host);
  runner.SetPadFeed(app.PadFeed());
  std::istringstream in(script);
  if (runner.Run(in) != ScriptRunner::Outcome::Ended) {
    std::fprintf(stderr, "scene_frame_bench: the script failed:\n%s\n", script.c_str());
    std::exit(1);
  }
}

// SB_SCENE_FRAME_SHOTS=DIR keeps pictures of each view to compare by eye: NAME.png as the
// frames are drawn, NAME-full.png the same moment with the 3D view at the window's size.
void Shoot(RenderSystem& render, const char* name) {
  const char* dir = std::getenv("SB_SCENE_FRAME_SHOTS");
  if (!dir || !*dir) return;
  Renderer& renderer = render.renderer();
  const float scale = renderer.resolutionScale();
  for (const bool full : {false, true}) {
    renderer.SetResolutionScale(full ? 1.0f : scale);
    renderer.Draw(render.window().drawableSize());
    std::string error;
    const std::string file = std::string(dir) + "/" + name + (full ? "-full" : "") + ".png";
    if (!renderer.Screenshot(file, error))
      std::fprintf(stderr, "scene_frame_bench: %s\n", error.c_str());
  }
  renderer.SetResolutionScale(scale);
}

void Frames(benchmark::State& state, const char* name, const std::string& script) {
  Log::SetConsoleEnabled(false);
  Game& game = TheGame();
  RenderSystem* render = game.app->engine().GetSystem<RenderSystem>();
  // Played once, then measured again in place by repetitions.
  static std::string shown;
  if (shown != name) {
    shown = name;
    // The same draws whichever views ran before and however many frames they measured.
    Random::Global().Seed(1);
    Play(script);
    // Long enough for the dynamic resolution to settle on this view.
    for (int i = 0; i < 90; ++i) render->Render(game.app->engine());
    Shoot(*render, name);
  }
  const double cpuStart = bench::ProcessCpuMs();
  for (auto _ : state) render->Render(game.app->engine());
  state.counters["cpuMsAllThreads"] = (bench::ProcessCpuMs() - cpuStart) / state.iterations();
  const RenderStats& stats = render->renderer().stats();
  state.counters["drawCalls"] = stats.drawCalls;
  state.counters["triangles"] = stats.triangles;
  state.counters["scale3d"] = render->renderer().resolutionScale();
}

void BM_MainMenu(benchmark::State& state) {
  Frames(state, "MainMenu", "load MainMenu\nwait 2\n");
}
BENCHMARK(BM_MainMenu)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ShootingLevel10(benchmark::State& state) {
  Frames(state, "ShootingLevel10",
         "set-pref int \"Selected Level\" 9\nset-pref int LevelShootingUnlocked 9\n"
         "load GamePlay\nwait 9\nclick /GameplayHUD/Canvas/Objective/Box/Start\nwait 2\n");
}
BENCHMARK(BM_ShootingLevel10)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TransportRoute(benchmark::State& state) {
  Frames(state, "TransportRoute",
         "set-pref int \"Selected Level\" 1\nload Level1\nwait 0.5\n"
         "click /GameplayHUD/Canvas/Objective/Box/Start\naxis Vertical 1\nwait 4\n"
         "axis Vertical 0\n");
}
BENCHMARK(BM_TransportRoute)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_OpenWorld(benchmark::State& state) {
  Frames(state, "OpenWorld",
         "load OpenWorld\nwait 1\nclick /GameplayHUD/Canvas/Objective/Box/Start\n"
         "axis Vertical 1\nwait 3\naxis Vertical 0\n");
}
BENCHMARK(BM_OpenWorld)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sb

int main(int argc, char** argv) {
  sb::bench::RunWithADisplay(argc, argv, "SB_RENDER_BENCH_XVFB");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
