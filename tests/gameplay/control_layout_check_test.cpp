// `--check` finds controls that overlap on a canvas: a press in the shared part reaches only one
// of them. Alternatives (another form's controls, a hidden page, a panel over the rest) pass.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/data/check_assets.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

using ::testing::ElementsAre;

// A control at canvas point (x, y) from the bottom-left corner, of w x h.
std::string Control(const std::string& name, const std::string& type, int x, int y, int w, int h,
                    const std::string& more = "") {
  return R"({"name": ")" + name + R"(", )" + more + R"("rect": {"anchorMin": [0, 0],
    "anchorMax": [0, 0], "anchoredPosition": [)" +
         std::to_string(x) + ", " + std::to_string(y) + R"(], "sizeDelta": [)" + std::to_string(w) +
         ", " + std::to_string(h) + R"(]},
    "components": [{"type": "Image"}, {"type": ")" +
         type + R"("}]})";
}

std::vector<std::string> ProblemsOf(const std::string& canvasChildren,
                                    const std::string& extraObjects = "") {
  TempDir dir;
  const auto scenes = dir.path() / "assets" / "scenes";
  std::filesystem::create_directories(scenes);
  std::ofstream(dir.path() / "assets" / "build.json") << R"({"scenes": ["Hud"]})";
  std::ofstream(scenes / "Hud.json")
      << R"({"objects": [)" + extraObjects +
             R"({"name": "Canvas", "rect": {"sizeDelta": [1280, 720]},
       "components": [{"type": "Canvas"}], "children": [)" +
             canvasChildren + "]}]}";
  return CheckAssets(dir.path() / "assets");
}

TEST(ControlLayoutCheckTest, OverlappingControlsAreReportedWithTheSharedSize) {
  EXPECT_THAT(
      ProblemsOf(Control("Stick", "OnScreenStick", 170, 150, 200, 200) + "," +
                 Control("Beast", "Button", 70, 250, 100, 90) + "," +
                 Control("Fire", "OnScreenButton", 1150, 130, 150, 150) + "," +
                 // Edges that touch are fine.
                 Control("Jump", "Button", 1150, 260, 150, 70)),
      ElementsAre("assets/scenes/Hud.json: /Canvas/Stick: OnScreenStick: overlaps /Canvas/Beast "
                  "(Button) by 50 x 45; a press there reaches only one of them"));
}

TEST(ControlLayoutCheckTest, AlternativesAndPanelsPass) {
  // Two form groups of a gameplay model hold sticks in the same place; a hidden page holds a
  // button over the menu's; a dialog's panel covers the button under its own.
  const std::string model =
      R"({"name": "Model", "components": [{"type": "GameplayModel",
          "CarObjects": [{"ref": "/Canvas/CarStick"}],
          "CharacterObjects": [{"ref": "/Canvas/RobotStick"}]}]},)";
  EXPECT_THAT(
      ProblemsOf(Control("CarStick", "OnScreenStick", 170, 150, 200, 200) + "," +
                     Control("RobotStick", "OnScreenStick", 170, 150, 200, 200) + "," +
                     Control("Play", "Button", 640, 100, 260, 80) + "," +
                     Control("Buy", "Button", 640, 100, 260, 80, R"("active": false, )") + "," +
                     Control("Menu", "Button", 640, 360, 200, 80) + "," +
                     R"({"name": "Dialog", "rect": {"anchorMin": [0, 0], "anchorMax": [1, 1],
                        "sizeDelta": [0, 0]}, "components": [{"type": "Image"}], "children": [)" +
                     Control("Close", "Button", 640, 360, 100, 60) + "]}",
                 model),
      ElementsAre());
  // Without the dialog's panel, the close button lies on the menu's button.
  EXPECT_THAT(ProblemsOf(Control("Menu", "Button", 640, 360, 200, 80) + "," +
                         R"({"name": "Dialog", "rect": {"anchorMin": [0, 0],
                            "anchorMax": [1, 1], "sizeDelta": [0, 0]}, "children": [)" +
                         Control("Close", "Button", 640, 360, 100, 60) + "]}"),
              ElementsAre("assets/scenes/Hud.json: /Canvas/Menu: Button: overlaps "
                          "/Canvas/Dialog/Close (Button) by 100 x 60; a press there reaches "
                          "only one of them"));
}

}  // namespace
}  // namespace sb::testing
