/*
 * Turns a JSON list of actions into key and gamepad bindings, lays the player's saved changes over
 * them and pushes the keys into the input state. Parsing leaves two equal lists, a working one and
 * a copy of the file's values. Saved overrides and rebinds change only the working list, and a
 * reset copies the defaults back. Such a change reaches the input and the listeners only when
 * BindingsSystem::Apply runs afterwards. Overrides must therefore be loaded before the system is
 * built, or be followed by Apply.
 */
#include "platform/input/bindings.h"

#include <algorithm>
#include <array>

#include "platform/core/log.h"
#include "platform/data/json_file.h"
#include "platform/store/preference_store.h"

namespace sb {
namespace {

// Indexed by the value of PadButton, so the order here must match the enum. These names are also
// the text in the bindings file and in saved preferences; renaming one makes existing entries with
// it unreadable.
constexpr std::array<std::string_view, kPadButtonCount> kPadNames = {"A",
                                                                     "B",
                                                                     "X",
                                                                     "Y",
                                                                     "Back",
                                                                     "Start",
                                                                     "LeftStick",
                                                                     "RightStick",
                                                                     "LeftShoulder",
                                                                     "RightShoulder",
                                                                     "DPadUp",
                                                                     "DPadDown",
                                                                     "DPadLeft",
                                                                     "DPadRight"};

// Keeps empty parts: "A,,B" gives three and an empty text gives one empty part, never zero. The
// parts are views into the caller's text, which must outlive them.
std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (true) {
    const std::size_t at = text.find(separator);
    parts.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return parts;
    text.remove_prefix(at + 1);
  }
}

// One action of the file; the error names its place.
bool ParseAction(const nlohmann::json& a, const std::string& where, ActionBinding& out,
                 std::string& error) {
  // On failure out may be half filled; Parse drops it together with the whole result.
  if (!a.is_object()) {
    error = where + ": expected an object";
    return false;
  }
  // A missing optional field succeeds and leaves value untouched, while a field that is present
  // but empty is an error, even when optional.
  const auto text = [&](const char* field, std::string& value, bool required) {
    const auto it = a.find(field);
    if (it == a.end()) {
      if (required) error = where + ": \"" + field + "\" is missing";
      return !required;
    }
    if (!it->is_string() || it->get<std::string>().empty()) {
      error = where + "/" + field + ": expected a name";
      return false;
    }
    value = it->get<std::string>();
    return true;
  };
  // An absent list counts as empty. Reading stops at the first bad item, whose place ends in its
  // index, such as "/actions/2/keys/0".
  const auto list = [&](const char* field, auto&& each) {
    const auto it = a.find(field);
    if (it == a.end()) return true;
    if (!it->is_array()) {
      error = where + "/" + field + ": expected a list of names";
      return false;
    }
    for (std::size_t i = 0; i < it->size(); ++i) {
      const nlohmann::json& v = (*it)[i];
      const std::string place = where + "/" + field + "/" + std::to_string(i);
      if (!v.is_string()) {
        error = place + ": expected a name";
        return false;
      }
      if (!each(v.get<std::string>(), place)) return false;
    }
    return true;
  };
  if (!text("name", out.name, true) || !text("label", out.label, false)) return false;
  if (out.label.empty()) out.label = out.name;
  // The && chain stops at the first list that fails, so error keeps the message for that one.
  return list("fixed",
              [&](const std::string& v, const std::string&) {
                out.fixed.push_back(v);
                return true;
              }) &&
         list("keys",
              [&](const std::string& v, const std::string& place) {
                const auto key = KeyFromName(v);
                if (!key) error = place + ": unknown key " + Shown(v);
                if (key) out.keys.push_back(*key);
                return key.has_value();
              }) &&
         list("pad", [&](const std::string& v, const std::string& place) {
           const auto pad = PadButtonFromName(v);
           if (!pad) error = place + ": unknown gamepad button " + Shown(v);
           if (pad) out.pads.push_back(*pad);
           return pad.has_value();
         });
}

}  // namespace

std::optional<PadButton> PadButtonFromName(std::string_view name) {
  for (int i = 0; i < kPadButtonCount; ++i)
    if (kPadNames[i] == name) return static_cast<PadButton>(i);
  return std::nullopt;
}

// Count and values outside the enum give "?", which PadButtonFromName doesn't accept back.
std::string_view PadButtonName(PadButton button) {
  const int i = static_cast<int>(button);
  return i >= 0 && i < kPadButtonCount ? kPadNames[i] : std::string_view("?");
}

std::string PadButtonInputName(PadButton button) {
  return "Pad " + std::string(PadButtonName(button));
}

std::optional<Bindings> Bindings::Parse(const std::string& file, std::string_view text,
                                        std::string& error) {
  nlohmann::json doc;
  if (!ParseJson(file, text, doc, error)) return std::nullopt;
  const auto actions = doc.is_object() ? doc.find("actions") : doc.end();
  if (!doc.is_object() || actions == doc.end() || !actions->is_array()) {
    error = file + ": /actions: expected a list of actions";
    return std::nullopt;
  }
  Bindings b;
  for (std::size_t i = 0; i < actions->size(); ++i) {
    ActionBinding a;
    const std::string where = file + ": /actions/" + std::to_string(i);
    if (!ParseAction((*actions)[i], where, a, error)) return std::nullopt;
    // Checked before the action is added, so it meets only earlier ones. Names must be unique
    // because lookups stop at the first match and the name forms the preference key.
    if (b.Find(a.name)) {
      error = where + "/name: " + Shown(a.name) + " is listed twice";
      return std::nullopt;
    }
    b.actions_.push_back(std::move(a));
  }
  // Copied before any override can be applied, so Default and ResetAll keep the file's values.
  b.defaults_ = b.actions_;
  return b;
}

std::optional<Bindings> Bindings::LoadFile(const std::filesystem::path& path, std::string& error) {
  std::string text;
  if (!ReadTextFile(path, text)) {
    error = path.string() + ": can't be read";
    return std::nullopt;
  }
  return Parse(path.string(), text, error);
}

// The pointer leads into the working list: Rebind changes what it shows, and it shouldn't be kept
// across ResetAll, which reassigns that list.
const ActionBinding* Bindings::Find(std::string_view action) const {
  for (const ActionBinding& a : actions_)
    if (a.name == action) return &a;
  return nullptr;
}

const ActionBinding* Bindings::Default(std::string_view action) const {
  for (const ActionBinding& a : defaults_)
    if (a.name == action) return &a;
  return nullptr;
}

// Both prefixes are written even for empty lists, since ParseSaved requires them. An action with
// nothing bound becomes "keys=;pad=", which reads back as two empty lists and so still overrides
// the default.
std::string Bindings::FormatSaved(const ActionBinding& binding) {
  std::string text = "keys=";
  for (std::size_t i = 0; i < binding.keys.size(); ++i)
    text += (i ? "," : "") + std::string(KeyName(binding.keys[i]));
  text += ";pad=";
  for (std::size_t i = 0; i < binding.pads.size(); ++i)
    text += (i ? "," : "") + std::string(PadButtonName(binding.pads[i]));
  return text;
}

// For "keys=J;pad=A,X" the split at ";" gives two parts, and cutting 5 and 4 characters leaves "J"
// and "A,X". When it returns false, the lists may hold the names read before the bad one.
bool Bindings::ParseSaved(std::string_view text, std::vector<Key>& keys,
                          std::vector<PadButton>& pads) {
  keys.clear();
  pads.clear();
  const auto parts = Split(text, ';');
  if (parts.size() != 2 || parts[0].rfind("keys=", 0) != 0 || parts[1].rfind("pad=", 0) != 0)
    return false;
  const std::string_view keyList = parts[0].substr(5), padList = parts[1].substr(4);
  // Split would turn an empty list into one empty name, so empty lists are skipped here.
  if (!keyList.empty())
    for (std::string_view name : Split(keyList, ',')) {
      const auto key = KeyFromName(name);
      if (!key) return false;
      keys.push_back(*key);
    }
  if (!padList.empty())
    for (std::string_view name : Split(padList, ',')) {
      const auto pad = PadButtonFromName(name);
      if (!pad) return false;
      pads.push_back(*pad);
    }
  return true;
}

void Bindings::LoadOverrides(const PreferenceStore& store) {
  for (ActionBinding& a : actions_) {
    const std::string key = std::string(kPrefPrefix) + a.name;
    if (!store.HasKey(key)) continue;
    const std::string saved = store.GetString(key);
    // Parsed into locals so that a damaged text leaves the action's bindings as they were.
    std::vector<Key> keys;
    std::vector<PadButton> pads;
    if (!ParseSaved(saved, keys, pads)) {
      Log::Warning("Controls: the saved binding " + key + " " + Shown(saved) +
                   " can't be read; the default stays");
      continue;
    }
    // The saved lists replace both of the action's lists rather than adding to them.
    a.keys = std::move(keys);
    a.pads = std::move(pads);
  }
}

bool Bindings::Rebind(std::string_view action, std::vector<Key> keys, std::vector<PadButton> pads,
                      PreferenceStore& store) {
  auto it = std::find_if(actions_.begin(), actions_.end(),
                         [&](const ActionBinding& a) { return a.name == action; });
  if (it == actions_.end()) return false;
  it->keys = std::move(keys);
  it->pads = std::move(pads);
  // Formats the stored entry because the parameters have been moved from. Both lists are saved,
  // including one that didn't change.
  store.SetString(std::string(kPrefPrefix) + it->name, FormatSaved(*it));
  return true;
}

void Bindings::ResetAll(PreferenceStore& store) {
  actions_ = defaults_;
  // Without deleting the saved texts, the next LoadOverrides would bring the old changes back.
  for (const ActionBinding& a : actions_) store.DeleteKey(std::string(kPrefPrefix) + a.name);
}

// Only keys go to the input; gamepad buttons are looked up through ActionsOf. Empty lists are
// passed on too.
void Bindings::ApplyTo(InputState& input) const {
  for (const ActionBinding& a : actions_) input.SetActionKeys(a.name, a.keys);
}

// One button may hold several actions; they come in file order.
std::vector<std::string> Bindings::ActionsOf(PadButton pad) const {
  std::vector<std::string> names;
  for (const ActionBinding& a : actions_)
    if (std::find(a.pads.begin(), a.pads.end(), pad) != a.pads.end()) names.push_back(a.name);
  return names;
}

// Keeps a reference to input, which must outlive this system.
BindingsSystem::BindingsSystem(Bindings bindings, InputState& input)
    : bindings_(std::move(bindings)), input_(input) {
  bindings_.ApplyTo(input_);
}

// The input is updated first, so listeners already find it in step. A listener must not call
// OnChange from here, as growing the list would invalidate the loop.
void BindingsSystem::Apply() {
  bindings_.ApplyTo(input_);
  for (const auto& listener : listeners_) listener(bindings_);
}

// The listener is also called at once with the current bindings, so it needs no separate first
// update. It stays registered as long as the system lives, and so must whatever it captures by
// reference.
void BindingsSystem::OnChange(std::function<void(const Bindings&)> listener) {
  listeners_.push_back(std::move(listener));
  listeners_.back()(bindings_);
}

}  // namespace sb
