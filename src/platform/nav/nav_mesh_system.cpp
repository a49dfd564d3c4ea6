/*
 * Turns a loaded scene's static geometry into one Detour mesh and moves the enabled agents over it
 * through one crowd. SceneLoaded calls Bake, which tries a shipped file, then the cache, then a
 * fresh bake; the data goes through UseData, which drops the old mesh and builds mesh, query and
 * crowd together. Agents register through Add with or without a mesh, and Bake or Step can place
 * them later. Step prepares the placed agents, updates the crowd once, then finishes them. Grow
 * replaces a full crowd, so an agent's crowd index can change while it is registered.
 */
#include "platform/nav/nav_mesh_system.h"

#include <DetourAlloc.h>
#include <DetourCommon.h>

#include <chrono>
#include <cstring>

#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/nav/nav_ahead.h"
#include "platform/nav/nav_bake.h"
#include "platform/nav/nav_cache.h"
#include "platform/nav/nav_geometry.h"
#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_settings.h"
#include "platform/nav/nav_world.h"

namespace sb {
namespace {

// Size of the node pool for searches made through query.
constexpr int kQueryNodes = 2048;
// Passed to dtCrowd::init as the maximum agent radius, from which Detour sizes its proximity grid
// and its polygon search box.
constexpr float kMinCrowdRadius = 0.5f;

// A steady clock, so a change of the system time can't distort the result; fractions are kept,
// 1500 microseconds giving 1.5.
double MillisecondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace

void ConfigureAvoidance(dtCrowd& crowd) {
  // Detour's "good" preset: 7 directions, 2 rings, 3 refinements.
  dtObstacleAvoidanceParams p;
  // Starts from the set dtCrowd::init filled in, so the weights not assigned below keep Detour's
  // defaults. The crowd must therefore be initialised first.
  std::memcpy(&p, crowd.getObstacleAvoidanceParams(0), sizeof p);
  p.velBias = 0.5f;
  p.adaptiveDivs = 7;
  p.adaptiveRings = 2;
  p.adaptiveDepth = 3;
  crowd.setObstacleAvoidanceParams(kAvoidanceType, &p);
}

dtCrowdAgentParams MakeAgentParams(float radius, float height, float speed, float acceleration) {
  dtCrowdAgentParams p;
  // Zeroes the fields not set below, such as userData, which would otherwise be indeterminate.
  std::memset(&p, 0, sizeof p);
  p.radius = radius;
  p.height = height;
  p.maxSpeed = speed;
  p.maxAcceleration = acceleration;
  // Both ranges scale with the agent: a radius of 0.5 gives 6 m for neighbours and walls and 15 m
  // for path shortcuts.
  p.collisionQueryRange = radius * 12.0f;
  p.pathOptimizationRange = radius * 30.0f;
  // Has no effect while kNavAgentFlags leaves separation out.
  p.separationWeight = 2.0f;
  p.updateFlags = kNavAgentFlags;
  p.obstacleAvoidanceType = kAvoidanceType;
  p.queryFilterType = 0;
  return p;
}

// The old mesh goes first, so every false return leaves no mesh, query or crowd. The new objects
// stay in locals until they are complete, and early returns free them.
bool NavMeshSystem::Impl::UseData(const NavMeshData& data) {
  DropMesh();
  DetourPtr<dtNavMesh> m(dtAllocNavMesh());
  if (!m) return false;
  dtNavMeshParams p;
  std::memset(&p, 0, sizeof p);
  dtVcopy(p.orig, data.origin);
  p.tileWidth = p.tileHeight = data.tileSize;
  p.maxTiles = data.maxTiles;
  p.maxPolys = data.maxPolys;
  if (dtStatusFailed(m->init(&p))) return false;
  for (const std::vector<unsigned char>& tile : data.tiles) {
    // Detour frees a tile's data with the mesh, so it needs an allocation of its own.
    auto* bytes = static_cast<unsigned char*>(dtAlloc(tile.size(), DT_ALLOC_PERM));
    if (!bytes) return false;
    std::memcpy(bytes, tile.data(), tile.size());
    if (dtStatusFailed(
            m->addTile(bytes, static_cast<int>(tile.size()), DT_TILE_FREE_DATA, 0, nullptr))) {
      // The mesh takes ownership of the bytes only when addTile succeeds, so a refused tile is
      // freed here.
      dtFree(bytes);
      return false;
    }
  }
  DetourPtr<dtNavMeshQuery> q(dtAllocNavMeshQuery());
  if (!q || dtStatusFailed(q->init(m.get(), kQueryNodes))) return false;
  // The query keeps a raw pointer to the mesh; moving the owner doesn't move the mesh itself, so
  // that pointer stays valid.
  mesh = std::move(m);
  query = std::move(q);
  // capacity outlives a dropped mesh, so a crowd that had grown to 128 slots starts the next mesh
  // with 128 instead of growing again.
  if (!MakeCrowd(std::max(capacity, def.initialCapacity))) {
    query.reset();
    mesh.reset();
    return false;
  }
  return true;
}

void NavMeshSystem::Impl::DropMesh() {
  // Agents leave before the crowd is freed. Crowd and query both point into the mesh, so it is
  // released last.
  for (NavMeshAgent* a : agents) NavAgentStepper::Unplace(*a);
  crowd.reset();
  query.reset();
  mesh.reset();
  meshScene = nullptr;
}

// Leaves crowd and capacity untouched on failure, which Grow relies on to put the old crowd back.
// At least one slot is made even if the definition asks for zero or less.
bool NavMeshSystem::Impl::MakeCrowd(int slots) {
  DetourPtr<dtCrowd> c(dtAllocCrowd());
  if (!c || !c->init(std::max(1, slots), kMinCrowdRadius, mesh.get())) return false;
  ConfigureAvoidance(*c);
  crowd = std::move(c);
  capacity = std::max(1, slots);
  return true;
}

// A Detour crowd can't be enlarged in place, so one with twice the slots (32, 64, 128) replaces
// it. The old crowd lives until the function returns because its agents are read while copying.
void NavMeshSystem::Impl::Grow() {
  DetourPtr<dtCrowd> old = std::move(crowd);
  if (!MakeCrowd(capacity * 2)) {
    crowd = std::move(old);
    return;
  }
  // The agents move over with their paths; requests still being planned start again.
  for (NavMeshAgent* a : agents) {
    // A reference to the agent's own index, so the assignment below renumbers the agent itself.
    // One that gets -1 here is skipped, and Step tries to place it again.
    int& index = NavAgentStepper::CrowdIndex(*a);
    if (index < 0) continue;
    const dtCrowdAgent* from = old->getAgent(index);
    index = crowd->addAgent(from->npos, &from->params);
    if (index < 0) continue;
    dtCrowdAgent* to = crowd->getEditableAgent(index);
    dtVcopy(to->vel, from->vel);
    dtVcopy(to->dvel, from->dvel);
    dtVcopy(to->nvel, from->nvel);
    // A finished path is copied with its replan timer, which spares the agent a new search.
    if (from->targetState == DT_CROWDAGENT_TARGET_VALID) {
      to->corridor.setCorridor(from->corridor.getTarget(), from->corridor.getPath(),
                               from->corridor.getPathCount());
      to->targetState = DT_CROWDAGENT_TARGET_VALID;
      to->targetRef = from->targetRef;
      dtVcopy(to->targetPos, from->targetPos);
      to->partial = from->partial;
      to->targetReplanTime = from->targetReplanTime;
    } else if (from->targetState == DT_CROWDAGENT_TARGET_REQUESTING ||
               from->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_QUEUE ||
               from->targetState == DT_CROWDAGENT_TARGET_WAITING_FOR_PATH) {
      // A pending search belongs to the old crowd's path queue and is lost with it, so the target
      // is requested again.
      crowd->requestMoveTarget(index, from->targetRef, from->targetPos);
    }
  }
}

int NavMeshSystem::Impl::AddToCrowd(const float* position, const dtCrowdAgentParams& params) {
  if (!crowd) return -1;
  int index = crowd->addAgent(position, &params);
  if (index < 0) {
    Grow();
    // If growing failed, the old crowd is back and still full, so this returns -1.
    index = crowd->addAgent(position, &params);
  }
  return index;
}

bool NavMeshSystem::Impl::Nearest(const float* position, const float* halfExtents, dtPolyRef& ref,
                                  float* nearest) const {
  ref = 0;
  if (!query) return false;
  const dtStatus status = query->findNearestPoly(position, halfExtents, &filter, &ref, nearest);
  // Detour reports success even when the box holds no polygon, leaving ref at 0, so both are
  // checked.
  return dtStatusSucceed(status) && ref != 0;
}

void NavMeshSystem::Impl::Add(NavMeshAgent& agent) {
  // The slot is the agent's position in agents, which lets Remove find it without a search.
  NavAgentStepper::Slot(agent) = static_cast<int>(agents.size());
  agents.push_back(&agent);
  if (crowd) NavAgentStepper::Place(*this, agent);
}

void NavMeshSystem::Impl::Remove(NavMeshAgent& agent) {
  int& index = NavAgentStepper::CrowdIndex(agent);
  if (index >= 0 && crowd) crowd->removeAgent(index);
  index = -1;
  int& slot = NavAgentStepper::Slot(agent);
  // Makes a second Remove harmless: the slot is -1 by then, or no longer holds this agent.
  if (slot < 0 || slot >= static_cast<int>(agents.size()) || agents[slot] != &agent) return;
  // The last agent fills the gap, so removal takes constant time but changes the order. The slot
  // is cleared last because the agent moved may be the one being removed.
  agents[slot] = agents.back();
  NavAgentStepper::Slot(*agents[slot]) = slot;
  agents.pop_back();
  slot = -1;
}

NavMeshSystemDef DefaultNavMeshSystemDef() {
  return NavMeshSystemDef{};
}

NavMeshSystem::NavMeshSystem() : NavMeshSystem(DefaultNavMeshSystemDef()) {}

NavMeshSystem::NavMeshSystem(NavMeshSystemDef def) : impl_(std::make_unique<Impl>()) {
  impl_->def = std::move(def);
}

NavMeshSystem::~NavMeshSystem() {
  // Agents can outlive the system, so each is told before Impl goes.
  for (NavMeshAgent* a : impl_->agents) NavAgentStepper::Detach(*a);
  impl_->agents.clear();
}

NavMeshSystem* NavMeshSystem::Find() {
  Engine* engine = Engine::CurrentOrNull();
  return engine ? engine->GetSystem<NavMeshSystem>() : nullptr;
}

// The mesh from a file in the cache's format, if it holds the bake for key and Detour takes it.
// A damaged file is reported; a missing or stale one is not (the caller bakes instead).
bool NavMeshSystem::Impl::UseFile(const std::filesystem::path& file, uint64_t key,
                                  NavMeshData& data) {
  std::string why;
  std::vector<unsigned char> bytes;
  NavCacheRead read = ReadNavCache(file, key, bytes, why);
  if (read == NavCacheRead::Hit && !Deserialize(bytes, data, why)) read = NavCacheRead::Damaged;
  if (read == NavCacheRead::Hit && !UseData(data)) {
    read = NavCacheRead::Damaged;
    why = "Detour refused its data";
  }
  if (read == NavCacheRead::Damaged)
    Log::Warning("navigation mesh file " + file.string() + " is damaged (" + why + "); not used");
  // Clears whatever a failed read left in data, so the next source starts empty.
  if (read != NavCacheRead::Hit) data = NavMeshData{};
  return read == NavCacheRead::Hit;
}

// Replaces the current mesh and puts the registered agents on the new one. The key covers geometry
// and settings, so a file made from other input misses. Without geometry both files are skipped,
// and the bake still runs.
void NavMeshSystem::Bake(Scene& scene) {
  Impl& w = *impl_;
  const auto start = std::chrono::steady_clock::now();
  const std::vector<GameObject*> roots = scene.rootObjects();
  std::vector<std::string> warnings;
  const NavBakeSource source = NavBakeSourceOf(
      std::vector<const GameObject*>(roots.begin(), roots.end()), scene.name(), warnings);
  for (const std::string& warning : warnings) Log::Warning(warning);
  const NavGeometry& geometry = source.geometry;
  const NavMeshBakeSettings& settings = source.settings;
  const uint64_t key = source.key;
  NavMeshBakeInfo info;
  info.scene = scene.name();
  info.triangles = geometry.triangleCount();

  NavMeshData data;
  // The mesh shipped with the game first, so a fresh install doesn't bake on first play.
  if (!w.def.shippedDirectory.empty() && !geometry.empty() &&
      w.UseFile(w.def.shippedDirectory / (scene.name() + ".navmesh"), key, data))
    info.fromCache = info.shipped = true;
  const bool caching = !w.def.cacheDirectory.empty() && !geometry.empty();
  const std::filesystem::path file =
      caching ? NavCachePath(w.def.cacheDirectory, scene.name()) : std::filesystem::path();
  if (caching && !info.fromCache && w.UseFile(file, key, data)) info.fromCache = true;
  if (!info.fromCache) {
    NavBakeOutput out;
    std::string error;
    const auto bakeStart = std::chrono::steady_clock::now();
    if (!BakeNavMesh(geometry, settings, out, error)) {
      Log::Error("the navigation mesh of scene '" + scene.name() + "' couldn't be baked: " + error +
                 "; it has none");
      // An empty result still goes through UseData, giving a mesh without tiles, and the empty
      // check below keeps it out of the cache.
      out.data = NavMeshData{};
    }
    for (const std::string& warning : out.warnings)
      Log::Warning("navigation mesh of scene '" + scene.name() + "': " + warning);
    // Times the bake alone, without gathering geometry. With the default threshold a bake of 50 ms
    // is written and one of 49 ms is not.
    const double bakeMs = MillisecondsSince(bakeStart);
    data = std::move(out.data);
    if (!w.UseData(data)) {
      Log::Error("the navigation mesh of scene '" + scene.name() + "' was refused by Detour");
      data = NavMeshData{};
      w.UseData(data);
    } else if (caching && !data.empty() && bakeMs >= w.def.cacheThresholdMs) {
      std::string why;
      if (WriteNavCache(file, key, Serialize(data), why))
        info.cached = true;
      else
        Log::Warning("navigation mesh cache not written: " + why);
    }
  }
  info.polygons = data.polygons();
  info.milliseconds = MillisecondsSince(start);
  // Set after UseData, whose DropMesh clears it.
  w.meshScene = &scene;
  w.bake = info;
  for (NavMeshAgent* a : w.agents) {
    NavAgentStepper::NewMesh(*a);
    NavAgentStepper::Place(w, *a);
  }
}

void NavMeshSystem::Clear() {
  impl_->DropMesh();
  impl_->bake = NavMeshBakeInfo{};
}

bool NavMeshSystem::hasMesh() const {
  // A scene with nothing walkable has a mesh object but no polygons, and counts as having none.
  return impl_->bake.polygons > 0 && impl_->mesh;
}

const NavMeshBakeInfo& NavMeshSystem::lastBake() const {
  return impl_->bake;
}

std::optional<Vec3> NavMeshSystem::SamplePosition(const Vec3& position,
                                                  const Vec3& halfExtents) const {
  const float p[3] = {position.x, position.y, position.z};
  const float e[3] = {halfExtents.x, halfExtents.y, halfExtents.z};
  dtPolyRef ref;
  float nearest[3];
  if (!impl_->Nearest(p, e, ref, nearest)) return std::nullopt;
  return Vec3(nearest[0], nearest[1], nearest[2]);
}

void NavMeshSystem::AdvanceTweens(Engine& engine) {
  Step(engine.time().deltaTime());
}

void NavMeshSystem::Step(float seconds) {
  Impl& w = *impl_;
  // Written as a negation so that NaN is rejected along with zero and negative times.
  if (!w.crowd || !(seconds > 0.0f)) return;
  for (NavMeshAgent* a : w.agents) {
    if (NavAgentStepper::CrowdIndex(*a) >= 0)
      NavAgentStepper::Prepare(w, *a);
    else
      NavAgentStepper::Place(w, *a);
  }
  w.crowd->update(seconds, nullptr);
  for (NavMeshAgent* a : w.agents)
    if (NavAgentStepper::CrowdIndex(*a) >= 0) NavAgentStepper::Finish(w, *a, seconds);
}

int NavMeshSystem::agentCount() const {
  int n = 0;
  for (NavMeshAgent* a : impl_->agents) n += NavAgentStepper::CrowdIndex(*a) >= 0 ? 1 : 0;
  return n;
}

int NavMeshSystem::capacity() const {
  // Impl keeps its number for the next crowd, so without a crowd this reports 0 instead.
  return impl_->crowd ? impl_->capacity : 0;
}

void NavMeshSystem::SceneLoaded(Engine&, Scene& scene) {
  Bake(scene);
}

void NavMeshSystem::SceneUnloading(Engine&, Scene& scene) {
  // If another scene's mesh has already taken over, unloading the old scene leaves it alone.
  if (&scene == impl_->meshScene) Clear();
}

}  // namespace sb
