/*
 * Bakes a small level again and again, each time in a new engine, and checks whether the
 * navigation mesh came from a file on disk or was built anew. Between bakes the tests move the
 * block, spoil the file's bytes, or edit the mesh inside it and save it with a matching checksum.
 * The outcome is read from the bake info, the files left behind and the captured log. The last
 * group does the same for meshes shipped with the game, which it makes by moving a cache file into
 * another directory.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include <DetourNavMesh.h>

#include <cmath>
#include <cstring>

#include "nav_fixture.h"
#include "platform/nav/nav_ahead.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_cache.h"
#include "testing/temp_dir.h"

namespace sb::testing {
namespace {

namespace fs = std::filesystem;

// Stream buffer iterators take the bytes as they are, whitespace included. A file that can't be
// opened gives an empty vector.
std::vector<char> ReadAll(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Truncating matters when the new content is shorter, as the old tail would otherwise stay. The
// temporary stream closes here, so the next bake sees the whole file.
void WriteAll(const fs::path& file, const std::vector<char>& bytes) {
  std::ofstream(file, std::ios::binary | std::ios::trunc)
      .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Each test has a cache directory; every bake is cached (threshold 0) unless a test says not.
class CacheTest : public ::testing::Test {
 protected:
  // The console setting is static and outlives the test, so the destructor has to turn it back on.
  // The tests look for warnings in the log member instead.
  CacheTest() { Log::SetConsoleEnabled(false); }
  ~CacheTest() override { Log::SetConsoleEnabled(true); }

  // A fresh engine and system (as at the next start of the game) baking the level.
  NavMeshBakeInfo BakeLevel(float blockX = 0.0f, double thresholdMs = 0.0) {
    // The engine dies with this call, so what one bake passes to the next is just the files under
    // dir.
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
    block.transform().SetPosition(Vec3(blockX, 1, 0));
    // The block covers z from -2 to 2 between the walker at x = -8 and its goal at x = 8, for
    // blockX 0 and 3 alike. The straight way is therefore closed, and arriving shows that the mesh
    // has the obstacle in it.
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
  // The active scene of a new engine is cached under the name Untitled. The tests that expect this
  // file to exist rely on that.
  fs::path CacheFile() const { return NavCachePath(dir / "navmesh", "Untitled"); }
  bool Warned() const { return log.AnyContaining("is damaged"); }

  TempDir temp{"sb-nav"};
  fs::path dir = temp.path();
  LogCapture log;
};

// In the bake info, fromCache means the mesh was read from a file and cached means this bake wrote
// one, so the two bakes show opposite values.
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

// The file name comes from the scene's name, so both layouts share one file and the second bake
// overwrites the first. The third bake, with the block still at 3, must then find its own mesh
// there.
TEST_F(CacheTest, AChangedSceneIsBakedAgainAndReplacesTheFile) {
  BakeLevel(0.0f);
  const std::vector<char> before = ReadAll(CacheFile());
  const NavMeshBakeInfo moved = BakeLevel(3.0f);
  EXPECT_FALSE(moved.fromCache);
  EXPECT_TRUE(moved.cached);
  EXPECT_NE(ReadAll(CacheFile()), before);
  EXPECT_FALSE(Warned());  // stale is normal, not damage
  EXPECT_TRUE(BakeLevel(3.0f).fromCache);
}

// One way to spoil a cache file: apply edits the raw bytes in place. The name becomes part of the
// test's name, so it may hold just letters, digits and underscores.
struct Damage {
  const char* name;
  std::function<void(std::vector<char>&)> apply;
};

class DamagedCacheTest : public CacheTest, public ::testing::WithParamInterface<Damage> {};

TEST_P(DamagedCacheTest, IsBakedAgainWithAWarningAndRewritten) {
  BakeLevel();
  std::vector<char> bytes = ReadAll(CacheFile());
  // The edits index from the end and up to byte 31 without checking, so a file that is missing or
  // tiny has to stop the test here.
  ASSERT_GT(bytes.size(), 100u);
  GetParam().apply(bytes);
  WriteAll(CacheFile(), bytes);
  const NavMeshBakeInfo info = BakeLevel();
  EXPECT_FALSE(info.fromCache);
  EXPECT_TRUE(info.cached);
  EXPECT_TRUE(Warned());
  EXPECT_TRUE(log.AnyContaining(CacheFile().string()));
  // Warned searches the whole captured log, so the expected warning must go before the next bake
  // can be shown to give none.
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
                 // Eight bytes of 0x7f read the same in either byte order and stay positive even
                 // as a signed number, about 9.2e18. A reader that reserved that much before
                 // comparing it with the file's length would fail.
                 for (int i = 24; i < 32; ++i) b[i] = '\x7f';  // the header's data size
               }}),
    [](const auto& info) { return std::string(info.param.name); });

// Crafted files: edited counts and indices inside the mesh data, with the file's checksum made
// to match again, as someone editing the file on purpose would.
struct Craft {
  const char* name;
  std::function<void(NavMeshData&)> apply;
  const char* reason;  // part of the warning
};

// Rounds up to a multiple of four: 13 becomes 16, and 12 stays 12.
std::size_t Align4(std::size_t n) {
  return (n + 3) & ~std::size_t{3};
}

// The header is the first thing in a tile. The reference points into the vector, so edits change
// the tile itself, and resizing the vector can leave the reference dangling.
dtMeshHeader& HeaderOf(std::vector<unsigned char>& tile) {
  return *reinterpret_cast<dtMeshHeader*>(tile.data());
}

// Byte offsets of a tile's arrays, as Detour lays them out.
struct TileLayout {
  // Each offset is the one before it plus the padded sizes of the arrays between, taken from the
  // header's counts. With 5 vertices of 12 bytes, for example, the polygons start 60 bytes after
  // the padded header. A layout must be built from counts that still match the tile, or its
  // offsets point into the wrong array. The off-mesh connections begin at end.
  std::size_t polys, details, detailTris, nodes, end;
  explicit TileLayout(const dtMeshHeader& h) {
    polys = Align4(sizeof(dtMeshHeader)) + Align4(12 * h.vertCount);
    details =
        polys + Align4(sizeof(dtPoly) * h.polyCount) + Align4(sizeof(dtLink) * h.maxLinkCount);
    detailTris =
        details + Align4(sizeof(dtPolyDetail) * h.detailMeshCount) + Align4(12 * h.detailVertCount);
    nodes = detailTris + Align4(4 * h.detailTriCount);
    end = nodes + Align4(sizeof(dtBVNode) * h.bvNodeCount);
  }
};

// The offset is in bytes, not in elements, and isn't checked against the tile's size.
template <class T>
T& At(std::vector<unsigned char>& tile, std::size_t offset) {
  return *reinterpret_cast<T*>(tile.data() + offset);
}

class CraftedCacheTest : public CacheTest, public ::testing::WithParamInterface<Craft> {};

// Takes a good cache file apart, edits the mesh, and writes it back under the same key. Key and
// checksum then both match, so just a check of the mesh's own contents can turn the file down.
TEST_P(CraftedCacheTest, IsRefusedBeforeDetourReadsItAndBakedAgain) {
  BakeLevel();
  const std::vector<char> file = ReadAll(CacheFile());
  uint64_t key;
  // The key is the eight bytes at offset 16 of the file. Keeping it matters: with another key the
  // file would count as stale and be replaced without the warning this test expects.
  std::memcpy(&key, file.data() + 16, sizeof key);
  std::vector<unsigned char> bytes;
  std::string why;
  ASSERT_EQ(ReadNavCache(CacheFile(), key, bytes, why), NavCacheRead::Hit);
  NavMeshData data;
  ASSERT_TRUE(Deserialize(bytes, data, why)) << why;
  ASSERT_FALSE(data.tiles.empty());
  GetParam().apply(data);
  ASSERT_TRUE(WriteNavCache(CacheFile(), key, Serialize(data), why));

  const NavMeshBakeInfo info = BakeLevel();
  EXPECT_FALSE(info.fromCache);
  EXPECT_TRUE(info.cached);
  EXPECT_TRUE(log.AnyContaining(CacheFile().string() + " is damaged"));
  EXPECT_TRUE(log.AnyContaining(GetParam().reason))
      << (log.lines().empty() ? std::string("no log") : log.lines().back().text);
  // This message would mean that the mesh had got as far as Detour.
  EXPECT_FALSE(log.AnyContaining("Detour refused"));
  log.Clear();
  EXPECT_TRUE(BakeLevel().fromCache);
}

// The sizes are picked to catch careless arithmetic as well. For example, 1 << 30 vertices of 12
// bytes come to exactly three times 2^32, which is 0 in 32 bits and would pass a size check done
// in that width.
INSTANTIATE_TEST_SUITE_P(
    Cases, CraftedCacheTest,
    ::testing::Values(
        Craft{"MorePolygons", [](NavMeshData& d) { HeaderOf(d.tiles[0]).polyCount += 1; },
              "its tile 0 is damaged: its counts make"},
        Craft{"ManyMoreVertices", [](NavMeshData& d) { HeaderOf(d.tiles[0]).vertCount = 1 << 30; },
              "more than the mesh holds"},
        Craft{"ANegativeCount", [](NavMeshData& d) { HeaderOf(d.tiles[0]).detailTriCount = -4; },
              "its detail triangle count is -4"},
        Craft{"NoLinks", [](NavMeshData& d) { HeaderOf(d.tiles[0]).maxLinkCount = 0; },
              "no room for links"},
        Craft{"AnOffMeshLinkToAMissingPolygon",
              [](NavMeshData& d) {
                std::vector<unsigned char>& t = d.tiles[0];
                HeaderOf(t).offMeshConCount = 1;
                // The tile grows by one zeroed connection so that its size agrees with the new
                // count and the check gets as far as the polygon number. This must come before the
                // write below, which lands in the added bytes, and the header is looked up again
                // because growing can move the data.
                t.resize(t.size() + Align4(sizeof(dtOffMeshConnection)), 0);
                At<dtOffMeshConnection>(t, TileLayout(HeaderOf(t)).end).poly = 60000;
              },
              "off-mesh connection 0 names polygon 60000"},
        Craft{"APolygonCornerOutOfRange",
              [](NavMeshData& d) {
                std::vector<unsigned char>& t = d.tiles[0];
                // 0xfff0 is the 65520 that the expected warning names.
                At<dtPoly>(t, TileLayout(HeaderOf(t)).polys).verts[1] = 0xfff0;
              },
              "its polygon 0 names vertex 65520"},
        Craft{"ANeighbourOutOfRange",
              [](NavMeshData& d) {
                std::vector<unsigned char>& t = d.tiles[0];
                // Detour stores a neighbour as its index plus one and marks links to other tiles
                // with the top bit. 0x7000 has that bit clear, so it names polygon 28671 of this
                // same tile.
                At<dtPoly>(t, TileLayout(HeaderOf(t)).polys).neis[0] = 0x7000;
              },
              "names neighbour"},
        Craft{"ADetailMeshPastItsArrays",
              [](NavMeshData& d) {
                std::vector<unsigned char>& t = d.tiles[0];
                // Close to the top of 32 bits: adding a triangle count of 16 would wrap round to 0
                // and look in range, so the sum needs a wider type.
                At<dtPolyDetail>(t, TileLayout(HeaderOf(t)).details).triBase = 0xfffffff0u;
              },
              "detail mesh reaches past"},
        Craft{"ABoundingVolumeLeafOutOfRange",
              [](NavMeshData& d) {
                std::vector<unsigned char>& t = d.tiles[0];
                // Without a node the write below would hit whatever follows the node array. A
                // failed assertion leaves just this lambda, not the test that called it.
                ASSERT_GT(HeaderOf(t).bvNodeCount, 0);
                // A node with i of zero or more is a leaf, and i is its polygon.
                At<dtBVNode>(t, TileLayout(HeaderOf(t)).nodes).i = 1 << 20;
              },
              "bounding-volume node 0 points outside"},
        Craft{"ABoundingVolumeSkipPastTheEnd",
              [](NavMeshData& d) {
                std::vector<unsigned char>& t = d.tiles[0];
                // A negative i tells how many nodes to skip when the box is missed, so this one
                // would jump 1048576 nodes ahead.
                At<dtBVNode>(t, TileLayout(HeaderOf(t)).nodes).i = -(1 << 20);
              },
              "bounding-volume node 0 points outside"},
        Craft{"ANotANumberCorner",
              [](NavMeshData& d) {
                std::vector<unsigned char>& t = d.tiles[0];
                // This is the first coordinate of the first vertex. NaN makes every ordered
                // comparison false, so a test for being below a minimum or above a maximum would
                // let it through.
                At<float>(t, Align4(sizeof(dtMeshHeader))) = std::nanf("");
              },
              "not a number"},
        Craft{"AHugeTileTable", [](NavMeshData& d) { d.maxTiles = 1 << 21; }, "out of range"},
        Craft{"AnOtherFormat", [](NavMeshData& d) { HeaderOf(d.tiles[0]).version += 1; },
              "not a tile of this version"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CacheTest, AnUnwritableDirectoryIsReportedAndTheBakeStillWorks) {
  // With a plain file in its place the cache directory can't be created. BakeLevel itself checks
  // that the walker still arrives.
  std::ofstream(dir / "navmesh") << "a file where the directory should be";
  const NavMeshBakeInfo info = BakeLevel();
  EXPECT_FALSE(info.cached);
  EXPECT_TRUE(log.AnyContaining("navigation mesh cache not written: can't create"));
}

TEST(NavCachePath, SceneNamesBecomeSafeFileNames) {
  const fs::path dir = "/tmp/cache";
  EXPECT_EQ(NavCachePath(dir, "GamePlay").parent_path(), dir);
  const fs::path odd = NavCachePath(dir, "../../etc/passwd");
  // The six characters of the two leading parent steps and the later slash all turn into
  // underscores, so the name can't lead out of dir. Calling rfind with position 0 tests for a
  // prefix, and what follows the dash is left open.
  EXPECT_EQ(odd.parent_path(), dir);
  EXPECT_EQ(odd.filename().string().find('/'), std::string::npos);
  EXPECT_EQ(odd.filename().string().rfind("______etc_passwd-", 0), 0u) << odd;
  // Names that clean up alike still get files of their own.
  EXPECT_NE(NavCachePath(dir, "a/b"), NavCachePath(dir, "a_b"));
}

// Meshes baked ahead and shipped: read before the cache, never written, checked by key.
class ShippedTest : public CacheTest {
 protected:
  // The ground and block must stay the same as in BakeLevel, because the key is made from the
  // scene and a mesh shipped from there has to match here. The walker is left out, and the tests
  // expect that to make no difference to the key.
  NavMeshBakeInfo LoadLevel(float blockX) {
    Engine engine;
    NavMeshSystemDef def;
    def.shippedDirectory = dir / "shipped";
    def.cacheDirectory = dir / "navmesh";
    def.cacheThresholdMs = 0.0;
    auto& nav = engine.AddSystem<NavMeshSystem>(def);
    Scene& scene = engine.scenes().GetActiveScene();
    GameObject& ground = scene.CreateObject("Ground");
    ground.transform().SetLocalScale(Vec3(3, 1, 3));
    ground.AddComponent<MeshCollider>().primitive = MeshPrimitive::Plane;
    GameObject& block = scene.CreateObject("Block");
    block.transform().SetPosition(Vec3(blockX, 1, 0));
    block.AddComponent<BoxCollider>().size = Vec3(4, 2, 4);
    nav.Bake(scene);
    EXPECT_TRUE(nav.hasMesh());
    return nav.lastBake();
  }
  // Ships what a bake of the level with the block at blockX wrote to the cache.
  void Ship(float blockX) {
    // Moving the file rather than copying it leaves the cache empty, so a cache file found after
    // LoadLevel was written by LoadLevel.
    BakeLevel(blockX);
    fs::create_directories(dir / "shipped");
    fs::rename(CacheFile(), dir / "shipped" / "Untitled.navmesh");
  }
};

TEST_F(ShippedTest, ACurrentShippedMeshIsReadAndNothingIsBakedOrCached) {
  Ship(0.0f);
  const NavMeshBakeInfo info = LoadLevel(0.0f);
  EXPECT_TRUE(info.fromCache);
  EXPECT_TRUE(info.shipped);
  EXPECT_FALSE(info.cached);
  EXPECT_FALSE(fs::exists(CacheFile()));
  EXPECT_FALSE(Warned());
}

// The block has moved from 0 to 3, so the keys differ. The new mesh goes to the cache, and the
// shipped file is compared byte for byte to show it wasn't touched.
TEST_F(ShippedTest, AStaleShippedMeshFallsBackToABakeAndIsLeftAlone) {
  Ship(0.0f);
  const std::vector<char> shipped = ReadAll(dir / "shipped" / "Untitled.navmesh");
  const NavMeshBakeInfo info = LoadLevel(3.0f);
  EXPECT_FALSE(info.shipped);
  EXPECT_TRUE(info.cached);
  EXPECT_EQ(ReadAll(dir / "shipped" / "Untitled.navmesh"), shipped);
  EXPECT_FALSE(Warned());
}

TEST_F(ShippedTest, ADamagedShippedMeshIsReportedAndBakedAround) {
  Ship(0.0f);
  std::vector<char> bytes = ReadAll(dir / "shipped" / "Untitled.navmesh");
  // One flipped bit leaves the length as it was, so the damage shows just in the content.
  bytes[bytes.size() - 7] ^= 0x40;
  WriteAll(dir / "shipped" / "Untitled.navmesh", bytes);
  const NavMeshBakeInfo info = LoadLevel(0.0f);
  EXPECT_FALSE(info.shipped);
  EXPECT_TRUE(Warned());
  EXPECT_TRUE(log.AnyContaining((dir / "shipped" / "Untitled.navmesh").string()));
}

TEST_F(ShippedTest, TheCheckTellsMissingStaleDamagedAndCurrentApart) {
  Engine engine;
  Scene& scene = engine.scenes().GetActiveScene();
  GameObject& ground = scene.CreateObject("Ground");
  ground.transform().SetLocalScale(Vec3(3, 1, 3));
  ground.AddComponent<MeshCollider>().primitive = MeshPrimitive::Plane;
  GameObject& block = scene.CreateObject("Block");
  block.transform().SetPosition(Vec3(0, 1, 0));
  block.AddComponent<BoxCollider>().size = Vec3(4, 2, 4);
  const std::vector<GameObject*> roots = scene.rootObjects();
  std::vector<std::string> warnings;
  // The key is worked out from the root objects without baking, which lets a shipped file be
  // checked against a scene cheaply.
  const uint64_t key = NavBakeSourceOf({roots.begin(), roots.end()}, "Untitled", warnings).key;
  // ShippedNavMeshPath adds the navmesh folder itself, so the file lies beside the ones BakeLevel
  // caches but has no hash in its name. The missing case has to be checked before the rename below
  // puts a file there.
  const fs::path file = ShippedNavMeshPath(dir, "Untitled");
  EXPECT_EQ(file, dir / "navmesh" / "Untitled.navmesh");
  EXPECT_NE(CheckShippedNavMesh(file, key).find("missing"), std::string::npos);
  BakeLevel(0.0f);  // writes dir/navmesh/Untitled-HASH.navmesh
  fs::rename(CacheFile(), file);
  // An empty answer means the file is current; otherwise the text says what is wrong.
  EXPECT_EQ(CheckShippedNavMesh(file, key), "");
  EXPECT_NE(CheckShippedNavMesh(file, key + 1).find("stale"), std::string::npos);
  std::vector<char> bytes = ReadAll(file);
  bytes.resize(bytes.size() / 2);
  WriteAll(file, bytes);
  EXPECT_NE(CheckShippedNavMesh(file, key).find("damaged"), std::string::npos);
}

}  // namespace
}  // namespace sb::testing
