#include "platform/render/blob_shadow.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"

namespace sb {

void BlobShadow::OnEnable() {
  if (!Renderer::AnyAlive()) return;
  GameObject* disc = shadow_.Get();
  if (!disc) {
    Scene* scene = gameObject().scene();
    if (!scene) return;
    disc = &scene->CreateObject(gameObject().name() + " Shadow");
    disc->SetLayer(gameObject().layer());
    MeshRenderer& r = disc->AddComponent<MeshRenderer>();
    r.mesh = PrimitiveType::Quad;
    shadow_ = Ref<GameObject>(disc);
    renderer_ = Ref<MeshRenderer>(&r);
    shownAlpha_ = -1.0f;
  }
  disc->SetActive(true);
  if (PhysicsWorld* world = PhysicsWorld::Find())
    world->DrawFollowing(disc->transform(), &transform());
  Place();
}

void BlobShadow::OnDisable() {
  GameObject* disc = shadow_.Get();
  if (!disc) return;
  if (PhysicsWorld* world = PhysicsWorld::Find()) world->DrawFollowing(disc->transform(), nullptr);
  disc->SetActive(false);
}

void BlobShadow::OnDestroy() {
  if (GameObject* disc = shadow_.Get()) Engine::Current().Destroy(*disc);
  shadow_ = nullptr;
}

void BlobShadow::LateUpdate() {
  if (shadow_.Get()) Place();
}

void BlobShadow::Place() {
  GameObject* disc = shadow_.Get();
  MeshRenderer* r = renderer_.Get();
  if (!disc || !r) return;
  const Vec3 origin = transform().position() + Vec3(0.0f, lift, 0.0f);
  const float reach = lift + std::max(fadeHeight, 0.01f);
  // The nearest solid surface below that is not part of the object itself.
  const RaycastHit* ground = nullptr;
  const std::vector<RaycastHit> hits =
      Physics::RaycastAll(origin, Vec3(0.0f, -1.0f, 0.0f), reach, kAllLayers, false);
  for (const RaycastHit& h : hits) {
    if (h.collider && h.collider->transform().IsChildOf(transform())) continue;
    ground = &h;
    break;
  }
  // Set here rather than once, so that a material given after the component started shows too.
  if (applied_.Get() != material.Get()) {
    r->SetSharedMaterial(material.Get());
    applied_ = material;
    shownAlpha_ = -1.0f;
  }
  const float height = ground ? ground->distance - lift : reach;
  const float near = std::clamp(1.0f - height / std::max(fadeHeight, 0.01f), 0.0f, 1.0f);
  if (!material.Get() || !ground || near <= 0.0f || ground->normal.y < 0.3f) {
    r->SetEnabled(false);
    return;
  }
  r->SetEnabled(true);
  Transform& t = disc->transform();
  // Lying on the surface, turned with the body's heading; a hair above it against z-fighting.
  const Vec3 normal = glm::normalize(ground->normal);
  const float yaw = transform().eulerAngles().y;
  const Quat flat = QuatFromEuler({90.0f, yaw, 0.0f});
  const Vec3 axis = glm::cross(Vec3(0.0f, 1.0f, 0.0f), normal);
  const Quat tilt = glm::length(axis) < 1e-4f
                        ? Quat(1.0f, 0.0f, 0.0f, 0.0f)
                        : glm::angleAxis(std::acos(std::clamp(normal.y, -1.0f, 1.0f)),
                                         glm::normalize(axis));
  t.SetPosition(ground->point + normal * 0.04f);
  t.SetRotation(tilt * flat);
  const float across = size * (0.55f + 0.45f * near);
  t.SetLocalScale({across, across * std::max(stretch, 0.01f), 1.0f});
  const float alpha = std::clamp(strength, 0.0f, 1.0f) * near;
  if (std::abs(alpha - shownAlpha_) > 0.01f) {
    Material& own = r->material();
    const Material* base = material.Get();
    own.color.a = (base ? base->color.a : 1.0f) * alpha;
    shownAlpha_ = alpha;
  }
}

void BlobShadow::Describe(TypeBuilder<BlobShadow>& t) {
  t.Field("size", &BlobShadow::size, "diameter of the shadow on the ground, metres")
      .Field("strength", &BlobShadow::strength,
             "darkness right under the object (0..1), times the material's alpha")
      .Field("fadeHeight", &BlobShadow::fadeHeight,
             "metres above the ground at which the shadow is gone")
      .Field("lift", &BlobShadow::lift,
             "how far above the object's origin the ground ray starts, metres")
      .Field("stretch", &BlobShadow::stretch,
             "the shadow's length along the object's heading, times size")
      .Field("material", &BlobShadow::material,
             "what the shadow is drawn with: a soft round picture, blended");
}

SB_REGISTER(BlobShadow) {
  BlobShadow::Describe(t);
}

}  // namespace sb
