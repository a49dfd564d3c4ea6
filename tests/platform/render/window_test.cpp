// The window's report of where it really is.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/core/log.h"
#include "platform/render/window.h"

namespace sb {
namespace {

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    if (value)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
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

TEST(WindowTest, OpensAGl33WindowOfTheAskedSize) {
  std::string error;
  WindowDef def = DefaultWindowDef();
  EXPECT_EQ(def.width, 1280);
  EXPECT_EQ(def.height, 720);
  EXPECT_TRUE(def.resizable);
  auto window = Window::Create(def, error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_EQ(window->drawableSize(), glm::ivec2(1280, 720));
  EXPECT_NE(window->DescribeVideo().find("OpenGL"), std::string::npos);
  EXPECT_FALSE(window->fellBackToOffscreen());
}

// The desktop shows the game's icon; a file that won't load leaves the window without one.
TEST(WindowTest, SetsItsIconAndOpensAnywayWhenTheIconIsMissing) {
  LogCapture log;
  Log::SetConsoleEnabled(false);
  std::string error;
  WindowDef def = DefaultWindowDef();
  def.iconFile = "assets/icons/shiftbot_128.png";
  auto window = Window::Create(def, error);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_FALSE(log.AnyContaining("window icon")) << "the shipped icon did not load";
  window.reset();
  def.iconFile = "assets/icons/missing.png";
  window = Window::Create(def, error);
  Log::SetConsoleEnabled(true);
  ASSERT_NE(window, nullptr) << error;
  EXPECT_TRUE(log.AnyContaining("The window icon assets/icons/missing.png could not be read"));
}

// With no display and no driver asked for, SDL picks its offscreen driver by itself: the
// game would run unseen, so the window says so.
TEST(WindowTest, SaysSoWhenSdlFellBackToOffscreen) {
  ScopedEnv display("DISPLAY", nullptr);
  ScopedEnv wayland("WAYLAND_DISPLAY", nullptr);
  ScopedEnv driver("SDL_VIDEODRIVER", nullptr);
  LogCapture log;
  Log::SetConsoleEnabled(false);
  EXPECT_FALSE(DisplayConfigured());
  std::string error;
  auto window = Window::Create(DefaultWindowDef(), error);
  Log::SetConsoleEnabled(true);
  if (!window) {
    // An SDL without the offscreen driver refuses instead; that must say why, too.
    EXPECT_NE(error.find("no display available"), std::string::npos) << error;
    return;
  }
  EXPECT_TRUE(window->fellBackToOffscreen());
  EXPECT_TRUE(log.AnyContaining("SDL fell back to its offscreen video driver")) << error;
}

TEST(WindowTest, FullscreenShortcutIsF11OrAltEnter) {
  auto key = [](SDL_Keycode sym, Uint16 mod, bool repeat = false) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = sym;
    e.key.keysym.mod = mod;
    e.key.repeat = repeat ? 1 : 0;
    return e;
  };
  EXPECT_TRUE(Window::IsFullscreenShortcut(key(SDLK_F11, KMOD_NONE)));
  EXPECT_TRUE(Window::IsFullscreenShortcut(key(SDLK_RETURN, KMOD_LALT)));
  EXPECT_FALSE(Window::IsFullscreenShortcut(key(SDLK_RETURN, KMOD_NONE)));
  EXPECT_FALSE(Window::IsFullscreenShortcut(key(SDLK_F11, KMOD_NONE, true)));
}

}  // namespace
}  // namespace sb
