#pragma once
// The mouse cursor as game code asks for it: shown or hidden, free, locked (hidden, held in the
// window; the mouse then only turns) or confined to the window. The windowed runner shows the
// system cursor as shown() says; a headless run only keeps the state.
//
// Requests last until the scene that made them unloads: each scene starts unlocked and with
// its default visibility, shown, except in the scenes CursorSystem is told are gameplay, which
// start hidden until their code asks for the cursor.
//
//   Cursor::visible(), SetVisible        the request, else the scene's default
//   Cursor::lockState(), SetLockState    CursorLockMode: None, Locked, Confined
//   Cursor::shown()                      what the system cursor shows: visible and not locked
//   Cursor::Reset(visibleByDefault)      a scene's start; no requests
//   CursorSystem(gameplayScenes)         resets the cursor as scenes change

#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace sb {

enum class CursorLockMode { None, Locked, Confined };

class Cursor {
 public:
  static bool visible();
  static void SetVisible(bool visible);
  static CursorLockMode lockState();
  static void SetLockState(CursorLockMode mode);
  static bool shown();
  static void Reset(bool visibleByDefault = true);
};

class CursorSystem final : public EngineSystem {
 public:
  explicit CursorSystem(std::vector<std::string> gameplayScenes = {});
  // Before the next scene's objects wake, so their requests stand.
  void SceneUnloading(Engine& engine, Scene& scene) override;
  void SceneLoaded(Engine& engine, Scene& scene) override;
  bool IsGameplay(const std::string& scene) const;

 private:
  std::vector<std::string> gameplayScenes_;
};

}  // namespace sb
