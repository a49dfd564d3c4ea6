// The windowed game's tests need a display (see testing/display.h). Sound goes to SDL's dummy
// driver.

#include <gtest/gtest.h>

#include <cstdlib>

#include "testing/display.h"

int main(int argc, char** argv) {
  sb::testing::FindDisplay(argc, argv, "SB_WINDOW_TEST_XVFB");
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  ::testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}
