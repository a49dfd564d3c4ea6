#pragma once
// Quitting the game from a button. The game asks; whoever runs the frame loop (the windowed or
// headless runner) decides how to stop, through the handler it installs.
//
//   ApplicationQuit::Request()        logs "Application quit requested" and calls the handler
//   ApplicationQuit::requested()      whether a quit was asked for in this process
//   ApplicationQuit::SetHandler(fn)   what a request does besides the flag (empty: nothing)
//   ApplicationQuit::ResetForTests()

#include <functional>

namespace sb {

class ApplicationQuit {
 public:
  static void Request();
  static bool requested();
  static void SetHandler(std::function<void()> handler);
  static void ResetForTests();
};

}  // namespace sb
