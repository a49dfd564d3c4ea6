#pragma once
// Internal: Recast's pipeline over gathered geometry, in square tiles (small tiles keep each
// tile's outlines short; one tile for a whole city of blocks takes seconds to triangulate). The
// result is Detour's data: the mesh's layout and each tile's data, which a dtNavMesh loads as
// they are and which the cache stores as they are.

#include <string>
#include <vector>

#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_settings.h"

namespace sb {

struct NavMeshData {
  float origin[3] = {0.0f, 0.0f, 0.0f};
  float tileSize = 1.0f;  // metres
  int maxTiles = 1;
  int maxPolys = 1;  // per tile
  std::vector<std::vector<unsigned char>> tiles;

  bool empty() const { return tiles.empty(); }
  int polygons() const;
};

// One byte string for the cache, and back: false with the reason when it doesn't parse or any
// tile's counts and indices don't fit its data (such a tile would make Detour read out of bounds).
std::vector<unsigned char> Serialize(const NavMeshData& data);
bool Deserialize(const std::vector<unsigned char>& bytes, NavMeshData& data, std::string& why);

struct NavBakeOutput {
  NavMeshData data;  // no tiles when nothing is walkable
  std::vector<std::string> warnings;
};

// False with the reason when Recast fails; geometry with nothing walkable is a success with no
// tiles. Tiles bake on at most UsableCores() threads. Areas of more than kMaxNavCells cells are
// coarsened to fit (with a warning).
bool BakeNavMesh(const NavGeometry& geometry, const NavMeshBakeSettings& settings,
                 NavBakeOutput& out, std::string& error);

// The cores the bake may use: those this process is allowed to run on.
int UsableCores();

inline constexpr long long kMaxNavCells = 2048ll * 2048ll;
inline constexpr int kNavTileCells = 32;

}  // namespace sb
