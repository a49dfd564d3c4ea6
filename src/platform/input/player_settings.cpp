/*
 * Moves the player's settings between the preference store and the running program. Load repairs
 * what it reads, Save writes the fields as they stand, and Apply hands them to one installed
 * applier. Change chains all three around a caller's edit.
 */
#include "platform/input/player_settings.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/services/services.h"
#include "platform/store/preference_store.h"

namespace sb {
namespace {

// Renaming a key makes values saved under the old name read as defaults.
constexpr const char* kMusic = "Settings.MusicVolume";
constexpr const char* kEffects = "Settings.EffectsVolume";
constexpr const char* kSensitivity = "Settings.MouseSensitivity";
constexpr const char* kInvertY = "Settings.InvertY";
constexpr const char* kTouch = "Settings.TouchControls";
constexpr const char* kFullscreen = "Settings.Fullscreen";
constexpr const char* kShowFps = "Settings.ShowFps";
constexpr const char* kWidth = "Settings.WindowWidth";
constexpr const char* kHeight = "Settings.WindowHeight";

// Empty until SetApplier is called; Apply then does nothing.
PlayerSettings::Applier& CurrentApplier() {
  static PlayerSettings::Applier applier;
  return applier;
}

// NaN would pass through clamp, so values that aren't finite take the fallback. A stored
// sensitivity of 7 becomes 5.
float Ranged(float value, float low, float high, float fallback) {
  return std::isfinite(value) ? std::clamp(value, low, high) : fallback;
}

}  // namespace

PlayerSettings PlayerSettings::Load(const PreferenceStore& store) {
  PlayerSettings s;
  s.musicVolume = Ranged(store.GetFloat(kMusic, 1.0f), 0.0f, 1.0f, 1.0f);
  s.effectsVolume = Ranged(store.GetFloat(kEffects, 1.0f), 0.0f, 1.0f, 1.0f);
  s.mouseSensitivity = Ranged(store.GetFloat(kSensitivity, 1.0f), 0.1f, 5.0f, 1.0f);
  s.invertY = store.GetInt(kInvertY, 0) != 0;
  s.touchControls = store.GetInt(kTouch, 0) != 0;
  s.fullscreen = store.GetInt(kFullscreen, 0) != 0;
  s.showFps = store.GetInt(kShowFps, 0) != 0;
  const glm::ivec2 size(store.GetInt(kWidth, 1280), store.GetInt(kHeight, 720));
  // A size we don't offer (edited by hand, an older list) becomes the nearest one we do.
  s.windowSize = *std::min_element(
      kWindowSizes.begin(), kWindowSizes.end(),
      [&](glm::ivec2 a, glm::ivec2 b) { return std::abs(a.x - size.x) < std::abs(b.x - size.x); });
  return s;
}

bool PlayerSettings::Saved(const PreferenceStore& store) {
  // One key can stand for all, since Save writes every key each time.
  return store.HasKey(kFullscreen);
}

void PlayerSettings::Save(PreferenceStore& store) const {
  store.SetFloat(kMusic, musicVolume);
  store.SetFloat(kEffects, effectsVolume);
  store.SetFloat(kSensitivity, mouseSensitivity);
  store.SetInt(kInvertY, invertY ? 1 : 0);
  store.SetInt(kTouch, touchControls ? 1 : 0);
  store.SetInt(kFullscreen, fullscreen ? 1 : 0);
  store.SetInt(kShowFps, showFps ? 1 : 0);
  store.SetInt(kWidth, windowSize.x);
  store.SetInt(kHeight, windowSize.y);
}

void PlayerSettings::Apply(const PlayerSettings& settings) {
  if (const Applier& applier = CurrentApplier()) applier(settings);
}

PlayerSettings::Applier PlayerSettings::SetApplier(Applier applier) {
  // After the swap the parameter holds the previous applier, which the caller can put back later.
  std::swap(CurrentApplier(), applier);
  return applier;
}

void PlayerSettings::Change(const std::function<void(PlayerSettings&)>& change) {
  PreferenceStore& store = Services::prefs();
  PlayerSettings s = Load(store);
  change(s);
  s.Save(store);
  // Applies the edited values, not a reloaded copy, so the edit itself must keep them in range.
  // The store is already up to date when the applier runs.
  Apply(s);
}

}  // namespace sb
