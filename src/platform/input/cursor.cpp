/*
 * Keeps one cursor state for the whole process: a default visibility, an optional request that
 * overrides it, and a lock mode. CursorSystem drops the requests when a scene unloads and sets the
 * new default once the next has loaded.
 */
#include "platform/input/cursor.h"

#include <algorithm>
#include <optional>

namespace sb {
namespace {

// Main thread only, like the window it stands for.
struct CursorState {
  bool byDefault = true;
  // Empty until code asks; an explicit false hides the cursor even where the default shows it.
  std::optional<bool> visible;
  CursorLockMode lock = CursorLockMode::None;
};
CursorState state;

}  // namespace

bool Cursor::visible() {
  return state.visible.value_or(state.byDefault);
}

void Cursor::SetVisible(bool visible) {
  state.visible = visible;
}

CursorLockMode Cursor::lockState() {
  return state.lock;
}

void Cursor::SetLockState(CursorLockMode mode) {
  state.lock = mode;
}

bool Cursor::shown() {
  return visible() && state.lock != CursorLockMode::Locked;
}

void Cursor::Reset(bool visibleByDefault) {
  state = CursorState{visibleByDefault, std::nullopt, CursorLockMode::None};
}

CursorSystem::CursorSystem(std::vector<std::string> gameplayScenes)
    : gameplayScenes_(std::move(gameplayScenes)) {
  Cursor::Reset();
}

bool CursorSystem::IsGameplay(const std::string& scene) const {
  return std::find(gameplayScenes_.begin(), gameplayScenes_.end(), scene) != gameplayScenes_.end();
}

void CursorSystem::SceneUnloading(Engine&, Scene&) {
  // The old default stays until SceneLoaded replaces it, so until then visible() still answers by
  // the previous scene's.
  Cursor::Reset(state.byDefault);
}

void CursorSystem::SceneLoaded(Engine&, Scene& scene) {
  // Requests made while the scene woke stay; only the default changes.
  state.byDefault = !IsGameplay(scene.name());
}

}  // namespace sb
