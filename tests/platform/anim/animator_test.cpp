/*
 * Checks the Animator, which picks a state from named bools and moves child transforms by built-in
 * motions or by clips. The main fixture gives an enemy five states in priority order. Its tests
 * set bools or call Play, advance frames, then read the current state and the transforms. Play is
 * seen to switch at once, while after SetBool the tests run a frame before they look. A second
 * fixture passes scene JSON to the loader and compares the states it builds or the problems it
 * reports.
 */
#include "platform/anim/animator.h"

#include <gmock/gmock.h>

#include "anim_fixture.h"
#include "platform/core/scene.h"
#include "platform/data/scene_loader.h"

namespace sb::testing {
namespace {

using ::testing::ElementsAre;

// An enemy with its model ("Body") and gun ("Body/Gun") under the root, and an animator set up
// as a designer would: priorities Death (by Play only), Shoot, Run, Walk, then Idle.
class AnimatorTest : public AnimTest {
 protected:
  // Each object is the parent of the next, so the members must stay declared in this order.
  AnimatorTest() : enemy(Create("Enemy")), body(Create("Body", &enemy)), gun(Create("Gun", &body)) {
    // Rest positions away from zero show up a motion that replaces the rest pose instead of adding
    // to it.
    body.transform().SetLocalPosition(Vec3(0, 1, 0));
    gun.transform().SetLocalPosition(Vec3(0.3f, 0.5f, 0.2f));
  }

  // With the default transition of 0 there is no blend, so a test can compare poses one frame
  // after a state change.
  Animator& AddAnimator(float transition = 0.0f) {
    auto a = std::make_unique<Animator>();
    a->transitionDuration = transition;
    a->defaultState = "Idle";
    // List order is priority. Death comes first but has no conditions, so the bools don't lead to
    // it; Idle has none either and is reached as defaultState.
    a->states = {State("Death", {}, MotionKind::DeathFall, "Body"),
                 State("Shoot", {{"Shoot", true}}, MotionKind::Recoil, "Body/Gun"),
                 State("Run", {{"Run", true}}, MotionKind::RunBob, "Body"),
                 State("Walk", {{"Walk", true}}, MotionKind::WalkBob, "Body"),
                 State("Idle", {}, MotionKind::None, "")};
    return static_cast<Animator&>(enemy.AddComponent(std::move(a)));
  }

  static AnimatorState State(std::string name, std::vector<std::pair<std::string, bool>> when,
                             MotionKind kind, std::string target) {
    AnimatorState s;
    s.name = std::move(name);
    s.when.values = std::move(when);
    s.motion = MakeMotion(kind, std::move(target));
    // A known kick distance, which the recoil test's threshold of 0.05 is half of.
    if (kind == MotionKind::Recoil) s.motion.amplitude = 0.1f;
    return s;
  }

  GameObject& enemy;
  GameObject& body;
  GameObject& gun;
};

TEST_F(AnimatorTest, BoolsPickTheFirstStateWhoseConditionsHold) {
  Animator& anim = AddAnimator();
  EXPECT_EQ(anim.currentState(), "Idle");
  struct Step {
    bool walk, run, shoot;
    const char* state;
  };
  // The steps run one after another on the same animator, so each one also tests the change from
  // the state before. Where several conditions hold, the earlier state in the list wins: Run over
  // Walk, and Shoot over both.
  const Step steps[] = {{true, false, false, "Walk"}, {true, true, false, "Run"},
                        {false, true, false, "Run"},  {false, false, true, "Shoot"},
                        {true, true, true, "Shoot"},  {false, false, false, "Idle"}};
  for (const Step& s : steps) {
    anim.SetBool("Walk", s.walk);
    anim.SetBool("Run", s.run);
    anim.SetBool("Shoot", s.shoot);
    Frames(1);
    EXPECT_EQ(anim.currentState(), s.state) << s.walk << s.run << s.shoot;
    EXPECT_TRUE(anim.GetBool("Walk") == s.walk && anim.GetBool("Shoot") == s.shoot);
  }
  // Setting an unknown parameter twice logs one message and doesn't create it, so reading it gives
  // false.
  anim.SetBool("Jump", true);
  anim.SetBool("Jump", false);
  EXPECT_EQ(log.Count("/Enemy: Animator has no parameter \"Jump\""), 1);
  EXPECT_FALSE(anim.GetBool("Jump"));
  anim.SetBool("Run", true);
  Frames(1);
  // The state was entered in this frame, so its time is one frame, 1/60 = 0.0167. The parameters
  // are listed by name, not in the order they were set.
  EXPECT_EQ(ComponentRegistry::Get().Of(anim)->dumpState(anim),
            "state=\"Run\" time=0.0167 speed=1 Run=1 Shoot=0 Walk=0");
}

TEST_F(AnimatorTest, AWalkBobsTheBodyAndReturnsItToRest) {
  Animator& anim = AddAnimator(0.1f);
  const Vec3 rest = body.transform().localPosition();
  anim.SetBool("Walk", true);
  float highest = 0.0f;
  bool rolled = false;
  // 30 frames are half a second, of which the blend takes the first 6. The highest point is kept
  // over the whole run, since the body is not at its peak in the last frame by any rule.
  for (int i = 0; i < 30; ++i) {
    Frames(1);
    highest = std::max(highest, body.transform().localPosition().y - rest.y);
    // The angle is in radians. The |= remembers a roll seen in any frame, as the body may be near
    // upright in the last one.
    rolled |= std::abs(glm::angle(body.transform().localRotation())) > 0.01f;
  }
  EXPECT_NEAR(highest, 0.05f, 0.005f);  // a step's bob
  EXPECT_TRUE(rolled);
  EXPECT_EQ(gun.transform().localPosition(), Vec3(0.3f, 0.5f, 0.2f));  // not its target

  anim.SetBool("Walk", false);
  Frames(1);
  EXPECT_EQ(anim.currentState(), "Idle");
  // The frame above has already used part of the blend. Six more make 7/60 = 0.117 s, which is
  // past its end.
  Frames(6);  // the 0.1 s blend
  // Compared exactly: after the blend the rest pose is put back, not just approached.
  EXPECT_EQ(body.transform().localPosition(), rest);
  EXPECT_EQ(body.transform().localRotation(), Quat(1, 0, 0, 0));
}

TEST_F(AnimatorTest, ABlendLeavesNoJumpWhenTheStateChanges) {
  Animator& anim = AddAnimator(0.2f);
  anim.SetBool("Run", true);
  Frames(10);  // at the top of a step
  float before = body.transform().localPosition().y;
  anim.SetBool("Run", false);
  float largest = 0.0f;
  for (int i = 0; i < 15; ++i) {
    Frames(1);
    const float y = body.transform().localPosition().y;
    // The largest change of height from one frame to the next. before was first read in the Run
    // state, so the first pass measures the switch itself.
    largest = std::max(largest, std::abs(y - before));
    before = y;
  }
  EXPECT_LT(largest, 0.03f);  // a cut back to rest would move the body by up to 0.12 at once
  // 15 frames are 0.25 s, longer than the 0.2 s blend, so the body is back at its rest height.
  EXPECT_FLOAT_EQ(body.transform().localPosition().y, 1.0f);
}

TEST_F(AnimatorTest, RecoilKicksTheGunBackEachShot) {
  Animator& anim = AddAnimator();
  anim.SetBool("Shoot", true);
  int kicks = 0;
  bool back = false;
  for (int i = 0; i < 60; ++i) {
    Frames(1);
    // The gun rests at z 0.2, so this is true while it is pushed back by more than half of the 0.1
    // kick.
    const bool now = gun.transform().localPosition().z < 0.2f - 0.05f;
    // Counts just the frame in which the gun passes the threshold going back, so a kick that lasts
    // several frames counts once.
    kicks += now && !back;
    back = now;
  }
  EXPECT_EQ(kicks, 8);  // 8 per second
  anim.SetBool("Shoot", false);
  Frames(1);
  EXPECT_EQ(gun.transform().localPosition(), Vec3(0.3f, 0.5f, 0.2f));
}

TEST_F(AnimatorTest, DeathPlaysByNameFallsForwardAndStays) {
  Animator& anim = AddAnimator();
  anim.SetBool("Run", true);
  Frames(10);
  anim.Play("Death");
  EXPECT_EQ(anim.currentState(), "Death");
  RunGameTime(1.0);
  // A quarter turn about x takes the up axis (0, 1, 0) to (0, 0, 1), so z near 1 means that the
  // body has fallen the full 90 degrees forward.
  const Vec3 up = body.transform().localRotation() * Vec3(0, 1, 0);
  EXPECT_NEAR(up.z, 1.0f, 1e-4f);  // lying on its front
  EXPECT_NEAR(body.transform().localPosition().y, 1.0f, 1e-5f);
  anim.SetBool("Shoot", true);
  Frames(10);
  EXPECT_EQ(anim.currentState(), "Death");  // parameters don't pull it out
  // Run and Shoot are both still true, so once Death is left the next frame goes to Shoot, the
  // earlier of the two in the list.
  anim.Play("Idle");
  Frames(1);
  EXPECT_EQ(anim.currentState(), "Shoot");  // a state with conditions follows them again
  anim.Play("Fly");
  EXPECT_TRUE(log.Contains("/Enemy: Animator has no state \"Fly\""));
}

// Game time drives it: slow motion and the animator's own speed both scale the state's time.
TEST_F(AnimatorTest, AdvancesOnGameTimeTimesSpeed) {
  Animator& anim = AddAnimator();
  anim.SetBool("Walk", true);
  Frames(1);
  // Read after the first frame, so that the checks below measure differences and the time spent on
  // entering the state drops out.
  const float t0 = anim.stateTime();
  engine.time().SetTimeScale(0.5f);
  // 60 frames are one real second, or 0.5 s of state time at this scale. The next 60 add 0.5 x 2 =
  // 1 s at double speed, which gives 1.5 in all.
  Frames(60);
  EXPECT_NEAR(anim.stateTime() - t0, 0.5f, 1e-4f);
  anim.speed = 2.0f;
  Frames(60);
  EXPECT_NEAR(anim.stateTime() - t0, 1.5f, 1e-4f);
}

TEST_F(AnimatorTest, ClipStatesMoveTracksAndFireTheirEvents) {
  auto& receiver = enemy.AddComponent<Receiver>();
  AnimationClip& attack = Clip("robot/attack", R"({"length": 0.5, "tracks": [
      {"path": "Body", "property": "localEulerAngles",
       "keys": [{"time": 0, "value": [0, 0, 0]}, {"time": 0.5, "value": [0, 90, 0]}]}],
      "events": [{"time": 0.25, "method": "Ping"}]})");
  auto a = std::make_unique<Animator>();
  a->transitionDuration = 0.0f;
  // Idle has neither conditions nor motion, so when Attack goes false the body must return to its
  // rest rotation.
  AnimatorState idle;
  idle.name = "Idle";
  AnimatorState hit;
  hit.name = "Attack";
  hit.when.values = {{"Attack", true}};
  hit.motion.kind = MotionKind::Clip;
  hit.motion.clip = Ref<AnimationClip>(attack);
  a->states = {idle, hit};
  auto& anim = static_cast<Animator&>(enemy.AddComponent(std::move(a)));
  anim.SetBool("Attack", true);
  // Even a frame late this ends at 0.217 s, before the event at 0.25. The next 0.1 s takes the
  // state past it.
  RunGameTime(0.2);
  EXPECT_THAT(receiver.Names(), ElementsAre());
  RunGameTime(0.1);
  EXPECT_THAT(receiver.Names(), ElementsAre("Ping"));
  RunGameTime(1.0);  // a Once clip holds its end in a state
  EXPECT_THAT(receiver.Names(), ElementsAre("Ping"));
  EXPECT_NEAR(body.transform().localEulerAngles().y, 90.0f, 1e-3f);
  anim.SetBool("Attack", false);
  Frames(1);
  EXPECT_NEAR(glm::angle(body.transform().localRotation()), 0.0f, 1e-4f);
}

TEST_F(AnimatorTest, ACopyMadeMidMotionKeepsTheOriginalRestPose) {
  Animator& anim = AddAnimator();
  anim.SetBool("Walk", true);
  Frames(8);
  // The copy has to be made while the body is off its rest height of 1, or the last check would
  // prove nothing.
  ASSERT_GT(body.transform().localPosition().y, 1.01f);
  GameObject& copy = engine.Instantiate(enemy);
  auto* copied = copy.GetComponent<Animator>();
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->currentState(), "Idle");  // a copy starts afresh
  Frames(1);
  // The copied Body started out at the raised position. Taking that as its rest pose would leave
  // the copy too high for good, so the original's rest pose has to come along with it.
  EXPECT_EQ(copy.transform().Find("Body")->localPosition(), Vec3(0, 1, 0));
}

// The designer format, read through the scene loader, and its mistakes.
class AnimatorFileTest : public AnimTest {
 protected:
  // Scenes are handed over as text, so the asset directory doesn't have to exist.
  AnimatorFileTest() : source(engine, "/nonexistent/assets") {}

  // Puts a JSON array of states into a scene with one object and returns what went wrong: the
  // parse error alone if the text can't be read, otherwise the list of problems from building it.
  // The file name is just a label that the messages start with.
  std::vector<std::string> Problems(const std::string& states) {
    std::string error;
    auto data = source.Parse("assets/scenes/S.json",
                             R"({"objects": [{"name": "E", "children": [{"name": "Body"}],
                                  "components": [{"type": "Animator", "states": )" +
                                 states + "}]}]}",
                             error);
    if (!data) return {error};
    Scene built("S", -1);
    return source.BuildAll(*data, built);
  }

  JsonSceneSource source;
};

TEST_F(AnimatorFileTest, ReadsStatesWithConditionsMotionsAndDefaults) {
  std::string error;
  auto data = source.Parse("assets/scenes/S.json", R"({"objects": [{"name": "E",
      "children": [{"name": "Body"}],
      "components": [{"type": "Animator", "parameters": {"Walk": true}, "speed": 1.5,
        "states": [{"name": "Walk", "when": {"Walk": true, "Run": false}, "speed": 2,
                    "motion": {"kind": "WalkBob", "target": "Body", "amplitude": 0.2}},
                   {"name": "Idle"}]}]}]})",
                           error);
  ASSERT_TRUE(data) << error;
  Scene built("S", -1);
  // An empty ElementsAre requires an empty list, so the scene must build without any problem.
  ASSERT_THAT(source.BuildAll(*data, built), ElementsAre());
  const Animator* a = built.FindByPath("/E")->GetComponent<Animator>();
  ASSERT_NE(a, nullptr);
  ASSERT_EQ(a->states.size(), 2u);
  const AnimatorState& walk = a->states[0];
  // Compared without regard to order, so the test doesn't depend on how the reader walks the JSON
  // object.
  EXPECT_THAT(walk.when.values,
              ::testing::UnorderedElementsAre(std::pair<std::string, bool>("Walk", true),
                                              std::pair<std::string, bool>("Run", false)));
  EXPECT_FLOAT_EQ(walk.speed, 2.0f);
  EXPECT_EQ(walk.motion.kind, MotionKind::WalkBob);
  EXPECT_EQ(walk.motion.target, "Body");
  EXPECT_FLOAT_EQ(walk.motion.amplitude, 0.2f);  // as written
  EXPECT_FLOAT_EQ(walk.motion.frequency, 2.0f);  // the kind's default
  EXPECT_EQ(a->states[1].motion.kind, MotionKind::None);
  // The value comes from the parameters object in the JSON and can be read before any frame has
  // run.
  EXPECT_TRUE(a->GetBool("Walk"));
  EXPECT_FLOAT_EQ(a->speed, 1.5f);
}

TEST_F(AnimatorFileTest, ReportsMistakesWithTheStateAndField) {
  // The part all these messages share: file, object and field. What follows names the state,
  // except in the first case, where the missing name is itself the mistake. Each text has one
  // mistake, so ElementsAre also checks that it isn't reported twice.
  const std::string at = "assets/scenes/S.json: /E: Animator.states: ";
  EXPECT_THAT(Problems(R"([{"when": {"A": true}}])"), ElementsAre(at + "a state needs a name"));
  EXPECT_THAT(Problems(R"([{"name": "W", "when": {"A": 2}}])"),
              ElementsAre(at + "state \"W\": when: A: expected true or false, found a whole "
                               "number"));
  EXPECT_THAT(Problems(R"([{"name": "W", "motion": {"kind": "Jog"}}])"),
              ElementsAre(at + "state \"W\": motion: kind: expected one of WalkBob, RunBob, "
                               "Recoil, DeathFall, found \"Jog\""));
  EXPECT_THAT(Problems(R"([{"name": "W", "motion": {"kind": "Recoil", "tilt": 3}}])"),
              ElementsAre(at + "state \"W\": motion: a Recoil motion has no field \"tilt\""));
  EXPECT_THAT(Problems(R"([{"name": "W", "motion": {"kind": "DeathFall", "duration": -1}}])"),
              ElementsAre(at + "state \"W\": motion: duration: must not be negative"));
  EXPECT_THAT(Problems(R"([{"name": "W", "motion": {"amplitude": 1}}])"),
              ElementsAre(at + "state \"W\": motion: a motion needs a kind (WalkBob, RunBob, "
                               "Recoil, DeathFall) or a clip"));
  // Contains instead of ElementsAre, because there is no clip "x" to load and that may be reported
  // as well.
  EXPECT_THAT(Problems(R"([{"name": "W", "motion": {"clip": "x", "target": "Body"}}])"),
              ::testing::Contains(at + "state \"W\": motion: a clip motion takes only \"clip\" "
                                       "(its tracks name their paths), not \"target\""));
  EXPECT_THAT(Problems(R"([{"name": "W", "loop": true}])"),
              ElementsAre(at + "state \"W\": unknown field \"loop\" (name, when, speed and "
                               "motion are known)"));
}

}  // namespace
}  // namespace sb::testing
