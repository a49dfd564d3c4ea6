/*
 * Checks how one form turns into another, by three routes. ChangePlayer() walks the level's
 * sequence, the MakeMe calls convert to a chosen form, and ShowTransformationOnComplete() plays
 * the closing orbit. The first two share a flight in which a temporary camera takes over until the
 * entry's duration has passed and the new form gets control. They differ in that the sequence
 * keeps the HUD and ignores the entry's offset, while a conversion hides the HUD and applies it.
 * Times in the tests add up from the call that starts the flight.
 */
#include <gtest/gtest.h>

#include <functional>

#include "gameplay/gameplay_fixture.h"

namespace sb {
namespace {

using testing::GameplayTest;

// Compares component by component and does not wrap angles, so 359.9 and 0 count as far apart.
void ExpectNear(const Vec3& a, const Vec3& b, float tolerance = 1e-3f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
  EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST_F(GameplayTest, TransformationTimelineWithDurationTwo) {
  setup.forms = {PlayerType::Robot, PlayerType::Car};
  Start();
  Seconds(1.0);  // the start's slam is over
  const int vibrations = device.vibrationCount();
  GameObject& robot = forms[PlayerType::Robot]->gameObject();
  GameObject& car = forms[PlayerType::Car]->gameObject();
  const Vec3 robotPosition = robot.transform().position();
  // Entry 0 is the car's. The offset is set so that the position check below proves the sequence
  // ignores it.
  forms[PlayerType::Robot]->transformationGroups[0].OffSet = Vec3(0.0f, 0.0f, 3.0f);

  controller->ChangePlayer();
  // At 0: the robot is gone, the car stands kinematic exactly at its pose (no offset).
  EXPECT_TRUE(controller->isTransforming);
  EXPECT_FALSE(robot.activeSelf());
  EXPECT_TRUE(car.activeSelf());
  EXPECT_TRUE(car.GetComponent<Rigidbody>()->isKinematic);
  ExpectNear(car.transform().position(), robotPosition);
  EXPECT_EQ(controller->currentPlayerType, PlayerType::Car);
  EXPECT_TRUE(transformations[PlayerType::Robot]->activeSelf());
  // Neither form's camera is on during the flight, because the temporary camera has the view.
  EXPECT_FALSE(FormCamera(PlayerType::Robot)->enabled());
  EXPECT_FALSE(FormCamera(PlayerType::Car)->enabled());
  ASSERT_NE(TransformationCameraObject(), nullptr);
  EXPECT_TRUE(Active("/UI/CarControls"));
  EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 1.0f);  // the sequence keeps the HUD

  const Vec3 midpoint = Find("/RobotTo/Eye")->transform().position();
  Seconds(0.62);
  ExpectNear(TransformationCameraObject()->transform().position(), midpoint, 0.02f);
  Seconds(0.7);  // 1.32 s: it holds there
  ExpectNear(TransformationCameraObject()->transform().position(), midpoint, 0.02f);
  EXPECT_TRUE(controller->isTransforming);
  Seconds(0.72);  // 2.04 s: control returns
  EXPECT_EQ(TransformationCameraObject(), nullptr);
  EXPECT_FALSE(controller->isTransforming);
  EXPECT_TRUE(FormCamera(PlayerType::Car)->enabled());
  EXPECT_FALSE(car.GetComponent<Rigidbody>()->isKinematic);
  EXPECT_FALSE(transformations[PlayerType::Robot]->activeSelf());
  // Control is back at 2.04 s but the slam's shake is not due until 2.75 s. The next wait ends at
  // 2.79 s, just past it.
  EXPECT_EQ(device.vibrationCount(), vibrations);
  Seconds(0.75);  // the slam that started at 2 s shakes 0.75 s later
  EXPECT_EQ(device.vibrationCount(), vibrations + 1);
}

TEST_F(GameplayTest, ConversionPlacesTheNewFormAtTheOffsetWithTheYawOnly) {
  Start();
  Transform& robot = forms[PlayerType::Robot]->transform();
  robot.SetPosition({1.0f, 0.5f, 2.0f});
  robot.SetEulerAngles({10.0f, 30.0f, 5.0f});
  // The offset is added along the world axes: z goes from 2 to 5 and x stays 1. Turned by the
  // robot's yaw of 30 degrees it would have moved x by 1.5. Pitch 10 and roll 5 are dropped from
  // the new form.
  forms[PlayerType::Robot]->transformationGroups[0].OffSet = Vec3(0.0f, 0.0f, 3.0f);
  controller->MakeMeACar();
  EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 0.0f);
  const Transform& car = forms[PlayerType::Car]->transform();
  ExpectNear(car.position(), {1.0f, 0.5f, 5.0f});
  ExpectNear(car.eulerAngles(), {0.0f, 30.0f, 0.0f});
  EXPECT_EQ(controller->currentPlayerType, PlayerType::Car);
  Seconds(2.1);
  EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 1.0f);
  // The buttons follow the car's own conversions.
  EXPECT_TRUE(model->ConvertToRobotButton.Get()->interactable);
  EXPECT_TRUE(model->ConvertToFlyButton.Get()->interactable);
  // The car has no entry for the animal or for itself, so those two buttons are off.
  EXPECT_FALSE(model->ConvertToAnimalButton.Get()->interactable);
  EXPECT_FALSE(model->ConvertToCarButton.Get()->interactable);
}

TEST_F(GameplayTest, FormWithOnlyACarEntryOffersOnlyTheCarButton) {
  // Must come before Load(), because Build() turns this list into the robot's entries.
  setup.conversions[PlayerType::Robot] = {PlayerType::Car};
  Load();
  EXPECT_TRUE(model->ConvertToCarButton.Get()->interactable);
  EXPECT_FALSE(model->ConvertToRobotButton.Get()->interactable);
  EXPECT_FALSE(model->ConvertToFlyButton.Get()->interactable);
  EXPECT_FALSE(model->ConvertToAnimalButton.Get()->interactable);
}

TEST_F(GameplayTest, CarOnlySequenceStartsAsCarAndCompletesOnTheNextChange) {
  setup.forms = {PlayerType::Car};
  Load();
  EXPECT_EQ(controller->currentPlayerType, PlayerType::Car);
  EXPECT_TRUE(forms[PlayerType::Car]->gameObject().activeSelf());
  EXPECT_TRUE(FormCamera(PlayerType::Car)->enabled());
  EXPECT_EQ(model->CarCamera.Get()->target.Get(), &forms[PlayerType::Car]->gameObject());
  EXPECT_TRUE(Active("/UI/CarControls"));
  EXPECT_FALSE(Active("/UI/CharacterControls"));
  controller->StartGame();
  // The sequence has one form, so there is no next one to change to: the level ends and the car
  // stays current.
  controller->ChangePlayer();
  EXPECT_TRUE(controller->isLevelEnd);
  EXPECT_EQ(controller->currentPlayerType, PlayerType::Car);
}

TEST_F(GameplayTest, VariantIsChosenByPlayerIndexElseTheLast) {
  Load();
  GameObject& second = engine.scenes().GetActiveScene().CreateObject("Robot1");
  auto& robot1 = second.AddComponent<PlayerController>();
  // The type is left at its default, which this test needs to be Robot. Only the index sets it
  // apart from the first robot.
  robot1.playerIndex = 1;
  model->playersList.emplace_back(&robot1);
  // GetPlayer() reads `players` and not playersList, so the new variant counts only after this
  // rebuild.
  model->RebuildPlayers();
  struct Case {
    int id;
    GameObject* expected;
  };
  // No variant has index 5, so the last one added is returned.
  for (const Case c :
       {Case{0, &forms[PlayerType::Robot]->gameObject()}, Case{1, &second}, Case{5, &second}}) {
    controller->currentPlayerID = c.id;
    EXPECT_EQ(controller->GetPlayer(PlayerType::Robot), c.expected) << c.id;
  }
  model->players.erase(PlayerType::Animal);
  EXPECT_EQ(controller->GetPlayer(PlayerType::Animal), nullptr);
}

TEST_F(GameplayTest, FinalVariantFromCarOrbitsAndCompletesThroughTheFade) {
  setup.forms = {PlayerType::Car};
  setup.duration = 3.0f;
  Start();
  const CanvasGroup& fade = *model->FadeImage.Get();
  GameObject& car = forms[PlayerType::Car]->gameObject();
  car.SetActive(false);  // as the last bullet leaves it
  controller->isFinished = true;
  controller->ShowTransformationOnComplete();
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.5f);
  // The physics step is halved from 0.02 along with the time scale, which keeps the number of
  // steps per real second the same.
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.01f);
  EXPECT_TRUE(controller->isTransforming);
  EXPECT_FALSE(forms[PlayerType::Robot]->gameObject().activeSelf());  // nothing new spawns
  GameObject* orbit = Find("/TransformationOrbit");
  ASSERT_NE(orbit, nullptr);
  ExpectNear(orbit->transform().position(), car.transform().position());

  // With a duration of 3 s the fade starts at about 2.5 s, and the level ends about 1 s later, at
  // 3.5 s. The checks sit 0.05 s to either side of both moments.
  Seconds(2.45);
  EXPECT_FLOAT_EQ(fade.alpha(), 0.0f);
  Seconds(0.1);  // 2.55 s: the fade has begun
  EXPECT_GT(fade.alpha(), 0.0f);
  Seconds(0.9);  // 3.45 s
  EXPECT_FALSE(controller->isLevelEnd);
  Seconds(0.1);  // 3.55 s
  EXPECT_TRUE(controller->isLevelEnd);
  Seconds(2.3);  // 5.85 s: still turning
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.5f);
  // The turn ends at about 6 real seconds, which at half speed is 3 s of game time, the length of
  // the entry.
  Seconds(0.25);  // 6.1 s: one full turn done
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.02f);
  EXPECT_TRUE(controller->isTransforming);
}

TEST_F(GameplayTest, FadeLeadShorterThanTheRobotEntryFadesAtOnce) {
  setup.forms = {PlayerType::Car};
  // The fade leads the end of the entry by 0.5 s, and 0.3 minus 0.5 is below zero, so it starts at
  // once. The level then ends about 1 s after the call, between the checks at 0.95 s and 1.05 s.
  setup.duration = 0.3f;
  Start();
  controller->isFinished = true;
  controller->ShowTransformationOnComplete();
  Seconds(0.1);
  EXPECT_GT(model->FadeImage.Get()->alpha(), 0.0f);
  Seconds(0.85);
  EXPECT_FALSE(controller->isLevelEnd);
  Seconds(0.1);
  EXPECT_TRUE(controller->isLevelEnd);
}

TEST_F(GameplayTest, TransformationThatIsNotSetLeavesThePlayerAsTheyWere) {
  struct Case {
    const char* name;
    std::function<void()> act;
    const char* error;
  };
  const Case cases[] = {
      {"no entry", [this] { controller->MakeMeAJet(); },
       "Transformation from Robot to Flying not set."},
      {"no old camera",
       [this] {
         engine.Destroy(*FormCamera(PlayerType::Robot));
         // Gives the destruction of the camera a frame to take effect before the conversion looks
         // for it.
         Frames(1);
         controller->MakeMeACar();
       },
       "Transformation from Robot to Car not set."},
      {"sequence without entry", [this] { controller->ChangePlayer(); },
       "Transformation from Robot to Flying not set."},
  };
  setup.forms = {PlayerType::Robot, PlayerType::Flying};
  // The robot can become only a car, so both attempts at the jet lack an entry. The car's entry
  // exists, so the second case fails for want of the old camera alone.
  setup.conversions[PlayerType::Robot] = {PlayerType::Car};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets a rebuilt scene, so the camera destroyed in the second one is back for the
    // third.
    Start();
    Seconds(1.0);  // past the start's slam
    // The first and third cases expect the same message, so an old line would let the third pass
    // without logging its own.
    log.Clear();
    c.act();
    EXPECT_TRUE(log.Contains(c.error));
    EXPECT_FALSE(controller->isTransforming);
    EXPECT_TRUE(forms[PlayerType::Robot]->gameObject().activeSelf());
    EXPECT_EQ(controller->currentPlayerType, PlayerType::Robot);
    EXPECT_EQ(controller->currentPlayer, 0);
    EXPECT_FLOAT_EQ(model->gameplayUI.Get()->alpha(), 1.0f);
    EXPECT_EQ(TransformationCameraObject(), nullptr);
    const int vibrations = device.vibrationCount();
    // Longer than the 2.75 s after which a successful change would have shaken the device.
    Seconds(3);  // no slam was scheduled for it
    EXPECT_EQ(device.vibrationCount(), vibrations);
  }
}

TEST_F(GameplayTest, ConversionButtonsStartNothingMidFlightOrForTheCurrentForm) {
  Start();
  controller->MakeMeARobot();
  EXPECT_FALSE(controller->isTransforming);
  controller->MakeMeACar();
  // Robot and car both have an entry for the jet, so it is the running flight that stops this call
  // and not a missing entry.
  controller->MakeMeAJet();
  EXPECT_EQ(controller->currentPlayerType, PlayerType::Car);
  EXPECT_FALSE(forms[PlayerType::Flying]->gameObject().activeSelf());
}

TEST_F(GameplayTest, FlightInterruptedByAnUnloadChangesNothingLater) {
  setup.forms = {PlayerType::Car};
  setup.duration = 3.0f;
  Start();
  controller->isFinished = true;
  controller->ShowTransformationOnComplete();
  Seconds(1.0);
  controller->Home();
  Frames(1);
  // The closing orbit uses 0.5 and 0.01 while it turns and restores 1 and 0.02 at its end. Neither
  // value set here is among them, so a step left over from the interrupted flight would show.
  engine.time().SetTimeScale(0.3f);
  engine.time().SetFixedDeltaTime(0.03f);
  Seconds(8);
  EXPECT_FLOAT_EQ(engine.time().timeScale(), 0.3f);
  EXPECT_FLOAT_EQ(engine.time().fixedDeltaTime(), 0.03f);
}

}  // namespace
}  // namespace sb
