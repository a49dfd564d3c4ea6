#pragma once
// A world with a navigation system: builders for ground, obstacles and agents, and stepping
// until something holds.

#include <functional>
#include <string>

#include "platform/nav/nav_mesh_agent.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/colliders.h"
#include "platform/physics/rigidbody.h"
#include "testing/engine_fixture.h"

namespace sb::testing {

class NavTest : public EngineTest {
 public:
  explicit NavTest(NavMeshSystemDef def = DefaultNavMeshSystemDef())
      : nav(engine.AddSystem<NavMeshSystem>(std::move(def))) {}

  // A flat square of side metres, centred at center, as a plane mesh collider.
  GameObject& Ground(float side = 20.0f, const Vec3& center = Vec3(0.0f)) {
    GameObject& o = Create("Ground");
    o.transform().SetPosition(center);
    o.transform().SetLocalScale(Vec3(side / 10.0f, 1.0f, side / 10.0f));
    o.AddComponent<MeshCollider>().primitive = MeshPrimitive::Plane;
    return o;
  }
  // A box standing on y = 0.
  BoxCollider& Block(const std::string& name, const Vec3& foot, const Vec3& size) {
    GameObject& o = Create(name);
    o.transform().SetPosition(foot + Vec3(0.0f, size.y / 2.0f, 0.0f));
    auto& box = o.AddComponent<BoxCollider>();
    box.size = size;
    return box;
  }
  NavMeshAgent& Agent(const std::string& name, const Vec3& position) {
    GameObject& o = Create(name);
    o.transform().SetPosition(position);
    return o.AddComponent<NavMeshAgent>();
  }
  void Bake() { nav.Bake(scene()); }

  // Frames until done() holds; false if it didn't within maxFrames.
  bool FramesUntil(const std::function<bool()>& done, int maxFrames = 60 * 30) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }

  static Vec3 Position(const NavMeshAgent& a) { return a.transform().position(); }
  static float Flat(const Vec3& a, const Vec3& b) {
    return glm::length(Vec2(a.x - b.x, a.z - b.z));
  }

  NavMeshSystem& nav;
};

}  // namespace sb::testing
