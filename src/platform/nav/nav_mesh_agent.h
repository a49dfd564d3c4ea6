#pragma once
// An agent that walks its object over the navigation mesh (see NavMeshSystem). While enabled it
// is in the system's crowd: placed on the mesh at its object's position (the nearest point within
// 5 m around and 2 m up or down; farther off it logs one warning and stays put), moved towards
// its destination each frame with avoidance of the other agents, and written back to its
// object's position (and rotation, turning towards its motion, when updateRotation). Moving the
// object's transform yourself warps the agent there.
//
//   speed ... updateRotation       designer fields; changes apply at the next step
//   SetDestination(target)         plan a path to the nearest point on the mesh to target;
//                                  false if there is no mesh near target or the agent is off it
//   destination()                  that point (the agent's position while it has none)
//   isStopped(), SetIsStopped()    halt (slowing by acceleration) and resume, keeping the path
//   Stop(), ResetPath()            Stop = SetIsStopped(true); ResetPath drops the path
//   Warp(position)                 teleport onto the mesh, keeping the destination
//   pathPending()                  a path asked for by SetDestination is still being planned
//   hasPath()                      a planned path (kept after arrival, until ResetPath)
//   remainingDistance()            along the path: infinity while pending, 0 without a path
//   velocity(), isOnNavMesh()      current motion; placed on the mesh
//
// Arrival: the agent holds once it is within stoppingDistance of the end of its path (5 cm when
// stoppingDistance is 0), and walks on if the end moves away again (a chase asked every step).
// With autoBraking it slows down so as to stop there; without, it keeps its speed up to that
// point and then brakes by acceleration. Retargeting by less than 2 m slides the end of a planned
// path instead of planning again, so a chase stays planned. A destination outside the search
// box of every polygon (10 m up or down, 5 m around) is refused: SetDestination returns false and
// the agent keeps what it was doing. A destination the agent can't reach (another island) gives
// a path to the nearest point it can reach, where it stops.
//
// Planning is asynchronous, as in the crowd: a short path is ready at the next step, a long one
// may take a few. Until then pathPending() is true, hasPath() false and remainingDistance()
// infinite. A request made before the scene's mesh is baked (in Awake or OnEnable) waits for it.
//
// Avoidance steers round other agents only: an agent with none near it follows its path without
// Detour's avoidance, which would also slow it down along walls.

#include "platform/core/component.h"
#include "platform/core/transform.h"

namespace sb {

class NavMeshSystem;
template <class T>
class TypeBuilder;

class NavMeshAgent final : public ComponentOf<NavMeshAgent> {
 public:
  float speed = 3.5f;           // metres per second
  float angularSpeed = 120.0f;  // degrees per second, turning towards the motion
  float acceleration = 8.0f;    // metres per second squared
  float stoppingDistance = 0.0f;
  bool autoBraking = true;
  float radius = 0.5f;  // for avoidance between agents
  float height = 2.0f;
  bool updateRotation = true;

  NavMeshAgent() = default;
  NavMeshAgent(const NavMeshAgent& other);  // designer state only
  ~NavMeshAgent() override;

  // Paths
  bool SetDestination(const Vec3& target);
  Vec3 destination() const;
  void ResetPath();
  bool Warp(const Vec3& position);

  // Stopping
  bool isStopped() const { return stopped_; }
  void SetIsStopped(bool stopped);
  void Stop() { SetIsStopped(true); }

  // State
  bool pathPending() const { return pending_; }
  bool hasPath() const { return hasPath_ && !pending_; }
  float remainingDistance() const;
  Vec3 velocity() const { return velocity_; }
  bool isOnNavMesh() const { return crowdIndex_ >= 0; }

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Describe(TypeBuilder<NavMeshAgent>& t);

 private:
  friend class NavMeshSystem;
  friend struct NavAgentStepper;

  void Leave();
  void ClearPath();

  NavMeshSystem* system_ = nullptr;
  int slot_ = -1;        // in the system's agent list
  int crowdIndex_ = -1;  // in the crowd, while placed
  bool warnedOffMesh_ = false;
  bool warnedNoSystem_ = false;

  bool hasPath_ = false;
  bool pending_ = false;  // asked for and not yet planned
  bool wanted_ = false;   // a destination waits for the agent to be placed
  bool stopped_ = false;
  Vec3 destination_{0.0f};
  Vec3 written_{0.0f};  // the position last written to the transform
  Vec3 velocity_{0.0f};
  Vec3 placeTried_{0.0f};  // where placement last failed
  bool placeFailed_ = false;
};

}  // namespace sb
