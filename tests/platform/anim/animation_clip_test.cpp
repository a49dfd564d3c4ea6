/*
 * Tests animation clips from JSON text to playback arithmetic: parsing into tracks and events,
 * sampling, wrapping the play head, finding the events a time step passes, and the exact error for
 * each malformed clip. Most tests get their clip from the fixture's Clip(), which registers it as
 * an asset and removes it afterwards. The last test instead writes real files and follows a good
 * and a broken clip through scene building, direct loading and the asset check. Event cases depend
 * on the fixture having registered Receiver, since the parser looks handlers up in the component
 * registry.
 */
#include "platform/anim/animation_clip.h"

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "anim_fixture.h"
#include "platform/anim/clip_playback.h"
#include "platform/data/check_assets.h"
#include "platform/data/scene_loader.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

class ClipTest : public AnimTest {};

TEST_F(ClipTest, SamplesLinearAndStepTracksAtAndBetweenKeys) {
  AnimationClip& clip = Clip("door", R"({
    "length": 2,
    "tracks": [
      {"path": "Leaf", "property": "localPosition",
       "keys": [{"time": 0.5, "value": [0, 0, 0]}, {"time": 1.5, "value": [2, 4, -2]}]},
      {"path": "Leaf/Handle", "property": "localEulerAngles", "interpolation": "Step",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]},
      {"property": "localEulerAngles",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 2, "value": [0, 720, 0]}]}]})");
  ASSERT_EQ(clip.tracks().size(), 3u);
  // Keys at 0.5 and 1.5 make time 1.0 the halfway point: (1.0 - 0.5) / (1.5 - 0.5) = 0.5, so half
  // of (2, 4, -2).
  const ClipTrack& move = clip.tracks()[0];
  EXPECT_EQ(move.Sample(0.0f), Vec3(0, 0, 0));  // before the first key: its value
  EXPECT_EQ(move.Sample(0.5f), Vec3(0, 0, 0));
  EXPECT_EQ(move.Sample(1.0f), Vec3(1, 2, -1));
  EXPECT_EQ(move.Sample(1.5f), Vec3(2, 4, -2));
  EXPECT_EQ(move.Sample(2.0f), Vec3(2, 4, -2));  // after the last: its value
  // A Step track holds the earlier key's value right up to the next key and switches at exactly
  // that key's time, with no blend at 0.99.
  const ClipTrack& handle = clip.tracks()[1];
  EXPECT_EQ(handle.Sample(0.99f), Vec3(0, 0, 0));
  EXPECT_EQ(handle.Sample(1.0f), Vec3(0, 90, 0));
  // Angles interpolate as written: a quarter of the way is 180 degrees, not a shortcut.
  EXPECT_EQ(clip.tracks()[2].Sample(0.5f), Vec3(0, 180, 0));
  EXPECT_EQ(clip.tracks()[2].path, "");
}

// The events are written out of order on purpose: 0.75, 0.25, 0.25, 0.5 must come back as Count,
// Scale, Say, Ping. The sort has to be stable, or the two at 0.25 could swap.
TEST_F(ClipTest, ReadsLengthWrapModeAndEventsInTimeOrder) {
  AnimationClip& clip = Clip("pedestrians/death", R"({
    "wrapMode": "PingPong",
    "events": [{"time": 0.75, "method": "Ping"},
               {"time": 0.25, "method": "Count", "arg": 1},
               {"time": 0.25, "method": "Scale", "arg": 0.1, "component": "Receiver"},
               {"time": 0.5, "method": "Say", "arg": "hi"}]})");
  EXPECT_FLOAT_EQ(clip.length(), 0.75f);  // the last event, when no length is given
  EXPECT_EQ(clip.wrapMode(), WrapMode::PingPong);
  // The state name is the last part of the asset name, without its folder.
  EXPECT_EQ(clip.stateName(), "death");
  ASSERT_EQ(clip.events().size(), 4u);
  EXPECT_EQ(clip.events()[0].method, "Count");  // same time: file order
  // std::get throws if the variant holds another type, so these lines also check how JSON values
  // are typed: 1 becomes an int, 0.1 a float, quoted text a string, and a missing arg
  // std::monostate.
  EXPECT_EQ(std::get<int>(clip.events()[0].arg), 1);
  EXPECT_EQ(clip.events()[1].method, "Scale");
  EXPECT_FLOAT_EQ(std::get<float>(clip.events()[1].arg), 0.1f);
  EXPECT_EQ(clip.events()[1].component, "Receiver");
  EXPECT_EQ(std::get<std::string>(clip.events()[2].arg), "hi");
  EXPECT_TRUE(std::holds_alternative<std::monostate>(clip.events()[3].arg));
}

TEST_F(ClipTest, WrapsPlayHeadTimeByMode) {
  struct Case {
    WrapMode mode;
    double t;
    float expected;
  };
  // With a length of 2, Loop takes the remainder: 2.5 gives 0.5, and 4.0 lands on the start rather
  // than the end. PingPong repeats every 4 seconds and runs backwards in the second half, so 2.5
  // becomes 4 - 2.5 = 1.5 and 4.5 becomes 0.5. Once and ClampForever both hold at 2.
  const Case cases[] = {
      {WrapMode::Once, 0.5, 0.5f},         {WrapMode::Once, 3.0, 2.0f},
      {WrapMode::ClampForever, 9.0, 2.0f}, {WrapMode::Loop, 2.5, 0.5f},
      {WrapMode::Loop, 4.0, 0.0f},         {WrapMode::PingPong, 1.5, 1.5f},
      {WrapMode::PingPong, 2.5, 1.5f},     {WrapMode::PingPong, 4.5, 0.5f},
  };
  AnimationClip clip("c", 2.0f);
  for (const Case& c : cases) {
    clip.SetWrapMode(c.mode);
    EXPECT_FLOAT_EQ(WrapClipTime(clip, c.t), c.expected)
        << "mode " << static_cast<int>(c.mode) << " t " << c.t;
  }
}

// Which events a step passes: ends count once, slack absorbs float sums, big steps pass all.
TEST_F(ClipTest, FindsEachEventPassedInOrder) {
  AnimationClip& clip = Clip("marks", R"({"length": 1, "events": [
      {"time": 0, "method": "Say", "arg": "start"},
      {"time": 0.5, "method": "Say", "arg": "mid"},
      {"time": 1, "method": "Say", "arg": "end"}]})");
  // Collects the text of the events between two play-head times. The times are not wrapped, so to
  // may lie several cycles past from. The mode is an argument of its own, which lets one clip
  // serve all the modes here. Returning true from the callback asks for the next event.
  const auto passed = [&](WrapMode mode, double from, double to, bool fresh) {
    std::vector<std::string> out;
    ForEachPassedEvent(clip, mode, from, to, fresh, [&](const ClipEvent& e) {
      out.push_back(std::get<std::string>(e.arg));
      return true;
    });
    return out;
  };
  // fresh decides whether an event exactly at from counts. Playback that has just begun must
  // report the event at 0, while a step continuing from 0 must not report it again.
  EXPECT_THAT(passed(WrapMode::Once, 0, 0.1, true), ElementsAre("start"));
  EXPECT_THAT(passed(WrapMode::Once, 0, 0.1, false), ElementsAre());
  // A step ending at 0.4999999 already passes the event at 0.5, and the next step, starting there,
  // must not pass it again. Both sides of the step need the same slack, or an event near a frame
  // boundary would be lost or doubled.
  EXPECT_THAT(passed(WrapMode::Once, 0.1, 0.4999999, false), ElementsAre("mid"));
  EXPECT_THAT(passed(WrapMode::Once, 0.4999999, 0.6, false), ElementsAre());
  EXPECT_THAT(passed(WrapMode::Once, 0.6, 5, false), ElementsAre("end"));
  // Loop passes the end and the start at the same moment, end first: end and start at 1, mid at
  // 1.5, end and start at 2, mid at 2.5.
  EXPECT_THAT(passed(WrapMode::Loop, 0.6, 2.7, false),
              ElementsAre("end", "start", "mid", "end", "start", "mid"));
  // Out and back: the turning points once each, the middle both ways.
  EXPECT_THAT(passed(WrapMode::PingPong, 0, 4, true),
              ElementsAre("start", "mid", "end", "mid", "start", "mid", "end", "mid", "start"));
  // This step is on the way back: times 1.2 to 1.6 are clip positions 0.8 down to 0.4, so mid is
  // passed at time 1.5.
  EXPECT_THAT(passed(WrapMode::PingPong, 1.2, 1.6, false), ElementsAre("mid"));

  // A callback that returns false ends the walk at once, and the function returns false too. Ten
  // loops hold many more events, but the second call stops it.
  int seen = 0;
  EXPECT_FALSE(ForEachPassedEvent(clip, WrapMode::Loop, 0, 10, true,
                                  [&](const ClipEvent&) { return ++seen < 2; }));
  EXPECT_EQ(seen, 2);
}

// Both pointers refer to string literals, which live for the whole program, so the parameters can
// be copied freely.
struct BadClip {
  const char* text;
  const char* error;
};

// Builds on AnimTest for its registration of Receiver: without it, the cases that name Receiver or
// its handlers would fail with other errors than the ones expected.
class MalformedClipTest : public AnimTest, public ::testing::WithParamInterface<BadClip> {};

TEST_P(MalformedClipTest, IsALocatedError) {
  std::string error;
  // Calls the parser directly because Clip() treats a parse error as a test failure.
  EXPECT_EQ(ParseAnimationClip("bad", GetParam().text, error), nullptr);
  EXPECT_EQ(error, GetParam().error);
}

// Each message starts with the path of the offending value inside the JSON, with array positions
// counted from 0; "/" is the clip itself. The first text is 13 characters long, so its error sits
// at column 14, just past the end. Unlike events, keys are not sorted: equal or falling times are
// refused. A handler is matched by name and argument type, among all component types or, when the
// event names one, in that type alone, which gives a different message.
INSTANTIATE_TEST_SUITE_P(
    Cases, MalformedClipTest,
    ::testing::Values(
        BadClip{R"({"length": 1,)",
                "/: invalid JSON at line 1, column 14: syntax error while "
                "parsing object key - unexpected end of input; expected "
                "string literal"},
        BadClip{"[1]", "/: expected an object, found an array"},
        BadClip{R"({"lenght": 1})",
                "/lenght: unknown field (length, wrapMode, tracks and events "
                "are known)"},
        BadClip{R"({"length": 0})", "/length: must be above 0"},
        BadClip{R"({"length": "2"})", "/length: expected a number, found text"},
        BadClip{R"({})", "/: no length: give \"length\" or keys or events after time 0"},
        BadClip{R"({"length": 1, "wrapMode": "loop"})",
                "/wrapMode: expected one of Once, Loop, PingPong, ClampForever, found \"loop\""},
        BadClip{R"({"length": 1, "tracks": {}})", "/tracks: expected an array, found an object"},
        BadClip{R"({"length": 1, "tracks": [{"path": "/A", "property": "localScale",
                   "keys": [{"time": 0, "value": [1, 1, 1]}]}]})",
                "/tracks/0/path: \"/A\" is not a child path (names separated by /, no leading /)"},
        BadClip{R"({"length": 1, "tracks": [{"property": "position",
                   "keys": [{"time": 0, "value": [1, 1, 1]}]}]})",
                "/tracks/0/property: expected localPosition, localEulerAngles or localScale, "
                "found \"position\""},
        BadClip{R"({"length": 1, "tracks": [{"property": "localScale", "keys": []}]})",
                "/tracks/0/keys: expected an array of at least one key, found an empty array"},
        BadClip{R"({"length": 1, "tracks": [{"property": "localScale",
                   "keys": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 0.5, "value": [2, 2, 2]}]}]})",
                "/tracks/0/keys/1/time: keys must be in increasing time order (0.5 follows 0.5)"},
        BadClip{R"({"length": 1, "tracks": [{"property": "localScale",
                   "keys": [{"time": 0, "value": [1, "x", 1]}]}]})",
                "/tracks/0/keys/0/value/1: expected a number, found text"},
        BadClip{R"({"length": 1, "tracks": [{"property": "localScale",
                   "keys": [{"time": 0, "value": [1, 1]}]}]})",
                "/tracks/0/keys/0/value: expected an array of 3 numbers, found an array"},
        BadClip{R"({"length": 1, "tracks": [{"property": "localScale", "interpolation": "Smooth",
                   "keys": [{"time": 0, "value": [1, 1, 1]}]}]})",
                "/tracks/0/interpolation: expected Linear or Step, found \"Smooth\""},
        BadClip{R"({"length": 1, "tracks": [
                   {"path": "A", "property": "localScale", "keys": [{"time": 0, "value": [1, 1, 1]}]},
                   {"path": "A", "property": "localScale", "keys": [{"time": 1, "value": [1, 1, 1]}]}]})",
                "/tracks/1: a second localScale track for \"A\""},
        BadClip{R"({"length": 1, "tracks": [{"property": "localScale",
                   "keys": [{"time": 2, "value": [1, 1, 1]}]}]})",
                "/tracks/0/keys/0/time: 2 is past the clip's length 1"},
        BadClip{R"({"length": 1, "events": [{"time": -1, "method": "Ping"}]})",
                "/events/0/time: must not be negative"},
        BadClip{R"({"length": 1, "events": [{"method": "Ping"}]})",
                "/events/0: an event needs a time and a method"},
        BadClip{R"({"length": 1, "events": [{"time": 0, "method": "Ping", "arg": [1]}]})",
                "/events/0/arg: expected a number, true/false or text, found an array"},
        BadClip{R"({"length": 1, "events": [{"time": 0, "method": "Pnig"}]})",
                "/events/0/method: no component type has a handler \"Pnig\" for this argument"},
        BadClip{R"({"length": 1, "events": [{"time": 0, "method": "Count", "arg": "x"}]})",
                "/events/0/method: no component type has a handler \"Count\" for this argument"},
        BadClip{R"({"length": 1, "events": [{"time": 0, "method": "Ping", "component": "Nope"}]})",
                "/events/0/component: unknown component type \"Nope\""},
        BadClip{
            R"({"length": 1, "events": [{"time": 0, "method": "Count", "component": "Receiver"}]})",
            "/events/0/method: Receiver.Count takes another argument"},
        BadClip{R"({"length": 1, "events": [{"time": 3, "method": "Ping"}]})",
                "/events/0/time: 3 is past the clip's length 1"}));

// Clip files go through the asset loader: a good one loads once, a bad one names its file.
class ClipFileTest : public AnimTest {
 protected:
  ClipFileTest() { std::filesystem::create_directories(root_ / "assets" / "clips"); }
  // Creates the parent folders first, so a test can write to nested paths such as
  // clips/bullet/fly.json.
  void Write(const std::string& relative, const std::string& text) {
    const auto path = root_ / "assets" / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << text;
  }
  std::filesystem::path assets() const { return root_ / "assets"; }

 private:
  TempDir temp_{"sb-anim"};
  // Initialized from temp_, so it must stay declared after it.
  std::filesystem::path root_ = temp_.path();
};

TEST_F(ClipFileTest, LoadsClipsThroughTheAssetLoaderAndReportsBadOnesWithTheirFile) {
  Write("clips/bullet/fly.json", R"({"length": 2, "wrapMode": "Loop"})");
  Write("clips/broken.json", R"({"length": 1, "tracks": [{"property": "localScale",
      "keys": [{"time": 0.5, "value": [1, 1, 1]}, {"time": 0.2, "value": [1, 1, 1]}]}]})");
  Write("scenes/Level.json", R"({"objects": [
      {"name": "Bullet", "components": [{"type": "Animation", "clip": "bullet/fly"}]},
      {"name": "Walker", "components": [{"type": "Animation", "clips": ["broken"]}]}]})");
  JsonSceneSource source(engine, assets());
  std::string error;
  auto data = source.Read("Level", error);
  ASSERT_TRUE(data) << error;
  Scene scene("Level", -1);
  // Exactly one error is expected, which also proves that bullet/fly loaded without trouble. The
  // message goes from the outside in: scene file, object, component field, clip name, clip file,
  // then the place inside the clip.
  EXPECT_THAT(source.BuildAll(*data, scene),
              ElementsAre("assets/scenes/Level.json: /Walker: Animation.clips: AnimationClip "
                          "broken: assets/clips/broken.json: /tracks/0/keys/1/time: keys must be "
                          "in increasing time order (0.2 follows 0.5)"));
  std::vector<std::string> errors;
  auto* fly =
      dynamic_cast<AnimationClip*>(source.LoadAsset(typeid(AnimationClip), "bullet/fly", errors));
  ASSERT_NE(fly, nullptr);
  EXPECT_EQ(fly->stateName(), "fly");
  EXPECT_EQ(fly->wrapMode(), WrapMode::Loop);
  // This clip came through the loader rather than Clip(), so the fixture doesn't know it and won't
  // remove it from the shared registry.
  Assets::Remove(*fly);

  const std::vector<std::string> problems = CheckAssets(assets());
  ASSERT_FALSE(problems.empty());
  // Contains leaves room for other problems in the list. Here the message starts with the clip's
  // own file, without the scene and object that BuildAll put in front.
  EXPECT_THAT(problems, ::testing::Contains(::testing::AllOf(
                            ::testing::StartsWith("assets/clips/broken.json: "),
                            ::testing::HasSubstr("/tracks/0/keys/1/time: keys must be in "
                                                 "increasing time order"))));
}

}  // namespace
}  // namespace sb::testing
