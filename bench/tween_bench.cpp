// Tween engine: update cost per live tween.
//
//   BM_FloatTweenUpdate/100000   100k OutQuad float tweens (also 10k and 1k), each set through
//                                a setter into the float of a live component of its own (one
//                                target per tween, as each tween.js tween has its own object);
//                                one Advance per iteration, 300 frames of 1/60 s into 10 s tweens
//                                (the workload of bench/tweenjs/bench.mjs). Counter per_tween:
//                                seconds.
//   BM_BareLoopFloor/100000      the least that workload can cost here: the same targets, made
//                                the same way, each written an eased float from a plain array of
//                                records (no liveness check, no ease choice, no clocks). What no
//                                tween engine on these targets gets under.
//   BM_FloatTweenUpdateShared    the same with 100 tweens per target (1000 components of 100
//                                floats): targets stay in cache, so it costs less
//   BM_FloatTweenFrame/100000    the same through the whole frame loop (Engine::Step)
//   BM_MoveTweenUpdate/10000     Vec3 world-position tweens (tween::Move)
//   BM_SequenceUpdate/10000      sequences of two tweens and a callback, yoyo loops (the
//                                general path: per sequence)
//   BM_CreateAndKill/100000      creating tweens into reused slots, then killing and freeing
//
// bench/compare_tweens.sh runs the first one beside tween.js and prints the ratio.

#include <benchmark/benchmark.h>

#include <array>
#include <memory>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween_engine.h"

namespace {

using namespace sb;

constexpr float kFrame = 1.0f / 60.0f;
constexpr float kDuration = 10.0f;
constexpr int kFrames = 300;
constexpr int kRepetitions = 7;

class FloatBank : public ComponentOf<FloatBank> {
 public:
  std::array<float, 100> values{};
};

class FloatHolder : public ComponentOf<FloatHolder> {
 public:
  float value = 0.0f;
};

struct Fixture {
  Fixture() : tweens(engine.AddSystem<TweenEngine>()) { Log::SetConsoleEnabled(false); }
  ~Fixture() { Log::SetConsoleEnabled(true); }

  // Components holding count floats, 100 each.
  void MakeBanks(int count) {
    for (int i = 0; i < (count + 99) / 100; ++i) {
      banks.push_back(
          &engine.scenes().GetActiveScene().CreateObject("Bank").AddComponent<FloatBank>());
    }
  }
  // One component, on an object of its own, per tween.
  void MakeHolders(int count) {
    for (int i = 0; i < count; ++i)
      holders.push_back(
          &engine.scenes().GetActiveScene().CreateObject("Holder").AddComponent<FloatHolder>());
  }
  Tween HolderTween(int i, float duration) {
    return tween::To(
        *holders[static_cast<std::size_t>(i)], [](FloatHolder& h) { return h.value; },
        [](FloatHolder& h, float v) { h.value = v; }, 1.0f, duration);
  }
  Tween FloatTween(int i, float duration) {
    const int k = i % 100;
    return tween::To(
        *banks[static_cast<std::size_t>(i / 100)], [k](FloatBank& b) { return b.values[k]; },
        [k](FloatBank& b, float v) { b.values[k] = v; }, 1.0f, duration);
  }

  Engine engine;
  TweenEngine& tweens;
  std::vector<FloatBank*> banks;
  std::vector<FloatHolder*> holders;
};

void PerTween(benchmark::State& state, int64_t count) {
  state.counters["per_tween"] =
      benchmark::Counter(static_cast<double>(count) * static_cast<double>(state.iterations()),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  state.SetItemsProcessed(count * static_cast<int64_t>(state.iterations()));
}

void BM_FloatTweenUpdate(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  f.MakeHolders(count);
  for (int i = 0; i < count; ++i) f.HolderTween(i, kDuration);
  for (auto _ : state) {
    f.tweens.Advance(kFrame, kFrame);
    benchmark::ClobberMemory();
  }
  if (f.tweens.LiveCount() != static_cast<std::size_t>(count)) state.SkipWithError("tweens ended");
  PerTween(state, count);
}
BENCHMARK(BM_FloatTweenUpdate)
    ->Arg(100000)
    ->Arg(10000)
    ->Arg(1000)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_BareLoopFloor(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  f.MakeHolders(count);
  struct Record {
    FloatHolder* target;
    double position;
    float invDuration, start, change;
  };
  std::vector<Record> records;
  for (FloatHolder* h : f.holders) records.push_back({h, 0.0, 1.0f / kDuration, 0.0f, 1.0f});
  for (auto _ : state) {
    for (Record& r : records) {
      r.position += kFrame;
      const float t = static_cast<float>(r.position) * r.invDuration;
      r.target->value = r.start + r.change * (t * (2.0f - t));  // OutQuad
    }
    benchmark::ClobberMemory();
  }
  PerTween(state, count);
}
BENCHMARK(BM_BareLoopFloor)
    ->Arg(100000)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_FloatTweenUpdateShared(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  f.MakeBanks(count);
  for (int i = 0; i < count; ++i) f.FloatTween(i, kDuration);
  for (auto _ : state) {
    f.tweens.Advance(kFrame, kFrame);
    benchmark::ClobberMemory();
  }
  if (f.tweens.LiveCount() != static_cast<std::size_t>(count)) state.SkipWithError("tweens ended");
  PerTween(state, count);
}
BENCHMARK(BM_FloatTweenUpdateShared)
    ->Arg(100000)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_FloatTweenFrame(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  f.MakeHolders(count);
  for (int i = 0; i < count; ++i) f.HolderTween(i, kDuration);
  for (auto _ : state) f.engine.Step(kFrame);
  PerTween(state, count);
}
BENCHMARK(BM_FloatTweenFrame)
    ->Arg(100000)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_MoveTweenUpdate(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  for (int i = 0; i < count; ++i) {
    Transform& t = f.engine.scenes().GetActiveScene().CreateObject("Mover").transform();
    tween::Move(t, Vec3(1, 2, 3), kDuration);
  }
  for (auto _ : state) f.tweens.Advance(kFrame, kFrame);
  PerTween(state, count);
}
BENCHMARK(BM_MoveTweenUpdate)
    ->Arg(10000)
    ->Iterations(kFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_SequenceUpdate(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  f.MakeBanks(count * 2);
  int calls = 0;
  for (int i = 0; i < count; ++i) {
    tween::NewSequence()
        .Append(f.FloatTween(2 * i, 0.5f))
        .AppendCallback([&calls] { ++calls; })
        .Append(f.FloatTween(2 * i + 1, 0.5f))
        .SetLoops(-1, LoopType::Yoyo);
  }
  for (auto _ : state) f.tweens.Advance(kFrame, kFrame);
  benchmark::DoNotOptimize(calls);
  PerTween(state, count);
}
BENCHMARK(BM_SequenceUpdate)
    ->Arg(10000)
    ->Iterations(kFrames)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_CreateAndKill(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  f.MakeBanks(count);
  for (auto _ : state) {
    for (int i = 0; i < count; ++i) f.FloatTween(i, kDuration);
    f.tweens.Advance(kFrame, kFrame);
    f.tweens.KillAll();
    f.tweens.Advance(kFrame, kFrame);  // frees the slots for the next round
  }
  PerTween(state, count);
}
BENCHMARK(BM_CreateAndKill)
    ->Arg(100000)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
