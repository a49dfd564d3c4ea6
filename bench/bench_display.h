#pragma once
// What the benchmarks that open a window share: running under xvfb-run when there is no display
// (as the rendered tests do), and the process's CPU time.

#include <stdlib.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace sb::bench {

// CPU time of every thread of the process (the software driver's rasterizer threads too), a
// steadier measure of a frame's work than its wall time on a busy machine.
inline double ProcessCpuMs() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  auto ms = [](const timeval& t) { return t.tv_sec * 1e3 + t.tv_usec / 1e3; };
  return ms(usage.ru_utime) + ms(usage.ru_stime);
}

// With no display, runs the program again under xvfb-run (once: the marker variable stops a
// second round) and does not return; listing the benchmarks needs no display. Without xvfb-run,
// or under it, it returns and SDL gets its offscreen driver where there is still no display.
// The dummy audio driver keeps a machine without a sound card quiet.
inline void RunWithADisplay(int argc, char** argv, const char* marker) {
  const char* display = std::getenv("DISPLAY");
  const bool noDisplay = !display || !*display;
  bool listing = false;
  for (int i = 1; i < argc; ++i)
    if (std::strncmp(argv[i], "--benchmark_list_tests", 22) == 0) listing = true;
  if (noDisplay && !listing && !std::getenv(marker) && access("/usr/bin/xvfb-run", X_OK) == 0) {
    setenv(marker, "1", 1);
    std::vector<char*> args;
    static char xvfb[] = "xvfb-run", a[] = "-a", s[] = "-s",
                screen[] = "-screen 0 1280x720x24 -noreset";
    args.insert(args.end(), {xvfb, a, s, screen});
    for (int i = 0; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    execvp("xvfb-run", args.data());
  }
  if (noDisplay && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
  if (!std::getenv("SDL_AUDIODRIVER")) setenv("SDL_AUDIODRIVER", "dummy", 1);
}

}  // namespace sb::bench
