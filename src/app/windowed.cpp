/*
 * Drives the engine from a real SDL window on the steady clock. Open makes the window, and Attach
 * then ties an engine and its input state to it; before that Frame runs no engine step. Each frame
 * drains SDL's events, brings the window and the cursor in line with what the game asked for,
 * steps the engine by the measured time and sleeps off the rest of the display's period. Focus and
 * minimise events set flags from which one pause state is derived, and while it holds Frame only
 * handles events.
 */
#include "app/windowed.h"

#include <cstdio>
#include <ctime>
#include <system_error>
#include <thread>

#include "app/ad_overlay.h"
#include "platform/audio/audio_system.h"
#include "platform/clock/clock.h"
#include "platform/core/log.h"
#include "platform/input/cursor.h"
#include "platform/input/player_settings.h"
#include "platform/services/services.h"
#include "platform/ui/canvas.h"
#include "vocabulary/identity.h"

namespace sb {

WindowDef GameWindowDef() {
  WindowDef def = DefaultWindowDef();
  def.title = std::string(identity::kWindowTitle);
  def.className = std::string(identity::kWindowClass);
  return def;
}
namespace {

constexpr int kDefaultRefresh = 60;  // when the display doesn't say
// The longest a paused Frame() blocks, so a loop around it still looks at its quit flag or
// deadline about ten times a second.
constexpr int kPausedWaitMs = 100;

const char* kHeadlessHint = "To play without a window, run: shiftbot --headless --script FILE.";

std::string NoDisplayMessage(const std::string& why) {
  return "no display available: " + why + ". Run it on a desktop or under xvfb-run, or set " +
         "SDL_VIDEODRIVER=offscreen for an invisible window. " + kHeadlessHint;
}

// "shiftbot-20261222-093000" in the game clock's local time.
std::string TimestampName() {
  const LocalTime now = Services::clock().NowLocal();
  // Splitting off the whole days leaves the time of day in now - days; the floor to seconds drops
  // the fraction, so 09:30:00.7 is written 093000.
  const auto days = std::chrono::floor<std::chrono::days>(now);
  const std::chrono::year_month_day date(days);
  const std::chrono::hh_mm_ss time(std::chrono::floor<std::chrono::seconds>(now - days));
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "shiftbot-%04d%02d%02d-%02d%02d%02d",
                static_cast<int>(date.year()), static_cast<unsigned>(date.month()),
                static_cast<unsigned>(date.day()), static_cast<int>(time.hours().count()),
                static_cast<int>(time.minutes().count()), static_cast<int>(time.seconds().count()));
  return buffer;
}

}  // namespace

WindowedDef DefaultWindowedDef() {
  return WindowedDef{};
}

// Each failure gives null and a reason in error. From the constructor call on, leaving early
// destroys the half-built platform, so the destructor must cope without a window or input.
std::unique_ptr<WindowedPlatform> WindowedPlatform::Open(const WindowedDef& def,
                                                         std::string& error) {
  // Without a display SDL would quietly pick its offscreen driver and nobody would see the game.
  if (!DisplayConfigured()) {
    error = NoDisplayMessage("DISPLAY and WAYLAND_DISPLAY are unset");
    return nullptr;
  }
  std::unique_ptr<WindowedPlatform> p(new WindowedPlatform(def));
  p->pauseOnFocusLoss_ = def.pauseOnFocusLoss;
  std::string why;
  p->window_ = Window::Create(def.window, why);
  if (!p->window_) {
    // A reason that already says there is no display only gains the headless hint; any other is
    // passed on unchanged.
    error = why.rfind("no display available", 0) == 0 ? why + ". " + kHeadlessHint : why;
    return nullptr;
  }
  if (p->window_->fellBackToOffscreen()) {
    error = NoDisplayMessage("SDL found none and fell back to its offscreen driver");
    return nullptr;
  }
  // Missing gamepad support only logs a warning; the window opens all the same.
  if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0)
    Log::Warning(std::string("Gamepads are unavailable: ") + SDL_GetError());
  return p;
}

WindowedPlatform::~WindowedPlatform() {
  input_.reset();  // closes the gamepads
  // The subsystem may have failed to start in Open, hence the test. It must outlast input_, whose
  // gamepads are closed through it.
  if (SDL_WasInit(SDL_INIT_GAMECONTROLLER)) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  window_.reset();
}

bool WindowedPlatform::Attach(Engine& engine, InputState& input, std::string& error) {
  // Made before anything else because it can fail: on false no member has been set and the engine
  // has gained no system.
  std::unique_ptr<Renderer> renderer = Renderer::Create(error, def_.fontFile);
  if (!renderer) return false;
  engine_ = &engine;
  state_ = &input;
  // The RenderSystem lives in the engine but draws to *window_, which is why the engine has to be
  // gone before the window is.
  render_ = &engine.AddSystem<RenderSystem>(*window_, std::move(renderer));
  if (AudioSystem* audio = engine.GetSystem<AudioSystem>())
    audio->SetBackend(OpenAudioBackend(def_.audio));
  input_ = std::make_unique<SdlInput>(input);
  // Starting from the input's present values means SyncScreen sees no request yet: it leaves the
  // window alone and tells the input the window's real size.
  written_ = {input.screenWidth(), input.screenHeight(), input.fullScreen()};
  // Has to follow the creation of input_, which it uses unchecked once state_ is set.
  SyncScreen();
  // Time spent loading before this point must not count into the first step.
  RestartFrameClock();
  return true;
}

void WindowedPlatform::RestartFrameClock() {
  lastFrame_ = Clock::now();
}

// Takes effect at once: turning it off while the window is out of focus resumes the game, turning
// it on there pauses it.
void WindowedPlatform::SetPauseOnFocusLoss(bool on) {
  pauseOnFocusLoss_ = on;
  UpdatePause();
}

void WindowedPlatform::ApplyPlayerScreen(bool fullscreen, glm::ivec2 size) {
  // From here on SyncScreen no longer applies the game's fullscreen requests.
  playerChoseFullscreen_ = true;
  bool changed = false;
  if (window_->fullscreen() != fullscreen) {
    window_->SetFullscreen(fullscreen);
    changed = true;
  }
  if (!window_->fullscreen()) {
    // The size is given in pixels but SDL sizes windows in points. With 1280 x 720 points drawn as
    // 2560 x 1440 pixels, perPoint is 2 and a wanted 1920 x 1080 becomes 960 x 540 points. The max
    // keeps a window of zero size from dividing by zero.
    const glm::ivec2 points = window_->windowSize(), pixels = window_->drawableSize();
    const glm::vec2 perPoint = glm::vec2(pixels) / glm::max(glm::vec2(points), glm::vec2(1.0f));
    const glm::ivec2 wanted(glm::vec2(size) / perPoint);
    if (points != wanted) {
      SDL_SetWindowSize(window_->handle(), wanted.x, wanted.y);
      changed = true;
    }
  }
  // Tells the input the new size now instead of at the next frame; before Attach it does nothing.
  SyncScreen();
  if (!changed) return;
  const glm::ivec2 now = window_->drawableSize();
  Log::Info("Window: fullscreen=" + std::string(window_->fullscreen() ? "1" : "0") +
            " size=" + std::to_string(now.x) + "x" + std::to_string(now.y));
}

void WindowedPlatform::Frame() {
  // Taken before the events, so that Pace counts their handling as part of the frame.
  const Clock::time_point start = Clock::now();
  PumpEvents();
  if (quit_ || !engine_) return;
  // Sleep in SDL until an event comes or the wait runs out, instead of spinning. Once an event has
  // ended the pause, the next call steps the engine again.
  if (paused_) {
    SDL_Event e;
    if (SDL_WaitEventTimeout(&e, kPausedWaitMs)) HandleEvent(e);
    return;
  }
  SyncScreen();
  SyncCursor();
  const Clock::time_point now = Clock::now();
  // Measured from step to step, so the sleep in Pace is included: about 0.0167 at 60 frames a
  // second.
  const double seconds = std::chrono::duration<double>(now - lastFrame_).count();
  lastFrame_ = now;
  engine_->Step(seconds);  // renders and presents, through the RenderSystem
  ++frames_;
  Pace(start);
}

void WindowedPlatform::RunUntilQuit() {
  while (!quit_) Frame();
}

// Vsync paces frames where it works; where it is missing or only claimed (Xvfb, SDL's offscreen
// driver) the loop sleeps to the display's refresh rate instead of spinning.
void WindowedPlatform::Pace(Clock::time_point frameStart) const {
  SDL_DisplayMode mode{};
  const int display = SDL_GetWindowDisplayIndex(window_->handle());
  int refresh = kDefaultRefresh;
  // Rates under 30, among them SDL's 0 for an unspecified rate, are not used and leave the default
  // of 60.
  if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate >= 30)
    refresh = mode.refresh_rate;
  // A little under the period, so a working vsync is never waited on twice.
  const auto until = frameStart + std::chrono::duration_cast<Clock::duration>(
                                      std::chrono::duration<double>(0.95 / refresh));
  // At 60 Hz the deadline is 0.95 / 60 s, about 15.8 ms after the frame's start against a period
  // of 16.7 ms; a frame that took longer doesn't sleep.
  if (Clock::now() < until) std::this_thread::sleep_until(until);
}

void WindowedPlatform::PumpEvents() {
  SDL_Event e;
  while (SDL_PollEvent(&e)) HandleEvent(e);
}

// The first branch that matches keeps the event. The fullscreen and screenshot keys stand before
// AdTakes, so they work over an ad too.
void WindowedPlatform::HandleEvent(const SDL_Event& e) {
  if (e.type == SDL_QUIT) {
    quit_ = true;
  } else if (e.type == SDL_WINDOWEVENT) {
    OnWindowEvent(e.window);
  } else if (Window::IsFullscreenShortcut(e)) {
    const bool on = !window_->fullscreen();
    PlayerSettings::Change([on](PlayerSettings& s) { s.fullscreen = on; });
    // Tested again after the save, so the switch is skipped when the window is already in the
    // wanted mode.
    if (window_->fullscreen() != on) ApplyPlayerScreen(on, window_->drawableSize());
  } else if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F12) {
    if (!e.key.repeat) ScreenshotToFolder();
  } else if (AdTakes(e)) {
  } else if (input_) {
    input_->Handle(e);
  }
}

// A full-screen ad covers the game: key and gamepad presses go to it, not to the game (the
// pointer reaches it through the interface). Escape and Enter, or A, B, Start and Back, close
// it; the release of a key it took is its own too.
bool WindowedPlatform::AdTakes(const SDL_Event& e) {
  AdOverlay* ads = AdOverlay::Current();
  const bool covering = ads && ads->covering();
  if (e.type == SDL_KEYDOWN || e.type == SDL_KEYUP) {
    const int code = static_cast<int>(e.key.keysym.sym);
    // Releases go by what the ad took, not by whether it is still up: Escape closes the ad on its
    // press, and its release must still be kept from the game.
    if (e.type == SDL_KEYUP) return adKeys_.erase(code) > 0;
    if (!covering) return false;
    adKeys_.insert(code);
    const SDL_Keycode k = e.key.keysym.sym;
    // A repeat is taken but closes nothing, so a key held down since before the ad appeared can't
    // dismiss it.
    if (!e.key.repeat && (k == SDLK_ESCAPE || k == SDLK_RETURN || k == SDLK_KP_ENTER))
      ads->Dismiss();
    return true;
  }
  if (e.type == SDL_CONTROLLERBUTTONDOWN || e.type == SDL_CONTROLLERBUTTONUP) {
    // Pad and button share one number so that the same button on two pads stays apart: button 3 is
    // 259 on pad 1 and 515 on pad 2.
    const int code = static_cast<int>(e.cbutton.which) << 8 | e.cbutton.button;
    if (e.type == SDL_CONTROLLERBUTTONUP) return adPadButtons_.erase(code) > 0;
    if (!covering) return false;
    adPadButtons_.insert(code);
    const auto b = static_cast<SDL_GameControllerButton>(e.cbutton.button);
    if (b == SDL_CONTROLLER_BUTTON_A || b == SDL_CONTROLLER_BUTTON_B ||
        b == SDL_CONTROLLER_BUTTON_START || b == SDL_CONTROLLER_BUTTON_BACK)
      ads->Dismiss();
    return true;
  }
  return false;
}

void WindowedPlatform::OnWindowEvent(const SDL_WindowEvent& e) {
  switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE:
      quit_ = true;
      break;
    case SDL_WINDOWEVENT_FOCUS_LOST:
      focusLost_ = true;
      if (input_) input_->ReleaseAll();  // their key-ups go to whatever has the focus now
      SyncCursor();                      // at once: a paused window runs no more frames
      break;
    case SDL_WINDOWEVENT_FOCUS_GAINED:
      focusLost_ = false;
      break;
    case SDL_WINDOWEVENT_MINIMIZED:
      minimized_ = true;
      break;
    case SDL_WINDOWEVENT_RESTORED:
    case SDL_WINDOWEVENT_MAXIMIZED:
      minimized_ = false;
      break;
    case SDL_WINDOWEVENT_EXPOSED:
      // Nothing else draws while paused.
      if (paused_ && render_ && engine_) render_->Render(*engine_);
      break;
    default:
      break;
  }
  UpdatePause();
}

void WindowedPlatform::UpdatePause() {
  // Either cause is enough, so both must clear before the game goes on.
  const bool pause = pauseOnFocusLoss_ && (focusLost_ || minimized_);
  // Losing the focus and then being minimised must pause only once: a second pass would read this
  // pause's own silence into listenerWasPaused_ and leave the sound off after resuming.
  if (pause == paused_) return;
  paused_ = pause;
  AudioSystem* audio = engine_ ? engine_->GetSystem<AudioSystem>() : nullptr;
  if (pause) {
    if (audio) {
      listenerWasPaused_ = audio->listenerPaused();
      audio->SetListenerPaused(true);
    }
    return;
  }
  // No game code ran meanwhile, so the listener is as the pause found it.
  if (audio) audio->SetListenerPaused(listenerWasPaused_);
  // Otherwise the first step after the pause would be as long as the pause itself.
  RestartFrameClock();
}

// Carries the size both ways: first the game's request to the window, then the window's real state
// back to the input.
void WindowedPlatform::SyncScreen() {
  if (!state_) return;
  const Screen asked{state_->screenWidth(), state_->screenHeight(), state_->fullScreen()};
  // written_ is what this function last reported, so a difference is a change made elsewhere: a
  // request.
  if (asked.width != written_.width || asked.height != written_.height ||
      asked.fullScreen != written_.fullScreen) {
    if (!playerChoseFullscreen_) window_->SetFullscreen(asked.fullScreen);
    if (!window_->fullscreen()) {
      // Pixels to points again: 1280 x 720 at 1.5 pixels per point becomes 853 x 480, the fraction
      // cut off.
      const glm::ivec2 points = window_->windowSize(), pixels = window_->drawableSize();
      const glm::vec2 perPoint = glm::vec2(pixels) / glm::max(glm::vec2(points), glm::vec2(1.0f));
      SDL_SetWindowSize(window_->handle(), static_cast<int>(asked.width / perPoint.x),
                        static_cast<int>(asked.height / perPoint.y));
    }
  }
  // Read again after any resize, since the window may have got another size than the one asked
  // for, or been resized by the player.
  const glm::ivec2 points = window_->windowSize(), pixels = window_->drawableSize();
  input_->SetWindowSize(points, pixels);
  SetScreenSize(Vec2(pixels));
  // Keeping the very values passed to SetResolution stops the next call from taking them for a new
  // request.
  written_ = {pixels.x, pixels.y, window_->fullscreen()};
  state_->SetResolution(pixels.x, pixels.y, written_.fullScreen, state_->refreshRate());
}

void WindowedPlatform::SyncCursor() {
  // A full-screen ad needs the pointer for its close button.
  const AdOverlay* ads = AdOverlay::Current();
  const bool adCovers = ads && ads->covering();
  const bool shown = Cursor::shown() || adCovers;
  // SDL is called only on a change. The ad overrides the game's wish without altering it, so that
  // wish applies again once the ad is gone.
  if (shown != cursorShown_) {
    SDL_ShowCursor(shown ? SDL_ENABLE : SDL_DISABLE);
    cursorShown_ = shown;
  }
  // Out of focus the pointer belongs to the desktop, whatever the game asked for.
  const CursorLockMode mode = focusLost_ || adCovers ? CursorLockMode::None : Cursor::lockState();
  const int lock = static_cast<int>(mode);
  if (lock == cursorLock_) return;
  cursorLock_ = lock;
  // Each call also switches its mode off when the other applies, so going from Locked to Confined
  // leaves no relative mode behind.
  SDL_SetRelativeMouseMode(mode == CursorLockMode::Locked ? SDL_TRUE : SDL_FALSE);
  SDL_SetWindowGrab(window_->handle(), mode == CursorLockMode::Confined ? SDL_TRUE : SDL_FALSE);
}

std::string WindowedPlatform::Screenshot(const std::string& file) {
  if (!render_) return "the window has no renderer yet";
  std::string error;
  return render_->Screenshot(file, error) ? std::string() : error;
}

std::string WindowedPlatform::ScreenshotToFolder() {
  std::error_code ec;
  std::filesystem::create_directories(def_.screenshotDir, ec);
  const std::string stem = TimestampName();
  std::filesystem::path file = def_.screenshotDir / (stem + ".png");
  // Given an error code, exists() answers false instead of throwing, which ends the search.
  for (int n = 2; std::filesystem::exists(file, ec); ++n)
    file = def_.screenshotDir / (stem + "-" + std::to_string(n) + ".png");
  if (const std::string error = Screenshot(file.string()); !error.empty()) {
    Log::Error("Screenshot failed: " + error);
    return {};
  }
  Log::Info("Screenshot saved to " + file.string());
  return file.string();
}

void WindowedHost::RunFrames(int64_t frames) {
  // Counts calls of Frame(), so a paused one counts as well although the engine does not step.
  for (int64_t i = 0; i < frames && !platform_.quitRequested(); ++i) platform_.Frame();
}

void WindowedHost::Wait(double realSeconds) {
  // The end is fixed before the first frame and tested between frames, so a wait can overrun by a
  // frame, and one of zero or less runs none.
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                       std::chrono::duration<double>(realSeconds));
  while (std::chrono::steady_clock::now() < end && !platform_.quitRequested()) platform_.Frame();
}

std::string WindowedHost::Screenshot(const std::string& file) {
  const std::string error = platform_.Screenshot(file);
  return error.empty() ? error : "screenshot: " + error;
}

}  // namespace sb
