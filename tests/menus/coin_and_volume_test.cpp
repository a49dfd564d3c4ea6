/*
 * Runs the coin fly-in and the volume component inside a simulated engine, moving time forward by
 * frames and then reading transforms, labels, audio sources and stored preferences. The coin tests
 * share a fixture that puts the manager at a known canvas point; they spawn a copy of a marker,
 * run about sixty frames for its one second of flight and check what the arrival changed. The
 * volume tests put known values in the preferences first and compare the source's volume with
 * them.
 */
#include <gtest/gtest.h>

#include "menus/coin_animation_manager.h"
#include "menus/main_menu_controller.h"
#include "menus/menu_fixture.h"
#include "menus/volume.h"
#include "platform/audio/audio_system.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "vocabulary/pref_keys.h"

namespace sb {
namespace {

class CoinFlyInTest : public testing::MenuTest {
 protected:
  CoinFlyInTest() {
    engine.AddSystem<AudioSystem>();
    engine.AddSystem<InputSystem>();
    GameObject& canvasObject = Create("Canvas");
    canvas = &canvasObject.AddComponent<Canvas>();
    GameObject& target = Create("CoinTarget", &canvasObject);
    RectTransform& targetRect = target.AddComponent<RectTransform>();
    // Both anchors sit in the canvas's top right corner, so the offset counts back from there:
    // 1280 - 100 = 1180 and 720 - 50 = 670. The arrival checks rely on this point.
    targetRect.anchorMin = targetRect.anchorMax = Vec2(1.0f, 1.0f);
    targetRect.anchoredPosition = Vec2(-100.0f, -50.0f);  // canvas point (1180, 670)
    manager = &target.AddComponent<CoinAnimationManager>();
    manager->_canvas = Ref<Canvas>(canvas);
  }

  // A marker template, kept inactive outside the canvas as prefabs are.
  GameObject& Marker(bool withSound) {
    GameObject& marker = Create("Coin");
    marker.AddComponent<RectTransform>().sizeDelta = Vec2(40.0f, 40.0f);
    if (withSound) {
      AudioSource& source = Create("Clink", &marker).AddComponent<AudioSource>();
      source.clip = Ref<AudioClip>(&clink);
      // Keeps activation from starting the clip, so playCount stays 0 until the arrival plays it.
      source.playOnAwake = false;
    }
    marker.SetActive(false);
    return marker;
  }

  Canvas* canvas = nullptr;
  CoinAnimationManager* manager = nullptr;
  AudioClip clink{"clink", 0.5f};
};

TEST_F(CoinFlyInTest, OverlayMarkerStartsAtThePointerAndArrivesAfterOneSecond) {
  // No frame has run yet: adding the component to an active object is enough to set the shared
  // instance.
  EXPECT_EQ(CoinAnimationManager::instance.Get(), manager);
  GameObject& templ = Marker(true);
  templ.SetActive(true);
  manager->markerTemplate = Ref<GameObject>(&templ);
  Input::Installed()->SetMousePosition(Vec2(300.0f, 200.0f));
  Frames(1);
  // Children are counted before the spawn so that the new ones can be found by index: the marker
  // at before, its sound's object at before + 1.
  const int before = manager->transform().childCount();
  manager->SpawnCoins(Vec3(0.0f));
  // The copy has its own active state, so switching the template off leaves the flying marker
  // active, as the check after 59 frames confirms.
  templ.SetActive(false);
  // The marker and its sound's object are both under the manager now.
  ASSERT_EQ(manager->transform().childCount(), before + 2);
  GameObject& marker = manager->transform().GetChild(before)->gameObject();
  RectTransform& rect = *marker.GetComponent<RectTransform>();
  EXPECT_NEAR(rect.pivotPosition().x, 300.0f, 1e-3f);
  EXPECT_NEAR(rect.pivotPosition().y, 200.0f, 1e-3f);
  AudioSource* sound =
      manager->transform().GetChild(before + 1)->gameObject().GetComponent<AudioSource>();
  ASSERT_NE(sound, nullptr);

  // At 60 frames a second this is just short of the one-second flight; the two frames that follow
  // carry it past the end. Checking both sides pins the duration as well as the final position.
  Frames(59);
  EXPECT_TRUE(marker.activeSelf());
  EXPECT_EQ(sound->playCount(), 0);
  Frames(2);
  EXPECT_FALSE(marker.activeSelf());  // deactivated, not destroyed
  EXPECT_NEAR(rect.pivotPosition().x, 1180.0f, 1e-3f);
  EXPECT_NEAR(rect.pivotPosition().y, 670.0f, 1e-3f);
  EXPECT_EQ(sound->playCount(), 1);
  // Taken while the AudioSource still exists, because the component is gone after the next wait
  // and the sound pointer must not be used then.
  GameObject& soundObject = sound->gameObject();
  Frames(125);
  EXPECT_EQ(soundObject.GetComponent<AudioSource>(), nullptr);  // the object stays
}

TEST_F(CoinFlyInTest, ArrivalRefreshesTheStartScreenLabel) {
  GameObject& screen = Create("StartScreen");
  // The screen stays inactive until the model and its label are wired, so the controller finds
  // them when activation runs it.
  screen.SetActive(false);
  MainMenuModel& model = screen.AddComponent<MainMenuModel>();
  Text& label = Create("CoinText").AddComponent<Text>();
  model.coinText = Ref<Text>(&label);
  screen.AddComponent<MainMenuController>().mainMenuModel = Ref<MainMenuModel>(&model);
  screen.SetActive(true);
  EXPECT_EQ(label.text, "0");

  GameObject& templ = Marker(false);
  templ.SetActive(true);
  manager->markerTemplate = Ref<GameObject>(&templ);
  manager->SpawnCoins(Vec3(0.0f));
  templ.SetActive(false);
  // Changed after the spawn on purpose: a label showing 250 proves that the balance is read from
  // the store on arrival and not remembered from the start of the flight.
  store.SetInt(pref_keys::kCoins, 250);  // paid by someone else while the coin flies
  Frames(62);
  EXPECT_EQ(label.text, "250");
  EXPECT_EQ(store.GetInt(pref_keys::kCoins), 250);  // shown, never changed
}

TEST_F(CoinFlyInTest, WithoutTemplateNothingHappens) {
  manager->SpawnCoins(Vec3(0.0f));
  EXPECT_EQ(manager->transform().childCount(), 0);
}

class VolumeTest : public testing::MenuTest {
 protected:
  VolumeTest() { engine.AddSystem<AudioSystem>(); }
};

// The starting values 0.9 and 0.1 differ from 0.5, so a preference that was not reset would show.
TEST_F(VolumeTest, StartResetsBothVolumesAndAppliesTheChosenOne) {
  struct Case {
    bool music, sound;
    float music0, sound0, expected;
  };
  const std::vector<Case> cases = {
      {true, false, 0.9f, 0.1f, 0.5f},
      {false, true, 0.9f, 0.1f, 0.5f},
      {true, true, 0.9f, 0.1f, 0.5f},
      {false, false, 0.9f, 0.1f, 0.8f},  // keeps its own volume
  };
  for (const Case& c : cases) {
    store.SetFloat(pref_keys::kMusic, c.music0);
    store.SetFloat(pref_keys::kSound, c.sound0);
    GameObject& o = Create("Music");
    AudioSource& source = o.AddComponent<AudioSource>();
    source.SetVolume(0.8f);
    Volume& volume = o.AddComponent<Volume>();
    // The flags are set after AddComponent but before the first frame, which is when the component
    // acts on them.
    volume.music = c.music;
    volume.sound = c.sound;
    Frames(1);
    EXPECT_FLOAT_EQ(store.GetFloat(pref_keys::kMusic), 0.5f);
    EXPECT_FLOAT_EQ(store.GetFloat(pref_keys::kSound), 0.5f);
    EXPECT_FLOAT_EQ(source.volume(), c.expected) << c.music << c.sound;
  }
}

TEST_F(VolumeTest, MusicWinsWhenBothAreSet) {
  GameObject& o = Create("Both");
  AudioSource& source = o.AddComponent<AudioSource>();
  Volume& volume = o.AddComponent<Volume>();
  volume.music = volume.sound = true;
  // The two values differ, so the result tells which preference was used. No frame is run before
  // the call, since the component's start would reset both to 0.5 and hide the difference.
  store.SetFloat(pref_keys::kMusic, 0.25f);
  store.SetFloat(pref_keys::kSound, 0.75f);
  volume.SetVolumeMusic();
  EXPECT_FLOAT_EQ(source.volume(), 0.25f);
}

}  // namespace
}  // namespace sb
