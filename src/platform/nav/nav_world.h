#pragma once
// Internal: the system's Detour side, shared by the system, the agents and the benchmark. One
// navigation mesh (a single tile), a query object for our own searches, and one crowd whose
// slots grow as agents join.

#include <DetourCrowd.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include <memory>
#include <vector>

#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_mesh_system.h"

namespace sb {

struct NavMeshDeleter {
  void operator()(dtNavMesh* p) const { dtFreeNavMesh(p); }
  void operator()(dtNavMeshQuery* p) const { dtFreeNavMeshQuery(p); }
  void operator()(dtCrowd* p) const { dtFreeCrowd(p); }
};
template <class T>
using DetourPtr = std::unique_ptr<T, NavMeshDeleter>;

// Search boxes (half extents): placing an agent, and mapping a destination onto the mesh.
inline constexpr float kPlaceExtents[3] = {5.0f, 2.0f, 5.0f};
inline constexpr float kDestinationExtents[3] = {5.0f, 10.0f, 5.0f};

// The avoidance set-up every crowd uses (slot kAvoidanceType), and an agent's parameters; the
// benchmark's bare crowd uses the same.
inline constexpr unsigned char kAvoidanceType = 0;
// No separation: it keeps pushing neighbours apart after they arrive, so a group never settles;
// avoidance and the crowd's collision handling keep them from overlapping.
inline constexpr unsigned char kNavAgentFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS |
                                                DT_CROWD_OPTIMIZE_TOPO |
                                                DT_CROWD_OBSTACLE_AVOIDANCE;
void ConfigureAvoidance(dtCrowd& crowd);
dtCrowdAgentParams MakeAgentParams(float radius, float height, float speed, float acceleration);

struct NavMeshSystem::Impl {
  NavMeshSystemDef def;
  NavMeshBakeInfo bake;
  const Scene* meshScene = nullptr;
  DetourPtr<dtNavMesh> mesh;  // null until a bake; without tiles when nothing was walkable
  DetourPtr<dtNavMeshQuery> query;
  DetourPtr<dtCrowd> crowd;
  dtQueryFilter filter;
  int capacity = 0;
  std::vector<NavMeshAgent*> agents;  // every enabled agent, placed or not

  // The mesh from baked data (no tiles: a mesh with nothing on it); false if Detour refuses it.
  bool UseData(const NavMeshData& data);
  bool UseFile(const std::filesystem::path& file, uint64_t key, NavMeshData& data);
  void DropMesh();  // agents leave the crowd and wait for the next mesh

  // Crowd slots; -1 if the agent can't be added even after growing.
  int AddToCrowd(const float* position, const dtCrowdAgentParams& params);
  bool MakeCrowd(int slots);
  void Grow();

  bool Nearest(const float* position, const float* halfExtents, dtPolyRef& ref,
               float* nearest) const;

  // Agents join while enabled (and are placed at once when there is a mesh), and leave.
  void Add(NavMeshAgent& agent);
  void Remove(NavMeshAgent& agent);
};

}  // namespace sb

namespace sb {

// The agents' side of a step, and what the system does to agents (nav_mesh_agent.cpp).
struct NavAgentStepper {
  static void Detach(NavMeshAgent& agent);  // the system is going away
  static int& Slot(NavMeshAgent& agent);
  static int& CrowdIndex(NavMeshAgent& agent);
  static bool Place(NavMeshSystem::Impl& world, NavMeshAgent& agent);  // false: not near the mesh
  static void Unplace(NavMeshAgent& agent);  // the mesh went away; the destination waits
  static void NewMesh(NavMeshAgent& agent);  // may try again, and warn again
  static void Prepare(NavMeshSystem::Impl& world, NavMeshAgent& agent);
  static void Finish(NavMeshSystem::Impl& world, NavMeshAgent& agent, float seconds);
};

}  // namespace sb
