/*
 * Handles a pedestrian's death: a trigger entry starts the clip and the sound at once and leaves
 * the removal to a coroutine. The audio source is fetched on activation and kept, while the
 * Animation is looked up at each entry. The asset check covers what this path needs, and only for
 * objects that pass the same tag test.
 */
#include "actors/character_anim_script.h"

#include "platform/anim/animation.h"
#include "platform/core/engine.h"
#include "platform/core/game_object.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"

namespace sb {
namespace {

constexpr float kRemoveAfterDeath = 2.5f;  // game seconds
constexpr const char* kDeathClip = "death";

bool HoldsClip(const Animation& animation, std::string_view name) {
  if (const AnimationClip* c = animation.clip.Get(); c && c->stateName() == name) return true;
  for (const Ref<AnimationClip>& ref : animation.clips)
    if (const AnimationClip* c = ref.Get(); c && c->stateName() == name) return true;
  return false;
}

// A "Passenger" without its clip, sound or trigger would die silently, not at all, or never.
void CheckPedestrians(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const CharacterAnimScript* p : ComponentsIn<CharacterAnimScript>(file)) {
    const GameObject& object = p->gameObject();
    if (!object.CompareTag("Passenger")) continue;
    const std::string where = Where(file, *p);
    const Animation* animation = object.GetComponent<Animation>();
    if (!animation || !HoldsClip(*animation, kDeathClip))
      problems.push_back(where + ": no Animation with a clip named \"death\" on its object");
    if (!object.GetComponent<AudioSource>())
      problems.push_back(where + ": no AudioSource on its object for the death sound");
    bool trigger = false;
    // One trigger among several colliders is enough; the |= keeps a true found earlier when a
    // later collider is solid.
    for (const Collider* c : object.GetComponents<Collider>()) trigger |= c->isTrigger;
    if (!trigger) problems.push_back(where + ": no trigger collider on its object");
  }
}

[[maybe_unused]] const bool kPedestriansCheckAdded = (AddAssetCheck(&CheckPedestrians), true);

}  // namespace

void CharacterAnimScript::OnEnable() {
  deathSource = gameObject().GetComponent<AudioSource>();
}

void CharacterAnimScript::OnTriggerEnter(Collider& /*other*/) {
  if (!gameObject().CompareTag("Passenger")) return;
  // Clip, sound and removal do not depend on each other: a missing Animation or audio source skips
  // its own step only.
  if (Animation* animation = gameObject().GetComponent<Animation>()) animation->Play(kDeathClip);
  if (AudioSource* source = deathSource.Get()) source->Play();
  // Each entry starts its own routine. Entries at 0 and 1 second make removals due at 2.5 and 3.5,
  // and the earlier one decides.
  StartCoroutine(DestroyAfterDeath());
}

Routine CharacterAnimScript::DestroyAfterDeath() {
  // At a time scale of 0.5 this wait lasts 5 real seconds.
  co_await WaitForSeconds{kRemoveAfterDeath};
  Engine::Current().Destroy(gameObject());
}

SB_REGISTER(CharacterAnimScript) {
  t.Field("deathSource", &CharacterAnimScript::deathSource,
          "state: its own object's audio source, taken on activation; plays the death sound");
}

}  // namespace sb
