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
//   BM_FloatTweenUpdateInARow    the same tweens on targets laid out as tween.js's are: small
//   BM_BareLoopFloorInARow       objects of their own made in a row, kPeerStride bytes apart
//                                (bench/tweenjs/stride.mjs measures it), and the floor on them.
//                                Counter target_stride: median bytes between consecutive targets.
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

#include <algorithm>
#include <array>
#include <cstdint>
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
// Bytes between consecutive tween.js targets in its benchmark (bench/tweenjs/stride.mjs: 200
// to 232 under node 20), each target an object of its own.
constexpr std::size_t kPeerStride = 232;

class FloatBank : public ComponentOf<FloatBank> {
 public:
  std::array<float, 100> values{};
};

class FloatHolder : public ComponentOf<FloatHolder> {
 public:
  float value = 0.0f;
};

// A target of its own per tween, made in a row with the others at tween.js's stride.
class RowTarget : public Object {
 public:
  float value = 0.0f;

 private:
  std::array<unsigned char, kPeerStride - sizeof(Object) - sizeof(float)> padding_{};
};
static_assert(sizeof(RowTarget) == kPeerStride);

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
  void MakeRow(int count) { row = std::make_unique<RowTarget[]>(static_cast<std::size_t>(count)); }
  Tween RowTween(int i, float duration) {
    return tween::To(
        row[static_cast<std::size_t>(i)], [](RowTarget& r) { return r.value; },
        [](RowTarget& r, float v) { r.value = v; }, 1.0f, duration);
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
  std::unique_ptr<RowTarget[]> row;
};

// The median distance in bytes between consecutive targets.
template <class T>
void TargetStride(benchmark::State& state, const std::vector<T*>& targets) {
  std::vector<double> gaps;
  for (std::size_t i = 1; i < targets.size(); ++i) {
    const auto a = reinterpret_cast<std::uintptr_t>(targets[i - 1]);
    const auto b = reinterpret_cast<std::uintptr_t>(targets[i]);
    gaps.push_back(static_cast<double>(a > b ? a - b : b - a));
  }
  if (gaps.empty()) return;
  std::nth_element(gaps.begin(), gaps.begin() + static_cast<std::ptrdiff_t>(gaps.size() / 2),
                   gaps.end());
  state.counters["target_stride"] = gaps[gaps.size() / 2];
}

std::vector<RowTarget*> RowOf(const Fixture& f, int count) {
  std::vector<RowTarget*> targets;
  for (int i = 0; i < count; ++i) targets.push_back(&f.row[static_cast<std::size_t>(i)]);
  return targets;
}

// The floor: each target written an eased float from a plain array of records.
template <class T>
void BareLoop(benchmark::State& state, const std::vector<T*>& targets) {
  struct Record {
    T* target;
    double position;
    float invDuration, start, change;
  };
  std::vector<Record> records;
  for (T* t : targets) records.push_back({t, 0.0, 1.0f / kDuration, 0.0f, 1.0f});
  for (auto _ : state) {
    for (Record& r : records) {
      r.position += kFrame;
      const float t = static_cast<float>(r.position) * r.invDuration;
      r.target->value = r.start + r.change * (t * (2.0f - t));  // OutQuad
    }
    benchmark::ClobberMemory();
  }
  TargetStride(state, targets);
}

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
  TargetStride(state, f.holders);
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
  BareLoop(state, f.holders);
  PerTween(state, count);
}
BENCHMARK(BM_BareLoopFloor)
    ->Arg(100000)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_FloatTweenUpdateInARow(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  f.MakeRow(count);
  for (int i = 0; i < count; ++i) f.RowTween(i, kDuration);
  for (auto _ : state) {
    f.tweens.Advance(kFrame, kFrame);
    benchmark::ClobberMemory();
  }
  if (f.tweens.LiveCount() != static_cast<std::size_t>(count)) state.SkipWithError("tweens ended");
  PerTween(state, count);
  TargetStride(state, RowOf(f, count));
}
BENCHMARK(BM_FloatTweenUpdateInARow)
    ->Arg(100000)
    ->Iterations(kFrames)
    ->Repetitions(kRepetitions)
    ->ReportAggregatesOnly(true)
    ->Unit(benchmark::kMicrosecond);

void BM_BareLoopFloorInARow(benchmark::State& state) {
  const auto count = static_cast<int>(state.range(0));
  Fixture f;
  f.MakeRow(count);
  BareLoop(state, RowOf(f, count));
  PerTween(state, count);
}
BENCHMARK(BM_BareLoopFloorInARow)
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
