/*
 * Builds each scene in name order, gathers its geometry, and bakes and writes a mesh unless the
 * one on disk already matches the geometry's key. The paths of scenes that load and have geometry
 * are collected on the way, and the final pass deletes .navmesh files outside that set. A scene
 * that fails is reported and makes the result 1, but the rest are still processed.
 */
#include "app/bake_navmesh.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <set>
#include <system_error>

#include "platform/core/engine.h"
#include "platform/data/scene_loader.h"
#include "platform/nav/nav_ahead.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_cache.h"

namespace sb {
namespace {

// A folder that can't be opened gives an empty list, because ec takes the error instead of an
// exception. Directory order is unspecified, so sorting keeps the output the same from run to run.
std::vector<std::string> SceneNames(const std::filesystem::path& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec))
    if (entry.path().extension() == ".json" && IsValidSceneName(entry.path().stem().string()))
      out.push_back(entry.path().stem().string());
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

int RunBakeNavMesh(const AppOptions& options, std::ostream& out) {
  const std::filesystem::path& assets = options.assetsDir;
  int status = 0;
  std::set<std::filesystem::path> wanted;
  Engine engine;
  JsonSceneSource source(engine, assets);
  for (const std::string& name : SceneNames(assets / "scenes")) {
    std::string error;
    std::unique_ptr<SceneData> data = source.Read(name, error);
    Scene scene(name, -1);
    std::vector<std::string> problems;
    if (data)
      problems = source.BuildAll(*data, scene);
    else
      problems.push_back(error);
    // One problem is enough to skip the scene, so a mesh is never baked from a partly built one.
    if (!problems.empty()) {
      for (const std::string& p : problems) out << p << "\n";
      status = 1;
      continue;
    }
    const std::vector<GameObject*> roots = scene.rootObjects();
    std::vector<std::string> warnings;
    const NavBakeSource bake =
        NavBakeSourceOf(std::vector<const GameObject*>(roots.begin(), roots.end()), name, warnings);
    for (const std::string& w : warnings) out << "warning " << w << "\n";
    if (bake.geometry.empty()) continue;
    const std::filesystem::path file = ShippedNavMeshPath(assets, name);
    // Recorded before the check, so that the cleanup spares a file that is already current as well
    // as one written now.
    wanted.insert(file);
    // An empty answer means the file fits this key; any text is a reason to bake again.
    if (CheckShippedNavMesh(file, bake.key).empty()) {
      out << "navmesh " << name << ": current\n";
      continue;
    }
    const auto start = std::chrono::steady_clock::now();
    NavBakeOutput baked;
    std::string why;
    // The write is tried only after a successful bake, and whichever step fails leaves its reason
    // in why. The time printed below covers both.
    if (!BakeNavMesh(bake.geometry, bake.settings, baked, why) ||
        !WriteNavCache(file, bake.key, Serialize(baked.data), why)) {
      out << file.string() << ": " << why << "\n";
      status = 1;
      continue;
    }
    for (const std::string& w : baked.warnings) out << "warning " << name << ": " << w << "\n";
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    char line[160];
    std::snprintf(line, sizeof line, "navmesh %s: baked %d polygons in %.0f ms on %d threads\n",
                  name.c_str(), baked.data.polygons(), ms, UsableCores());
    out << line;
  }
  // A mesh left from a scene that is gone or has nothing to walk on any more.
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(assets / "navmesh", ec)) {
    if (entry.path().extension() != ".navmesh" || wanted.count(entry.path())) continue;
    std::filesystem::remove(entry.path(), ec);
    out << "navmesh " << entry.path().stem().string() << ": removed (no such scene to walk)\n";
  }
  out.flush();
  return status;
}

}  // namespace sb
