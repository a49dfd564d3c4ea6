/*
 * Checks the layout arithmetic of RectTransform, Canvas and Rect against rectangles worked out by
 * hand. Canvas coordinates start at the lower-left corner and y grows upwards. The layout tests
 * build objects with the UiTest helpers, set anchors, pivot, position and size, then read the
 * result back through ExpectRect. They read it straight after a field, a scale or the screen size
 * changes, with no frame run in between, so layout has to be up to date on demand.
 */
#include "platform/ui/rect_transform.h"

#include <gtest/gtest.h>

#include <cmath>

#include "ui_fixture.h"

namespace sb {
namespace {

using testing::UiTest;

void ExpectRect(const Rect& actual, Vec2 min, Vec2 size) {
  EXPECT_NEAR(actual.min.x, min.x, 1e-3f);
  EXPECT_NEAR(actual.min.y, min.y, 1e-3f);
  EXPECT_NEAR(actual.size.x, size.x, 1e-3f);
  EXPECT_NEAR(actual.size.y, size.y, 1e-3f);
}

// One row of the layout table. The rows are filled by position, so the order of the fields
// matters. The name becomes part of the test's name, so it must be unique and made of letters and
// digits.
struct LayoutCase {
  const char* name;
  Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
  Vec2 min, size;  // expected, in a 1280 x 720 canvas
};

class RectLayoutTest : public UiTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(RectLayoutTest, LaysOutInTheCanvas) {
  const LayoutCase& c = GetParam();
  Canvas& canvas = MakeCanvas("Canvas");
  auto& rt = Create("W", &canvas.gameObject()).AddComponent<RectTransform>();
  rt.anchorMin = c.anchorMin;
  rt.anchorMax = c.anchorMax;
  rt.pivot = c.pivot;
  rt.anchoredPosition = c.anchoredPosition;
  rt.sizeDelta = c.sizeDelta;
  ExpectRect(rt.canvasRect(), c.min, c.size);
  // Works back from the expected rectangle to the pivot, per axis. TopBar gives (0 + 1280 * 0.5,
  // 655 + 60 * 1) = (640, 715), which is the top edge lowered by 5.
  const Vec2 pivotPoint = c.min + c.size * c.pivot;
  EXPECT_NEAR(rt.pivotPosition().x, pivotPoint.x, 1e-3f);
  EXPECT_NEAR(rt.pivotPosition().y, pivotPoint.y, 1e-3f);
}

// Size is the span between the anchors plus sizeDelta, and the pivot sits at its share of that
// span plus anchoredPosition. StretchInset: 1280 - 20 = 1260 wide, pivot at 640, so the left edge
// is 640 - 630 = 10. PartialStretch: the anchors span 320 to 960, so it is 640 wide, and its pivot
// height is 360 + 50 = 410, which puts the bottom at 360.
INSTANTIATE_TEST_SUITE_P(
    Anchors, RectLayoutTest,
    ::testing::Values(
        LayoutCase{"Centered",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 0},
                   {100, 100},
                   {590, 310},
                   {100, 100}},
        LayoutCase{"BottomLeft", {0, 0}, {0, 0}, {0, 0}, {10, 20}, {200, 50}, {10, 20}, {200, 50}},
        LayoutCase{
            "TopRight", {1, 1}, {1, 1}, {1, 1}, {-10, -10}, {100, 40}, {1170, 670}, {100, 40}},
        LayoutCase{"Stretch", {0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}, {0, 0}, {1280, 720}},
        LayoutCase{"StretchInset",
                   {0, 0},
                   {1, 1},
                   {0.5f, 0.5f},
                   {0, 0},
                   {-20, -40},
                   {10, 20},
                   {1260, 680}},
        LayoutCase{"TopBar", {0, 1}, {1, 1}, {0.5f, 1}, {0, -5}, {0, 60}, {0, 655}, {1280, 60}},
        LayoutCase{"PivotTopLeft",
                   {0.5f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 1},
                   {0, 0},
                   {100, 100},
                   {640, 260},
                   {100, 100}},
        LayoutCase{"PartialStretch",
                   {0.25f, 0.5f},
                   {0.75f, 0.5f},
                   {0.5f, 0.5f},
                   {0, 50},
                   {0, 100},
                   {320, 360},
                   {640, 100}}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return info.param.name; });

class RectTransformTest : public UiTest {};

TEST_F(RectTransformTest, ParentsNestAndPlainObjectsUseTheCanvas) {
  Canvas& canvas = MakeCanvas("Canvas");
  GameObject& panel = Widget("Panel", canvas.gameObject(), {100, 100}, {400, 200});
  auto& inner = Create("Inner", &panel).AddComponent<RectTransform>();
  inner.anchorMin = Vec2(0.0f);
  inner.anchorMax = Vec2(1.0f);
  // Pivot and position keep their defaults, a centred pivot with no offset, so the 20 units come
  // off evenly: 10 on each side of the panel.
  inner.sizeDelta = {-20, -20};
  ExpectRect(inner.canvasRect(), {110, 110}, {380, 180});
  ExpectRect(inner.parentRect(), {100, 100}, {400, 200});

  // A plain object breaks the chain: below it the canvas is the parent rectangle.
  GameObject& plain = Create("Plain", &panel);
  auto& lost = Create("Lost", &plain).AddComponent<RectTransform>();
  lost.anchorMin = Vec2(0.0f);
  lost.anchorMax = Vec2(1.0f);
  lost.sizeDelta = Vec2(0.0f);
  ExpectRect(lost.canvasRect(), {0, 0}, {1280, 720});

  // The canvas's own rectangle is the canvas, whatever its fields say.
  auto* root = canvas.gameObject().GetComponent<RectTransform>();
  // On a screen-space root canvas these fields are ignored; a world-space canvas does take its
  // size from them, as a later test shows.
  root->sizeDelta = {5, 5};
  ExpectRect(root->canvasRect(), {0, 0}, {1280, 720});
}

TEST_F(RectTransformTest, ARectWithNoCanvasLaysOutInTheReferenceSize) {
  auto& rt = Create("Loose").AddComponent<RectTransform>();
  rt.anchorMin = Vec2(0.0f);
  rt.anchorMax = Vec2(1.0f);
  rt.sizeDelta = Vec2(0.0f);
  ExpectRect(rt.canvasRect(), {0, 0}, {1280, 720});
  EXPECT_EQ(rt.canvas(), nullptr);
}

TEST_F(RectTransformTest, DrawnRectScalesAboutThePivotsOfItAndItsParents) {
  Canvas& canvas = MakeCanvas("Canvas");
  GameObject& panel = Widget("Panel", canvas.gameObject(), {100, 100}, {200, 100});
  auto* rt = panel.GetComponent<RectTransform>();
  // Moving the pivot alone would shift the rectangle, since anchoredPosition places the pivot.
  // With the pivot at the centre, (200, 150) minus half the size gives (100, 100) again.
  rt->pivot = {0.5f, 0.5f};
  rt->anchoredPosition = {200, 150};  // the pivot's place: the same rectangle as before
  ExpectRect(rt->canvasRect(), {100, 100}, {200, 100});
  panel.transform().SetLocalScale({2, 2, 1});
  ExpectRect(rt->canvasRect(), {100, 100}, {200, 100});  // layout ignores scale
  // The left edge lies 100 from the pivot at x = 200, so at scale 2 it lands on 0; the bottom goes
  // from 50 below 150 to 100 below it, at 50.
  ExpectRect(rt->drawnRect(), {0, 50}, {400, 200});

  GameObject& child = Widget("Child", panel, {0, 0}, {100, 50});  // the lower-left quarter
  // The child has no scale of its own, but the panel's scale about the panel's pivot still
  // applies: its corner (200, 150) is that pivot and stays put.
  ExpectRect(child.GetComponent<RectTransform>()->drawnRect(), {0, 50}, {200, 100});

  panel.transform().SetLocalScale({-1, 1, 1});  // mirrored: still a proper rectangle
  ExpectRect(rt->drawnRect(), {100, 100}, {200, 100});
  panel.transform().SetLocalScale({0, 0, 1});
  // Scaled to zero, the rectangle shrinks to its pivot, which is also the centre asked about. The
  // answer is still false because a rectangle without area contains nothing.
  EXPECT_FALSE(rt->drawnRect().Contains(rt->canvasRect().center()));
}

TEST_F(RectTransformTest, PivotPositionAndAnchoredPosition3D) {
  Canvas& canvas = MakeCanvas("Canvas");
  auto& rt = Create("Marker", &canvas.gameObject()).AddComponent<RectTransform>();
  rt.SetPivotPosition({300, 200});
  EXPECT_EQ(rt.pivotPosition(), Vec2(300, 200));
  // The default anchors sit at the canvas centre, (640, 360), so the stored position is the offset
  // from there.
  EXPECT_EQ(rt.anchoredPosition, Vec2(300 - 640, 200 - 360));

  rt.SetAnchoredPosition3D({1, 2, 3});
  EXPECT_EQ(rt.anchoredPosition, Vec2(1, 2));
  EXPECT_EQ(rt.transform().localPosition().z, 3.0f);
  EXPECT_EQ(rt.anchoredPosition3D(), Vec3(1, 2, 3));
}

TEST_F(RectTransformTest, CanvasScalesToTheScreen) {
  Canvas& canvas = MakeCanvas("Canvas");
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);

  SetScreenSize({1920, 1080});  // same shape: the canvas keeps its reference size
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.5f);
  ExpectRect(canvas.rect(), {0, 0}, {1280, 720});
  EXPECT_EQ(canvas.ScreenToCanvas({960, 540}), Vec2(640, 360));
  EXPECT_EQ(canvas.CanvasToScreen({640, 360}), Vec2(960, 540));

  SetScreenSize({1280, 1024});  // taller: width, height, or between
  canvas.matchWidthOrHeight = 0.0f;
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1.0f);
  ExpectRect(canvas.rect(), {0, 0}, {1280, 1024});
  canvas.matchWidthOrHeight = 1.0f;
  // The height ratio alone sets the scale, so the canvas keeps its height of 720 and its width
  // becomes 1280 / 1.4222 = 900.
  EXPECT_FLOAT_EQ(canvas.scaleFactor(), 1024.0f / 720.0f);
  ExpectRect(canvas.rect(), {0, 0}, {900, 720});
  canvas.matchWidthOrHeight = 0.5f;
  // Halfway is the geometric mean of the ratios 1 and 1.4222, about 1.1926. A plain average would
  // give 1.2111 and fail here.
  EXPECT_NEAR(canvas.scaleFactor(), std::sqrt(1024.0f / 720.0f), 1e-5f);

  // Children of a full-screen stretch follow the canvas size.
  auto& full = Create("Full", &canvas.gameObject()).AddComponent<RectTransform>();
  full.anchorMin = Vec2(0.0f);
  full.anchorMax = Vec2(1.0f);
  full.sizeDelta = Vec2(0.0f);
  ExpectRect(full.canvasRect(), {0, 0}, canvas.size());
}

TEST_F(RectTransformTest, WorldAndNestedCanvasesLayOutInTheirOwnRect) {
  Canvas& world = MakeCanvas("World");
  world.renderMode = RenderMode::WorldSpace;
  world.gameObject().GetComponent<RectTransform>()->sizeDelta = {400, 300};
  SetScreenSize({1920, 1080});  // no effect on a canvas in the world
  EXPECT_FLOAT_EQ(world.scaleFactor(), 1.0f);
  ExpectRect(world.rect(), {0, 0}, {400, 300});

  // Back to the reference size, so that the root canvas below has scale 1 and the numbers stay
  // simple.
  SetScreenSize(kReferenceResolution);
  Canvas& root = MakeCanvas("Root");
  GameObject& nestedObject = Widget("Nested", root.gameObject(), {100, 50}, {300, 200});
  Canvas& nested = nestedObject.AddComponent<Canvas>();
  EXPECT_FALSE(nested.isRootCanvas());
  EXPECT_EQ(&nested.rootCanvas(), &root);
  ExpectRect(nested.rect(), {100, 50}, {300, 200});
  GameObject& inside = Widget("Inside", nestedObject, {10, 10}, {20, 20});
  // Positions below a nested canvas are still given in the root's coordinates: 100 + 10 and 50 +
  // 10.
  ExpectRect(inside.GetComponent<RectTransform>()->canvasRect(), {110, 60}, {20, 20});
}

TEST(RectTest, ContainsAndIntersect) {
  const Rect r{{10, 10}, {20, 10}};
  EXPECT_TRUE(r.Contains({10, 10}));  // edges count
  EXPECT_TRUE(r.Contains({30, 20}));
  EXPECT_FALSE(r.Contains({30.01f, 15}));
  EXPECT_FALSE((Rect{{0, 0}, {0, 10}}).Contains({0, 5}));  // no area, no hit
  // The overlap runs from 20 to 30 in x and from 10 to 15 in y.
  EXPECT_EQ(r.Intersect({{20, 0}, {100, 15}}), (Rect{{20, 10}, {10, 5}}));
  // Rectangles that don't meet give a size of zero, not a negative one. Only the size is checked,
  // so the corner is left open.
  EXPECT_EQ(r.Intersect({{100, 100}, {5, 5}}).size, Vec2(0.0f));
}

}  // namespace
}  // namespace sb
