/*
 * Checks that settings survive a save and load through a preference store, that odd stored values
 * load as usable ones, and that a change reaches both the store and the applier. The first test
 * passes its store in directly; the second goes through the store installed in Services.
 */
#include "platform/input/player_settings.h"

#include <gtest/gtest.h>

#include "platform/services/services.h"
#include "platform/store/memory_preference_store.h"

namespace sb {
namespace {

TEST(PlayerSettings, DefaultsSaveUnderTheirOwnKeysAndReadBackWithinRange) {
  MemoryPreferenceStore store;
  // A neighbouring key of the game's own: if Load mistook it for the music setting, the default
  // below would read 0.5.
  store.SetFloat("Music", 0.5f);
  const PlayerSettings defaults = PlayerSettings::Load(store);
  EXPECT_FLOAT_EQ(defaults.musicVolume, 1.0f);
  EXPECT_EQ(defaults.windowSize, glm::ivec2(1280, 720));
  EXPECT_FALSE(PlayerSettings::Saved(store));

  PlayerSettings s;
  s.musicVolume = 0.3f;
  s.effectsVolume = 0.6f;
  s.mouseSensitivity = 2.5f;
  s.invertY = s.fullscreen = s.showFps = true;
  s.windowSize = {1600, 900};
  s.Save(store);
  EXPECT_TRUE(PlayerSettings::Saved(store));
  const PlayerSettings back = PlayerSettings::Load(store);
  EXPECT_FLOAT_EQ(back.musicVolume, 0.3f);
  EXPECT_FLOAT_EQ(back.effectsVolume, 0.6f);
  EXPECT_FLOAT_EQ(back.mouseSensitivity, 2.5f);
  EXPECT_TRUE(back.invertY && back.fullscreen && back.showFps);
  EXPECT_FALSE(back.touchControls);
  EXPECT_EQ(back.windowSize, glm::ivec2(1600, 900));
  EXPECT_FLOAT_EQ(store.GetFloat("Music", 0.0f), 0.5f);  // the game's own key untouched

  // Edited by hand: out of range, the wrong kind, a size not offered.
  store.SetFloat("Settings.MusicVolume", 7.0f);
  store.SetFloat("Settings.MouseSensitivity", 0.0f);
  store.SetString("Settings.EffectsVolume", "loud");
  store.SetInt("Settings.WindowWidth", 1900);
  const PlayerSettings odd = PlayerSettings::Load(store);
  EXPECT_FLOAT_EQ(odd.musicVolume, 1.0f);
  EXPECT_FLOAT_EQ(odd.mouseSensitivity, 0.1f);
  // A value of the wrong kind gives the default 1, not the 0.6 saved earlier.
  EXPECT_FLOAT_EQ(odd.effectsVolume, 1.0f);
  // The saved height is still 900, yet width 1900 loads as the whole offered size 1920 x 1080.
  EXPECT_EQ(odd.windowSize, glm::ivec2(1920, 1080));
}

TEST(PlayerSettings, AChangeIsSavedAndAppliedThroughTheInstalledApplier) {
  MemoryPreferenceStore store;
  PreferenceStore* previous = Services::Install(&store);
  std::vector<PlayerSettings> applied;
  auto old = PlayerSettings::SetApplier([&](const PlayerSettings& s) { applied.push_back(s); });
  PlayerSettings::Change([](PlayerSettings& s) { s.invertY = true; });
  ASSERT_EQ(applied.size(), 1u);
  EXPECT_TRUE(applied[0].invertY);
  EXPECT_EQ(store.GetInt("Settings.InvertY", 0), 1);
  // The applier captures the local vector by reference and the installed store is a local too, so
  // both must be replaced before the test returns.
  PlayerSettings::SetApplier(std::move(old));
  Services::Install(previous);
}

}  // namespace
}  // namespace sb
