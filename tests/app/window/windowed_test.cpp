// The game in a window, driven as a player would through SDL's event queue, and by scripts on
// the real clock.

#include "app/windowed.h"

#include <gtest/gtest.h>
#include <stb_image.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <sstream>
#include <tuple>

#include "app/app.h"
#include "menus/frame_rate_counter.h"
#include "menus/menu_links.h"
#include "platform/audio/audio_system.h"
#include "platform/data/registry.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"
#include "platform/input/player_settings.h"
#include "platform/input/touch_controls.h"
#include "platform/render/camera.h"
#include "platform/services/services.h"
#include "platform/store/preference_store.h"
#include "platform/ui/button.h"
#include "platform/ui/canvas.h"
#include "platform/ui/canvas_group.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "services/ads_utility.h"
#include "testing/temp_dir.h"

namespace sb {

// Logs its handlers and the keys game code sees.
class WindowProbe final : public ComponentOf<WindowProbe> {
 public:
  // This and the next three leave one log line apiece, which the tests count as "log Ping" and so
  // on. Different texts tell which button took a click.
  void Ping() { Log::Info("Ping"); }
  void Locked() { Log::Info("Locked"); }
  void Behind() { Log::Info("Behind"); }
  void Grouped() { Log::Info("Grouped"); }
  void AskResolution() { Input::SetResolution(800, 600, false); }
  void ShowCursor() { Cursor::SetVisible(true); }
  void Capture() { Cursor::SetLockState(CursorLockMode::Locked); }
  // Reports the keys that get as far as game code. Shortcuts the window keeps for itself must
  // leave no line here.
  void Update() override {
    if (Input::GetKeyDown(Key::Escape)) Log::Info("Escape down");
    if (Input::GetKeyDown(Key::Return)) Log::Info("Return down");
  }
};
// Buttons and the script command "call" reach the methods by these strings, so a handler used by a
// test needs an entry here with the same spelling.
SB_REGISTER(WindowProbe) {
  t.Handler("Ping", &WindowProbe::Ping)
      .Handler("Locked", &WindowProbe::Locked)
      .Handler("Behind", &WindowProbe::Behind)
      .Handler("Grouped", &WindowProbe::Grouped)
      .Handler("AskResolution", &WindowProbe::AskResolution)
      .Handler("ShowCursor", &WindowProbe::ShowCursor)
      .Handler("Capture", &WindowProbe::Capture);
}

namespace {

namespace fs = std::filesystem;

// Sets or removes one environment variable for a scope and restores it at the end, so that a test
// run without a display doesn't take the display away from later tests.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    // Copied at once, because changing the environment may invalidate the pointer getenv returned.
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // An empty old_ means the variable was absent, so it is removed instead of being set to an empty
  // text.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A screen object placed by its lower-left corner, in pixels of the 1280 x 720 window.
GameObject& Place(Scene& s, const char* name, GameObject* parent, Vec2 min, Vec2 size) {
  GameObject& o = s.CreateObject(name, parent);
  auto& rt = o.AddComponent<RectTransform>();
  // With anchors and pivot at zero, the position runs from the parent's lower-left corner to the
  // object's own. Positions add up through parents: (100, 100) inside a group at (0, 300) lands at
  // (100, 400) on screen.
  rt.anchorMin = rt.anchorMax = rt.pivot = Vec2(0.0f);
  rt.anchoredPosition = min;
  rt.sizeDelta = size;
  return o;
}

// Buttons are 200 x 100, so one at (100, 100) spans x 100 to 300 and y 100 to 200, and a click at
// (200, 150) hits its middle.
Button& AddButton(Scene& s, const char* name, GameObject* parent, Vec2 min, const char* handler,
                  GameObject& probe) {
  GameObject& o = Place(s, name, parent, min, {200, 100});
  o.AddComponent<Image>().color = {0.9f, 0.1f, 0.1f, 1.0f};
  Button& b = o.AddComponent<Button>();
  // The click is bound by component and handler name on the probe's object, with an empty
  // argument, and so depends on the registration above.
  b.onClick.push_back({Ref<GameObject>(probe), "WindowProbe", handler, {}});
  return b;
}

// Menu: a camera clearing to black, and on the canvas a red Play button at (100, 100), a locked
// one at (400, 100), one at (700, 100) under a dialog that blocks the pointer, and one at
// (100, 400) in a non-interactable group.
void BuildMenu(Scene& s) {
  GameObject& menu = s.CreateObject("Menu");
  menu.AddComponent<WindowProbe>();
  Camera& camera = s.CreateObject("Camera").AddComponent<Camera>();
  camera.clearFlags = CameraClearFlags::SolidColor;
  camera.backgroundColor = {0, 0, 0, 1};
  GameObject& canvas = s.CreateObject("Canvas");
  canvas.AddComponent<RectTransform>();
  canvas.AddComponent<Canvas>();
  AddButton(s, "Play", &canvas, {100, 100}, "Ping", menu);
  AddButton(s, "Locked", &canvas, {400, 100}, "Locked", menu).interactable = false;
  AddButton(s, "Behind", &canvas, {700, 100}, "Behind", menu);
  // Comes after the buttons on the canvas and so lies over them. It spans x 650 to 1050 and y 50
  // to 350, which covers the whole Behind button.
  GameObject& dialog = Place(s, "Dialog", &canvas, {650, 50}, {400, 300});
  dialog.AddComponent<Image>().color = {0.1f, 0.1f, 0.9f, 1.0f};
  dialog.AddComponent<CanvasGroup>();
  GameObject& group = Place(s, "Group", &canvas, {0, 300}, {1280, 420});
  // The button inside keeps its own interactable setting, so a refused click there is the group's
  // doing.
  group.AddComponent<CanvasGroup>().interactable = false;
  AddButton(s, "Grouped", &group, {100, 100}, "Grouped", menu);
}

// Runs a real App with a window. A test calls Start, puts SDL events into the queue, and then runs
// frames with Script or Frame, which is when the events take effect. What happened is read from
// the text in out or from the app's systems.
class WindowedTest : public ::testing::Test {
 protected:
  WindowedTest() {
    options.headless = false;
    options.dataDir = dataDir;
    options.assetsDir = "assets";
    options.seed = 3;
    std::string error;
    // A fixed start time makes the names of timestamped screenshots predictable.
    options.now = ParseIsoDateTime("2026-12-22T09:30:00+01:00", error);
    options.scene = "Menu";
    scenes.Add("Menu", BuildMenu);
    // The object is called Menu here too, so "call /Menu WindowProbe ..." works in both scenes.
    scenes.Add("GamePlay", [](Scene& s) { s.CreateObject("Menu").AddComponent<WindowProbe>(); });
  }
  // The app was handed the address of scenes and a reference to out, so it is destroyed while both
  // still exist.
  ~WindowedTest() override { app.reset(); }

  // A failed ASSERT leaves just this function, not the test that called it. Callers therefore wrap
  // it in ASSERT_NO_FATAL_FAILURE, or they would go on with no usable window.
  void Start() {
    app = std::make_unique<App>(options, out);
    // Has to come before Start, which opens options.scene from this source in place of the shipped
    // scenes.
    app->UseSceneSource(&scenes, {"Menu", "GamePlay"});
    ASSERT_EQ(app->Start(), 0);
    ASSERT_NE(app->window(), nullptr);
  }
  // Can be called several times on one app: scene, clock and settings carry on from the call
  // before. The result is 0 when the script finishes or the window closes, and 2 after a script
  // error.
  int Script(const std::string& text) {
    std::istringstream in(text);
    return app->RunScript(in);
  }
  // Output lines without their times.
  std::vector<std::string> Lines() const {
    std::vector<std::string> lines;
    std::istringstream read(out.str());
    // Cuts through the first space, so "0.02 log Ping" becomes "log Ping". In a line without a
    // space, find gives npos, adding 1 wraps to 0, and the line stays whole.
    for (std::string line; std::getline(read, line);)
      lines.push_back(line.substr(line.find(' ') + 1));
    return lines;
  }
  // Counts whole lines that are equal to the text, not lines that merely contain it.
  int Count(const std::string& line) const {
    const auto lines = Lines();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }

  Uint32 WindowId() { return SDL_GetWindowID(app->window()->window().handle()); }
  // A press and release of the left button at a screen point (y up), as SDL delivers them.
  void PushClick(Vec2 point) {
    // Both halves are queued before a frame runs, so press and release may reach the game in the
    // same frame and must still count as a click.
    for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
      SDL_Event e{};
      e.type = type;
      e.button.windowID = WindowId();
      e.button.button = SDL_BUTTON_LEFT;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.clicks = 1;
      e.button.x = static_cast<int>(point.x);
      // SDL counts rows from the top. A y of 150 becomes 720 - 1 - 150 = 569. The height is fixed,
      // so this fits the window's starting size and not a resized one.
      e.button.y = 720 - 1 - static_cast<int>(point.y);
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
  }
  // The modifier travels inside the event itself, so Alt+Enter needs no separate press of Alt.
  void PushKey(SDL_Keycode key, Uint16 mod = KMOD_NONE) {
    for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
      SDL_Event e{};
      e.type = type;
      e.key.windowID = WindowId();
      e.key.keysym.sym = key;
      e.key.keysym.mod = mod;
      ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
  }
  // Simulates focus changes through the queue, without depending on a window manager to deliver
  // them.
  void PushWindowEvent(Uint8 event) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = WindowId();
    e.window.event = event;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  }

  testing::TempDir temp{"sb-window"};
  fs::path dataDir = temp.path();
  AppOptions options;
  CodeSceneSource scenes;
  std::ostringstream out;
  // Declared last, and so destroyed before the members it was given, even without the explicit
  // reset.
  std::unique_ptr<App> app;
};

TEST_F(WindowedTest, AClickAtAButtonsScreenPositionRunsItsHandler) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The middle of the Play button.
  PushClick({200, 150});
  EXPECT_EQ(Script("frames 2\n"), 0);
  EXPECT_EQ(Count("log Ping"), 1);
  EXPECT_EQ(Lines().front(), "scene Menu 0");
}

TEST_F(WindowedTest, AClickOnALockedButtonOrOneUnderABlockingGroupDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(Start());
  PushClick({500, 150});   // not interactable
  PushClick({800, 150});   // under the dialog
  PushClick({200, 450});   // in a non-interactable group
  PushClick({1200, 650});  // nothing there
  EXPECT_EQ(Script("frames 2\n"), 0);
  for (const char* line : {"log Locked", "log Behind", "log Grouped", "log Ping"})
    EXPECT_EQ(Count(line), 0) << line;
  // The dialog gone, the button behind it takes the click.
  scenes.Add("unused", [](Scene&) {});
  // Proves that the dialog was what blocked the point: the same click now arrives. The count of 1
  // also shows that the earlier click was dropped, not kept for later.
  app->engine().scenes().FindByPath("/Canvas/Dialog")->SetActive(false);
  PushClick({800, 150});
  EXPECT_EQ(Script("frames 2\n"), 0);
  EXPECT_EQ(Count("log Behind"), 1);
}

TEST_F(WindowedTest, ScreenshotWritesAPngOfTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  const std::string file = (dataDir / "shot.png").string();
  EXPECT_EQ(Script("frames 1\nscreenshot " + file + "\n"), 0);
  int w = 0, h = 0, n = 0;
  // The last argument asks for three channels whatever the file holds, which the pixel arithmetic
  // below relies on.
  unsigned char* pixels = stbi_load(file.c_str(), &w, &h, &n, 3);
  ASSERT_NE(pixels, nullptr) << stbi_failure_reason();
  EXPECT_EQ(w, 1280);
  EXPECT_EQ(h, 720);
  // Takes y from the bottom, though the image is stored from the top. For (200, 150) the row is
  // 569, so the offset is (569 * 1280 + 200) * 3.
  auto at = [&](int x, int yUp) { return pixels + ((h - 1 - yUp) * w + x) * 3; };
  // Red was set to 0.9, about 230 of 255, and blue to 0.1, about 26. The limits leave room for
  // small differences in rendering.
  EXPECT_GT(at(200, 150)[0], 180);  // the red Play button
  EXPECT_LT(at(200, 150)[2], 80);
  EXPECT_LT(at(600, 650)[0] + at(600, 650)[1] + at(600, 650)[2], 30);  // the camera's black
  stbi_image_free(pixels);

  // The parent folder doesn't exist, so the file can't be written and the script stops with 2.
  // Line numbers start again with each script, hence "script-error 1" below.
  EXPECT_EQ(Script("screenshot " + (dataDir / "no/such/dir/x.png").string() + "\n"), 2);
  EXPECT_NE(out.str().find("script-error 1: screenshot: "), std::string::npos);
}

TEST_F(WindowedTest, F12SavesTimestampedScreenshotsInTheDataDirectory) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // Two presses wait in the queue together, so both shots usually fall in the same second and
  // compete for one name.
  PushKey(SDLK_F12);
  PushKey(SDLK_F12);
  EXPECT_EQ(Script("frames 2\n"), 0);
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dataDir / "screenshots"))
    names.push_back(e.path().filename().string());
  ASSERT_EQ(names.size(), 2u);
  // The game clock starts at 09:30:00 local time and then runs with real time, so a slow start
  // on a busy machine may move both shots a few seconds on.
  const std::regex stamp("shiftbot-20261222-0930(0[0-9])(-2)?\\.png");
  // A file name taken apart: "shiftbot-20261222-093004-2.png" gives second 4 and suffixed true.
  struct Shot {
    std::string name;
    int second = 0;
    bool suffixed = false;
  };
  std::vector<Shot> shots;
  for (const auto& name : names) {
    std::smatch m;
    ASSERT_TRUE(std::regex_match(name, m, stamp)) << name;
    shots.push_back({name, std::stoi(m[1].str()), m[2].matched});
  }
  // A directory is listed in no fixed order, and sorting by name would be wrong: "-" comes before
  // "." in ASCII, so "04-2.png" would land ahead of "04.png". Sorting on second and suffix puts
  // the earlier shot first.
  std::sort(shots.begin(), shots.end(), [](const Shot& a, const Shot& b) {
    return std::tie(a.second, a.suffixed) < std::tie(b.second, b.suffixed);
  });
  const std::string first = shots[0].name;
  EXPECT_FALSE(shots[0].suffixed) << first;
  // A second shot within the same second gets a suffix instead of replacing the first.
  if (shots[1].suffixed)
    EXPECT_EQ(shots[1].second, shots[0].second) << shots[1].name;
  else
    EXPECT_GT(shots[1].second, shots[0].second) << shots[1].name;
  EXPECT_EQ(Count("log Screenshot saved to " + (dataDir / "screenshots" / first).string()), 1);
}

TEST_F(WindowedTest, EscapeGoesToTheGameAndClosingTheWindowQuits) {
  ASSERT_NO_FATAL_FAILURE(Start());
  PushKey(SDLK_ESCAPE);
  // The call after the frames shows that the script goes on, which it wouldn't if Escape closed
  // the window.
  EXPECT_EQ(Script("frames 3\ncall /Menu WindowProbe Ping\n"), 0);
  EXPECT_EQ(Count("log Escape down"), 1);
  EXPECT_EQ(Count("log Ping"), 1);  // still running
  EXPECT_FALSE(app->window()->quitRequested());

  SDL_Event quit{};
  quit.type = SDL_QUIT;
  SDL_PushEvent(&quit);
  // The quit event is taken up during the first frame, so neither the call nor the 30-second wait
  // runs. Ending this way is no error, and the result stays 0.
  EXPECT_EQ(Script("frames 1\ncall /Menu WindowProbe Ping\nwait 30\n"), 0);
  EXPECT_TRUE(app->window()->quitRequested());
  EXPECT_EQ(Count("log Ping"), 1);  // the script ended with the window
}

TEST_F(WindowedTest, FullscreenTogglesOnF11AndAltEnterAndTheGameNeverSeesThem) {
  ASSERT_NO_FATAL_FAILURE(Start());
  Window& window = app->window()->window();
  ASSERT_FALSE(window.fullscreen());
  PushKey(SDLK_F11);
  EXPECT_EQ(Script("frames 2\n"), 0);
  EXPECT_TRUE(window.fullscreen());
  // Return held with Alt is the window's shortcut. The probe logs a Return that reaches the game,
  // so the zero count at the end shows that it was kept back.
  PushKey(SDLK_RETURN, KMOD_LALT);
  EXPECT_EQ(Script("frames 2\n"), 0);
  EXPECT_FALSE(window.fullscreen());
  EXPECT_EQ(Count("log Return down"), 0);
}

TEST_F(WindowedTest, ThePlayersSettingsOutlastARestart) {
  ASSERT_NO_FATAL_FAILURE(Start());
  // The data folder is fresh, so nothing can have been saved yet.
  EXPECT_FALSE(PlayerSettings::Saved(Services::prefs()));
  // Changed as the Settings page changes them, then the game closes.
  PlayerSettings::Change([](PlayerSettings& s) {
    s.musicVolume = 0.5f;
    s.effectsVolume = 0.25f;
    s.mouseSensitivity = 2.0f;
    s.invertY = true;
    s.windowSize = {1600, 900};
  });
  // The new size is applied while frames run, not inside Change, so it is checked after them.
  EXPECT_EQ(Script("frames 2\n"), 0);
  EXPECT_EQ(app->window()->window().drawableSize(), glm::ivec2(1600, 900));
  PushKey(SDLK_F11);  // fullscreen by the key is saved too
  EXPECT_EQ(Script("frames 2\n"), 0);
  ASSERT_TRUE(app->window()->window().fullscreen());
  // Closes the first run completely. The next two lines clear static state that would survive it
  // in this process, so what the second run shows has to come from the data folder.
  app.reset();
  TouchControls::Reset();
  FrameRateCounter::SetShown(false);

  // Drops the first run's output, so the count of the settings line below covers the restart
  // alone.
  out.str("");
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Script("frames 2\n"), 0);
  EXPECT_TRUE(app->window()->window().fullscreen());
  const AudioSystem& audio = *app->engine().GetSystem<AudioSystem>();
  // true asks for the music volume and false for the effects volume, as the two different values
  // confirm.
  EXPECT_FLOAT_EQ(audio.kindVolume(true), 0.5f);
  EXPECT_FLOAT_EQ(audio.kindVolume(false), 0.25f);
  const InputState& input = app->engine().GetSystem<InputSystem>()->state();
  EXPECT_FLOAT_EQ(input.lookSensitivity(), 2.0f);
  EXPECT_TRUE(input.invertY());
  EXPECT_FALSE(TouchControls::Shown());  // a desktop keeps its touch controls hidden
  EXPECT_EQ(Count("log Settings: music=0.5 effects=0.25 sensitivity=2 invertY=1 "
                  "touchControls=0 fullscreen=1 window=1600x900 showFps=0"),
            1);
  // Out of fullscreen the window takes the saved size again.
  PushKey(SDLK_F11);
  EXPECT_EQ(Script("frames 3\n"), 0);
  EXPECT_FALSE(app->window()->window().fullscreen());
  // The size saved before fullscreen comes back, not the 1280 x 720 a first start has.
  EXPECT_EQ(app->window()->window().drawableSize(), glm::ivec2(1600, 900));
}

TEST_F(WindowedTest, ScriptsRunOnTheRealClock) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Script("wait 0.25\ndump time\n"), 0);
  const std::string text = out.str();
  const auto at = text.find(" time timeScale=");
  ASSERT_NE(at, std::string::npos) << text;
  // Goes back from the match to the start of its line, where the time is printed; stod stops at
  // the space after it. If that is the first line, rfind gives npos and adding 1 wraps to 0.
  const double printed = std::stod(text.substr(text.rfind('\n', at) + 1));
  EXPECT_GE(printed, 0.25);
  // The engine's clock is read as each frame starts, so it trails by up to a frame.
  EXPECT_GE(app->engine().time().unscaledTime(), 0.25f - 2.0f / 60.0f);
  // Frames are measured, at most as many as the display refreshes (60 here).
  EXPECT_GE(app->engine().time().frameCount(), 2);
  // The rate gets 10% slack, plus a few frames for start and end. If 0.25 seconds were printed,
  // the limit would be 1 + 16 + 2 = 19 frames, so a loop that ignores the display's rate fails.
  EXPECT_LE(app->engine().time().frameCount(), 1 + static_cast<int>(printed * 60.0 * 1.1) + 2);
}

TEST_F(WindowedTest, LosingTheFocusPausesThePlayersGameAndItsSound) {
  ASSERT_NO_FATAL_FAILURE(Start());
  WindowedPlatform& window = *app->window();
  window.SetPauseOnFocusLoss(true);
  AudioSystem& audio = *app->engine().GetSystem<AudioSystem>();
  // Runs one normal frame first, so the count taken next is a baseline from a game in motion.
  window.Frame();
  const int frames = app->engine().time().frameCount();
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  // Frame can still be called while paused and handles window events, but the engine's frame count
  // has to stand still. Without that handling, the regained focus could not end the pause.
  window.Frame();
  window.Frame();
  EXPECT_TRUE(window.paused());
  EXPECT_EQ(app->engine().time().frameCount(), frames);
  EXPECT_TRUE(audio.listenerPaused());
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  window.Frame();
  EXPECT_FALSE(window.paused());
  EXPECT_FALSE(audio.listenerPaused());
  EXPECT_EQ(app->engine().time().frameCount(), frames + 1);
  // The pause isn't one long frame.
  EXPECT_LT(app->engine().time().unscaledDeltaTime(), 0.1f);
}

TEST_F(WindowedTest, TheCursorHidesInGameplayUntilTheGameAsksForIt) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Script("frames 1\n"), 0);
  // SDL_QUERY reads the cursor's state without changing it.
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(Script("load GamePlay\nframes 1\n"), 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_DISABLE);
  // The game's own request overrides the hiding that came with the GamePlay scene.
  EXPECT_EQ(Script("call /Menu WindowProbe ShowCursor\nframes 1\n"), 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
  EXPECT_EQ(Script("load Menu\nframes 1\n"), 0);
  EXPECT_EQ(SDL_ShowCursor(SDL_QUERY), SDL_ENABLE);
}

TEST_F(WindowedTest, ACapturedMouseTurnsTheLookAndIsReleasedWhileTheWindowHasNoFocus) {
  ASSERT_NO_FATAL_FAILURE(Start());
  WindowedPlatform& window = *app->window();
  InputState& input = app->engine().GetSystem<InputSystem>()->state();
  // The position stays at the middle of the window while xrel and yrel carry the movement, which
  // is what a captured mouse reports.
  const auto pushMotion = [&](int dx, int dy) {
    SDL_Event e{};
    e.type = SDL_MOUSEMOTION;
    e.motion.windowID = WindowId();
    e.motion.x = 640;
    e.motion.y = 360;
    e.motion.xrel = dx;
    e.motion.yrel = dy;
    ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
  };
  EXPECT_EQ(Script("load GamePlay\nframes 1\n"), 0);
  // Entering gameplay is not enough to capture the mouse; the game has to ask for the lock, as the
  // probe does next.
  EXPECT_FALSE(window.pointerCaptured());
  EXPECT_EQ(Script("call /Menu WindowProbe Capture\nframes 1\n"), 0);
  ASSERT_TRUE(window.pointerCaptured());
  EXPECT_TRUE(SDL_GetRelativeMouseMode());
  pushMotion(30, -10);
  window.Frame();
  // A motion of 30 gives 3.0, a tenth per unit. SDL's y grows downwards, so -10 is a movement up
  // and comes out as +1.0.
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse X"), 3.0f);
  EXPECT_FLOAT_EQ(input.GetAxis("Mouse Y"), 1.0f);  // up the screen is up
  window.Frame();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);  // one frame's motion only

  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_LOST);
  window.Frame();
  EXPECT_FALSE(window.pointerCaptured());
  EXPECT_FALSE(SDL_GetRelativeMouseMode());
  // With the mouse released, the same motion must not turn the look.
  pushMotion(30, 0);
  window.Frame();
  EXPECT_EQ(input.GetAxis("Mouse X"), 0.0f);
  // The capture returns without another call from the game, so its request has to be remembered
  // while the focus is away.
  PushWindowEvent(SDL_WINDOWEVENT_FOCUS_GAINED);
  window.Frame();
  EXPECT_TRUE(window.pointerCaptured());

  // Back in a menu the pointer is free again.
  EXPECT_EQ(Script("load Menu\nframes 1\n"), 0);
  EXPECT_FALSE(window.pointerCaptured());
  EXPECT_FALSE(SDL_GetRelativeMouseMode());
}

TEST_F(WindowedTest, TheGamesResolutionSizesTheWindow) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_EQ(Input::screenWidth(), 1280);
  // The window is resized while frames run, so the script allows a few before the sizes are
  // compared.
  EXPECT_EQ(Script("call /Menu WindowProbe AskResolution\nframes 3\n"), 0);
  EXPECT_EQ(app->window()->window().windowSize(), glm::ivec2(800, 600));
  // The size that game code and the UI see has to follow the window, or layout and pointer
  // positions would disagree with it.
  EXPECT_EQ(Input::screenWidth(), 800);
  EXPECT_EQ(Input::screenHeight(), 600);
  EXPECT_EQ(ScreenSize(), Vec2(800, 600));
}

TEST_F(WindowedTest, WithoutADisplayItSaysSoAndHowToRunHeadless) {
  // Removes the X11 and Wayland displays and any chosen driver, so SDL has nothing to open a
  // window on. The values come back when the test ends.
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  App noWindow(options, out);
  noWindow.UseSceneSource(&scenes, {"Menu"});
  ::testing::internal::CaptureStderr();
  // A missing display is reported as status 1 with advice on stderr, and the normal output stays
  // empty.
  EXPECT_EQ(noWindow.Start(), 1);
  const std::string error = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(error.find("no display available"), std::string::npos) << error;
  EXPECT_NE(error.find("shiftbot --headless"), std::string::npos) << error;
  EXPECT_EQ(out.str(), "");
}

TEST_F(WindowedTest, SdlsOffscreenDriverServesWhenAskedFor) {
  ScopedEnv display("DISPLAY", nullptr);
  // Naming the driver makes a window possible although DISPLAY is gone, and clicks and handlers
  // work in it as usual.
  ScopedEnv driver("SDL_VIDEODRIVER", "offscreen");
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_TRUE(app->window()->window().offscreen());
  PushClick({200, 150});
  EXPECT_EQ(Script("frames 2\n"), 0);
  EXPECT_EQ(Count("log Ping"), 1);
}

// In the window the shipped menu's links open through the opener (here a recorder in place of
// xdg-open, so no browser starts), one program per address, and each is reported as well.
TEST_F(WindowedTest, TheMenusLinksOpenInTheWindow) {
  const fs::path recorder = dataDir / "open-link";
  const fs::path opened = dataDir / "opened.txt";
  {
    // The inner block closes the file before it is started as a program. The script appends its
    // first argument as a line, so one start doesn't wipe out what another recorded.
    std::ofstream script(recorder);
    script << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << opened.string() << "'\n";
  }
  // Includes the execute permission, which a newly written file lacks.
  fs::permissions(recorder, fs::perms::owner_all);
  options.urlProgram = recorder.string();
  options.scene = "MainMenu";
  // Made without UseSceneSource, so MainMenu comes from the shipped assets and the links tested
  // are the real ones.
  app = std::make_unique<App>(options, out);
  ASSERT_EQ(app->Start(), 0);
  EXPECT_EQ(Script("set-pref int ConsentAccepted 1\n"
                   "set-pref int welcomeBonus 1\n"
                   "frames 2\n"
                   "call /MainMenu MainMenu PrivacyPolicy\n"
                   "call /MainMenu MainMenu RateUsLink\n"
                   "call /MainMenu MainMenu MoreFunBtn\n"
                   "call /StartScreen MainMenuController RateUS\n"
                   "call /Consent ConsentScript openPrivacyPolicy\n"
                   "call /Consent ConsentScript openTermPolicy\n"
                   "call /Canvas/MainPanel/ExitDialog ExitDialog OnAdsButtonClick\n"),
            0);
  // Adds the one mailto address. With the seven calls in the script this makes the eight opened
  // links expected below.
  AdsUtility::sendFeedbackEmail("support@shiftbot.example");
  // The recorder runs in separate processes, so their end has to be awaited before the file is
  // read, or lines could be missing. Each must also have succeeded.
  for (const int status : Services::urls().WaitForChildren()) EXPECT_EQ(status, 0);

  std::vector<std::string> reported;
  for (const std::string& line : Lines())
    if (line.rfind("url ", 0) == 0) reported.push_back(line.substr(4));
  std::vector<std::string> started;
  std::ifstream read(opened);
  for (std::string line; std::getline(read, line);) started.push_back(line);
  // The processes may finish in a different order from the one they were started in, so both lists
  // are sorted before comparing. Repeated addresses still count, since the lists must match entry
  // by entry.
  std::sort(reported.begin(), reported.end());
  std::sort(started.begin(), started.end());
  EXPECT_EQ(started, reported);
  EXPECT_EQ(started.size(), 8u);
  for (const std::string_view address : {menu_links::kPrivacyPolicy, menu_links::kStorePage,
                                         menu_links::kDeveloperPage, menu_links::kRatingPage})
    EXPECT_NE(std::find(started.begin(), started.end(), address), started.end()) << address;
  EXPECT_EQ(std::count_if(started.begin(), started.end(),
                          [](const std::string& a) { return a.rfind("mailto:", 0) == 0; }),
            1);
}

}  // namespace
}  // namespace sb
