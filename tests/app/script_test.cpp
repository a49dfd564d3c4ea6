/*
 * Pins down the script language: how a line is split into words, which command the words become,
 * and the exact error text for a bad line. SplitScriptLine yields words with a quoted mark, and
 * ParseScriptLine yields either a command, an error, or neither for a blank line. The two number
 * parsers are also tested alone, since their strictness decides what counts as a number. Good
 * lines go through the helper Parsed, while bad ones are compared directly against a table of
 * messages.
 */
#include "app/script.h"

#include <gtest/gtest.h>

namespace sb {
namespace {

// Unwraps a line that should parse. On failure it records the line and its error, then returns a
// default command, so the calling test goes on without reading an empty optional.
ScriptCommand Parsed(std::string_view line) {
  const ScriptLine parsed = ParseScriptLine(line);
  EXPECT_TRUE(parsed.ok()) << line << ": " << parsed.error;
  EXPECT_TRUE(parsed.command.has_value()) << line;
  return parsed.command.value_or(ScriptCommand{});
}

TEST(ScriptWords, QuotesEscapesAndComments) {
  std::vector<ScriptWord> words;
  std::string error;
  ASSERT_TRUE(SplitScriptLine(
      "  set-pref\tstring \"Selected Level\" \"say \\\"hi\\\" \\\\ # no\" # c", words, error));
  ASSERT_EQ(words.size(), 4u);
  EXPECT_EQ(words[2].text, "Selected Level");
  EXPECT_TRUE(words[2].quoted);
  EXPECT_EQ(words[3].text, "say \"hi\" \\ # no");
  // "#" inside a word is text; "" is an empty word; a trailing CR (CRLF files) is space.
  ASSERT_TRUE(SplitScriptLine("dump /A#1 \"\"\r", words, error));
  // The same vector held four words before this call. A size of 3 shows that the splitter replaces
  // its contents; appending would give 7.
  ASSERT_EQ(words.size(), 3u);
  EXPECT_EQ(words[1].text, "/A#1");
  EXPECT_EQ(words[2].text, "");
  ASSERT_TRUE(SplitScriptLine("   # only a comment", words, error));
  EXPECT_TRUE(words.empty());
}

// Success without a command is a result of its own, so a caller has to look at command as well as
// ok() before using it.
TEST(ScriptParse, BlankAndCommentLinesAreNoCommand) {
  for (const char* line : {"", "   ", "\t", "# wait 1", "  #frames 2", "\r"}) {
    const ScriptLine parsed = ParseScriptLine(line);
    EXPECT_TRUE(parsed.ok()) << line;
    EXPECT_FALSE(parsed.command.has_value()) << line;
  }
}

TEST(ScriptParse, GoodLines) {
  ScriptCommand c = Parsed("wait 1.5 # settle");
  EXPECT_EQ(c.kind, ScriptCommandKind::Wait);
  EXPECT_DOUBLE_EQ(c.seconds, 1.5);
  // Zero is the smallest wait allowed; the table of bad lines has -1 refused.
  EXPECT_DOUBLE_EQ(Parsed("wait 0").seconds, 0.0);

  c = Parsed("frames 120");
  EXPECT_EQ(c.kind, ScriptCommandKind::Frames);
  EXPECT_EQ(c.frames, 120);

  c = Parsed("click \"/Canvas/Main Menu/Play\"");
  EXPECT_EQ(c.kind, ScriptCommandKind::Click);
  EXPECT_EQ(c.name, "/Canvas/Main Menu/Play");

  c = Parsed("key LeftShift down");
  EXPECT_EQ(c.kind, ScriptCommandKind::Key);
  EXPECT_EQ(c.key, Key::LeftShift);
  EXPECT_EQ(c.press, PressKind::Down);
  EXPECT_EQ(Parsed("key Alpha3 up").press, PressKind::Up);
  EXPECT_EQ(Parsed("key F12 tap").key, Key::F12);

  c = Parsed("button Fire1 tap");
  EXPECT_EQ(c.kind, ScriptCommandKind::Button);
  EXPECT_EQ(c.name, "Fire1");
  EXPECT_EQ(c.press, PressKind::Tap);

  c = Parsed("axis Horizontal -0.5");
  EXPECT_EQ(c.kind, ScriptCommandKind::Axis);
  EXPECT_FLOAT_EQ(c.value, -0.5f);
  // A leading plus is accepted, and 1 itself still lies inside the axis range, whereas 1.5 is
  // refused further down.
  EXPECT_FLOAT_EQ(Parsed("axis Vertical +1").value, 1.0f);

  c = Parsed("pointer 640 360.5");
  EXPECT_EQ(c.kind, ScriptCommandKind::Pointer);
  EXPECT_FLOAT_EQ(c.x, 640.0f);
  EXPECT_FLOAT_EQ(c.y, 360.5f);

  c = Parsed("mouse 12 -3.5");
  EXPECT_EQ(c.kind, ScriptCommandKind::Mouse);
  EXPECT_FLOAT_EQ(c.x, 12.0f);
  EXPECT_FLOAT_EQ(c.y, -3.5f);
  EXPECT_EQ(Parsed("dump cursor").kind, ScriptCommandKind::DumpCursor);

  c = Parsed("set-pref float Music 0.25");
  EXPECT_EQ(c.kind, ScriptCommandKind::SetPref);
  EXPECT_EQ(c.name, "Music");
  EXPECT_EQ(c.pref, PrefValue(0.25f));
  // The lowest 32-bit value must pass. At the other end 2147483648, one above the highest, is
  // refused in the bad lines.
  EXPECT_EQ(Parsed("set-pref int COINS -2147483648").pref, PrefValue(INT32_MIN));
  // The type word decides how the value is read, so 12 after "string" stays text and doesn't
  // become a number.
  EXPECT_EQ(Parsed("set-pref string \"Selected Level\" 12").pref, PrefValue(std::string("12")));
  EXPECT_EQ(Parsed("set-pref string K \"\"").pref, PrefValue(std::string()));

  c = Parsed("delete-pref \"Selected Level\"");
  EXPECT_EQ(c.kind, ScriptCommandKind::DeletePref);
  EXPECT_EQ(c.name, "Selected Level");

  c = Parsed("load GamePlay");
  EXPECT_EQ(c.kind, ScriptCommandKind::Load);
  EXPECT_EQ(c.name, "GamePlay");

  EXPECT_EQ(Parsed("dump prefs").kind, ScriptCommandKind::DumpPrefs);
  EXPECT_EQ(Parsed("dump time").kind, ScriptCommandKind::DumpTime);
  c = Parsed("dump /Menu/Coins");
  EXPECT_EQ(c.kind, ScriptCommandKind::DumpPath);
  EXPECT_EQ(c.name, "/Menu/Coins");
  // A quoted "prefs" is a word, not the keyword; it is no path either.
  EXPECT_FALSE(ParseScriptLine("dump \"prefs\"").ok());

  c = Parsed("screenshot out/menu.png");
  EXPECT_EQ(c.kind, ScriptCommandKind::Screenshot);
  EXPECT_EQ(c.name, "out/menu.png");
  EXPECT_EQ(Parsed("quit").kind, ScriptCommandKind::Quit);
}

// An argument without quotes takes the first kind it fits, while a quoted one stays text even if
// it looks like a number or a bool.
TEST(ScriptParse, CallArgumentKinds) {
  struct Case {
    const char* line;
    HandlerArg arg;
    bool quoted;
  };
  // The first row has no argument and gives monostate. Unquoted 2 is an int, 0.5 and 1e3 are
  // floats, and hello falls through to a string. 99999999999 is too large for a 32-bit int, so it
  // arrives as a float instead of failing.
  const Case cases[] = {
      {"call /Menu LevelSelect Play", std::monostate{}, false},
      {"call /Menu LevelSelect Play 2", 2, false},
      {"call /Menu LevelSelect Play -7", -7, false},
      {"call /Menu LevelSelect Play 0.5", 0.5f, false},
      {"call /Menu LevelSelect Play 1e3", 1000.0f, false},
      {"call /Menu LevelSelect Play true", true, false},
      {"call /Menu LevelSelect Play false", false, false},
      {"call /Menu LevelSelect Play hello", std::string("hello"), false},
      {"call /Menu LevelSelect Play \"two words\"", std::string("two words"), true},
      {"call /Menu LevelSelect Play \"2\"", std::string("2"), true},
      {"call /Menu LevelSelect Play \"true\"", std::string("true"), true},
      {"call /Menu LevelSelect Play 99999999999", 99999999999.0f, false},
  };
  for (const Case& c : cases) {
    const ScriptCommand command = Parsed(c.line);
    EXPECT_EQ(command.kind, ScriptCommandKind::Call) << c.line;
    EXPECT_EQ(command.name, "/Menu") << c.line;
    EXPECT_EQ(command.component, "LevelSelect") << c.line;
    EXPECT_EQ(command.method, "Play") << c.line;
    EXPECT_EQ(command.arg, c.arg) << c.line;
    EXPECT_EQ(command.argQuoted, c.quoted) << c.line;
  }
}

// Messages are compared whole, so a change of wording in the parser needs the same change here.
TEST(ScriptParse, BadLinesSayWhatIsWrong) {
  struct Case {
    const char* line;
    const char* error;
  };
  // The word count is checked before the values, so "wait 1 2" gets the usage text. Unprintable
  // bytes are echoed as \x escapes. Some rows test size alone: 3000000000 doesn't fit a signed
  // 32-bit frame count, and 1e39 is above the largest float, about 3.4e38. When editing the rows
  // with raw bytes, mind that a C++ \x escape swallows following hex digits; the letters after
  // them here aren't hex.
  const Case cases[] = {
      {"jump 3", "unknown command 'jump'"},
      {"Wait 1", "unknown command 'Wait'"},
      {"\xEF\xBB\xBFwait 1", "unknown command '\\xEF\\xBB\\xBFwait'"},
      {"wa\x01it 1", "unknown command 'wa\\x01it'"},
      {"\"wait\" 1", "a command can't be quoted"},
      {"wait", "usage: wait SECONDS"},
      {"wait 1 2", "usage: wait SECONDS"},
      {"wait soon", "wait: 'soon' is not a number of seconds"},
      {"wait -1", "wait: seconds can't be negative"},
      {"wait nan", "wait: 'nan' is not a number of seconds"},
      {"wait inf", "wait: 'inf' is not a number of seconds"},
      {"wait 0x10", "wait: '0x10' is not a number of seconds"},
      {"frames", "usage: frames N"},
      {"frames 1.5", "frames: '1.5' is not a whole number of frames"},
      {"frames -3", "frames: '-3' is not a whole number of frames"},
      {"frames 3000000000", "frames: '3000000000' is not a whole number of frames"},
      {"click", "usage: click PATH"},
      {"click Play", "click: 'Play' is not a path (it starts with /)"},
      {"key Space", "usage: key NAME down|up|tap"},
      {"key space tap", "key: unknown key 'space' (names are case-sensitive: Space, A)"},
      {"key Space press", "key: expected down, up or tap, found 'press'"},
      {"button Fire1", "usage: button NAME down|up|tap"},
      {"button \"\" tap", "button: the name is empty"},
      {"button Fire1 hold", "button: expected down, up or tap, found 'hold'"},
      {"axis Horizontal", "usage: axis NAME VALUE"},
      {"axis Horizontal left", "axis: 'left' is not a number"},
      {"axis Horizontal 1.5", "axis: 1.5 is outside -1..1"},
      {"axis \"\" 0", "axis: the name is empty"},
      {"pointer 10", "usage: pointer X Y"},
      {"pointer x 10", "pointer: 'x' is not a number of pixels"},
      {"pointer 10 y", "pointer: 'y' is not a number of pixels"},
      {"mouse 10", "usage: mouse DX DY"},
      {"mouse 10 down", "mouse: 'down' is not a number of points"},
      {"call /Menu LevelSelect", "usage: call PATH COMPONENT METHOD [ARG]"},
      {"call /Menu A B 1 2", "usage: call PATH COMPONENT METHOD [ARG]"},
      {"call Menu LevelSelect Play", "call: 'Menu' is not a path (it starts with /)"},
      {"call /Menu \"\" Play", "call: the component or method is empty"},
      {"set-pref int COINS", "usage: set-pref int|float|string KEY VALUE"},
      {"set-pref string Name two words", "usage: set-pref int|float|string KEY VALUE"},
      {"set-pref long COINS 1", "set-pref: expected int, float or string, found 'long'"},
      {"set-pref int COINS 1.5", "set-pref: '1.5' is not a 32-bit whole number"},
      {"set-pref int COINS 2147483648", "set-pref: '2147483648' is not a 32-bit whole number"},
      {"set-pref float Music loud", "set-pref: 'loud' is not a float"},
      {"set-pref float Music 1e39", "set-pref: '1e39' is not a float"},
      {"delete-pref", "usage: delete-pref KEY"},
      {"load", "usage: load SCENE"},
      {"load ../etc", "load: '../etc' is not a scene name"},
      {"load \"Main Menu\"", "load: 'Main Menu' is not a scene name"},
      {"dump", "usage: dump prefs|time|cursor|focus|PATH"},
      {"dump everything",
       "dump: expected prefs, time, cursor, focus or an object path starting with /, found "
       "'everything'"},
      {"screenshot", "usage: screenshot FILE"},
      {"quit now", "usage: quit"},
      {"wait \"1", "unterminated quoted text"},
      {"set-pref string K \"a\\nb\"", "in quoted text only \\\" and \\\\ may follow a backslash"},
      {"dump \"/A\"x", "expected a space after the closing quote"},
  };
  for (const Case& c : cases) {
    const ScriptLine parsed = ParseScriptLine(c.line);
    // A line with an error must not carry a command as well, or a half-read one could be run.
    EXPECT_FALSE(parsed.command.has_value()) << c.line;
    EXPECT_EQ(parsed.error, c.error) << c.line;
  }
}

TEST(ScriptNumbers, StrictForms) {
  // Comparing an optional with a plain value is false when the optional is empty, so a failed
  // parse fails here without a separate check.
  EXPECT_EQ(ParseScriptNumber("2.5"), 2.5);
  EXPECT_EQ(ParseScriptNumber("+2"), 2.0);
  EXPECT_EQ(ParseScriptNumber("-.5"), -0.5);
  // The whole text has to be a number: a leading space, a trailing letter or a comma spoils it.
  // nan and infinities are refused by name, and 1e999 because it overflows a double.
  for (const char* bad : {"", "+", "++1", "1,5", "1.5s", " 1", "nan", "-inf", "1e999"})
    EXPECT_FALSE(ParseScriptNumber(bad).has_value()) << bad;
  EXPECT_EQ(ParseScriptInteger("-12"), -12);
  EXPECT_EQ(ParseScriptInteger("+12"), 12);
  // 1e3 is a number but not an integer in this form, and the twenty nines don't fit in 64 bits.
  for (const char* bad : {"", "1.0", "1e3", "12a", "99999999999999999999"})
    EXPECT_FALSE(ParseScriptInteger(bad).has_value()) << bad;
}

}  // namespace
}  // namespace sb
