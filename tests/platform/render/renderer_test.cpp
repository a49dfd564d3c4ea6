// Scenes drawn and read back: where primitives land, lighting and fog, cameras' masks, enabled
// flags, depth order and viewports.

#include <gtest/gtest.h>

#include <stb_image.h>

#include "platform/anim/particle_system.h"
#include "platform/render/particle_renderer.h"
#include "platform/render/render_system.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "render_fixture.h"

namespace sb::testing {
namespace {

class RendererTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    red = &MakeMaterial("Red", {0.9f, 0.1f, 0.1f, 1.0f});
    blue = &MakeMaterial("Blue", {0.1f, 0.2f, 0.9f, 1.0f});
  }
  Camera& SolidCamera(const std::string& name, const Vec4& background) {
    Camera& c = AddCamera(name, {0, 0, -10});
    c.clearFlags = CameraClearFlags::SolidColor;
    c.backgroundColor = background;
    return c;
  }
  Material* red = nullptr;
  Material* blue = nullptr;
};

// +X is right and +Y up on screen, +Z away from the camera; a light shining along the camera's
// view lights the faces turned to the camera, one shining back leaves them in ambient light.
TEST_F(RendererTest, LitPrimitivesAppearWhereTheCameraLooks) {
  Camera& camera = AddCamera("Camera", {0, 1, -10}, {5, 0, 0});
  auto& box = AddPrimitive("Box", PrimitiveType::Box, {-3, 1, 0}, red);
  box.transform().SetLocalScale(Vec3(2.0f));
  auto& ball = AddPrimitive("Ball", PrimitiveType::Sphere, {3, 1, 0}, blue);
  ball.transform().SetLocalScale(Vec3(2.0f));
  AddPrimitive("Ground", PrimitiveType::Plane, {0, 0, 0}, nullptr);
  Light& sun = AddSun({30, 0, 0});  // down and along +Z, into the faces we see

  const Frame lit = Draw();
  const Vec3 boxAt = camera.WorldToScreenPoint(box.transform().position());
  const Vec3 ballAt = camera.WorldToScreenPoint(ball.transform().position());
  EXPECT_LT(boxAt.x, lit.size.x / 2.0f);
  EXPECT_GT(ballAt.x, lit.size.x / 2.0f);
  EXPECT_TRUE(Dominant(lit.At(boxAt), 0)) << "box " << lit.At(boxAt).x;
  EXPECT_TRUE(Dominant(lit.At(ballAt), 2));
  // Sky above the horizon, lit grey ground below the objects.
  const Vec3 sky = lit.At(lit.size.x / 2.0f, lit.size.y - 5.0f);
  EXPECT_TRUE(Dominant(sky, 2) || sky.z > sky.x + 0.1f);
  const Vec3 ground = lit.At(camera.WorldToScreenPoint({0, 0, -3}));
  EXPECT_NEAR(ground.x, ground.y, 0.05f);
  EXPECT_GT(ground.x, 0.3f);

  sun.transform().SetEulerAngles({30, 180, 0});  // now from behind the box
  const Frame unlit = Draw();
  EXPECT_LT(unlit.At(boxAt).x, lit.At(boxAt).x - 0.25f);
  EXPECT_GT(unlit.At(boxAt).x, 0.2f);  // ambient still shows it
}

// Light is worked out per vertex, except a smooth material's sharp highlight, which would be lost
// between the corners of a wide face: it still peaks in the face's middle, where the sun's
// reflection meets the eye. A rough face shows an even sheen.
TEST_F(RendererTest, OnlySmoothSurfacesShowASharpHighlightMidFace) {
  Camera& camera = AddCamera("Camera", {0, 0, -10});
  Material& grey = MakeMaterial("Grey", {0.3f, 0.3f, 0.3f, 1.0f});
  auto& wall = AddPrimitive("Wall", PrimitiveType::Box, {0, 0, 0}, &grey);
  wall.transform().SetLocalScale({8.0f, 8.0f, 1.0f});
  AddSun({0, 0, 0});  // along the view: its reflection comes straight back at the middle
  const struct {
    float smoothness;
    bool peaks;
  } cases[] = {{0.95f, true}, {0.2f, false}};
  for (const auto& c : cases) {
    grey.smoothness = c.smoothness;
    const Frame f = Draw();
    const float middle = f.At(camera.WorldToScreenPoint({0, 0, -0.5f})).x;
    const float aside = f.At(camera.WorldToScreenPoint({2.5f, 2.5f, -0.5f})).x;
    if (c.peaks)
      EXPECT_GT(middle, aside + 0.2f) << "smoothness " << c.smoothness;
    else
      EXPECT_NEAR(middle, aside, 0.05f) << "smoothness " << c.smoothness;
  }
}

TEST_F(RendererTest, LinearFogReachesItsColourAtTheFarClip) {
  Camera& camera = AddCamera("Camera", {0, 0, -10});
  camera.farClipPlane = 60.0f;
  auto& nearBox = AddPrimitive("Near", PrimitiveType::Box, {-2, 0, 0}, red);
  auto& farBox = AddPrimitive("Far", PrimitiveType::Box, {20, 0, 48}, red);
  farBox.transform().SetLocalScale(Vec3(8.0f));
  AddSun({0, 0, 0});
  auto& settings = Create("Settings").AddComponent<RenderSettings>();
  settings.fog = true;
  settings.fogColor = {0.2f, 0.9f, 0.2f, 1.0f};

  const Frame f = Draw();
  const Vec3 nearColour = f.At(camera.WorldToScreenPoint(nearBox.transform().position()));
  const Vec3 farColour =
      f.At(camera.WorldToScreenPoint(farBox.transform().position() - Vec3(0, 0, 4)));
  EXPECT_TRUE(Dominant(nearColour, 0));
  EXPECT_TRUE(Dominant(farColour, 1)) << farColour.x << "," << farColour.y << "," << farColour.z;
}

// Wholly past the fog's end a shape would show only as fog colour: it is not drawn at all. One
// reaching back into the fog is.
TEST_F(RendererTest, ShapesWhollyBeyondTheFogAreNotDrawn) {
  Camera& camera = AddCamera("Camera", {0, 0, 0});
  camera.farClipPlane = 500.0f;
  AddPrimitive("Near", PrimitiveType::Box, {0, 0, 10}, red);
  auto& straddling = AddPrimitive("Straddling", PrimitiveType::Sphere, {0, 0, 104}, blue);
  straddling.transform().SetLocalScale(Vec3(10.0f));  // reaches back to 99, in the fog
  AddPrimitive("Beyond", PrimitiveType::Capsule, {0, 0, 120}, blue);
  AddSun({0, 0, 0});
  auto& settings = Create("Settings").AddComponent<RenderSettings>();
  settings.fog = true;
  settings.fogStartDistance = 20.0f;
  settings.fogEndDistance = 100.0f;

  Draw();
  EXPECT_EQ(renderer->stats().instances, 2);
  EXPECT_EQ(renderer->stats().culled, 1);

  settings.fog = false;  // without fog everything in view draws
  Draw();
  EXPECT_EQ(renderer->stats().instances, 3);
  EXPECT_EQ(renderer->stats().culled, 0);
}

TEST_F(RendererTest, CullingMaskHidesALayer) {
  Camera& camera = SolidCamera("Camera", {0, 0, 0, 1});
  AddPrimitive("Hidden", PrimitiveType::Box, {-1, 0, 0}, red, 8);
  AddPrimitive("Shown", PrimitiveType::Box, {1, 0, 0}, blue, 0);
  AddSun({0, 0, 0});
  const Vec3 left = camera.WorldToScreenPoint({-1, 0, -0.5f});
  const Vec3 right = camera.WorldToScreenPoint({1, 0, -0.5f});

  camera.cullingMask = ~(1 << 8);
  Frame f = Draw();
  EXPECT_TRUE(Near(f.At(left), Vec3(0.0f)));
  EXPECT_TRUE(Dominant(f.At(right), 2));

  camera.cullingMask = 1 << 8;
  f = Draw();
  EXPECT_TRUE(Dominant(f.At(left), 0));
  EXPECT_TRUE(Near(f.At(right), Vec3(0.0f)));
}

TEST_F(RendererTest, DisabledCameraOrInactiveObjectDrawsNothing) {
  Camera& camera = SolidCamera("Camera", {0, 0.8f, 0, 1});
  const Vec3 green(0, 0.8f, 0);
  EXPECT_TRUE(Near(Draw().At(100, 100), green));

  camera.SetEnabled(false);
  EXPECT_TRUE(Near(Draw().At(100, 100), Vec3(0.0f)));
  EXPECT_TRUE(Camera::allCameras().empty());

  camera.SetEnabled(true);
  camera.gameObject().SetActive(false);
  EXPECT_TRUE(Near(Draw().At(100, 100), Vec3(0.0f)));
  camera.gameObject().SetActive(true);
  EXPECT_TRUE(Near(Draw().At(100, 100), green));
}

// The camera with the higher depth draws later, over the other where their viewports meet.
TEST_F(RendererTest, CamerasDrawInDepthOrder) {
  struct Case {
    float fullDepth, halfDepth;
    bool halfShows;
  };
  Camera& full = SolidCamera("Full", {0, 0, 0.8f, 1});
  Camera& half = SolidCamera("Half", {0.8f, 0, 0, 1});
  half.rect = {0.0f, 0.0f, 0.5f, 1.0f};
  for (const Case c : {Case{0, 1, true}, Case{1, 0, false}}) {
    full.depth = c.fullDepth;
    half.depth = c.halfDepth;
    const Frame f = Draw();
    const Vec3 left = f.At(f.size.x * 0.25f, f.size.y * 0.5f);
    const Vec3 right = f.At(f.size.x * 0.75f, f.size.y * 0.5f);
    EXPECT_TRUE(Dominant(left, c.halfShows ? 0 : 2)) << "half depth " << c.halfDepth;
    EXPECT_TRUE(Dominant(right, 2));
    ASSERT_EQ(Camera::allCameras().size(), 2u);
    EXPECT_EQ(Camera::allCameras().front(), c.halfShows ? &full : &half);
  }
}

// A depth-only camera draws its objects over what a lower camera drew, without clearing it.
TEST_F(RendererTest, DepthOnlyCameraKeepsTheLowerCamerasPicture) {
  Camera& back = SolidCamera("Back", {0, 0.7f, 0, 1});
  Camera& overlay = AddCamera("Overlay", {0, 0, -10});
  overlay.clearFlags = CameraClearFlags::Depth;
  overlay.depth = 1;
  overlay.cullingMask = 1 << 9;
  back.cullingMask = ~(1 << 9);
  AddPrimitive("OnTop", PrimitiveType::Box, {0, 0, 0}, red, 9);
  AddSun({0, 0, 0});
  const Frame f = Draw();
  EXPECT_TRUE(Dominant(f.At(back.WorldToScreenPoint({0, 0, -0.5f})), 0));
  EXPECT_TRUE(Near(f.At(10, 10), Vec3(0, 0.7f, 0)));
}

// Particles face the camera wherever it looks, in their colour, on their object's layer.
TEST_F(RendererTest, ParticlesDrawAsCameraFacingDotsOnTheirLayer) {
  Camera& camera = SolidCamera("Camera", {0, 0, 0, 1});
  camera.transform().SetPosition({-10, 0, 0});
  camera.transform().SetEulerAngles({0, 90, 0});  // looking along +X at the emitter
  GameObject& emitter = Create("Sparks");
  emitter.transform().SetPosition({0, 0, 0});
  auto& sparks = emitter.AddComponent<ParticleSystem>();
  sparks.startSpeed = 0.0f;
  sparks.startSize = 2.0f;
  sparks.startColor = {0.1f, 0.9f, 0.1f, 1.0f};
  sparks.rateOverTime = 0.0f;
  sparks.bursts = {{0.0f, 3}};
  sparks.radius = 0.0f;
  sparks.Play();
  sparks.Simulate(0.05f);
  ASSERT_EQ(sparks.particleCount(), 3);

  const Vec3 at = camera.WorldToScreenPoint({0, 0, 0});
  Frame f = Draw();
  EXPECT_TRUE(Dominant(f.At(at), 1));
  EXPECT_EQ(renderer->stats().particles, 3);
  const Vec3 beside = camera.WorldToScreenPoint({0, 0, 1.6f});  // past a 2-wide dot's edge
  EXPECT_TRUE(Near(f.At(beside), Vec3(0.0f)));

  auto& look = emitter.AddComponent<ParticleRenderer>();
  look.additive = true;
  Material& tint = MakeMaterial("Tint", {1.0f, 0.0f, 1.0f, 1.0f});
  look.material = Ref<Material>(tint);
  f = Draw();
  // Green times magenta, three times over.
  EXPECT_TRUE(Near(f.At(at), Vec3(0.3f, 0.0f, 0.3f), 0.08f)) << f.At(at).x;

  emitter.SetLayer(3);
  camera.cullingMask = ~(1 << 3);
  f = Draw();
  EXPECT_TRUE(Near(f.At(at), Vec3(0.0f)));

  // The renderer keeps the systems that are switched on, not a walk of the scenes: off, it
  // goes from the list; on again, it is back.
  camera.cullingMask = -1;
  emitter.SetActive(false);
  Draw();
  EXPECT_EQ(renderer->stats().particles, 0);
  emitter.SetActive(true);
  sparks.Play();
  sparks.Simulate(0.05f);
  Draw();
  EXPECT_EQ(renderer->stats().particles, 3);
}

TEST_F(RendererTest, ScreenshotWritesThePictureAsPng) {
  SolidCamera("Camera", {0.8f, 0.4f, 0.0f, 1});
  Draw();
  const std::string path = ::testing::TempDir() + "render_shot.png";
  std::string error;
  ASSERT_TRUE(renderer->Screenshot(path, error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(glm::ivec2(w, h), window->drawableSize());
  EXPECT_NEAR(data[0], 204, 3);
  EXPECT_NEAR(data[1], 102, 3);
  stbi_image_free(data);

  EXPECT_FALSE(renderer->Screenshot("/nonexistent-dir/x.png", error));
  EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
}

// A scaled 3D view: drawn off screen and scaled up to fill the window, objects where they were;
// the overlay canvases over it stay sharp, at the window's own pixels.
// A drawn-pose correction moves its transform's whole subtree; where a descendant has one of
// its own, the nearer one counts. The objects themselves stay where they are.
TEST_F(RendererTest, DrawCorrectionsMoveSubtreesAndTheNearestOneCounts) {
  Camera& camera = SolidCamera("Camera", {0, 0, 0, 1});
  AddSun({30, 0, 0});
  GameObject& body = engine.scenes().GetActiveScene().CreateObject("Body");
  body.transform().SetPosition({-3, -1, 0});
  MeshRenderer& hull = AddPrimitive("Hull", PrimitiveType::Box, {-3, -1, 0}, red);
  hull.transform().SetParent(&body.transform());
  MeshRenderer& wheel = AddPrimitive("Wheel", PrimitiveType::Box, {-3, -2.5f, 0}, red);
  wheel.transform().SetParent(&hull.transform());
  MeshRenderer& rider = AddPrimitive("Rider", PrimitiveType::Box, {-3, 1.5f, 0}, blue);
  rider.transform().SetParent(&hull.transform());
  auto screen = [&](const Vec3& p) { return camera.WorldToScreenPoint(p); };

  Mat4 moved(1.0f), still(1.0f);
  moved[3] = glm::vec4(6, 0, 0, 1);  // six to the right
  renderer->SetDrawCorrections({{&body.transform(), moved}, {&rider.transform(), still}});
  const Frame f = Draw();
  for (const Vec3 at : {Vec3(3, -1, 0), Vec3(3, -2.5f, 0)})
    EXPECT_TRUE(Dominant(f.At(screen(at)), 0))
        << "nothing red drawn at x " << at.x << " y " << at.y;
  for (const Vec3 at : {Vec3(-3, -1, 0), Vec3(-3, -2.5f, 0)})
    EXPECT_LT(glm::length(f.At(screen(at))), 0.1f) << "red left behind at y " << at.y;
  EXPECT_TRUE(Dominant(f.At(screen({-3, 1.5f, 0})), 2)) << "the rider's own correction lost";
  EXPECT_LT(glm::length(f.At(screen({3, 1.5f, 0}))), 0.1f);
  EXPECT_FLOAT_EQ(hull.transform().position().x, -3.0f);

  renderer->SetDrawCorrections({});
  const Frame plain = Draw();
  EXPECT_TRUE(Dominant(plain.At(screen({-3, -1, 0})), 0));
  EXPECT_LT(glm::length(plain.At(screen({3, -1, 0}))), 0.1f);
}

TEST_F(RendererTest, AScaledViewFillsTheWindowAndTheOverlaysStaySharp) {
  Camera& camera = SolidCamera("Camera", {0, 0, 0, 1});
  auto& box = AddPrimitive("Box", PrimitiveType::Box, {-3, 0, 0}, red);
  box.transform().SetLocalScale(Vec3(2.0f));
  AddSun({30, 0, 0});
  GameObject& canvas = engine.scenes().GetActiveScene().CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  Canvas& overlay = canvas.AddComponent<Canvas>();
  GameObject& bar = engine.scenes().GetActiveScene().CreateObject("Bar", &canvas);
  auto& rt = bar.AddComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
  rt.anchoredPosition = Vec2(901, 100);  // an odd pixel: a half-size view has none there
  rt.sizeDelta = Vec2(1, 400);
  bar.AddComponent<Image>().color = Vec4(1.0f);

  const Frame full = Draw();
  EXPECT_FALSE(renderer->drewScaled());
  renderer->SetResolutionScale(0.5f);
  const Frame half = Draw();
  ASSERT_TRUE(renderer->drewScaled());
  EXPECT_EQ(half.size, full.size);
  const Vec3 boxAt = camera.WorldToScreenPoint(box.transform().position());
  EXPECT_TRUE(Dominant(half.At(boxAt), 0));
  EXPECT_TRUE(Near(half.At(boxAt), full.At(boxAt), 0.1f));
  // The one-pixel bar: all of its column bright, none of its neighbours'.
  EXPECT_EQ(half.CountBright(901, 150, 902, 450), 300);
  EXPECT_EQ(half.CountBright(899, 150, 901, 450) + half.CountBright(902, 150, 904, 450), 0);

  // Other scales draw into the same target, made once at the window's size, and the upscale
  // reads only the part drawn: the box stays where it is at every step.
  const int made = renderer->offScreenTargetsMade();
  EXPECT_EQ(made, 1);
  for (const float scale : {0.55f, 0.8f, 0.37f, 1.0f}) {
    renderer->SetResolutionScale(scale);
    const Frame f = Draw();
    EXPECT_TRUE(Near(f.At(boxAt), full.At(boxAt), 0.1f)) << "scale " << scale;
  }
  EXPECT_EQ(renderer->offScreenTargetsMade(), made);

  // A canvas inside the camera's view would be scaled with it: the view stays at full size.
  overlay.renderMode = RenderMode::WorldSpace;
  Draw();
  EXPECT_FALSE(renderer->drewScaled());
}

}  // namespace
}  // namespace sb::testing

namespace sb::testing {
namespace {

// The windowed game's system: each frame of the loop draws and presents; a screenshot draws
// the state of the moment, whatever was presented before.
TEST_F(RenderTest, RenderSystemDrawsEveryFrameAndTakesScreenshots) {
  std::string error;
  RenderSystem* system = RenderSystem::Install(engine, *window, error);
  ASSERT_NE(system, nullptr) << error;
  Camera& camera = AddCamera("Camera", {0, 0, -10});
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = {0.0f, 0.0f, 0.8f, 1.0f};
  Frames(2);
  EXPECT_EQ(system->renderer().stats().cameras, 1);

  camera.backgroundColor = {0.8f, 0.0f, 0.0f, 1.0f};
  const std::string path = ::testing::TempDir() + "render_system_shot.png";
  ASSERT_TRUE(system->Screenshot(path, error)) << error;
  int w = 0, h = 0, n = 0;
  unsigned char* data = stbi_load(path.c_str(), &w, &h, &n, 3);
  ASSERT_NE(data, nullptr);
  EXPECT_NEAR(data[0], 204, 3);
  EXPECT_NEAR(data[2], 0, 3);
  stbi_image_free(data);
}

}  // namespace
}  // namespace sb::testing
