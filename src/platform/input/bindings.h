#pragma once
// The player's controls as data: each action is a named button ("Jump", "Pause", "Robot" ...)
// held by the keys and gamepad buttons bound to it. The defaults come from a file in the
// assets (bindings.json); the player's changes are kept in the preference store, one key per
// action ("Binding.NAME", text "keys=J,K;pad=A,X"), and win over the file.
//
// A file:
//   {"actions": [{"name": "Jump", "label": "Jump / slam", "fixed": ["Space"],
//                 "keys": [], "pad": ["A"]}, ...]}
// "fixed" names, for the Controls page, what always does the action whatever the bindings
// (the game reads those keys itself); "keys" are key names (keys.h), "pad" gamepad buttons
// (PadButtonFromName).
//
//   PadButton, PadButtonFromName, PadButtonName   the gamepad's buttons by name
//   Bindings::Parse(file, text, error)            from a file's text; errors name file and place
//   Bindings::LoadFile(path, error)
//   LoadOverrides(store)                          the player's saved changes; a damaged one is
//                                                 logged and left out, the file's default stays
//   Rebind(action, keys, pads, store)             the player's change, saved at once
//   ResetAll(store)                               back to the file's defaults
//   ApplyTo(input)                                the keys, into the input's key bindings
//   ActionsOf(pad)                                what a gamepad button holds
//   BindingsSystem                                the engine's bindings, applied to its input

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/input.h"
#include "platform/input/keys.h"

namespace sb {

class PreferenceStore;

enum class PadButton {
  A,
  B,
  X,
  Y,
  Back,
  Start,
  LeftStick,
  RightStick,
  LeftShoulder,
  RightShoulder,
  DPadUp,
  DPadDown,
  DPadLeft,
  DPadRight,
  Count  // not a button
};
inline constexpr int kPadButtonCount = static_cast<int>(PadButton::Count);
std::optional<PadButton> PadButtonFromName(std::string_view name);
std::string_view PadButtonName(PadButton button);
// The named button a gamepad button holds as itself: "Pad A".
std::string PadButtonInputName(PadButton button);

struct ActionBinding {
  std::string name;
  std::string label;
  std::vector<std::string> fixed;
  std::vector<Key> keys;
  std::vector<PadButton> pads;
};

class Bindings {
 public:
  static constexpr std::string_view kPrefPrefix = "Binding.";

  static std::optional<Bindings> Parse(const std::string& file, std::string_view text,
                                       std::string& error);
  static std::optional<Bindings> LoadFile(const std::filesystem::path& path, std::string& error);

  const std::vector<ActionBinding>& actions() const { return actions_; }
  const ActionBinding* Find(std::string_view action) const;
  const ActionBinding* Default(std::string_view action) const;

  void LoadOverrides(const PreferenceStore& store);
  // False (and nothing changes) for an unknown action.
  bool Rebind(std::string_view action, std::vector<Key> keys, std::vector<PadButton> pads,
              PreferenceStore& store);
  void ResetAll(PreferenceStore& store);

  void ApplyTo(InputState& input) const;
  std::vector<std::string> ActionsOf(PadButton pad) const;

  // "keys=J,K;pad=A" and back; none for text that isn't one.
  static std::string FormatSaved(const ActionBinding& binding);
  static bool ParseSaved(std::string_view text, std::vector<Key>& keys,
                         std::vector<PadButton>& pads);

 private:
  std::vector<ActionBinding> actions_;
  std::vector<ActionBinding> defaults_;
};

// Holds the game's bindings and keeps the input in step with them. Feeders that map gamepad
// buttons (SdlInput) read ActionsOf through it.
class BindingsSystem final : public EngineSystem {
 public:
  BindingsSystem(Bindings bindings, InputState& input);
  Bindings& bindings() { return bindings_; }
  // After a change: the input's key bindings again, and every listener told.
  void Apply();
  void OnChange(std::function<void(const Bindings&)> listener);

 private:
  Bindings bindings_;
  InputState& input_;
  std::vector<std::function<void(const Bindings&)>> listeners_;
};

}  // namespace sb
