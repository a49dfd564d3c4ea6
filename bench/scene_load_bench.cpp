// Scene files: loading a generated 2 MB scene (goal: 30 ms or less, release build), its parse
// and build apart; the quick JSON reader against nlohmann's parser, side by side, on that scene
// pretty-printed and in canonical form and on the biggest shipped scene as it is and canonical
// (is the quick reader still worth its code once the files are compact?); and a headless frame of
// an idle scene of 10 000 loaded objects (goal: 0.3 ms or less), also with an empty Update on every
// object to show what the loop's calls cost. Each runs in repetitions; read the medians.
#include <benchmark/benchmark.h>

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/canonical_json.h"
#include "platform/data/field_codecs.h"
#include "platform/data/json_file.h"
#include "platform/data/scene_loader.h"

namespace sb {
namespace {

// A designer component of the usual shape, with no per-frame hook.
class Prop : public ComponentOf<Prop> {
 public:
  int health = 0;
  float speed = 0;
  bool armed = false;
  std::string label;
  Vec3 offset{0};
  Vec4 color{1};
  Ref<GameObject> target;
  std::vector<int> steps;
};

SB_REGISTER(Prop) {
  t.Field("health", &Prop::health)
      .Field("speed", &Prop::speed)
      .Field("armed", &Prop::armed)
      .Field("label", &Prop::label)
      .Field("offset", &Prop::offset)
      .Field("color", &Prop::color)
      .Field("target", &Prop::target)
      .Field("steps", &Prop::steps);
}

// Has an Update of its own, so that the frame loop calls it.
class Ticker : public ComponentOf<Ticker> {
 public:
  int ticks = 0;
  void Update() override { ++ticks; }
};

SB_REGISTER(Ticker) {
  t.Field("ticks", &Ticker::ticks);
}

// roots × perRoot objects, each with a transform and a Prop pointing at its first sibling.
Json MakeScene(int roots, int perRoot) {
  Json objects = Json::array();
  for (int r = 0; r < roots; ++r) {
    const std::string root = "Group" + std::to_string(r);
    Json children = Json::array();
    for (int i = 0; i < perRoot; ++i) {
      children.push_back({
          {"name", "Item" + std::to_string(i)},
          {"tag", i % 7 == 0 ? "Enemy" : "Untagged"},
          {"layer", i % 3},
          {"transform",
           {{"position", {i * 1.5, 0.25, r * 2.0}},
            {"euler", {0, i * 10 % 360, 0}},
            {"scale", {1, 1, 1}}}},
          {"components",
           {{{"type", "Prop"},
             {"health", 100 + i},
             {"speed", 3.5},
             {"armed", i % 2 == 0},
             {"label", "item " + std::to_string(i)},
             {"offset", {0.5, 1.0, -0.5}},
             {"color", {1, 0.5, 0.25, 1}},
             {"target", {{"ref", "/" + root + "/Item0"}}},
             {"steps", {1, 2, 3, 4}}}}},
      });
    }
    objects.push_back({{"name", root}, {"children", children}});
  }
  return {{"objects", objects}};
}

class Fixture {
 public:
  explicit Fixture(const Json& scene) {
    Log::SetConsoleEnabled(false);
    std::string pattern = (std::filesystem::temp_directory_path() / "sb-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    dir_ = pattern;
    std::filesystem::create_directories(dir_ / "assets" / "scenes");
    text_ = scene.dump(2);
    std::ofstream(dir_ / "assets" / "scenes" / "Big.json", std::ios::binary) << text_;
    source_ = std::make_unique<JsonSceneSource>(engine_, dir_ / "assets");
    engine_.scenes().SetSource(source_.get());
  }
  ~Fixture() {
    source_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
  }

  Engine& engine() { return engine_; }
  JsonSceneSource& source() { return *source_; }
  const std::string& text() const { return text_; }

 private:
  Engine engine_;
  std::filesystem::path dir_;
  std::string text_;
  std::unique_ptr<JsonSceneSource> source_;
};

// 1 900 objects, 2 MB pretty-printed.
const Json& TwoMegabytes() {
  static const Json scene = MakeScene(19, 100);
  return scene;
}

void BM_LoadScene2MB(benchmark::State& state) {
  Fixture f(TwoMegabytes());
  for (auto _ : state) {
    std::string error;
    auto data = f.source().Read("Big", error);
    auto scene = std::make_unique<Scene>("Big", -1);
    if (!data || !f.source().Build(*data, *scene, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.PauseTiming();  // freeing the objects isn't part of the load
    scene.reset();
    state.ResumeTiming();
  }
  state.counters["bytes"] = static_cast<double>(f.text().size());
}

void BM_ParseScene2MB(benchmark::State& state) {
  Fixture f(TwoMegabytes());
  for (auto _ : state) {
    Json doc;
    std::string error;
    benchmark::DoNotOptimize(ParseJson("Big.json", f.text(), doc, error));
    state.PauseTiming();
    doc = Json();
    state.ResumeTiming();
  }
}

void BM_BuildScene2MB(benchmark::State& state) {
  Fixture f(TwoMegabytes());
  std::string error;
  auto data = f.source().Parse("Big.json", f.text(), error);
  for (auto _ : state) {
    auto scene = std::make_unique<Scene>("Big", -1);
    if (!f.source().Build(*data, *scene, error)) {
      state.SkipWithError(error.c_str());
      break;
    }
    state.PauseTiming();
    scene.reset();
    state.ResumeTiming();
  }
}

// The texts the readers are compared on: 0 the generated 2 MB scene pretty-printed, 1 the same in
// canonical form, 2 the biggest shipped scene as it is, 3 that in canonical form.
const std::string& ReaderText(int which) {
  static const std::vector<std::string> texts = [] {
    std::vector<std::string> t;
    t.push_back(TwoMegabytes().dump(2));
    t.push_back(CanonicalText(TwoMegabytes()));
    std::string shipped;
    ReadTextFile(std::filesystem::path(SB_SOURCE_DIR) / "assets/scenes/GamePlay.json", shipped);
    t.push_back(shipped);
    Json doc;
    std::string error;
    t.push_back(ParseJson("GamePlay.json", shipped, doc, error) ? CanonicalText(doc) : "");
    return t;
  }();
  return texts[static_cast<std::size_t>(which)];
}

void ReaderCounters(benchmark::State& state, const std::string& text) {
  state.counters["bytes"] = static_cast<double>(text.size());
  state.counters["lines"] = static_cast<double>(std::count(text.begin(), text.end(), '\n'));
}

void BM_QuickReader(benchmark::State& state) {
  const std::string& text = ReaderText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Json doc;
    if (!QuickParseJson(text, doc)) {
      state.SkipWithError("the quick reader declined the text");
      break;
    }
    benchmark::DoNotOptimize(doc);
    state.PauseTiming();
    doc = Json();
    state.ResumeTiming();
  }
  ReaderCounters(state, text);
}

void BM_NlohmannReader(benchmark::State& state) {
  const std::string& text = ReaderText(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    Json doc = Json::parse(text.begin(), text.end());
    benchmark::DoNotOptimize(doc);
    state.PauseTiming();
    doc = Json();
    state.ResumeTiming();
  }
  ReaderCounters(state, text);
}

void BM_IdleFrame10kObjects(benchmark::State& state) {
  Fixture f(MakeScene(100, 99));  // 100 roots + 9 900 children
  if (!f.engine().scenes().LoadSceneNow("Big")) {
    state.SkipWithError("the scene didn't load");
    return;
  }
  f.engine().Step(1.0 / 60.0);  // the pending Start calls
  for (auto _ : state) f.engine().Step(1.0 / 60.0);
}

void BM_Frame10kObjectsWithUpdate(benchmark::State& state) {
  Json scene = MakeScene(100, 99);
  for (Json& root : scene["objects"])
    for (Json& child : root["children"])
      child["components"] = Json::array({Json{{"type", "Ticker"}}});
  Fixture f(scene);
  if (!f.engine().scenes().LoadSceneNow("Big")) {
    state.SkipWithError("the scene didn't load");
    return;
  }
  f.engine().Step(1.0 / 60.0);
  for (auto _ : state) f.engine().Step(1.0 / 60.0);
  state.counters["updates"] = static_cast<double>(f.engine().updateListSize());
}

BENCHMARK(BM_LoadScene2MB)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_ParseScene2MB)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_BuildScene2MB)->Unit(benchmark::kMillisecond)->Repetitions(10)->ReportAggregatesOnly();
BENCHMARK(BM_QuickReader)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly();
BENCHMARK(BM_NlohmannReader)
    ->DenseRange(0, 3)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly();
BENCHMARK(BM_IdleFrame10kObjects)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly();
BENCHMARK(BM_Frame10kObjectsWithUpdate)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(10)
    ->ReportAggregatesOnly();

}  // namespace
}  // namespace sb

BENCHMARK_MAIN();
