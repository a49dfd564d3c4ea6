/*
 * Fires copies of a template from its muzzles in turn, keeps a lock on one tagged object, and
 * places the display widgets. Update runs the lock through candidate_, lockTimer_ and locked_;
 * Shoot hands the locked object to a homing shot, and UpdateHUD draws from the same three fields.
 * Sight is the one test of whether an object can be locked, used both to find a candidate and to
 * keep it.
 */
#include "platform/kits/weapons/launcher.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/log.h"
#include "platform/data/field_codecs.h"
#include "platform/kits/weapons/missile.h"
#include "platform/kits/weapons/weapon_aim.h"
#include "platform/physics/rigidbody.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"

namespace sb {
namespace {

// Game-time comparisons: a frame's worth of float steps must not make a shot or a lock late.
constexpr double kTimeSlack = 1e-4;

std::string DumpLauncher(const Launcher& l) {
  return "targetTag=" + QuoteText(l.targetTag) + " target=" + DumpObject(l.currentTarget()) +
         " candidate=" + DumpObject(l.candidate()) + " locked=" + (l.isLocked() ? "1" : "0") +
         " lockProgress=" + FormatNumber(l.lockProgress()) +
         " shots=" + std::to_string(l.shotCount()) + " showHUD=" + (l.showHUD ? "1" : "0");
}

// Touches the object only when its state has to change, so it can be called every frame; a widget
// that is not set is skipped.
void Show(const Ref<RectTransform>& rect, bool on) {
  if (RectTransform* r = rect.Get(); r && r->gameObject().activeSelf() != on)
    r->gameObject().SetActive(on);
}

}  // namespace

SB_REGISTER(Launcher) {
  Launcher::Describe(t);
}

void Launcher::Describe(TypeBuilder<Launcher>& t) {
  t.Field("projectile", &Launcher::projectile, "the template each shot copies")
      .Field("muzzles", &Launcher::muzzles,
             "where shots leave, taking turns; none: the launcher itself")
      .Field("fireRate", &Launcher::fireRate, "shots per second at most; 0 or less: no limit")
      .Field("shooter", &Launcher::shooter,
             "what its shots never hit; none: the nearest body above it")
      .Field("muzzleEffect", &Launcher::muzzleEffect, "shown at the muzzle with each shot")
      .Field("muzzleEffectLifetime", &Launcher::muzzleEffectLifetime,
             "seconds the muzzle effect stays")
      .Field("fireSound", &Launcher::fireSound, "played on the object's AudioSource with each shot")
      .Field("targetTag", &Launcher::targetTag, "tag of what it locks on to; empty: no lock-on")
      .Field("lockRange", &Launcher::lockRange, "metres within which a target can be locked")
      .Field("lockAngle", &Launcher::lockAngle,
             "degrees off its forward within which a target can be locked")
      .Field("lockTime", &Launcher::lockTime,
             "seconds a target must stay in range and angle to be locked")
      .Field("showHUD", &Launcher::showHUD, "shows its crosshair and markers")
      .Field("crosshair", &Launcher::crosshair, "the crosshair widget")
      .Field("aimMarker", &Launcher::aimMarker, "the widget over a target while the lock builds")
      .Field("lockMarker", &Launcher::lockMarker, "the widget over the locked target")
      .Field("crosshairDistance", &Launcher::crosshairDistance,
             "metres ahead of the muzzle the crosshair marks")
      .Field("aimCamera", &Launcher::aimCamera,
             "the camera markers are placed for; none: they only show and hide")
      .Field("aimFieldOfView", &Launcher::aimFieldOfView,
             "that camera's vertical view angle, in degrees")
      .Handler("Shoot", &Launcher::Shoot)
      .Handler("Unlock", &Launcher::Unlock)
      .Handler("ShowHUD", &Launcher::ShowHUD)
      .DumpState(&DumpLauncher);
}

bool Launcher::ReadyToShoot() const {
  // The first shot never waits. lastShotTime_ starts at 0, so without the shots_ test a launcher
  // at game time 0.1 with fireRate 4 would be held back until 0.25.
  if (fireRate <= 0.0f || shots_ == 0) return true;
  const double now = GameTime().timeAsDouble();
  // At fireRate 4 the gap is 0.25 s, and with the slack 0.2499 s is enough.
  return now - lastShotTime_ >= 1.0 / fireRate - kTimeSlack;
}

void Launcher::Shoot() {
  if (!isActiveAndEnabled() || !ReadyToShoot()) return;
  const GameObject* original = projectile.Get();
  if (!original) {
    // Warns once per launcher, since a held trigger may call this each frame. The failed call
    // counts no shot and does not start the fire-rate wait.
    if (!warnedNoProjectile_)
      Log::Warning("Launcher on " + gameObject().Path() + " has no projectile to shoot");
    warnedNoProjectile_ = true;
    return;
  }
  Engine& engine = Engine::Current();
  // Time and count are booked before anything spawns, so with a fire rate set, a Shoot call made
  // from the new copy's own start-up code finds the launcher not ready.
  lastShotTime_ = GameTime().timeAsDouble();
  ++shots_;
  Transform& muzzle = Muzzle(nextMuzzle_);
  // Three muzzles give 0, 1, 2, 0 and so on; the empty case is split off because a modulo by zero
  // is undefined.
  nextMuzzle_ = muzzles.empty() ? 0 : (nextMuzzle_ + 1) % muzzles.size();

  GameObject& shot = engine.Instantiate(*original, muzzle.position(), muzzle.rotation());
  lastShot_ = Ref<GameObject>(&shot);
  GameObject& owner = ShooterObject();
  // Set straight after the copy is made, because the muzzle may lie inside the shooter's own
  // colliders and the first sweep must already skip them.
  for (Projectile* p : shot.GetComponents<Projectile>()) p->SetShooter(&owner);
  // currentTarget() is null until the lock is complete, so a shot fired while it is still building
  // gets no target.
  if (auto* missile = shot.GetComponent<HomingMissile>()) missile->SetTarget(currentTarget());

  if (const GameObject* flash = muzzleEffect.Get()) {
    GameObject& copy = engine.Instantiate(*flash, muzzle.position(), muzzle.rotation(), &muzzle);
    if (muzzleEffectLifetime > 0.0f) engine.Destroy(copy, muzzleEffectLifetime);
  }
  if (fireSound)
    if (auto* source = gameObject().GetComponent<AudioSource>()) source->PlayOneShot(fireSound);
}

// Worked out anew at each call, so when a set shooter is destroyed, the nearest body takes its
// place.
GameObject& Launcher::ShooterObject() const {
  if (GameObject* s = shooter.Get()) return *s;
  if (auto* body = gameObject().GetComponentInParent<Rigidbody>()) return body->gameObject();
  return gameObject();
}

// Takes the muzzle at index, else the first one still alive, else the launcher's own transform.
// Callers therefore get a usable transform even for an empty list, a destroyed muzzle, or an index
// left over from a longer list.
Transform& Launcher::Muzzle(std::size_t index) const {
  if (index < muzzles.size())
    if (Transform* m = muzzles[index].Get()) return *m;
  for (const Ref<Transform>& m : muzzles)
    if (Transform* t = m.Get()) return *t;
  return transform();
}

float Launcher::lockProgress() const {
  // A candidate destroyed since the last Update counts as 0, even while locked_ is still set.
  if (!candidate_.Alive()) return 0.0f;
  // Returning here for a lockTime of 0 or less also keeps the division below from dividing by
  // zero.
  if (locked_ || lockTime <= 0.0f) return 1.0f;
  return std::clamp(lockTimer_ / lockTime, 0.0f, 1.0f);
}

// Leaves targetTag alone, so the next Update may pick the same object again, with its timing back
// at 0.
void Launcher::Unlock() {
  candidate_.Reset();
  lockTimer_ = 0.0f;
  locked_ = false;
}

bool Launcher::InView(const GameObject& object) const {
  return Sight(object, ShooterObject().transform()).has_value();
}

std::optional<float> Launcher::Sight(const GameObject& object, const Transform& own) const {
  if (!object.activeInHierarchy() || !object.CompareTag(targetTag)) return std::nullopt;
  // Parts of the shooter may carry the target tag too, and must not be locked.
  if (object.transform().IsChildOf(own)) return std::nullopt;
  const Vec3 toTarget = AimPoint(object) - transform().position();
  const float distance = glm::length(toTarget);
  if (distance > lockRange) return std::nullopt;
  // This close there is no usable direction to divide out, so the object passes whatever the
  // angle.
  if (distance < 1e-4f) return distance;
  const float cosine = glm::dot(toTarget / distance, transform().forward());
  // The cosine falls as the angle grows, so a smaller one lies outside the cone. For lockAngle 30
  // the limit is about 0.866: a target 20 degrees off (0.940) passes, one 40 degrees off (0.766)
  // does not. The small slack keeps rounding from rejecting a target right on the edge, such as
  // one straight behind at 180.
  if (cosine < std::cos(glm::radians(std::clamp(lockAngle, 0.0f, 180.0f))) - 1e-6f)
    return std::nullopt;
  return distance;
}

GameObject* Launcher::FindNearest() const {
  GameObject* best = nullptr;
  float bestDistance = std::numeric_limits<float>::max();
  const Transform& own = ShooterObject().transform();
  for (GameObject* o : Engine::Current().scenes().FindGameObjectsWithTag(targetTag)) {
    // The strict comparison keeps the first object found when two are equally near.
    if (const auto distance = Sight(*o, own); distance && *distance < bestDistance) {
      bestDistance = *distance;
      best = o;
    }
  }
  return best;
}

// Passing null clears the candidate, the timer and the lock together, which is how Update drops a
// lost target when there is no other. With a lockTime of 0 or less, a target is locked at once.
void Launcher::Acquire(GameObject* target) {
  candidate_ = Ref<GameObject>(target);
  lockTimer_ = 0.0f;
  locked_ = target && lockTime <= 0.0f;
}

void Launcher::Update() {
  if (targetTag.empty()) {
    // Clearing the tag during play drops a lock made under the old one.
    if (candidate_.Alive()) Unlock();
    return;
  }
  GameObject* current = candidate_.Get();
  if (current && !InView(*current)) current = nullptr;
  if (!current) {
    Acquire(FindNearest());
    // The frame that finds a candidate adds no time. With lockTime 1 and frames of 0.25 s, the
    // lock comes on the fourth frame after it.
    return;
  }
  if (locked_) return;
  lockTimer_ += GameTime().deltaTime();
  if (lockTimer_ >= lockTime - kTimeSlack) locked_ = true;
}

void Launcher::LateUpdate() {
  UpdateHUD();
}

void Launcher::OnDisable() {
  Unlock();
  HideHUD();
}

// Applies the change at once instead of leaving it to the next LateUpdate.
void Launcher::ShowHUD(bool on) {
  showHUD = on;
  if (hudShown())
    UpdateHUD();
  else
    HideHUD();
}

bool Launcher::hudShown() const {
  return showHUD && isActiveAndEnabled();
}

void Launcher::SetAimCamera(Transform* camera, float fieldOfView) {
  aimCamera = Ref<Transform>(camera);
  aimFieldOfView = fieldOfView;
}

void Launcher::HideHUD() {
  Show(crosshair, false);
  Show(aimMarker, false);
  Show(lockMarker, false);
}

void Launcher::UpdateHUD() {
  if (!hudShown()) {
    HideHUD();
    return;
  }
  const Transform* camera = aimCamera.Get();
  // Without a camera this pose is only a filler; mark projects nothing then.
  const AimView view{camera ? camera->position() : Vec3(0.0f),
                     camera ? camera->rotation() : Quat(1, 0, 0, 0), aimFieldOfView};
  // Shows a marker, over `world` when there is a camera to see it through.
  auto mark = [&](const Ref<RectTransform>& ref, bool on, const Vec3& world) {
    RectTransform* rect = ref.Get();
    if (!rect) return;
    if (on && camera) {
      const auto point = ProjectToCanvas(view, world, CanvasSizeOf(*rect));
      if (point) rect->SetPivotPosition(*point);
      // No point means the spot cannot be seen, so the marker is hidden and keeps its old
      // position.
      on = point.has_value();
    }
    Show(ref, on);
  };

  // The first muzzle, not the next in turn, so the crosshair does not jump from shot to shot.
  const Transform& first = Muzzle(0);
  mark(crosshair, true, first.position() + first.forward() * crosshairDistance);
  GameObject* target = candidate_.Get();
  const Vec3 at = target ? AimPoint(*target) : Vec3(0.0f);
  // At most one of the two markers shows. Without a candidate both are off, and the zero vector in
  // `at` goes unused.
  mark(aimMarker, target && !locked_, at);
  mark(lockMarker, target && locked_, at);
  if (RectTransform* rect = aimMarker.Get())
    if (auto* image = rect->gameObject().GetComponent<Image>();
        image && image->type == ImageType::Filled)
      image->SetFillAmount(lockProgress());
}

}  // namespace sb
