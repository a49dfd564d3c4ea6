/*
 * Works out what a scene's navigation mesh is baked from and whether the shipped file still
 * matches it. NavBakeSourceOf collects the static geometry and the settings and hashes both into a
 * key; CheckShippedNavMesh reads a file against such a key. CheckNavMeshShipped joins the two as
 * an asset check, which is registered during static initialisation.
 */
#include "platform/nav/nav_ahead.h"

#include <DetourNavMesh.h>

#include "platform/data/check_assets.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_cache.h"

namespace sb {
namespace {

// Bumped whenever the bake's output for the same input changes.
constexpr uint32_t kBakeFormat = 1;

// Each hash is seeded with the one before, so the result depends on all the inputs and on their
// order. Reordering these lines changes every key and makes the files already baked stale.
uint64_t BakeKey(const NavGeometry& g, const NavMeshBakeSettings& s) {
  const uint32_t versions[2] = {kBakeFormat, static_cast<uint32_t>(DT_NAVMESH_VERSION)};
  const float settings[6] = {s.agentRadius,   s.agentHeight, s.agentMaxClimb,
                             s.agentMaxSlope, s.cellSize,    s.cellHeight};
  uint64_t h = HashBytes(versions, sizeof versions);
  h = HashBytes(settings, sizeof settings, h);
  h = HashBytes(g.vertices.data(), g.vertices.size() * sizeof(float), h);
  h = HashBytes(g.triangles.data(), g.triangles.size() * sizeof(int), h);
  // Solids are hashed member by member, which keeps any padding in the struct out of the key. A
  // new member that affects the bake has to be added here too.
  for (const NavSolid& solid : g.solids) {
    h = HashBytes(&solid.center, sizeof solid.center, h);
    h = HashBytes(solid.axes, sizeof solid.axes, h);
    h = HashBytes(&solid.halfExtents, sizeof solid.halfExtents, h);
  }
  return h;
}

// The scene's enabled NavMeshSettings on an active object (the first, if a designer put in
// several), checked.
NavMeshBakeSettings SettingsOf(const std::vector<const GameObject*>& roots,
                               const std::string& scene, std::vector<std::string>& warnings) {
  const NavMeshSettings* found = nullptr;
  int count = 0;
  for (const GameObject* root : roots) {
    root->VisitDepthFirst(false, [&](const GameObject& o) {
      for (NavMeshSettings* s : o.GetComponents<NavMeshSettings>()) {
        if (!s->enabled()) continue;
        // The first one found is used; counting goes on only for the warning below.
        if (!found) found = s;
        ++count;
      }
      return true;
    });
  }
  if (!found) return DefaultNavMeshBakeSettings();
  const std::string where = "NavMeshSettings on " + found->gameObject().Path();
  if (count > 1)
    warnings.push_back("scene '" + scene + "' has " + std::to_string(count) +
                       " NavMeshSettings; baking with the one on " + found->gameObject().Path());
  return Validated(found->ToBakeSettings(), where, warnings);
}

// A scene whose static geometry has no current shipped mesh would bake on its first play.
void CheckNavMeshShipped(const CheckedFile& file, std::vector<std::string>& problems) {
  if (file.prefab || file.assetsRoot.empty()) return;
  std::vector<std::string> ignored;  // the settings' own check reports bad values
  const NavBakeSource source = NavBakeSourceOf(file.roots, file.name, ignored);
  // Without static geometry there is nothing to bake, so a missing file is no problem.
  if (source.geometry.empty()) return;
  const std::filesystem::path path = ShippedNavMeshPath(file.assetsRoot, file.name);
  const std::string wrong = CheckShippedNavMesh(path, source.key);
  if (wrong.empty()) return;
  problems.push_back(file.shownRoot + "/navmesh/" + file.name + ".navmesh: " + wrong +
                     "; run shiftbot --bake-navmesh");
}

// The comma expression makes the call and yields true, so initialising this constant is what
// registers the check.
[[maybe_unused]] const bool kNavMeshShippedCheckAdded = (AddAssetCheck(&CheckNavMeshShipped), true);

}  // namespace

NavBakeSource NavBakeSourceOf(const std::vector<const GameObject*>& roots, const std::string& scene,
                              std::vector<std::string>& warnings) {
  NavBakeSource out;
  out.geometry = CollectStaticGeometry(roots);
  out.settings = SettingsOf(roots, scene, warnings);
  out.key = BakeKey(out.geometry, out.settings);
  return out;
}

std::filesystem::path ShippedNavMeshPath(const std::filesystem::path& assetsRoot,
                                         const std::string& scene) {
  // Scene names are letters, digits, _ and - only, so they make file names as they are.
  return assetsRoot / "navmesh" / (scene + ".navmesh");
}

// A matching key only shows that the file was baked from the same input. The bytes are therefore
// also deserialized, which reports a broken layout or tile as damaged; the decoded mesh itself is
// dropped.
std::string CheckShippedNavMesh(const std::filesystem::path& file, uint64_t key) {
  std::vector<unsigned char> bytes;
  std::string why;
  switch (ReadNavCache(file, key, bytes, why)) {
    case NavCacheRead::Missing:
      return "missing: the scene's navigation mesh isn't baked";
    case NavCacheRead::Stale:
      return "stale: the scene changed since its navigation mesh was baked";
    case NavCacheRead::Damaged:
      return "damaged: " + why;
    case NavCacheRead::Hit:
      break;
  }
  NavMeshData data;
  if (!Deserialize(bytes, data, why)) return "damaged: " + why;
  return "";
}

}  // namespace sb
