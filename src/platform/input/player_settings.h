#pragma once
// The player's settings, kept in the preference store under keys of their own (none of them is
// a key the game's own screens read or write) and applied at start and whenever they change:
//
//   "Settings.MusicVolume", "Settings.EffectsVolume"   float 0..1, default 1: multipliers on the
//                                                      volumes the game sets ("Music", "Sound")
//   "Settings.MouseSensitivity"                        float 0.1..5, default 1
//   "Settings.InvertY", "Settings.TouchControls",      int 0|1, default 0
//   "Settings.Fullscreen", "Settings.ShowFps"
//   "Settings.WindowWidth", "Settings.WindowHeight"    int, default 1280 x 720 (one of
//                                                      kWindowSizes)
//
// A value out of range reads as the nearest allowed one; one of the wrong kind as its default.
//
//   PlayerSettings::Load(store), Save(store)
//   Apply(settings)          through the applier the program installed (window, sound, input)
//   SetApplier(applier)      the program's; the previous one back

#include <array>
#include <functional>

#include "glm/vec2.hpp"

namespace sb {

class PreferenceStore;

struct PlayerSettings {
  static constexpr std::array<glm::ivec2, 3> kWindowSizes = {
      glm::ivec2{1280, 720}, glm::ivec2{1600, 900}, glm::ivec2{1920, 1080}};

  float musicVolume = 1.0f;
  float effectsVolume = 1.0f;
  float mouseSensitivity = 1.0f;
  bool invertY = false;
  bool touchControls = false;
  bool fullscreen = false;
  bool showFps = false;
  glm::ivec2 windowSize{1280, 720};

  static PlayerSettings Load(const PreferenceStore& store);
  // Whether the player has saved settings yet: until then the game's own resolution requests
  // decide about fullscreen.
  static bool Saved(const PreferenceStore& store);
  void Save(PreferenceStore& store) const;

  using Applier = std::function<void(const PlayerSettings&)>;
  static void Apply(const PlayerSettings& settings);
  static Applier SetApplier(Applier applier);
  // Loads from the current store, changes, saves and applies: what a settings screen does.
  static void Change(const std::function<void(PlayerSettings&)>& change);
};

}  // namespace sb
