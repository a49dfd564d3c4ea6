// A rendered frame at 1280 x 720: 500 lit primitives, and the same with a full canvas over
// them; drawn, finished and presented on whatever GL the machine has (Mesa's llvmpipe on the
// build machines). Peak memory is the process's, reported with each.
//
// Without a display the program runs itself again under xvfb-run, as the rendered tests do,
// or on SDL's offscreen driver when there is no xvfb-run.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "bench_display.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/core/random.h"
#include "platform/render/camera.h"
#include "platform/render/gl.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace sb {
namespace {

// Times how long one machine takes to draw, finish and present a fixed scene, without and with a
// user interface over it. Once main has secured a display, each benchmark fills a new Engine with
// the same seeded world, draws one untimed frame and then repeats that frame in the timed loop.
// The window and renderer are made once and shared by both benchmarks, while engine and materials
// belong to a single run. Nothing steps the engine between frames, so the loop measures rendering
// of an unchanging scene, not game logic.
struct Display {
  std::unique_ptr<Window> window;
  // Declared after the window so that it is destroyed first, while the window still exists.
  std::unique_ptr<Renderer> renderer;
};

Display& TheDisplay() {
  // The lambda runs on the first call alone; later calls return the same window and renderer, so
  // their creation is never part of a timed loop.
  static Display d = [] {
    Display out;
    std::string error;
    WindowDef def = DefaultWindowDef();
    def.vsync = false;  // measure the work, not the refresh rate
    out.window = Window::Create(def, error);
    // The renderer is tried only once there is a window, so the single null check below covers
    // both failures, and error holds the message of the step that failed.
    if (out.window) out.renderer = Renderer::Create(error);
    if (!out.renderer) {
      std::fprintf(stderr, "render_bench: %s\n", error.c_str());
      std::exit(1);
    }
    std::fprintf(stderr, "render_bench: %s\n", out.window->DescribeVideo().c_str());
    return out;
  }();
  return d;
}

double PeakRssMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  // A high-water mark that never falls: a benchmark run second also reports any higher peak left
  // by the first. As an example, 204800 becomes 200.0.
  return usage.ru_maxrss / 1024.0;  // kilobytes on Linux
}

// A field of primitives in eight materials on a ground plane, a camera over it, sun and fog.
void BuildWorld(Engine& engine, std::vector<std::unique_ptr<Material>>& materials, int count) {
  Scene& scene = engine.scenes().GetActiveScene();
  // The fixed seed gives both benchmarks the same field. Colours, positions and angles come from
  // this one sequence, so an extra draw anywhere changes everything placed after it.
  Random random(7);
  for (int i = 0; i < 8; ++i) {
    // The caller's vector owns the materials and the mesh renderers get plain pointers to them, so
    // it must outlive the drawing. Growing the vector moves the unique_ptrs, not the materials.
    materials.push_back(std::make_unique<Material>("M" + std::to_string(i)));
    materials.back()->color =
        Vec4(random.Range(0.2f, 1.0f), random.Range(0.2f, 1.0f), random.Range(0.2f, 1.0f), 1.0f);
  }
  GameObject& cam = scene.CreateObject("Camera");
  cam.transform().SetPosition({0, 12, -40});
  cam.transform().SetEulerAngles({15, 0, 0});
  cam.AddComponent<Camera>().farClipPlane = 150.0f;
  GameObject& sun = scene.CreateObject("Sun");
  sun.transform().SetEulerAngles({50, -30, 0});
  sun.AddComponent<Light>();
  auto& settings = scene.CreateObject("Settings").AddComponent<RenderSettings>();
  settings.fog = true;
  GameObject& ground = scene.CreateObject("Ground");
  ground.transform().SetLocalScale({8, 1, 8});
  ground.AddComponent<MeshRenderer>().mesh = PrimitiveType::Plane;
  for (int i = 0; i < count; ++i) {
    GameObject& o = scene.CreateObject("P" + std::to_string(i));
    o.transform().SetPosition(
        {random.Range(-30.0f, 30.0f), random.Range(0.5f, 4.0f), random.Range(-20.0f, 40.0f)});
    o.transform().SetEulerAngles({0, random.Range(0.0f, 360.0f), 0});
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = static_cast<PrimitiveType>(i % 5);  // box, sphere, capsule, cylinder, cone
    // Five shapes and eight materials share no factor, so all 40 pairings occur before the pattern
    // repeats: object 13 gets shape 3 and material 5, and so does object 53.
    r.SetSharedMaterial(materials[i % materials.size()].get());
  }
}

RectTransform& Place(GameObject& o, Vec2 min, Vec2 size) {
  auto& rt = o.AddComponent<RectTransform>();
  // With both anchors and the pivot at the same corner, anchoredPosition is the offset from the
  // parent's corner and sizeDelta is the full size, so callers can give plain pixel rectangles.
  rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
  rt.anchoredPosition = min;
  rt.sizeDelta = size;
  return rt;
}

// A busy game screen: a heads-up bar with texts, eight buttons with labels, health and
// cooldown fills, and a scrolling list of 30 rows in a mask, half faded by a canvas group.
void BuildCanvas(Engine& engine) {
  Scene& scene = engine.scenes().GetActiveScene();
  GameObject& root = scene.CreateObject("Canvas");
  root.AddComponent<RectTransform>();
  root.AddComponent<Canvas>();
  auto panel = [&](GameObject& parent, const char* name, Vec2 min, Vec2 size, Vec4 color) {
    GameObject& o = scene.CreateObject(name, &parent);
    Place(o, min, size);
    o.AddComponent<Image>().color = color;
    return &o;
  };
  auto label = [&](GameObject& parent, const std::string& text, Vec2 min, Vec2 size, int font) {
    GameObject& o = scene.CreateObject("Label", &parent);
    Place(o, min, size);
    auto& t = o.AddComponent<Text>();
    t.text = text;
    t.fontSize = font;
    t.alignment = TextAnchor::MiddleCenter;
    t.color = Vec4(1.0f);
  };
  // 640 + 80 = 720, so the bar ends exactly at the frame's edge and spans its full width.
  GameObject* bar = panel(root, "Bar", {0, 640}, {1280, 80}, {0, 0, 0, 0.5f});
  label(*bar, "Level 12 - defeat every enemy before the timer runs out", {0, 0}, {900, 80}, 28);
  label(*bar, "Coins 12,450", {900, 0}, {380, 80}, 28);
  for (int i = 0; i < 8; ++i) {
    // Buttons are 130 wide at steps of 150, which leaves gaps of 20; the last one runs from 1090
    // to 1220, inside the 1280 frame.
    GameObject* b =
        panel(root, "Button", {40.0f + i * 150.0f, 30}, {130, 60}, {0.2f, 0.5f, 0.9f, 1});
    auto& button = b->AddComponent<Button>();
    // The dereference relies on panel having added an Image to every object it returns.
    button.targetGraphic = Ref<Graphic>(*b->GetComponent<Image>());
    label(*b, "Action " + std::to_string(i + 1), {0, 0}, {130, 60}, 20);
  }
  for (int i = 0; i < 2; ++i) {
    GameObject* fill =
        panel(root, "Health", {40, 110.0f + i * 40}, {400, 24}, {0.8f, 0.1f, 0.1f, 1});
    auto* image = fill->GetComponent<Image>();
    image->type = ImageType::Filled;
    // One bar of each kind, so that both the straight and the radial fill are drawn, each at 65%.
    image->fillMethod = i ? FillMethod::Radial360 : FillMethod::Horizontal;
    image->SetFillAmount(0.65f);
  }
  GameObject* view = panel(root, "Viewport", {880, 120}, {360, 480}, {0, 0, 0, 0.4f});
  view->AddComponent<RectMask2D>();
  view->AddComponent<CanvasGroup>().SetAlpha(0.5f);
  for (int i = 0; i < 30; ++i) {
    // Rows step down by 50 from 440. Row 0 spans 440 to 484 and crosses the view's top at 480, row
    // 9 spans -10 to 34 and crosses the bottom, and rows 10 to 29 lie wholly outside, so the mask
    // has both partial and complete clipping to do.
    GameObject* row = panel(*view, "Row", {10, 440.0f - i * 50}, {340, 44}, {1, 1, 1, 0.2f});
    label(*row, "Robot number " + std::to_string(i + 1) + "  -  owned", {0, 0}, {340, 44}, 18);
  }
}

void DrawFrame(Display& d) {
  d.renderer->Draw(d.window->drawableSize());
  // GL may queue commands and return early; waiting here charges the frame's rendering to the
  // iteration that issued it.
  gl::Finish();
  d.window->Swap();
}

void BM_Frame500Primitives(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Display& d = TheDisplay();
  Engine engine;
  std::vector<std::unique_ptr<Material>> materials;
  BuildWorld(engine, materials, 500);
  // Work done only for a first frame falls here, before the CPU clock is read and the timed loop
  // starts.
  DrawFrame(d);
  const double cpuStart = bench::ProcessCpuMs();
  for (auto _ : state) DrawFrame(d);
  // CPU time of the whole process, so it can exceed the real time per frame when driver threads
  // work in parallel.
  state.counters["cpuMsAllThreads"] = (bench::ProcessCpuMs() - cpuStart) / state.iterations();
  state.counters["drawCalls"] = d.renderer->stats().drawCalls;
  state.counters["instances"] = d.renderer->stats().instances;
  state.counters["triangles"] = d.renderer->stats().triangles;
  state.counters["peakRssMB"] = PeakRssMb();
}
// Real time is what counts here, since the main thread's CPU time would miss work done on the
// driver's threads.
BENCHMARK(BM_Frame500Primitives)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Frame500PrimitivesAndCanvas(benchmark::State& state) {
  Log::SetConsoleEnabled(false);
  Display& d = TheDisplay();
  Engine engine;
  std::vector<std::unique_ptr<Material>> materials;
  BuildWorld(engine, materials, 500);
  // The only difference in setup from the benchmark above, so the gap between their times is the
  // cost of the canvas.
  BuildCanvas(engine);
  DrawFrame(d);
  const double cpuStart = bench::ProcessCpuMs();
  for (auto _ : state) DrawFrame(d);
  state.counters["cpuMsAllThreads"] = (bench::ProcessCpuMs() - cpuStart) / state.iterations();
  state.counters["drawCalls"] = d.renderer->stats().drawCalls;
  state.counters["uiQuads"] = d.renderer->stats().uiQuads;
  state.counters["peakRssMB"] = PeakRssMb();
}
BENCHMARK(BM_Frame500PrimitivesAndCanvas)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sb

int main(int argc, char** argv) {
  // Must come before Initialize, which removes the flags it recognises from argv; a program
  // started again needs them all.
  sb::bench::RunWithADisplay(argc, argv, "SB_RENDER_BENCH_XVFB");
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
