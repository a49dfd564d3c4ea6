#pragma once
// Rendered tests: a real window and renderer on a test engine, and a frame read back as pixels
// addressed like screen points (x right, y up from the bottom-left).

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/render/camera.h"
#include "platform/render/light.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/window.h"
#include "testing/engine_fixture.h"

namespace sb::testing {

struct Frame {
  std::vector<uint8_t> rgba;  // rows top to bottom
  glm::ivec2 size{0, 0};

  // Mean colour (0..1) of a 5 x 5 patch around a screen point.
  Vec3 At(float x, float y) const;
  Vec3 At(const Vec3& screenPoint) const { return At(screenPoint.x, screenPoint.y); }
  // Pixels brighter than half in [x0, x1) x [y0, y1).
  int CountBright(int x0, int y0, int x1, int y1) const;
};

// Colours compared loosely: rendering is checked by regions, not exact pixels.
bool Near(const Vec3& a, const Vec3& b, float tolerance = 0.06f);
// The strongest channel clearly leads: 0 red, 1 green, 2 blue.
bool Dominant(const Vec3& c, int channel);

class RenderTest : public EngineTest {
 protected:
  void SetUp() override;

  Frame Draw();
  Camera& AddCamera(const std::string& name, const Vec3& position, const Vec3& euler = {});
  MeshRenderer& AddPrimitive(const std::string& name, PrimitiveType mesh, const Vec3& position,
                             Material* material, int layer = 0);
  // A material kept alive by the test.
  Material& MakeMaterial(const std::string& name, const Vec4& color);
  Light& AddSun(const Vec3& euler, float intensity = 1.0f);

  std::unique_ptr<Window> window;
  std::unique_ptr<Renderer> renderer;
  std::vector<std::unique_ptr<Material>> materials;
};

}  // namespace sb::testing
