/*
 * Turns static geometry into Detour navigation tiles, and writes and reads them as bytes.
 * BakeNavMesh sets up one configuration for the whole area, splits it into a grid and has several
 * threads run BakeTile, which takes a tile through Recast's stages from height field to polygons
 * and then to Detour's format. Serialize and Deserialize must agree on field order and widths.
 * Deserialize passes each tile through CheckTile before accepting it, because Detour trusts the
 * counts and indices it finds there.
 */
#include "platform/nav/nav_bake.h"

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <thread>

#include <sched.h>

#include "platform/data/field_codecs.h"

namespace sb {
namespace {

// Polygons get this flag: Detour's default query filter skips polygons without flags.
constexpr unsigned short kWalkableFlag = 1;
// Detour's 32-bit polygon references leave 22 bits for the tile and polygon indices.
constexpr int kRefBits = 22;
// Upper bound on workers, the calling thread included.
constexpr int kMaxBakeThreads = 8;

// Keeps Recast's error lines for the failure message.
class BakeContext final : public rcContext {
 public:
  // The base class turns logging and timing on together; logging must stay on for doLog to be
  // called, while the timers aren't needed.
  BakeContext() : rcContext(true) { enableTimer(false); }
  std::string lastError;

 protected:
  void doLog(const rcLogCategory category, const char* msg, const int len) override {
    if (category == RC_LOG_ERROR) lastError.assign(msg, static_cast<std::size_t>(len));
  }
};

// Recast's objects must go back through the free function of their own type; the overloads let one
// deleter serve all of them.
struct Freer {
  void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
  void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
  void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
  void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
  void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using Owned = std::unique_ptr<T, Freer>;

// The fewest bits that can number `count` things: 5 needs 3 bits, 4 needs 2, and 1 or 0 needs
// none.
int BitsFor(int count) {
  int bits = 0;
  while ((1 << bits) < count) ++bits;
  return bits;
}

// The whole area's configuration; each tile takes a copy with its own bounds.
rcConfig MakeConfig(const NavGeometry& g, const NavMeshBakeSettings& s, NavBakeOutput& out) {
  rcConfig c;
  std::memset(&c, 0, sizeof c);
  c.cs = s.cellSize;
  c.ch = s.cellHeight;
  // A surface ends up at the top of its voxel, up to a cell height above where it is; the floor
  // just under the lowest surface puts that one (the ground, mostly) where it really is.
  const float bmin[3] = {g.min.x, g.min.y - 0.99f * s.cellHeight, g.min.z};
  // The ceiling is raised by the agent's height, so the highest surface still has headroom inside
  // the field.
  const float bmax[3] = {g.max.x, g.max.y + s.agentHeight, g.max.z};
  const double area = double(bmax[0] - bmin[0]) * double(bmax[2] - bmin[2]);
  // The cell count is the area over the cell size squared. When it is over the limit, the size
  // that would just meet the limit is made 1% larger, which leaves the count about 2% below it
  // despite rounding.
  if (area / (double(c.cs) * c.cs) > double(kMaxNavCells)) {
    const float coarse = static_cast<float>(std::sqrt(area / double(kMaxNavCells))) * 1.01f;
    out.warnings.push_back("the walkable area spans " + FormatNumber(bmax[0] - bmin[0]) + " x " +
                           FormatNumber(bmax[2] - bmin[2]) + " m, too large for cellSize " +
                           FormatNumber(c.cs) + "; baking with cells of " + FormatNumber(coarse) +
                           " m");
    c.cs = coarse;
  }
  rcVcopy(c.bmin, bmin);
  rcVcopy(c.bmax, bmax);
  rcCalcGridSize(c.bmin, c.bmax, c.cs, &c.width, &c.height);
  c.walkableSlopeAngle = s.agentMaxSlope;
  // Voxel counts are rounded against the agent: height and radius up, climb down. With cells 0.3
  // high, a height of 2 becomes 7 voxels and a climb of 0.5 becomes 1; with cells 0.2 wide, a
  // radius of 0.5 becomes 3.
  c.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / c.ch));
  c.walkableClimb = static_cast<int>(std::floor(s.agentMaxClimb / c.ch));
  c.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / c.cs));
  // Twelve metres, counted in cells: 48 with cells of 0.25.
  c.maxEdgeLen = static_cast<int>(12.0f / c.cs);
  c.maxSimplificationError = 1.3f;
  // Both areas are in cells: isolated regions under 64 are dropped, and those under 400 are merged
  // into a neighbour where possible.
  c.minRegionArea = 8 * 8;
  c.mergeRegionArea = 20 * 20;
  c.maxVertsPerPoly = DT_VERTS_PER_POLYGON;
  c.tileSize = kNavTileCells;
  c.borderSize = c.walkableRadius + 3;  // tiles see this far past their edges, so they join up
  // Unlike the sizes above, the two detail values are in world units, so they are scaled by the
  // cell sizes.
  c.detailSampleDist = 6.0f * c.cs;
  c.detailSampleMaxError = 1.0f * c.ch;
  return c;
}

// Returns false so that a caller can report and leave in one statement.
bool Fail(BakeContext& ctx, const char* step, std::string& error) {
  error = std::string(step) + " failed" + (ctx.lastError.empty() ? "" : ": " + ctx.lastError);
  return false;
}

// The triangles whose footprint touches [min, max] in x and z.
void TrianglesIn(const NavGeometry& g, const float* min, const float* max, std::vector<int>& out) {
  out.clear();
  const float* v = g.vertices.data();
  for (std::size_t i = 0; i + 2 < g.triangles.size(); i += 3) {
    const float* a = v + g.triangles[i] * 3;
    const float* b = v + g.triangles[i + 1] * 3;
    const float* c = v + g.triangles[i + 2] * 3;
    // Compares bounding boxes, so a slanting triangle may be kept though it misses the tile, which
    // costs only time. The comparisons are strict: one that just touches the edge is kept.
    if (std::max({a[0], b[0], c[0]}) < min[0] || std::min({a[0], b[0], c[0]}) > max[0] ||
        std::max({a[2], b[2], c[2]}) < min[2] || std::min({a[2], b[2], c[2]}) > max[2])
      continue;
    // The indices still point into the shared vertex array, so no vertices are copied for a tile.
    out.insert(out.end(), {g.triangles[i], g.triangles[i + 1], g.triangles[i + 2]});
  }
}

// Each solid's inside as one unwalkable span per cell; where it meets its own top face the two
// merge and the top stays walkable.
bool FillSolids(rcContext& ctx, const NavGeometry& g, const rcConfig& c, rcHeightfield& hf) {
  for (const NavSolid& solid : g.solids) {
    if (solid.max.x < c.bmin[0] || solid.min.x > c.bmax[0] || solid.max.z < c.bmin[2] ||
        solid.min.z > c.bmax[2])
      continue;
    // The range of cells under the solid's bounds, clamped to this tile, since a solid may reach
    // over several tiles.
    const int x0 = std::max(0, static_cast<int>((solid.min.x - c.bmin[0]) / c.cs));
    const int x1 = std::min(c.width - 1, static_cast<int>((solid.max.x - c.bmin[0]) / c.cs));
    const int z0 = std::max(0, static_cast<int>((solid.min.z - c.bmin[2]) / c.cs));
    const int z1 = std::min(c.height - 1, static_cast<int>((solid.max.z - c.bmin[2]) / c.cs));
    for (int z = z0; z <= z1; ++z) {
      for (int x = x0; x <= x1; ++x) {
        float bottom, top;
        // The solid is sampled at the cell's centre; cells whose centre it misses get no span.
        if (!solid.VerticalSpan(c.bmin[0] + (x + 0.5f) * c.cs, c.bmin[2] + (z + 0.5f) * c.cs,
                                bottom, top))
          continue;
        // Rounded outwards so the span covers the solid: with cells 0.2 high, a solid from 0.35 to
        // 1.1 above the floor fills voxels 1 to 6. The upper end is limited to what a Recast span
        // can store.
        const int lo = std::max(0, static_cast<int>(std::floor((bottom - c.bmin[1]) / c.ch)));
        const int hi =
            std::min(RC_SPAN_MAX_HEIGHT, static_cast<int>(std::ceil((top - c.bmin[1]) / c.ch)));
        // Nothing is left of a solid that lies wholly below the floor or above the highest voxel.
        if (hi <= lo) continue;
        // When spans merge with tops no further apart than walkableClimb, Recast keeps the higher
        // area id. The null area is the lowest, so a walkable top face wins.
        if (!rcAddSpan(&ctx, hf, x, z, static_cast<unsigned short>(lo),
                       static_cast<unsigned short>(hi), RC_NULL_AREA, c.walkableClimb))
          return false;
      }
    }
  }
  return true;
}

// One tile's data, empty when nothing in it is walkable.
bool BakeTile(const NavGeometry& g, const rcConfig& area, const NavMeshBakeSettings& s, int tx,
              int ty, std::vector<unsigned char>& tile, std::string& error) {
  tile.clear();
  rcConfig c = area;
  const float side = c.tileSize * c.cs;
  const float border = c.borderSize * c.cs;
  // The border goes on both sides, so neighbouring tiles rasterize an overlapping strip. Only x
  // and z are moved below: the vertical bounds stay the area's, so heights in all tiles count from
  // the same floor.
  c.width = c.height = c.tileSize + 2 * c.borderSize;
  c.bmin[0] = area.bmin[0] + tx * side - border;
  c.bmin[2] = area.bmin[2] + ty * side - border;
  c.bmax[0] = area.bmin[0] + (tx + 1) * side + border;
  c.bmax[2] = area.bmin[2] + (ty + 1) * side + border;
  std::vector<int> triangles;
  TrianglesIn(g, c.bmin, c.bmax, triangles);
  if (triangles.empty()) return true;  // every solid has its faces among the triangles
  const int count = static_cast<int>(triangles.size() / 3);

  BakeContext ctx;
  Owned<rcHeightfield> solid(rcAllocHeightfield());
  if (!solid || !rcCreateHeightfield(&ctx, *solid, c.width, c.height, c.bmin, c.bmax, c.cs, c.ch))
    return Fail(ctx, "creating the height field", error);
  // Triangles start as unwalkable and the marking raises only those within the slope limit. The
  // steep ones are still rasterized, as obstacles.
  std::vector<unsigned char> areas(static_cast<std::size_t>(count), RC_NULL_AREA);
  rcMarkWalkableTriangles(&ctx, c.walkableSlopeAngle, g.vertices.data(), g.vertexCount(),
                          triangles.data(), count, areas.data());
  if (!rcRasterizeTriangles(&ctx, g.vertices.data(), g.vertexCount(), triangles.data(),
                            areas.data(), count, *solid, c.walkableClimb))
    return Fail(ctx, "rasterizing", error);
  if (!FillSolids(ctx, g, c, *solid)) return Fail(ctx, "filling solids", error);
  // The filters come after all spans are in, as they judge steps and headroom between spans. This
  // one goes first: it can make spans walkable again, which would undo the ledge filter's work.
  rcFilterLowHangingWalkableObstacles(&ctx, c.walkableClimb, *solid);
  rcFilterLedgeSpans(&ctx, c.walkableHeight, c.walkableClimb, *solid);
  rcFilterWalkableLowHeightSpans(&ctx, c.walkableHeight, *solid);

  Owned<rcCompactHeightfield> compact(rcAllocCompactHeightfield());
  if (!compact ||
      !rcBuildCompactHeightfield(&ctx, c.walkableHeight, c.walkableClimb, *solid, *compact))
    return Fail(ctx, "compacting the height field", error);
  // The compact field replaces the height field; freeing it now lowers the peak memory when
  // several tiles bake at once.
  solid.reset();
  // Shrinks the walkable area by the agent's radius, so a path followed by the agent's centre
  // keeps its body clear of walls.
  if (!rcErodeWalkableArea(&ctx, c.walkableRadius, *compact))
    return Fail(ctx, "eroding by the agent radius", error);
  // The regions are grown from this distance field, so it has to be built first.
  if (!rcBuildDistanceField(&ctx, *compact)) return Fail(ctx, "the distance field", error);
  // Passing the border size marks the border cells, so they produce no polygons and the mesh ends
  // at the tile's own edge.
  if (!rcBuildRegions(&ctx, *compact, c.borderSize, c.minRegionArea, c.mergeRegionArea))
    return Fail(ctx, "building regions", error);

  Owned<rcContourSet> contours(rcAllocContourSet());
  if (!contours ||
      !rcBuildContours(&ctx, *compact, c.maxSimplificationError, c.maxEdgeLen, *contours))
    return Fail(ctx, "building contours", error);
  // Success with an empty tile: there is geometry here, but no walkable floor was left.
  if (contours->nconts == 0) return true;
  Owned<rcPolyMesh> mesh(rcAllocPolyMesh());
  if (!mesh || !rcBuildPolyMesh(&ctx, *contours, c.maxVertsPerPoly, *mesh))
    return Fail(ctx, "building polygons", error);
  Owned<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
  if (!detail || !rcBuildPolyMeshDetail(&ctx, *mesh, *compact, c.detailSampleDist,
                                        c.detailSampleMaxError, *detail))
    return Fail(ctx, "building the detail mesh", error);
  if (mesh->npolys == 0) return true;

  for (int i = 0; i < mesh->npolys; ++i)
    mesh->flags[i] = mesh->areas[i] == RC_WALKABLE_AREA ? kWalkableFlag : 0;

  dtNavMeshCreateParams p;
  std::memset(&p, 0, sizeof p);
  p.verts = mesh->verts;
  p.vertCount = mesh->nverts;
  p.polys = mesh->polys;
  p.polyAreas = mesh->areas;
  p.polyFlags = mesh->flags;
  p.polyCount = mesh->npolys;
  p.nvp = mesh->nvp;
  p.detailMeshes = detail->meshes;
  p.detailVerts = detail->verts;
  p.detailVertsCount = detail->nverts;
  p.detailTris = detail->tris;
  p.detailTriCount = detail->ntris;
  // Detour takes the agent's sizes in world units, so these come from the settings and not from
  // the voxel counts in c.
  p.walkableHeight = s.agentHeight;
  p.walkableRadius = s.agentRadius;
  p.walkableClimb = s.agentMaxClimb;
  p.tileX = tx;
  p.tileY = ty;
  // The mesh's bounds have the border already taken off; those in c still include it and would
  // misplace the tile.
  rcVcopy(p.bmin, mesh->bmin);
  rcVcopy(p.bmax, mesh->bmax);
  p.cs = c.cs;
  p.ch = c.ch;
  // The tree lets Detour find polygons near a point without testing all of them.
  p.buildBvTree = true;
  unsigned char* data = nullptr;
  int size = 0;
  if (!dtCreateNavMeshData(&p, &data, &size)) {
    error = "Detour couldn't make the data of tile " + std::to_string(tx) + "," +
            std::to_string(ty) + " (" + std::to_string(mesh->npolys) + " polygons)";
    return false;
  }
  // Detour allocated the data, so it is copied into the vector and released with Detour's own
  // free.
  tile.assign(data, data + size);
  dtFree(data);
  return true;
}

// Appends the value's bytes as they lie in memory, so it suits plain types only and keeps the
// machine's byte order. Take is its inverse.
template <class T>
void Put(std::vector<unsigned char>& out, const T& value) {
  const auto* p = reinterpret_cast<const unsigned char*>(&value);
  out.insert(out.end(), p, p + sizeof value);
}

template <class T>
bool Take(const std::vector<unsigned char>& in, std::size_t& at, T& value) {
  // `at` never passes the end, so the subtraction can't wrap, whereas adding a large size to `at`
  // could. On failure neither `at` nor `value` changes.
  if (in.size() - at < sizeof value) return false;
  std::memcpy(&value, in.data() + at, sizeof value);
  at += sizeof value;
  return true;
}

}  // namespace

int NavMeshData::polygons() const {
  int n = 0;
  for (const auto& tile : tiles)
    if (tile.size() >= sizeof(dtMeshHeader))
      n += reinterpret_cast<const dtMeshHeader*>(tile.data())->polyCount;
  return n;
}

// The layout is the origin, the tile size, three 32-bit counts, then each tile behind its 32-bit
// length, so a tile of 100 bytes takes 104. The casts fix the widths that Deserialize reads back.
std::vector<unsigned char> Serialize(const NavMeshData& d) {
  std::vector<unsigned char> out;
  for (float f : d.origin) Put(out, f);
  Put(out, d.tileSize);
  Put(out, static_cast<int32_t>(d.maxTiles));
  Put(out, static_cast<int32_t>(d.maxPolys));
  Put(out, static_cast<uint32_t>(d.tiles.size()));
  for (const auto& tile : d.tiles) {
    Put(out, static_cast<uint32_t>(tile.size()));
    out.insert(out.end(), tile.begin(), tile.end());
  }
  return out;
}

namespace {

// More tiles than the largest bake makes (kMaxNavCells in kNavTileCells squares), with room.
constexpr int kMaxTiles = 1 << 14;

// Rounds up to a multiple of four, as Detour does for each array: 13 becomes 16, and 16 stays.
std::size_t Align4(uint64_t n) {
  return static_cast<std::size_t>((n + 3) & ~uint64_t{3});
}

// Where a tile's arrays start, in the order Detour lays them out after the header.
struct TileArrays {
  const unsigned char* verts;
  const unsigned char* polys;
  const unsigned char* details;
  const unsigned char* detailVerts;
  const unsigned char* detailTris;
  const unsigned char* nodes;
  const unsigned char* cons;
};

// Copies each float out, so `p` needs no particular alignment. The caller must have made sure that
// 4 * floats bytes are there.
bool AllFinite(const unsigned char* p, int floats) {
  for (int i = 0; i < floats; ++i) {
    float f;
    std::memcpy(&f, p + 4 * i, 4);
    if (!std::isfinite(f)) return false;
  }
  return true;
}

// The header: its magic and version, its counts, and a length the counts account for exactly.
bool CheckTileHeader(const std::vector<unsigned char>& tile, int maxPolys, dtMeshHeader& h,
                     std::string& why) {
  if (tile.size() < sizeof(dtMeshHeader)) {
    why = "it is shorter than a tile header";
    return false;
  }
  std::memcpy(&h, tile.data(), sizeof h);
  if (h.magic != DT_NAVMESH_MAGIC || h.version != DT_NAVMESH_VERSION) {
    why = "it is not a tile of this version";
    return false;
  }
  const struct {
    const char* name;
    int value;
  } counts[] = {{"polygon", h.polyCount},
                {"vertex", h.vertCount},
                {"link", h.maxLinkCount},
                {"detail mesh", h.detailMeshCount},
                {"detail vertex", h.detailVertCount},
                {"detail triangle", h.detailTriCount},
                {"bounding-volume node", h.bvNodeCount},
                {"off-mesh connection", h.offMeshConCount}};
  // Negative counts are ruled out before they are converted to unsigned 64-bit sizes below, where
  // they would turn huge.
  for (const auto& c : counts)
    if (c.value < 0) {
      why = std::string("its ") + c.name + " count is " + std::to_string(c.value);
      return false;
    }
  // Polygons name their vertices with 16-bit indices, hence the limit on the vertices.
  if (h.polyCount > maxPolys || h.vertCount > 0xffff) {
    why = "it has " + std::to_string(h.polyCount) + " polygons and " + std::to_string(h.vertCount) +
          " vertices, more than the mesh holds";
    return false;
  }
  // Detour initialises the link free list from its last entry: none would write before the tile.
  if (h.maxLinkCount < 1) {
    why = "it has no room for links";
    return false;
  }
  // Summed in 64 bits, so large counts can't wrap round to a length that happens to match. A
  // vertex is three floats, 12 bytes; a detail triangle is 4 bytes.
  const uint64_t expected = Align4(sizeof(dtMeshHeader)) + Align4(uint64_t{12} * h.vertCount) +
                            Align4(uint64_t{sizeof(dtPoly)} * h.polyCount) +
                            Align4(uint64_t{sizeof(dtLink)} * h.maxLinkCount) +
                            Align4(uint64_t{sizeof(dtPolyDetail)} * h.detailMeshCount) +
                            Align4(uint64_t{12} * h.detailVertCount) +
                            Align4(uint64_t{4} * h.detailTriCount) +
                            Align4(uint64_t{sizeof(dtBVNode)} * h.bvNodeCount) +
                            Align4(uint64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount);
  if (expected != tile.size()) {
    why = "its counts make " + std::to_string(expected) + " bytes, but it has " +
          std::to_string(tile.size());
    return false;
  }
  return true;
}

// Call only after CheckTileHeader has passed: the pointers stay inside the tile because its counts
// add up to its length. They point into the tile's own bytes and last only as long as those do.
TileArrays LayOut(const std::vector<unsigned char>& tile, const dtMeshHeader& h) {
  std::size_t at = Align4(sizeof(dtMeshHeader));
  const unsigned char* base = tile.data();
  auto next = [&](uint64_t bytes) {
    const unsigned char* p = base + at;
    at += Align4(bytes);
    return p;
  };
  TileArrays a;
  a.verts = next(uint64_t{12} * h.vertCount);
  a.polys = next(uint64_t{sizeof(dtPoly)} * h.polyCount);
  // The links are stepped over, not kept: Detour builds them anew when a tile is added.
  next(uint64_t{sizeof(dtLink)} * h.maxLinkCount);
  a.details = next(uint64_t{sizeof(dtPolyDetail)} * h.detailMeshCount);
  a.detailVerts = next(uint64_t{12} * h.detailVertCount);
  a.detailTris = next(uint64_t{4} * h.detailTriCount);
  a.nodes = next(uint64_t{sizeof(dtBVNode)} * h.bvNodeCount);
  a.cons = next(uint64_t{sizeof(dtOffMeshConnection)} * h.offMeshConCount);
  return a;
}

// Each polygon's corners, neighbours and detail mesh name what the tile holds.
bool CheckPolygons(const dtMeshHeader& h, const TileArrays& a, std::string& why) {
  for (int i = 0; i < h.polyCount; ++i) {
    dtPoly p;
    std::memcpy(&p, a.polys + i * sizeof(dtPoly), sizeof p);
    const std::string which = "its polygon " + std::to_string(i);
    const bool offMesh = p.getType() == DT_POLYTYPE_OFFMESH_CONNECTION;
    // An off-mesh connection is stored as a polygon of its two end points; an ordinary polygon
    // needs at least three corners.
    if (offMesh ? p.vertCount != 2 : (p.vertCount < 3 || p.vertCount > DT_VERTS_PER_POLYGON)) {
      why = which + " has " + std::to_string(p.vertCount) + " corners";
      return false;
    }
    for (int j = 0; j < p.vertCount; ++j) {
      if (p.verts[j] >= h.vertCount) {
        why = which + " names vertex " + std::to_string(p.verts[j]) + " of " +
              std::to_string(h.vertCount);
        return false;
      }
      const unsigned short nei = p.neis[j];
      // Zero means no neighbour, and the DT_EXT_LINK bit marks an edge on the tile's border.
      // Anything else is the neighbour's index plus one: 5 names polygon 4, so the tile must have
      // at least 5 polygons.
      if (nei != 0 && !(nei & DT_EXT_LINK) && nei - 1 >= h.polyCount) {
        why = which + " names neighbour " + std::to_string(nei - 1) + " of " +
              std::to_string(h.polyCount);
        return false;
      }
    }
    // Detail meshes belong to ground polygons only, and share their index.
    if (offMesh) continue;
    if (i >= h.detailMeshCount) {
      why = which + " has no detail mesh";
      return false;
    }
    dtPolyDetail d;
    std::memcpy(&d, a.details + i * sizeof(dtPolyDetail), sizeof d);
    // The bases are 32-bit; added in 64 bits, one near the maximum can't wrap to a small sum and
    // pass.
    if (uint64_t{d.vertBase} + d.vertCount > uint64_t(h.detailVertCount) ||
        uint64_t{d.triBase} + d.triCount > uint64_t(h.detailTriCount)) {
      why = which + "'s detail mesh reaches past the detail arrays";
      return false;
    }
    for (int t = 0; t < d.triCount; ++t) {
      // Of a triangle's four bytes the first three are vertex numbers and the last holds flags.
      // Numbers below the polygon's corner count mean corners and the rest its detail vertices:
      // with 4 corners and 2 detail vertices, 0 to 5 are valid.
      const unsigned char* tri = a.detailTris + 4 * (uint64_t{d.triBase} + t);
      for (int k = 0; k < 3; ++k)
        if (tri[k] >= p.vertCount + d.vertCount) {
          why = which + "'s detail triangle " + std::to_string(t) + " names a missing vertex";
          return false;
        }
    }
  }
  return true;
}

// The bounding-volume tree and the off-mesh connections stay inside the tile.
bool CheckTreeAndConnections(const dtMeshHeader& h, const TileArrays& a, std::string& why) {
  for (int i = 0; i < h.bvNodeCount; ++i) {
    // For an inner node, -n.i is how far to jump ahead, and landing just past the last node is
    // allowed. Node 2 of 10 may hold -8, which leads to 10, but not -9.
    dtBVNode n;
    std::memcpy(&n, a.nodes + i * sizeof(dtBVNode), sizeof n);
    // A leaf names a polygon; an inner node (negative) skips its subtree, within the tree.
    if (n.i >= 0 ? n.i >= h.polyCount : n.i < i - h.bvNodeCount) {
      why = "its bounding-volume node " + std::to_string(i) + " points outside the tile";
      return false;
    }
  }
  // Equal to the polygon count is fine: that is the value when no off-mesh polygons follow the
  // ground ones.
  if (h.offMeshBase < 0 || h.offMeshBase > h.polyCount) {
    why = "its first off-mesh polygon is " + std::to_string(h.offMeshBase) + " of " +
          std::to_string(h.polyCount);
    return false;
  }
  for (int i = 0; i < h.offMeshConCount; ++i) {
    // `pos` holds both end points, which makes six floats.
    dtOffMeshConnection c;
    std::memcpy(&c, a.cons + i * sizeof(dtOffMeshConnection), sizeof c);
    if (c.poly >= h.polyCount || !AllFinite(reinterpret_cast<const unsigned char*>(c.pos), 6) ||
        !std::isfinite(c.rad)) {
      why = "its off-mesh connection " + std::to_string(i) + " names polygon " +
            std::to_string(c.poly) + " of " + std::to_string(h.polyCount);
      return false;
    }
  }
  return true;
}

// Detour reads a tile's arrays at offsets computed from the counts in its header and follows the
// indices inside them without checking any of it: every count and index is checked here, against
// the tile's length and the arrays it points into, before Detour sees the tile.
bool CheckTile(const std::vector<unsigned char>& tile, int maxPolys, std::string& why) {
  dtMeshHeader h;
  if (!CheckTileHeader(tile, maxPolys, h, why)) return false;
  // The header check has to come first, since the offsets computed here are only as good as its
  // counts.
  const TileArrays a = LayOut(tile, h);
  if (!AllFinite(a.verts, 3 * h.vertCount) || !AllFinite(a.detailVerts, 3 * h.detailVertCount) ||
      !std::isfinite(h.bvQuantFactor) ||
      !AllFinite(reinterpret_cast<const unsigned char*>(h.bmin), 3) ||
      !AllFinite(reinterpret_cast<const unsigned char*>(h.bmax), 3)) {
    why = "it holds a coordinate that is not a number";
    return false;
  }
  return CheckPolygons(h, a, why) && CheckTreeAndConnections(h, a, why);
}

}  // namespace

// Reads what Serialize wrote. `d` is reset first and may be partly filled on failure, so use it
// only when this returns true; `why` is then empty.
bool Deserialize(const std::vector<unsigned char>& in, NavMeshData& d, std::string& why) {
  d = NavMeshData{};
  std::size_t at = 0;
  int32_t maxTiles = 0, maxPolys = 0;
  uint32_t count = 0;
  // Set in advance for the early returns below; later failures replace it.
  why = "its data is shorter than its layout";
  for (float& f : d.origin)
    if (!Take(in, at, f)) return false;
  if (!Take(in, at, d.tileSize) || !Take(in, at, maxTiles) || !Take(in, at, maxPolys) ||
      !Take(in, at, count))
    return false;
  // Written as !(tileSize > 0), the test also rejects NaN. The bit sum keeps polygon references
  // within Detour's 32 bits: 64 tiles take 6 bits, which leaves 16, or 65536 polygons a tile.
  if (!std::isfinite(d.origin[0]) || !std::isfinite(d.origin[1]) || !std::isfinite(d.origin[2]) ||
      !(d.tileSize > 0.0f) || !std::isfinite(d.tileSize) || maxTiles < 1 || maxTiles > kMaxTiles ||
      maxPolys < 1 || BitsFor(maxTiles) + BitsFor(maxPolys) > kRefBits ||
      count > uint32_t(maxTiles)) {
    why = "its layout (" + std::to_string(count) + " tiles of at most " + std::to_string(maxTiles) +
          ", " + std::to_string(maxPolys) + " polygons a tile) is out of range";
    return false;
  }
  d.maxTiles = maxTiles;
  d.maxPolys = maxPolys;
  for (uint32_t i = 0; i < count; ++i) {
    uint32_t size = 0;
    // The length is compared with the bytes left before anything is copied, so a false length
    // can't cause a huge allocation or a read past the end.
    if (!Take(in, at, size) || in.size() - at < size) {
      why = "its tile " + std::to_string(i) + " is cut short";
      return false;
    }
    d.tiles.emplace_back(in.begin() + static_cast<std::ptrdiff_t>(at),
                         in.begin() + static_cast<std::ptrdiff_t>(at + size));
    at += size;
    std::string problem;
    if (!CheckTile(d.tiles.back(), maxPolys, problem)) {
      why = "its tile " + std::to_string(i) + " is damaged: " + problem;
      d.tiles.clear();
      return false;
    }
  }
  // Leftover bytes mean the counts don't describe this data, so it is refused even though the
  // tiles were fine.
  if (at != in.size()) {
    why = "it has bytes after its last tile";
    return false;
  }
  why.clear();
  return true;
}

int UsableCores() {
  // The cores this process may run on (taskset, a container's cpuset), not the machine's.
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(1, CPU_COUNT(&set));
  // Reached when the affinity call fails, as it can when the machine has more cores than the set
  // holds. hardware_concurrency may return 0 for unknown, hence the minimum of one.
  return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
}

bool BakeNavMesh(const NavGeometry& g, const NavMeshBakeSettings& s, NavBakeOutput& out,
                 std::string& error) {
  out = NavBakeOutput{};
  // No geometry is a success with no tiles, not an error.
  if (g.empty()) return true;
  const rcConfig c = MakeConfig(g, s, out);
  // Rounded up, so a partly covered last column or row still gets its tile: with tiles of 64
  // cells, 130 cells would need 3.
  const int across = (c.width + c.tileSize - 1) / c.tileSize;
  const int down = (c.height + c.tileSize - 1) / c.tileSize;
  // Tiles and polygons share the 22 index bits. A grid of 10 by 20 has 200 tiles and takes 8 bits,
  // so maxTiles is 256 and 14 bits are left for 16384 polygons a tile. Small grids leave more than
  // 16 bits, but the polygon share stops there.
  const int tileBits = BitsFor(across * down);
  NavMeshData& d = out.data;
  rcVcopy(d.origin, c.bmin);
  d.tileSize = c.tileSize * c.cs;
  d.maxTiles = 1 << tileBits;
  d.maxPolys = 1 << std::min(kRefBits - tileBits, 16);
  // Tiles are independent: bake them on a few threads, keep them in grid order.
  const int count = across * down;
  // One slot per tile, sized before the threads start. A worker writes only to the slots of the
  // indices it drew, so no lock is needed.
  std::vector<std::vector<unsigned char>> tiles(static_cast<std::size_t>(count));
  std::vector<std::string> errors(static_cast<std::size_t>(count));
  std::atomic<int> next{0};
  auto work = [&] {
    // The atomic counter hands out each index once, and a thread that finishes early simply draws
    // the next. BakeTile's result is dropped because a failure leaves its message in `errors`.
    for (int i = next++; i < count; i = next++)
      BakeTile(g, c, s, i % across, i / across, tiles[i], errors[i]);
  };
  const int threads = std::clamp(UsableCores(), 1, std::min(kMaxBakeThreads, count));
  std::vector<std::thread> pool;
  for (int i = 1; i < threads; ++i) pool.emplace_back(work);
  // The calling thread works too, which is why the pool starts one short. All threads must be
  // joined before the slots are read below.
  work();
  for (std::thread& t : pool) t.join();
  // Going through the slots in grid order gives the same tiles, and the same first error,
  // whichever thread finished first.
  for (int i = 0; i < count; ++i) {
    if (!errors[i].empty()) {
      error = errors[i];
      return false;
    }
    // Tiles with nothing walkable are left out; the others carry their grid position in their own
    // header, so the gaps do no harm.
    if (tiles[i].empty()) continue;
    // Checked here because the limit depends on the size of the grid, which BakeTile doesn't know.
    if (reinterpret_cast<const dtMeshHeader*>(tiles[i].data())->polyCount > d.maxPolys) {
      error = "tile " + std::to_string(i % across) + "," + std::to_string(i / across) +
              " has more than " + std::to_string(d.maxPolys) + " polygons";
      return false;
    }
    d.tiles.push_back(std::move(tiles[i]));
  }
  return true;
}

}  // namespace sb
