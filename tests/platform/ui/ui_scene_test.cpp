// The widgets as scene files write them: every registered field loads, references and bindings
// resolve, clamped values arrive clamped, and sprites load from their PNG headers.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/data/registry.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/rect_mask.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/slider.h"
#include "platform/ui/text.h"
#include "testing/temp_dir.h"
#include "ui_fixture.h"

namespace sb {
namespace {

using testing::Recorder;

// PNG stores its integers big-endian, so the high byte goes first: 64 becomes 00 00 00 40. The
// braced list builds the string from four separate chars, so zero bytes count towards its length
// instead of ending it.
std::string Be32(uint32_t v) {
  return {char(v >> 24), char((v >> 16) & 0xff), char((v >> 8) & 0xff), char(v & 0xff)};
}

// The signature, an IHDR chunk and IEND: all a header reader looks at.
std::string Png(uint32_t width, uint32_t height) {
  // The explicit length 5 keeps the zero bytes, at which a plain C string would end. Width, height
  // and these five bytes make 4 + 4 + 5 = 13, the chunk length written in front of "IHDR"; a
  // change here has to change that number too.
  const std::string ihdr = Be32(width) + Be32(height) + std::string("\x08\x06\x00\x00\x00", 5);
  // After the IHDR data come its checksum, the IEND length, the name and the IEND checksum. Both
  // checksums are written as zero, not computed, so the files suit only a reader that doesn't
  // verify them.
  return std::string("\x89PNG\r\n\x1a\n", 8) + Be32(13) + "IHDR" + ihdr + Be32(0) + Be32(0) +
         "IEND" + Be32(0);
}

// Gives each test a temporary asset folder and makes the engine load its scenes from there. A test
// writes its textures and scene JSON first, then loads the scene by name and looks up the
// resulting components by path.
class UiSceneTest : public testing::UiTest {
 protected:
  // The initializers run in the order of the member declarations: root_ needs the path of temp_,
  // and source_ needs root_. Only the path is handed over at this point; the folder itself is
  // created in the body.
  UiSceneTest() : root_(temp_.path()), source_(engine, root_ / "assets") {
    std::filesystem::create_directories(root_ / "assets");
    // The engine gets a pointer to the member, so LoadSceneNow("Menu") in a test reads the
    // scenes/Menu.json that the test wrote.
    engine.scenes().SetSource(&source_);
  }
  // Paths are relative to the assets folder, and missing parent folders are created. Binary mode
  // keeps the PNG signature's line-end bytes untouched on every platform. The stream is a
  // temporary, so the file is flushed and closed when the statement ends, before a test can load
  // it.
  void Write(const std::string& relative, const std::string& bytes) {
    const auto path = root_ / "assets" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  // Returns null both for a path without an object and for an object without a T, so a caller that
  // isn't sure of the scene must check before dereferencing.
  template <class T>
  T* At(const std::string& path) {
    GameObject* o = engine.scenes().FindByPath(path);
    return o ? o->GetComponent<T>() : nullptr;
  }

  // Keep this order: each of the three members is built from the one above it.
  testing::TempDir temp_{"sb_ui_scene"};
  std::filesystem::path root_;
  JsonSceneSource source_;
};

// One scene holds all the widgets because references and bindings cross between objects: the
// canvas, the button and the slider name /Handlers, a root object outside the canvas. Three
// numbers are out of range on purpose, alpha 2.5, fillAmount 1.5 and slider value 12, and must
// arrive as 1, 1 and 10.
TEST_F(UiSceneTest, WidgetsRoundTripThroughASceneFile) {
  // The Play image names this file as "ui/bar", without the textures folder and the extension. The
  // size 64 x 16 is checked after the load.
  Write("textures/ui/bar.png", Png(64, 16));
  Write("scenes/Menu.json", R"({"objects": [
    {"name": "Handlers", "components": [{"type": "Recorder"}]},
    {"name": "Canvas", "rect": {},
     "components": [{"type": "Canvas", "renderMode": "ScreenSpaceCamera", "sortingOrder": 3,
                     "planeDistance": 10, "worldCamera": {"ref": "/Handlers"},
                     "referenceResolution": [1280, 720], "matchWidthOrHeight": 1},
                    {"type": "CanvasGroup", "alpha": 2.5, "interactable": false,
                     "blocksRaycasts": false, "ignoreParentGroups": true}],
     "children": [
       {"name": "Title", "rect": {"anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
                                  "anchoredPosition": [0, -10], "sizeDelta": [0, 80]},
        "components": [{"type": "Text", "text": "Shop", "fontSize": 40,
                        "alignment": "MiddleCenter", "color": [1, 1, 0, 1],
                        "raycastTarget": false}]},
       {"name": "Play", "rect": {"anchoredPosition": [0, -100], "sizeDelta": [200, 60]},
        "components": [{"type": "Image", "sprite": "ui/bar", "imageType": "Filled"},
                       {"type": "Button", "interactable": false,
                        "targetGraphic": {"ref": "/Canvas/Play"},
                        "colors": {"pressedColor": [0, 0, 0, 1], "colorMultiplier": 2},
                        "onClick": [{"target": "/Handlers", "component": "Recorder",
                                     "method": "Add", "arg": 4}]}]},
       {"name": "Health", "rect": {},
        "components": [{"type": "Image", "imageType": "Filled", "fillMethod": "Horizontal",
                        "fillAmount": 1.5, "fillOrigin": 1, "fillClockwise": false,
                        "preserveAspect": true, "color": [1, 0, 0, 0.5]}]},
       {"name": "Volume", "rect": {},
        "components": [{"type": "Slider", "minValue": 0, "maxValue": 10, "wholeNumbers": true,
                        "value": 12, "direction": "BottomToTop",
                        "fillRect": {"ref": "/Canvas/Volume/Fill"},
                        "handleRect": {"ref": "/Canvas/Volume/Fill"},
                        "onValueChanged": [
                          {"target": "/Handlers", "component": "Recorder", "method": "Set"},
                          {"target": "/Handlers", "component": "Recorder", "method": "Add",
                           "arg": 1}]}],
        "children": [{"name": "Fill", "rect": {}}]},
       {"name": "Levels", "rect": {},
        "components": [{"type": "ScrollRect", "content": {"ref": "/Canvas/Levels/View/Cards"},
                        "viewport": {"ref": "/Canvas/Levels/View"},
                        "horizontal": true, "vertical": false}],
        "children": [{"name": "View", "rect": {}, "components": [{"type": "RectMask2D"}],
                      "children": [{"name": "Cards", "rect": {"sizeDelta": [300, 100]}}]}]}
     ]}
  ]})");
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Menu", &error)) << error;

  auto* canvas = At<Canvas>("/Canvas");
  ASSERT_NE(canvas, nullptr);
  EXPECT_EQ(canvas->renderMode, RenderMode::ScreenSpaceCamera);
  EXPECT_EQ(canvas->sortingOrder, 3);
  EXPECT_EQ(canvas->planeDistance, 10.0f);
  // The reference resolves to the object itself, which here has no camera; only the resolving is
  // tested.
  EXPECT_EQ(canvas->worldCamera.Get(), engine.scenes().FindByPath("/Handlers"));
  EXPECT_EQ(canvas->matchWidthOrHeight, 1.0f);

  auto* group = At<CanvasGroup>("/Canvas");
  EXPECT_EQ(group->alpha(), 1.0f);
  EXPECT_FALSE(group->interactable);
  EXPECT_FALSE(group->blocksRaycasts);
  EXPECT_TRUE(group->ignoreParentGroups);

  auto* title = At<Text>("/Canvas/Title");
  EXPECT_EQ(title->text, "Shop");
  EXPECT_EQ(title->fontSize, 40);
  EXPECT_EQ(title->alignment, TextAnchor::MiddleCenter);
  EXPECT_FALSE(title->raycastTarget);
  // The screen equals the reference resolution, so canvas units are pixels. The anchors span the
  // full width, 0 to 1280, with no extra size. Vertically both anchors sit at the top, 720; the
  // offset -10 puts the top pivot at 710, and the height 80 leaves the lower edge at 630.
  const Rect titleRect = At<RectTransform>("/Canvas/Title")->canvasRect();
  EXPECT_EQ(titleRect, (Rect{{0, 630}, {1280, 80}}));

  auto* playImage = At<Image>("/Canvas/Play");
  ASSERT_NE(playImage->sprite.Get(), nullptr);
  EXPECT_EQ(playImage->sprite.Get()->width(), 64);
  EXPECT_EQ(playImage->sprite.Get()->height(), 16);
  auto* play = At<Button>("/Canvas/Play");
  EXPECT_FALSE(play->interactable);
  // The file refers to an object, yet the field holds a component: the reference resolves to the
  // Image on that object.
  EXPECT_EQ(play->targetGraphic.Get(), playImage);
  EXPECT_EQ(play->colors.pressedColor, Vec4(0, 0, 0, 1));
  // The scene gives only pressedColor and colorMultiplier, so a colour it leaves out must keep its
  // default.
  EXPECT_EQ(play->colors.normalColor, Vec4(1));
  // The button and the CanvasGroup above it were both loaded with interactable false, so both are
  // switched on before a press is expected to work.
  EXPECT_FALSE(play->Press());
  play->interactable = true;
  group->interactable = true;
  EXPECT_TRUE(play->Press());
  auto* recorder = At<Recorder>("/Handlers");
  // A single entry also proves that the refused press called nothing. The 4 is the fixed argument
  // of the binding.
  EXPECT_EQ(recorder->calls, std::vector<std::string>{"Add 4"});

  auto* health = At<Image>("/Canvas/Health");
  EXPECT_EQ(health->fillAmount(), 1.0f);
  EXPECT_EQ(health->fillMethod, FillMethod::Horizontal);
  EXPECT_EQ(health->fillOrigin, 1);
  EXPECT_FALSE(health->fillClockwise);
  EXPECT_TRUE(health->preserveAspect);
  EXPECT_EQ(health->color, Vec4(1, 0, 0, 0.5f));

  auto* volume = At<Slider>("/Canvas/Volume");
  EXPECT_EQ(volume->value(), 10.0f);
  EXPECT_EQ(volume->direction, SliderDirection::BottomToTop);
  EXPECT_EQ(volume->fillRect.Get(), At<RectTransform>("/Canvas/Volume/Fill"));
  // Value 10 in the range 0 to 10 fills the slider completely, and with BottomToTop the fill grows
  // along y, so its upper anchor reaches 1.
  EXPECT_EQ(At<RectTransform>("/Canvas/Volume/Fill")->anchorMax.y, 1.0f);  // placed on load
  // Drops the "Add 4" left by the button. The values list isn't cleared, so the check of it below
  // also shows that loading the slider didn't call Set.
  recorder->calls.clear();
  // With wholeNumbers, 3.4 becomes 3. The bindings run in file order: Set has no argument in the
  // file and receives the new value 3, while Add gets its fixed 1.
  volume->SetValue(3.4f);
  EXPECT_EQ(recorder->calls, (std::vector<std::string>{"Set", "Add 1"}));
  EXPECT_EQ(recorder->values, std::vector<float>{3.0f});

  auto* levels = At<ScrollRect>("/Canvas/Levels");
  EXPECT_EQ(levels->content.Get(), At<RectTransform>("/Canvas/Levels/View/Cards"));
  EXPECT_EQ(levels->viewport.Get(), At<RectTransform>("/Canvas/Levels/View"));
  EXPECT_FALSE(levels->vertical);
  EXPECT_NE(At<RectMask2D>("/Canvas/Levels/View"), nullptr);
}

// Four faults spread over three objects must all be reported, each with the path of its object or
// the name of its field. The JSON itself is well formed, so reading succeeds and the faults come
// up only while the scene is built.
TEST_F(UiSceneTest, BadWidgetDataIsALocatedError) {
  // The file exists under the expected name but has the wrong content, so the error must come from
  // the header check and not from a missing file.
  Write("textures/broken.png", "GIF89a not a png");
  Write("scenes/Bad.json", R"({"objects": [
    {"name": "Handlers", "components": [{"type": "Recorder"}]},
    {"name": "Canvas", "components": [{"type": "Canvas", "renderMode": "Sideways"}],
     "children": [
       {"name": "Icon", "rect": {}, "components": [{"type": "Image", "sprite": "broken"}]},
       {"name": "Volume", "rect": {"size": [1, 2]},
        "components": [{"type": "Slider", "onValueChanged": [
          {"target": "/Handlers", "component": "Recorder", "method": "Add"}]}]}]}
  ]})");
  std::string error;
  EXPECT_FALSE(engine.scenes().LoadSceneNow("Bad", &error));
  // LoadSceneNow only has to fail here. Reading and building again through the source gives the
  // whole list of problems, into a scene the test owns.
  std::string dataError;
  auto data = source_.Read("Bad", dataError);
  ASSERT_NE(data, nullptr) << dataError;
  Scene scene("Bad", -1);
  const std::vector<std::string> problems = source_.BuildAll(*data, scene);
  // Looks for a part of a message, so the text around it and the order of the problems don't
  // matter.
  auto has = [&](const std::string& part) {
    for (const std::string& p : problems)
      if (p.find(part) != std::string::npos) return true;
    return false;
  };
  std::string all;
  for (const std::string& p : problems) all += p + "\n";
  // Prints every collected problem beside a failed expectation, as the has() checks alone would
  // only say false.
  SCOPED_TRACE(all);
  EXPECT_TRUE(
      has("/Canvas: Canvas.renderMode: expected one of ScreenSpaceOverlay, "
          "ScreenSpaceCamera, WorldSpace"));
  EXPECT_TRUE(
      has("/Canvas/Icon: Image.sprite: Sprite broken: assets/textures/broken.png: not a PNG file"));
  EXPECT_TRUE(has("/Canvas/Volume: rect.size: unknown field"));
  // Without an "arg" the slider passes its float, but Add takes an int. The Menu scene may bind
  // the same method because it supplies "arg": 1.
  EXPECT_TRUE(has("Slider.onValueChanged: handler Recorder.Add takes another argument"));
}

}  // namespace
}  // namespace sb
