/*
 * Runs the whole application headless on short scripts and compares what it prints. Each run
 * builds an App over scenes made in code, starts it, feeds it the script and keeps the output, raw
 * and with the times cut off. Two probe components stand in for game code: one logs the calls it
 * receives, the other the input it sees. The exit status tells how a run ended: 0 for a finished
 * script, 1 for a start scene that does not load, 2 for a script error. Runs within one test share
 * a data directory, so saved state carries over.
 */
#include "app/app.h"

#include <gtest/gtest.h>

#include <sstream>

#include "platform/data/field_codecs.h"
#include "platform/input/input.h"
#include "platform/services/local_notifications.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas_group.h"
#include "testing/temp_dir.h"

namespace sb {

// Handlers of every argument kind, each logging what it got.
class CallProbe final : public ComponentOf<CallProbe> {
 public:
  int count = 0;
  void Ping() { Log::Info("Ping"); }
  void SetCount(int n) {
    count = n;
    Log::Info("SetCount " + std::to_string(n));
  }
  void SetSpeed(float s) { Log::Info("SetSpeed " + std::to_string(s)); }
  void SetArmed(bool b) { Log::Info(std::string("SetArmed ") + (b ? "true" : "false")); }
  void SetLabel(const std::string& s) { Log::Info("SetLabel " + s); }
  void Go(const std::string& scene) { Engine::Current().scenes().LoadScene(scene); }
};
// Scripts and button bindings reach the handlers by these names, and the registered field is what
// makes dump print count=4 after SetCount 4.
SB_REGISTER(CallProbe) {
  t.Field("count", &CallProbe::count)
      .Handler("Ping", &CallProbe::Ping)
      .Handler("SetCount", &CallProbe::SetCount)
      .Handler("SetSpeed", &CallProbe::SetSpeed)
      .Handler("SetArmed", &CallProbe::SetArmed)
      .Handler("SetLabel", &CallProbe::SetLabel)
      .Handler("Go", &CallProbe::Go);
}

// Logs what game code sees of the input, in the frame it sees it.
class InputEcho final : public ComponentOf<InputEcho> {
 public:
  // Axis and pointer are logged only when they differ from the last frame, so idle frames print
  // nothing and the expected output stays short. Both start from zero, so an untouched axis or
  // pointer is silent from the first frame on.
  void Update() override {
    if (Input::GetKeyDown(Key::Space)) Log::Info("Space down");
    if (Input::GetKeyUp(Key::Space)) Log::Info("Space up");
    if (Input::GetButtonDown("Fire1")) Log::Info("Fire1 down");
    if (Input::GetButtonUp("Fire1")) Log::Info("Fire1 up");
    const float h = Input::GetAxis("Horizontal");
    if (h != lastAxis) Log::Info("Horizontal " + std::to_string(h));
    lastAxis = h;
    const Vec2 p = Input::mousePosition();
    if (p != lastPointer)
      Log::Info("pointer " + std::to_string(int(p.x)) + "," + std::to_string(int(p.y)));
    lastPointer = p;
  }
  float lastAxis = 0.0f;
  Vec2 lastPointer{0.0f};
};
// Registered without fields, so that a dump shows just its type name.
SB_REGISTER(InputEcho) {}

namespace {

class AppTest : public ::testing::Test {
 protected:
  AppTest() {
    options.headless = true;
    options.dataDir = dataDir;
    options.seed = 7;
    options.scene = "Menu";
    std::string error;
    options.now = ParseIsoDateTime("2026-12-22T09:30:00+01:00", error);
    scenes.Add("Menu", [](Scene& s) {
      GameObject& menu = s.CreateObject("Menu");
      menu.AddComponent<CallProbe>();
      menu.AddComponent<InputEcho>();
      GameObject& hidden = s.CreateObject("Hidden Panel", &menu);
      hidden.SetActive(false);
    });
    // Each button calls Ping and then SetCount 5, both on /Menu, so a click that gets through
    // leaves two log lines in that order. Play can be clicked. The others each have one obstacle:
    // Locked is not interactable, Off is a disabled component, Inner has an inactive parent and
    // Grouped sits in a non-interactable group.
    scenes.Add("Buttons", [](Scene& s) {
      GameObject& menu = s.CreateObject("Menu");
      menu.AddComponent<CallProbe>();
      auto button = [&](const char* name, GameObject* parent) -> Button& {
        Button& b = s.CreateObject(name, parent).AddComponent<Button>();
        b.onClick.push_back({Ref<GameObject>(menu), "CallProbe", "Ping", {}});
        b.onClick.push_back({Ref<GameObject>(menu), "CallProbe", "SetCount", 5});
        return b;
      };
      button("Play", nullptr);
      button("Locked", nullptr).interactable = false;
      button("Off", nullptr).SetEnabled(false);
      GameObject& hidden = s.CreateObject("Hidden");
      hidden.SetActive(false);
      button("Inner", &hidden);
      GameObject& group = s.CreateObject("Group");
      group.AddComponent<CanvasGroup>().interactable = false;
      button("Grouped", &group);
    });
    scenes.Add("Level", [](Scene& s) {
      s.CreateObject("Player").transform().SetPosition({1, 2, 3});
    });
  }

  // Starts a run, feeds it the script and returns every line without its time.
  int Run(const std::string& script) {
    std::ostringstream out;
    int status;
    {
      App app(options, out);
      // The list gives the scenes their indices: Menu is 0 and Level is 1. Buttons is in the
      // source but not in the list, so it loads by name and reports -1.
      app.UseSceneSource(&scenes, {"Menu", "Level"});
      status = app.Start();
      if (status == 0) {
        std::istringstream in(script);
        status = app.RunScript(in);
      }
    }
    raw = out.str();
    lines.clear();
    std::istringstream read(raw);
    for (std::string line; std::getline(read, line);) {
      const auto space = line.find(' ');
      lines.push_back(space == std::string::npos ? line : line.substr(space + 1));
    }
    return status;
  }

  // Must be declared before dataDir, which is initialised from its path.
  testing::TempDir temp{"sb-app"};
  std::filesystem::path dataDir = temp.path();
  AppOptions options;
  CodeSceneSource scenes;
  std::string raw;
  std::vector<std::string> lines;
};

using Lines = std::vector<std::string>;

TEST_F(AppTest, StartsInTheStartSceneAtTimeZero) {
  EXPECT_EQ(Run(""), 0);
  EXPECT_EQ(raw, "0.000 scene Menu 0\n");
}

// The script holds a valid command, and the lack of any output from it shows that it was never
// started.
TEST_F(AppTest, AStartSceneThatDoesNotLoadEndsTheRunWithStatusOne) {
  options.scene = "Nowhere";
  EXPECT_EQ(Run("dump time\n"), 1);
  EXPECT_EQ(lines, Lines{"error Scene 'Nowhere' couldn't be loaded: no scene named 'Nowhere'"});
}

TEST_F(AppTest, FramesAndWaitAdvanceTheVirtualClockByOneFrameRateStep) {
  // One frame is now 0.02 s: five frames make 0.1 s, and wait 1 adds 50 more, giving frame 55 at
  // 1.1 s. A wait or a frame count of zero is allowed and changes nothing.
  options.fps = 50;
  EXPECT_EQ(Run("frames 5\ndump time\nwait 1\ndump time\nwait 0\nframes 0\ndump time\n"), 0);
  EXPECT_EQ(raw,
            "0.000 scene Menu 0\n"
            "0.100 time timeScale=1 fixedDeltaTime=0.02 time=0.1 unscaledTime=0.1 frameCount=5\n"
            "1.100 time timeScale=1 fixedDeltaTime=0.02 time=1.1 unscaledTime=1.1 frameCount=55\n"
            "1.100 time timeScale=1 fixedDeltaTime=0.02 time=1.1 unscaledTime=1.1 frameCount=55\n");
}

TEST_F(AppTest, KeysButtonsAxesAndThePointerReachGameCodeInTheNextFrame) {
  EXPECT_EQ(Run("key Space tap\nframes 2\n"
                "button Fire1 down\nframes 1\nbutton Fire1 up\nframes 1\n"
                "axis Horizontal 0.5\npointer 10 20\nframes 1\n"),
            0);
  EXPECT_EQ(lines, (Lines{"scene Menu 0", "log Space down", "log Space up", "log Fire1 down",
                          "log Fire1 up", "log Horizontal 0.500000", "log pointer 10,20"}));
}

// A whole number is accepted where a float is wanted, and an unquoted 12 becomes text for a text
// handler. Quotes keep two words together as one argument.
TEST_F(AppTest, CallInvokesRegisteredHandlersWithEachArgumentKind) {
  EXPECT_EQ(Run("call /Menu CallProbe Ping\n"
                "call /Menu CallProbe SetCount 4\n"
                "call /Menu CallProbe SetSpeed 2\n"
                "call /Menu CallProbe SetSpeed 0.25\n"
                "call /Menu CallProbe SetArmed true\n"
                "call /Menu CallProbe SetLabel \"two words\"\n"
                "call /Menu CallProbe SetLabel 12\n"
                "dump /Menu\n"),
            0);
  EXPECT_EQ(lines, (Lines{"scene Menu 0", "log Ping", "log SetCount 4", "log SetSpeed 2.000000",
                          "log SetSpeed 0.250000", "log SetArmed true", "log SetLabel two words",
                          "log SetLabel 12",
                          "object /Menu active=1 activeInHierarchy=1 "
                          "tag=Untagged layer=0",
                          "component /Menu Transform position=0,0,0 euler=0,0,0",
                          "component /Menu CallProbe count=4", "component /Menu InputEcho"}));
}

TEST_F(AppTest, AByteOrderMarkBeforeTheFirstLineIsSkipped) {
  // The literal is split after the mark because a hex escape takes in all the hex digits that
  // follow: joined up, the c and a of "call" would become part of \xBF.
  EXPECT_EQ(Run("\xEF\xBB\xBF"
                "call /Menu CallProbe Ping\n"),
            0);
  EXPECT_EQ(std::count(lines.begin(), lines.end(), "log Ping"), 1);
  // Anywhere else it is a stray character, shown in the error.
  EXPECT_EQ(Run("frames 1\n\xEF\xBB\xBF"
                "frames 1\n"),
            2);
  EXPECT_EQ(lines.back(), "script-error 2: unknown command '\\xEF\\xBB\\xBFframes'");
}

TEST_F(AppTest, CommandsThatCannotRunAreScriptErrorsThatEndTheScript) {
  struct Case {
    const char* line;
    const char* error;
  };
  const Case cases[] = {
      {"call /Nobody CallProbe Ping", "call: no object at /Nobody"},
      {"call /Menu Missing Ping", "call: no component type named 'Missing'"},
      {"call /Menu/Hidden\\ Panel CallProbe Ping", "call: no object at /Menu/Hidden\\"},
      {"call \"/Menu/Hidden Panel\" CallProbe Ping", "call: /Menu/Hidden Panel has no CallProbe"},
      {"call /Menu CallProbe Fly", "call: CallProbe has no handler 'Fly'"},
      {"call /Menu CallProbe SetCount", "call: CallProbe.SetCount takes an int, not no argument"},
      {"call /Menu CallProbe SetCount 1.5", "call: CallProbe.SetCount takes an int, not a float"},
      {"call /Menu CallProbe Ping 3", "call: CallProbe.Ping takes no argument, not an int"},
      {"call /Menu CallProbe SetArmed \"true\"",
       "call: CallProbe.SetArmed takes true or false, not text"},
      {"dump /Menu/Nothing", "dump: no object at /Menu/Nothing"},
      {"load Nowhere", "load: scene 'Nowhere' couldn't be loaded"},
      {"screenshot shot.png", "screenshot: there is no window in a headless run"},
      {"frames x", "frames: 'x' is not a whole number of frames"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(std::string("# a comment\n\n") + c.line + "\ncall /Menu CallProbe Ping\n"), 2)
        << c.line;
    ASSERT_FALSE(lines.empty());
    // Compares the last line alone, because a command such as load prints an error of its own
    // before the script error.
    EXPECT_EQ(lines.back(), std::string("script-error 3: ") + c.error) << c.line;
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "log Ping"), 0) << c.line;
  }
}

TEST_F(AppTest, ClickRunsTheBindingsOfAButtonThatCanTakeIt) {
  options.scene = "Buttons";
  EXPECT_EQ(Run("click /Play\nclick /Play\n"), 0);
  EXPECT_EQ(lines, (Lines{"scene Buttons -1", "log Ping", "log SetCount 5", "log Ping",
                          "log SetCount 5"}));
}

// The whole output is compared, so a refused click is also seen not to have run the button's
// bindings.
TEST_F(AppTest, ClickRefusesWhatAPlayerCouldNotClick) {
  options.scene = "Buttons";
  struct Case {
    const char* path;
    const char* error;
  };
  const Case cases[] = {
      {"/Locked", "click: /Locked is not interactable"},
      {"/Off", "click: /Off is disabled"},
      {"/Hidden/Inner", "click: /Hidden/Inner is inactive"},
      {"/Group/Grouped", "click: /Group/Grouped is in a non-interactable canvas group"},
      {"/Menu", "click: /Menu has no Button"},
      {"/Nowhere", "click: no object at /Nowhere"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Run(std::string("click ") + c.path + "\n"), 2) << c.path;
    EXPECT_EQ(lines, (Lines{"scene Buttons -1", std::string("script-error 1: ") + c.error}));
  }
}

// The load uses up one frame, here 0.0167 s, and the commands after it already see the new scene.
// The last command fails on purpose: its line number, 4, shows that the load did not upset the
// counting.
TEST_F(AppTest, LoadSwitchesScenesWithinOneFrame) {
  EXPECT_EQ(Run("load Level\ndump /Player\ndump time\ncall /Nobody X Y\n"), 2);
  EXPECT_EQ(lines, (Lines{"scene Menu 0", "scene Level 1",
                          "object /Player active=1 "
                          "activeInHierarchy=1 tag=Untagged layer=0",
                          "component /Player Transform position=1,2,3 euler=0,0,0",
                          "time timeScale=1 fixedDeltaTime=0.02 time=0.0167 "
                          "unscaledTime=0.0167 frameCount=1",
                          "script-error 4: call: no object at /Nobody"}));
}

TEST_F(AppTest, AFailedLoadKeepsTheSceneAndLogsWhy) {
  EXPECT_EQ(Run("load Nowhere\n"), 2);
  EXPECT_EQ(lines, (Lines{"scene Menu 0",
                          "error Scene 'Nowhere' couldn't be loaded: no scene named 'Nowhere'",
                          "script-error 1: load: scene 'Nowhere' couldn't be loaded"}));
}

// The handler asks for the scene in the middle of a call on an object of the old one; the change
// is seen once a frame has run.
TEST_F(AppTest, AHandlerMayLoadAScene) {
  EXPECT_EQ(Run("call /Menu CallProbe Go Level\nframes 1\n"), 0);
  EXPECT_EQ(lines, (Lines{"scene Menu 0", "scene Level 1"}));
}

// Deleting a preference that was never set is no error. Names and texts with spaces are quoted on
// output as they are in the script. The second run makes a new App on the same directory, so the
// values must come from the file.
TEST_F(AppTest, PrefsAreSavedInTheDataDirectory) {
  EXPECT_EQ(Run("set-pref int COINS 100\nset-pref float Music 0.5\n"
                "set-pref string \"Selected Level\" \"x y\"\nset-pref int Gone 1\n"
                "delete-pref Gone\ndelete-pref NeverThere\ndump prefs\n"),
            0);
  const Lines prefs = {"pref COINS int 100", "pref Music float 0.5",
                       "pref \"Selected Level\" string \"x y\""};
  EXPECT_EQ(lines, (Lines{"scene Menu 0", prefs[0], prefs[1], prefs[2]}));
  EXPECT_TRUE(std::filesystem::exists(dataDir / "prefs.db"));
  // A second run reads them back.
  EXPECT_EQ(Run("dump prefs\n"), 0);
  EXPECT_EQ(lines, (Lines{"scene Menu 0", prefs[0], prefs[1], prefs[2]}));
}

// The line after quit would be a script error and give status 2 if it were read.
TEST_F(AppTest, QuitEndsTheScriptWithStatusZero) {
  EXPECT_EQ(Run("quit\nbogus line\n"), 0);
  EXPECT_EQ(lines, Lines{"scene Menu 0"});
}

TEST_F(AppTest, TheLogAndServicesGoBackToHowTheyWereAfterARun) {
  // Uninstall hands back the store that was installed, and putting it back at once leaves things
  // unchanged; this is just a way to read the pointer. Install returns the store it replaces, so
  // the later check shows that the run restored the same one.
  PreferenceStore* before = Services::Uninstall<PreferenceStore>();
  Services::Install(before);
  EXPECT_EQ(Run("frames 1\n"), 0);
  EXPECT_EQ(Services::Install(before), before);
  EXPECT_EQ(Engine::CurrentOrNull(), nullptr);
}

// The service's clock stands at the epoch, so a 60 s delay falls at 00:01 UTC, printed as 01:01 at
// +01:00, and is long due by the time set in options.now. The inner block ends the service before
// the list is read from the same directory.
TEST_F(AppTest, TheNotificationListShowsControlCharactersAsEscapes) {
  {
    LocalNotifications service(
        {dataDir, [] { return std::chrono::sys_time<std::chrono::milliseconds>{}; }});
    NotificationRecord r;
    r.id = 1234;
    r.delaySeconds = 60;
    r.title = "Shift\x1b[2Jbot\n";
    r.message = "a \x7f and a \xc2\x9b and \"\xc3\xa9\"";
    std::string error;
    ASSERT_TRUE(service.Schedule(r, error)) << error;
  }
  std::ostringstream out;
  EXPECT_EQ(RunListNotifications(options, out), 0);
  EXPECT_EQ(out.str(),
            "1234 1970-01-01T01:01:00.000+01:00 \"Shift\\u001B[2Jbot\\u000A\" "
            "\"a \\u007F and a \\u009B and \\\"\xc3\xa9\\\"\" (due)\n");
}

// These are the two ends of the four-digit years. The second goes beyond them in UTC: 23:00 at
// -05:00 on the last day of 9999 is 04:00 on the first day of the year 10000.
TEST_F(AppTest, RunsWithTheClockSetToYearOneOr9999) {
  for (const char* now : {"0001-01-01T00:00:00Z", "9999-12-31T23:00:00-05:00"}) {
    std::string error;
    options.now = ParseIsoDateTime(now, error);
    ASSERT_TRUE(options.now) << error;
    EXPECT_EQ(Run("frames 5\n"), 0) << now;
  }
}

}  // namespace
}  // namespace sb
