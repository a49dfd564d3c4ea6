// Blob shadows: a soft disc on the ground under a body, fading as it rises, and nothing at all
// where no frames are drawn.

#include <gtest/gtest.h>

#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/render/blob_shadow.h"
#include "render_fixture.h"

namespace sb::testing {
namespace {

class BlobShadowTest : public RenderTest {
 protected:
  void SetUp() override {
    RenderTest::SetUp();
    engine.AddSystem<PhysicsWorld>();
    AddCamera("Camera", {0, 8, -6}, {50, 0, 0});
    AddSun({50, 30, 0}, 1.0f);
    // A step: the ground at y 0, and a block whose top is at y 1 on the right.
    MeshRenderer& ground = AddPrimitive("Ground", PrimitiveType::Box, {0, -0.5f, 0},
                                        &MakeMaterial("Grey", {0.8f, 0.8f, 0.8f, 1}));
    ground.transform().SetLocalScale({20, 1, 20});
    ground.gameObject().AddComponent<BoxCollider>();
    MeshRenderer& step = AddPrimitive("Step", PrimitiveType::Box, {4, 0.5f, 0},
                                      &MakeMaterial("Grey2", {0.8f, 0.8f, 0.8f, 1}));
    step.transform().SetLocalScale({2, 1, 2});
    step.gameObject().AddComponent<BoxCollider>();
    Material& disc = MakeMaterial("Disc", {0, 0, 0, 0.8f});
    body = &Create("Body");
    body->AddComponent<SphereCollider>().radius = 0.5f;  // its own: the ray passes it
    shadow = &body->AddComponent<BlobShadow>();
    shadow->material = Ref<Material>(&disc);
    shadow->size = 2.0f;
    shadow->strength = 1.0f;
    shadow->fadeHeight = 6.0f;
  }
  float Alpha() const {
    return shadow->shadow()->GetComponent<MeshRenderer>()->sharedMaterial()->color.a;
  }
  bool Shown() const {
    const GameObject* d = shadow->shadow();
    return d && d->activeInHierarchy() && d->GetComponent<MeshRenderer>()->enabled();
  }

  GameObject* body = nullptr;
  BlobShadow* shadow = nullptr;
};

TEST_F(BlobShadowTest, LiesOnTheGroundBelowAndFadesAsTheBodyRises) {
  struct Case {
    Vec3 at;
    bool shown;
    float groundY, alpha, across;
  };
  const std::vector<Case> cases = {
      {{0, 0, 0}, true, 0.0f, 0.8f, 2.0f},       // standing: full size and strength
      {{0, 3, 0}, true, 0.0f, 0.4f, 1.55f},      // half way up the fade: half as dark, smaller
      {{4, 2, 0}, true, 1.0f, 0.7f, 1.85f},      // over the step: on its top (strength in 8ths)
      {{0, 7, 0}, false, 0.0f, 0.0f, 0.0f},      // above the fade height: gone
      {{30, 0.5f, 0}, false, 0.0f, 0.0f, 0.0f},  // nothing below
  };
  for (const Case& c : cases) {
    body->transform().SetPosition(c.at);
    Frames(1);
    ASSERT_NE(shadow->shadow(), nullptr);
    EXPECT_EQ(Shown(), c.shown) << c.at.x << "," << c.at.y;
    if (!c.shown) continue;
    const Transform& t = shadow->shadow()->transform();
    EXPECT_NEAR(t.position().y, c.groundY, 0.06f) << c.at.y;
    EXPECT_NEAR(t.position().x, c.at.x, 1e-3f);
    EXPECT_NEAR(Alpha(), c.alpha, 0.01f) << c.at.y;
    EXPECT_NEAR(t.localScale().x, c.across, 0.02f) << c.at.y;
    // Facing up, so a camera above sees it.
    EXPECT_NEAR((t.rotation() * Vec3(0, 0, -1)).y, 1.0f, 1e-3f);
  }
}

TEST_F(BlobShadowTest, DrawsADarkDiscUnderTheBodyAndGoesWithIt) {
  body->transform().SetPosition({0, 0, 0});
  Frames(1);
  Draw();
  const Frame f = Draw();
  Camera* camera = Camera::allCameras().front();
  const Vec3 under = f.At(camera->WorldToScreenPoint({0, 0, -0.8f}));  // in front of the ball
  const Vec3 beside = f.At(camera->WorldToScreenPoint({-3, 0, 0}));
  EXPECT_LT(under.x, beside.x * 0.6f) << under.x << " against " << beside.x;

  GameObject* disc = shadow->shadow();
  body->SetActive(false);
  EXPECT_FALSE(disc->activeSelf());
  body->SetActive(true);
  EXPECT_TRUE(disc->activeSelf());
  const Ref<GameObject> kept(disc);
  engine.Destroy(*body);
  Frames(2);
  EXPECT_EQ(kept.Get(), nullptr) << "the disc goes with its body";
}

// Shadows of one material and strength are drawn together, however many bodies cast them.
TEST_F(BlobShadowTest, NeighbouringShadowsShareOneDraw) {
  Frames(1);
  Draw();
  const int alone = renderer->stats().drawCalls;
  for (int i = 0; i < 3; ++i) {
    GameObject& other = Create("Other" + std::to_string(i));
    other.transform().SetPosition({-4.0f + 2.5f * i, 0, 3});
    BlobShadow& s = other.AddComponent<BlobShadow>();
    s.material = shadow->material;
    s.strength = shadow->strength;
  }
  Frames(1);
  Draw();
  EXPECT_EQ(renderer->stats().instances, 6);  // the ground, the step and four shadows
  EXPECT_EQ(renderer->stats().drawCalls, alone);
}

TEST(BlobShadowHeadless, WithoutARendererNoDiscIsMade) {
  Engine engine;
  engine.AddSystem<PhysicsWorld>();
  GameObject& body = engine.scenes().GetActiveScene().CreateObject("Body");
  BlobShadow& shadow = body.AddComponent<BlobShadow>();
  engine.RunFrames(3, kFrame);
  EXPECT_EQ(shadow.shadow(), nullptr);
  EXPECT_EQ(engine.scenes().GetActiveScene().rootObjects().size(), 1u);
}

}  // namespace
}  // namespace sb::testing
