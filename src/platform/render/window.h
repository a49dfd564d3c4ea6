#pragma once
// The game window: SDL2 with an OpenGL 3.3 core context.
//
// Cameras draw with the window's own aspect (a wider window shows more of the world at the same
// vertical field of view) and canvases scale from 1280 x 720 by their match setting, so nothing
// is letterboxed: a desktop window of any shape is filled.
//
//   WindowDef, DefaultWindowDef()     title, size (1280 x 720), resizable, vsync, fullscreen,
//                                     hidden, icon PNG, class name (X11 WM_CLASS, Wayland
//                                     app id: what the desktop matches to our desktop entry)
//   Window::Create(def, error)        null with a message when there is no display or no GL 3.3
//   drawableSize()                    the framebuffer in pixels (may differ from the window's
//                                     size on high-density screens)
//   ToggleFullscreen, SetFullscreen   desktop fullscreen and back
//   IsFullscreenShortcut(event)       F11 or Alt+Enter; the app decides what to do with it
//   videoDriver, offscreen, fellBackToOffscreen, DescribeVideo   where the window really is
//   Swap()                            presents the frame

#include <SDL.h>

#include <memory>
#include <string>

#include <glm/glm.hpp>

namespace sb {

struct WindowDef {
  std::string title;  // the application gives its own
  int width = 1280;
  int height = 720;
  bool resizable = true;
  bool vsync = true;
  bool fullscreen = false;
  bool hidden = false;
  std::string iconFile;   // empty: none; a file that won't load is logged and skipped
  std::string className;  // empty: SDL's default
};
WindowDef DefaultWindowDef();

class Window {
 public:
  static std::unique_ptr<Window> Create(const WindowDef& def, std::string& error);
  ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  glm::ivec2 drawableSize() const;
  glm::ivec2 windowSize() const;

  bool fullscreen() const;
  void SetFullscreen(bool on);
  void ToggleFullscreen() { SetFullscreen(!fullscreen()); }
  static bool IsFullscreenShortcut(const SDL_Event& event);

  const std::string& videoDriver() const { return driver_; }
  bool offscreen() const { return driver_ == "offscreen"; }
  // SDL chose the offscreen driver by itself because no display was found: the game runs,
  // but nobody sees it.
  bool fellBackToOffscreen() const { return fellBack_; }
  bool vsync() const { return vsync_; }
  // "x11, OpenGL 4.5 (Core Profile) Mesa 22.3.6, llvmpipe (...)".
  std::string DescribeVideo() const;

  void Swap();
  SDL_Window* handle() const { return window_; }

 private:
  Window() = default;

  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  std::string driver_;
  bool fellBack_ = false;
  bool vsync_ = false;
};

// Whether a display is reachable from the environment (DISPLAY or WAYLAND_DISPLAY set, or an
// explicit SDL_VIDEODRIVER).
bool DisplayConfigured();

}  // namespace sb
