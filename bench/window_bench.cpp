// The windowed game's start-up and memory, on the real program: from starting `shiftbot` to the
// end of its first frame in "MainMenu" (the menu drawn, presented and taking input), and the
// memory of a tour through every scene of the build list, counted as the game's share of what
// it maps (proportional set size, with its anonymous and file parts, the pages no other process
// maps, the malloc heap and the resident size) at its peak, sampled from /proc, with the page
// faults of the run. The parts of the start that
// the window adds (window and GL context, renderer, mixer) are timed in-process.
//
// Without a display the program runs itself again under xvfb-run, as the rendered tests do.
// Sound goes to SDL's dummy driver, as on a machine without a sound card.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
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
  // Another build's program, so that one bench measures two builds alike.
  if (const char* other = std::getenv("SB_WINDOW_BENCH_PROGRAM"); other && *other) return other;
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

// The fields of /proc/PID/smaps_rollup, in MB, that the memory figures read.
struct Rollup {
  double pss = 0, pssAnon = 0, pssFile = 0, rss = 0, privateMb = 0;
};

double FieldMb(const std::string& line, const char* field) {
  const std::size_t n = std::strlen(field);
  if (line.compare(0, n, field) != 0 || line.size() <= n || line[n] != ':') return -1.0;
  return std::atof(line.c_str() + n + 1) / 1024.0;
}

bool ReadRollup(pid_t pid, Rollup& r) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps_rollup");
  std::string line;
  bool any = false;
  while (std::getline(in, line)) {
    double v;
    if ((v = FieldMb(line, "Pss")) >= 0) r.pss = v, any = true;
    if ((v = FieldMb(line, "Pss_Anon")) >= 0) r.pssAnon = v;
    if ((v = FieldMb(line, "Pss_File")) >= 0) r.pssFile = v;
    if ((v = FieldMb(line, "Rss")) >= 0) r.rss = v;
    // Pages no other process maps: what the game alone costs the machine.
    if ((v = FieldMb(line, "Private_Clean")) >= 0) r.privateMb += v;
    if ((v = FieldMb(line, "Private_Dirty")) >= 0) r.privateMb += v;
  }
  return any;
}

// The resident size of the main malloc heap (the [heap] mapping), in MB, or -1. The game and
// the GL driver both allocate there; large blocks and other threads' arenas are anonymous
// mappings, counted in the anonymous figure.
double HeapMb(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/smaps");
  std::string line;
  bool inHeap = false;
  while (std::getline(in, line)) {
    if (!line.empty() && std::isxdigit(static_cast<unsigned char>(line[0])) &&
        line.find('-') != std::string::npos && line.find(' ') > line.find('-')) {
      inHeap = line.size() >= 6 && line.compare(line.size() - 6, 6, "[heap]") == 0;
      continue;
    }
    if (inHeap) {
      const double v = FieldMb(line, "Rss");
      if (v >= 0) return v;
    }
  }
  return -1.0;
}

// Every scene of the build list in turn, each played for two seconds, sampled every 10 ms (the
// heap every 50 ms, as reading every mapping costs more). Proportional set size counts shared
// pages (mostly the GL driver's code) split among the processes that map them, so it falls
// when other programs run the same driver: read it beside the private and resident figures.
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
  Rollup peak;
  double heap = 0.0, maxRss = 0.0, faults = 0.0, major = 0.0;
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
    for (int sample = 0; wait4(c.pid, &status, WNOHANG, &usage) == 0; ++sample) {
      Rollup r;
      if (ReadRollup(c.pid, r)) {
        peak.pss = std::max(peak.pss, r.pss);
        peak.pssAnon = std::max(peak.pssAnon, r.pssAnon);
        peak.pssFile = std::max(peak.pssFile, r.pssFile);
        peak.rss = std::max(peak.rss, r.rss);
        peak.privateMb = std::max(peak.privateMb, r.privateMb);
      }
      if (sample % 5 == 0) heap = std::max(heap, HeapMb(c.pid));
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    drain.join();
    std::fclose(c.out);
    maxRss = std::max(maxRss, usage.ru_maxrss / 1024.0);
    faults = static_cast<double>(usage.ru_minflt + usage.ru_majflt);
    major = static_cast<double>(usage.ru_majflt);
  }
  state.counters["peak_pss_MB"] = peak.pss;
  state.counters["peak_pss_anon_MB"] = peak.pssAnon;
  state.counters["peak_pss_file_MB"] = peak.pssFile;
  state.counters["peak_private_MB"] = peak.privateMb;
  state.counters["peak_heap_MB"] = heap;
  state.counters["peak_rss_MB"] = std::max(peak.rss, maxRss);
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
