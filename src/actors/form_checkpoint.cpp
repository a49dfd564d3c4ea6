/*
 * Moves the level's form sequence on when the current form stands in the trigger. Enter and exit
 * keep a list of form colliders, and TryFire tests that list against the level's state, both on
 * entry and on each update while the list is not empty. This repeated test is what lets a form
 * that arrived too early count later without a new entry.
 */
#include "actors/form_checkpoint.h"

#include <algorithm>

#include "actors/player_controller.h"
#include "platform/core/game_object.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "vocabulary/level_link.h"

namespace sb {
namespace {

// The form a collider belongs to: its own object or an ancestor, or its rigid body's.
const PlayerController* FormOf(const Collider& collider) {
  if (const auto* form = collider.gameObject().GetComponentInParent<PlayerController>())
    return form;
  const Rigidbody* body = collider.attachedRigidbody();
  return body ? body->gameObject().GetComponentInParent<PlayerController>() : nullptr;
}

void CheckCheckpoints(const CheckedFile& file, std::vector<std::string>& problems) {
  for (const FormCheckpoint* c : ComponentsIn<FormCheckpoint>(file)) {
    bool trigger = false;
    for (const Collider* collider : c->gameObject().GetComponents<Collider>())
      trigger |= collider->isTrigger;
    if (!trigger)
      problems.push_back(Where(file, *c) +
                         ": no trigger collider on its object; the player could never reach it");
  }
}

[[maybe_unused]] const bool kCheckpointsCheckAdded = (AddAssetCheck(&CheckCheckpoints), true);

}  // namespace

void FormCheckpoint::OnTriggerEnter(Collider& other) {
  if (!FormOf(other)) return;
  // One entry per collider: a form with three colliders inside stays listed until the third has
  // left.
  inside_.emplace_back(&other);
  TryFire();
}

void FormCheckpoint::OnTriggerExit(Collider& other) {
  std::erase(inside_, Ref<Collider>(&other));
}

void FormCheckpoint::Update() {
  if (!inside_.empty()) TryFire();
}

void FormCheckpoint::TryFire() {
  LevelLink* level = LevelLink::Current();
  if (!level || level->Transforming() || level->LevelEnded() || level->PlayerDead()) return;
  const Component* current = level->CurrentForm();
  // Dead references go first, since the test below dereferences each one that is left.
  std::erase_if(inside_, [](const Ref<Collider>& c) { return !c.Alive(); });
  const bool arrived = std::any_of(inside_.begin(), inside_.end(), [&](const Ref<Collider>& c) {
    // The null test on current is needed because FormOf can return null too, and two nulls would
    // compare equal.
    return current && FormOf(*c.Get()) == current;
  });
  if (!arrived) return;
  // The checkpoint is emptied and disabled before ChangePlayer, so it is already spent when the
  // sequence moves on.
  inside_.clear();
  SetEnabled(false);
  level->ChangePlayer();
}

SB_REGISTER(FormCheckpoint) {}

}  // namespace sb
