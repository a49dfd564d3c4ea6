/*
 * Drives a bullet through its last shot: a slow creep toward the enemy, a clip whose events
 * trigger the later steps, and a final flight that ends in the enemy's death. SetAttributes should
 * come before the first FixedUpdate, which already measures the distance to hitPos. The tweens
 * move the transform, while FixedUpdate only turns it and watches for the moment to detach the
 * camera. From then on the camera is no longer part of the bullet, so the disable and destroy
 * callbacks have to switch it off.
 */
#include "actors/bullet.h"

#include <string>

#include "actors/patrol.h"
#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/render/camera.h"
#include "platform/tween/shortcuts.h"
#include "platform/tween/tween_engine.h"

namespace sb {
namespace {

constexpr const char* kClipName = "BulletCamModified_Final";
constexpr float kCreepSeconds = 3.0f;
constexpr float kCreepDivisor = 1.1f;  // the creep leaves D / 1.1 of the distance D to go
constexpr float kMeshDelaySeconds = 0.2f;
constexpr float kTravelDelaySeconds = 2.5f;
constexpr float kTravelSeconds = 1.0f;
constexpr float kSeparatedFieldOfView = 85.0f;
constexpr float kSeparatedFieldOfViewSeconds = 2.0f;

// Matches by state name because Start addresses the clip by that name; empty references are passed
// over.
bool HasClip(const Animation& animation) {
  auto named = [](const Ref<AnimationClip>& clip) {
    return clip.Get() && clip.Get()->stateName() == kClipName;
  };
  if (named(animation.clip)) return true;
  for (const Ref<AnimationClip>& clip : animation.clips)
    if (named(clip)) return true;
  return false;
}

void CheckBullets(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const Bullet* bullet : ComponentsIn<Bullet>(file)) {
    const std::string where = Where(file, *bullet);
    if (!bullet->cam.Get())
      problems.push_back(where + ".cam: not set; the last bullet shows through its own camera");
    const Animation* animation = bullet->gameObject().GetComponent<Animation>();
    if (!animation || !HasClip(*animation))
      problems.push_back(where + ": no Animation with the clip \"" + std::string(kClipName) +
                         "\" on the bullet's object");
  }
}

[[maybe_unused]] const bool kBulletsCheckAdded = (AddAssetCheck(&CheckBullets), true);

}  // namespace

void Bullet::SetAttributes(GameObject* hit, const Vec3& hitPosition) {
  targetEnemy = hit;
  hitPos = hitPosition;
  // A null hit still replaces the stored target and point, but starts no creep.
  if (!hit) return;
  const Vec3 position = transform().position();
  const Vec3 toHit = hitPos - position;
  if (glm::length(toHit) < 1e-6f) return;  // already there: no direction to creep along
  const Vec3 dir = glm::normalize(toHit);
  // The direction comes from the hit point, the length from the enemy's own position. With the
  // enemy 11 units away, D / 1.1 is 10, so the bullet creeps 11 - 10 = 1 unit.
  const float D = glm::distance(hit->transform().position(), position);
  tween::Move(transform(), position + dir * (D - D / kCreepDivisor), kCreepSeconds)
      .SetEase(Ease::Linear)
      .SetIgnoreTimeScale(true);
}

void Bullet::Start() {
  if (Animation* animation = gameObject().GetComponent<Animation>()) {
    // The clip runs in real time whatever slow motion the level set.
    const float scale = GameTime().timeScale();
    // At a time scale of 0.2 the clip speed becomes 5, and 5 * 0.2 = 1 gives real-time pace. A
    // scale of 0 would divide by zero, so the speed is then 1.
    animation->SetSpeed(kClipName, scale > 0.0f ? 1.0f / scale : 1.0f);
    animation->Play(kClipName);
  }
  SetActive(bulletMesh, false);
  StartCoroutine(ShowMeshLater());
}

Routine Bullet::ShowMeshLater() {
  // Waits on real time, so slow motion does not stretch the gap before the model appears.
  co_await WaitForSecondsRealtime{kMeshDelaySeconds};
  SetActive(bulletMesh, true);
}

void Bullet::FixedUpdate() {
  const Vec3 position = transform().position();
  // This is the hit point mirrored through the bullet: on one axis, a bullet at 3 and a hit point
  // at 10 give 6 - 10 = -4. Looking there turns the forward axis away from the hit point.
  if (targetEnemy.Get()) transform().LookAt(2.0f * position - hitPos);
  if (!isCamSeparated && glm::distance(position, hitPos) < camStopDistance) SeparateCamera();
}

void Bullet::SeparateCamera() {
  // Set first and even when no camera is assigned, so FixedUpdate gets here once only.
  isCamSeparated = true;
  if (Animation* animation = gameObject().GetComponent<Animation>()) animation->Stop();
  if (Camera* camera = cam.Get()) {
    Transform& t = camera->transform();
    // Detached so that it stays behind while the bullet flies on; the position set next is where
    // the bullet is at this moment.
    t.SetParent(nullptr, true);
    t.SetPosition(transform().position());
    tween::To(
        *camera, [](const Camera& c) { return c.fieldOfView; },
        [](Camera& c, float v) { c.fieldOfView = v; }, kSeparatedFieldOfView,
        kSeparatedFieldOfViewSeconds)
        .SetIgnoreTimeScale(true);
  }
  SetActive(bulletTailObject, false);
}

void Bullet::SetTimeScale(float t) {
  // This is the game's own time scale, so everything on game time slows with it; the bullet's
  // moves and zoom are told to ignore it.
  GameTime().SetTimeScale(t);
}

void Bullet::ActiveTrail() {
  SetActive(bulletTailObject, true);
}

void Bullet::DropBulletPart(int no) {
  if (no != 0)
    SetActive(middlePart_Particle, true);
  else
    SetActive(endPart_Particle, true);
}

// The shot's last stretch: a pause, the flight to the hit point, then the enemy falls.
void Bullet::TravelTowardsEnemy() {
  // The flight tween is made only after the pause, so it starts from wherever the bullet is by
  // then.
  tween::DelayedCall(*this, kTravelDelaySeconds, [this] { Travel(); });
}

void Bullet::Travel() {
  // The duration is fixed, not the speed: 5 units and 50 units both take one real second. The goal
  // is the stored hitPos, so an enemy that moves meanwhile is not followed.
  tween::Move(transform(), hitPos, kTravelSeconds)
      .SetEase(Ease::Linear)
      .SetIgnoreTimeScale(true)
      .OnComplete(*this, &Bullet::Arrive);
}

void Bullet::Arrive() {
  GameObject* enemy = targetEnemy.Get();
  // Without a target, or with one that has no Patrol, the arrival has no effect.
  if (Patrol* patrol = enemy ? enemy->GetComponent<Patrol>() : nullptr) patrol->Death();
}

void Bullet::SwitchCameraOff() {
  Camera* camera = cam.Get();
  if (!camera) return;
  // While the camera still rides on the bullet it goes dark with it; switching it off from
  // inside the bullet's own deactivation would skip its OnDisable.
  if (camera->transform().IsChildOf(transform())) return;
  camera->gameObject().SetActive(false);
}

// A detached camera is not a child of the bullet and would stay on without this call.
void Bullet::OnDisable() {
  SwitchCameraOff();
}
void Bullet::OnDestroy() {
  SwitchCameraOff();
}

SB_REGISTER(Bullet) {
  t.Field("cam", &Bullet::cam, "the bullet's own camera, which follows it in slow motion")
      .Field("targetEnemy", &Bullet::targetEnemy,
             "state: the enemy it flies to (set when it is fired)")
      .Field("camStopDistance", &Bullet::camStopDistance,
             "metres from the hit point where the camera lets go")
      .Field("bulletMesh", &Bullet::bulletMesh, "the bullet's model, shown after its start delay")
      .Field("bulletTailObject", &Bullet::bulletTailObject,
             "the trail, switched on by the clip's ActiveTrail")
      .Field("hitPos", &Bullet::hitPos, "state: the point it hits (set when it is fired)")
      .Field("isCamSeparated", &Bullet::isCamSeparated, "state: true once the camera has let go")
      .Field("endPart_Particle", &Bullet::endPart_Particle, "the part dropped by DropBulletPart(2)")
      .Field("middlePart_Particle", &Bullet::middlePart_Particle,
             "the part dropped by DropBulletPart(1)")
      .Handler("SetTimeScale", &Bullet::SetTimeScale)
      .Handler("ActiveTrail", &Bullet::ActiveTrail)
      .Handler("DropBulletPart", &Bullet::DropBulletPart)
      .Handler("TravelTowardsEnemy", &Bullet::TravelTowardsEnemy);
}

}  // namespace sb
