#pragma once
// The game in a window: the renderer's window and RenderSystem, the mixer, and SDL's events
// feeding the named input and the UI pointer, around the engine's frame loop on the real clock
// (each frame's measured time; at most the display's refresh rate, 60 if it has none).
//
// What the window does on its own:
//   F11, Alt+Enter    fullscreen on and off (the player's choice then outlasts the game's
//                     resolution requests, and is saved as the "Settings.Fullscreen" setting
//                     for the next start); neither reaches the game
//   F12               a PNG of the frame to the screenshot folder (DATA_DIR/screenshots),
//                     named shiftbot-YYYYMMDD-HHMMSS.png by the game clock's local time
//                     (-2, -3 ... when taken within one second); logged with its path
//   Escape            goes to the game as the key "Escape", like every other key
//   a full-screen ad  (ad_overlay.h) takes the keys and gamepad buttons while it is up;
//                     Escape, Enter, A, B, Start and Back close it
//   closing           quits
//   focus lost        every held key, button and stick lets go; then the game pauses (when
//                     pauseOnFocusLoss): no frames run, so game time, real-time timers and
//                     tweens all wait, and the sound is paused; it goes on where it was when
//                     the window has the focus again. Scripted runs never pause.
//   the cursor        shown as Cursor::shown() says (cursor.h): locked means hidden and held,
//                     confined means kept in the window; out of focus it is always free
//                     (relative mouse mode off), and captured again when the focus returns
//   resolution        the game's Input::SetResolution sizes the window and sets fullscreen;
//                     Input's screen size then reports the drawable size
//
//   WindowedDef                        window, mixer, font, screenshot folder, focus pause
//   WindowedPlatform::Open(def, error) the window; null with the reason, and how to run
//                                      headless, when there is no display (SDL's offscreen
//                                      driver only when SDL_VIDEODRIVER=offscreen asks for it)
//   Attach(engine, input, error)       renderer, sound and input on the engine's systems
//   Frame()                            one frame: events, the engine's step (which renders)
//   RunUntilQuit()                     the player's run
//   Screenshot(file), ScreenshotToFolder()
//   WindowedHost                       a script's frames and waits on the real clock

#include <chrono>
#include <filesystem>
#include <memory>
#include <set>
#include <string>

#include "app/script_runner.h"
#include "platform/audio/mixer_backend.h"
#include "platform/core/engine.h"
#include "platform/input/cursor.h"
#include "platform/input/input.h"
#include "platform/input/sdl_input.h"
#include "platform/render/render_system.h"
#include "platform/render/window.h"

namespace sb {

// The window with the game's title and class.
WindowDef GameWindowDef();

struct WindowedDef {
  WindowDef window = GameWindowDef();
  MixerDef audio = DefaultMixerDef();
  std::filesystem::path fontFile = "assets/fonts/DejaVuSans.ttf";
  std::filesystem::path screenshotDir = "screenshots";
  bool pauseOnFocusLoss = true;
};
WindowedDef DefaultWindowedDef();

class WindowedPlatform {
 public:
  static std::unique_ptr<WindowedPlatform> Open(const WindowedDef& def, std::string& error);
  ~WindowedPlatform();
  WindowedPlatform(const WindowedPlatform&) = delete;
  WindowedPlatform& operator=(const WindowedPlatform&) = delete;

  // The engine must go before this platform does.
  bool Attach(Engine& engine, InputState& input, std::string& error);

  void Frame();
  void RunUntilQuit();
  bool quitRequested() const { return quit_; }
  void RequestQuit() { quit_ = true; }

  // The error, or empty once the PNG is written.
  std::string Screenshot(const std::string& file);
  // F12: the file written, or empty (the failure is logged).
  std::string ScreenshotToFolder();

  void SetPauseOnFocusLoss(bool on);
  // The player's screen settings: fullscreen, else a window of that many pixels. They stand
  // over the game's own resolution requests from then on, as F11 does.
  void ApplyPlayerScreen(bool fullscreen, glm::ivec2 size);
  bool paused() const { return paused_; }
  // Whether the window holds the mouse for mouse look (relative mode) right now.
  bool pointerCaptured() const { return cursorLock_ == static_cast<int>(CursorLockMode::Locked); }
  // The next frame's time counts from now (after start-up, after a pause).
  void RestartFrameClock();

  Window& window() { return *window_; }
  SdlInput& input() { return *input_; }
  int framesRun() const { return frames_; }

 private:
  using Clock = std::chrono::steady_clock;
  struct Screen {
    int width = 0;
    int height = 0;
    bool fullScreen = false;
  };

  explicit WindowedPlatform(const WindowedDef& def) : def_(def) {}
  void PumpEvents();
  void HandleEvent(const SDL_Event& e);
  bool AdTakes(const SDL_Event& e);
  void OnWindowEvent(const SDL_WindowEvent& e);
  void UpdatePause();
  void SyncScreen();
  void SyncCursor();
  void Pace(Clock::time_point frameStart) const;

  const WindowedDef def_;
  std::unique_ptr<Window> window_;
  std::unique_ptr<SdlInput> input_;
  Engine* engine_ = nullptr;
  InputState* state_ = nullptr;
  RenderSystem* render_ = nullptr;
  Clock::time_point lastFrame_;
  Screen written_;  // what the input was last told, to see the game's own requests
  bool quit_ = false;
  bool pauseOnFocusLoss_ = true;
  bool focusLost_ = false;
  bool minimized_ = false;
  bool paused_ = false;
  bool listenerWasPaused_ = false;
  bool playerChoseFullscreen_ = false;
  bool cursorShown_ = true;
  int cursorLock_ = 0;
  int frames_ = 0;
  std::set<int> adKeys_;        // pressed while an ad covered the game: their releases too
  std::set<int> adPadButtons_;  // pad << 8 | button
};

class WindowedHost final : public ScriptHost {
 public:
  explicit WindowedHost(WindowedPlatform& platform) : platform_(platform) {}
  void RunFrames(int64_t frames) override;
  void Wait(double realSeconds) override;
  std::string Screenshot(const std::string& file) override;

 private:
  WindowedPlatform& platform_;
};

}  // namespace sb
