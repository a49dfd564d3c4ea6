#include "testing/display.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace sb::testing {
namespace {

bool Listing(int argc, char** argv) {
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--gtest_list_tests") == 0) return true;
  return false;
}

bool HaveXvfbRun() {
  return access("/usr/bin/xvfb-run", X_OK) == 0 || access("/usr/local/bin/xvfb-run", X_OK) == 0;
}

// Runs this program again under a private X server; returns only if that can't be done.
void ReExecUnderXvfb(int argc, char** argv, const char* guard) {
  setenv(guard, "1", 1);  // never twice
  static char xvfb[] = "xvfb-run", a[] = "-a", n[] = "-n", s[] = "-s",
              screen[] = "-screen 0 1280x720x24 -noreset";
  // -a looks for a free display from -n on; programs starting at once would all pick the first
  // free one and race for it, so each starts looking at a number of its own.
  static char number[16];
  std::snprintf(number, sizeof number, "%d", 100 + static_cast<int>(getpid() % 20000));
  std::vector<char*> args = {xvfb, a, n, number, s, screen};
  for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
  args.push_back(nullptr);
  execvp("xvfb-run", args.data());
}

}  // namespace

void FindDisplay(int argc, char** argv, const char* guard) {
  const bool noDisplay = !std::getenv("DISPLAY") || !*std::getenv("DISPLAY");
  if (noDisplay && !Listing(argc, argv) && !std::getenv(guard) && HaveXvfbRun())
    ReExecUnderXvfb(argc, argv, guard);
  if (noDisplay && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
}

}  // namespace sb::testing
