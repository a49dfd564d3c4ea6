/*
 * Drives the game from a text script: Run reads a line, has it parsed and hands the command to
 * Execute, which acts on the engine, the input state, the preferences, the output or the host.
 * Errors travel back as strings, where empty means success, and Run alone adds the line number,
 * prints the message and stops. Quitting takes another path: Execute sets quit_ and Run looks at
 * it after each successful line. Input commands only record state or events, while clicks and
 * calls act at once. Time moves on through host_, so a script needs frames or a wait between an
 * input and its effect.
 */
#include "app/script_runner.h"

#include "app/ad_overlay.h"

#include "app/dump.h"
#include "app/scene_reporter.h"
#include "platform/data/registry.h"
#include "platform/input/ui_navigator.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"

namespace sb {
namespace {

const char* ArgKindText(ArgKind kind) {
  switch (kind) {
    case ArgKind::None:
      return "no argument";
    case ArgKind::Int:
      return "an int";
    case ArgKind::Float:
      return "a float";
    case ArgKind::Bool:
      return "true or false";
    case ArgKind::String:
      return "text";
  }
  return "";
}

// The component of exactly this registered type, as InvokeHandler picks it.
Component* FindExact(const GameObject& o, const TypeInfo& type) {
  // typeid gives the object's dynamic type, so a component of a class derived from the registered
  // one doesn't match.
  for (const auto& c : o.components())
    if (std::type_index(typeid(*c)) == type.type) return c.get();
  return nullptr;
}

}  // namespace

ScriptRunner::ScriptRunner(Engine& engine, InputState& input, Output& output, ScriptHost& host)
    : engine_(engine), input_(input), output_(output), host_(host) {}

ScriptRunner::Outcome ScriptRunner::Run(std::istream& script) {
  std::string text;
  for (int number = 1; std::getline(script, text); ++number) {
    // Some editors start a UTF-8 file with a byte-order mark; it is not part of the command.
    if (number == 1 && text.starts_with("\xEF\xBB\xBF")) text.erase(0, 3);
    const ScriptLine line = ParseScriptLine(text);
    std::string error = line.error;
    if (line.ok() && line.command) error = Execute(*line.command);
    if (!error.empty()) {
      output_.Line("script-error " + std::to_string(number) + ": " + error);
      return Outcome::Failed;
    }
    if (quit_) return Outcome::Quit;
  }
  return Outcome::Ended;
}

std::string ScriptRunner::Execute(const ScriptCommand& c) {
  switch (c.kind) {
    case ScriptCommandKind::Wait:
      host_.Wait(c.seconds);
      return {};
    case ScriptCommandKind::Frames:
      host_.RunFrames(c.frames);
      return {};
    case ScriptCommandKind::Click:
      return Click(c.name);
    case ScriptCommandKind::Key:
    case ScriptCommandKind::Button:
      Press(c);
      return {};
    case ScriptCommandKind::Axis:
      input_.SetAxis(c.name, c.value);
      return {};
    case ScriptCommandKind::Pointer:
      input_.SetMousePosition({c.x, c.y});
      return {};
    case ScriptCommandKind::Pad:
    case ScriptCommandKind::PadAxis:
      return Pad(c);
    case ScriptCommandKind::Mouse:
      input_.AddMouseMotion({c.x, c.y});
      return {};
    case ScriptCommandKind::Call:
      return Call(c);
    case ScriptCommandKind::SetPref:
      return SetPref(c);
    case ScriptCommandKind::DeletePref:
      Services::prefs().DeleteKey(c.name);
      return {};
    case ScriptCommandKind::Load:
      return Load(c.name);
    case ScriptCommandKind::DumpPrefs:
      for (const std::string& l : DumpPrefLines(Services::prefs())) output_.Line(l);
      return {};
    case ScriptCommandKind::DumpTime:
      output_.Line(DumpTimeLine(engine_.time()));
      return {};
    case ScriptCommandKind::DumpCursor:
      output_.Line(DumpCursorLine());
      return {};
    // Prints "focus none" in three cases: no navigator in the engine, nothing focused, or a focus
    // that isn't showing at the moment.
    case ScriptCommandKind::DumpFocus: {
      const UiNavigator* nav = engine_.GetSystem<UiNavigator>();
      const Selectable* focus = nav ? nav->focused() : nullptr;
      output_.Line("focus " + (focus && nav->showing() ? focus->gameObject().Path() : "none"));
      return {};
    }
    case ScriptCommandKind::DumpPath:
      return DumpPath(c.name);
    case ScriptCommandKind::Screenshot:
      return host_.Screenshot(c.name);
    case ScriptCommandKind::Quit:
      quit_ = true;
      return {};
  }
  // The switch has no default, so this is reached only by a kind outside the enum.
  return "unknown command";
}

std::string ScriptRunner::Pad(const ScriptCommand& c) {
  if (!pads_) return "there is no gamepad feed in this run";
  SDL_Event e{};
  if (c.kind == ScriptCommandKind::PadAxis) {
    e.type = SDL_CONTROLLERAXISMOTION;
    // For pad-axis the frames field carries the axis index.
    e.caxis.axis = static_cast<Uint8>(c.frames);
    // Scales -1..1 to SDL's signed 16-bit range: 1 becomes 32767 and 0.5 becomes 16383, the
    // fraction dropped. A value beyond that range wouldn't fit in Sint16.
    e.caxis.value = static_cast<Sint16>(c.value * 32767.0f);
    pads_->Handle(e);
    return {};
  }
  // The dereference requires a name PadButtonFromName knows, which parsing must have settled
  // already.
  e.cbutton.button = static_cast<Uint8>(SdlButtonOf(*PadButtonFromName(c.name)));
  const auto send = [&](bool down) {
    e.type = down ? SDL_CONTROLLERBUTTONDOWN : SDL_CONTROLLERBUTTONUP;
    pads_->Handle(e);
  };
  // While an ad covers the window, a down or tap never reaches the pad feed; four of the buttons
  // dismiss the ad. A release still goes through, so a button held since before the ad doesn't
  // stay down.
  if (AdOverlay* ads = AdOverlay::Current(); ads && ads->covering() && c.press != PressKind::Up) {
    const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
    if (b == SDL_CONTROLLER_BUTTON_A || b == SDL_CONTROLLER_BUTTON_B ||
        b == SDL_CONTROLLER_BUTTON_START || b == SDL_CONTROLLER_BUTTON_BACK)
      ads->Dismiss();
    return {};
  }
  // A tap passes both conditions and sends down, then up, within this one call; down and up send
  // one event each.
  if (c.press != PressKind::Up) send(true);
  if (c.press != PressKind::Down) send(false);
  return {};
}

void ScriptRunner::Press(const ScriptCommand& c) {
  const bool key = c.kind == ScriptCommandKind::Key;
  // A full-screen ad in the window takes a key press, as it does the player's.
  if (AdOverlay* ads = AdOverlay::Current();
      key && ads && ads->covering() && c.press != PressKind::Up) {
    // Other keys are swallowed without closing the ad. Releases and named buttons skip this branch
    // and reach the input state as usual.
    if (c.key == Key::Escape || c.key == Key::Return) ads->Dismiss();
    return;
  }
  switch (c.press) {
    case PressKind::Down:
    case PressKind::Up: {
      const bool down = c.press == PressKind::Down;
      if (key)
        input_.SetKey(c.key, down);
      else
        input_.SetButton(c.name, down);
      break;
    }
    case PressKind::Tap:
      if (key)
        input_.TapKey(c.key);
      else
        input_.TapButton(c.name);
      break;
  }
}

// Presses the Button component directly, so the pointer position plays no part and stays as it
// was.
std::string ScriptRunner::Click(const std::string& path) {
  GameObject* target = engine_.scenes().FindByPath(path);
  if (!target) return "click: no object at " + path;
  Button* button = target->GetComponent<Button>();
  if (!button) return "click: " + path + " has no Button";
  // The rules of a real click: an inactive, disabled or blocked button takes none.
  if (const std::string reason = button->BlockReason(); !reason.empty())
    return "click: " + path + " is " + reason;
  button->Press();
  return {};
}

// Checks object, type, component, handler name and argument in that order, so the message names
// the first thing that doesn't fit.
std::string ScriptRunner::Call(const ScriptCommand& c) {
  GameObject* target = engine_.scenes().FindByPath(c.name);
  if (!target) return "call: no object at " + c.name;
  const TypeInfo* type = ComponentRegistry::Get().Find(c.component);
  if (!type) return "call: no component type named '" + c.component + "'";
  if (!FindExact(*target, *type)) return "call: " + c.name + " has no " + c.component;
  if (!type->HasHandler(c.method))
    return "call: " + c.component + " has no handler '" + c.method + "'";
  HandlerArg arg = c.arg;
  // With only a text handler, the bare word 12 is looked up as an int first, finds nothing, and is
  // then passed as the text "12". A missing argument has empty argText and is never turned into
  // text.
  const HandlerInfo* handler = type->FindHandler(c.method, ArgKindOf(arg));
  // A bare word that reads as a number or true/false still fits a handler that takes text.
  if (!handler && !c.argQuoted && !c.argText.empty() &&
      (handler = type->FindHandler(c.method, ArgKind::String)))
    arg = c.argText;
  if (!handler) {
    // HasHandler has already passed, so at least one entry matches; among several of the same name
    // the last one is reported.
    ArgKind takes = ArgKind::None;
    for (const HandlerInfo& h : type->handlers)
      if (h.name == c.method) takes = h.arg;
    return "call: " + c.component + "." + c.method + " takes " + ArgKindText(takes) + ", not " +
           ArgKindText(ArgKindOf(arg));
  }
  // This looks the component and handler up again by name, so the checks above must select as it
  // does.
  InvokeHandler(*target, c.component, c.method, arg);
  return {};
}

std::string ScriptRunner::SetPref(const ScriptCommand& c) {
  PreferenceStore& store = Services::prefs();
  // Each case must read the alternative KindOf reported, since std::get throws on any other.
  switch (KindOf(c.pref)) {
    case PrefKind::Int:
      store.SetInt(c.name, std::get<int32_t>(c.pref));
      break;
    case PrefKind::Float:
      store.SetFloat(c.name, std::get<float>(c.pref));
      break;
    case PrefKind::String:
      store.SetString(c.name, std::get<std::string>(c.pref));
      break;
  }
  return {};
}

std::string ScriptRunner::Load(const std::string& scene) {
  const auto* reporter = engine_.GetSystem<SceneReporter>();
  // Must be taken before the request. With two activations logged, only entries from index 2 on
  // count, so an earlier visit to the same scene can't pass for this load.
  const std::size_t before = reporter ? reporter->activated().size() : 0;
  engine_.scenes().LoadScene(scene);
  host_.RunFrames(1);  // loads happen at the end of a frame
  bool loaded = engine_.scenes().GetActiveScene().name() == scene;
  if (reporter) {
    loaded = false;
    // Any new entry will do, so a scene that at once moves on to another still counts as loaded.
    for (std::size_t i = before; i < reporter->activated().size(); ++i)
      loaded |= reporter->activated()[i] == scene;
  }
  return loaded ? std::string() : "load: scene '" + scene + "' couldn't be loaded";
}

std::string ScriptRunner::DumpPath(const std::string& path) {
  const GameObject* o = engine_.scenes().FindByPath(path);
  if (!o) return "dump: no object at " + path;
  for (const std::string& l : DumpObjectLines(*o)) output_.Line(l);
  return {};
}

}  // namespace sb
