/*
 * Checks a PlayerController added to a bare object: how it looks up the transformation time of a
 * form, and what resetting its weapons does to the enemy it is given.
 */
#include "actors/player_controller.h"
#include "testing/engine_fixture.h"

namespace sb {
namespace {

using PlayerControllerTest = testing::EngineTest;

TEST_F(PlayerControllerTest, TransformationDurationTakesTheLastMatchingEntry) {
  auto& form = Create("Robot").AddComponent<PlayerController>();
  // Car is listed with 1.5 and again with 3.0, so 3.0 wins; Animal is not listed and gives 0.
  form.transformationGroups = {{1.5f, PlayerType::Car, {}, {}},
                               {2.0f, PlayerType::Flying, {}, {}},
                               {3.0f, PlayerType::Car, {}, {}}};
  EXPECT_FLOAT_EQ(form.GetTransformationDuration(PlayerType::Car), 3.0f);
  EXPECT_FLOAT_EQ(form.GetTransformationDuration(PlayerType::Flying), 2.0f);
  EXPECT_FLOAT_EQ(form.GetTransformationDuration(PlayerType::Animal), 0.0f);
}

TEST_F(PlayerControllerTest, WeaponResetUntagsTheEnemyAndToleratesNoWeapons) {
  auto& form = Create("Robot").AddComponent<PlayerController>();
  auto& enemy = Create("Enemy");
  enemy.SetTag("Enemy");
  form.ResetWeaponSystem(&enemy);
  EXPECT_EQ(enemy.tag(), "Untagged");
  // Null must be accepted too.
  form.ResetWeaponSystem(nullptr);
}

}  // namespace
}  // namespace sb
