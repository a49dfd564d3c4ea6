// `shiftbot --bake-navmesh` on a copy of the shipped assets: a missing mesh is baked, current
// ones are left as they are, a mesh of no scene goes, and --check is content afterwards.

#include "app/bake_navmesh.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/data/check_assets.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

TEST(BakeNavMeshTest, BakesWhatIsMissingKeepsWhatIsCurrentAndDropsStrays) {
  const TempDir dir("sb_bake_navmesh");
  const fs::path assets = dir.path() / "assets";
  fs::copy("assets", assets, fs::copy_options::recursive);
  fs::remove(assets / "navmesh" / "GamePlay.navmesh");
  const auto untouched = fs::last_write_time(assets / "navmesh" / "Level1.navmesh");
  std::ofstream(assets / "navmesh" / "Gone.navmesh") << "from a scene since removed";

  const auto missing = CheckAssets(assets);
  ASSERT_EQ(missing.size(), 1u);
  EXPECT_NE(missing[0].find("assets/navmesh/GamePlay.navmesh: missing"), std::string::npos)
      << missing[0];

  AppOptions options;
  options.assetsDir = assets;
  std::ostringstream out;
  EXPECT_EQ(RunBakeNavMesh(options, out), 0) << out.str();
  EXPECT_NE(out.str().find("navmesh GamePlay: baked"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("navmesh Level1: current"), std::string::npos) << out.str();
  EXPECT_NE(out.str().find("navmesh Gone: removed"), std::string::npos) << out.str();
  EXPECT_TRUE(fs::exists(assets / "navmesh" / "GamePlay.navmesh"));
  EXPECT_FALSE(fs::exists(assets / "navmesh" / "Gone.navmesh"));
  EXPECT_EQ(fs::last_write_time(assets / "navmesh" / "Level1.navmesh"), untouched);
  EXPECT_TRUE(CheckAssets(assets).empty());
}

}  // namespace
}  // namespace sb::testing
