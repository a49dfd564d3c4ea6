// The rendered tests' program: their fixture, and a main that finds them a display.
//
// With no DISPLAY the program runs itself again under xvfb-run (a private X server per run, so
// tests run in parallel; -noreset, since a server that resets as the last window closes
// refuses the next test's connection for a moment and SDL would quietly go offscreen); without
// xvfb-run it falls back to SDL's offscreen driver, which gives a real GL context with no
// display at all. Listing the tests needs neither.

#include "render_fixture.h"

#include <stb_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace sb::testing {

Vec3 Frame::At(float x, float y) const {
  const int cx = static_cast<int>(x), cy = size.y - 1 - static_cast<int>(y);
  Vec3 sum(0.0f);
  int n = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      const int px = std::clamp(cx + dx, 0, size.x - 1), py = std::clamp(cy + dy, 0, size.y - 1);
      const uint8_t* p = &rgba[(static_cast<std::size_t>(py) * size.x + px) * 4];
      sum += Vec3(p[0], p[1], p[2]) / 255.0f;
      ++n;
    }
  }
  return sum / static_cast<float>(n);
}

int Frame::CountBright(int x0, int y0, int x1, int y1) const {
  int n = 0;
  for (int y = std::max(y0, 0); y < std::min(y1, size.y); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, size.x); ++x) {
      const uint8_t* p = &rgba[(static_cast<std::size_t>(size.y - 1 - y) * size.x + x) * 4];
      n += (p[0] + p[1] + p[2]) > 3 * 128 ? 1 : 0;
    }
  return n;
}

bool Near(const Vec3& a, const Vec3& b, float tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
         std::abs(a.z - b.z) <= tolerance;
}

bool Dominant(const Vec3& c, int channel) {
  for (int i = 0; i < 3; ++i)
    if (i != channel && c[channel] < c[i] + 0.15f) return false;
  return true;
}

void RenderTest::SetUp() {
  std::string error;
  WindowDef def = DefaultWindowDef();
  def.title = "render test";
  def.vsync = false;
  window = Window::Create(def, error);
  ASSERT_NE(window, nullptr) << error;
  renderer = Renderer::Create(error);
  ASSERT_NE(renderer, nullptr) << error;
}

Frame RenderTest::Draw() {
  Frame f;
  renderer->Draw(window->drawableSize());
  EXPECT_TRUE(renderer->ReadPixels(f.rgba, f.size));
  return f;
}

Camera& RenderTest::AddCamera(const std::string& name, const Vec3& position, const Vec3& euler) {
  GameObject& o = Create(name);
  o.transform().SetPosition(position);
  o.transform().SetEulerAngles(euler);
  return o.AddComponent<Camera>();
}

MeshRenderer& RenderTest::AddPrimitive(const std::string& name, PrimitiveType mesh,
                                       const Vec3& position, Material* material, int layer) {
  GameObject& o = Create(name);
  o.SetLayer(layer);
  o.transform().SetPosition(position);
  auto& r = o.AddComponent<MeshRenderer>();
  r.mesh = mesh;
  if (material) r.SetSharedMaterial(material);
  return r;
}

Material& RenderTest::MakeMaterial(const std::string& name, const Vec4& color) {
  materials.push_back(std::make_unique<Material>(name));
  materials.back()->color = color;
  return *materials.back();
}

Light& RenderTest::AddSun(const Vec3& euler, float intensity) {
  GameObject& o = Create("Sun");
  o.transform().SetEulerAngles(euler);
  auto& light = o.AddComponent<Light>();
  light.color = Vec4(1.0f);
  light.intensity = intensity;
  return light;
}

}  // namespace sb::testing

namespace {

bool Listing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

bool HaveXvfbRun() {
  return access("/usr/bin/xvfb-run", X_OK) == 0 || access("/usr/local/bin/xvfb-run", X_OK) == 0;
}

// Runs this program again under a private X server; returns only if that can't be done.
void ReExecUnderXvfb(int argc, char** argv) {
  setenv("SB_RENDER_TEST_XVFB", "1", 1);  // never twice
  std::vector<char*> args;
  static char xvfb[] = "xvfb-run", a[] = "-a", n[] = "-n", s[] = "-s",
              screen[] = "-screen 0 1280x720x24 -noreset";
  // -a looks for a free display from -n on; tests starting at once would all pick the first
  // free one and race for it, so each starts looking at a number of its own.
  static char number[16];
  std::snprintf(number, sizeof number, "%d", 100 + static_cast<int>(getpid() % 20000));
  args.insert(args.end(), {xvfb, a, n, number, s, screen});
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
}

}  // namespace

int main(int argc, char** argv) {
  const bool noDisplay = !std::getenv("DISPLAY") || !*std::getenv("DISPLAY");
  if (noDisplay && !Listing(argc, argv) && !std::getenv("SB_RENDER_TEST_XVFB") && HaveXvfbRun())
    ReExecUnderXvfb(argc, argv);
  if (noDisplay && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
