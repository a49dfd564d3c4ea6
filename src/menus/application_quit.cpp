/*
 * Keeps one process-wide quit flag and handler; a request sets the flag first, so a handler that
 * reads requested() already sees true.
 */
#include "menus/application_quit.h"

#include "platform/core/log.h"

namespace sb {
namespace {

struct QuitState {
  bool requested = false;
  std::function<void()> handler;
};

// Built on first use, so it is ready even for a call made during static initialisation.
QuitState& TheQuitState() {
  static QuitState state;
  return state;
}

}  // namespace

void ApplicationQuit::Request() {
  TheQuitState().requested = true;
  Log::Info("Application quit requested");
  if (TheQuitState().handler) TheQuitState().handler();
}

bool ApplicationQuit::requested() {
  return TheQuitState().requested;
}

void ApplicationQuit::SetHandler(std::function<void()> handler) {
  TheQuitState().handler = std::move(handler);
}

void ApplicationQuit::ResetForTests() {
  TheQuitState() = QuitState{};
}

}  // namespace sb
