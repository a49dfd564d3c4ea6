/*
 * Checks callbacks tied to the life of an owner, which may be a component or a game object.
 * Calling one reports whether it ran, so the tests watch the return value together with the side
 * effects. The main test destroys either the component or its object and shows which callbacks end
 * with it.
 */
#include "platform/core/owned_callback.h"

#include <gtest/gtest.h>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

class Counter : public ComponentOf<Counter> {
 public:
  void Add(int n) { total += n; }
  int total = 0;
};

class OwnedCallbackTest : public testing::EngineTest {};

TEST_F(OwnedCallbackTest, RunsWhileItsOwnerLivesAndNeverAfter) {
  // Owned by the component and by its object: either one destroyed ends the callback.
  for (const bool destroyObject : {false, true}) {
    GameObject& object = Create("Owner");
    Counter& counter = object.AddComponent<Counter>();
    int calls = 0;
    const OwnedCallback<int> byFunction(counter, [&calls](int n) { calls += n; });
    // Adds ten times its argument, so the sum tells which callback ran: 1 from the first and 10
    // from this one make 11.
    const OwnedCallback<int> byObject(object, [&calls](int n) { calls += 10 * n; });
    const auto byMethod = OwnedCallback<int>::Method(counter, &Counter::Add);

    EXPECT_TRUE(byFunction(1));
    EXPECT_TRUE(byObject(1));
    EXPECT_TRUE(byMethod(5));
    EXPECT_EQ(calls, 11);
    EXPECT_EQ(counter.total, 5);
    EXPECT_TRUE(byFunction.ownedBy(counter));
    // Ownership means exactly the given owner, not the object that holds it.
    EXPECT_FALSE(byFunction.ownedBy(object));

    if (destroyObject)
      engine.DestroyImmediate(object);
    else
      engine.Destroy(counter);
    // Destroying a component is deferred to the frame; the object above is destroyed at once.
    Frames(1);
    EXPECT_FALSE(byFunction.alive());
    EXPECT_FALSE(byFunction(1));
    EXPECT_FALSE(byMethod(1));  // would run on a destroyed component
    EXPECT_EQ(byObject.alive(), !destroyObject);
    EXPECT_EQ(byObject(1), !destroyObject);
    // If the object lives on, its callback runs once more and gives 11 + 10 = 21.
    EXPECT_EQ(calls, destroyObject ? 11 : 21);
  }
}

TEST_F(OwnedCallbackTest, OneWithoutOwnerOrFunctionNeverRuns) {
  const OwnedCallback<> none;
  EXPECT_FALSE(none.alive());
  EXPECT_FALSE(none());
  const OwnedCallback<> empty(Create("Owner"), nullptr);
  // Being alive depends on the owner alone; the missing function shows in the conversion to bool
  // and in the refused call.
  EXPECT_TRUE(empty.alive());
  EXPECT_FALSE(static_cast<bool>(empty));
  EXPECT_FALSE(empty());
}

}  // namespace
}  // namespace sb
