#pragma once
// Navigation meshes baked ahead of play and shipped with the game: assets/navmesh/SCENE.navmesh,
// one per scene with static geometry, in the cache's file format (nav_cache.h) and keyed the same
// way, so a scene changed since its bake is seen at once. `shiftbot --bake-navmesh` writes them;
// `shiftbot --check` reports a missing or stale one; at load, NavMeshSystem reads the shipped file
// first and bakes only when it is missing or stale.
//
//   NavBakeSourceOf(roots, scene, warnings)   what a scene's mesh is baked from, and its key
//   ShippedNavMeshPath(assetsRoot, scene)     where its shipped mesh lives
//   CheckShippedNavMesh(file, key)            empty when current, else what is wrong with it

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_settings.h"

namespace sb {

struct NavBakeSource {
  NavGeometry geometry;
  NavMeshBakeSettings settings;
  uint64_t key = 0;
};

// Warnings (several or bad NavMeshSettings) are appended, each naming scene and object.
NavBakeSource NavBakeSourceOf(const std::vector<const GameObject*>& roots, const std::string& scene,
                              std::vector<std::string>& warnings);

std::filesystem::path ShippedNavMeshPath(const std::filesystem::path& assetsRoot,
                                         const std::string& scene);

std::string CheckShippedNavMesh(const std::filesystem::path& file, uint64_t key);

}  // namespace sb
