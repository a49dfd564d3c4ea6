// The windowed game's start-up and memory, on the real program: from starting `shiftbot` to the
// end of its first frame in "MainMenu" (the menu drawn, presented and taking input), and the
// memory of a tour through every scene of the build list, counted as the game's share of what
// it maps (proportional set size, anonymous memory, the heap and the driver's allocations, apart)
// at its peak, sampled from /proc, with the page faults of the run. The parts of the start that
// the window adds (window and GL context, renderer, mixer) are timed in-process.
//
// Without a display the program runs itself again under xvfb-run, as the rendered tests do.
// Sound goes to SDL's dummy driver, as on a machine without a sound card.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/windowed.h"
#include "bench_display.h"
#include "platform/audio/audio_system.h"
#include "platform/core/log.h"
#include "platform/input/input.h"

namespace sb {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

fs::path Program() {
  // build/<dir>/bench/window_bench -> build/<dir>/src/shiftbot
  return fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src" / "shiftbot";
}

struct Child {
  pid_t pid = -1;
  FILE* out = nullptr;
};

Child Spawn(const fs::path& dataDir, const fs::path& script) {
  int pipeFds[2];
  if (pipe(pipeFds) != 0) std::abort();
  Child c;
  c.pid = fork();
  if (c.pid == 0) {
    dup2(pipeFds[1], STDOUT_FILENO);
    close(pipeFds[0]);
    close(pipeFds[1]);
    const int null = open("/dev/null", O_WRONLY);
    if (null >= 0) dup2(null, STDERR_FILENO);
    const std::string program = Program().string(), data = dataDir.string(), s = script.string();
    execl(program.c_str(), program.c_str(), "--data-dir", data.c_str(), "--seed", "1", "--scene",
          "MainMenu", "--script", s.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  close(pipeFds[1]);
  c.out = fdopen(pipeFds[0], "r");
  return c;
}

// Reads the child's lines until one holds `marker`; false at the end of its output.
bool ReadUntil(Child& c, const char* marker) {
  char line[4096];
  while (std::fgets(line, sizeof line, c.out))
    if (std::strstr(line, marker)) return true;
  return false;
}

rusage Reap(Child& c) {
  char line[4096];
  while (std::fgets(line, sizeof line, c.out)) {
  }
  std::fclose(c.out);
  int status = 0;
  rusage usage{};
  wait4(c.pid, &status, 0, &usage);
  return usage;
}

struct TempDir {
  fs::path path;
  TempDir() {
    char pattern[] = "/tmp/sb-window-bench-XXXXXX";
    path = mkdtemp(pattern);
  }
  ~TempDir() { fs::remove_all(path); }
};

void BM_StartToFirstInteractiveFrame(benchmark::State& state) {
  TempDir dir;
  const fs::path script = dir.path / "first.script";
  std::ofstream(script) << "frames 1\ndump time\nquit\n";
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    Child c = Spawn(dir.path / "data", script);
    const bool reached = ReadUntil(c, " time timeScale=");
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    Reap(c);
    if (!reached) {
      state.SkipWithError("the program ended before its first frame");
      break;
    }
    state.SetIterationTime(seconds);
  }
}
BENCHMARK(BM_StartToFirstInteractiveFrame)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

// A field of /proc/PID/smaps_rollup in MB, or -1.
double RollupMb(pid_t pid, const char* field) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  const std::size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
      return std::atof(line.c_str() + n + 1) / 1024.0;
  return -1.0;
}

void BM_PeakMemoryEveryScene(benchmark::State& state) {
  TempDir dir;
  const fs::path script = dir.path / "tour.script";
  {
    std::ofstream out(script);
    for (const char* scene : {"MainMenu", "TapToPlay", "ModeSelection", "BusSelection", "GamePlay",
                              "Level1", "OpenWorld", "KitsTestLevel"})
      out << "load " << scene << "\nwait 2\n";
    out << "quit\n";
  }
  double pss = 0.0, anon = 0.0, rss = 0.0, faults = 0.0, major = 0.0;
  for (auto _ : state) {
    Child c = Spawn(dir.path / "data", script);
    // The output is drained on a thread of its own, so that the game never waits on the pipe.
    std::thread drain([&c] {
      char line[4096];
      while (std::fgets(line, sizeof line, c.out)) {
      }
    });
    int status = 0;
    rusage usage{};
    while (wait4(c.pid, &status, WNOHANG, &usage) == 0) {
      pss = std::max(pss, RollupMb(c.pid, "Pss"));
      anon = std::max(anon, RollupMb(c.pid, "Pss_Anon"));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    drain.join();
    std::fclose(c.out);
    rss = std::max(rss, usage.ru_maxrss / 1024.0);
    faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
    major = static_cast<double>(usage.ru_majflt);
  }
  state.counters["peak_pss_MB"] = pss;
  state.counters["peak_pss_anon_MB"] = anon;
  state.counters["peak_rss_MB"] = rss;
  state.counters["page_faults"] = faults;
  state.counters["major_faults"] = major;
}
BENCHMARK(BM_PeakMemoryEveryScene)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PeakMemoryMenuThenGameplay(benchmark::State& state) {
  TempDir dir;
  const fs::path script = dir.path / "tour.script";
  std::ofstream(script) << "wait 2\nload GamePlay\nwait 2\nquit\n";
  double peakMb = 0.0;
  for (auto _ : state) {
    Child c = Spawn(dir.path / "data", script);
    const rusage usage = Reap(c);
    peakMb = std::max(peakMb, usage.ru_maxrss / 1024.0);
  }
  state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_PeakMemoryMenuThenGameplay)->Unit(benchmark::kMillisecond)->Iterations(1);

// The window's share of the start: window and GL context, renderer (shaders, font), mixer, and
// a first frame of an empty scene.
void BM_OpenWindowRendererAndMixer(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  for (auto _ : state) {
    const Clock::time_point start = Clock::now();
    std::string error;
    WindowedDef def = DefaultWindowedDef();
    auto platform = WindowedPlatform::Open(def, error);
    const Clock::time_point opened = Clock::now();
    Engine engine;
    InputState& input = engine.AddSystem<InputSystem>().state();
    engine.AddSystem<AudioSystem>();
    if (!platform || !platform->Attach(engine, input, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    const Clock::time_point attached = Clock::now();
    platform->Frame();
    const Clock::time_point framed = Clock::now();
    state.SetIterationTime(std::chrono::duration<double>(framed - start).count());
    state.counters["window_ms"] =
        benchmark::Counter(std::chrono::duration<double, std::milli>(opened - start).count(),
                           benchmark::Counter::kAvgIterations);
    state.counters["renderer_mixer_ms"] =
        benchmark::Counter(std::chrono::duration<double, std::milli>(attached - opened).count(),
                           benchmark::Counter::kAvgIterations);
    // Leaving the scope, the engine goes before the window it draws in.
  }
  Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_OpenWindowRendererAndMixer)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

}  // namespace
}  // namespace sb

int main(int argc, char** argv) {
  sb::bench::RunWithADisplay(argc, argv, "SB_WINDOW_BENCH_XVFB");
  ::benchmark::Initialize(&argc, argv);
  ::benchmark::RunSpecifiedBenchmarks();
  ::benchmark::Shutdown();
  return 0;
}
