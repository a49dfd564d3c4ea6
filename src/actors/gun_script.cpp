/*
 * Fires a particle emitter at the player's current form, paced by a cooldown on game time. Start
 * settles which audio source the gun uses and gives it the shot clip. Shoot first runs its checks
 * and only then aims, books the next shot time, plays the sound and emits. A refused call changes
 * nothing, so callers may call Shoot as often as they like.
 */
#include "actors/gun_script.h"

#include <string>

#include "platform/anim/particle_system.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "vocabulary/level_link.h"

namespace sb {
namespace {

constexpr float kAimHeight = 2.0f;

void CheckGuns(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const GunScript* gun : ComponentsIn<GunScript>(file)) {
    const std::string where = Where(file, *gun);
    if (!gun->MuzzleFlash.Get())
      problems.push_back(where + ".MuzzleFlash: not set; the gun has nothing to fire");
    if (!gun->GunPlay.Get() && !gun->gameObject().GetComponent<AudioSource>())
      problems.push_back(where +
                         ": no AudioSource on the gun's object (or GunPlay) for its "
                         "shot sound");
    // Written as a negation so that a NaN rate is reported too; FireRate <= 0 would let it pass.
    if (!(gun->FireRate > 0.0f))
      problems.push_back(where + ".FireRate: must be above 0 shots per second");
  }
}

[[maybe_unused]] const bool kGunsCheckAdded = (AddAssetCheck(&CheckGuns), true);

}  // namespace

void GunScript::Start() {
  // A designer may give the gun a source of its own (on the gun model), so that the enemy's
  // source keeps its death sound; otherwise the gun takes the one on its object.
  if (!GunPlay.Get()) GunPlay = gameObject().GetComponent<AudioSource>();
  // Assigned once, so a FireSound changed after Start is not picked up by Shoot.
  if (AudioSource* source = GunPlay.Get()) source->clip = FireSound;
}

void GunScript::Shoot() {
  const LevelLink* level = LevelLink::Current();
  if (!level || level->Transforming() || level->CurrentHealth() < 1) return;
  const Component* form = level->CurrentForm();
  // A rate of 0 or less would fire every step or never again; --check reports it.
  if (!form || !(FireRate > 0.0f)) return;
  const float now = GameTime().time();
  // The comparison is strict: a call at exactly NextTimeToFire still waits.
  if (!(now > NextTimeToFire)) return;

  // A point in the world, not a direction: a form at (3, 0, 5) gives (3, 2, 5).
  fwd = form->transform().position() + Vec3(0.0f, kAimHeight, 0.0f);
  // Counted from this shot, not from when it was due, so idle time is not saved up for a burst. At
  // the default rate of 15 a shot at 2.0 blocks others until about 2.067.
  NextTimeToFire = now + 1.0f / FireRate;
  if (AudioSource* sound = GunPlay.Get()) {
    sound->SetPitch(1.0f);
    sound->Play();
  }
  if (ParticleSystem* flash = MuzzleFlash.Get()) {
    // Turned before Play, so the first particles already leave toward the new aim point.
    flash->LookAt(fwd);
    flash->Play();
  }
}

SB_REGISTER(GunScript) {
  t.Field("MuzzleFlash", &GunScript::MuzzleFlash, "the particle emitter that fires the shots")
      .Field("FireRate", &GunScript::FireRate, "shots per second at most; above 0")
      .Field("NextTimeToFire", &GunScript::NextTimeToFire,
             "state: game time of the next allowed shot")
      .Field("FireSound", &GunScript::FireSound, "the shot's sound")
      .Field("GunPlay", &GunScript::GunPlay, "plays the shot sound; its own object's when none")
      .Field("fwd", &GunScript::fwd, "state: the last aim direction")
      .Handler("Shoot", &GunScript::Shoot);
}

}  // namespace sb
