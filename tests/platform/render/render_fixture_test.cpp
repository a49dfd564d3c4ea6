// The rendered tests' program: their fixture, and a main that finds them a display
// (testing/display.h).

#include "render_fixture.h"

#include <stb_image.h>

#include <algorithm>

#include "testing/display.h"

namespace sb::testing {

Vec3 Frame::At(float x, float y) const {
  // Screen y runs up while rows run down: in a frame 100 high, y = 0 is row 99.
  const int cx = static_cast<int>(x), cy = size.y - 1 - static_cast<int>(y);
  Vec3 sum(0.0f);
  int n = 0;
  for (int dy = -2; dy <= 2; ++dy) {
    for (int dx = -2; dx <= 2; ++dx) {
      // Clamping repeats edge pixels near a border, so the mean is over 25 samples even in a
      // corner. The frame must hold at least one pixel, or the upper bound falls below 0.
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
  // The rectangle is cut to the frame; one that is empty or wholly outside counts 0.
  for (int y = std::max(y0, 0); y < std::min(y1, size.y); ++y)
    for (int x = std::max(x0, 0); x < std::min(x1, size.x); ++x) {
      const uint8_t* p = &rgba[(static_cast<std::size_t>(size.y - 1 - y) * size.x + x) * 4];
      // The channels must add up to more than 384: a grey of 128 isn't counted and one of 129 is,
      // while pure red stays out with 255.
      n += (p[0] + p[1] + p[2]) > 3 * 128 ? 1 : 0;
    }
  return n;
}

bool Near(const Vec3& a, const Vec3& b, float tolerance) {
  return std::abs(a.x - b.x) <= tolerance && std::abs(a.y - b.y) <= tolerance &&
         std::abs(a.z - b.z) <= tolerance;
}

// A lead of 0.15 over both other channels is needed, so black, white and greys have no dominant
// channel.
bool Dominant(const Vec3& c, int channel) {
  for (int i = 0; i < 3; ++i)
    if (i != channel && c[channel] < c[i] + 0.15f) return false;
  return true;
}

void RenderTest::SetUp() {
  std::string error;
  WindowDef def = DefaultWindowDef();
  def.title = "render test";
  // Draws needn't wait for the display's refresh.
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
  // Without a material the renderer keeps what it was made with.
  if (material) r.SetSharedMaterial(material);
  return r;
}

Material& RenderTest::MakeMaterial(const std::string& name, const Vec4& color) {
  // Held by pointer, so returned references stay good when the vector grows.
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

int main(int argc, char** argv) {
  // Runs before the tests, whose SetUp opens a window and so needs a display.
  sb::testing::FindDisplay(argc, argv, "SB_RENDER_TEST_XVFB");
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
