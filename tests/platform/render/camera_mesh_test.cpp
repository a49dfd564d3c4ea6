// What needs no GPU: the primitive meshes' geometry and the camera's projections and dump.

#include <gtest/gtest.h>

#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh.h"
#include "testing/engine_fixture.h"

namespace sb::testing {
namespace {

// The corners of the box that a primitive's vertices must fill exactly, around its own origin.
struct Extent {
  PrimitiveType type;
  Vec3 min, max;
};

// Clockwise seen from outside, in a left-handed world: the cross product of the first two
// edges points out, the way the normals do.
TEST(PrimitiveMeshTest, EveryPrimitiveWindsOutwardAndHasItsDocumentedSize) {
  const Extent extents[] = {
      {PrimitiveType::Box, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Sphere, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Capsule, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {PrimitiveType::Cylinder, {-0.5f, -1.0f, -0.5f}, {0.5f, 1.0f, 0.5f}},
      {PrimitiveType::Cone, {-0.5f, -0.5f, -0.5f}, {0.5f, 0.5f, 0.5f}},
      {PrimitiveType::Plane, {-5.0f, 0.0f, -5.0f}, {5.0f, 0.0f, 5.0f}},
      {PrimitiveType::Quad, {-0.5f, -0.5f, 0.0f}, {0.5f, 0.5f, 0.0f}},
  };
  for (const Extent& e : extents) {
    const MeshData& m = PrimitiveMesh(e.type);
    const std::string name(FieldCodec<PrimitiveType>::Dump(e.type));
    ASSERT_FALSE(m.indices.empty()) << name;
    ASSERT_EQ(m.indices.size() % 3, 0u) << name;
    // The bounds start inside out, so the first vertex replaces both of them.
    Vec3 lo(1e9f), hi(-1e9f);
    for (const MeshVertex& v : m.vertices) {
      lo = glm::min(lo, v.position);
      hi = glm::max(hi, v.position);
      EXPECT_NEAR(glm::length(v.normal), 1.0f, 1e-4f) << name;
      // The bounding sphere has to hold every vertex but need not be tight. A vertex outside it
      // could vanish when a mesh is culled by its bounds.
      EXPECT_LE(glm::length(v.position - m.boundsCenter), m.boundsRadius + 1e-4f) << name;
      EXPECT_GE(v.uv.x, -1e-4f);
      EXPECT_LE(v.uv.y, 1.0f + 1e-4f);
    }
    EXPECT_LT(glm::length(lo - e.min), 1e-3f) << name;
    EXPECT_LT(glm::length(hi - e.max), 1e-3f) << name;
    int inward = 0;
    for (std::size_t i = 0; i < m.indices.size(); i += 3) {
      const MeshVertex &a = m.vertices[m.indices[i]], &b = m.vertices[m.indices[i + 1]],
                       &c = m.vertices[m.indices[i + 2]];
      const Vec3 face = glm::cross(b.position - a.position, c.position - a.position);
      // A triangle with no area has a zero cross product and is counted here too, because the test
      // is <= 0.
      if (glm::dot(face, a.normal + b.normal + c.normal) <= 0) ++inward;
      // Outward also means away from the middle, for these convex shapes.
      const Vec3 centre = (a.position + b.position + c.position) / 3.0f;
      // The shapes tested surround the origin, so a face's centre also points outward. Plane and
      // Quad pass through the origin, where this product is 0 even for a correct triangle.
      if (e.type != PrimitiveType::Plane && e.type != PrimitiveType::Quad) {
        EXPECT_GT(glm::dot(face, centre), 0.0f) << name << " triangle " << i / 3;
      }
    }
    EXPECT_EQ(inward, 0) << name;
  }
  // The quad faces -Z, towards a camera that looks along +Z from in front of it.
  EXPECT_EQ(PrimitiveMesh(PrimitiveType::Quad).vertices[0].normal, Vec3(0, 0, -1));
  EXPECT_EQ(&PrimitiveMesh(PrimitiveType::Box), &PrimitiveMesh(PrimitiveType::Box));  // shared
}

class CameraTest : public EngineTest {
 protected:
  Camera& AddCamera(const Vec3& position, const Vec3& euler) {
    GameObject& o = Create("Camera");
    o.transform().SetPosition(position);
    o.transform().SetEulerAngles(euler);
    return o.AddComponent<Camera>();
  }
};

// The default screen is 1280 x 720 when no window sets it.
TEST_F(CameraTest, ProjectsWithPlusZForwardAndPlusXToTheRight) {
  // The target is 10 straight ahead, so it lands at half of 1280 and half of 720, and z holds the
  // distance along the view.
  Camera& c = AddCamera({0, 2, -10}, {0, 0, 0});
  const Vec3 ahead = c.WorldToScreenPoint({0, 2, 0});
  EXPECT_NEAR(ahead.x, 640.0f, 0.01f);
  EXPECT_NEAR(ahead.y, 360.0f, 0.01f);
  EXPECT_NEAR(ahead.z, 10.0f, 1e-4f);
  EXPECT_GT(c.WorldToScreenPoint({1, 2, 0}).x, 640.0f);
  // Screen y grows upwards, as in the world, so a higher point has the larger y.
  EXPECT_GT(c.WorldToScreenPoint({0, 3, 0}).y, 360.0f);
  // The top of a 60-degree view at distance 10 is tan(30) * 10 above the axis.
  EXPECT_NEAR(c.WorldToViewportPoint({0, 2 + std::tan(glm::radians(30.0f)) * 10, 0}).y, 1.0f,
              1e-4f);

  // Turned 90 degrees to the right, it looks along +X.
  c.transform().SetEulerAngles({0, 90, 0});
  // The camera is still at (0, 2, -10), so this point is 10 along its new forward axis and stays
  // in the middle.
  EXPECT_NEAR(c.WorldToScreenPoint({10, 2, -10}).x, 640.0f, 0.01f);
  EXPECT_GT(c.WorldToScreenPoint({10, 2, -11}).x, 640.0f);  // -Z is now on its right

  // Off-centre points at several depths go to the world and back. The third number is the distance
  // along the view, without which a pixel would only give a ray.
  for (const Vec3 screen : {Vec3(100, 600, 5), Vec3(1200, 30, 42), Vec3(640, 360, 1)}) {
    const Vec3 world = c.ScreenToWorldPoint(screen);
    const Vec3 back = c.WorldToScreenPoint(world);
    EXPECT_LT(glm::length(back - screen), 1e-2f);
  }
  // The camera is still turned to the right, so the ray through the middle of the screen is its
  // forward axis, +X.
  const ViewRay ray = c.ScreenPointToRay({640, 360});
  EXPECT_LT(glm::length(ray.direction - Vec3(1, 0, 0)), 1e-4f);
}

TEST_F(CameraTest, ViewportRectsAndLayersAndTheDump) {
  Camera& c = AddCamera({0, 0, 0}, {0, 0, 0});
  c.rect = {0.5f, 0.0f, 0.8f, 0.5f};  // runs off the right edge: clipped there
  // The width is cut from 0.8 to 1 - 0.5 = 0.5 of the screen: 0.5 x 1280 = 640 and 0.5 x 720 =
  // 360.
  EXPECT_EQ(c.pixelRect(), Vec4(640, 0, 640, 360));
  // The aspect follows the clipped rectangle. From the unclipped width of 1024 pixels it would be
  // too wide, and the picture would be squeezed.
  EXPECT_NEAR(c.aspect(), 640.0f / 360.0f, 1e-5f);

  // Bit 31 is the sign bit of an int, so the layer test has to work on a negative mask as well.
  c.cullingMask = (1 << 0) | (1 << 31);
  EXPECT_TRUE(c.DrawsLayer(0));
  EXPECT_TRUE(c.DrawsLayer(31));
  EXPECT_FALSE(c.DrawsLayer(8));
  // Shifting a 32-bit value by 32 is undefined and on some processors wraps round to bit 0, which
  // is set here. A range check has to come before the shift.
  EXPECT_FALSE(c.DrawsLayer(32));

  c.farClipPlane = 4096 * 0.065f;
  const TypeInfo* type = ComponentRegistry::Get().Of(c);
  ASSERT_NE(type, nullptr);
  // The product 266.24 has no exact float value, so the dump must print a short rounded form for
  // this text to match.
  EXPECT_EQ(type->dumpState(c), "enabled=1 fieldOfView=60 farClipPlane=266.24");
  c.SetEnabled(false);
  EXPECT_EQ(type->dumpState(c), "enabled=0 fieldOfView=60 farClipPlane=266.24");
  // These are looked up by name only; the dump above shows just three values, but scene files can
  // set all of these.
  for (const char* field : {"fieldOfView", "nearClipPlane", "farClipPlane", "cullingMask", "depth",
                            "clearFlags", "backgroundColor", "rect"})
    EXPECT_NE(type->FindField(field), nullptr) << field;

  Camera& tagged = AddCamera({0, 0, 0}, {0, 0, 0});
  tagged.gameObject().SetTag("MainCamera");
  // The first camera has no tag and is disabled by now, so it can't be the one returned even
  // though it was created earlier.
  EXPECT_EQ(Camera::main(), &tagged);
}

}  // namespace
}  // namespace sb::testing
