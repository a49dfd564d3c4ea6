/*
 * Keeps the player's current form inside a box and validates that box in scene files. Each physics
 * step compares the form's position with the corners derived from center and size, then spends the
 * remaining health through the gameplay controller, moves the form back, or leaves it alone. The
 * floor is tested first, so a form that is both below the box and beyond its sides fails the
 * level.
 */
#include "gameplay/world_bounds.h"

#include <algorithm>
#include <string>

#include "actors/player_controller.h"
#include "gameplay/gameplay_controller.h"
#include "platform/core/game_object.h"
#include "platform/core/log.h"
#include "platform/data/check_assets.h"
#include "platform/data/field_codecs.h"
#include "platform/data/registry.h"
#include "platform/kits/character/motion_support.h"
#include "platform/kits/jet/jet_flight_controller.h"
#include "platform/physics/rigidbody.h"

namespace sb {
namespace {

// A level with nothing to catch a form that leaves it could never end: every scene that plays a
// level has its bounds, and they hold a space.
void CheckWorldBounds(const CheckedFile& file, std::vector<std::string>& problems) {
  if (file.prefab) return;
  const auto levels = ComponentsIn<GameplayController>(file);
  const auto bounds = ComponentsIn<WorldBounds>(file);
  if (!levels.empty() && bounds.empty())
    problems.push_back(Where(file, *levels.front()) +
                       ": no WorldBounds in the scene; a form that leaves the world would "
                       "never end the level");
  // With the default margin of 2, size.x and size.z must exceed 4. Below that the clamps in
  // FixedUpdate would get a lower limit above the upper one, which std::clamp does not allow.
  for (const WorldBounds* b : bounds)
    if (!(b->size.x > 2.0f * b->margin && b->size.y > 0.0f && b->size.z > 2.0f * b->margin))
      problems.push_back(Where(file, *b) + ".size: " + FormatVector(&b->size.x, 3) +
                         " holds no space inside its margin");
}

[[maybe_unused]] const bool kWorldBoundsCheckAdded = (AddAssetCheck(&CheckWorldBounds), true);

}  // namespace

SB_REGISTER(WorldBounds) {
  t.Field("center", &WorldBounds::center, "the play area's centre, in world metres")
      .Field("size", &WorldBounds::size, "the play area's size, in world metres")
      .Field("margin", &WorldBounds::margin,
             "metres inside the edge a form that leaves is put back");
}

void WorldBounds::FixedUpdate() {
  GameplayController* gameplay = GameplayController::Instance();
  const PlayerController* form = gameplay ? gameplay->currentPlayerController.Get() : nullptr;
  if (!form || !form->gameObject().activeInHierarchy()) return;
  Transform& t = const_cast<PlayerController*>(form)->transform();
  const Vec3 p = t.position();
  const Vec3 lo = min(), hi = max();

  if (p.y < lo.y) {
    if (failed_ || gameplay->currentHealth <= 0) return;
    // Set before the damage, so later steps below the floor do nothing more.
    failed_ = true;
    Log::Info(form->gameObject().Path() + " fell out of the world");
    // The cause goes in first, so it is already known if the damage ends the level within the
    // call.
    gameplay->SetFailCause(FailCause::LeftWorld);
    gameplay->TakeDamage(gameplay->currentHealth);
    return;
  }
  if (p.x >= lo.x && p.x <= hi.x && p.z >= lo.z && p.z <= hi.z && p.y <= hi.y) return;

  // Back inside, facing the middle, at rest: it can't drift out again at once.
  const float m = std::max(margin, 0.0f);
  // With the default box and margin, x = 103 becomes 98 and a height of 60 becomes 48. Height has
  // no lower clamp because a form below the floor has been dealt with above.
  const Vec3 back(std::clamp(p.x, lo.x + m, hi.x - m), std::min(p.y, hi.y - m),
                  std::clamp(p.z, lo.z + m, hi.z - m));
  Vec3 inward = Flatten(center - back);
  // Straight above the centre there is no direction towards it, and a near-zero vector can't be
  // normalised reliably, so the form is turned about instead.
  if (glm::length(inward) < 1e-3f) inward = -Flatten(t.forward());
  const Quat facing = LookRotation(glm::normalize(inward));
  t.SetPositionAndRotation(back, facing);
  if (Rigidbody* body = form->gameObject().GetComponent<Rigidbody>(); body && !body->isKinematic) {
    body->SetVelocity(Vec3(0.0f));
    body->SetAngularVelocity(Vec3(0.0f));
  }
  // The jet steers by its own heading: it now flies on from where it was put.
  if (auto* jet = form->gameObject().GetComponent<JetFlightController>()) jet->ResetAttitude();
  Log::Info(form->gameObject().Path() + " reached the edge of the world and was put back");
}

}  // namespace sb
