/*
 * Keeps one process-wide quit flag and handler; a request sets the flag before it logs and calls
 * the handler, so code inside the handler already reads requested() as true.
 */
#include "menus/application_quit.h"

#include "platform/core/log.h"

namespace sb {
namespace {

struct QuitState {
  bool requested = false;
  std::function<void()> handler;
};

QuitState& State() {
  static QuitState state;
  return state;
}

}  // namespace

void ApplicationQuit::Request() {
  State().requested = true;
  Log::Info("Application quit requested");
  if (State().handler) State().handler();
}

bool ApplicationQuit::requested() {
  return State().requested;
}

void ApplicationQuit::SetHandler(std::function<void()> handler) {
  State().handler = std::move(handler);
}

void ApplicationQuit::ResetForTests() {
  State() = QuitState{};
}

}  // namespace sb
