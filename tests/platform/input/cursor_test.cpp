// The cursor as game code asks for it, and as each scene starts.

#include "platform/input/cursor.h"

#include <gtest/gtest.h>

#include "testing/engine_fixture.h"

namespace sb::testing {
namespace {

// Asks for the cursor as it wakes, as a menu does.
class CursorAsker final : public ComponentOf<CursorAsker> {
 public:
  void Awake() override { Cursor::SetVisible(true); }
};

class CursorTest : public EngineTest {
 protected:
  CursorTest() {
    engine.AddSystem<CursorSystem>(std::vector<std::string>{"Level", "AskingLevel"});
    scenes.Add("Menu", [](Scene&) {});
    scenes.Add("Level", [](Scene&) {});
    scenes.Add("AskingLevel",
               [](Scene& s) { s.CreateObject("Pause").AddComponent<CursorAsker>(); });
    engine.scenes().SetSource(&scenes);
  }
  ~CursorTest() override { Cursor::Reset(); }
  void Load(const std::string& name) { ASSERT_TRUE(engine.scenes().LoadSceneNow(name)); }
  CodeSceneSource scenes;
};

TEST_F(CursorTest, ShownUnlessHiddenOrLocked) {
  EXPECT_TRUE(Cursor::shown());
  Cursor::SetVisible(false);
  EXPECT_FALSE(Cursor::shown());
  Cursor::SetVisible(true);
  Cursor::SetLockState(CursorLockMode::Locked);
  EXPECT_TRUE(Cursor::visible());
  EXPECT_FALSE(Cursor::shown());
  Cursor::SetLockState(CursorLockMode::Confined);
  EXPECT_TRUE(Cursor::shown());
}

TEST_F(CursorTest, EachSceneStartsFromItsDefaultAndRequestsEndWithTheirScene) {
  Load("Menu");
  EXPECT_TRUE(Cursor::visible());
  Cursor::SetLockState(CursorLockMode::Locked);
  Load("Level");  // gameplay: hidden until asked, and the menu's lock is gone
  EXPECT_FALSE(Cursor::visible());
  EXPECT_EQ(Cursor::lockState(), CursorLockMode::None);
  Cursor::SetVisible(true);
  EXPECT_TRUE(Cursor::shown());
  Load("Menu");
  EXPECT_TRUE(Cursor::visible());
  Cursor::SetVisible(false);
  Load("Menu");  // a menu again: shown again
  EXPECT_TRUE(Cursor::visible());
}

TEST_F(CursorTest, ARequestMadeAsAGameplaySceneWakesStands) {
  Load("AskingLevel");
  EXPECT_TRUE(Cursor::visible());
  Load("Level");
  EXPECT_FALSE(Cursor::visible());
}

}  // namespace
}  // namespace sb::testing
