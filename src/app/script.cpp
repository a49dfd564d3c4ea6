/*
 * Turns one line of script text into a ScriptCommand or an error message; it runs nothing.
 * ParseScriptLine has SplitScriptLine cut the line into words, remembering which were quoted, then
 * gives them to a LineParser, which picks a method by the first word. That method checks the
 * number of words and their form, and fills in the command. An empty error string means success
 * throughout, and the command is handed on just in that case, so a method may leave it half filled
 * when it fails.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/data/scene_loader.h"
#include "platform/input/bindings.h"

namespace sb {
namespace {

// '\r' counts as space so that lines ending in CR LF parse like any others.
bool IsSpace(char c) {
  return c == ' ' || c == '\t' || c == '\r';
}

// Builds a command from its words; each returns the error, or empty on success.
class LineParser {
 public:
  // Keeps references, so both objects must outlive the parser.
  LineParser(const std::vector<ScriptWord>& words, ScriptCommand& command)
      : words_(words), command_(command) {}

  std::string Parse() {
    // Needs at least one word; ParseScriptLine returns before this for a blank line.
    const std::string& verb = words_[0].text;
    if (words_[0].quoted) return "a command can't be quoted";
    if (verb == "wait") return Wait();
    if (verb == "frames") return FrameCount();
    if (verb == "click") return PathOnly(ScriptCommandKind::Click, "click PATH");
    if (verb == "key") return Press(ScriptCommandKind::Key, "key NAME down|up|tap");
    if (verb == "button") return Press(ScriptCommandKind::Button, "button NAME down|up|tap");
    if (verb == "axis") return Axis();
    if (verb == "pointer") return Pointer();
    if (verb == "mouse") return Mouse();
    if (verb == "pad") return Press(ScriptCommandKind::Pad, "pad BUTTON down|up|tap");
    if (verb == "pad-axis") return PadAxis();
    if (verb == "call") return Call();
    if (verb == "set-pref") return SetPref();
    if (verb == "delete-pref") return DeletePref();
    if (verb == "load") return Load();
    if (verb == "dump") return Dump();
    if (verb == "screenshot") return Screenshot();
    if (verb == "quit") return Quit();
    // Shown with its invisible bytes spelled out, so that a stray one can be found.
    std::string shown;
    // Unsigned, so that bytes from 0x80 up don't turn negative and index kHex out of range. Byte
    // 0xC3 gives 12 and 3, shown as \xC3.
    for (unsigned char c : verb) {
      if (c >= 0x20 && c < 0x7F) {
        shown += static_cast<char>(c);
      } else {
        static constexpr char kHex[] = "0123456789ABCDEF";
        shown += "\\x";
        shown += kHex[c >> 4];
        shown += kHex[c & 15];
      }
    }
    return "unknown command '" + shown + "'";
  }

 private:
  std::string Usage(const char* usage) const { return std::string("usage: ") + usage; }
  // The count includes the command word itself, so "wait 2" has 2 words and its argument is
  // Arg(1).
  bool Count(std::size_t n) const { return words_.size() == n; }
  const std::string& Arg(std::size_t i) const { return words_[i].text; }

  std::string Wait() {
    if (!Count(2)) return Usage("wait SECONDS");
    const auto s = ParseScriptNumber(Arg(1));
    if (!s) return "wait: '" + Arg(1) + "' is not a number of seconds";
    // Infinity and NaN were already refused by ParseScriptNumber, which leaves the sign to check.
    if (*s < 0) return "wait: seconds can't be negative";
    command_.kind = ScriptCommandKind::Wait;
    command_.seconds = *s;
    return {};
  }

  std::string FrameCount() {
    if (!Count(2)) return Usage("frames N");
    const auto n = ParseScriptInteger(Arg(1));
    // Parsed as 64 bits and then held to the 32-bit range, so a huge count is an error and doesn't
    // wrap.
    if (!n || *n < 0 || *n > std::numeric_limits<int32_t>::max())
      return "frames: '" + Arg(1) + "' is not a whole number of frames";
    command_.kind = ScriptCommandKind::Frames;
    command_.frames = *n;
    return {};
  }

  // Stores word i as the command's name if it starts with a slash. Whether such an object exists
  // isn't looked at here; verb just begins the message.
  std::string Path(std::size_t i, const char* verb) {
    if (Arg(i).empty() || Arg(i).front() != '/')
      return std::string(verb) + ": '" + Arg(i) + "' is not a path (it starts with /)";
    command_.name = Arg(i);
    return {};
  }

  std::string PathOnly(ScriptCommandKind kind, const char* usage) {
    if (!Count(2)) return Usage(usage);
    command_.kind = kind;
    return Path(1, words_[0].text.c_str());
  }

  // Shared by key, button and pad, which differ in how the name is checked: a key is turned into
  // its code, a pad button must be a known name but stays text, and a button's name is free as
  // long as it isn't empty.
  std::string Press(ScriptCommandKind kind, const char* usage) {
    if (!Count(3)) return Usage(usage);
    const std::string& verb = words_[0].text;
    if (kind == ScriptCommandKind::Key) {
      const auto key = KeyFromName(Arg(1));
      if (!key) return "key: unknown key '" + Arg(1) + "' (names are case-sensitive: Space, A)";
      command_.key = *key;
    } else if (kind == ScriptCommandKind::Pad) {
      if (!PadButtonFromName(Arg(1)))
        return "pad: unknown gamepad button '" + Arg(1) + "' (A, B, X, Y, Start, DPadUp ...)";
    } else if (Arg(1).empty()) {
      return "button: the name is empty";
    }
    const std::string& press = Arg(2);
    if (press == "down")
      command_.press = PressKind::Down;
    else if (press == "up")
      command_.press = PressKind::Up;
    else if (press == "tap")
      command_.press = PressKind::Tap;
    else
      return verb + ": expected down, up or tap, found '" + press + "'";
    command_.kind = kind;
    command_.name = Arg(1);
    return {};
  }

  std::string Axis() {
    if (!Count(3)) return Usage("axis NAME VALUE");
    if (Arg(1).empty()) return "axis: the name is empty";
    const auto v = ParseScriptNumber(Arg(2));
    if (!v) return "axis: '" + Arg(2) + "' is not a number";
    // Both ends are allowed. The test is made on the double, before the value is narrowed to
    // float.
    if (*v < -1.0 || *v > 1.0) return "axis: " + Arg(2) + " is outside -1..1";
    command_.kind = ScriptCommandKind::Axis;
    command_.name = Arg(1);
    command_.value = static_cast<float>(*v);
    return {};
  }

  std::string Pointer() {
    if (!Count(3)) return Usage("pointer X Y");
    const auto x = ParseScriptNumber(Arg(1));
    const auto y = ParseScriptNumber(Arg(2));
    // Names the first word that failed: "pointer 10 abc" quotes abc, and so does "pointer abc
    // def".
    if (!x || !y) return "pointer: '" + Arg(x ? 2 : 1) + "' is not a number of pixels";
    command_.kind = ScriptCommandKind::Pointer;
    command_.x = static_cast<float>(*x);
    command_.y = static_cast<float>(*y);
    return {};
  }

  std::string PadAxis() {
    if (!Count(3)) return Usage("pad-axis AXIS VALUE");
    const auto axis = PadAxisFromName(Arg(1));
    if (!axis)
      return "pad-axis: unknown axis '" + Arg(1) +
             "' (LeftX, LeftY, RightX, RightY, LeftTrigger, RightTrigger)";
    const auto v = ParseScriptNumber(Arg(2));
    if (!v) return "pad-axis: '" + Arg(2) + "' is not a number";
    if (*v < -1.0 || *v > 1.0) return "pad-axis: " + Arg(2) + " is outside -1..1";
    command_.kind = ScriptCommandKind::PadAxis;
    command_.name = Arg(1);
    // The axis number travels in frames, the field that holds the count in a Frames command, so
    // its meaning depends on kind.
    command_.frames = *axis;
    command_.value = static_cast<float>(*v);
    return {};
  }

  std::string Mouse() {
    if (!Count(3)) return Usage("mouse DX DY");
    const auto x = ParseScriptNumber(Arg(1));
    const auto y = ParseScriptNumber(Arg(2));
    if (!x || !y) return "mouse: '" + Arg(x ? 2 : 1) + "' is not a number of points";
    command_.kind = ScriptCommandKind::Mouse;
    command_.x = static_cast<float>(*x);
    command_.y = static_cast<float>(*y);
    return {};
  }

  std::string Call() {
    // Four words without an argument, five with one.
    if (words_.size() != 4 && words_.size() != 5) return Usage("call PATH COMPONENT METHOD [ARG]");
    command_.kind = ScriptCommandKind::Call;
    if (std::string e = Path(1, "call"); !e.empty()) return e;
    if (Arg(2).empty() || Arg(3).empty()) return "call: the component or method is empty";
    command_.component = Arg(2);
    command_.method = Arg(3);
    if (words_.size() == 5) ParseArg(words_[4]);
    return {};
  }

  // Picks the argument's type from how it is written, trying the narrowest first: 3 is an int, 3.0
  // a float, true a bool, and "3" in quotes stays text. It can't fail, because whatever fits
  // nothing else is taken as text.
  void ParseArg(const ScriptWord& word) {
    command_.argText = word.text;
    command_.argQuoted = word.quoted;
    if (word.quoted) {
      command_.arg = word.text;
      return;
    }
    if (word.text == "true" || word.text == "false") {
      command_.arg = word.text == "true";
      return;
    }
    // A whole number beyond 32 bits isn't an error: 3000000000 falls through to the next test and
    // becomes a float.
    if (const auto i = ParseScriptInteger(word.text); i &&
                                                      *i >= std::numeric_limits<int32_t>::min() &&
                                                      *i <= std::numeric_limits<int32_t>::max()) {
      command_.arg = static_cast<int>(*i);
      return;
    }
    // The bound lies just under the largest float, about 3.4028e38, so the cast can't overflow;
    // 1e39 ends up as text.
    if (const auto f = ParseScriptNumber(word.text); f && std::abs(*f) <= 3.4e38) {
      command_.arg = static_cast<float>(*f);
      return;
    }
    command_.arg = word.text;
  }

  std::string SetPref() {
    if (!Count(4)) return Usage("set-pref int|float|string KEY VALUE");
    const std::string& kind = Arg(1);
    const std::string& value = Arg(3);
    if (kind == "int") {
      const auto i = ParseScriptInteger(value);
      if (!i || *i < std::numeric_limits<int32_t>::min() ||
          *i > std::numeric_limits<int32_t>::max())
        return "set-pref: '" + value + "' is not a 32-bit whole number";
      // The cast selects the type that is stored, so each branch has to assign exactly the type
      // the user named.
      command_.pref = static_cast<int32_t>(*i);
    } else if (kind == "float") {
      const auto f = ParseScriptNumber(value);
      if (!f || std::abs(*f) > 3.4e38) return "set-pref: '" + value + "' is not a float";
      command_.pref = static_cast<float>(*f);
    } else if (kind == "string") {
      command_.pref = value;
    } else {
      return "set-pref: expected int, float or string, found '" + kind + "'";
    }
    command_.kind = ScriptCommandKind::SetPref;
    command_.name = Arg(2);
    return {};
  }

  std::string DeletePref() {
    if (!Count(2)) return Usage("delete-pref KEY");
    command_.kind = ScriptCommandKind::DeletePref;
    command_.name = Arg(1);
    return {};
  }

  std::string Load() {
    if (!Count(2)) return Usage("load SCENE");
    // Checks the form of the name; a well-formed name of a scene that doesn't exist passes here.
    if (!IsValidSceneName(Arg(1))) return "load: '" + Arg(1) + "' is not a scene name";
    command_.kind = ScriptCommandKind::Load;
    command_.name = Arg(1);
    return {};
  }

  std::string Dump() {
    if (!Count(2)) return Usage("dump prefs|time|cursor|focus|PATH");
    // The four keywords count just when unquoted. A quoted one drops to the path test below and is
    // refused for lacking the leading slash.
    if (!words_[1].quoted && Arg(1) == "prefs") {
      command_.kind = ScriptCommandKind::DumpPrefs;
      return {};
    }
    if (!words_[1].quoted && Arg(1) == "time") {
      command_.kind = ScriptCommandKind::DumpTime;
      return {};
    }
    if (!words_[1].quoted && Arg(1) == "cursor") {
      command_.kind = ScriptCommandKind::DumpCursor;
      return {};
    }
    if (!words_[1].quoted && Arg(1) == "focus") {
      command_.kind = ScriptCommandKind::DumpFocus;
      return {};
    }
    if (Arg(1).empty() || Arg(1).front() != '/')
      return "dump: expected prefs, time, cursor, focus or an object path starting with /, found "
             "'" +
             Arg(1) + "'";
    command_.kind = ScriptCommandKind::DumpPath;
    command_.name = Arg(1);
    return {};
  }

  std::string Screenshot() {
    if (!Count(2) || Arg(1).empty()) return Usage("screenshot FILE");
    command_.kind = ScriptCommandKind::Screenshot;
    command_.name = Arg(1);
    return {};
  }

  std::string Quit() {
    if (!Count(1)) return Usage("quit");
    command_.kind = ScriptCommandKind::Quit;
    return {};
  }

  const std::vector<ScriptWord>& words_;
  ScriptCommand& command_;
};

}  // namespace

// Splits at spaces and tabs, with double quotes around a word that contains them. A blank or
// comment line succeeds with no words; on an error, words still holds those read before it.
bool SplitScriptLine(std::string_view line, std::vector<ScriptWord>& words, std::string& error) {
  words.clear();
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsSpace(line[i])) ++i;
    // '#' starts a comment only where a word would begin, so a#b is one word. The end of the line
    // is tested first, since line[i] can't be read there.
    if (i == line.size() || line[i] == '#') return true;
    ScriptWord word;
    if (line[i] == '"') {
      word.quoted = true;
      // Starts after the opening quote and has no end condition of its own: it leaves at the
      // closing quote or returns with an error.
      for (++i;; ++i) {
        if (i == line.size()) {
          error = "unterminated quoted text";
          return false;
        }
        if (line[i] == '"') break;
        if (line[i] == '\\') {
          // A backslash at the very end of the line is refused too, and the length is tested first
          // so that line[i + 1] exists.
          if (i + 1 == line.size() || (line[i + 1] != '"' && line[i + 1] != '\\')) {
            error = "in quoted text only \\\" and \\\\ may follow a backslash";
            return false;
          }
          // Steps onto the escaped character, which is then appended without being tested as a
          // closing quote: "a\"b" gives a"b.
          ++i;
        }
        word.text += line[i];
      }
      ++i;
      // Refuses text glued to a quoted word, such as "a"b, and a '#' directly after the quote as
      // well.
      if (i < line.size() && !IsSpace(line[i])) {
        error = "expected a space after the closing quote";
        return false;
      }
    } else {
      while (i < line.size() && !IsSpace(line[i])) word.text += line[i++];
    }
    // Pushed even when empty, so "" is a real argument and counts as a word.
    words.push_back(std::move(word));
  }
}

ScriptLine ParseScriptLine(std::string_view line) {
  ScriptLine out;
  std::vector<ScriptWord> words;
  if (!SplitScriptLine(line, words, out.error)) return out;
  // A blank or comment line comes back with neither an error nor a command, so callers have to
  // allow for that third case.
  if (words.empty()) return out;
  ScriptCommand command;
  out.error = LineParser(words, command).Parse();
  if (out.ok()) out.command = std::move(command);
  return out;
}

std::optional<int> PadAxisFromName(std::string_view name) {
  static constexpr std::string_view kNames[] = {"LeftX",  "LeftY",       "RightX",
                                                "RightY", "LeftTrigger", "RightTrigger"};
  // The position in kNames is the result, so "RightX" gives 2 and reordering the names would
  // change which axis a script moves. The comparison is exact, including case.
  for (int i = 0; i < static_cast<int>(std::size(kNames)); ++i)
    if (kNames[i] == name) return i;  // SDL_GameControllerAxis's order
  return std::nullopt;
}

std::optional<double> ParseScriptNumber(std::string_view text) {
  // std::from_chars takes a minus sign but no plus, so one leading plus is removed by hand; a
  // second is refused.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  double value = 0.0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The whole text must be used up, so "5s" is refused. std::from_chars also reads "inf" and
  // "nan", which the last test keeps out.
  if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
    return std::nullopt;
  return value;
}

std::optional<int64_t> ParseScriptInteger(std::string_view text) {
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty() || text.front() == '+') return std::nullopt;
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // "3.0" stops at the point and so isn't an integer; ParseArg relies on this to read it as a
  // float. Values beyond 64 bits report an error here.
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace sb
