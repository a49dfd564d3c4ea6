// Pointer hit tests over a canvas and the per-frame cost of playing audio sources.
#include <benchmark/benchmark.h>

#include "platform/audio/audio_source.h"
#include "platform/audio/audio_system.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/raycast.h"
#include "platform/ui/text.h"

namespace sb {
namespace {

RectTransform& Place(GameObject& o, Vec2 min, Vec2 size) {
  auto& rt = o.AddComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
  rt.anchoredPosition = min;
  rt.sizeDelta = size;
  return rt;
}

// range(0) buttons with labels, in panels of 25, over a scene of 2000 plain objects; the point
// is over the first panel, so the walk passes every later one first.
void BM_UiRaycast(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  Scene& scene = engine.scenes().GetActiveScene();
  for (int i = 0; i < 2000; ++i) scene.CreateObject("Prop");
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  GameObject* panel = nullptr;
  for (int i = 0; i < state.range(0); ++i) {
    if (i % 25 == 0) {
      panel = &scene.CreateObject("Panel", &canvas);
      Place(*panel, {0, 0}, {1280, 720});
    }
    GameObject& b = scene.CreateObject("Button", panel);
    Place(b, {float(i % 5) * 200.0f, float((i / 5) % 5) * 100.0f}, {180, 80});
    b.AddComponent<Image>();
    b.AddComponent<Button>();
    GameObject& label = scene.CreateObject("Label", &b);
    Place(label, {10, 10}, {160, 60});
    label.AddComponent<Text>().raycastTarget = false;
  }
  // Only the first panel is under the point: later ones are moved off to the right.
  for (std::size_t i = 1; i < canvas.children().size(); ++i)
    canvas.children()[i]->GetComponent<RectTransform>()->anchoredPosition.x = 5000.0f;
  for (auto _ : state) benchmark::DoNotOptimize(UiRaycast({50, 50}).button);
}
BENCHMARK(BM_UiRaycast)->Arg(100)->Arg(1000);

// One frame with range(0) sources playing looped clips on the silent backend.
void BM_AudioFrame(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Engine engine;
  engine.AddSystem<AudioSystem>();
  AudioClip clip("loop", 2.0f);
  Scene& scene = engine.scenes().GetActiveScene();
  for (int i = 0; i < state.range(0); ++i) {
    auto& s = scene.CreateObject("Speaker").AddComponent<AudioSource>();
    s.SetLoop(true);
    s.clip = Ref<AudioClip>(clip);
    s.Play();
  }
  for (auto _ : state) engine.Step(1.0 / 60);
  state.counters["ns_per_source"] =
      benchmark::Counter(static_cast<double>(state.iterations() * state.range(0)),
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AudioFrame)->Arg(100)->Arg(1000);

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();
