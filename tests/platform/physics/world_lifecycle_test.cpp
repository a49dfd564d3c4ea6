/*
 * Puts the physics world through changes of what it holds: objects destroyed in contact, an engine
 * torn down, a world added after its colliders, and a collider moved under a body. It also checks
 * that a simulation repeats exactly and that the component types expose their fields to scene
 * files. Some tests build engines of their own beside the fixture's, and their logs are pointed at
 * a list that outlives them.
 */
#include <gtest/gtest.h>

#include "physics_fixture.h"
#include "platform/data/registry.h"

namespace sb::testing {
namespace {

class WorldLifecycleTest : public PhysicsTest {};

TEST_F(WorldLifecycleTest, DestroyingObjectsInContactIsSafe) {
  // A stack of crates on the floor inside a zone, torn down in awkward ways, while a last
  // crate falls onto it and destroys what it lands on from inside its collision call.
  struct Crusher : ComponentOf<Crusher> {
    void OnCollisionEnter(Collision& c) override {
      // The floor has no body and is spared, so only another crate is destroyed. Destroy waits for
      // the end of the frame, so the object is still there while this call runs.
      if (c.rigidbody) Engine::Current().Destroy(*c.gameObject);
    }
  };
  GameObject& zone = Box("Zone", Vec3(0, 2, 0), Vec3(3, 4, 3), true).gameObject();
  Log(zone);
  Box("Floor", Vec3(0, -0.5f, 0), Vec3(20, 1, 20));
  // Refs turn false once their object is destroyed, which the checks below read. Plain pointers
  // would dangle.
  std::vector<Ref<GameObject>> crates;
  for (int i = 0; i < 4; ++i) {
    // The first three unit cubes start at 0.5, 1.55 and 2.6, with gaps of 0.05 between them. The
    // last starts at 8, well above the zone's top at 4.
    const float y = i < 3 ? 0.5f + 1.05f * i : 8.0f;
    GameObject& crate = Box("Crate" + std::to_string(i), Vec3(0.1f * i, y, 0)).gameObject();
    Body(crate);
    Log(crate);
    crates.emplace_back(&crate);
  }
  crates[3].Get()->AddComponent<Crusher>();
  // In these 0.6 seconds Crate3 falls only about 1.8, so it is still in the air when the stack
  // below is taken apart.
  Steps(30);
  engine.DestroyImmediate(*crates[1].Get());  // while touching two crates and the zone
  engine.Destroy(*crates[0].Get());
  Steps(150);
  // The test itself destroys only Crate0 and Crate1; Crate2 is gone because Crate3 landed on it.
  EXPECT_FALSE(crates[0] || crates[1] || crates[2]);
  ASSERT_TRUE(crates[3]);
  EXPECT_NEAR(crates[3].Get()->transform().position().y, 0.5f, 0.05f);
  for (int i = 0; i < 4; ++i) {
    const std::string crate = "Crate" + std::to_string(i);
    EXPECT_EQ(Count("Zone: enter " + crate), 1) << crate;
    // Destruction counts as leaving, so each of the first three has one exit. Crate3 comes to rest
    // inside and has none.
    EXPECT_EQ(Count("Zone: exit " + crate), i < 3 ? 1 : 0) << crate;
  }
  engine.DestroyImmediate(zone);
  Steps(5);
  EXPECT_EQ(Names(world.OverlapSphere(Vec3(0, 1, 0), 5)),
            (std::vector<std::string>{"Floor", "Crate3"}));
}

TEST_F(WorldLifecycleTest, EngineTearDownWithContactsIsSafe) {
  // Scenes go before systems; with the world's calls on the way, under the sanitizers.
  auto other = std::make_unique<Engine>();
  auto& otherWorld = other->AddSystem<PhysicsWorld>();
  Scene& scene = other->scenes().GetActiveScene();
  GameObject& zone = scene.CreateObject("Zone");
  zone.AddComponent<BoxCollider>().isTrigger = true;
  Log(zone);
  for (int i = 0; i < 3; ++i) {
    GameObject& ball = scene.CreateObject("Ball");
    ball.transform().SetPosition(Vec3(0.1f * i, 0.3f * i, 0));
    ball.AddComponent<SphereCollider>();
    ball.AddComponent<Rigidbody>().useGravity = false;
    Log(ball);
  }
  other->RunFrames(10, 0.02);
  // The zone itself covers the origin and is one of the two, which leaves a single ball there.
  EXPECT_EQ(otherWorld.OverlapSphere(Vec3(0), 0.1f).size(), 2u);
  EXPECT_EQ(Count("Zone: enter Ball"), 3);
  lines.clear();
  // The logs write to the fixture's list, which outlives this engine, so a call sent during the
  // teardown would show up in it.
  other.reset();
  EXPECT_TRUE(lines.empty());
}

TEST_F(WorldLifecycleTest, SameSceneSameOutcome) {
  // Two engines play the same tumbling pile; poses and calls must match to the bit.
  auto play = [](std::vector<std::string>& calls) {
    // Each call builds its own engine, so the second run can't inherit bodies, contacts or time
    // from the first.
    Engine engine;
    engine.AddSystem<PhysicsWorld>();
    Scene& scene = engine.scenes().GetActiveScene();
    GameObject& zone = scene.CreateObject("Zone");
    zone.AddComponent<BoxCollider>().size = Vec3(4, 1, 4);
    zone.GetComponent<BoxCollider>()->isTrigger = true;
    // The log is pointed at this run's own list, which keeps the two runs' calls apart for the
    // comparison.
    zone.AddComponent<ContactLog>().lines = &calls;
    scene.CreateObject("Floor").AddComponent<BoxCollider>().size = Vec3(20, 0.2f, 20);
    std::vector<GameObject*> pile;
    for (int i = 0; i < 12; ++i) {
      GameObject& o = scene.CreateObject("Crate" + std::to_string(i));
      // The small offsets and growing tilts make the pile topple instead of stacking straight. The
      // start heights run from 1 to 1 + 1.1 x 11 = 13.1.
      o.transform().SetPosition(Vec3(0.3f * (i % 3), 1 + 1.1f * i, 0.2f * (i % 2)));
      o.transform().SetEulerAngles(Vec3(10.0f * i, 7.0f * i, 0));
      if (i % 2)
        o.AddComponent<BoxCollider>();
      else
        o.AddComponent<SphereCollider>();
      o.AddComponent<Rigidbody>();
      o.AddComponent<ContactLog>().lines = &calls;
      pile.push_back(&o);
    }
    engine.RunFrames(300, 0.02);
    std::vector<float> poses;
    for (GameObject* o : pile) {
      const Vec3 p = o->transform().position();
      const Quat q = o->transform().rotation();
      poses.insert(poses.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
    }
    return poses;
  };
  std::vector<std::string> first, second;
  const std::vector<float> a = play(first);
  const std::vector<float> b = play(second);
  // Exact equality of 12 x 7 = 84 floats, with no tolerance. Anything that varies between runs,
  // such as an order taken from addresses, could break it.
  EXPECT_EQ(a, b);
  EXPECT_EQ(first, second);
  // Two empty lists would be equal too, so this makes sure the runs really had contacts to
  // compare.
  EXPECT_GT(first.size(), 20u);
}

TEST_F(WorldLifecycleTest, WorldInstalledLaterTakesInEnabledColliders) {
  Engine other;
  GameObject& early = other.scenes().GetActiveScene().CreateObject("Early");
  early.AddComponent<SphereCollider>();
  GameObject& hidden = other.scenes().GetActiveScene().CreateObject("Hidden");
  hidden.AddComponent<SphereCollider>();
  hidden.SetActive(false);
  // Both colliders exist before there is a world to join, so adding it has to pick up those
  // already in the scene and pass over the inactive one.
  auto& late = other.AddSystem<PhysicsWorld>();
  EXPECT_EQ(Names(late.OverlapSphere(Vec3(0), 1)), std::vector<std::string>{"Early"});
  hidden.SetActive(true);
  // No step is run in between: activating the object has to make its collider visible to queries
  // at once.
  EXPECT_EQ(late.OverlapSphere(Vec3(0), 1).size(), 2u);
}

TEST_F(WorldLifecycleTest, ReparentingUnderABodyMakesTheColliderPartOfIt) {
  GameObject& carrier = Object("Carrier", Vec3(0, 5, 0));
  Rigidbody& rb = Body(carrier);
  rb.useGravity = false;
  auto& box = Box("Cargo", Vec3(2, 5, 0));
  Steps(1);
  EXPECT_EQ(box.attachedRigidbody(), nullptr);
  box.transform().SetParent(&carrier.transform());
  Steps(1);
  EXPECT_EQ(box.attachedRigidbody(), &rb);
  rb.SetVelocity(Vec3(0, 0, 5));
  Steps(10);
  // 10 steps of 0.02 s at speed 5 carry the body 1.0 along z. Cargo keeps its offset of 2 in x,
  // which is where the next query looks for it.
  EXPECT_NEAR(box.transform().position().z, 1.0f, 1e-3f);
  EXPECT_EQ(world.OverlapSphere(Vec3(2, 5, 1), 0.1f).size(), 1u);
}

TEST_F(WorldLifecycleTest, ComponentsRegisterTheirDesignerFields) {
  // The lists are compared in order as well as by name, so adding, renaming or moving a registered
  // field means changing them here.
  const std::pair<const char*, std::vector<const char*>> types[] = {
      {"BoxCollider", {"isTrigger", "center", "size"}},
      {"SphereCollider", {"isTrigger", "center", "radius"}},
      {"CapsuleCollider", {"isTrigger", "center", "radius", "height", "direction"}},
      {"MeshCollider", {"isTrigger", "primitive", "vertices", "triangles"}},
      {"Rigidbody",
       {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "freezeRotation",
        "constraints"}},
  };
  for (const auto& [name, fields] : types) {
    SCOPED_TRACE(name);
    const TypeInfo* type = ComponentRegistry::Get().Find(name);
    ASSERT_NE(type, nullptr);
    std::vector<std::string> registered;
    for (const FieldInfo& f : type->fields) registered.push_back(f.name);
    EXPECT_EQ(registered, std::vector<std::string>(fields.begin(), fields.end()));
  }
  // A field read as a scene file would, then dumped.
  auto& mesh = Object("Ground", Vec3(0)).AddComponent<MeshCollider>();
  struct NoContext : LoadContext {
    void Error(const std::string& m) override { errors.push_back(m); }
    void DeferObject(const std::string&, std::function<void(GameObject*)>) override {}
    GameObject* Prefab(const std::string&) override { return nullptr; }
    Asset* LoadAsset(const std::type_info&, const std::string&) override { return nullptr; }
    std::vector<std::string> errors;
  } context;
  const TypeInfo* type = ComponentRegistry::Get().Find("MeshCollider");
  type->FindField("primitive")->read(mesh, Json("Plane"), context);
  // A name outside the list is reported and leaves the field as it was, so the Plane read before
  // has to survive.
  type->FindField("primitive")->read(mesh, Json("Cylinder"), context);
  EXPECT_EQ(mesh.primitive, MeshPrimitive::Plane);
  ASSERT_EQ(context.errors.size(), 1u);
  // The codec's message is bare. The object path and field name seen in scene load errors are put
  // in front of it elsewhere.
  EXPECT_EQ(context.errors[0], "expected one of Custom, Box, Plane, found \"Cylinder\"");
}

}  // namespace
}  // namespace sb::testing
