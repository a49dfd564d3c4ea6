#pragma once
// A weapon mount: it shoots copies of a projectile or missile template from its muzzles at a
// limited rate, locks on to tagged targets, and keeps a heads-up display of crosshair and aim
// markers.
//
// Shooting. Shoot() spawns `projectile` at the next muzzle (they take turns; none: the
// launcher's own transform), at most fireRate shots per second of game time (0 or less: no
// limit). The shots never hit the shooter: the `shooter` object and everything under it
// (default: the nearest object at or above the launcher with a Rigidbody, else the launcher's
// own). A HomingMissile shot gets the locked target, if there is one; otherwise it flies
// straight. muzzleEffect appears at the muzzle for muzzleEffectLifetime seconds; fireSound plays
// on the AudioSource of the launcher's object, if it has one.
//
// Lock-on, each frame, when targetTag is set. The candidate is the nearest active object with
// that tag whose aim point is within lockRange and within lockAngle degrees of the launcher's
// forward; the launcher keeps it while it stays so (a nearer one does not take over), and
// locks on once it has stayed so for lockTime seconds of game time. A candidate that leaves the
// cone or range, loses the tag, or is deactivated or destroyed is dropped, with its lock.
// Unlock() drops both and restarts the timing.
//
// Heads-up display, while showHUD is on and the launcher is active: the crosshair shows (where
// the first muzzle points, crosshairDistance ahead), the aimMarker over the candidate while the
// lock builds (its Image's fill, when Filled, shows the progress), the lockMarker over the
// locked target. Markers are RectTransforms under a canvas; with an aim camera (its transform
// and vertical field of view, set each frame by the game) they move to the screen point of what
// they mark and hide when it is behind the camera; without one they only show and hide. Each
// launcher needs HUD objects of its own. Switched off, or with the launcher inactive, all hide.
//
//   designer fields                   below, grouped as above
//   Shoot(), ReadyToShoot(), shotCount(), lastShot()
//   currentTarget(), candidate(), isLocked(), lockProgress(), Unlock()
//   ShowHUD(on), hudShown(), SetAimCamera(transform, fieldOfView)
// Handlers: "Shoot", "Unlock", "ShowHUD" (bool).

#include <optional>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/core/component.h"
#include "platform/core/game_object.h"

namespace sb {

template <class T>
class TypeBuilder;
class RectTransform;

class Launcher final : public ComponentOf<Launcher> {
 public:
  // Shooting
  Ref<GameObject> projectile;
  std::vector<Ref<Transform>> muzzles;
  float fireRate = 4.0f;
  Ref<GameObject> shooter;
  Ref<GameObject> muzzleEffect;
  float muzzleEffectLifetime = 1.0f;
  Ref<AudioClip> fireSound;
  // Lock-on
  std::string targetTag;
  float lockRange = 300.0f;
  float lockAngle = 30.0f;
  float lockTime = 1.0f;
  // Heads-up display
  bool showHUD = true;
  Ref<RectTransform> crosshair;
  Ref<RectTransform> aimMarker;
  Ref<RectTransform> lockMarker;
  float crosshairDistance = 100.0f;
  Ref<Transform> aimCamera;
  float aimFieldOfView = 60.0f;

  // Shooting
  void Shoot();
  bool ReadyToShoot() const;
  int shotCount() const { return shots_; }
  GameObject* lastShot() const { return lastShot_.Get(); }

  // Lock-on
  GameObject* currentTarget() const { return locked_ ? candidate_.Get() : nullptr; }
  GameObject* candidate() const { return candidate_.Get(); }
  bool isLocked() const { return currentTarget() != nullptr; }
  float lockProgress() const;
  void Unlock();

  // Heads-up display
  void ShowHUD(bool on);
  bool hudShown() const;
  void SetAimCamera(Transform* camera, float fieldOfView);

  void Update() override;
  void LateUpdate() override;
  void OnDisable() override;

  static void Describe(TypeBuilder<Launcher>& t);

 private:
  GameObject& ShooterObject() const;
  Transform& Muzzle(std::size_t index) const;
  bool InView(const GameObject& object) const;
  // The distance to a lockable object (tagged, active, in range and cone, not our own).
  std::optional<float> Sight(const GameObject& object, const Transform& own) const;
  GameObject* FindNearest() const;
  void Acquire(GameObject* target);
  void UpdateHUD();
  void HideHUD();

  int shots_ = 0;
  double lastShotTime_ = 0.0;
  std::size_t nextMuzzle_ = 0;
  Ref<GameObject> lastShot_;
  Ref<GameObject> candidate_;
  float lockTimer_ = 0.0f;
  bool locked_ = false;
  bool warnedNoProjectile_ = false;
};

}  // namespace sb
