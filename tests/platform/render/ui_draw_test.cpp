// Canvases drawn from the interface's state: order, groups, tints, fills, masks, text, sliders,
// the three render modes, and the scaling from 1280 x 720.

#include <gtest/gtest.h>

#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "render_fixture.h"

namespace sb::testing {
namespace {

const Vec3 kRed(0.9f, 0.1f, 0.1f), kBlue(0.1f, 0.1f, 0.9f), kGreen(0.1f, 0.9f, 0.1f);

class UiDrawTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    Camera& camera = AddCamera("Camera", {0, 0, -10});
    camera.clearFlags = CameraClearFlags::SolidColor;
    camera.backgroundColor = {0, 0, 0, 1};
  }
  void TearDown() override { SetScreenSize(kReferenceResolution); }

  Canvas& MakeCanvas(const std::string& name, RenderMode mode = RenderMode::ScreenSpaceOverlay) {
    GameObject& o = Create(name);
    o.AddComponent<RectTransform>();
    Canvas& c = o.AddComponent<Canvas>();
    c.renderMode = mode;
    return c;
  }
  // An image placed by its lower-left corner and size in its parent's rectangle.
  Image& Panel(const std::string& name, GameObject& parent, Vec2 min, Vec2 size, Vec3 color) {
    GameObject& o = Create(name, &parent);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
    rt.anchoredPosition = min;
    rt.sizeDelta = size;
    Image& image = o.AddComponent<Image>();
    image.color = Vec4(color, 1.0f);
    return image;
  }
};

TEST_F(UiDrawTest, OverlayImagesDrawInHierarchyOrderWithGroupsTintsAndFills) {
  Canvas& canvas = MakeCanvas("Canvas");
  GameObject& root = canvas.gameObject();
  Panel("Back", root, {0, 0}, {400, 400}, kRed);
  Panel("Front", root, {100, 100}, {100, 100}, kBlue);  // later sibling: on top
  Image& faded = Panel("Faded", root, {250, 250}, {100, 100}, kGreen);
  faded.gameObject().AddComponent<CanvasGroup>().SetAlpha(0.5f);
  Image& pressed = Panel("Pressed", root, {500, 100}, {100, 100}, Vec3(1.0f));
  auto& button = pressed.gameObject().AddComponent<Button>();
  button.targetGraphic = Ref<Graphic>(pressed);
  button.SetPressed(true);
  Image& bar = Panel("Bar", root, {500, 300}, {400, 50}, kGreen);
  bar.type = ImageType::Filled;
  bar.fillMethod = FillMethod::Horizontal;
  bar.SetFillAmount(0.25f);
  Image& pie = Panel("Pie", root, {1000, 100}, {200, 200}, kBlue);
  pie.type = ImageType::Filled;
  pie.fillMethod = FillMethod::Radial360;
  pie.fillOrigin = 2;  // from the top, clockwise: the right half at 0.5
  pie.SetFillAmount(0.5f);

  const Frame f = Draw();
  EXPECT_TRUE(Near(f.At(50, 50), kRed));
  EXPECT_TRUE(Near(f.At(150, 150), kBlue));
  EXPECT_TRUE(Near(f.At(300, 300), (kRed + kGreen) * 0.5f, 0.04f));
  EXPECT_TRUE(Near(f.At(550, 150), Vec3(button.colors.pressedColor), 0.02f));
  EXPECT_TRUE(Near(f.At(540, 325), kGreen));
  EXPECT_TRUE(Near(f.At(700, 325), Vec3(0.0f)));  // past a quarter of the bar
  EXPECT_TRUE(Near(f.At(1150, 200), kBlue));
  EXPECT_TRUE(Near(f.At(1050, 200), Vec3(0.0f)));

  faded.gameObject().SetActive(false);
  button.SetPressed(false);
  const Frame g = Draw();
  EXPECT_TRUE(Near(g.At(300, 300), kRed));
  EXPECT_TRUE(Near(g.At(550, 150), Vec3(1.0f), 0.02f));
}

// Scroll views show their content through a RectMask2D viewport; a slider's fill follows its
// value.
TEST_F(UiDrawTest, MasksClipTheirChildrenAndSlidersShowTheirValue) {
  Canvas& canvas = MakeCanvas("Canvas");
  Image& viewport = Panel("Viewport", canvas.gameObject(), {100, 100}, {200, 200}, Vec3(0.2f));
  viewport.gameObject().AddComponent<RectMask2D>();
  Panel("Content", viewport.gameObject(), {-100, -100}, {600, 600}, kBlue);

  Image& track = Panel("Slider", canvas.gameObject(), {600, 100}, {400, 40}, Vec3(0.2f));
  Image& fill = Panel("Fill", track.gameObject(), {0, 0}, {0, 0}, kGreen);
  auto& fillRect = *fill.gameObject().GetComponent<RectTransform>();
  fillRect.anchorMax = Vec2(0.0f, 1.0f);
  auto& slider = track.gameObject().AddComponent<Slider>();
  slider.fillRect = Ref<RectTransform>(fillRect);
  slider.SetValue(0.75f);

  const Frame f = Draw();
  EXPECT_TRUE(Near(f.At(200, 200), kBlue));
  EXPECT_TRUE(Near(f.At(50, 50), Vec3(0.0f)));  // content outside the viewport
  EXPECT_TRUE(Near(f.At(350, 200), Vec3(0.0f)));
  EXPECT_TRUE(Near(f.At(850, 120), kGreen));  // 0.75 of 400 reaches x = 900
  EXPECT_TRUE(Near(f.At(950, 120), Vec3(0.2f)));

  // Content scrolled wholly out of the viewport is not sent to be drawn at all.
  const int shown = renderer->stats().uiQuads;
  Panel("Gone", viewport.gameObject(), {300, 0}, {50, 50}, kGreen);
  Draw();
  EXPECT_EQ(renderer->stats().uiQuads, shown);
  Panel("Edge", viewport.gameObject(), {190, 0}, {50, 50}, kGreen);  // partly in: drawn
  Draw();
  EXPECT_EQ(renderer->stats().uiQuads, shown + 1);
}

// Text in the game's font: lit pixels where the text sits in its rectangle, none beyond.
TEST_F(UiDrawTest, TextDrawsInItsRectangleByAlignment) {
  Canvas& canvas = MakeCanvas("Canvas");
  GameObject& label = Create("Label", &canvas.gameObject());
  auto& rt = label.AddComponent<RectTransform>();
  rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
  rt.anchoredPosition = {100, 100};
  rt.sizeDelta = {600, 200};
  Text& text = label.AddComponent<Text>();
  text.text = "HHHH";
  text.fontSize = 60;
  text.color = {1, 1, 1, 1};

  struct Case {
    TextAnchor anchor;
    Vec4 region;  // x0, y0, x1, y1 where the text must be
  };
  for (const Case c : {Case{TextAnchor::UpperLeft, {100, 220, 300, 300}},
                       Case{TextAnchor::LowerRight, {500, 100, 700, 180}},
                       Case{TextAnchor::MiddleCenter, {300, 160, 500, 240}}}) {
    text.alignment = c.anchor;
    const Frame f = Draw();
    const int inside = f.CountBright(c.region.x, c.region.y, c.region.z, c.region.w);
    const int everywhere = f.CountBright(0, 0, 1280, 720);
    EXPECT_GT(inside, 1000) << static_cast<int>(c.anchor);
    EXPECT_EQ(inside, everywhere) << static_cast<int>(c.anchor);
  }
}

// A window of another size scales the canvas (half the size: half the pixels); a canvas for a
// camera draws with that camera only; a world-space canvas sits where the camera sees it.
TEST_F(UiDrawTest, CanvasesScaleAndFollowTheirRenderModes) {
  Canvas& overlay = MakeCanvas("Overlay");
  Panel("Box", overlay.gameObject(), {200, 200}, {200, 200}, kRed);
  const Frame half = [&] {
    Frame f;
    renderer->Draw({640, 360});
    renderer->ReadPixels(f.rgba, f.size);
    return f;
  }();
  EXPECT_EQ(half.size, glm::ivec2(640, 360));
  EXPECT_TRUE(Near(half.At(150, 150), kRed));
  EXPECT_TRUE(Near(half.At(220, 220), Vec3(0.0f)));
  overlay.SetEnabled(false);

  Camera& camera = *Camera::allCameras().front();
  Canvas& forCamera = MakeCanvas("ForCamera", RenderMode::ScreenSpaceCamera);
  forCamera.worldCamera = Ref<GameObject>(camera.gameObject());
  forCamera.planeDistance = 5.0f;
  Panel("Box", forCamera.gameObject(), {0, 0}, {300, 300}, kGreen);
  EXPECT_TRUE(Near(Draw().At(150, 150), kGreen));
  camera.SetEnabled(false);
  EXPECT_TRUE(Near(Draw().At(150, 150), Vec3(0.0f)));
  camera.SetEnabled(true);
  forCamera.SetEnabled(false);

  // 2 x 2 world units at the origin, facing the camera 10 units away.
  Canvas& world = MakeCanvas("World", RenderMode::WorldSpace);
  world.gameObject().GetComponent<RectTransform>()->sizeDelta = {200, 200};
  world.gameObject().transform().SetLocalScale(Vec3(0.01f));
  Panel("Sign", world.gameObject(), {0, 0}, {200, 200}, kBlue);
  const Frame f = Draw();
  EXPECT_TRUE(Near(f.At(camera.WorldToScreenPoint({0.5f, 0.5f, 0})), kBlue));
  EXPECT_TRUE(Near(f.At(camera.WorldToScreenPoint({1.5f, 0, 0})), Vec3(0.0f)));
  world.gameObject().SetLayer(4);
  camera.cullingMask = ~(1 << 4);
  EXPECT_TRUE(Near(Draw().At(camera.WorldToScreenPoint({0.5f, 0.5f, 0})), Vec3(0.0f)));
}

}  // namespace
}  // namespace sb::testing
