#pragma once
// For test programs that open windows. With no DISPLAY the program runs itself again under
// xvfb-run: a private X server per run, so tests run in parallel; -noreset, since a server that
// resets as the last window closes refuses the next test's connection for a moment and SDL
// would quietly go offscreen. Without xvfb-run it falls back to SDL's offscreen driver, which
// gives a real GL context with no display at all. Listing the tests needs neither.

namespace sb::testing {

// Call first in main. `guard` names the environment variable that marks the second run.
void FindDisplay(int argc, char** argv, const char* guard);

}  // namespace sb::testing
