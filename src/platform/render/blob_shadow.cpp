#include "platform/render/blob_shadow.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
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
    shownLevel_ = -1;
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

namespace {

constexpr int kFadeLevels = 8;

// Copies of a shadow material at each step of strength, shared by every shadow that uses it;
// kept for the process, as renderers may name them at any time (a handful per material).
Material& FadeLevel(const Material& base, int level) {
  static auto* levels = new std::map<std::pair<uint64_t, int>, std::unique_ptr<Material>>();
  const auto key =
      std::make_pair(static_cast<uint64_t>(base.id().index) << 32 | base.id().generation, level);
  std::unique_ptr<Material>& m = (*levels)[key];
  if (!m) {
    m = std::make_unique<Material>(
        base, base.name() + " (" + std::to_string(level) + "/" + std::to_string(kFadeLevels) + ")");
    m->color.a = base.color.a * static_cast<float>(level) / kFadeLevels;
  }
  return *m;
}

}  // namespace

void BlobShadow::Place() {
  GameObject* disc = shadow_.Get();
  MeshRenderer* r = renderer_.Get();
  if (!disc || !r) return;
  const Vec3 origin = transform().position() + Vec3(0.0f, lift, 0.0f);
  // Beyond drawDistance from the main camera a shadow is a few pixels that cost a draw.
  if (const Camera* eye = Camera::main()) {
    const Vec3 away = eye->transform().position() - origin;
    if (glm::dot(away, away) > drawDistance * drawDistance) {
      r->SetEnabled(false);
      return;
    }
  }
  const float reach = lift + std::max(fadeHeight, 0.01f);
  // The nearest solid surface below that is not part of the object itself. A ray that starts
  // inside the body's own collider doesn't report it, so one nearest hit is the usual answer.
  const Vec3 down(0.0f, -1.0f, 0.0f);
  auto own = [&](const RaycastHit& h) {
    return h.collider && h.collider->transform().IsChildOf(transform());
  };
  std::optional<RaycastHit> nearest = Physics::Raycast(origin, down, reach, kAllLayers, false);
  std::vector<RaycastHit> hits;
  const RaycastHit* ground = nearest && !own(*nearest) ? &*nearest : nullptr;
  if (nearest && !ground) {
    hits = Physics::RaycastAll(origin, down, reach, kAllLayers, false);
    for (const RaycastHit& h : hits) {
      if (own(h)) continue;
      ground = &h;
      break;
    }
  }
  // Checked here rather than once, so that a material given after the component started shows.
  if (applied_.Get() != material.Get()) {
    applied_ = material;
    shownLevel_ = -1;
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
  const Quat tilt =
      glm::length(axis) < 1e-4f
          ? Quat(1.0f, 0.0f, 0.0f, 0.0f)
          : glm::angleAxis(std::acos(std::clamp(normal.y, -1.0f, 1.0f)), glm::normalize(axis));
  t.SetPosition(ground->point + normal * 0.04f);
  t.SetRotation(tilt * flat);
  const float across = size * (0.55f + 0.45f * near);
  t.SetLocalScale({across, across * std::max(stretch, 0.01f), 1.0f});
  // The strength in a few steps, each a material that all shadows of this material share, so
  // that the renderer draws shadows side by side in one call.
  const int level =
      static_cast<int>(std::lround(std::clamp(strength, 0.0f, 1.0f) * near * kFadeLevels));
  if (level <= 0) {
    r->SetEnabled(false);
    return;
  }
  if (level != shownLevel_) {
    r->SetSharedMaterial(&FadeLevel(*material.Get(), level));
    shownLevel_ = level;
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
      .Field("drawDistance", &BlobShadow::drawDistance,
             "metres from the main camera beyond which the shadow is not shown")
      .Field("material", &BlobShadow::material,
             "what the shadow is drawn with: a soft round picture, blended");
}

SB_REGISTER(BlobShadow) {
  BlobShadow::Describe(t);
}

}  // namespace sb
