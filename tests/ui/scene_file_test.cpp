// The motion components as designers write them in scene files: every field by its name, the
// tween engine's settings by their names, and the motion starting when the scene loads.

#include <stb_image_write.h>

#include <fstream>

#include <gtest/gtest.h>

#include "platform/data/field_codecs.h"
#include "platform/data/scene_loader.h"
#include "platform/ui/canvas_group.h"
#include "testing/temp_dir.h"
#include "ui/blinking_tweener.h"
#include "ui/fade_tweener.h"
#include "ui/rect_tweener.h"
#include "ui/sprite_animation_manager.h"
#include "ui/transform_tweener.h"
#include "ui/type_writer.h"
#include "ui_motion_fixture.h"

namespace sb::testing {
namespace {

// Loads scenes from JSON text written to a temporary directory through the engine's real scene
// source. A test writes a scene, loads it by the same name, then compares each component's dumped
// fields with the values in the text.
class SceneFileTest : public UiMotionTest {
 protected:
  // The source gets the assets path before that directory exists. The body creates the folders and
  // installs the source, so both are ready before a test can load anything.
  SceneFileTest() : assets(dir.path() / "assets"), source(engine, assets) {
    std::filesystem::create_directories(assets / "scenes");
    std::filesystem::create_directories(assets / "textures");
    engine.scenes().SetSource(&source);
    const unsigned char pixel[4] = {255, 255, 255, 255};
    // The names without their extension are what a scene lists under sprites, so these files must
    // exist for walk0 and walk1 to load.
    for (const char* name : {"walk0", "walk1"})
      stbi_write_png((assets / "textures" / (std::string(name) + ".png")).c_str(), 1, 1, 4, pixel,
                     4);
  }
  void WriteScene(const std::string& name, const std::string& text) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is flushed
    // and closed before a load reads it.
    std::ofstream(assets / "scenes" / (name + ".json"), std::ios::binary) << text;
  }
  template <class T>
  T& Get(const std::string& path) {
    GameObject* o = engine.scenes().FindByPath(path);
    EXPECT_NE(o, nullptr) << path;
    T* c = o ? o->GetComponent<T>() : nullptr;
    // A reference cannot stand for a missing component, and the expectation above does not stop
    // the test. Throwing ends it here with the path in the message.
    if (!c) throw std::runtime_error("no component at " + path);
    return *c;
  }
  // Gives a component's state as one line to compare. A type's own dumpState takes precedence;
  // otherwise the registered fields are joined in order, as in "startFadeValue=0.25
  // endFadeValue=0.5". Renaming, reordering or adding a field therefore changes the expected
  // strings.
  static std::string Dump(const Component& c) {
    const TypeInfo* info = ComponentRegistry::Get().Of(c);
    if (!info) return "unregistered";
    if (info->dumpState) return info->dumpState(c);
    std::string out;
    for (const FieldInfo& f : info->fields)
      out += (out.empty() ? "" : " ") + f.name + "=" + f.dump(c);
    return out;
  }

  // Members are built in this order and destroyed in reverse: assets is derived from dir, and
  // source from assets, so dir has to stay first.
  TempDir dir;
  std::filesystem::path assets;
  JsonSceneSource source;
};

TEST_F(SceneFileTest, EveryFieldReadsByItsNameAndTheMotionStartsOnLoad) {
  WriteScene("Menu", R"({"objects": [
    {"name": "Canvas", "rect": {"sizeDelta": [1280, 720]}, "children": [
      {"name": "Title", "rect": {},
       "components": [
         {"type": "Image"},
         {"type": "BlinkingTweener", "delay": 0.5, "onDuration": 0.25, "offDuration": 0.75,
          "isLoop": true, "loopCount": 4, "loopID": 2},
         {"type": "FadeTweener", "startFadeValue": 0.25, "endFadeValue": 0.5, "delay": 1,
          "duration": 2},
         {"type": "SpriteAnimationManager", "sprites": ["walk0", "walk1"]}]},
      {"name": "Play", "rect": {},
       "components": [
         {"type": "RectTweener", "tweenType": "Position", "isLoop": false, "isSound": true,
          "delay": 0.25, "duration": 2, "startVector": [-300, 0, 0], "endVector": [0, 0, 0],
          "loopType": "Yoyo", "rotateMode": "FastBeyond360", "ease": "InOutSine"}]}]},
    {"name": "Logo",
     "components": [
       {"type": "TransformTweener", "tweenType": "Rotation", "isLoop": true, "isSound": true,
        "delay": 0, "duration": 3, "startVector": [0, 0, 0], "endVector": [0, 90, 0],
        "loopType": "Incremental", "ease": "OutBack"}]},
    {"name": "Writer", "components": [{"type": "TypeWriter"}]}]})");
  std::string error;
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Menu", &error)) << error;

  auto& blink = Get<BlinkingTweener>("/Canvas/Title");
  // The scene gives no maskableGraphic, and it writes loopID 2 where the dump shows 0. These two
  // values come from the component starting up, not from the file.
  EXPECT_EQ(Dump(blink),
            "maskableGraphic=/Canvas/Title delay=0.5 onDuration=0.25 offDuration=0.75 isLoop=1 "
            "loopCount=4 loopID=0");
  EXPECT_EQ(Dump(Get<FadeTweener>("/Canvas/Title")),
            "startFadeValue=0.25 endFadeValue=0.5 delay=1 duration=2");
  // The scene lists no CanvasGroup on Title, so it appears during the load. Its alpha is already
  // the start value although the fade has a delay of one second.
  EXPECT_FLOAT_EQ(Get<CanvasGroup>("/Canvas/Title").alpha(), 0.25f);
  // Neither targetImage nor index is in the scene text; both show that the animation has started
  // by the time the load returns.
  EXPECT_EQ(Dump(Get<SpriteAnimationManager>("/Canvas/Title")),
            "sprites=[\"walk0\",\"walk1\"] targetImage=/Canvas/Title index=1");
  EXPECT_EQ(Dump(Get<RectTweener>("/Canvas/Play")),
            "tweenType=Position isLoop=0 isSound=1 delay=0.25 duration=2 startVector=-300,0,0 "
            "endVector=0,0,0 loopType=Yoyo rotateMode=FastBeyond360 ease=InOutSine "
            "rect=/Canvas/Play");
  // The start position is applied at once and held through the delay of 0.25 s.
  EXPECT_FLOAT_EQ(Get<RectTransform>("/Canvas/Play").anchoredPosition.x, -300.0f);
  EXPECT_EQ(Dump(Get<TransformTweener>("/Logo")),
            "tweenType=Rotation isLoop=1 isSound=1 delay=0 duration=3 startVector=0,0,0 "
            "endVector=0,90,0 loopType=Incremental ease=OutBack");
  EXPECT_EQ(Dump(Get<TypeWriter>("/Writer")), "typing=0");
  EXPECT_EQ(TypeWriter::Instance(), &Get<TypeWriter>("/Writer"));

  // With frames of 1/60 s this is 1.25 s: 0.25 of delay, then 1 of the 2 seconds, so x goes from
  // -300 to -150. The motion is fastest here, about 4 units a frame, so a start one frame early or
  // late would miss the tolerance of 0.5.
  Frames(75);  // half of the pass after the delay: InOutSine is half way too
  EXPECT_NEAR(Get<RectTransform>("/Canvas/Play").anchoredPosition.x, -150.0f, 0.5f);
}

TEST_F(SceneFileTest, DefaultsHoldForFieldsLeftOut) {
  WriteScene("Bare", R"({"objects": [
    {"name": "Canvas", "rect": {}, "components": [
      {"type": "BlinkingTweener"}, {"type": "FadeTweener"}, {"type": "RectTweener"}]},
    {"name": "Cube", "components": [{"type": "TransformTweener"}]}]})");
  ASSERT_TRUE(engine.scenes().LoadSceneNow("Bare"));
  // Canvas has no Image here, so maskableGraphic stays none instead of pointing at its own object.
  EXPECT_EQ(Dump(Get<BlinkingTweener>("/Canvas")),
            "maskableGraphic=none delay=0 onDuration=1 offDuration=1 isLoop=0 loopCount=0 "
            "loopID=0");
  EXPECT_EQ(Dump(Get<FadeTweener>("/Canvas")),
            "startFadeValue=0 endFadeValue=1 delay=0 duration=1");
  EXPECT_EQ(Dump(Get<RectTweener>("/Canvas")),
            "tweenType=Scale isLoop=0 isSound=0 delay=0 duration=1 startVector=0,0,0 "
            "endVector=0,0,0 loopType=Restart rotateMode=Fast ease=Linear rect=/Canvas");
  // The default duration is 0 here but 1 for RectTweener, so leaving it out of a scene means a
  // jump, not a one-second move.
  EXPECT_EQ(Dump(Get<TransformTweener>("/Cube")),
            "tweenType=Scale isLoop=0 isSound=0 delay=0 duration=0 startVector=0,0,0 "
            "endVector=0,0,0 loopType=Restart ease=Linear");
}

// A misspelt setting fails the whole load instead of falling back to a default. Only the field
// path and the quoted value are checked, so the rest of the message can be reworded freely.
TEST_F(SceneFileTest, AnUnknownSettingNameIsALoadErrorNamingTheField) {
  WriteScene("Broken", R"({"objects": [
    {"name": "Button", "rect": {}, "components": [{"type": "RectTweener", "ease": "Wobbly"}]}]})");
  std::string error;
  EXPECT_FALSE(engine.scenes().LoadSceneNow("Broken", &error));
  EXPECT_NE(error.find("RectTweener.ease"), std::string::npos) << error;
  EXPECT_NE(error.find("\"Wobbly\""), std::string::npos) << error;
}

}  // namespace
}  // namespace sb::testing
