// Frame loop and routine costs.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/routine.h"

namespace sb {
namespace {

class Ticker : public ComponentOf<Ticker> {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

class Waiter : public ComponentOf<Waiter> {
 public:
  Routine WaitLong() { co_await WaitForSeconds{1e6f}; }
  Routine EveryFrame() {
    for (;;) co_await NextFrame{};
  }
};

// Cost of one frame per component with an Update of its own.
void BM_FrameWithUpdatingComponents(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  Scene& scene = engine.scenes().GetActiveScene();
  for (int i = 0; i < state.range(0); ++i) scene.CreateObject("T").AddComponent<Ticker>();
  engine.Step(1.0 / 60);
  for (auto _ : state) engine.Step(1.0 / 60);
  state.counters["ns_per_component"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_FrameWithUpdatingComponents)->Arg(1000)->Arg(10000);

// 100k routines waiting on game time: the per-frame check of all of them.
void BM_WaitingRoutines(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  auto& w = engine.scenes().GetActiveScene().CreateObject("W").AddComponent<Waiter>();
  for (int i = 0; i < state.range(0); ++i) w.StartCoroutine(w.WaitLong());
  for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(BM_WaitingRoutines)->Arg(100000)->Unit(benchmark::kMicrosecond);

// 100k routines resumed every frame.
void BM_ResumedRoutines(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  auto& w = engine.scenes().GetActiveScene().CreateObject("W").AddComponent<Waiter>();
  for (int i = 0; i < state.range(0); ++i) w.StartCoroutine(w.EveryFrame());
  for (auto _ : state) engine.Step(1.0 / 60);
}
BENCHMARK(BM_ResumedRoutines)->Arg(100000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();
