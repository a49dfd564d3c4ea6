// Until the window and the scene files exist, the game runs headless on its virtual clock.
#include <cstdio>

#include <CLI/CLI.hpp>

#include "platform/core/engine.h"
#include "platform/core/log.h"

int main(int argc, char** argv) {
  CLI::App app{"shiftbot"};
  bool headless = false;
  int fps = 60;
  app.add_flag("--headless", headless, "run without a window on a virtual clock");
  app.add_option("--fps", fps, "headless frame rate")->check(CLI::Range(1, 1000));
  CLI11_PARSE(app, argc, argv);

  std::printf("shiftbot: there is no window yet, so the game runs headless\n");
  sb::Engine engine;
  engine.RunFrames(fps, 1.0 / fps);
  std::printf("shiftbot: ran %d frames, %.3f s of game time\n", engine.time().frameCount(),
              engine.time().time());
  return 0;
}
