/*
 * Checks that a baked navigation mesh is stored on disk, read back when the scene is unchanged,
 * and baked again when the scene or the file has changed. BakeLevel builds the same small level in
 * a new engine at each call, so the cache file under the test's own directory is what links one
 * call to the next. Tests alter that file or the level between calls, then judge by the returned
 * bake info and the captured log.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "nav_fixture.h"
#include "platform/nav/nav_cache.h"

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

std::vector<char> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncation matters: when a damaged copy is shorter than the original, no old bytes may remain
// behind it.
void WriteAll(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

fs::path MakeTempDir() {
  std::string pattern = (fs::temp_directory_path() / "sb-nav-XXXXXX").string();
  if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
  return pattern;
}

// Each test has a cache directory; every bake is cached (threshold 0) unless a test says not.
class CacheTest : public ::testing::Test {
 protected:
  // The console switch outlives the test, so the destructor turns it back on. Expected warnings
  // are still checked through log.
  CacheTest() : dir(MakeTempDir()) { Log::SetConsoleEnabled(false); }
  ~CacheTest() override {
    std::error_code ec;
    fs::remove_all(dir, ec);
    Log::SetConsoleEnabled(true);
  }

  // A fresh engine and system (as at the next start of the game) baking the level.
  NavMeshBakeInfo BakeLevel(float blockX = 0.0f, double thresholdMs = 0.0) {
    // Local on purpose: the engine goes away on return, so a later call can't reuse a mesh still
    // in memory.
    Engine engine;
    NavMeshSystemDef def;
    def.cacheDirectory = dir / "navmesh";
    def.cacheThresholdMs = thresholdMs;
    auto& nav = engine.AddSystem<NavMeshSystem>(def);
    Scene& scene = engine.scenes().GetActiveScene();
    GameObject& ground = scene.CreateObject("Ground");
    ground.transform().SetLocalScale(Vec3(3, 1, 3));
    ground.AddComponent<MeshCollider>().primitive = MeshPrimitive::Plane;
    GameObject& block = scene.CreateObject("Block");
    // Centred at y = 1 with height 2, the block stands on the ground. With blockX = 0 it covers x
    // from -2 to 2, right across the walker's line from -8 to 8, so arriving takes a way round it.
    block.transform().SetPosition(Vec3(blockX, 1, 0));
    block.AddComponent<BoxCollider>().size = Vec3(4, 2, 4);
    GameObject& walker = scene.CreateObject("Walker");
    walker.transform().SetPosition(Vec3(-8, 0, 0));
    auto& agent = walker.AddComponent<NavMeshAgent>();
    nav.Bake(scene);
    // Whatever it came from, the mesh works.
    EXPECT_TRUE(agent.SetDestination(Vec3(8, 0, 0)));
    engine.RunFrames(60 * 8, kFrame);
    EXPECT_LT(glm::length(walker.transform().position() - agent.destination()), 0.1f);
    return nav.lastBake();
  }
  fs::path CacheFile() const { return NavCachePath(dir / "navmesh", "Untitled"); }
  bool Warned() const { return log.AnyContaining("is damaged"); }

  fs::path dir;
  LogCapture log;
};

TEST_F(CacheTest, ASlowBakeIsCachedAndTheNextLoadReadsIt) {
  const NavMeshBakeInfo first = BakeLevel();
  EXPECT_FALSE(first.fromCache);
  EXPECT_TRUE(first.cached);
  EXPECT_TRUE(fs::exists(CacheFile()));
  const NavMeshBakeInfo second = BakeLevel();
  EXPECT_TRUE(second.fromCache);
  EXPECT_FALSE(second.cached);
  EXPECT_EQ(second.polygons, first.polygons);
  EXPECT_FALSE(Warned());
}

TEST_F(CacheTest, AFastBakeIsNotCached) {
  // A threshold of 1e9 ms is more than eleven days, which no bake here reaches.
  const NavMeshBakeInfo info = BakeLevel(0.0f, 1e9);
  EXPECT_FALSE(info.cached);
  EXPECT_FALSE(fs::exists(CacheFile()));
}

TEST_F(CacheTest, AChangedSceneIsBakedAgainAndReplacesTheFile) {
  BakeLevel(0.0f);
  // Copied now because the moved level has the same scene name and so overwrites this same path.
  const std::vector<char> before = ReadAll(CacheFile());
  const NavMeshBakeInfo moved = BakeLevel(3.0f);
  EXPECT_FALSE(moved.fromCache);
  EXPECT_TRUE(moved.cached);
  EXPECT_NE(ReadAll(CacheFile()), before);
  EXPECT_FALSE(Warned());  // stale is normal, not damage
  EXPECT_TRUE(BakeLevel(3.0f).fromCache);
}

struct Damage {
  const char* name;
  std::function<void(std::vector<char>&)> apply;
};

class DamagedCacheTest : public CacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCacheTest, IsBakedAgainWithAWarningAndRewritten) {
  BakeLevel();
  std::vector<char> bytes = ReadAll(CacheFile());
  // The cases rely on this size: resize(12) must shorten the file, and the edits at fixed offsets
  // must stay inside it.
  ASSERT_GT(bytes.size(), 100u);
  GetParam().apply(bytes);
  WriteAll(CacheFile(), bytes);
  const NavMeshBakeInfo info = BakeLevel();
  EXPECT_FALSE(info.fromCache);
  EXPECT_TRUE(info.cached);
  EXPECT_TRUE(Warned());
  EXPECT_TRUE(log.AnyContaining(CacheFile().string()));
  // The log spans the whole test, so without clearing it the first warning would still be found
  // below.
  log.Clear();
  EXPECT_TRUE(BakeLevel().fromCache);  // the rewritten file is good
  EXPECT_FALSE(Warned());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DamagedCacheTest,
    ::testing::Values(
        Damage{"Empty", [](std::vector<char>& b) { b.clear(); }},
        Damage{"Truncated", [](std::vector<char>& b) { b.resize(b.size() / 2); }},
        Damage{"ShortHeader", [](std::vector<char>& b) { b.resize(12); }},
        Damage{"LongerThanItsHeaderSays", [](std::vector<char>& b) { b.push_back('x'); }},
        Damage{"AFlippedDataByte", [](std::vector<char>& b) { b[b.size() - 7] ^= 0x40; }},
        Damage{"NotOurs", [](std::vector<char>& b) { b.assign(200, 'z'); }},
        Damage{"AHugeDataSize",
               [](std::vector<char>& b) {
                 // With eight equal bytes the size reads as 0x7f7f7f7f7f7f7f7f in either byte
                 // order, far beyond the file's length.
                 for (int i = 24; i < 32; ++i) b[i] = '\x7f';  // the header's data size
               }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CacheTest, AnUnwritableDirectoryIsReportedAndTheBakeStillWorks) {
  // A plain file holds the name the cache directory needs, so creating the directory fails
  // whatever the user's permissions. The temporary stream closes at the end of this statement,
  // before the bake.
  std::ofstream(dir / "navmesh") << "a file where the directory should be";
  const NavMeshBakeInfo info = BakeLevel();
  EXPECT_FALSE(info.cached);
  EXPECT_TRUE(log.AnyContaining("navigation mesh cache not written: can't create"));
}

TEST(NavCachePath, SceneNamesBecomeSafeFileNames) {
  const fs::path dir = "/tmp/cache";
  EXPECT_EQ(NavCachePath(dir, "GamePlay").parent_path(), dir);
  const fs::path odd = NavCachePath(dir, "../../etc/passwd");
  EXPECT_EQ(odd.parent_path(), dir);
  EXPECT_EQ(odd.filename().string().find('/'), std::string::npos);
  // rfind from position 0 is a starts-with test. Each dot and slash turns into an underscore, so
  // "../../" gives six of them, and a dash ends the cleaned name.
  EXPECT_EQ(odd.filename().string().rfind("______etc_passwd-", 0), 0u) << odd;
  // Names that clean up alike still get files of their own.
  EXPECT_NE(NavCachePath(dir, "a/b"), NavCachePath(dir, "a_b"));
}

}  // namespace
}  // namespace sb::testing
