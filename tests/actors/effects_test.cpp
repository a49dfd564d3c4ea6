// Timed removal, spin, clip speed and the attack effect events, on the virtual clock.

#include <gtest/gtest.h>

#include "actors/animation_speed_controller.h"
#include "actors/effect_event.h"
#include "actors/rotate.h"
#include "actors/timed_destroy.h"
#include "platform/anim/animation.h"
#include "platform/core/game_object.h"
#include "platform/data/scene_loader.h"
#include "platform/physics/colliders.h"
#include "platform/physics/physics_world.h"
#include "platform/tween/tween_engine.h"
#include "testing/engine_fixture.h"

namespace sb::testing {
namespace {

// Steps timed components on a virtual clock and checks their state just before and just after the
// moment a change is due, so a wait that is too short or too long fails. The base fixture advances
// by real seconds, which lets a test lower the time scale and tell real-time waits from game-time
// ones. The derived fixture wires a character while it is inactive, then activates it, and its
// tests fire the effect events directly or through a clip. The closing prefab test builds an
// engine of its own and inspects a loaded template without running a frame.
class EffectsTest : public EngineTest {
 protected:
  EffectsTest() { engine.AddSystem<TweenEngine>(); }
  // Real seconds at 60 frames a second, whatever the time scale.
  void Seconds(double seconds) { engine.RunFor(seconds, kFrame); }
};

TEST_F(EffectsTest, TimedDestroySquashesOnRealTimeAndRemovesOnGameTime) {
  GameObject& object = Create("Debris");
  // A scale other than 1 shows that the squash starts from the object's own size and that x keeps
  // it.
  object.transform().SetLocalScale(Vec3(2.0f));
  Ref<GameObject> ref(object);
  object.AddComponent<TimedDestroy>();  // the default 5 seconds

  // At normal speed both clocks agree, so the squash fills the last of the 5 seconds. The checks
  // fall at 3.95 s (untouched), 4.5 s (partly flat), 4.95 s (nearly flat, still there) and 5.05 s
  // (gone).
  Seconds(3.95);
  EXPECT_FLOAT_EQ(object.transform().localScale().z, 2.0f);
  Seconds(0.55);
  const Vec3 squashing = object.transform().localScale();
  EXPECT_LT(squashing.z, 2.0f);
  EXPECT_GT(squashing.z, 0.0f);
  EXPECT_FLOAT_EQ(squashing.x, 2.0f);  // only flattened
  Seconds(0.45);
  EXPECT_TRUE(ref.Alive());
  EXPECT_LT(object.transform().localScale().z, 0.1f);
  Seconds(0.1);
  // Ask the Ref here, not the plain reference: the object behind it has been destroyed by now.
  EXPECT_FALSE(ref.Alive());
}

TEST_F(EffectsTest, InSlowMotionTheSquashComesLongBeforeTheRemoval) {
  engine.time().SetTimeScale(0.1f);
  GameObject& object = Create("Debris");
  Ref<GameObject> ref(object);
  // Inactive while the component is added, so that timeToDestroy is 2 before activation starts the
  // countdown.
  object.SetActive(false);
  object.AddComponent<TimedDestroy>().timeToDestroy = 2.0f;
  object.SetActive(true);

  // The squash starts after 1 real second and takes 1 second of game time (10 real ones).
  Seconds(1.05);
  // 6.05 real seconds in, the squash has had about 5 of its 10 real seconds, so z is partway
  // between 1 and 0.
  Seconds(5.0);
  EXPECT_TRUE(ref.Alive());
  const float z = object.transform().localScale().z;
  EXPECT_LT(z, 1.0f);
  EXPECT_GT(z, 0.0f);
  // Removed after 2 game seconds: 20 real seconds.
  Seconds(13.8);
  // 19.85 real seconds at a scale of 0.1 are 1.985 game seconds, just short of 2; the next 0.3
  // brings it to 2.015.
  EXPECT_TRUE(ref.Alive());
  Seconds(0.3);
  EXPECT_FALSE(ref.Alive());
}

TEST_F(EffectsTest, RotateTurnsAboutItsOwnAxesUntilStopped) {
  GameObject& object = Create("Fan");
  object.transform().SetEulerAngles(Vec3(0.0f, 0.0f, 90.0f));  // its own y lies along world -x
  auto& rotate = object.AddComponent<Rotate>();
  rotate.rot = Vec3(0.0f, 90.0f, 0.0f);
  rotate.speed = 2.0f;
  Frames(1);  // Start
  // The baseline is taken after the first frame, so whatever that frame turned is not counted
  // below.
  const Quat start = object.transform().rotation();

  // 90 degrees a second times speed 2 over 0.5 s gives 90 degrees.
  Frames(30);  // half a second: 90 degrees
  // Multiplying by the inverse of the start on the left expresses the turn in the object's own
  // frame. A turn about world y would show up on another axis here, because the object is tilted
  // by 90 degrees. The sign of the axis is left open.
  const Quat turned = glm::inverse(start) * object.transform().rotation();
  EXPECT_NEAR(glm::degrees(glm::angle(turned)), 90.0f, 1e-2f);
  EXPECT_NEAR(glm::abs(glm::axis(turned).y), 1.0f, 1e-4f);

  rotate.StopRotation();
  const Quat stopped = object.transform().rotation();
  Frames(30);
  // Exact equality, with no tolerance: once stopped, the rotation must not be written at all.
  EXPECT_EQ(object.transform().rotation(), stopped);
  EXPECT_TRUE(rotate.stopped);
}

TEST_F(EffectsTest, AnimationSpeedControllerPlaysItsClipAtItsSpeedOnEachActivation) {
  AnimationClip walk("traffic/walk", 1.0f, WrapMode::Loop);
  AnimationClip idle("traffic/idle", 1.0f, WrapMode::Loop);
  GameObject& object = Create("Walker");
  object.SetActive(false);
  auto& animation = object.AddComponent<Animation>();
  // The default clip is idle, so walk can be playing only because the controller started it.
  animation.clip = Ref<AnimationClip>(idle);
  animation.clips = {Ref<AnimationClip>(idle), Ref<AnimationClip>(walk)};
  auto& controller = object.AddComponent<AnimationSpeedController>();
  controller.animationClip = Ref<AnimationClip>(walk);
  controller.speed = 0.5f;
  object.SetActive(true);

  EXPECT_EQ(controller.animationComponent.Get(), &animation);
  EXPECT_TRUE(animation.IsPlaying("walk"));
  EXPECT_FALSE(animation.IsPlaying("idle"));
  EXPECT_FLOAT_EQ(animation.GetState("walk")->speed(), 0.5f);
  // Half a second at speed 0.5 moves the clip on by 0.25 s.
  Frames(30);
  EXPECT_NEAR(animation.GetState("walk")->time(), 0.25f, 1e-3f);

  // Switching to idle first gives the second activation something to change; without it, walk
  // might simply have carried on.
  animation.Play("idle");
  object.SetActive(false);
  object.SetActive(true);
  EXPECT_TRUE(animation.IsPlaying("walk"));
}

// A character with its hit sphere, attachment point, three effect objects and two templates.
class EffectEventTest : public EffectsTest {
 protected:
  EffectEventTest() {
    engine.AddSystem<PhysicsWorld>();
    GameObject& templates = Create("Templates");
    // The inactive parent keeps the templates out of play while their own active flags stay on, so
    // a copy placed at the scene root comes up active.
    templates.SetActive(false);
    effectTemplate = &Create("Burst", &templates);
    // A rotation of its own lets a test see that the copy keeps the template's angles.
    effectTemplate->transform().SetEulerAngles(Vec3(0.0f, 45.0f, 0.0f));
    flyingTemplate = &Create("Orb", &templates);

    character = &Create("Brawler");
    // Activation hides the effect objects, so the references must be set before it; the character
    // stays inactive until the end of the wiring.
    character->SetActive(false);
    sphere = &character->AddComponent<SphereCollider>();
    sphere->isTrigger = true;
    // Starts off, so a sphere found enabled was switched on by an event.
    sphere->SetEnabled(false);
    events = &character->AddComponent<EffectEvent>();
    GameObject& hand = Create("Hand", character);
    hand.transform().SetPosition(Vec3(1.0f, 2.0f, 3.0f));
    events->AttachPoint = &hand.transform();
    events->Effect = effectTemplate;
    events->FlyingEffectTemplate = flyingTemplate;
    events->CharacterEffect = &Create("Glow", character);
    events->CharacterEffect2 = &Create("Visor", character);
    events->AdditionalEffect = &Create("Shockwave", character);
    character->SetActive(true);
  }

  // The live copies of a template, by the name Instantiate gives them.
  std::vector<GameObject*> Copies(const GameObject& original) {
    std::vector<GameObject*> out;
    // Searches root objects only; a copy spawned under a parent would not be counted.
    for (GameObject* root : scene().rootObjects())
      if (root->name() == original.name() + "(Clone)") out.push_back(root);
    return out;
  }
  bool ErrorLine(std::string_view text) const {
    // The whole text and the level must match; a line that merely contains the text does not
    // count.
    for (const LogCapture::Line& line : log.lines())
      if (line.level == LogLevel::Error && line.text == text) return true;
    return false;
  }

  GameObject* effectTemplate = nullptr;
  GameObject* flyingTemplate = nullptr;
  GameObject* character = nullptr;
  SphereCollider* sphere = nullptr;
  EffectEvent* events = nullptr;
};

TEST_F(EffectEventTest, ActivationHidesTheEffectObjectsAndTheEventsShowThem) {
  EXPECT_EQ(EffectEvent::Instance(), events);
  EXPECT_FALSE(events->CharacterEffect.Get()->activeSelf());
  EXPECT_FALSE(events->CharacterEffect2.Get()->activeSelf());
  EXPECT_FALSE(events->AdditionalEffect.Get()->activeSelf());

  events->ActivateCharacterEffect();
  events->ActivateCharacterEffect2();
  events->ActivateAdditionalEffect();
  EXPECT_TRUE(ErrorLine("Activate character Effect"));
  EXPECT_TRUE(events->CharacterEffect.Get()->activeSelf());
  EXPECT_TRUE(events->CharacterEffect2.Get()->activeSelf());
  EXPECT_TRUE(events->AdditionalEffect.Get()->activeSelf());

  // A second activation must hide the objects again, which rules out hiding them just once at
  // creation.
  character->SetActive(false);
  character->SetActive(true);
  EXPECT_FALSE(events->CharacterEffect.Get()->activeSelf());
  EXPECT_FALSE(events->CharacterEffect2.Get()->activeSelf());
  EXPECT_FALSE(events->AdditionalEffect.Get()->activeSelf());
}

TEST_F(EffectEventTest, AnAttackSpawnsItsEffectAndTheHitSphereGoesOffAfterHalfARealSecond) {
  // At this scale 0.55 real seconds are 0.000055 game seconds, so a wait on game time would leave
  // the sphere on at the last check.
  engine.time().SetTimeScale(0.0001f);
  events->ActivateEffect();
  EXPECT_TRUE(ErrorLine("Activate Effect"));
  const std::vector<GameObject*> copies = Copies(*effectTemplate);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_TRUE(copies[0]->activeSelf());
  // The copy has no parent, so it stays where it was spawned when the hand moves on.
  EXPECT_EQ(copies[0]->transform().parent(), nullptr);
  EXPECT_NEAR(glm::distance(copies[0]->transform().position(), Vec3(1.0f, 2.0f, 3.0f)), 0.0f,
              1e-5f);
  EXPECT_NEAR(copies[0]->transform().eulerAngles().y, 45.0f, 1e-3f);
  EXPECT_TRUE(sphere->enabled());

  Seconds(0.45);
  EXPECT_TRUE(sphere->enabled());
  Seconds(0.1);
  EXPECT_FALSE(sphere->enabled());
}

TEST_F(EffectEventTest, TheFirstOfTwoQuickAttacksSwitchesTheSphereOff) {
  events->ActivateEffect();
  Seconds(0.3);
  events->ActivateEffect();
  // 0.55 s after the first attack and 0.25 s after the second. The first attack's half second has
  // run out and switches the sphere off, although the second's would last until 0.8 s: a new
  // attack does not extend the old wait.
  Seconds(0.25);
  EXPECT_FALSE(sphere->enabled());
  EXPECT_EQ(Copies(*effectTemplate).size(), 2u);
}

TEST_F(EffectEventTest, ADeactivationMidAttackLeavesTheSphereOff) {
  events->ActivateEffect();
  Seconds(0.2);
  // 0.2 s into the attack, before its half second is over. The sphere is checked 1 s after the
  // reactivation, so the interrupted wait must not leave it on.
  character->SetActive(false);
  character->SetActive(true);
  Seconds(1.0);
  EXPECT_FALSE(sphere->enabled());
}

TEST_F(EffectEventTest, TheFlyingEffectAppearsAFifthOfAUnitAboveTheAttachPoint) {
  events->ActivateFlyingEffect();
  const std::vector<GameObject*> copies = Copies(*flyingTemplate);
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_NEAR(glm::distance(copies[0]->transform().position(), Vec3(1.0f, 2.2f, 3.0f)), 0.0f,
              1e-5f);
  EXPECT_TRUE(copies[0]->activeSelf());
}

TEST_F(EffectEventTest, UnsetReferencesAreSkippedButTheLinesAreWritten) {
  events->Effect.Reset();
  events->FlyingEffectTemplate.Reset();
  events->CharacterEffect.Reset();
  events->ActivateEffect();
  events->ActivateFlyingEffect();
  events->ActivateCharacterEffect();
  EXPECT_TRUE(ErrorLine("Activate Effect"));
  EXPECT_TRUE(ErrorLine("Activate character Effect"));
  EXPECT_FALSE(sphere->enabled());  // no attack effect, no hit sphere
  EXPECT_TRUE(Copies(*effectTemplate).empty());
  EXPECT_TRUE(Copies(*flyingTemplate).empty());
}

TEST_F(EffectEventTest, AClipCallsTheEventsByName) {
  AnimationClip attack("effects/attack", 0.5f);
  // The clip names the method and the component as strings, so renaming either in the code breaks
  // the call without a compile error.
  attack.AddEvent(ClipEvent{0.1f, "ActivateCharacterEffect", "EffectEvent", {}});
  attack.AddEvent(ClipEvent{0.2f, "ActivateEffect", "EffectEvent", {}});
  auto& animation = character->AddComponent<Animation>();
  animation.clips = {Ref<AnimationClip>(attack)};
  animation.Play("attack");
  // 15 frames are 0.25 s: past both events at 0.1 and 0.2 s, and about 0.05 s into the sphere's
  // half second.
  Frames(15);
  EXPECT_TRUE(events->CharacterEffect.Get()->activeSelf());
  EXPECT_EQ(Copies(*effectTemplate).size(), 1u);
  EXPECT_TRUE(sphere->enabled());
}

// The sample attack: a character whose attack clip calls every event, and the effects it spawns,
// which remove themselves.
TEST(EffectPrefabs, TheSampleAttackBuildsWithItsEventsWired) {
  Engine engine;
  // The path is relative, so the test has to run from the directory that holds the assets folder.
  JsonSceneSource source(engine, "assets");
  std::vector<std::string> errors;
  const GameObject* brawler = source.LoadPrefab("effects/attack_brawler", errors);
  ASSERT_NE(brawler, nullptr) << (errors.empty() ? "" : errors.front());
  const EffectEvent* events = brawler->GetComponent<EffectEvent>();
  ASSERT_NE(events, nullptr);
  for (const Ref<GameObject>& object :
       {events->CharacterEffect, events->CharacterEffect2, events->AdditionalEffect})
    EXPECT_TRUE(object.Alive());
  ASSERT_TRUE(events->AttachPoint.Alive());
  const SphereCollider* sphere = brawler->GetComponent<SphereCollider>();
  ASSERT_NE(sphere, nullptr);
  EXPECT_FALSE(sphere->enabled());
  for (const GameObject* effect : {events->Effect.Get(), events->FlyingEffectTemplate.Get()}) {
    ASSERT_NE(effect, nullptr);
    // The spawned copies have to carry their own removal, or they would pile up with each attack.
    EXPECT_NE(effect->GetComponent<TimedDestroy>(), nullptr) << effect->name();
  }
  const Animation* animation = brawler->GetComponent<Animation>();
  ASSERT_NE(animation, nullptr);
  ASSERT_NE(animation->clip.Get(), nullptr);
  std::vector<std::string> methods;
  for (const ClipEvent& e : animation->clip.Get()->events()) methods.push_back(e.method);
  // The comparison covers the order as well as the names, so moving an event in the clip can fail
  // it.
  EXPECT_EQ(methods, (std::vector<std::string>{
                         "ActivateCharacterEffect", "ActivateCharacterEffect2", "ActivateEffect",
                         "ActivateAdditionalEffect", "ActivateFlyingEffect"}));
  // The message is evaluated only when the check fails, and then the list is not empty, so front()
  // needs no guard here.
  EXPECT_TRUE(errors.empty()) << errors.front();
}

}  // namespace
}  // namespace sb::testing
