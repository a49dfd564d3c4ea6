/*
 * Tests that the level-select buttons and the levels of the gameplay scene agree, with the exact
 * wording of each complaint. A helper builds both scenes in memory from a level count and a list
 * of button arguments, passes their root objects to CheckLevelLists and returns the problems
 * found. A single table-driven test then compares those with the expected messages, so object
 * names and creation order in the helper are part of what is tested.
 */
#include "app/level_list_check.h"

#include <gmock/gmock.h>

#include <memory>

#include "gameplay/gameplay_controller.h"
#include "gameplay/gameplay_model.h"
#include "gameplay/level.h"
#include "menus/level_select.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/check_assets.h"
#include "platform/ui/button.h"

namespace sb {
namespace {

// A level list against the levels of the scene its mode loads, built in code as --check sees
// them (no hook runs).
class LevelListCheckTest : public ::testing::Test {
 protected:
  // The console switch is static state shared by the whole process, so the destructor turns it on
  // again for the tests that follow.
  LevelListCheckTest() { Log::SetConsoleEnabled(false); }
  ~LevelListCheckTest() override { Log::SetConsoleEnabled(true); }

  // GamePlay with levels 0..count-1 in mode 0; ModeSelection with one shooting button per arg
  // (std::nullopt: a button that calls something else).
  std::vector<std::string> Check(int levels, const std::vector<std::optional<int>>& args) {
    Scene gameplay("GamePlay", -1);
    GameObject& root = gameplay.CreateObject("Gameplay");
    auto& controller = root.AddComponent<GameplayController>();
    auto& model = root.AddComponent<GameplayModel>();
    // References that scene data would normally supply are set by hand: controller to model, model
    // to mode, mode to its own model, and below, level to level model.
    controller.gameplayModel = &model;
    GameObject& modeObject = gameplay.CreateObject("Mode");
    auto& mode = modeObject.AddComponent<ModeController>();
    auto& modeModel = modeObject.AddComponent<ModeModel>();
    mode.modeModel = &modeModel;
    model.modes = {&mode};
    for (int i = 0; i < levels; ++i) {
      // Levels are children of Mode, which gives paths such as /Mode/L2 in the expected messages.
      // The position in levelControllers is the level number.
      GameObject& o = gameplay.CreateObject("L" + std::to_string(i), &modeObject);
      auto& level = o.AddComponent<LevelController>();
      level.levelModel = &o.AddComponent<LevelModel>();
      modeModel.levelControllers.push_back(&level);
    }
    Scene menu("ModeSelection", -1);
    auto& select = menu.CreateObject("Menu").AddComponent<LevelSelect>();
    GameObject& screen = menu.CreateObject("Shooting");
    for (std::size_t p = 0; p < args.size(); ++p) {
      auto& button = menu.CreateObject("S" + std::to_string(p), &screen).AddComponent<Button>();
      HandlerBinding call{nullptr, "LevelSelect", "PlayLevelShooting", {}};
      // With an argument of 3 the button calls PlayLevelShooting(3). With std::nullopt it still
      // has a click handler, but one naming another method, so the check must look at what is
      // called and not just whether something is.
      if (args[p])
        call.arg = *args[p];
      else
        call.method = "BackBtn";
      button.onClick.push_back(call);
      // Buttons without a level are listed too, so that place p in the list always matches
      // args[p].
      select.LevelShootingButtons.push_back(&button);
    }
    std::vector<CheckedFile> scenes = {
        {"assets/scenes/ModeSelection.json", "ModeSelection", false, {}},
        {"assets/scenes/GamePlay.json", "GamePlay", false, {}}};
    // The indices follow the order of the initializer above: 0 is the menu, 1 is GamePlay. The
    // roots are plain pointers into the two local scenes, so the check has to run before this
    // function returns; the problems are strings and outlive them.
    for (const GameObject* r : menu.rootObjects()) scenes[0].roots.push_back(r);
    for (const GameObject* r : gameplay.rootObjects()) scenes[1].roots.push_back(r);
    std::vector<std::string> problems;
    CheckLevelLists(scenes, problems);
    return problems;
  }

  // As a member it is constructed before the fixture's constructor body and outlives the scenes
  // made in Check.
  Engine engine;
};

TEST_F(LevelListCheckTest, ComparesTheButtonsWithTheLevels) {
  const std::string menu = "assets/scenes/ModeSelection.json: ";
  struct Case {
    const char* what;
    int levels;
    std::vector<std::optional<int>> args;
    std::vector<std::string> problems;
  };
  // Place and argument are varied separately. With 2 levels and {1, 0} both levels exist and both
  // have a button, so only the order is wrong, and each button gets its own message. With 3 levels
  // and {0, 1} the fault is reported against GamePlay.json, because it is level 2 that lacks a
  // button.
  const std::vector<Case> cases = {
      {"one button a level, in order", 3, {0, 1, 2}, {}},
      {"a button for a level the scene doesn't have",
       3,
       {0, 1, 2, 3},
       {menu + "/Shooting/S3: Button.onClick[0]: PlayLevelShooting(3): GamePlay has no shooting "
               "level 3 (its levels are 0..2 in /Mode); the button would start a run without a "
               "level"}},
      {"a level without a button",
       3,
       {0, 1},
       {"assets/scenes/GamePlay.json: /Mode: ModeModel.levelControllers[2]: /Mode/L2 has no "
        "button: nothing in LevelSelect.LevelShootingButtons of ModeSelection opens shooting "
        "level 2, so no player could choose it"}},
      {"buttons out of order",
       2,
       {1, 0},
       {menu + "/Shooting/S0: Button.onClick[0]: PlayLevelShooting(1): the button is at place 0 "
               "of LevelSelect.LevelShootingButtons, and the list opens place p once level p - "
               "1 is complete, so it must open level 0",
        menu + "/Shooting/S1: Button.onClick[0]: PlayLevelShooting(0): the button is at place 1 "
               "of LevelSelect.LevelShootingButtons, and the list opens place p once level p - "
               "1 is complete, so it must open level 1"}},
      {"a button of the list that opens no level",
       1,
       {0, std::nullopt},
       {menu + "/Shooting/S1: Button.onClick: calls no LevelSelect.PlayLevelShooting; as "
               "LevelSelect.LevelShootingButtons[1] it should open shooting level 1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Compares whole vectors, so an extra problem, a missing one or a different order fails as
    // well as changed wording. The first case expects an empty list.
    EXPECT_EQ(Check(c.levels, c.args), c.problems);
  }
}

}  // namespace
}  // namespace sb
