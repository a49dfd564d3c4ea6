/*
 * Follows a run from loading through the objective, play and pause to its end and the next scene,
 * along with the pointer, the fade and what becomes of pending steps. Tests call the controller or
 * tap keys, then compare panels, time scale, log, store and service lines. Behind a panel game
 * time almost stops (scale 0.0001), so waits that must end there are checked in real seconds.
 * Store, log and service lines survive a reload, so tests that start several runs reset what the
 * next one would misread.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "gameplay/gameplay_fixture.h"
#include "platform/input/cursor.h"

namespace sb {
namespace {

using testing::GameplayTest;

TEST_F(GameplayTest, FreshStateStartsLevelZeroOfModeZeroBehindTheObjective) {
  // Load() without StartGame() keeps the run behind the objective, which is the state checked
  // here.
  Load();
  EXPECT_EQ(controller->currentModeID, 0);
  EXPECT_EQ(controller->currentLevelID, 0);
  EXPECT_EQ(controller->currentPlayerID, 0);
  EXPECT_TRUE(log.Contains("SelectedLevelStart 0"));
  EXPECT_TRUE(log.Contains("GAME PLAY SCENE ------  LevelShootingUnlocked---- : 0"));
  // Events number levels from one while the stored index starts at zero, so index 0 reports level
  // 1.
  EXPECT_TRUE(out.Has("event USER_STARTED_LEVEL_1"));
  EXPECT_TRUE(Active("/Mode/Level"));
  EXPECT_EQ(spawner->maximumEnemies, 3);  // the level configured the spawner
  EXPECT_TRUE(Active("/UI/Objective"));
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.0001f);

  // The first form stands at the start marker, upright, with its camera and controls.
  const Transform& robot = forms[PlayerType::Robot]->transform();
  EXPECT_TRUE(forms[PlayerType::Robot]->gameObject().activeSelf());
  EXPECT_EQ(controller->currentPlayerController.Get(), forms[PlayerType::Robot]);
  EXPECT_NEAR(glm::distance(robot.position(), setup.spawnPosition), 0.0f, 1e-4);
  EXPECT_NEAR(robot.eulerAngles().y, 90.0f, 1e-3);
  // The marker's collider was enabled when built; it has to be off now that the form stands in the
  // same spot.
  EXPECT_FALSE(Find("/StartMarker")->GetComponent<Collider>()->enabled());
  EXPECT_FALSE(forms[PlayerType::Robot]->gameObject().GetComponent<Rigidbody>()->isKinematic);
  EXPECT_TRUE(FormCamera(PlayerType::Robot)->enabled());
  EXPECT_TRUE(Active("/UI/CharacterControls"));
  EXPECT_FALSE(Active("/UI/CarControls"));
  // Three is the default setup: three targets and no boss.
  EXPECT_EQ(TextAt("/UI/Count")->text, "0 / 3");
  EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 1.0f);
  EXPECT_EQ(model->MiniMap.Get()->targetObject(), &forms[PlayerType::Robot]->gameObject());

  // The objective types itself on real time while game time stands nearly still.
  Seconds(0.07 * 12 + 0.2);
  // The text has 12 characters at 0.07 s each, 0.84 s in all, and the wait adds 0.2 s of slack. On
  // game time almost nothing would have been typed yet.
  EXPECT_EQ(TextAt("/UI/ObjectiveText")->text, "Destroy them");

  controller->StartGame();
  EXPECT_FALSE(Active("/UI/Objective"));
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

// A second set-up would log the level start again, reopen the objective and slow time, so each of
// these checks catches a restart.
TEST_F(GameplayTest, SwitchingTheControllerOffAndOnDoesNotRestartTheRun) {
  Start();
  controller->gameObject().SetActive(false);
  controller->gameObject().SetActive(true);
  EXPECT_EQ(log.Count("SelectedLevelStart 0"), 1);
  EXPECT_EQ(controller->currentPlayer, 0);
  EXPECT_FALSE(Active("/UI/Objective"));
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(GameplayTest, DeviceMemoryGivesEveryFormCameraItsFarClip) {
  // Replaces the fixture's device while `scope` lives. It has to come before Load(), because the
  // far clip is worked out while the controller sets up.
  Device small(testing::DeviceWithMemory(2048));
  ScopedService<Device> scope(small);
  Load();
  EXPECT_FLOAT_EQ(controller->farClipPlane, 133.12f);
  for (PlayerType type : kTypes) EXPECT_FLOAT_EQ(FormCamera(type)->farClipPlane, 133.12f);
}

TEST_F(GameplayTest, JumpButtonComesBackAfterTwoRealSecondsBehindTheObjective) {
  Load();
  const double gameStart = engine.time().timeAsDouble();
  input->TapKey(Key::Space);
  Frames(1);
  EXPECT_FALSE(Active("/UI/Jump"));
  Seconds(1.9);
  EXPECT_FALSE(Active("/UI/Jump"));
  Seconds(0.2);
  EXPECT_TRUE(Active("/UI/Jump"));
  // About 2.1 real seconds at scale 0.0001 is some 0.0002 s of game time, so a wait on game time
  // could not have ended.
  EXPECT_LT(engine.time().timeAsDouble() - gameStart, 0.001);
}

// The unlocked level rises by one when the level played equals it: {2, 2} gives 3, while a replay
// such as {0, 1} or a level beyond it such as {3, 1} changes nothing. The pay of 1000 comes in
// every case, 50 + 1000 = 1050.
TEST_F(GameplayTest, CompletionPaysAndUnlocksOnlyFromTheHighestUnlockedLevel) {
  struct Case {
    int level;
    int unlockedBefore;
    int unlockedAfter;
  };
  // {10, 10, 11}: the eleventh level, from a save of the game when it had ten, all done.
  for (const Case c :
       {Case{0, 0, 1}, Case{0, 1, 1}, Case{2, 2, 3}, Case{3, 1, 1}, Case{10, 10, 11}}) {
    SCOPED_TRACE(c.level * 10 + c.unlockedBefore);
    store.SetInt(pref_keys::kSelectedLevel, c.level);
    store.SetInt(pref_keys::kLevelShootingUnlocked, c.unlockedBefore);
    store.SetInt(pref_keys::kCoins, 50);
    // Level 0 is played in two cases, so the first one's completion event would otherwise satisfy
    // the second.
    out.lines.clear();
    // The counter is static and carries over between runs; starting from zero keeps the request
    // below on placement 2.
    AdsUtility::ad_Counter = 0;  // every third interstitial request goes to placement 0
    Start();
    // The values on disk are now the old ones, so the power-cut checks pass only if
    // LevelComplete() saves by itself.
    store.Save();  // what was there before the level is on disk
    controller->LevelComplete();
    EXPECT_EQ(Coins(), 1050);
    EXPECT_EQ(store.GetInt(pref_keys::kLevelShootingUnlocked, 0), c.unlockedAfter);
    // The pay and the unlock survive a power cut right after the level.
    EXPECT_EQ(store.IntAfterPowerCut(pref_keys::kCoins), 1050);
    EXPECT_EQ(store.IntAfterPowerCut(pref_keys::kLevelShootingUnlocked), c.unlockedAfter);
    EXPECT_EQ(log.Contains("---------LEVEL COMPLETE ------ LevelShootingUnlocked ----- :" +
                           std::to_string(c.unlockedAfter)),
              c.unlockedAfter != c.unlockedBefore);
    EXPECT_TRUE(out.Has("event USER_COMPLETED_LEVEL_" + std::to_string(c.level + 1)));
    EXPECT_FALSE(Active("/Enemies"));
    EXPECT_TRUE(Active("/Dancer"));
    EXPECT_EQ(TextAt("/UI/Congrats")->text, "Well done");

    // The celebration lasts 5 s; then the dancer goes, the window opens and time nearly stops.
    Seconds(4.9);
    EXPECT_FALSE(Active("/UI/Complete"));
    Seconds(0.2);
    EXPECT_TRUE(Active("/UI/Complete"));
    EXPECT_FALSE(Active("/Dancer"));
    EXPECT_TRUE(out.Has("ad interstitial 2"));
    EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.0001f);
    // The first case logs an unlock of 1. Left in place, it would look like an unlock in the
    // second case, which also ends at 1 but must log none.
    log.Clear();
  }
}

TEST_F(GameplayTest, OnlyTheFirstEndingOfARunCounts) {
  Start();
  controller->LevelComplete();
  controller->LevelFail();
  // Long enough for both endings to show their panel, 5 s for completion and 2 s for failure, so a
  // late second ending would be seen.
  Seconds(6);
  EXPECT_TRUE(Active("/UI/Complete"));
  EXPECT_FALSE(Active("/UI/Fail"));
  EXPECT_FALSE(out.Has("event USER_FAILED_LEVEL_1"));

  Start();  // a fresh run of the scene
  // The first run has already paid, so the comparison needs the amount as it stands now.
  const int coins = Coins();
  controller->LevelFail();
  controller->LevelComplete();
  // The event is sent at once, while the panel waits for about 2 s.
  EXPECT_TRUE(out.Has("event USER_FAILED_LEVEL_1"));
  Seconds(1.9);
  EXPECT_FALSE(Active("/UI/Fail"));
  Seconds(0.2);
  EXPECT_TRUE(Active("/UI/Fail"));
  EXPECT_FALSE(Active("/Enemies"));
  EXPECT_FALSE(Active("/UI/Complete"));
  EXPECT_EQ(Coins(), coins);
}

// The index is stored before the choice of scene: from 4 it becomes 5 and the level scene loads
// again, from 5 it becomes 6 and play leaves for the menu.
TEST_F(GameplayTest, NextStoresTheFollowingLevelAndLeavesAfterTheLast) {
  struct Case {
    int level;
    const char* scene;
  };
  for (const Case c : {Case{4, "GamePlay"}, Case{5, "MainMenu"}}) {
    SCOPED_TRACE(c.level);
    store.SetInt(pref_keys::kSelectedLevel, c.level);
    Start();
    controller->Next();
    EXPECT_EQ(store.GetInt(pref_keys::kSelectedLevel, 0), c.level + 1);
    EXPECT_TRUE(log.Contains("Selected Level_NEXT " + std::to_string(c.level + 1)));
    // The scene change asked for by Next() has taken place after one frame.
    Frames(1);
    EXPECT_EQ(engine.scenes().GetActiveScene().name(), c.scene);
    if (std::string(c.scene) == "GamePlay") {
      // Looks the controller up again, because the fixture's pointer still belongs to the scene
      // that was just replaced.
      EXPECT_EQ(Find("/Gameplay")->GetComponent<GameplayController>()->currentLevelID, c.level + 1);
    }
  }
}

TEST_F(GameplayTest, EscapeWhilePausedAsksForAnotherInterstitialAndStaysPaused) {
  Start();
  input->TapKey(Key::Escape);
  Frames(3);
  EXPECT_TRUE(Active("/UI/Pause"));
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.0001f);
  input->TapKey(Key::Escape);
  Frames(3);
  // One request from pausing and one from the second press. Escape does not toggle the pause;
  // Resume() ends it.
  EXPECT_EQ(out.Count("ad interstitial 3"), 2);
  EXPECT_TRUE(Active("/UI/Pause"));

  controller->Resume();
  EXPECT_FALSE(Active("/UI/Pause"));
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
}

TEST_F(GameplayTest, ThePointerIsCapturedInPlayAndFreeBehindEveryPanel) {
  // The frame gives the controller a chance to apply the pointer state before it is read.
  const auto captured = [&] {
    Frames(1);
    return Cursor::lockState() == CursorLockMode::Locked && !Cursor::shown();
  };
  const auto free = [&] {
    Frames(1);
    return Cursor::lockState() == CursorLockMode::None && Cursor::shown();
  };
  Load();
  EXPECT_TRUE(free());  // the objective
  controller->StartGame();
  EXPECT_TRUE(captured());
  controller->Pause();
  EXPECT_TRUE(free());
  controller->Resume();
  EXPECT_TRUE(captured());
  controller->LevelComplete();
  EXPECT_TRUE(free());  // the celebration already, and the window after it
  Seconds(5.1);
  EXPECT_TRUE(Active("/UI/Complete"));
  EXPECT_TRUE(free());

  Start();
  EXPECT_TRUE(captured());
  controller->LevelFail();
  EXPECT_TRUE(free());
  Seconds(2.1);
  EXPECT_TRUE(Active("/UI/Fail"));
  EXPECT_TRUE(free());
  // The cursor state is static, so it is put back for the tests that follow.
  Cursor::Reset();
}

TEST_F(GameplayTest, FadeRunsOnGameTimeInThirds) {
  Start();
  controller->FadeInFadeOut(3.0f);
  const CanvasGroup& fade = *model->FadeImage.Get();
  Seconds(1.05);
  EXPECT_NEAR(fade.alpha(), 1.0f, 1e-3);
  Seconds(0.9);
  EXPECT_NEAR(fade.alpha(), 1.0f, 1e-3);
  Seconds(1.1);
  EXPECT_NEAR(fade.alpha(), 0.0f, 1e-3);
}

TEST_F(GameplayTest, TimedStepsOfAnUnloadedSceneDoNothing) {
  Start();
  // These two calls leave timed steps waiting, and Home() then unloads the scene they belong to.
  controller->LevelFail();
  controller->FadeLevelComplete();
  controller->Home();
  Frames(1);
  ASSERT_EQ(engine.scenes().GetActiveScene().name(), "MainMenu");
  // A scale that the gameplay steps in these tests never set, so a leftover step that changed it
  // would show.
  engine.time().SetTimeScale(0.3f);
  out.lines.clear();
  Seconds(6);
  EXPECT_FALSE(out.Has("ad interstitial 2"));
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.3f);
}

}  // namespace
}  // namespace sb
