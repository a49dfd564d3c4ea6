#pragma once
// The automation script: one command a line, "#" starting a comment (at the start of a word,
// outside quotes). Words are separated by spaces or tabs; a word in double quotes may hold
// spaces, with \" and \\ for a quote and a backslash (the format `dump` prints text in).
//
//   wait SECONDS | frames N | click PATH | key NAME down|up|tap | button NAME down|up|tap
//   axis NAME VALUE | pointer X Y | mouse DX DY | call PATH COMPONENT METHOD [ARG]
//   pad BUTTON down|up|tap | pad-axis AXIS VALUE
//   set-pref int|float|string KEY VALUE | delete-pref KEY | load SCENE
//   dump prefs | dump time | dump cursor | dump focus | dump PATH | screenshot FILE | quit
//
// Parsing checks everything that the line alone decides (names, numbers, ranges); what depends
// on the running game (a path that exists, a handler that fits) is checked when it runs.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/data/registry.h"
#include "platform/input/keys.h"
#include "platform/store/preference_store.h"

namespace sb {

struct ScriptWord {
  std::string text;
  bool quoted = false;
};

// Splits a line into words; false with a message on an unterminated quote or a bad escape.
bool SplitScriptLine(std::string_view line, std::vector<ScriptWord>& words, std::string& error);

enum class ScriptCommandKind {
  Wait,
  Frames,
  Click,
  Key,
  Button,
  Axis,
  Pointer,
  Mouse,
  Pad,
  PadAxis,
  Call,
  SetPref,
  DeletePref,
  Load,
  DumpPrefs,
  DumpTime,
  DumpCursor,
  DumpFocus,
  DumpPath,
  Screenshot,
  Quit,
};

enum class PressKind { Down, Up, Tap };

struct ScriptCommand {
  ScriptCommandKind kind = ScriptCommandKind::Quit;
  std::string name;  // path, key, button or axis name, scene, pref key or file
  Key key = Key::Space;
  PressKind press = PressKind::Tap;
  double seconds = 0.0;
  int64_t frames = 0;
  float value = 0.0f;  // axis value
  float x = 0.0f, y = 0.0f;
  std::string component, method;  // call
  HandlerArg arg;                 // call: int, float, true/false or text; none when absent
  std::string argText;            // call: the argument as written
  bool argQuoted = false;
  PrefValue pref;  // set-pref
};

// A parsed line: nothing (blank or comment), a command, or an error message.
struct ScriptLine {
  std::optional<ScriptCommand> command;
  std::string error;
  bool ok() const { return error.empty(); }
};
ScriptLine ParseScriptLine(std::string_view line);

// The gamepad axes a script names: LeftX, LeftY, RightX, RightY (y down, as SDL reports it),
// LeftTrigger, RightTrigger (0 .. 1).
std::optional<int> PadAxisFromName(std::string_view name);

// Number forms shared with the command line: a finite decimal number, a whole number in range.
std::optional<double> ParseScriptNumber(std::string_view text);
std::optional<int64_t> ParseScriptInteger(std::string_view text);

}  // namespace sb
