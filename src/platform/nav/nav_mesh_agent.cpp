/*
 * Drives an object over the navigation mesh through its entry in a Detour crowd. An enabled agent
 * registers with the NavMeshSystem, and NavAgentStepper::Place gives it a crowd entry once there
 * is a mesh. For each step Prepare sets the entry's speed and flags before the crowd moves it, and
 * Finish copies the resulting position, velocity and path state back. Three flags carry a request:
 * wanted_ while the destination waits for placement, pending_ until the path is planned, and
 * hasPath_ once the crowd has been asked. written_ links the steps: a transform that differs from
 * it was moved from outside.
 */
#include "platform/nav/nav_mesh_agent.h"

#include <DetourCommon.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/nav/nav_world.h"

namespace sb {
namespace {

constexpr float kArriveDistance = 0.05f;  // "there" when stoppingDistance is 0
constexpr float kMovedSquared = 1e-6f;    // a transform moved more than 1 mm was moved by someone
constexpr float kSlideRetarget = 2.0f;    // a new end this close to the old one slides the path
constexpr float kMinBrakeSpeed = 0.1f;    // so that braking never stalls short of the end
constexpr float kMinDetourScale = 0.25f;  // how far we undo Detour's own slowing near the end
// Squared, so 0.01 m/s: below that the direction of motion is too unsteady to turn towards.
constexpr float kTurnSpeedSquared = 1e-4f;
constexpr int kMaxStraightPath = 256;
constexpr unsigned char kMovingFlags = kNavAgentFlags;
constexpr unsigned char kUnavoidingFlags = kMovingFlags & ~DT_CROWD_OBSTACLE_AVOIDANCE;

// Avoidance is for other agents: the path already keeps an agent on the mesh, and avoiding the
// mesh's edges as well only slows it down near walls (and short of an end beside one). A held
// agent wants no velocity at all.
unsigned char AgentFlags(const dtCrowdAgent& ag, bool hold) {
  return hold || ag.nneis == 0 ? kUnavoidingFlags : kMovingFlags;
}

const float* Floats(const Vec3& v) {
  return &v.x;
}
Vec3 ToVec(const float* f) {
  return Vec3(f[0], f[1], f[2]);
}
// Infinity becomes min as well as NaN, so an infinite speed counts as 0, not as unlimited.
float Sane(float value, float min) {
  return std::isfinite(value) ? std::max(value, min) : min;
}

std::string DescribePoint(const Vec3& p) {
  return "(" + FormatVector(&p.x, 3) + ")";
}

// The path's length through the crowd's corners (the end counted where the path ends now, which a
// slid target may have moved); reachesEnd tells whether the corners get there.
float CornerDistance(const dtCrowdAgent& ag, bool& reachesEnd) {
  const float* target = ag.corridor.getTarget();
  // With no corners to follow, the straight line to the end stands in for the path.
  if (ag.ncorners == 0) {
    reachesEnd = true;
    return dtVdist(ag.npos, target);
  }
  reachesEnd = (ag.cornerFlags[ag.ncorners - 1] & DT_STRAIGHTPATH_END) != 0;
  float d = 0.0f;
  const float* previous = ag.npos;
  for (int i = 0; i < ag.ncorners; ++i) {
    const float* corner = reachesEnd && i == ag.ncorners - 1
                              ? target
                              : &ag.cornerVerts[static_cast<std::size_t>(i) * 3];
    d += dtVdist(previous, corner);
    previous = corner;
  }
  return d;
}

// Along the agent's corridor from where it stands to its end.
float PathLength(NavMeshSystem::Impl& w, const dtCrowdAgent& ag) {
  const dtPathCorridor& corridor = ag.corridor;
  if (corridor.getPathCount() == 0) return 0.0f;
  float points[kMaxStraightPath * 3];
  unsigned char flags[kMaxStraightPath];
  dtPolyRef refs[kMaxStraightPath];
  int count = 0;
  const dtStatus status = w.query->findStraightPath(
      ag.npos, corridor.getTarget(), corridor.getPath(), corridor.getPathCount(), points, flags,
      refs, &count, kMaxStraightPath, 0);
  // Detour reports a full corner buffer as a success, so only real failures fall back to the
  // straight line here.
  if (dtStatusFailed(status) || count == 0) return dtVdist(ag.npos, corridor.getTarget());
  float d = dtVdist(ag.npos, points);
  for (int i = 1; i < count; ++i) d += dtVdist(&points[(i - 1) * 3], &points[i * 3]);
  // A path with more corners than we asked for: the rest as the crow flies.
  if (!(flags[count - 1] & DT_STRAIGHTPATH_END))
    d += dtVdist(&points[(count - 1) * 3], corridor.getTarget());
  return d;
}

// The speed is a parameter because Prepare passes a braked or zero one instead of the designer's.
dtCrowdAgentParams ParamsOf(const NavMeshAgent& a, float maxSpeed, unsigned char flags) {
  dtCrowdAgentParams p = MakeAgentParams(Sane(a.radius, 0.01f), Sane(a.height, 0.01f), maxSpeed,
                                         Sane(a.acceleration, 0.0f));
  p.updateFlags = flags;
  return p;
}

std::string DumpAgent(const NavMeshAgent& a) {
  return "speed=" + FormatNumber(a.speed) + " angularSpeed=" + FormatNumber(a.angularSpeed) +
         " acceleration=" + FormatNumber(a.acceleration) +
         " stoppingDistance=" + FormatNumber(a.stoppingDistance) +
         " autoBraking=" + (a.autoBraking ? "1" : "0") + " radius=" + FormatNumber(a.radius) +
         " height=" + FormatNumber(a.height) + " updateRotation=" + (a.updateRotation ? "1" : "0") +
         " hasPath=" + (a.hasPath() ? "1" : "0") +
         " remainingDistance=" + FormatNumber(a.remainingDistance()) +
         " isStopped=" + (a.isStopped() ? "1" : "0") +
         " pathPending=" + (a.pathPending() ? "1" : "0");
}

}  // namespace

SB_REGISTER(NavMeshAgent) {
  NavMeshAgent::Describe(t);
}

void NavMeshAgent::Describe(TypeBuilder<NavMeshAgent>& t) {
  t.Field("speed", &NavMeshAgent::speed, "metres per second")
      .Field("angularSpeed", &NavMeshAgent::angularSpeed,
             "degrees per second, turning towards the motion")
      .Field("acceleration", &NavMeshAgent::acceleration, "metres per second squared")
      .Field("stoppingDistance", &NavMeshAgent::stoppingDistance,
             "metres from the end where it holds")
      .Field("autoBraking", &NavMeshAgent::autoBraking, "slows down to stop at the end")
      .Field("radius", &NavMeshAgent::radius, "for avoidance between agents")
      .Field("height", &NavMeshAgent::height, "metres of clearance it needs")
      .Field("updateRotation", &NavMeshAgent::updateRotation, "turns to face where it moves")
      .Handler("Stop", &NavMeshAgent::Stop)
      .Handler("ResetPath", &NavMeshAgent::ResetPath)
      .DumpState(&DumpAgent);
}

// Runtime state starts from its defaults: a copied crowdIndex_ or slot_ would make two agents
// claim the same entry. A new designer field has to be added here as well as in Describe.
NavMeshAgent::NavMeshAgent(const NavMeshAgent& other)
    : ComponentOf(other),
      speed(other.speed),
      angularSpeed(other.angularSpeed),
      acceleration(other.acceleration),
      stoppingDistance(other.stoppingDistance),
      autoBraking(other.autoBraking),
      radius(other.radius),
      height(other.height),
      updateRotation(other.updateRotation) {}

NavMeshAgent::~NavMeshAgent() {
  Leave();
}

void NavMeshAgent::OnEnable() {
  system_ = NavMeshSystem::Find();
  if (!system_) {
    if (!warnedNoSystem_)
      Log::Warning("NavMeshAgent on " + gameObject().Path() +
                   ": no NavMeshSystem is installed; it stays where it is");
    warnedNoSystem_ = true;
    return;
  }
  written_ = transform().position();
  system_->impl().Add(*this);
}

// Unlike Unplace, this forgets the destination, so an agent enabled again stands without a path.
// stopped_ is kept.
void NavMeshAgent::OnDisable() {
  Leave();
  ClearPath();
}

void NavMeshAgent::OnDestroy() {
  Leave();
}

// Runs from OnDisable, OnDestroy and the destructor; after the first call system_ is null, so the
// later ones don't reach the system. Remove comes before the reset, while crowdIndex_ still names
// this agent's entry.
void NavMeshAgent::Leave() {
  if (system_) system_->impl().Remove(*this);
  system_ = nullptr;
  crowdIndex_ = -1;
  velocity_ = Vec3(0.0f);
}

// Clears our flags only. The crowd keeps its own target, which is why ResetPath resets that too,
// and destination_ keeps its value.
void NavMeshAgent::ClearPath() {
  hasPath_ = pending_ = wanted_ = false;
}

bool NavMeshAgent::SetDestination(const Vec3& target) {
  if (!system_) return false;
  NavMeshSystem::Impl& w = system_->impl();
  if (crowdIndex_ < 0) {
    // Before the scene's bake (Awake, OnEnable) the request waits for the mesh.
    if (w.crowd) return false;
    // Stored as given, since there is no mesh to snap it to yet; Place passes it to this method
    // again after placement.
    destination_ = target;
    wanted_ = pending_ = true;
    hasPath_ = false;
    return true;
  }
  dtPolyRef ref;
  float end[3];
  // Nothing has been changed up to here, so a refused target leaves the current path as it was.
  if (!w.Nearest(Floats(target), kDestinationExtents, ref, end)) return false;
  // Place passes destination_ itself as target, so target mustn't be read after this assignment.
  destination_ = ToVec(end);
  hasPath_ = true;
  wanted_ = false;
  // A planned path whose end moves a little (a chase) slides its end along the mesh.
  dtCrowdAgent* ag = w.crowd->getEditableAgent(crowdIndex_);
  // The slide happens inside this condition. moveTargetPosition can stop early, at a wall for
  // instance, so the last test checks that the end arrived within 1 mm; otherwise a full plan is
  // requested below.
  if (!pending_ && ag->targetState == DT_CROWDAGENT_TARGET_VALID &&
      dtVdist(ag->targetPos, end) < kSlideRetarget &&
      ag->corridor.moveTargetPosition(end, w.query.get(), &w.filter) &&
      dtVdistSqr(ag->corridor.getTarget(), end) < 1e-6f) {
    // The crowd's own record of the target has to follow the slide: the next retarget is measured
    // from it, so a chase can go on in small steps well beyond 2 m.
    ag->targetRef = ag->corridor.getLastPoly();
    dtVcopy(ag->targetPos, end);
    return true;
  }
  if (!w.crowd->requestMoveTarget(crowdIndex_, ref, end)) {
    hasPath_ = false;
    return false;
  }
  pending_ = true;
  return true;
}

Vec3 NavMeshAgent::destination() const {
  return hasPath_ || wanted_ ? destination_ : transform().position();
}

void NavMeshAgent::ResetPath() {
  if (system_ && crowdIndex_ >= 0) system_->impl().crowd->resetMoveTarget(crowdIndex_);
  ClearPath();
}

// The mesh is searched before anything is removed, so a position too far from it leaves the agent
// and its path untouched.
bool NavMeshAgent::Warp(const Vec3& position) {
  if (!system_ || !system_->impl().crowd) return false;
  NavMeshSystem::Impl& w = system_->impl();
  dtPolyRef ref;
  float nearest[3];
  if (!w.Nearest(Floats(position), kPlaceExtents, ref, nearest)) return false;
  const Vec3 keep = destination_;
  // Read before ClearPath wipes both flags. With wanted_ cleared, Place doesn't request the
  // destination, and the call after it does.
  const bool hadPath = hasPath_ || wanted_;
  if (crowdIndex_ >= 0) w.crowd->removeAgent(crowdIndex_);
  crowdIndex_ = -1;
  ClearPath();
  transform().SetPosition(ToVec(nearest));
  // Otherwise Place would refuse without searching if its last failure was at this very point.
  placeFailed_ = false;
  if (!NavAgentStepper::Place(w, *this)) return false;
  if (hadPath) SetDestination(keep);
  return true;
}

// Takes effect in the next Prepare, which sets the top speed to 0 and leaves the crowd's target
// alone, so resuming needs no new plan.
void NavMeshAgent::SetIsStopped(bool stopped) {
  stopped_ = stopped;
}

float NavMeshAgent::remainingDistance() const {
  // Tested first, so a request still waiting for the mesh is infinite too and a caller comparing
  // distances doesn't take it for an arrival.
  if (pending_) return std::numeric_limits<float>::infinity();
  if (!hasPath_ || crowdIndex_ < 0 || !system_) return 0.0f;
  NavMeshSystem::Impl& w = system_->impl();
  return PathLength(w, *w.crowd->getAgent(crowdIndex_));
}

int& NavAgentStepper::CrowdIndex(NavMeshAgent& a) {
  return a.crowdIndex_;
}

int& NavAgentStepper::Slot(NavMeshAgent& a) {
  return a.slot_;
}

// Doesn't call back into the system; a later Leave then finds system_ null and skips Remove.
void NavAgentStepper::Detach(NavMeshAgent& a) {
  a.system_ = nullptr;
  a.crowdIndex_ = -1;
  a.slot_ = -1;
}

// Forgets the crowd entry without removing it from the crowd, which is left to the caller.
void NavAgentStepper::Unplace(NavMeshAgent& a) {
  if (a.crowdIndex_ < 0) return;
  a.crowdIndex_ = -1;
  a.velocity_ = Vec3(0.0f);
  // The destination is asked for again on the next mesh.
  if (a.hasPath_ || a.wanted_) {
    a.wanted_ = a.pending_ = true;
    a.hasPath_ = false;
  }
}

// Lets Place search again from a spot where it failed before, and warn again if the new mesh
// doesn't reach it either.
void NavAgentStepper::NewMesh(NavMeshAgent& a) {
  a.placeFailed_ = false;
  a.warnedOffMesh_ = false;
}

bool NavAgentStepper::Place(NavMeshSystem::Impl& w, NavMeshAgent& a) {
  if (!w.crowd || a.crowdIndex_ >= 0) return a.crowdIndex_ >= 0;
  const Vec3 p = a.transform().position();
  // An agent standing where placement failed isn't searched for again each time; any change of
  // position allows a new try.
  if (a.placeFailed_ && p == a.placeTried_) return false;
  dtPolyRef ref;
  float nearest[3];
  if (!w.Nearest(Floats(p), kPlaceExtents, ref, nearest)) {
    a.placeFailed_ = true;
    a.placeTried_ = p;
    // Drops a waiting request, which would otherwise keep pathPending() true for an agent that has
    // no place on the mesh.
    a.ClearPath();
    if (!a.warnedOffMesh_)
      Log::Warning("NavMeshAgent on " + a.gameObject().Path() + " at " + DescribePoint(p) +
                   " is not on the navigation mesh (none within 5 m around and 2 m up or down);"
                   " it stays where it is");
    a.warnedOffMesh_ = true;
    return false;
  }
  const int index = w.AddToCrowd(nearest, ParamsOf(a, Sane(a.speed, 0.0f), kMovingFlags));
  if (index < 0) {
    Log::Error("NavMeshAgent on " + a.gameObject().Path() + " couldn't join the crowd");
    a.placeFailed_ = true;
    a.placeTried_ = p;
    return false;
  }
  a.crowdIndex_ = index;
  a.placeFailed_ = false;
  a.velocity_ = Vec3(0.0f);
  a.transform().SetPosition(ToVec(nearest));
  // Read back instead of copied from nearest, because the transform may round the value and
  // Prepare compares against what it returns.
  a.written_ = a.transform().position();
  // Needs crowdIndex_ to be set already: with a crowd present, SetDestination refuses an agent
  // that isn't in it.
  if (a.wanted_) {
    a.wanted_ = a.pending_ = false;
    if (!a.SetDestination(a.destination_)) a.ClearPath();
  }
  return true;
}

// Expects a placed agent. Hold and braking are worked out afresh here, so an agent that has
// arrived walks on when its end moves away.
void NavAgentStepper::Prepare(NavMeshSystem::Impl& w, NavMeshAgent& a) {
  // Moved by someone else since the last step: start again from there.
  const Vec3 moved = a.transform().position() - a.written_;
  if (glm::dot(moved, moved) > kMovedSquared) {
    w.crowd->removeAgent(a.crowdIndex_);
    a.crowdIndex_ = -1;
    // Turns the path back into a waiting request, which Place plans from the new position.
    if (a.hasPath_ || a.wanted_) {
      a.wanted_ = true;
      a.hasPath_ = false;
    }
    a.pending_ = a.wanted_;
    Place(w, a);
    return;
  }
  dtCrowdAgent* ag = w.crowd->getEditableAgent(a.crowdIndex_);
  float maxSpeed = Sane(a.speed, 0.0f);
  bool hold = a.stopped_;
  const bool following = a.hasPath_ && !a.pending_ &&
                         ag->targetState != DT_CROWDAGENT_TARGET_NONE &&
                         ag->targetState != DT_CROWDAGENT_TARGET_FAILED;
  if (following && !hold) {
    bool reachesEnd = false;
    float d = CornerDistance(*ag, reachesEnd);
    const float stopAt = std::max(Sane(a.stoppingDistance, 0.0f), kArriveDistance);
    // Corners closer than the stopping distance yet short of the end: measure the whole way.
    if (!reachesEnd && d <= stopAt) {
      // The crowd looks only a few corners ahead, so a winding path can have 1 m of corners and 8
      // m to go. The costlier full measure is taken only when the corners alone would suggest
      // arrival.
      d = PathLength(w, *ag);
      reachesEnd = true;
    }
    if (reachesEnd && d <= stopAt) {
      hold = true;
    } else if (reachesEnd) {
      if (a.autoBraking) {
        // The speed from which acceleration stops the agent in the distance left, v = sqrt(2as).
        // At 8 m/s² it is 4 m/s with 1 m left, above the default speed of 3.5, and 2 m/s with 0.25
        // m left.
        const float brake = std::sqrt(2.0f * Sane(a.acceleration, 0.01f) * (d - stopAt));
        maxSpeed = std::min(maxSpeed, std::max(brake, kMinBrakeSpeed));
      }
      // Detour slows an agent within two radii of its end on its own; braking is ours to decide.
      const float slow = 2.0f * ag->params.radius;
      const float toEnd = dtVdist2D(ag->npos, ag->corridor.getTarget());
      // Detour scales the speed by toEnd / slow, so dividing by it cancels that. With radius 0.5,
      // slow is 1 m: at 0.5 m from the end the limit doubles, and below 0.25 m it stays at four
      // times.
      if (slow > 0.0f && toEnd < slow) maxSpeed /= std::max(toEnd / slow, kMinDetourScale);
    }
  }
  const float speed = hold ? 0.0f : maxSpeed;
  const unsigned char flags = AgentFlags(*ag, hold);
  const dtCrowdAgentParams& now = ag->params;
  // These use the same floors as ParamsOf; with others, a value below its floor would differ at
  // every step and be sent each time.
  if (now.maxSpeed != speed || now.updateFlags != flags || now.radius != Sane(a.radius, 0.01f) ||
      now.height != Sane(a.height, 0.01f) || now.maxAcceleration != Sane(a.acceleration, 0.0f)) {
    const dtCrowdAgentParams params = ParamsOf(a, speed, flags);
    w.crowd->updateAgentParameters(a.crowdIndex_, &params);
  }
}

// Expects a placed agent whose crowd has just been updated; seconds only limits the turn.
void NavAgentStepper::Finish(NavMeshSystem::Impl& w, NavMeshAgent& a, float seconds) {
  const dtCrowdAgent* ag = w.crowd->getAgent(a.crowdIndex_);
  const unsigned char state = ag->targetState;
  if (a.pending_) {
    if (state == DT_CROWDAGENT_TARGET_VALID) {
      a.pending_ = false;
    } else if (state == DT_CROWDAGENT_TARGET_FAILED || state == DT_CROWDAGENT_TARGET_NONE) {
      // The request failed or was dropped, so the agent is left without a path. In the states not
      // named here planning goes on and pending_ stays.
      a.pending_ = a.hasPath_ = false;
    }
  } else if (a.hasPath_ && state == DT_CROWDAGENT_TARGET_FAILED) {
    a.hasPath_ = false;
  }
  a.velocity_ = ToVec(ag->vel);
  Transform& t = a.transform();
  const Vec3 p = ToVec(ag->npos);
  if (p != a.written_) {
    t.SetPosition(p);
    a.written_ = t.position();
  }
  const float vx = ag->vel[0], vz = ag->vel[2];
  if (!a.updateRotation || vx * vx + vz * vz < kTurnSpeedSquared) return;
  const Vec3 f = t.forward();
  // Yaw is 0 along +Z and grows towards +X, the same convention as for the velocity below.
  const float yaw = std::atan2(f.x, f.z);
  // remainder brings the difference into -π to π, so the agent turns the short way: from 170° to
  // -170° is +20°, not -340°.
  float turn = std::remainder(std::atan2(vx, vz) - yaw, 2.0f * std::numbers::pi_v<float>);
  // The default 120° per second allows 2.4° in a step of 0.02 s. Sane keeps a negative
  // angularSpeed from reversing the clamp's bounds.
  const float most = glm::radians(Sane(a.angularSpeed, 0.0f)) * seconds;
  turn = std::clamp(turn, -most, most);
  // Built from yaw alone, so any pitch or roll the object had is lost once it turns.
  t.SetRotation(glm::angleAxis(yaw + turn, Vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace sb
