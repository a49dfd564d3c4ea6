// The windowed game's tests need a display: with no DISPLAY this program runs itself again under
// xvfb-run (a private X server per run, so tests run in parallel), or, without xvfb-run, on
// SDL's offscreen driver. Sound goes to SDL's dummy driver. Listing the tests needs neither.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

bool Listing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

bool HaveXvfbRun() {
  return access("/usr/bin/xvfb-run", X_OK) == 0 || access("/usr/local/bin/xvfb-run", X_OK) == 0;
}

void ReExecUnderXvfb(int argc, char** argv) {
  setenv("SB_WINDOW_TEST_XVFB", "1", 1);  // never twice
  static char xvfb[] = "xvfb-run", a[] = "-a", n[] = "-n", s[] = "-s",
              screen[] = "-screen 0 1280x720x24";
  // -a looks for a free display from -n on; tests starting at once would all pick the first
  // free one and race for it, so each starts looking at a number of its own.
  static char number[16];
  std::snprintf(number, sizeof number, "%d", 100 + static_cast<int>(getpid() % 20000));
  std::vector<char*> args = {xvfb, a, n, number, s, screen};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
}

}  // namespace

int main(int argc, char** argv) {
  const bool noDisplay = !std::getenv("DISPLAY") || !*std::getenv("DISPLAY");
  if (noDisplay && !Listing(argc, argv) && !std::getenv("SB_WINDOW_TEST_XVFB") && HaveXvfbRun())
    ReExecUnderXvfb(argc, argv);
  if (noDisplay && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
