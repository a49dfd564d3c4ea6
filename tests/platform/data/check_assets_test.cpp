/*
 * Checks the asset checker, which goes through an assets directory and returns its problems as
 * sorted, located messages, and the build list reader, which returns the scene names together with
 * their errors. A small asset kind, Tune, is registered to show that kinds with their own loader
 * are covered too. Apart from the first test, each one fills the fixture's empty assets directory
 * with files and compares the whole list of messages, so an extra problem fails a test as surely
 * as a missing one.
 */
#include "platform/data/check_assets.h"

#include <gmock/gmock.h>

#include "data_fixture.h"
#include "platform/core/asset.h"
#include "platform/data/build_list.h"

namespace sb {
namespace {

// A kind of its own, kept in assets/tunes/NAME.tune; an empty file fails to load.
class Tune : public Asset {
 public:
  using Asset::Asset;
};

// The body is the kind's loader: it gets path and name, and reports failure by filling error and
// returning null. The checker puts the file's path in front of that text.
SB_REGISTER_ASSET_KIND(Tune, "tunes", ".tune") {
  if (std::filesystem::file_size(path) == 0) {
    error = "the tune is empty";
    return nullptr;
  }
  return std::make_unique<Tune>(name);
}

using CheckAssetsTest = testing::DataTest;
using ::testing::ElementsAre;

TEST_F(CheckAssetsTest, TheBuildListStartsWithTheMenus) {
  // A relative path to the real assets, not the fixture's directory, so this test needs a working
  // directory that holds them.
  const BuildList list = ReadBuildList("assets");
  EXPECT_THAT(list.errors, ElementsAre());
  EXPECT_THAT(list.scenes, ElementsAre("MainMenu", "TapToPlay", "ModeSelection", "BusSelection",
                                       "GamePlay", "Level1", "OpenWorld"));
}

TEST_F(CheckAssetsTest, ReportsEveryProblemSortedAndLeavesNoAssetBehind) {
  // Typo and "with space" aren't listed here and are still reported, because the checker goes
  // through the directory and not just the build list.
  Write("build.json", R"({"scenes": ["Good", "Bad"]})");
  Write("scenes/Good.json", R"({"objects": [{"name": "A"}, {"prefab": "shared"}]})");
  Write("scenes/Bad.json", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]},
                                            {"prefab": "shared"}]})");
  Write("scenes/Typo.json", "{\"objects\": [\n}");
  Write("scenes/with space.json", R"({"objects": []})");
  Write("prefabs/shared.json", R"({"name": "Shared", "colour": 1})");
  Write("prefabs/units/ok.json", R"({"name": "Ok"})");
  Write("tunes/fine.tune", "la");
  Write("tunes/quiet.tune", "");
  // The extension doesn't belong to the tunes kind, so no message is expected for this file.
  Write("tunes/notes.txt", "not a tune");
  // Checking loads assets to find their faults; the same count afterwards shows that none of them
  // stays registered.
  const std::size_t assetsBefore = Assets::All().size();

  // The order is that of the plain characters: capitals come before small letters, so Typo
  // precedes "with space", and /A precedes /[1] since 'A' sorts before '['. The fault in
  // shared.json appears once, while each scene that uses the prefab gets a line of its own.
  EXPECT_THAT(
      CheckAssets(assets),
      ElementsAre(
          "assets/prefabs/shared.json: /Shared: unknown key \"colour\" (an object has name, "
          "active, tag, layer, transform, rect, components, children)",
          "assets/scenes/Bad.json: /A: unknown component type \"Nope\"",
          "assets/scenes/Bad.json: /[1]: prefab shared has errors",
          "assets/scenes/Good.json: /[1]: prefab shared has errors",
          "assets/scenes/Typo.json: /: invalid JSON at line 2, column 1: syntax error while "
          "parsing value - unexpected '}'; expected '[', '{', or a literal",
          "assets/scenes/with space.json: /: not a scene name (letters, digits, _ and - only, "
          "directly in scenes/)",
          "assets/tunes/quiet.tune: /: the tune is empty"));
  EXPECT_EQ(Assets::All().size(), assetsBefore);
}

TEST_F(CheckAssetsTest, BuildListProblemsAreLocated) {
  Write("scenes/A.json", R"({"objects": []})");
  Write("build.json", R"({"scenes": ["A", 3, "A", "../B", "Gone"], "extra": true})");
  const BuildList list = ReadBuildList(assets);
  // A rejected entry leaves an empty name in its slot, so positions still match the file. Gone is
  // a valid name whose file is missing, and it keeps its name.
  EXPECT_THAT(list.scenes, ElementsAre("A", "", "", "", "Gone"));
  EXPECT_THAT(
      list.errors,
      ElementsAre("assets/build.json: /: unknown key \"extra\" (the build list has scenes)",
                  "assets/build.json: /scenes/1: expected a scene name, found a whole number",
                  "assets/build.json: /scenes/2: scene A is listed twice",
                  "assets/build.json: /scenes/3: invalid scene name \"../B\" (letters, "
                  "digits, _ and - only)",
                  "assets/build.json: /scenes/4: no scene file assets/scenes/Gone.json"));

  // Column 17 is the closing bracket, where a value should follow the comma.
  Write("build.json", "{\"scenes\": [\"A\",]}");
  EXPECT_THAT(ReadBuildList(assets).errors,
              ElementsAre(::testing::StartsWith("assets/build.json: /: invalid JSON at line 1, "
                                                "column 17: ")));
  Write("build.json", R"({"scenes": []})");
  EXPECT_THAT(CheckAssets(assets),
              ElementsAre("assets/build.json: /scenes: no scenes listed (the game starts in the "
                          "first one)"));
  // The repeated key is the single error, and the repeated scene inside the second list isn't
  // reported on top of it.
  Write("build.json", R"({"scenes": ["A"], "scenes": ["A", "A"]})");
  EXPECT_THAT(CheckAssets(assets),
              ElementsAre("assets/build.json: /: key \"scenes\" appears twice"));
  std::filesystem::remove(assets / "build.json");
  EXPECT_THAT(ReadBuildList(assets).errors, ElementsAre("assets/build.json: /: no such file"));
  EXPECT_THAT(CheckAssets(assets), ElementsAre("assets/build.json: /: no such file"));
}

}  // namespace
}  // namespace sb
