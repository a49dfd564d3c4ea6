#pragma once
// Navigation: the EngineSystem that bakes each loaded scene's navigation mesh (Recast) and moves
// its agents through one crowd (Detour), with avoidance between them. Install it once:
// engine.AddSystem<NavMeshSystem>() (no cache), or with a NavMeshSystemDef.
//
//   NavMeshSystem::Find()          the current engine's system, or null
//   SceneLoaded                    bakes the new active scene (Bake below)
//   Bake(scene), Clear()           bake from the scene's static geometry now; drop the mesh
//   hasMesh(), lastBake()          the mesh and how its last bake went
//   SamplePosition(p, ...)         the nearest point on the mesh within a search box
//   AdvanceTweens                  steps the crowd by the frame's game time (after Update and
//                                  routines, before LateUpdate) and moves the agents' objects
//   Step(seconds)                  the same step by an explicit time (tests, benchmarks)
//   agentCount(), capacity()       agents in the crowd and its slots (it grows as needed)
//
// What counts as static geometry is in nav_geometry.h; the bake settings come from the scene's
// NavMeshSettings (nav_mesh_settings.h). The mesh is baked in tiles of 32 cells, on a few worker
// threads that are done before Bake returns. A scene with nothing walkable gets an empty mesh:
// its agents stay where they are and report no path.
//
// Shipped meshes: with a shippedDirectory, a scene's mesh baked ahead (nav_ahead.h) is read
// from there when it is current; otherwise the cache below, then a bake.
//
// The cache: a bake slower than cacheThresholdMs is written to cacheDirectory (the game uses
// DATA_DIR/navmesh), one file per scene, keyed by a hash of the geometry and settings it was
// baked from. A later load with the same key reads the file instead of baking; a file that is
// stale (the scene changed) is rebaked and replaced, and one that is damaged (bad header, length
// or checksum, or Detour refuses it) is rebaked with a warning. Nothing is cached without a
// directory.

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.h"

namespace sb {

class NavMeshAgent;

struct NavMeshSystemDef {
  std::filesystem::path shippedDirectory;  // meshes baked ahead (nav_ahead.h); empty: none
  std::filesystem::path cacheDirectory;    // empty: no cache
  double cacheThresholdMs = 50.0;          // bakes at least this slow are cached
  int initialCapacity = 32;                // crowd slots before the first growth
};

NavMeshSystemDef DefaultNavMeshSystemDef();

struct NavMeshBakeInfo {
  std::string scene;
  bool fromCache = false;  // read from a file, shipped or cached
  bool shipped = false;    // the one shipped with the game
  bool cached = false;     // written to the cache by this bake
  double milliseconds = 0.0;
  int polygons = 0;   // 0: nothing walkable
  int triangles = 0;  // of the source geometry
};

class NavMeshSystem final : public EngineSystem {
 public:
  NavMeshSystem();
  explicit NavMeshSystem(NavMeshSystemDef def);
  ~NavMeshSystem() override;
  NavMeshSystem(const NavMeshSystem&) = delete;
  NavMeshSystem& operator=(const NavMeshSystem&) = delete;

  static NavMeshSystem* Find();

  // Baking
  void Bake(Scene& scene);
  void Clear();
  bool hasMesh() const;
  const NavMeshBakeInfo& lastBake() const;

  // Queries
  std::optional<Vec3> SamplePosition(const Vec3& position, const Vec3& halfExtents) const;

  // Stepping
  void AdvanceTweens(Engine& engine) override;
  void Step(float seconds);

  int agentCount() const;
  int capacity() const;

  void SceneLoaded(Engine& engine, Scene& scene) override;
  void SceneUnloading(Engine& engine, Scene& scene) override;

  struct Impl;
  Impl& impl() { return *impl_; }  // internal: for the agents

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace sb
