/*
 * Checks coroutines that belong to a component: when each kind of wait resumes and what ends a
 * routine early. Runner holds the routines and notes its progress in a list of steps; the tests
 * start one, advance whole frames and compare the steps. Starting runs a routine at once up to its
 * first wait, so counts of frames begin after that. Deactivating or destroying the owner's object
 * ends its routines, while disabling the component doesn't.
 */
#include <memory>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/routine.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

class Runner : public ComponentOf<Runner> {
 public:
  std::vector<std::string> steps;
  bool flag = false;

  // Goes through the kinds of wait one after another, with a step noted after each, so the last
  // step tells which wait is pending.
  Routine Timeline() {
    steps.push_back("begin");
    co_await WaitForSeconds{1.0f};
    steps.push_back("game 1s");
    co_await WaitForSecondsRealtime{0.5f};
    steps.push_back("real 0.5s");
    co_await NextFrame{};
    steps.push_back("next frame");
    auto flagSet = [this] { return flag; };
    co_await WaitUntil{flagSet};
    steps.push_back("flag");
    co_await Inner(2);
    steps.push_back("end");
  }

  // Waits the given number of frames and then returns to the awaiting routine in the same frame.
  // With zero it finishes without waiting.
  Routine Inner(int frames) {
    for (int i = 0; i < frames; ++i) co_await NextFrame{};
    steps.push_back("inner done");
  }

  Routine Forever() {
    for (;;) {
      co_await NextFrame{};
      steps.push_back("tick");
    }
  }

  // Nests depth + 1 routines without waiting for a frame, so the whole chain completes inside the
  // call that starts it.
  Routine Deep(int depth) {
    if (depth > 0) co_await Deep(depth - 1);
  }

  Routine Throws() {
    // Waiting first makes the error arise while the engine resumes routines, not inside the
    // starting call.
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }

  // The pointer is taken by value, so its use count reveals how many copies the suspended routine
  // holds and whether each is released.
  Routine WaitsOnShared(std::shared_ptr<int> value) {
    auto ready = [value] { return *value > 0; };
    co_await WaitUntil{ready};
    steps.push_back("ready");
  }

  Routine DeactivatesItself() {
    co_await NextFrame{};
    gameObject().SetActive(false);
    steps.push_back("after deactivate");  // still runs: the frame ends here
    co_await NextFrame{};
    steps.push_back("never");
  }
};

class RoutineTest : public testing::EngineTest {
 protected:
  GameObject& object = Create("R");
  // Declared after the object because it is initialized from it.
  Runner& runner = object.AddComponent<Runner>();
};

TEST_F(RoutineTest, WaitsResumeOnTheirOwnClocks) {
  engine.time().SetTimeScale(0.5f);
  runner.StartCoroutine(runner.Timeline());
  EXPECT_EQ(runner.steps, std::vector<std::string>{"begin"});  // runs at once to its first wait
  // At half speed 119 frames make 119/120 of a game second, one frame short.
  Frames(119);
  EXPECT_EQ(runner.steps.size(), 1u);
  Frames(1);  // 2 real seconds = 1 game second
  EXPECT_EQ(runner.steps.back(), "game 1s");
  // The realtime wait ignores the time scale: half a second is 30 frames, and this stops at 29.
  Frames(29);
  EXPECT_EQ(runner.steps.back(), "game 1s");
  Frames(1);
  EXPECT_EQ(runner.steps.back(), "real 0.5s");
  Frames(1);
  EXPECT_EQ(runner.steps.back(), "next frame");
  Frames(5);
  EXPECT_EQ(runner.steps.back(), "next frame");
  runner.flag = true;
  Frames(1);
  EXPECT_EQ(runner.steps.back(), "flag");
  // Inner waits for two frames; its own step and the outer routine's last one both land in the
  // second.
  Frames(2);
  EXPECT_EQ(runner.steps, (std::vector<std::string>{"begin", "game 1s", "real 0.5s", "next frame",
                                                    "flag", "inner done", "end"}));
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, DeactivationStopsRoutinesButDisablingTheComponentDoesNot) {
  runner.StartCoroutine(runner.Forever());
  Frames(2);
  runner.SetEnabled(false);
  Frames(2);
  // Two ticks before disabling and two after it.
  EXPECT_EQ(runner.steps.size(), 4u);
  object.SetActive(false);
  Frames(3);
  EXPECT_EQ(runner.steps.size(), 4u);
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
  object.SetActive(true);  // not restarted
  Frames(2);
  EXPECT_EQ(runner.steps.size(), 4u);
}

TEST_F(RoutineTest, ParentDeactivationStopsChildrensRoutines) {
  auto& child = Create("Child", &object);
  auto& childRunner = child.AddComponent<Runner>();
  childRunner.StartCoroutine(childRunner.Forever());
  Frames(1);
  object.SetActive(false);
  Frames(2);
  EXPECT_EQ(childRunner.steps.size(), 1u);
}

TEST_F(RoutineTest, DestroyingTheOwnerStopsAndFreesItsRoutines) {
  runner.StartCoroutine(runner.Forever());
  engine.Destroy(object);
  Frames(3);
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StoppingMidWaitFreesThePredicateOnce) {
  auto value = std::make_shared<int>(0);
  runner.StartCoroutine(runner.WaitsOnShared(value));
  Frames(2);
  EXPECT_EQ(value.use_count(), 4);  // ours, the parameter, the local lambda, the wait's copy
  object.SetActive(false);
  // Deactivation frees the suspended routine at once, without another frame, and its three copies
  // go with it. A lower count would mean that one was released twice.
  EXPECT_EQ(value.use_count(), 1);
  EXPECT_TRUE(runner.steps.empty());
}

TEST_F(RoutineTest, RoutineCanDeactivateItsOwnObject) {
  runner.StartCoroutine(runner.DeactivatesItself());
  Frames(3);
  EXPECT_EQ(runner.steps, std::vector<std::string>{"after deactivate"});
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  object.SetActive(false);
  // The returned handle converts to false when nothing was started.
  EXPECT_FALSE(runner.StartCoroutine(runner.Forever()));
  EXPECT_TRUE(log.AnyContaining("inactive"));
}

TEST_F(RoutineTest, StopAndAwaitAHandle) {
  const RoutineHandle h = runner.StartCoroutine(runner.Forever());
  EXPECT_TRUE(engine.routines().IsRunning(h));
  Frames(2);
  runner.StopCoroutine(h);
  EXPECT_FALSE(engine.routines().IsRunning(h));
  Frames(2);
  EXPECT_EQ(runner.steps.size(), 2u);
}

TEST_F(RoutineTest, DeepAwaitChainsDoNotRecurse) {
  // With one nested native call per level, this depth would be likely to exhaust the stack.
  runner.StartCoroutine(runner.Deep(200000));
  EXPECT_EQ(engine.routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, AnErrorStopsOnlyThatRoutine) {
  runner.StartCoroutine(runner.Throws());
  runner.StartCoroutine(runner.Forever());
  Frames(2);
  EXPECT_TRUE(log.AnyContaining("boom"));
  EXPECT_EQ(engine.routines().RunningCount(), 1u);
  // Both ticks arrived, so the frame in which the other routine failed still resumed this one.
  EXPECT_EQ(runner.steps.size(), 2u);
}

TEST_F(RoutineTest, GameTimeWaitOfOneSecondAtSixtyFpsFiresOnFrameSixty) {
  runner.steps.clear();
  // The runner is passed as a parameter, which the coroutine keeps in its own frame. A capture
  // would live in the lambda object and depend on that object outliving the routine.
  auto timed = [](Runner* r) -> Routine {
    co_await WaitForSeconds{1.0f};
    r->steps.push_back("done");
  };
  runner.StartCoroutine(timed(&runner));
  Frames(59);
  EXPECT_TRUE(runner.steps.empty());
  // Summing 60 steps of 1/60 s can fall slightly short of 1; the wait must still not slip to frame
  // 61.
  Frames(1);
  EXPECT_EQ(runner.steps.size(), 1u);
}

}  // namespace
}  // namespace sb
