/*
 * Opens a desktop window with an OpenGL 3.3 core context through SDL2 and reports what it really
 * got. Window::Create starts SDL video, sets the context attributes, makes the window and then the
 * context, and loads the GL functions last. A step that fails puts a message in error and returns
 * null, and the destructor of the half-built Window releases whatever already existed. Windows
 * share the counter videoUsers, so SDL video starts with the first and stops with the last.
 */
#include "platform/render/window.h"

#include <stb_image.h>

#include <cstdlib>

#include "platform/core/log.h"
#include "platform/render/gl.h"

namespace sb {
namespace {

// A variable that is set but empty counts as unset, so DISPLAY="" does not pass for a display.
bool EnvSet(const char* name) {
  const char* v = std::getenv(name);
  return v && *v;
}

// One SDL video start per process, shared by every window made in it.
int videoUsers = 0;

// Only the caller that finds the count at 0 starts SDL. A failed start takes its count back, so
// the next attempt tries again instead of assuming video is running.
bool StartVideo(std::string& error) {
  if (videoUsers++ > 0) return true;
  if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) return true;
  --videoUsers;
  error = std::string("no display available: SDL could not start video (") + SDL_GetError() + ")";
  if (!DisplayConfigured())
    error +=
        "; DISPLAY and WAYLAND_DISPLAY are unset: run on a desktop, under "
        "xvfb-run, or with SDL_VIDEODRIVER=offscreen";
  return false;
}

// Must be set before video starts; the player's own setting wins.
void SetClassName(const std::string& name) {
  if (name.empty()) return;
  setenv("SDL_VIDEO_X11_WMCLASS", name.c_str(), 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", name.c_str(), 0);
}

void SetIcon(SDL_Window* window, const std::string& file) {
  int w = 0, h = 0, channels = 0;
  // The 4 forces RGBA output whatever the file holds; the row length of w * 4 below depends on it.
  stbi_uc* pixels = stbi_load(file.c_str(), &w, &h, &channels, 4);
  if (!pixels) {
    Log::Warning("The window icon " + file + " could not be read: " + stbi_failure_reason());
    return;
  }
  // RGBA bytes in memory order, whatever the machine's endianness.
  SDL_Surface* surface =
      SDL_CreateRGBSurfaceWithFormatFrom(pixels, w, h, 32, w * 4, SDL_PIXELFORMAT_RGBA32);
  if (surface) {
    SDL_SetWindowIcon(window, surface);
    SDL_FreeSurface(surface);
  }
  // The surface only borrows these pixels, so they are freed after it.
  stbi_image_free(pixels);
}

void StopVideo() {
  if (--videoUsers == 0) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

}  // namespace

WindowDef DefaultWindowDef() {
  return WindowDef{};
}

bool DisplayConfigured() {
  return EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY") || EnvSet("SDL_VIDEODRIVER");
}

std::unique_ptr<Window> Window::Create(const WindowDef& def, std::string& error) {
  SetClassName(def.className);
  if (!StartVideo(error)) return nullptr;
  // From here on the destructor owns the video start: each early return below destroys w, which
  // calls StopVideo.
  std::unique_ptr<Window> w(new Window());
  w->driver_ = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
  const char* asked = std::getenv("SDL_VIDEODRIVER");
  // Offscreen counts as a fallback unless the environment asked for exactly that driver.
  w->fellBack_ = w->offscreen() && !(asked && std::string(asked) == "offscreen");

  // SDL reads these attributes when it creates the window and the context, so they must be set
  // before both.
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  // No depth buffer: the renderer draws its 3D views off screen with their own, and the
  // software driver fills a window without one (the view, the interface) on its fast path.
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);

  Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI;
  if (def.resizable) flags |= SDL_WINDOW_RESIZABLE;
  if (def.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
  flags |= def.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
  w->window_ = SDL_CreateWindow(def.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                def.width, def.height, flags);
  if (!w->window_) {
    error = std::string("the window could not be created on the ") + w->driver_ +
            " video driver: " + SDL_GetError();
    return nullptr;
  }
  SDL_SetWindowMinimumSize(w->window_, 320, 180);
  if (!def.iconFile.empty()) SetIcon(w->window_, def.iconFile);
  w->context_ = SDL_GL_CreateContext(w->window_);
  if (!w->context_) {
    error = std::string("no OpenGL 3.3 core context on the ") + w->driver_ +
            " video driver: " + SDL_GetError();
    return nullptr;
  }
  // Needs a current context, which SDL_GL_CreateContext has just provided.
  if (!gl::Load(error)) return nullptr;
  // Adaptive first, then plain vsync; some drivers (Xvfb) have neither.
  w->vsync_ = def.vsync && (SDL_GL_SetSwapInterval(-1) == 0 || SDL_GL_SetSwapInterval(1) == 0);
  if (!def.vsync) SDL_GL_SetSwapInterval(0);

  if (w->fellBack_)
    Log::Warning(
        "No display found (DISPLAY and WAYLAND_DISPLAY are unset): SDL fell back to its "
        "offscreen video driver, so the game runs but its window is invisible. Run it on a "
        "desktop or under xvfb-run, or set SDL_VIDEODRIVER=offscreen to mean it.");
  return w;
}

// Also runs for a window that Create gave up on, hence the null checks. The context goes before
// its window, and StopVideo comes last because both need SDL video.
Window::~Window() {
  if (context_) SDL_GL_DeleteContext(context_);
  if (window_) SDL_DestroyWindow(window_);
  StopVideo();
}

glm::ivec2 Window::drawableSize() const {
  int w = 0, h = 0;
  SDL_GL_GetDrawableSize(window_, &w, &h);
  return {w, h};
}

glm::ivec2 Window::windowSize() const {
  int w = 0, h = 0;
  SDL_GetWindowSize(window_, &w, &h);
  return {w, h};
}

// The desktop flag includes the plain fullscreen bit, so the test is true in either fullscreen
// mode.
bool Window::fullscreen() const {
  return (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void Window::SetFullscreen(bool on) {
  if (on == fullscreen()) return;
  if (SDL_SetWindowFullscreen(window_, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0)
    Log::Warning(std::string("Fullscreen could not be changed: ") + SDL_GetError());
}

// Held keys send repeated key-down events; ignoring them keeps one long press from toggling back
// and forth. Either Alt key will do, with the main or the keypad Enter.
bool Window::IsFullscreenShortcut(const SDL_Event& event) {
  if (event.type != SDL_KEYDOWN || event.key.repeat) return false;
  const SDL_Keycode key = event.key.keysym.sym;
  if (key == SDLK_F11) return true;
  return (key == SDLK_RETURN || key == SDLK_KP_ENTER) && (event.key.keysym.mod & KMOD_ALT);
}

// The GL strings come from the current context; one that is null shows as "?".
std::string Window::DescribeVideo() const {
  auto text = [](GLenum what) {
    const GLubyte* s = gl::GetString(what);
    return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
  };
  return driver_ + ", OpenGL " + text(GL_VERSION) + ", " + text(GL_RENDERER);
}

void Window::Swap() {
  SDL_GL_SwapWindow(window_);
}

}  // namespace sb
