/*
 * Checks that a canonical rewrite of the asset JSON leaves the loaded objects unchanged, and that
 * the text dump used to judge this is sensitive enough. The first test dumps a temporary copy of
 * the assets, formats it, dumps it again and compares line by line. The second writes one small
 * scene in several variants and compares their dumps. Both go through one helper that also expects
 * loading to report no problems.
 */
#include "app/asset_tree.h"

#include <gmock/gmock.h>

#include <fstream>
#include <sstream>

#include "platform/data/canonical_json.h"
#include "testing/temp_dir.h"

namespace sb {
namespace {

namespace fs = std::filesystem;

std::vector<std::string> JsonFilesIn(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") out.push_back(e.path().string());
  return out;
}

// The check in here is an EXPECT because gtest's ASSERT macros return without a value, which a
// function returning lines can't do.
std::vector<std::string> Dump(const fs::path& assets) {
  std::vector<std::string> problems;
  std::vector<std::string> lines = DumpAssetTree(assets, problems);
  EXPECT_THAT(problems, ::testing::IsEmpty());
  return lines;
}

// The designer's guarantee: every shipped scene, prefab, clip and material loads to exactly the
// same objects once written in canonical form, and the canonical form is then stable.
TEST(AssetTree, CanonicalFormOfTheShippedFilesLoadsTheSameObjects) {
  testing::TempDir dir;
  const fs::path copy = dir.path() / "assets";
  // Formatting rewrites files in place, so it works on a copy and the shipped assets stay as they
  // are.
  fs::copy("assets", copy, fs::copy_options::recursive);
  const std::vector<std::string> before = Dump(copy);
  // Guards against a vacuous pass: two empty dumps would compare equal.
  ASSERT_GT(before.size(), 1000u);
  std::ostringstream out;
  const std::vector<std::string> files = JsonFilesIn(copy);
  ASSERT_EQ(FormatFiles(files, false, out), 0) << out.str();
  const std::vector<std::string> after = Dump(copy);
  // Must stop here on a mismatch, since the loop indexes both dumps by the length of the first.
  ASSERT_EQ(before.size(), after.size());
  for (std::size_t i = 0; i < before.size(); ++i) ASSERT_EQ(before[i], after[i]) << "line " << i;
  EXPECT_EQ(FormatFiles(files, true, out), 0) << out.str();
}

// The dump sees what a designer could change: a value in the last digit, an object switched off.
TEST(AssetTree, ShowsEveryValueExactly) {
  testing::TempDir dir;
  const fs::path assets = dir.path() / "assets";
  fs::create_directories(assets / "scenes");
  const auto scene = [&](const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on disk before Dump
    // reads it. Each call replaces the same A.json.
    std::ofstream(assets / "scenes" / "A.json", std::ios::binary) << text;
    return Dump(assets);
  };
  const auto base = scene(
      R"({"objects": [{"name": "Lamp", "transform": {"position": [1, 2, 3]},
          "components": [{"type": "AudioSource", "volume": 0.5}]}]})");
  EXPECT_THAT(base, ::testing::ElementsAre(
                        "scene A", "object /Lamp active=1 tag=Untagged layer=0",
                        "component /Lamp Transform position=[1.0,2.0,3.0] euler=[0.0,0.0,0.0] "
                        "scale=[1.0,1.0,1.0]",
                        ::testing::StartsWith("component /Lamp AudioSource enabled=1 clip=null "
                                              "volume=0.5 ")));
  EXPECT_NE(scene(R"({"objects": [{"name": "Lamp", "transform": {"position": [1, 2, 3]},
          "components": [{"type": "AudioSource", "volume": 0.50001}]}]})"),
            base);
  EXPECT_NE(scene(R"({"objects": [{"name": "Lamp", "active": false,
          "transform": {"position": [1, 2, 3]},
          "components": [{"type": "AudioSource", "volume": 0.5}]}]})"),
            base);
}

}  // namespace
}  // namespace sb
