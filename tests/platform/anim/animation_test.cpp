/*
 * Runs an Animation component frame by frame and checks which events reach a Receiver, where the
 * animated transforms end up and which state is playing. The fixture provides an object with a
 * child and a Receiver. Each test attaches an Animation with clips made from JSON, starts it by
 * Play or automatic play, advances frames and looks at the result. Time is mostly given in frames
 * of 1/60 second.
 */
#include "platform/anim/animation.h"

#include <gmock/gmock.h>

#include "anim_fixture.h"

namespace sb::testing {
namespace {

using ::testing::ElementsAre;

// A bullet-like object: an Animation with clips and a Receiver for their events, and a child
// "Cam" that the clip moves.
class AnimationTest : public AnimTest {
 protected:
  // cam is created under object, so object must stay declared before it: members are initialized
  // in declaration order, whatever this list says.
  AnimationTest()
      : object(Create("Bullet")),
        cam(Create("Cam", &object)),
        receiver(object.AddComponent<Receiver>()) {}

  // Set up before it is attached, as a scene file would, since attaching enables it.
  Animation& AddAnimation(std::vector<AnimationClip*> clips, bool playAutomatically = false) {
    auto a = std::make_unique<Animation>();
    a->playAutomatically = playAutomatically;
    for (AnimationClip* c : clips) a->clips.push_back(Ref<AnimationClip>(c));
    // The first clip is also the default, which Play() without a name and automatic play start.
    if (!clips.empty()) a->clip = Ref<AnimationClip>(clips.front());
    return static_cast<Animation&>(object.AddComponent(std::move(a)));
  }

  // A one-second clip with "a", "b" and "c" at 0, 0.25 and 0.5. Nothing happens in its second
  // half, so when it loops the next event is "a" on the whole second.
  AnimationClip& Marks(const std::string& name, const std::string& wrap = "Once") {
    return Clip(name, R"({"length": 1, "wrapMode": ")" + wrap + R"(", "events": [
        {"time": 0, "method": "Say", "arg": "a"},
        {"time": 0.25, "method": "Say", "arg": "b"},
        {"time": 0.5, "method": "Say", "arg": "c"}]})");
  }

  GameObject& object;
  GameObject& cam;
  Receiver& receiver;
};

// Each event once, at its time divided by the speed (in game time), and in order.
TEST_F(AnimationTest, EventsFireOnceAtTheirTimesScaledBySpeed) {
  // At speed 2, "b" is due after 0.125 s and "c" after 0.25 s; at speed 0.5, after 0.5 s and 1 s.
  for (const float speed : {1.0f, 2.0f, 0.5f}) {
    SCOPED_TRACE(speed);
    // Clips of earlier passes stay in Assets until the fixture is destroyed, so the speed goes
    // into the name to keep them apart.
    Animation& a = AddAnimation({&Marks("marks" + std::to_string(speed))});
    const std::string name(a.clip.Get()->stateName());
    a.SetSpeed(name, speed);
    receiver.calls.clear();
    const double start = engine.time().timeAsDouble();
    a.Play();
    // Twice the time the clip needs at this speed, so it has ended by the checks below.
    RunGameTime(2.0 / speed);
    ASSERT_THAT(receiver.Names(), ElementsAre("Say a", "Say b", "Say c"));
    const double expected[] = {0.0, 0.25, 0.5};
    for (int i = 0; i < 3; ++i)  // the first frame that reaches the event's time
      EXPECT_NEAR(receiver.calls[i].time - start, expected[i] / speed, kFrame + 1e-6)
          << receiver.calls[i].what;
    // The check above allows a frame either way; this one rules out an event that comes early.
    for (int i = 1; i < 3; ++i)
      EXPECT_GE(receiver.calls[i].time - start + 1e-6, expected[i] / speed);
    EXPECT_FALSE(a.isPlaying());
    engine.Destroy(a);
    Frames(1);
  }
}

TEST_F(AnimationTest, ABigStepFiresEveryPassedEventInOrder) {
  Animation& a = AddAnimation({&Marks("loop", "Loop")});
  a.Play();
  // A frame's game time is capped, so without a higher limit the 2.6 s step could be cut short.
  engine.time().SetMaximumDeltaTime(10.0f);
  Frames(1, 2.6);  // two whole cycles and a bit
  // Cycles start at 0, 1 and 2, and the third "c" is at 2.5, just inside the step.
  EXPECT_THAT(receiver.Names(), ElementsAre("Say a", "Say b", "Say c", "Say a", "Say b", "Say c",
                                            "Say a", "Say b", "Say c"));
  receiver.calls.clear();
  Frames(1, 0.2);  // 2.6 to 2.8: nothing new until 3.0
  EXPECT_THAT(receiver.Names(), ElementsAre());
  // This step ends at about 3.0, the start of the next cycle. The float sum may fall slightly
  // short of it, which the slack in the event search makes up for.
  Frames(1, 0.2);
  EXPECT_THAT(receiver.Names(), ElementsAre("Say a"));
}

TEST_F(AnimationTest, EventsPassIntFloatTextAndNoArgument) {
  Animation& a = AddAnimation({&Clip("args", R"({"length": 0.1, "events": [
      {"time": 0.01, "method": "Count", "arg": 1},
      {"time": 0.02, "method": "Scale", "arg": 0.1},
      {"time": 0.03, "method": "Scale", "arg": 2},
      {"time": 0.04, "method": "Say", "arg": "hi"},
      {"time": 0.05, "method": "Ping", "component": "Receiver"}]})")});
  a.Play();
  Frames(10);
  // The second Scale has a whole number in the JSON, yet its handler takes a float, so the value
  // is converted on the way.
  EXPECT_THAT(receiver.Names(), ElementsAre("Count 1", "Scale 0.1", "Scale 2", "Say hi", "Ping"));
}

TEST_F(AnimationTest, AnEventWhoseReceiverIsGoneDoesNothing) {
  Animation& a = AddAnimation({&Marks("late")});
  a.Play();
  Frames(1);
  ASSERT_THAT(receiver.Names(), ElementsAre("Say a"));
  std::vector<Receiver::Call> before = receiver.calls;
  // A Ref becomes null once its object is destroyed, so it can still be asked afterwards, unlike
  // the plain reference.
  Ref<Receiver> gone(receiver);
  engine.Destroy(receiver);
  Frames(60);
  EXPECT_FALSE(gone.Get());
  // "b" and "c" both come due in these 60 frames, but the second one adds no message.
  EXPECT_EQ(log.Count("/Bullet: animation event Say has no receiver"), 1);  // said once

  // And when the whole animated object goes, nothing more happens at all.
  auto& other = Create("Walker");
  auto& listener = other.AddComponent<Receiver>();
  auto& b = other.AddComponent<Animation>();
  b.playAutomatically = false;
  b.clips.push_back(Ref<AnimationClip>(&Marks("walk")));
  b.Play("walk");
  Frames(1);
  Ref<Receiver> heard(listener);
  engine.Destroy(other);
  Frames(60);
  EXPECT_FALSE(heard.Get());
}

TEST_F(AnimationTest, AHandlerThatStopsThePlayEndsTheStep) {
  Animation& a = AddAnimation({&Clip("stopper", R"({"length": 1, "events": [
      {"time": 0.1, "method": "Hook"}, {"time": 0.2, "method": "Ping"}]})")});
  // The 0.5 s step passes both events, but the first one's handler stops the player from inside
  // the step, so Ping at 0.2 must not be delivered.
  receiver.onHook = [&] { a.Stop(); };
  a.Play();
  engine.time().SetMaximumDeltaTime(10.0f);
  Frames(1, 0.5);
  EXPECT_THAT(receiver.Names(), ElementsAre("Hook"));
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FLOAT_EQ(a.GetState("stopper")->time(), 0.0f);  // stopped means rewound
}

TEST_F(AnimationTest, TracksMoveTheirTransformsAndOnceClipsEndOnTheirLastFrame) {
  Animation& a = AddAnimation({&Clip("fly", R"({"length": 1, "tracks": [
      {"path": "Cam", "property": "localPosition",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 0, 6]}]},
      {"property": "localEulerAngles",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 1, "value": [0, 90, 0]}]}]})")});
  a.Play("fly");
  RunGameTime(0.5);
  // Half of 6 is 3. Being one frame late moves the child by 6 / 60 = 0.1 and turns the root by 90
  // / 60 = 1.5 degrees, which the tolerances just cover.
  EXPECT_NEAR(cam.transform().localPosition().z, 3.0f, 0.11f);
  EXPECT_NEAR(object.transform().localEulerAngles().y, 45.0f, 1.6f);
  EXPECT_TRUE(a.IsPlaying("fly"));
  RunGameTime(0.6);
  EXPECT_FALSE(a.IsPlaying("fly"));
  // The clip ends in the middle of a step, so its tracks must be set to the end before the state
  // stops; otherwise the child would stay short of 6.
  EXPECT_FLOAT_EQ(cam.transform().localPosition().z, 6.0f);
  EXPECT_NEAR(object.transform().localEulerAngles().y, 90.0f, 1e-3f);
}

TEST_F(AnimationTest, PlayStopsTheOthersAndKeepsAPlayingStateWhereItIs) {
  AnimationClip& idle = Marks("idle", "Loop");
  AnimationClip& death = Clip("death", R"({"length": 1, "wrapMode": "ClampForever"})");
  Animation& a = AddAnimation({&idle, &death}, true);
  Frames(1);  // added to a live scene: enabled at once, so the default clip plays
  EXPECT_TRUE(a.IsPlaying("idle"));
  RunGameTime(0.3);
  a.Play("idle");  // again: no rewind
  EXPECT_GT(a.GetState("idle")->time(), 0.25f);
  a.Play("death");
  EXPECT_FALSE(a.IsPlaying("idle"));
  EXPECT_FLOAT_EQ(a.GetState("idle")->time(), 0.0f);
  RunGameTime(3.0);
  EXPECT_TRUE(a.IsPlaying("death"));  // held at its end
  EXPECT_FLOAT_EQ(a.GetState("death")->time(), 1.0f);
  // An unknown name is logged and leaves the playing state alone.
  a.Play("dance");
  EXPECT_TRUE(log.Contains("/Bullet: Animation has no clip \"dance\""));
  EXPECT_TRUE(a.IsPlaying("death"));
}

TEST_F(AnimationTest, DeactivatingStopsAndReactivatingPlaysTheDefaultAgain) {
  Animation& a = AddAnimation({&Marks("cycle", "Loop"), &Marks("other", "Loop")}, true);
  Frames(30);
  a.Play("other");
  // "other" is playing at this point. Coming back must start the default clip from time 0, not go
  // on with the one that was interrupted.
  object.SetActive(false);
  EXPECT_FALSE(a.isPlaying());
  receiver.calls.clear();
  object.SetActive(true);
  EXPECT_TRUE(a.IsPlaying("cycle"));
  Frames(1);
  EXPECT_THAT(receiver.Names(), ElementsAre("Say a"));  // from the start
}

// A state sped up by 1 / timeScale runs in real time while the game runs slowly.
TEST_F(AnimationTest, SlowMotionSlowsItAndSpeedCanMakeUpForIt) {
  Animation& a = AddAnimation({&Marks("slow"), &Marks("fast")});
  engine.time().SetTimeScale(0.1f);
  // 1 / 0.1 = 10, which cancels the time scale: the 30 frames below are half a real second and
  // advance this state by 0.5.
  a.SetSpeed("fast", 1.0f / engine.time().timeScale());
  a.Play("slow");
  Frames(60);  // one real second: a tenth of a second of clip
  EXPECT_NEAR(a.GetState("slow")->time(), 0.1f, 1e-4f);
  a.Play("fast");
  Frames(30);
  EXPECT_NEAR(a.GetState("fast")->time(), 0.5f, 1e-4f);
  EXPECT_EQ(ComponentRegistry::Get().Of(a)->dumpState(a),
            "isPlaying=1 playing=\"fast\" time=0.5 speed=10");
  a.Stop();
  EXPECT_EQ(ComponentRegistry::Get().Of(a)->dumpState(a), "isPlaying=0 playing=none");
}

TEST_F(AnimationTest, ACopyPlaysOnItsOwn) {
  Animation& a = AddAnimation({&Marks("copied", "Loop")});
  a.Play();
  Frames(10);
  GameObject& copy = engine.Instantiate(object);
  auto* copied = copy.GetComponent<Animation>();
  ASSERT_NE(copied, nullptr);
  EXPECT_FALSE(copied->isPlaying());
  // Drops calls that may have come over with the copy, so that only new ones are compared.
  copy.GetComponent<Receiver>()->calls.clear();
  copied->Play("copied");
  Frames(1);
  EXPECT_THAT(copy.GetComponent<Receiver>()->Names(), ElementsAre("Say a"));
}

}  // namespace
}  // namespace sb::testing
