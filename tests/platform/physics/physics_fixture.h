#pragma once
// A world with a physics system, builders for collider objects, and a recorder of the calls
// the world makes.

#include <string>
#include <vector>

#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "testing/engine_fixture.h"

namespace sb::testing {

// Writes "enter OTHER", "exit OTHER" and "collide OTHER" lines, named by the other's object.
class ContactLog : public ComponentOf<ContactLog> {
 public:
  std::vector<std::string>* lines = nullptr;
  std::vector<Collision> collisions;

  void OnTriggerEnter(Collider& other) override { Add("enter " + other.gameObject().name()); }
  void OnTriggerExit(Collider& other) override { Add("exit " + other.gameObject().name()); }
  void OnCollisionEnter(Collision& c) override {
    collisions.push_back(c);
    Add("collide " + c.gameObject->name());
  }

 private:
  void Add(const std::string& line) {
    if (lines) lines->push_back(gameObject().name() + ": " + line);
  }
};

class PhysicsTest : public EngineTest {
 public:
  PhysicsTest() : world(engine.AddSystem<PhysicsWorld>()) {}

  GameObject& Object(const std::string& name, const Vec3& position) {
    GameObject& o = Create(name);
    o.transform().SetPosition(position);
    return o;
  }
  BoxCollider& Box(const std::string& name, const Vec3& position, const Vec3& size = Vec3(1.0f),
                   bool trigger = false) {
    auto& box = Object(name, position).AddComponent<BoxCollider>();
    box.size = size;
    box.isTrigger = trigger;
    return box;
  }
  SphereCollider& Sphere(const std::string& name, const Vec3& position, float radius = 0.5f,
                         bool trigger = false) {
    auto& sphere = Object(name, position).AddComponent<SphereCollider>();
    sphere.radius = radius;
    sphere.isTrigger = trigger;
    return sphere;
  }
  Rigidbody& Body(GameObject& o, bool kinematic = false) {
    auto& rb = o.AddComponent<Rigidbody>();
    rb.isKinematic = kinematic;
    return rb;
  }
  ContactLog& Log(GameObject& o) {
    auto& log = o.AddComponent<ContactLog>();
    log.lines = &lines;
    return log;
  }
  // Names of the colliders' objects, in the order given.
  static std::vector<std::string> Names(const std::vector<Collider*>& colliders) {
    std::vector<std::string> out;
    for (const Collider* c : colliders) out.push_back(c->gameObject().name());
    return out;
  }
  int Count(const std::string& line) const {
    int n = 0;
    for (const std::string& l : lines) n += l == line;
    return n;
  }
  // Fixed steps of the default 0.02 s.
  void Steps(int n) { Frames(n, 0.02); }

  PhysicsWorld& world;
  std::vector<std::string> lines;
};

}  // namespace sb::testing
